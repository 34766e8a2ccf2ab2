// The grid's own dialogs (paste special, insert and delete cells, clear, find, replace, go to,
// sort, format cells, row and column sizes, sheet settings, workbook options) and the edits
// they make on a workbook. The dialogs run through a service with a scripted form for tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/cell_style.h"
#include "platform/grid/workbook.h"

namespace korvane::platform::grid {

enum class GridDialogKind {
    PasteSpecial,
    InsertCells,
    DeleteCells,
    Clear,
    Find,
    Replace,
    GoToCell,
    Sort,
    FormatCells,
    RowHeight,
    DefaultRowHeight,
    ColumnWidth,
    SheetSettings,
    WorkbookOptions,
    DefaultColumnWidth,
};

// How Paste Special enters the clipboard's fields: as if typed, or each as plain text.
enum class PasteKind { AsTyped = 1, AsText = 2 };

// The fields of every dialog; a dialog reads the ones it shows from the proposal it is given
// and hands back the same record with the user's choices.
struct GridDialogData {
    bool ok = false;
    ShiftKind shift = ShiftKind::Vertical;  // insert and delete cells
    ClearKind clear = ClearKind::All;       // clear
    PasteKind paste = PasteKind::AsTyped;   // paste special
    QString findText;                       // find and replace
    QString replaceText;
    bool matchCase = false;
    bool wholeCell = false;
    bool replaceAll = false;
    QString address;            // go to cell, "B7"
    std::vector<SortKey> keys;  // sort: up to three keys
    bool byRows = true;
    bool hasHeaderRow = false;
    CellRange range;  // the block a dialog works on
    CellStyle style;  // format cells
    uint32_t fields = 0;
    int32_t size = 0;   // heights and widths, pixels
    QString sheetName;  // sheet settings
    bool isProtected = false;
    bool showGridLines = true;  // workbook options
    bool showHeadings = true;
    bool enterMovesDown = true;
    // The message for choices the dialog does not take (the dialog stays open for others);
    // empty when it takes them. Unset: every choice is taken.
    std::function<QString(const GridDialogData&)> refusal;
    int32_t helpContext = 0;  // the dialog's help topic (Help button and F1); 0: none
};

class GridDialogService {
public:
    virtual ~GridDialogService() = default;
    virtual GridDialogData Run(GridDialogKind kind, const GridDialogData& proposed,
                               QWidget* owner) = 0;
};

// Plain modal dialogs of the platform.
class InteractiveGridDialogService final : public GridDialogService {
public:
    GridDialogData Run(GridDialogKind kind, const GridDialogData& proposed,
                       QWidget* owner) override;
};

// For tests: each dialog takes the next queued answer (fields not set by the test come from
// the proposal); with the queue empty the dialog is cancelled. Every dialog is recorded.
class ScriptedGridDialogService final : public GridDialogService {
public:
    GridDialogData Run(GridDialogKind kind, const GridDialogData& proposed,
                       QWidget* owner) override;
    // The answer is built from the proposal by edit; ok is set unless the edit clears it.
    void Queue(std::function<void(GridDialogData&)> edit) { answers_.push_back(std::move(edit)); }
    void QueueCancel() {
        answers_.push_back([](GridDialogData& d) { d.ok = false; });
    }
    const std::vector<std::pair<GridDialogKind, GridDialogData>>& Shown() const { return shown_; }

private:
    std::deque<std::function<void(GridDialogData&)>> answers_;
    std::vector<std::pair<GridDialogKind, GridDialogData>> shown_;
};

GridDialogService& currentGridDialogService();
void setGridDialogService(std::shared_ptr<GridDialogService> service);

class ScopedScriptedGridDialogs {
public:
    ScopedScriptedGridDialogs();
    ~ScopedScriptedGridDialogs();
    ScopedScriptedGridDialogs(const ScopedScriptedGridDialogs&) = delete;
    ScopedScriptedGridDialogs& operator=(const ScopedScriptedGridDialogs&) = delete;
    ScriptedGridDialogService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedGridDialogService> service_;
    std::shared_ptr<GridDialogService> previous_;
};

// The edits behind the dialogs, on the current sheet of a workbook. Each runs its dialog
// and returns true when the user confirmed it (whether or not a cell changed). A help context
// gives the dialog a Help button and F1 for its topic.
// Paste special: "Entries as typed" pastes the program's own copied cells through
// `pasteCopiedCells` where it takes them (it returns false when the clipboard holds none), else
// the clipboard's text as typed; "Plain text" enters each field as text.
bool pasteSpecialDialog(Workbook& book, const QString& clipboardText, QWidget* owner,
                        int32_t helpContext = 0,
                        const std::function<bool()>& pasteCopiedCells = {});
bool insertCellsDialog(Workbook& book, QWidget* owner);
bool deleteCellsDialog(Workbook& book, QWidget* owner, int32_t helpContext = 0);
bool clearDialog(Workbook& book, QWidget* owner, int32_t helpContext = 0);
bool findDialog(Workbook& book, QWidget* owner, int32_t helpContext = 0);
bool replaceDialog(Workbook& book, QWidget* owner, int32_t helpContext = 0);
bool goToCellDialog(Workbook& book, QWidget* owner, int32_t helpContext = 0);
bool sortDialog(Workbook& book, QWidget* owner);
bool formatCellsDialog(Workbook& book, QWidget* owner);
bool rowHeightDialog(Workbook& book, QWidget* owner);
bool defaultRowHeightDialog(Workbook& book, QWidget* owner);
bool columnWidthDialog(Workbook& book, QWidget* owner);
// The sheet's standard width: shown as the width of the columns no one has sized (the last
// column stands for them), and given to every column of that width.
bool defaultColumnWidthDialog(Workbook& book, QWidget* owner);
bool sheetSettingsDialog(Workbook& book, QWidget* owner);
bool workbookOptionsDialog(Workbook& book, QWidget* owner);

// Search of the current sheet in row order from the cell after (row, column), wrapping once
// round; true and the cell found, or false when no cell's entry matches.
bool findNextCell(const Workbook& book, const QString& text, bool matchCase, bool wholeCell,
                  CellRef& at);
// Replaces the matches in every cell of the current sheet's used area; the number replaced.
int32_t replaceInSheet(Workbook& book, const QString& text, const QString& replacement,
                       bool matchCase, bool wholeCell);

}  // namespace korvane::platform::grid

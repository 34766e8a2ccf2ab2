// The data-selection step: the selection panel, the wait for a selection on the current
// workbook's grid (a nested event loop), and the reading of the selected columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/grid/grid_types.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvane::worksheet {

// The panel the main window shows while a selection waits. Its outcome tag ("OK", "Cancel")
// ends the wait.
class SelectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit SelectionPanel(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    QString prompt() const;
    QString outcomeTag() const { return tag_; }
    void setOutcomeTag(const QString& tag);
    bool isBatchMode() const;
    void setBatchMode(bool on);
    void setHintVisible(bool on);
    bool isHintVisible() const;
    void setGroupingOptions(bool shown, bool useGroupId);
    bool groupingOptionsShown() const;

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QRadioButton* byColumnOption() const { return byColumn_; }
    QRadioButton* byIdentifierOption() const { return byIdentifier_; }

signals:
    void outcomeSet();

private:
    void groupingClicked(bool identifier);

    QString tag_;
    QLabel* prompt_ = nullptr;
    QLabel* hint_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QCheckBox* batch_ = nullptr;
    QRadioButton* byColumn_ = nullptr;
    QRadioButton* byIdentifier_ = nullptr;
    bool groupingShown_ = false;
};

// The scripted form of the wait, for tests: each wait takes the next step, selects its ranges
// on the current grid and ends the way a user would. With the script on and no step left, a
// wait ends as Cancel. The prompts shown are recorded.
struct ScriptedSelection {
    enum class Action { Ok, Cancel, Enter, Escape, RightClick, SwitchGrouping };
    std::vector<platform::grid::CellRange> ranges;  // empty keeps the grid's selection
    Action action = Action::Ok;
};

struct SelectionScript {
    bool active = false;
    std::deque<ScriptedSelection> steps;
    std::vector<QString> prompts;
};

SelectionScript& selectionScript();

// Waits on the panel for the user's selection; true when confirmed with OK.
bool WaitForGridSelection(const QString& prompt);

// True when the current grid's selection covers more than one cell.
bool SelectionIsRange();

// Reads the selection of the current workbook into per-column lists, waiting for the user
// when it does not fit minColumns..maxColumns or is a single cell. False on Cancel.
bool SelectDataDialog(std::vector<int32_t>& columns, std::vector<int32_t>& firstRows,
                      std::vector<int32_t>& rowCounts, int32_t& columnCount, int32_t& maxRowCount,
                      int32_t minColumns, int32_t maxColumns, const QString& prompt,
                      bool offerGrouping);

// While one is alive, SelectDataDialog shows its panel even when the grid's selection already
// fits and takes the selection only once the user confirms it: for a command whose wide range
// of columns would otherwise take, unseen, a selection that another command left behind.
class ScopedSelectionConfirmation {
public:
    ScopedSelectionConfirmation();
    ~ScopedSelectionConfirmation();
    ScopedSelectionConfirmation(const ScopedSelectionConfirmation&) = delete;
    ScopedSelectionConfirmation& operator=(const ScopedSelectionConfirmation&) = delete;
};

// Tells the user that the number of selected columns does not fit; nothing when it fits.
void CheckColumnCount(int32_t minColumns, int32_t maxColumns, int32_t count, const QString& title);
// The same for the groups of an identifier: its levels are the groups, so the message counts
// them and says how many the analysis takes.
void CheckGroupCount(int32_t minGroups, int32_t maxGroups, int32_t levels,
                     const QString& identifier, const QString& title);

// Makes the active cell the grid's only selection.
void CollapseSelectionToActiveCell();
// Keeps a selection of minColumns to maxColumns columns of two or more rows each (within the
// used rows), which then answers the next selection prompt as it stands; any other selection
// collapses to the active cell.
void KeepFittingSelection(int32_t minColumns, int32_t maxColumns);

// Sets the print area from all selected ranges, each clamped to the used area; count gets the
// size of the last range as the print-area command reports it.
void SetPrintAreaFromSelection(int32_t& count);

}  // namespace korvane::worksheet

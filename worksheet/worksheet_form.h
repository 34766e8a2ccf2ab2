// The workbook window: one workbook on the grid, its life cycle (load, activation, close
// question, unload), the grid's events and the template command.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"

class QAction;
class QMenu;
class QMenuBar;
class QPrinter;

namespace korvane::worksheet {

struct WindowRecord;

// The help topic of a workbook's grid: the page on workbooks, reports and their windows.
inline constexpr int32_t kWorkbookGridHelpContext = 10000;

class WorksheetForm : public QWidget {
    Q_OBJECT
public:
    explicit WorksheetForm(QWidget* parent = nullptr);
    ~WorksheetForm() override;

    // The slot index in the workbook table as decimal text; "-1" until the window is placed.
    QString Tag = QStringLiteral("-1");
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& caption) { setWindowTitle(caption); }

    platform::grid::Workbook& book() { return *book_; }
    platform::grid::GridWidget* inp() const { return grid_; }
    WindowRecord* record() const;

    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* H_File = nullptr;
    QMenu* H_Edit = nullptr;
    QMenu* H_Insert = nullptr;
    QMenu* H_Format = nullptr;
    QMenu* H_Manipulation = nullptr;
    QMenu* H_Analysis = nullptr;
    QMenu* H_Graphics = nullptr;
    QMenu* H_Tools = nullptr;
    QMenu* H_Window = nullptr;
    QMenu* H_Help = nullptr;
    QAction* M_Lock = nullptr;
    QAction* M_UndoLast = nullptr;
    QAction* M_Save_Template = nullptr;
    QAction* M_Summary_Edit = nullptr;
    // The recent files follow this separator, up to M_Exit (SetRecentFiles fills them).
    QAction* M_OpenList_Separator = nullptr;
    QAction* M_Exit = nullptr;
    // The user's tools come before this separator, which precedes M_Setup_Tools.
    QAction* M_Tools_Separator = nullptr;
    QAction* M_Setup_Tools = nullptr;
    // The action of a menu control by name: "M_Edit_3" for index 3 of M_Edit, "M_Lock".
    QAction* menuAction(const QString& name) const;
    // Replaces the recent-file items; each opens its file through the host.
    void SetRecentFiles(const QStringList& captions);
    // Replaces the tool items (M_Apps 1 and up) with these captions.
    void SetToolItems(const QStringList& captions);
    // The printer that page setup, printer setup, print and preview share.
    QPrinter& printer();
    // The display settings the window gives the grid on activation.
    void applyDisplaySettings();
    QMenu* Popup = nullptr;
    QAction* P_Print = nullptr;
    QAction* P_Save = nullptr;
    QAction* P_SaveAs = nullptr;
    QAction* P_Import = nullptr;
    QAction* P_Export = nullptr;
    QAction* P_Close = nullptr;
    // Shows the pop-up menu, which runs the chosen item as a menu does (QMenu::exec), and
    // returns that item; tests replace it.
    std::function<QAction*(QMenu&, QPoint)> showPopup;

    // Window events.
    void Load();
    void Activate();
    // Makes this workbook the current document, so that a command of this window acts on it.
    void MakeCurrent();
    void ResizeGrid();
    // True keeps the window open. Unload mode 0 is the window's own close command.
    bool QueryUnload(int unloadMode);
    void Unload();
    // Closes through the close question; false when the window stayed open.
    bool closeWithQuestion(int unloadMode = 0);

    // Commands.
    void SaveWorkbookTemplate();
    void UndoLast();
    // After a file was read: the lock item shows the sheet protection.
    void refreshLockMark();
    // A cut whose undo step is still open and whose text is on the clipboard: a paste of that
    // text joins the step, so that one Undo Last takes back the whole move. Any other change
    // or step of the workbook forgets the cut.
    void noteCut(const QString& clipboardText);
    bool takeCutFor(const QString& clipboardText);

    // Grid events.
    void onCellEdit();
    void onRightClick(QPoint globalPosition);
    void onKeyDown(int& key, int shift);
    void onKeyUp(int& key, int shift);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    platform::grid::Workbook* book_ = nullptr;
    platform::grid::GridWidget* grid_ = nullptr;
    void buildMenus();

    QMenuBar* menuBar_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    std::vector<QAction*> recentItems_;
    std::vector<QAction*> toolItems_;
    std::vector<QAction*> windowItems_;
    QString pendingCut_;
    bool activatedOnce_ = false;
    bool unloaded_ = false;
    bool closingByQuestion_ = false;
};

}  // namespace korvane::worksheet

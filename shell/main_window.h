// main_window.h: the main frame window: menus built from a table of captions, help contexts
// and routines, the document bar (window tabs, toolbar, selection panel) and the document
// windows as MDI children.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <vector>

#include "shell/document_windows.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QScrollBar;
class QToolBar;

namespace korvane::worksheet {
class SelectionPanel;
}

namespace korvane::shell {

// One menu item: the menu path it lies in ("&File", "&Analysis/C&hi-Square Tests/2 by &k"),
// its caption ("-" a separator), help context, the routine by name (empty: no command) and
// the sub-item the routine receives. Calculator items and Options store their help context
// as the current one before the call.
struct MenuItemRow {
    const char* menu;
    const char* caption;
    int helpContext;
    const char* routine;
    int subItem = 0;
    bool storesHelpContext = false;
};
const std::vector<MenuItemRow>& MainMenuTable();

// The routines the menus call, by name: (help context, sub-item); an empty routine unbinds.
using MenuRoutine = std::function<void(int helpContext, int subItem)>;
void RegisterMenuRoutine(const QString& name, MenuRoutine routine);
const MenuRoutine* FindMenuRoutine(const QString& name);

class DocumentBar;

class MainWindow final : public QMainWindow, public ShellFrame {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    // ShellFrame.
    void AddDocumentWindow(QWidget* window) override;
    void SetTabBarVisible(bool visible) override;
    void TabsChanged() override;
    void RecentFilesChanged() override;
    void SetDocumentBarEnabled(bool enabled) override;
    QWidget* FrameWindow() override { return this; }
    void ArrangeWindows(int mode) override;
    worksheet::SelectionPanel* Panel() override;

    QMdiArea* MdiArea() const { return mdi_; }
    DocumentBar* Bar() const { return bar_; }
    QToolBar* Toolbar() const;
    QAction* MenuAction(const QString& caption) const;
    QMenu* FileMenu() const { return fileMenu_; }

    // The toolbar's commands by their button word.
    void ToolbarCommand(const QString& word);
    // Unloads the window, with the close-down; the outcome's code ends the event loop.
    void CloseProgram(int exitCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void onSubWindowActivated(QMdiSubWindow* sub);
    void onFocusChanged(QWidget* now);

    QMdiArea* mdi_ = nullptr;
    DocumentBar* bar_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    std::map<QString, QAction*> actions_;
    int exitCode_ = 0;
};

// The strip above the documents: tabs drawn from the tab list, the scroll bar, the toolbar
// and the selection panel.
class DocumentBar final : public QWidget {
    Q_OBJECT
public:
    explicit DocumentBar(MainWindow* main);
    QToolBar* Toolbar() const { return toolbar_; }
    QScrollBar* TabScroll() const { return scroll_; }
    worksheet::SelectionPanel* Panel() const { return panel_; }
    void SetTabsEnabled(bool enabled);
    bool TabsEnabled() const { return tabsEnabled_; }
    // Re-lays out the tab list for the bar's width and redraws.
    void Relayout();
    // A press at a point in pixels, as the mouse gives it.
    void Press(QPoint at, Qt::MouseButton button);
    // The tab row band and the slot under x, in twips.
    static bool InTabRow(int yTwips, int heightTwips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void syncScroll();

    MainWindow* main_;
    QToolBar* toolbar_;
    QScrollBar* scroll_;
    worksheet::SelectionPanel* panel_;
    bool tabsEnabled_ = true;
    bool syncing_ = false;
};

}  // namespace korvane::shell

// The Tools menu: the user's list of programs (stored in [Tools] of the settings file), the
// menu items every window builds from it, running an entry, and the "Setup Tools Menu" dialog
// that edits the list and holds the spreadsheet-link switch.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QMenu;
class QRadioButton;

namespace korvane::platform::grid {
class GridWidget;
class Workbook;
}  // namespace korvane::platform::grid

namespace korvane::shell {

struct ToolEntry {
    QString Caption;      // with "&" before the access key
    QString CommandLine;  // a program (with arguments) or a document, or a special word
};

// Entry 0 is never used; entries 1..n are the menu items in order.
std::vector<ToolEntry>& ToolsTable();

void LoadToolsList();
void SaveToolsList();

// Rebuilds the menu's tool items (object names "M_Apps_<k>") from ToolsTable before its
// separator and "&Setup Tools..."; a window builds its menu once and is rebuilt with the rest.
void BuildToolsMenu(QMenu& menu, const QString& placeholderCaption = QString());
void RebuildToolsMenus();

// How entries are run; tests replace them. The defaults start a program detached with an
// argument vector (never through a shell), open a document with the desktop's default
// application, and show nothing for the calculator until its window is installed.
struct ToolLaunchers {
    std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
    std::function<bool(const QString& path)> openDocument;
    std::function<void()> showCalculator;
    std::function<QString()> versionText;  // major.minor.revision
};
void SetToolLaunchers(ToolLaunchers launchers);
// The program's calculator window, opened by the toolbar's "Calculator" (false when none is
// installed) and by the Tools entries that name KorvaneCalculator unless the launchers show
// the calculator themselves.
void SetCalculatorOpener(std::function<void()> opener);
bool OpenProgramCalculator();
void ShowCalculatorWindow();

// The updater's entry is known by the program its command names (KorvaneUpdater, with or
// without a folder or ".exe"), not by a word found anywhere in the command. It runs the
// program folder's updater with the running version as its one argument.
bool IsUpdaterCommand(const QString& command);

void RunTool(int16_t index);

// "&Setup Tools...": the dialog centred over the main window, modal.
void ShowSetupToolsDialog();

class AppsDialog final : public QDialog {
    Q_OBJECT
public:
    explicit AppsDialog(QWidget* parent = nullptr);
    ~AppsDialog() override;

    QRadioButton* xlon = nullptr;
    QRadioButton* xloff = nullptr;
    platform::grid::GridWidget* inp() const { return m_grid; }
    platform::grid::Workbook& book() { return *m_book; }

    // What activation does: the stored link state applied again, the list loaded into the grid.
    void Activate();
    void OK();
    void Cancel();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void switchLink(bool on);

    platform::grid::Workbook* m_book = nullptr;
    platform::grid::GridWidget* m_grid = nullptr;
};

}  // namespace korvane::shell

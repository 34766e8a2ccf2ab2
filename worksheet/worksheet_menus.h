// The analysis, calculator and graph menus of the workbook window as one table, the registry
// that binds their routines by name, and the handler that runs a row (with batch mode).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;

namespace korvane::worksheet {

class WorksheetForm;

// How the row's routine is called.
enum class MenuArgs {
    Help,      // (help)
    HelpSub,   // (help, k)
    ModeHelp,  // (k, help)
    Mode,      // (k)
    None,      // ()
};

// How a Graphics row's result is sent to a report.
enum class GraphSend { None, Picture, Text };

struct MenuRow {
    QString menu;        // the top-level menu: "Data", "Analysis" or "Graphics"
    QStringList path;    // submenu captions below it, outermost first; empty for a direct item
    QString control;     // the menu control, e.g. "M_ANOVA"
    int16_t index = -1;  // the index in its control array; -1 for a single item
    QString caption;
    int32_t help = 0;
    QString routine;  // the registry name of the routine
    MenuArgs args = MenuArgs::Help;
    int16_t k = 0;      // the mode or sub-item the routine receives
    bool loop = false;  // repeated while batch mode is on
    GraphSend send = GraphSend::None;
    bool resetGraph = false;    // the graph kit's aspect and height are reset after the cycle
    bool unlockReport = false;  // the report choice is unlocked after each run
    bool graphics = false;      // a Graphics row: the analysis data is released at the end
    bool quickSummary = false;  // batch mode is disabled while it runs; the help is not set
    bool separatorBefore = false;
};

// What a routine receives. Plot routines return true when a graph is ready to send; every
// other routine's result is ignored.
struct MenuCall {
    int32_t help = 0;
    int16_t k = 0;
};
using MenuRoutine = std::function<bool(const MenuCall&)>;

// The whole table, in menu order.
const std::vector<MenuRow>& MenuTable();

// Binds a routine to its name; an empty routine removes the binding. Items whose routine is
// not bound are shown disabled.
void RegisterMenuRoutine(const QString& name, MenuRoutine routine);
bool IsMenuRoutineRegistered(const QString& name);
// Calls a bound routine; false when it is not bound or returned false.
bool CallMenuRoutine(const QString& name, const MenuCall& call);
// Routines the handler calls besides the rows' own: sending graphs, resetting the graph kit's
// aspect factor and canvas height, unlocking the report choice.
inline const QString kSendGraphToReport = QStringLiteral("SendGraphToReport");
inline const QString kSendTextGraphToReport = QStringLiteral("SendTextGraphToReport");
inline const QString kResetGraphState = QStringLiteral("ResetGraphState");
inline const QString kUnlockReportChoice = QStringLiteral("UnlockReportChoice");

// Runs a row as its menu item does: sets the help context, calls the routine, sends a graph,
// and repeats while batch mode is on. A repetition needs a selection prompt in the run before
// it, so a routine that returns without asking cannot hold the user in the cycle.
void RunMenuRow(const MenuRow& row);

// Adds the rows of one top-level menu ("Data", "Analysis", "Graphics") to the given menu,
// creating the submenus; each action's data is its row's position in MenuTable(). Actions
// before `before` (when given) keep their place after the new items.
void BuildTableMenu(QMenu& menu, const QString& name, QAction* before = nullptr);
// Enables each table action of the menu tree whose routine is bound.
void RefreshTableMenu(QMenu& menu);

}  // namespace korvane::worksheet

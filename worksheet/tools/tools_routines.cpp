// tools_routines.cpp: binds the Data menu's tools to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/tools_routines.h"

#include "worksheet/tools/categorise_window.h"
#include "worksheet/tools/column_tools_window.h"
#include "worksheet/tools/date_intervals_window.h"
#include "worksheet/tools/dummy_variables_window.h"
#include "worksheet/tools/expression_columns_window.h"
#include "worksheet/tools/extraction_window.h"
#include "worksheet/tools/grouping_window.h"
#include "worksheet/tools/missing_data_window.h"
#include "worksheet/tools/pairwise_window.h"
#include "worksheet/tools/random_numbers_window.h"
#include "worksheet/tools/rotate_block_window.h"
#include "worksheet/tools/search_window.h"
#include "worksheet/tools/text_to_numbers_window.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::worksheet::tools {

namespace {

// For tools that need nothing from the menu call. The lambda keeps its own copy of the function
// pointer, so the registered routine remains usable after Bind returns.
void Bind(const char* name, void (*routine)()) {
    RegisterMenuRoutine(QString::fromLatin1(name), [routine](const MenuCall&) {
        routine();
        return false;
    });
}

// For tools with variants: the k of the menu call is handed on as the mode. A function with a
// default argument still has its full parameter list as its type, so it belongs here and not in
// Bind.
void BindMode(const char* name, void (*routine)(int16_t)) {
    RegisterMenuRoutine(QString::fromLatin1(name), [routine](const MenuCall& call) {
        routine(call.k);
        return false;
    });
}

}  // namespace

// The strings are the keys by which the menu table finds the tools, and the compiler does not
// compare them with the function names. When a function is renamed, its string has to stay as the
// menu table spells it.
void RegisterDataToolRoutines() {
    BindMode("RunTransformColumns", RunTransformColumns);
    BindMode("RunRandomNumberFill", RunRandomNumberFill);
    BindMode("RunPairwiseColumns", RunPairwiseColumns);
    Bind("RunLadderOfPowers", RunLadderOfPowers);
    Bind("RunRankColumns", RunRankColumns);
    Bind("RunNormalScores", RunNormalScores);
    Bind("RunStandardizeColumns", RunStandardizeColumns);
    Bind("RunSortColumns", RunSortColumns);
    Bind("RunApplyFunction", RunApplyFunction);
    Bind("RunFillSeries", RunFillSeries);
    Bind("RunCombineColumns", RunCombineColumns);
    Bind("RunSplitByGroup", RunSplitByGroup);
    Bind("RunRotateBlock", RunRotateBlock);
    Bind("RunDummyVariables", RunDummyVariables);
    Bind("RunTextToNumbers", RunTextToNumbers);
    Bind("RunCategorise", RunCategorise);
    // The four tools from here on take the help value of the call, which neither Bind nor BindMode
    // passes on, so they are registered directly.
    RegisterMenuRoutine(QStringLiteral("RunClearMissingData"), [](const MenuCall& call) {
        RunClearMissingData(call.help);
        return false;
    });
    RegisterMenuRoutine(QStringLiteral("RunDateIntervals"), [](const MenuCall& call) {
        RunDateIntervals(call.help);
        return false;
    });
    RegisterMenuRoutine(QStringLiteral("LaunchVariableExtraction"), [](const MenuCall& call) {
        LaunchVariableExtraction(call.help);
        return false;
    });
    RegisterMenuRoutine(QStringLiteral("LaunchWorksheetSearch"), [](const MenuCall& call) {
        LaunchWorksheetSearch(call.help);
        return false;
    });
}

}  // namespace korvane::worksheet::tools

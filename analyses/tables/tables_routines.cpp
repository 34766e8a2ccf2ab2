// tables_routines.cpp: binds the contingency-table and agreement routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tables_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/categorical_agreement_window.h"
#include "analyses/tables/crosstabs_window.h"
#include "analyses/tables/goodness_of_fit_window.h"
#include "analyses/tables/rxc_table_window.h"
#include "analyses/tables/tabulate_window.h"
#include "analyses/tables/woolf_test_window.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {

// Connects routine names held as text to the functions that carry them out, so that a menu row can
// start one by its name. The analyses are handed over directly through RegisterAnalysisRoutine,
// while the two grouping commands reach the menu table through small lambdas. A name has to be
// registered here before a menu row can find it.
void RegisterTablesRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunRxCTableFromWorksheet"), RunRxCTableFromWorksheet);
    RegisterAnalysisRoutine(QStringLiteral("RunCrosstabs"), RunCrosstabs);
    RegisterAnalysisRoutine(QStringLiteral("RunChiSquareGoodnessOfFit"), RunChiSquareGoodnessOfFit);
    RegisterAnalysisRoutine(QStringLiteral("RunCategoricalAgreement"), RunCategoricalAgreement);
    RegisterAnalysisRoutine(QStringLiteral("RunWoolfTestFromWorksheet"), RunWoolfTestFromWorksheet);
    // Data > Grouping items are called without arguments.
    worksheet::RegisterMenuRoutine(QStringLiteral("RunTabulate"), [](const worksheet::MenuCall&) {
        // RunTabulate takes no arguments and returns nothing, so the lambda supplies the bool
        // itself: false, however the command ended.
        RunTabulate();
        return false;
    });
    worksheet::RegisterMenuRoutine(QStringLiteral("RunDetabulate"), [](const worksheet::MenuCall&) {
        RunDetabulate();
        return false;
    });
}

}  // namespace korvane::analyses::tables

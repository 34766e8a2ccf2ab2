// tables_routines.cpp: binds the contingency-table and agreement routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tables_routines.h"

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/crosstabs_window.h"
#include "analyses/tables/rxc_table_window.h"
#include "analyses/tables/woolf_test_window.h"

namespace korvane::analyses::tables {

void RegisterTablesRoutines() {
    RegisterAnalysisRoutine(QStringLiteral("RunRxCTableFromWorksheet"), RunRxCTableFromWorksheet);
    RegisterAnalysisRoutine(QStringLiteral("RunCrosstabs"), RunCrosstabs);
    RegisterAnalysisRoutine(QStringLiteral("RunWoolfTestFromWorksheet"), RunWoolfTestFromWorksheet);
}

}  // namespace korvane::analyses::tables

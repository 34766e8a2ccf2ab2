// tables_routines.h: binds the contingency-table and agreement routines to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::tables {

void RegisterTablesRoutines();

}  // namespace korvane::analyses::tables

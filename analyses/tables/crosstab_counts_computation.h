// crosstab_counts_computation.h: the counts of records cross-classified by two classifiers,
// optionally split into strata by a third.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/rxc_statistics_computation.h"

namespace korvane::analyses::tables {

// One r x c table per stratum (one table without strata): cell (i, j) counts the records
// whose row code is the code of rows[i - 1] and whose column code that of columns[j - 1]
// (and, with strata, whose stratum code that of strata[k]). Codes are the 1-based positions
// of the fetched labels, so each record is placed by a look-up, in one pass; a missing code
// or an inserted category matches nothing.
std::vector<ContingencyTable> CountCrossTables(const std::vector<double>& rowCodes,
                                               const CategoryList& rows,
                                               const std::vector<double>& columnCodes,
                                               const CategoryList& columns,
                                               const std::vector<double>* strataCodes = nullptr,
                                               const CategoryList* strata = nullptr);

}  // namespace korvane::analyses::tables

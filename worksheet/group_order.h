// group_order.h: the order of groups taken by identifier, for the results that depend on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet {

// The order of groups for every result that depends on it (a trend's scores, a control group):
// by value when every label reads as a number, so that "2" comes before "10"; otherwise, for
// text, the order given. labels[g] names group g, from 1. The answer holds the given group
// numbers in their new order, from index 1.
std::vector<int32_t> GroupOrderByValue(const std::vector<QString>& labels);

// Puts the categories of an identifier fetch in GroupOrderByValue's order: labels and counts
// (indexed by code, from 1) are reordered and the codes of the rows (MissingValue kept)
// renumbered to match.
void OrderCategoriesByValue(std::vector<QString>& labels, std::vector<int32_t>& counts,
                            std::vector<double>& codes);

}  // namespace korvane::worksheet

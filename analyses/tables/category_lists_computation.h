// category_lists_computation.h: the categories of one classifier column (label and code),
// their display order, the merge that makes a table square, and their comparison.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::tables {

struct CategoryEntry {
    QString label;
    double code = 0;  // the data value of the category's records
};
using CategoryList = std::vector<CategoryEntry>;

// The code of a label that one list gained from the other: no record carries it.
inline constexpr double InsertedCategoryCode = -3E+300;

// Numeric labels by value, every other pair of labels by case-insensitive text; adjacent
// exchanges until a full pass makes none, so equal labels keep their order.
void SortCategoryLabels(CategoryList& list);
// Both lists (sorted) become the sorted union of their labels; each keeps its own entries
// and codes, and a label it lacked comes in with InsertedCategoryCode.
void MergeCategoryLists(CategoryList& list1, CategoryList& list2);
// The labels agree position by position (case-insensitive) over the shorter list; with
// requireSameCount the lengths must agree too.
bool CategoryListsEqual(const CategoryList& list1, const CategoryList& list2,
                        bool requireSameCount);
// The categories of a fetched column's labels (1-based positions as codes), "* (missing)"
// left out, sorted.
CategoryList CategoriesOfLabels(const std::vector<QString>& labels, int32_t count);

}  // namespace korvane::analyses::tables

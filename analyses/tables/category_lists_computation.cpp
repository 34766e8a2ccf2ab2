// category_lists_computation.cpp: category lists.
//
// The order switches between numeric and text comparison pair by pair, so a list that mixes
// the two kinds has no total order; the adjacent-exchange passes define the arrangement.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/category_lists_computation.h"

#include <algorithm>
#include <optional>

#include "platform/runtime/vb_conversions.h"

namespace korvane::analyses::tables {

namespace rt = platform::runtime;

// Sorts, merges and compares lists of category labels and builds them from a column's label table.
// Each entry carries the code its column uses for the label, and the code moves with the label
// when the list is sorted. MergeCategoryLists depends on that order twice, first to bring equal
// labels together and then to gather blanked ones at the front. Its two inputs should already be
// sorted, as CategoriesOfLabels returns them.
void SortCategoryLabels(CategoryList& list) {
    if (list.size() < 2) return;
    // The numeric value of each label is read once; entries move with it.
    struct Keyed {
        CategoryEntry entry;
        std::optional<double> value;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (CategoryEntry& e : list) {
        const std::optional<double> value = e.label.isEmpty() ? std::nullopt : rt::CDbl(e.label);
        keyed.push_back({std::move(e), value});
    }
    auto inOrder = [](const Keyed& x, const Keyed& y) {
        // Numbers compare by value, so "2" comes before "10". Equal labels count as in order; a
        // strict comparison would exchange them on every pass and never stop.
        if (x.value && y.value) return *x.value <= *y.value;
        return rt::TextCompare(x.entry.label, y.entry.label) <= 0;
    };
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < keyed.size(); ++i)
            if (!inOrder(keyed[i], keyed[i + 1])) {
                std::swap(keyed[i], keyed[i + 1]);
                exchanged = true;
            }
    }
    for (size_t i = 0; i < list.size(); ++i) list[i] = std::move(keyed[i].entry);
}

void MergeCategoryLists(CategoryList& list1, CategoryList& list2) {
    CategoryList work = list1;
    work.insert(work.end(), list2.begin(), list2.end());
    SortCategoryLabels(work);
    // Blanks the earlier of two equal neighbours, so one copy of each label survives. A, A, B, C
    // becomes "", A, B, C after the next sort, and `start` is then 1.
    for (size_t i = 1; i < work.size(); ++i)
        if (rt::TextEquals(work[i - 1].label, work[i].label)) work[i - 1].label.clear();
    SortCategoryLabels(work);
    size_t start = 0;
    for (size_t i = work.size(); i-- > 0;)
        if (work[i].label.isEmpty()) {
            start = i + 1;
            break;
        }
    const size_t n = work.size() - start;
    for (CategoryList* list : {&list1, &list2}) {
        list->resize(n);
        for (size_t j = 0; j < n; ++j) {
            const QString& u = work[start + j].label;
            if (rt::TextEquals((*list)[j].label, u)) continue;
            // Moves the tail up by one to open position j. With A, C and the union A, B, C, the C
            // moves to the end and B enters with InsertedCategoryCode.
            for (size_t m = n - 1; m > j; --m) (*list)[m] = (*list)[m - 1];
            (*list)[j] = CategoryEntry{u, InsertedCategoryCode};
        }
    }
}

// Codes are ignored. Without requireSameCount only the common length is compared, so an empty list
// equals any other.
bool CategoryListsEqual(const CategoryList& list1, const CategoryList& list2,
                        bool requireSameCount) {
    if (requireSameCount && list1.size() != list2.size()) return false;
    const size_t n = std::min(list1.size(), list2.size());
    for (size_t i = 0; i < n; ++i)
        if (!rt::TextEquals(list1[i].label, list2[i].label)) return false;
    return true;
}

CategoryList CategoriesOfLabels(const std::vector<QString>& labels, int32_t count) {
    CategoryList list;
    // Position 0 is skipped, and j is kept as the code so that data values still find their label
    // after sorting.
    for (int32_t j = 1; j <= count && size_t(j) < labels.size(); ++j)
        if (!rt::TextEquals(labels[size_t(j)], QStringLiteral("* (missing)")))
            list.push_back({labels[size_t(j)], double(j)});
    SortCategoryLabels(list);
    return list;
}

}  // namespace korvane::analyses::tables

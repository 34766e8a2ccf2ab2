// category_lists_test.cpp: the order of category labels, the merge into one square list, the
// comparison of lists, and the one-pass crosstab counts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QStringList>

#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/crosstab_counts_computation.h"

namespace korvane::analyses::tables {
namespace {

// Codes are the 1-based positions in the input, so after a sort or merge an entry's code still
// tells where its label started.
CategoryList List(const QStringList& labels) {
    CategoryList list;
    for (int i = 0; i < labels.size(); ++i) list.push_back({labels[i], double(i + 1)});
    return list;
}
QStringList Labels(const CategoryList& list) {
    QStringList out;
    for (const CategoryEntry& e : list) out << e.label;
    return out;
}

TEST(CategoryLists, SortOrder) {
    struct Case {
        QStringList in, out;
    };
    // Numbers compare by value, so 9 comes before 10, and they precede words wherever the word
    // stood in the input; the two rows with "x" differ only in that starting position.
    const Case cases[] = {
        {{"10", "9", "2"}, {"2", "9", "10"}},
        {{"b", "A", "a"}, {"A", "a", "b"}},  // 'A' and 'a' are equal and keep their order
        {{"10", "x", "9"}, {"9", "10", "x"}},
        {{"9", "x", "10"}, {"9", "10", "x"}},
        {{"10", "9x"}, {"10", "9x"}},  // a number and a word compare as text
        {{"apple", "9"}, {"9", "apple"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.join(u',').toStdString());
        CategoryList list = List(c.in);
        SortCategoryLabels(list);
        EXPECT_EQ(Labels(list), c.out);
    }
    // Sorting must move each code with its label, since the codes are what ties records to
    // categories: "2" was third, so code 3 now comes first.
    CategoryList coded = List({"10", "9", "2"});
    SortCategoryLabels(coded);
    EXPECT_EQ(coded[0].code, 3);
    EXPECT_EQ(coded[1].code, 2);
    EXPECT_EQ(coded[2].code, 1);
}

TEST(CategoryLists, Merge) {
    constexpr double I = InsertedCategoryCode;
    struct Case {
        QStringList one, two, merged;
        std::vector<double> codes1, codes2;
    };
    // A merge keeps each list's own codes and marks labels taken from the other list with I. In
    // the first row, list one lacks "2" and "4", giving 1, I, 2, I, while list two lacks only "1",
    // giving I, 1, 2, 3.
    const Case cases[] = {
        {{"1", "3"}, {"2", "3", "4"}, {"1", "2", "3", "4"}, {1, I, 2, I}, {I, 1, 2, 3}},
        {{"no", "yes"}, {"No", "Yes"}, {}, {1, 2}, {1, 2}},  // unchanged: each keeps its case
        {{"a", "b"}, {"c"}, {"a", "b", "c"}, {1, 2, I}, {I, I, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.one.join(u',').toStdString());
        CategoryList a = List(c.one), b = List(c.two);
        MergeCategoryLists(a, b);
        // An empty merged list in a case means that both inputs should keep their own labels.
        const QStringList want1 = c.merged.isEmpty() ? c.one : c.merged;
        const QStringList want2 = c.merged.isEmpty() ? c.two : c.merged;
        EXPECT_EQ(Labels(a), want1);
        EXPECT_EQ(Labels(b), want2);
        // The sizes must match before the loops below index the expected codes by position in the
        // merged list.
        ASSERT_EQ(a.size(), c.codes1.size());
        ASSERT_EQ(b.size(), c.codes2.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].code, c.codes1[i]) << i;
        for (size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].code, c.codes2[i]) << i;
    }
}

// The last argument decides whether lengths must agree: the extra "3" is accepted with false and
// refused with true. Letter case is ignored, but differing labels fail even with false.
TEST(CategoryLists, Equal) {
    EXPECT_TRUE(CategoryListsEqual(List({"1", "2"}), List({"1", "2", "3"}), false));
    EXPECT_FALSE(CategoryListsEqual(List({"1", "2"}), List({"1", "2", "3"}), true));
    EXPECT_TRUE(CategoryListsEqual(List({}), List({}), true));
    EXPECT_TRUE(CategoryListsEqual(List({"A"}), List({"a"}), true));
    EXPECT_FALSE(CategoryListsEqual(List({"a", "b"}), List({"x", "y"}), false));
}

TEST(CategoryLists, FetchedLabelsLeaveMissingOut) {
    // Labels as a categorical fetch stores them: index 0 unused, codes their positions.
    const CategoryList list = CategoriesOfLabels({"", "yes", "* (missing)", "No", "maybe"}, 4);
    // Case is ignored here too, so "maybe" precedes "No". Dropping the missing label at position 2
    // doesn't renumber the rest, which keep codes 4, 3 and 1.
    EXPECT_EQ(Labels(list), QStringList({"maybe", "No", "yes"}));
    EXPECT_EQ(list[0].code, 4);
    EXPECT_EQ(list[1].code, 3);
    EXPECT_EQ(list[2].code, 1);
}

TEST(CrosstabCounts, OnePassWithStrataAndMissing) {
    constexpr double M = 3E+300;
    // Records: row code, column code, stratum code.
    const std::vector<double> rows = {1, 2, 1, 2, M, 1, 2, 1};
    const std::vector<double> cols = {1, 1, 2, 2, 1, M, 1, 1};
    const std::vector<double> strata = {1, 1, 1, 2, 1, 1, 2, M};
    const CategoryList r = List({"a", "b"});
    CategoryList c = List({"x", "y"});
    c.push_back({"z", InsertedCategoryCode});  // counts nothing
    // Without strata the result is a single table. Records 5 and 6 lack a row or column code and
    // are left out, so six of the eight are counted.
    const std::vector<ContingencyTable> two = CountCrossTables(rows, r, cols, c);
    ASSERT_EQ(two.size(), 1u);
    // a-x: records 1, 8; b-x: 2, 7; a-y: 3; b-y: 4.
    EXPECT_EQ(two[0].at(1, 1), 2);
    EXPECT_EQ(two[0].at(2, 1), 2);
    EXPECT_EQ(two[0].at(1, 2), 1);
    EXPECT_EQ(two[0].at(2, 2), 1);
    // The inserted category still has its column, which stays at zero because no record carries
    // its code.
    EXPECT_EQ(two[0].at(1, 3), 0);
    const CategoryList s = List({"s1", "s2"});
    // With strata there is one table per stratum, in list order: records 1 to 3 fall in the first,
    // 4 and 7 in the second.
    const std::vector<ContingencyTable> split = CountCrossTables(rows, r, cols, c, &strata, &s);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[0].at(1, 1), 1);  // record 8 has no stratum
    EXPECT_EQ(split[0].at(2, 1), 1);
    EXPECT_EQ(split[0].at(1, 2), 1);
    EXPECT_EQ(split[1].at(2, 2), 1);
    EXPECT_EQ(split[1].at(2, 1), 1);
}

}  // namespace
}  // namespace korvane::analyses::tables

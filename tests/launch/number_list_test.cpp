// number_list_test.cpp: the numeric drop-down list fillers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>

#include "launch/confidence_options.h"
#include "platform/runtime/locale_provider.h"
#include "tests/qt_test_app.h"

namespace rt = korvane::platform::runtime;
using namespace korvane::launch;

namespace {

// Checks that number lists follow a start, an end and a signed step, and that the fillers put them
// into combo boxes and list widgets. The first two tests compare what NumberListItems returns with
// literal lists built by Texts; the last reads entries and selection back from the widgets. Each
// test fixes the locale before making a list, since the decimal symbol in the texts depends on it.
QStringList Texts(std::initializer_list<const char*> t) {
    QStringList out;
    for (const char* s : t) out << QString::fromLatin1(s);
    return out;
}

TEST(NumberList, ItemsFollowTheStepInEitherDirection) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    const struct {
        double from, to, step;
        const char* format;
        QStringList expected;
    } rows[] = {
        {90, 99, 1, "", Texts({"90", "91", "92", "93", "94", "95", "96", "97", "98", "99"})},
        {99, 95, -1, "", Texts({"99", "98", "97", "96", "95"})},
        // An accumulated sum of 0.01 passes 0.09 before reaching it; by index it does not.
        {0.01, 0.09, 0.01, "",
         Texts({"0.01", "0.02", "0.03", "0.04", "0.05", "0.06", "0.07", "0.08", "0.09"})},
        {0.1, 0.5, 0.1, "", Texts({"0.1", "0.2", "0.3", "0.4", "0.5"})},
        {1, 2, 0.5, "0.00", Texts({"1.00", "1.50", "2.00"})},
        {5, 5, 1, "", Texts({"5"})},
        {5, 1, 1, "", QStringList()},  // the step leads away from the end
        {1, 5, -1, "", QStringList()},
        {1, 5, 0, "", QStringList()},  // a zero step would never end
    };
    for (const auto& r : rows)
        EXPECT_EQ(NumberListItems(r.from, r.to, r.step, QString::fromLatin1(r.format)), r.expected)
            << r.from << " " << r.to << " " << r.step;
    // Both ends count: 99 down to 80 is 19 steps of -1, so 20 entries.
    EXPECT_EQ(NumberListItems(99, 80, -1, QString()).size(), 20);
    EXPECT_EQ(NumberListItems(99, 80, -1, QString()).last(), "80");
}

TEST(NumberList, CommaLocaleTexts) {
    rt::ScopedLocaleProvider locale(rt::CommaDecimalSymbols());
    EXPECT_EQ(NumberListItems(0.5, 1.5, 0.5, QString()), Texts({"0,5", "1", "1,5"}));
    // The format is written with a point even here; the comma appears only in the result. Its two
    // zeros keep 0,10 at full width, where the empty format above gives a bare 1.
    EXPECT_EQ(NumberListItems(0.05, 0.15, 0.05, QStringLiteral("0.00")),
              Texts({"0,05", "0,10", "0,15"}));
}

TEST(NumberList, FillingListsAndTheConfidenceList) {
    korvane::testing::EnsureApp();
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"a", "b"});
    FillConfidenceList(&combo);
    // The old a and b are gone, so this filler clears first; 90 to 99 gives ten entries, with 95
    // at index 5.
    ASSERT_EQ(combo.count(), 10);
    EXPECT_EQ(combo.itemText(0), "90");
    EXPECT_EQ(combo.itemText(9), "99");
    EXPECT_EQ(combo.currentText(), "95");

    // Without clearing, the entries are added after the old ones; an index past the end
    // selects nothing.
    FillNumberList(&combo, 1, 2, 1, QString(), 40, false);
    EXPECT_EQ(combo.count(), 12);
    EXPECT_EQ(combo.itemText(11), "2");
    EXPECT_EQ(combo.currentIndex(), -1);

    QListWidget list;
    list.addItem("old");
    FillConfidenceList(&list);
    ASSERT_EQ(list.count(), 10);
    EXPECT_EQ(list.currentItem()->text(), "95");
}

}  // namespace

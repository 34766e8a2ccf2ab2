// nested_anova_test.cpp: the nested analysis of variance against R 4.2.2 (anova(lm(y ~
// grp/sub)), the groups-over-subgroups ratio coded on pf), and the window run from the menu
// with groups and sub-groups by identifier.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "analyses/anova/anova_window.h"
#include "analyses/anova/nested_anova_computation.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// Two groups: subgroups 1-2 in the first, 3-5 in the second; subgroup 3 has a missing cell.
const NestedGroups kGroups = {{{5.1, 4.8, 5.5}, {6.0, 6.3, 5.7}},
                              {{7.2, M, 6.9}, {6.1, 6.6, 6.4}, {7.5, 7.9, 7.0}}};

// Expected values come from the 14 present cells of kGroups: group means 33.4 / 6 and 55.6 / 8,
// grand mean 89 / 14. The missing cell counts nowhere, so the sizes are 6 and 8.
TEST(NestedAnova, AgreesWithLm) {
    const NestedAnovaResult r = ComputeNestedAnova(kGroups);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.N, 14);
    EXPECT_EQ(r.groupSizes, (std::vector<int32_t>{6, 8}));
    EXPECT_NEAR(r.groupMeans[0], 5.56666666666667, 1e-12);
    EXPECT_NEAR(r.groupMeans[1], 6.95, 1e-12);
    // Subgroup means run on through all groups in one flat list; index 2 is the second group's
    // first subgroup, (7.2 + 6.9) / 2 = 7.05 with its missing cell left out.
    EXPECT_NEAR(r.subgroupMeans[2], 7.05, 1e-12);
    EXPECT_NEAR(r.grandMean, 6.35714285714286, 1e-12);
    EXPECT_NEAR(r.groupsSS, 6.56095238095238, 1e-11);
    EXPECT_NEAR(r.subgroupsSS, 2.96833333333333, 1e-11);
    EXPECT_NEAR(r.residualSS, 1.005, 1e-11);
    // Two groups give 1 df, five subgroups less two groups 3, and 14 values less five subgroups 9;
    // the three add up to the total of 13.
    EXPECT_EQ(r.groupsDf, 1);
    EXPECT_EQ(r.subgroupsDf, 3);
    EXPECT_EQ(r.residualDf, 9);
    EXPECT_EQ(r.totalDf, 13);
    // The three ratios differ in their denominators: f1 is groups over residual, 6.560952 /
    // 0.111667; f2 is groups over subgroups, 6.560952 / 0.989444, with P on 1 and 3 df; f3 is
    // subgroups over residual, 0.989444 / 0.111667.
    EXPECT_NEAR(r.f1, 58.7547974413646, 1e-9);
    EXPECT_NEAR(r.p1, 3.10960395807265e-05, 1e-14);
    EXPECT_NEAR(r.f2, 6.63094569663913, 1e-10);
    EXPECT_NEAR(r.p2, 0.082131074806887, 1e-12);
    EXPECT_NEAR(r.f3, 8.86069651741293, 1e-10);
    EXPECT_NEAR(r.p3, 0.00474085721692786, 1e-12);
    struct Case {
        const char* name;
        NestedGroups groups;
    };
    // Each layout leaves a ratio without a usable denominator or a mean without data: one group
    // has 0 df between groups, a subgroup holding only M has no mean, and constant subgroups have
    // no residual variation.
    const Case refusals[] = {
        {"one group", {{{1, 2}, {3, 4}}}},
        {"an empty subgroup", {{{1, 2}, {M}}, {{3, 4}}}},
        {"every subgroup constant", {{{1, 1}, {2, 2}}, {{3, 3}}}},
        // Total less the two sums rounds to +3.6E-12 here, not to 0.
        {"every subgroup constant, sums that round off",
         {{{97.9, 97.9, 97.9, 97.9}, {30.3, 30.3, 30.3, 30.3}},
          {{50, 50, 50, 50}, {16.7, 16.7, 16.7, 16.7, 16.7}}}},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ComputeNestedAnova(c.groups).status, -1);
    }
}

class NestedRunTest : public korvane::testing::StartedProgramTest {};

// The worksheet holds the same data as kGroups, so the printed table must match the figures of the
// computation test.
TEST_F(NestedRunTest, SubgroupsByIdentifierWhereverTheirLabelsFall) {
    report::SetDecimalPlaces(6);
    // At four decimals 3.1e-05 prints as P < 0.0001 and 0.00474 as 0.0047; the expected lines
    // depend on both settings.
    numeric::SetDecimalPlacesP(4);
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    const std::vector<QString> grp = {"Site", "1", "1", "1", "1", "1", "1", "2",
                                      "2",    "2", "2", "2", "2", "2", "2", "2"};
    // Labels do not restart at 1 in the second site, so a sub-group's label differs from its
    // position within its group: Batch 5 is the third of Site 2.
    const std::vector<QString> sub = {"Batch", "1", "1", "1", "2", "2", "2", "3",
                                      "3",     "3", "4", "4", "4", "5", "5", "5"};
    const std::vector<QString> y = {"Yield", "5.1", "4.8", "5.5", "6.0", "6.3", "5.7", "7.2",
                                    "*",     "6.9", "6.1", "6.6", "6.4", "7.5", "7.9", "7.0"};
    for (size_t r = 0; r < grp.size(); ++r) {
        form->book().setEntry(int32_t(r) + 1, 1, grp[r]);
        form->book().setEntry(int32_t(r) + 1, 2, sub[r]);
        form->book().setEntry(int32_t(r) + 1, 3, y[r]);
    }
    form->book().setActiveCell(100, 30);
    worksheet::worksheetHost().SetUseGroupID(true);
    // Steps are used in the order queued: group identifiers, sub-group identifiers, then data.
    // Each range starts at row 1 to take in the column title.
    for (int32_t c = 1; c <= 3; ++c)
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, c, 16, c}}, worksheet::ScriptedSelection::Action::Ok});
    report::TemplateChecker check;
    QString table, means;
    // Queued before the menu action, because the window is driven from inside that call. A failed
    // ASSERT leaves only this lambda; table then stays empty and the checks after the run fail.
    calculators->Queue([&](QDialog* d) {
        auto* f = qobject_cast<AnovaWindow*>(d);
        ASSERT_NE(f, nullptr);
        f->show();
        // Taken before the button is clicked, so that table holds the analysis of variance alone
        // and its length marks where the text added by the click begins.
        table = f->Out()->text();
        EXPECT_TRUE(f->Frame2()->isVisible());
        // Qt reads a single ampersand in button text as a shortcut mark, so a literal one is
        // stored doubled.
        EXPECT_EQ(f->SelNest()->text(), "Treatment && subgroup means");
        EXPECT_TRUE(f->CalcButton()->isEnabled());
        f->CalcButton()->click();
        means = f->Out()->text().mid(table.size());
        // Both answers have to be waiting before close(), which asks whether to keep the results
        // and then for the report to put them in.
        messages->Queue(platform::dialogs::kResultYes);
        listChooser->answers = {"Report 1"};
        f->close();
    });
    form->menuAction(QStringLiteral("M_ANOVA_4"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R: anova(lm(y ~ grp/sub)); the second group's subgroups are its own labels 3 to 5.
    for (const char* line :
         {"Between groups\t6.560952\t1\t6.560952", "Subgroups within groups\t2.968333\t3\t0.989444",
          "Residual\t1.005\t9\t0.111667", "Total\t10.534286\t13",
          "F (groups / residual) = 58.754797 P < 0.0001",
          "F (groups / subgroups) = 6.630946 P = 0.0821",
          "F (subgroups / residual) = 8.860697 P = 0.0047"})
        EXPECT_TRUE(table.contains(QString::fromLatin1(line))) << line << "\n"
                                                               << table.toStdString();
    // The last line reads group 2, its third subgroup, the labels built from titles and
    // identifiers, and the mean 22.4 / 3 = 7.466667.
    for (const char* line : {"1\t5.566667\t6", "2\t6.95\t8", "Grand mean = 6.357143 (n = 14)",
                             "2\t3\tSite_2 (Batch_5)\t7.466667"})
        EXPECT_TRUE(means.contains(QString::fromLatin1(line))) << line << "\n"
                                                               << means.toStdString();
    ASSERT_NE(report::reportTable().form(0), nullptr);
    EXPECT_TRUE(report::reportTable().form(0)->Out->TextString().contains("Subgroups within"));
}

}  // namespace
}  // namespace korvane::analyses::anova

// anova_window_test.cpp: the "Analysis of Variance " window in the started program: the
// one-way menu item selects the data and opens the window, the table on first activation,
// every follow-up through Calculate, Clear Results, the pair lists and options, and the
// results copied to a report on close.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_window.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <map>

#include "analyses/anova/anova_report.h"
#include "launch/calculator_launchers.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"
#include "tests/support/tab_column_faults.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::anova {
namespace {

namespace dlg = platform::dialogs;
using korvane::testing::FlushEvents;
using platform::grid::CellRange;
using worksheet::ScriptedSelection;

// The data of one_way_anova_test.cpp: three groups, the second with a missing cell; and
// three groups of five.
const std::vector<std::vector<QString>> kUnequalCells = {
    {"A", "12.1", "14.3", "9.8", "11.5", "13.2", "10.7"},
    {"B", "8.4", "15.9", "11.2", "*", "7.6", "16.8", "12.3", "9.9"},
    {"C", "15.2", "17.1", "14.8", "16.3", "18.0"}};
const std::vector<std::vector<QString>> kEqualCells = {{"X", "4.2", "5.1", "3.8", "4.9", "4.5"},
                                                       {"Y", "6.3", "5.8", "7.1", "6.6", "5.9"},
                                                       {"Z", "4.8", "5.5", "5.0", "4.4", "5.6"}};

// Treatments by blocks (two_way_friedman_test.cpp): the fourth block lacks a value; in the
// second set the blocks rank the treatments differently.
const std::vector<std::vector<QString>> kBlockCells = {
    {"T1", "5.1", "4.8", "6.2", "5.5", "4.9", "5.7"},
    {"T2", "6.0", "5.2", "6.8", "*", "5.6", "6.1"},
    {"T3", "4.2", "4.5", "5.1", "4.9", "4.0", "4.8"}};
const std::vector<std::vector<QString>> kMixedCells = {
    {"F1", "3.1", "2.8", "4.0", "3.3", "2.9", "3.6"},
    {"F2", "3.4", "2.6", "4.4", "3.9", "3.0", "3.6"},
    {"F3", "2.7", "2.9", "3.8", "3.1", "2.5", "3.2"}};

class AnovaWindowTest : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        report::SetDecimalPlaces(6);
        numeric::SetDecimalPlacesP(4);
    }

    // A report to copy to, then a workbook holding the columns, its columns selected.
    void Book(const std::vector<std::vector<QString>>& columns) {
        NewReport();
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        std::vector<CellRange> ranges;
        for (size_t c = 0; c < columns.size(); ++c) {
            for (size_t r = 0; r < columns[c].size(); ++r)
                form->book().setEntry(int32_t(r) + 1, int32_t(c) + 1, columns[c][r]);
            ranges.push_back(CellRange{1, int32_t(c) + 1, 9, int32_t(c) + 1});
        }
        form->book().setActiveCell(100, 30);
        worksheet::selectionScript().steps.push_back({ranges, ScriptedSelection::Action::Ok});
        book = form;
    }

    // An item of the workbook's Analysis of Variance menu (1 One Way, 2 Two Way, 3 Replicate
    // Two Way, 7 Kruskal-Wallis, 8 Friedman), with work done on the shown window.
    void Open(int item, std::function<void(AnovaWindow&)> work) {
        calculators->Queue([work = std::move(work)](QDialog* d) {
            auto* f = qobject_cast<AnovaWindow*>(d);
            ASSERT_NE(f, nullptr);
            f->show();
            work(*f);
        });
        book->menuAction(QStringLiteral("M_ANOVA_%1").arg(item))->trigger();
        FlushEvents();
    }
    void OneWay(std::function<void(AnovaWindow&)> work) { Open(1, std::move(work)); }

    static QString TwoWay(AnovaWindow& f, int option) {
        const QString before = f.Out()->text();
        f.SelTwo(option)->click();
        f.CalcButton()->click();
        return f.Out()->text().mid(before.size());
    }

    static QString Rank(AnovaWindow& f, int option) {
        const QString before = f.Out()->text();
        f.SelKW(option)->click();
        f.CalcButton()->click();
        return f.Out()->text().mid(before.size());
    }

    // Chooses option i and calculates; the text the run added to the box.
    static QString Follow(AnovaWindow& f, int option) {
        const QString before = f.Out()->text();
        f.SelOne(option)->click();
        f.CalcButton()->click();
        return f.Out()->text().mid(before.size());
    }

    static void ExpectHolds(const QString& text, const std::vector<QString>& lines) {
        for (const QString& line : lines)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }

    worksheet::WorksheetForm* book = nullptr;
};

TEST_F(AnovaWindowTest, OneWayTableAndEveryFollowUpReachTheReport) {
    Book(kUnequalCells);
    report::TemplateChecker check;
    QString table;
    OneWay([&](AnovaWindow& f) {
        EXPECT_EQ(f.windowTitle(), "Analysis of Variance ");
        // R 4.2.2: summary(aov(y ~ g)) of one_way_anova_test.cpp.
        table = f.Out()->text();
        ExpectHolds(table, {"Groups: A, B, C", "Between Groups\t71.867159\t2\t35.933579",
                            "Within Groups\t95.675619\t15\t6.378375",
                            "Corrected Total\t167.542778\t17", "F = 5.633658 P = 0.01"});
        ASSERT_EQ(f.Col(0)->count(), 3);
        EXPECT_EQ(f.Col(0)->item(1)->text(), "B (11.7286)");
        EXPECT_EQ(f.Col(1)->count(), 0);
        EXPECT_TRUE(f.SelOne(0)->isChecked());
        EXPECT_FALSE(f.CalcButton()->isEnabled());
        EXPECT_EQ(f.ColCap()->text(), "Please select the 1st variable");
        // A second activation writes nothing more.
        f.Activate();
        EXPECT_EQ(f.Out()->text(), table);

        // Bonferroni on A and C, in that order, for 3 comparisons.
        f.Col(0)->setCurrentRow(0);
        f.ColBtn(0)->click();
        EXPECT_EQ(f.ColCap()->text(), "Please select the 2nd Variable");
        EXPECT_FALSE(f.CalcButton()->isEnabled());
        f.Col(0)->setCurrentRow(2);
        f.ColBtn(0)->click();
        EXPECT_TRUE(f.CalcButton()->isEnabled());
        EXPECT_FALSE(f.ColBtn(0)->isEnabled());
        inputs->Queue(QStringLiteral("3"));
        f.CalcButton()->click();
        // R: 2 pt(-2.8422718285132, 15), qt(0.975, 15) interval; 0.05 / 3.
        const QString bonferroni = f.Out()->text().mid(table.size());
        ExpectHolds(bonferroni,
                    {"(A - C) = -4.346667", "Standard error = 1.529293",
                     "95% confidence interval = -7.606278 to -1.087056",
                     "t = -2.842272, df = 15, P = 0.0124", "For 3 comparisons", "level 0.0166667"});
        ASSERT_FALSE(inputs->Shown().empty());
        EXPECT_EQ(inputs->Shown().back().prompt, "Number of comparisons");

        // R: TukeyHSD; the first row, in sorted order, whose P is not below 0.05 says so.
        ExpectHolds(Follow(f, 1), {"Tukey-Kramer multiple comparisons", "q = 3.673378",
                                   "B vs. C\t-4.551429\t(-8.3925", "\t4.352624\tP = 0.0197",
                                   "A vs. B\t0.204762", "P = 0.9884 (first P >= 0.05)"});
        // R: sqrt(2 qf(0.95, 2, 15)), pf(t^2 / 2, 2, 15, lower.tail = FALSE).
        ExpectHolds(Follow(f, 2),
                    {"Critical value (S) = 2.713787",
                     "A vs. C\t-4.346667\t(-8.496843 to -0.196491)\t2.842272\tP = 0.0395"});
        // Unequal sizes: Newman-Keuls refuses and writes nothing.
        EXPECT_TRUE(Follow(f, 3).isEmpty());
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().prompt,
                  "All group sizes must be equal for the Newman-Keuls method.");
        // mvtnorm: qmvt(0.95, "both.tails", df = 15, corr = R) = 2.44017; P of C 0.0228.
        ExpectHolds(Follow(f, 4), {"Control group: A (n = 6)", "d = 2.440", "C\t5\t4.346667",
                                   "P = 0.0228", "B\t7\t-0.204762", "P = 0.9846"});
        EXPECT_TRUE(f.Conf()->isVisible());
        // R: anova(lm(abs(y - median[g]) ~ g)), bartlett.test(y ~ g).
        ExpectHolds(Follow(f, 5), {"F = 2.62157, df = 2, 15, P = 0.1056",
                                   "chi-square = 4.972594, df = 2, P = 0.0832"});
        EXPECT_FALSE(f.Conf()->isVisible());

        // Clear Results: the table alone, written afresh; the pair choice is asked again.
        f.ClearButton()->click();
        EXPECT_EQ(f.Out()->text(), table);
        f.SelOne(0)->click();
        EXPECT_FALSE(f.CalcButton()->isEnabled());

        f.SelOne(1)->click();
        f.CalcButton()->click();
        messages->Queue(dlg::kResultYes);
        listChooser->answers = {"Report 1"};
        f.close();
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(),
              QStringList({"oneway.rtf", "bonferr.rtf", "tukey.rtf", "scheffe.rtf", "dunett.rtf",
                           "bartlett.rtf", "oneway.rtf", "tukey.rtf"}));
    ASSERT_EQ(calculators->Shown().size(), 1u);
    EXPECT_EQ(calculators->Shown()[0].tag, "OneWay");
    EXPECT_EQ(calculators->Shown()[0].helpContext, 140401);
    EXPECT_EQ(calculators->Shown()[0].resultBoxHelpContext, 140401);
    report::ReportForm* r = report::reportTable().form(0);
    ASSERT_NE(r, nullptr);
    const QString text = r->Out->TextString();
    ExpectHolds(text, {"One way analysis of variance", "Between Groups\t71.867159",
                       "Tukey-Kramer multiple comparisons"});
    EXPECT_FALSE(text.contains("Bonferroni"));
    // The data were released when the window closed.
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
}

TEST_F(AnovaWindowTest, GroupsWithoutSpreadPrintNoNegativeSumOrRatio) {
    // One value repeated per group (the data column chosen as its own identifier gives
    // these). R: summary(aov(y ~ g)): between 6464.304, 3 df, residuals 0 on 11 df.
    Book({{"a", "54.4", "54.4", "54.4", "54.4", "54.4"},
          {"b", "26.8", "26.8", "26.8", "26.8"},
          {"c", "84.5", "84.5", "84.5"},
          {"d", "70.2", "70.2", "70.2"}});
    OneWay([&](AnovaWindow& f) {
        ExpectHolds(f.Out()->text(), {"Between Groups\t6464.304\t3\t2154.768",
                                      "Within Groups\t0\t11\t0", "F = infinity P < 0.0001"});
        // No group is short of values, so nothing is refused: without spread the two tests are
        // undefined (0/0 and the logarithm of 0) and print as "*".
        ExpectHolds(Follow(f, 5), {"Levene (median deviations): F = *, df = 3, 11, P = *",
                                   "Bartlett: chi-square = *, df = 3, P = *"});
        EXPECT_TRUE(messages->Shown().empty());
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

TEST_F(AnovaWindowTest, EqualGroupsStepThroughTukeyAndNewmanKeuls) {
    Book(kEqualCells);
    OneWay([&](AnovaWindow& f) {
        // R: TukeyHSD of the equal groups.
        ExpectHolds(Follow(f, 1),
                    {"Tukey multiple comparisons", "Group size (first group) = 5",
                     "X vs. Y\t-1.84\t(-2.7145", "\t7.937723\tP = 0.0003",
                     "X vs. Z\t-0.56\t(-1.4345", "\t2.415829\tP = 0.2421 (first P >= 0.05)"});
        // R: 1 - ptukey(q, span, 12).
        ExpectHolds(Follow(f, 3), {"X vs. Y\t-1.84\t3\t7.937723\tP = 0.0003",
                                   "Y vs. Z\t1.28\t2\t5.521894\tP = 0.0021",
                                   "X vs. Z\t-0.56\t2\t2.415829\tP = 0.1133 (first P >= 0.05)"});
        messages->Queue(dlg::kResultNo);
        f.close();
    });
    EXPECT_EQ(messages->Shown().size(), 1u);
    ASSERT_NE(report::reportTable().form(0), nullptr);
    EXPECT_FALSE(report::reportTable().form(0)->Out->TextString().contains("Tukey"));
}

// The equal groups as 1, 2.5 and 4 plus their values times 1e-8: each difference and its
// limits differ only past the decimals setting and print as one unit, where the difference
// alone printed -1.5 beside limits of -1.50000003 to -1.50000001. R 4.2, TukeyHSD(aov(v ~ g))
// with v <- c(1 + x * 1e-8, 2.5 + y * 1e-8, 4 + z * 1e-8): Y-X 1.5000000184
// (1.50000000965 to 1.50000002715), Z-X 3.0000000056 (2.99999999685 to 3.00000001435), Z-Y
// 1.4999999872 (1.49999997845 to 1.49999999595); the table gives the first less the second.
TEST_F(AnovaWindowTest, TukeyDifferencesPrintApartFromTheirLimits) {
    std::vector<std::vector<QString>> cells = kEqualCells;
    for (size_t c = 0; c < cells.size(); ++c)
        for (size_t r = 1; r < cells[c].size(); ++r)
            cells[c][r] =
                QString::number(1 + 1.5 * double(c) + cells[c][r].toDouble() * 1e-8, 'g', 12);
    Book(cells);
    OneWay([&](AnovaWindow& f) {
        ExpectHolds(Follow(f, 1), {"X vs. Z\t-3.000000006\t(-3.000000014 to -2.999999997)",
                                   "X vs. Y\t-1.50000002\t(-1.50000003 to -1.50000001)",
                                   "Y vs. Z\t-1.49999999\t(-1.5 to -1.49999998)"});
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

TEST_F(AnovaWindowTest, PairListsOptionsAndRefusals) {
    // A group of one value: the table is written, the homogeneity tests refuse.
    Book({{"P", "1", "2", "4"}, {"Q", "7"}});
    OneWay([&](AnovaWindow& f) {
        // Options 1 to 4 show 90..99 with 95; 5 hides the list.
        f.SelOne(2)->click();
        EXPECT_TRUE(f.CalcButton()->isEnabled());
        EXPECT_FALSE(f.Col(0)->isVisible());
        EXPECT_EQ(f.Conf()->count(), 10);
        EXPECT_EQ(f.Conf()->currentText(), "95");
        EXPECT_EQ(f.Conflab()->text(), "Confidence (%)");
        EXPECT_TRUE(Follow(f, 5).isEmpty());
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().prompt,
                  "Error: the group \"Q\" holds only one value; the tests of equal variance "
                  "need at least two values in every group.");
        EXPECT_EQ(messages->Shown().back().caption, "Homogeneity of Variance");

        // Double-clicks add and take out; a Del below two asks again.
        f.SelOne(0)->click();
        EXPECT_TRUE(f.Col(0)->isVisible());
        f.Col(0)->setCurrentRow(1);
        emit f.Col(0)->itemDoubleClicked(f.Col(0)->item(1));
        f.Col(0)->setCurrentRow(1);
        f.ColBtn(0)->click();
        ASSERT_EQ(f.Col(1)->count(), 2);  // the same group twice is allowed
        EXPECT_TRUE(f.CalcButton()->isEnabled());
        // The same option again disables Calculate until the next Add or Del.
        f.SelOne(0)->click();
        EXPECT_FALSE(f.CalcButton()->isEnabled());
        f.Col(1)->setCurrentRow(0);
        emit f.Col(1)->itemDoubleClicked(f.Col(1)->item(0));
        EXPECT_EQ(f.Col(1)->count(), 1);
        EXPECT_EQ(f.ColCap()->text(), "Please select the 2nd Variable");
        f.Col(1)->setCurrentRow(0);
        f.ColBtn(1)->click();
        EXPECT_EQ(f.ColCap()->text(), "Please select the 1st Variable");

        // Cancel at the number of comparisons writes nothing.
        for (int row : {0, 1}) {
            f.Col(0)->setCurrentRow(row);
            f.ColBtn(0)->click();
        }
        const QString before = f.Out()->text();
        inputs->Queue(dlg::kCancelAnswer);
        f.CalcButton()->click();
        EXPECT_EQ(f.Out()->text(), before);
        // Typed 2.5 counts 2; the next prompt proposes it.
        inputs->Queue(QStringLiteral("2.5"));
        f.CalcButton()->click();
        EXPECT_TRUE(f.Out()->text().contains("For 2 comparisons"));
        inputs->Queue(QStringLiteral("x"));
        f.CalcButton()->click();
        EXPECT_EQ(inputs->Shown().back().proposed, "2");
        EXPECT_TRUE(f.Out()->text().contains("For 1 comparison the"));
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

TEST_F(AnovaWindowTest, KruskalWallisTableComparisonsAndSquaredRanks) {
    Book(kUnequalCells);
    report::TemplateChecker check;
    Open(7, [&](AnovaWindow& f) {
        EXPECT_TRUE(f.Frame3()->isVisible());
        EXPECT_FALSE(f.Frame1()->isVisible());
        EXPECT_EQ(f.Frame3()->title(), "Kruskal-Wallis Test");
        EXPECT_TRUE(f.CalcButton()->isEnabled());
        EXPECT_EQ(f.Conf()->count(), 9);
        EXPECT_EQ(f.Conf()->currentText(), "0.05");
        EXPECT_EQ(f.Conflab()->text(), "Significance level");
        // R 4.2.2: kruskal.test of the three groups (no ties).
        const QString table = f.Out()->text();
        ExpectHolds(table, {"Variables: A, B, C", "Groups = 3, df = 2, total observations = 18",
                            "test statistic = 7.349206", "approximation, P = 0.0254",
                            "At least one of your sample populations tends to yield larger"});
        EXPECT_FALSE(table.contains("Corrected for ties"));
        EXPECT_FALSE(table.contains("ranking failed"));
        // The comparison formulas coded in R (kruskal_wallis_test.cpp); each line states the
        // relation that holds between the statistic and its critical value.
        ExpectHolds(Rank(f, 0), {"q = 3.314493",
                                 "W* is positive where the second group of a pair ranks higher.",
                                 "A vs. B\tnot significant\t|-0.404061| <= 3.314493\tP = 0.956",
                                 "A vs. C\tsignificant\t|3.872983| > 3.314493\tP = 0.017",
                                 "B vs. C\tnot significant\t|2.870846| <= 3.314493\tP = 0.1051",
                                 "df = 15, critical t = 2.13145",
                                 "A and C\tsignificant\t7.666667 > 5.526741\tP = 0.0098",
                                 "A and B\tnot significant\t0.0952381 <= 5.077856\tP = 0.9686"});
        const QString squared = Rank(f, 1);
        ExpectHolds(squared, {"Chi-square T = 4.6827, df = 2, P = 0.0962"});
        EXPECT_FALSE(squared.contains("Pairwise"));
        // A typed level above P brings the comparisons.
        f.Conf()->setEditText(QStringLiteral("0.1"));
        f.CalcButton()->click();
        ExpectHolds(f.Out()->text(), {"B and C\tVARIANCES SEEM DIFFERENT\t121.314286, 97.097185"});
        f.ClearButton()->click();
        EXPECT_EQ(f.Out()->text(), table);
        messages->Queue(dlg::kResultYes);
        listChooser->answers = {"Report 1"};
        f.close();
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ASSERT_EQ(calculators->Shown().size(), 1u);
    EXPECT_EQ(calculators->Shown()[0].tag, "Kruskal");
    EXPECT_EQ(calculators->Shown()[0].helpContext, 140407);
    ExpectHolds(report::reportTable().form(0)->Out->TextString(),
                {"Kruskal-Wallis test", "test statistic = 7.349206"});
}

TEST_F(AnovaWindowTest, TwoWayTableWithItsComparisons) {
    Book(kBlockCells);
    report::TemplateChecker check;
    Open(2, [&](AnovaWindow& f) {
        EXPECT_TRUE(f.Frame4()->isVisible());
        EXPECT_EQ(f.Frame4()->title(), "Two Way ANOVA");
        EXPECT_FALSE(f.CalcButton()->isEnabled());
        EXPECT_EQ(f.CalcButton()->text(), "Calculate");
        // R 4.2.2: anova(lm(y ~ blk + trt)) over the five complete blocks.
        ExpectHolds(f.Out()->text(),
                    {"Variables: T1, T2, T3",
                     "(Warning: 1 out of 6 rows were skipped due to missing values)",
                     "Between blocks (rows)\t3.186667\t4\t0.796667",
                     "Between treatments (columns)\t5.081333\t2\t2.540667",
                     "Residual (error)\t0.445333\t8\t0.0556667", "Corrected total\t8.713333\t14",
                     "F (VR between blocks) = 14.311377 P = 0.001",
                     "F (VR between treatments) = 45.640719 P < 0.0001"});
        ASSERT_EQ(f.Col(0)->count(), 3);
        EXPECT_EQ(f.Col(0)->item(0)->text(), "T1 (5.34)");
        // R: TukeyHSD(aov(y ~ blk + trt), "trt"), on the table's 8 residual df.
        ExpectHolds(TwoWay(f, 1),
                    {"Tukey multiple comparisons", "Group size (first group) = 5",
                     "T2 vs. T3\t1.42", "P < 0.0001", "T1 vs. T2\t-0.6", "P = 0.0095"});
        EXPECT_EQ(f.State().ErrorDf, 8);
        messages->Queue(dlg::kResultYes);
        listChooser->answers = {"Report 1"};
        f.close();
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(calculators->Shown()[0].tag, "TwoWay");
    ExpectHolds(report::reportTable().form(0)->Out->TextString(),
                {"Two way randomized block analysis of variance", "Tukey multiple comparisons"});
}

// Where each tab-separated field of a paragraph starts in the laid-out result box.
std::vector<qreal> FieldStarts(QTextDocument& doc, const QString& start) {
    std::vector<qreal> xs;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(start)) continue;
        doc.documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        const QString text = b.text();
        xs.push_back(layout->lineForTextPosition(0).cursorToX(0));
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] != u'\t') continue;
            const QTextLine line = layout->lineForTextPosition(i + 1);
            // A field pushed onto a line of its own is out of its column too.
            xs.push_back(line.lineNumber() == 0 ? line.cursorToX(i + 1) : -1);
        }
        break;
    }
    return xs;
}

// Every row of the two-way table keeps its figures under their headings, the long treatments
// label and the wide figures of many rows included.
TEST_F(AnovaWindowTest, TwoWayTableRowsStayInTheirColumns) {
    std::vector<std::vector<QString>> many(3);
    // 2,000 blocks of three treatments: sums of squares in the ten thousands.
    for (int c = 0; c < 3; ++c) {
        many[size_t(c)].push_back(QStringLiteral("Treatment %1").arg(c + 1));
        for (int r = 0; r < 2000; ++r)
            many[size_t(c)].push_back(QString::number(1000 + (r * 37 + c * 101) % 997 / 7.0));
    }
    for (const auto& columns : {kBlockCells, many}) {
        NewReport();
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        std::vector<CellRange> ranges;
        const int32_t rows = int32_t(columns[0].size());
        for (size_t c = 0; c < columns.size(); ++c) {
            for (size_t r = 0; r < columns[c].size(); ++r)
                form->book().setEntry(int32_t(r) + 1, int32_t(c) + 1, columns[c][r]);
            ranges.push_back(CellRange{1, int32_t(c) + 1, rows, int32_t(c) + 1});
        }
        worksheet::selectionScript().steps.push_back({ranges, ScriptedSelection::Action::Ok});
        book = form;
        std::vector<std::vector<qreal>> table;
        Open(2, [&](AnovaWindow& f) {
            f.Out()->resize(900, 600);
            QTextDocument& doc = *f.Out()->document();
            for (const char* row : {"Source of variation", "Between blocks", "Between treatments",
                                    "Residual (error)", "Corrected total"})
                table.push_back(FieldStarts(doc, QString::fromLatin1(row)));
            messages->Queue(dlg::kResultNo);
            f.close();
        });
        ASSERT_EQ(table.size(), 5u);
        const std::vector<qreal>& heading = table[0];
        ASSERT_EQ(heading.size(), 4u);
        for (size_t r = 1; r < table.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_GE(table[r].size(), 3u);
            for (size_t k = 0; k < table[r].size(); ++k) EXPECT_EQ(table[r][k], heading[k]) << k;
        }
    }
}

// The tables of Tukey's and Scheffe's contrasts keep each figure under its heading, the
// intervals of two signed six-decimal limits included.
TEST_F(AnovaWindowTest, ContrastRowsStayInTheirColumns) {
    // The groups as they are, and a thousand times larger: differences and limits of four integer
    // digits.
    std::vector<std::vector<QString>> scaled = kUnequalCells;
    for (auto& column : scaled)
        for (size_t r = 1; r < column.size(); ++r)
            if (column[r] != "*") column[r] = QString::number(column[r].toDouble() * 1000 + 0.123);
    std::vector<std::vector<std::vector<qreal>>> tables;
    for (const auto& cells : {kUnequalCells, scaled}) {
        Book(cells);
        OneWay([&](AnovaWindow& f) {
            f.Out()->resize(900, 600);
            QTextDocument& doc = *f.Out()->document();
            for (int option : {1, 2}) {
                f.ClearButton()->click();
                Follow(f, option);
                std::vector<std::vector<qreal>> table;
                for (const char* row : {"Contrast", "A vs. B", "A vs. C", "B vs. C"})
                    table.push_back(FieldStarts(doc, QString::fromLatin1(row)));
                tables.push_back(table);
            }
            messages->Queue(dlg::kResultNo);
            f.close();
        });
    }
    ASSERT_EQ(tables.size(), 4u);
    for (const auto& table : tables) {
        const std::vector<qreal>& heading = table[0];
        ASSERT_EQ(heading.size(), 5u);
        for (size_t r = 1; r < table.size(); ++r) {
            SCOPED_TRACE(r);
            ASSERT_EQ(table[r].size(), 5u);
            for (size_t k = 0; k < 5; ++k) EXPECT_EQ(table[r][k], heading[k]) << k;
        }
    }
}

// Tukey's table of four groups with long names stands as a table as the user sees it, in the
// window at a narrow, its default and a wide width and in the report after Copy to Report:
// each row's cells, "P < 0.0001" whole, on the row's first line under their headings, the
// long labels broken under "Contrast", no line past the window or the page.
TEST_F(AnovaWindowTest, TukeyTableOfLongLabelsStandsAsATableAtEveryWidth) {
    Book({{"Patients on the standard regimen of care", "12.58", "12.90", "10.13", "8.47", "7.82",
           "10.06", "7.96", "7.13"},
          {"Patients on the new regimen of care at clinics", "14.40", "14.27", "15.09", "12.17",
           "14.01", "13.87", "10.99", "15.08"},
          {"Patients given no treatment in observation", "18.64", "22.78", "18.41", "17.71",
           "20.47", "18.40", "19.82", "17.27"},
          {"Patients given placebo tablets at home visits", "11.44", "13.05", "12.39", "11.26",
           "8.84", "11.89", "11.15", "12.44"}});
    const QString heading = QStringLiteral("Contrast\t");
    const auto boxWidth = [](platform::richtext::RichTextBox* box) {
        const QTextDocument* d = box->document();
        return box->rightMargin() > 0 ? platform::richtext::twipsToUnits(box->rightMargin())
                                      : d->textWidth() - 2 * d->documentMargin();
    };
    QString tukey;
    OneWay([&](AnovaWindow& f) {
        tukey = Follow(f, 1);
        // R 4.2: TukeyHSD(aov(y ~ g)): 2-1 diff 4.10375, p adj 0.0002638; 3-1 p adj < 1e-10.
        ExpectHolds(tukey,
                    {"Tukey multiple comparisons", "\t-4.10375\t", "\tP = 0.0003", "\tP < 0.0001"});
        for (const int width : {0, 700, 1030, 1400}) {
            SCOPED_TRACE(width);
            if (width > 0) f.resize(width, 700);
            FlushEvents();
            platform::richtext::RichTextBox* box = f.Out();
            ASSERT_GT(boxWidth(box), 200);
            const QStringList faults =
                korvane::testing::TableCellFaults(*box->document(), heading, boxWidth(box));
            EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        }
        messages->Queue(dlg::kResultYes);
        listChooser->answers = {"Report 1"};
        f.close();
    });
    report::ReportForm* r = report::reportTable().form(0);
    ASSERT_NE(r, nullptr);
    for (const int width : {700, 1400}) {
        SCOPED_TRACE(width);
        r->resize(width, 800);
        r->show();
        FlushEvents();
        platform::richtext::RichTextBox* box = r->Out->RTFObj();
        const QStringList faults =
            korvane::testing::TableCellFaults(*box->document(), heading, boxWidth(box));
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    }
    EXPECT_TRUE(r->Out->TextString().contains(QStringLiteral("P < 0.0001")));
}

TEST_F(AnovaWindowTest, ReplicateTwoWayAsksForEveryRepeat) {
    // Two repeats of three subjects by two treatments (two_way_friedman_test.cpp); one
    // observation of the second repeat is missing.
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    const std::vector<std::vector<QString>> columns = {{"P1", "10", "12", "9"},
                                                       {"Q1", "14", "15", "11"},
                                                       {"P2", "11", "13", "8"},
                                                       {"Q2", "15", "*", "12"}};
    for (size_t c = 0; c < columns.size(); ++c)
        for (size_t r = 0; r < columns[c].size(); ++r)
            form->book().setEntry(int32_t(r) + 1, int32_t(c) + 1, columns[c][r]);
    form->book().setActiveCell(100, 30);
    book = form;
    for (int32_t first : {1, 3})
        worksheet::selectionScript().steps.push_back(
            {{CellRange{1, first, 4, first}, CellRange{1, first + 1, 4, first + 1}},
             ScriptedSelection::Action::Ok});
    inputs->Queue(QStringLiteral("2"));
    report::TemplateChecker check;
    Open(3, [&](AnovaWindow& f) {
        EXPECT_EQ(f.Frame4()->title(), "Two Way ANOVA (Replicates)");
        // R 4.2: car::Anova(lm(y ~ subj * trt), type = 2) on the 11 observed values; the
        // interaction and residual as anova(lm()) gives them.
        ExpectHolds(f.Out()->text(),
                    {"Variables: (P1, Q1) (P2, Q2)", "Rows (subjects)\t27.2\t2\t13.6",
                     "Columns (treatments)\t28.166667\t1\t28.166667", "Interaction\t1\t2\t0.5",
                     "Residual (error)\t2.5\t5\t0.5", "F (VR interaction) = 1 P = 0.4312",
                     "WARNING - 1 missing data - fitted to the 11 observed values; rows and "
                     "columns by Type II sums of squares, each adjusted for the other"});
        // The treatments' observed means and sizes: R tapply(y, trt, mean), table(trt).
        EXPECT_EQ(f.Col(0)->item(1)->text(), "Treatment 2 (13.4)");
        EXPECT_EQ(f.State().GroupSizes, (std::vector<int32_t>{6, 5}));
        // R: ptukey(2.9 / sqrt(0.5 / 2 (1/6 + 1/5)), 2, 5, lower.tail = FALSE) = 0.00107.
        ExpectHolds(TwoWay(f, 1), {"Treatment 1 vs. Treatment 2\t-2.9", "P = 0.0011"});
        messages->Queue(dlg::kResultNo);
        f.close();
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ASSERT_EQ(inputs->Shown().size(), 1u);
    EXPECT_EQ(inputs->Shown()[0].prompt, "Number of repeats");
    ASSERT_EQ(worksheet::selectionScript().prompts.size(), 2u);
    EXPECT_TRUE(worksheet::selectionScript().prompts[1].startsWith(
        "Select subject (row) by treatment (column) data for repeat 2"));
    // More than 100 repeats is refused before any selection.
    inputs->Queue(QStringLiteral("101"));
    book->menuAction(QStringLiteral("M_ANOVA_3"))->trigger();
    FlushEvents();
    EXPECT_EQ(calculators->Shown().size(), 1u);
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt, "The number of repeats must not be more than 100.");
}

// By columns, a blank cell is a missing repeat wherever it stands, the first or last row of a
// column included (the fetch leaves those off; they were read as a shorter or shifted column
// and refused, "all columns selected must be 3 rows long"). The table is fitted to the observed
// values; only a cell with no observation at all is refused.
TEST_F(AnovaWindowTest, ReplicateTwoWayTakesBlankCellsAsMissingRepeats) {
    struct Case {
        const char* name;
        std::vector<std::vector<QString>> columns;  // P1, Q1 (repeat 1), P2, Q2 (repeat 2)
        std::vector<QString> lines;                 // in the table; empty when refused
    };
    // R 4.2: car::Anova(lm(y ~ subj * trt), type = 2) on the observed values.
    const Case cases[] = {
        {"last row of the second repeat",
         {{"P1", "10", "12", "9"},
          {"Q1", "14", "15", "11"},
          {"P2", "11", "13", "8"},
          {"Q2", "15", "14", ""}},
         {"Rows (subjects)\t23.675\t2\t11.8375", "Columns (treatments)\t22.041667\t1\t22.041667",
          "Interaction\t2.125\t2\t1.0625", "Residual (error)\t2.5\t5\t0.5",
          "WARNING - 1 missing data - fitted to the 11 observed values"}},
        {"first row of the first repeat",
         {{"P1", "", "12", "9"},
          {"Q1", "14", "15", "11"},
          {"P2", "11", "13", "8"},
          {"Q2", "15", "14", "12"}},
         {"Rows (subjects)\t27.2\t2\t13.6", "Interaction\t1\t2\t0.5",
          "Residual (error)\t2.5\t5\t0.5",
          "WARNING - 1 missing data - fitted to the 11 observed values"}},
        {"one in each repeat",
         {{"P1", "", "12", "9"},
          {"Q1", "14", "15", "11"},
          {"P2", "11", "13", "8"},
          {"Q2", "15", "14", ""}},
         {"Rows (subjects)\t25.095238\t2\t12.547619",
          "Columns (treatments)\t15.428571\t1\t15.428571", "Residual (error)\t2\t4\t0.5",
          "WARNING - 2 missing data - fitted to the 10 observed values"}},
        {"a cell without any observation",
         {{"P1", "10", "12", ""},
          {"Q1", "14", "15", "11"},
          {"P2", "11", "13", ""},
          {"Q2", "15", "14", "12"}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewReport();
        worksheet::WorksheetForm* form = NewWorkbook();
        for (size_t col = 0; col < c.columns.size(); ++col)
            for (size_t r = 0; r < c.columns[col].size(); ++r)
                if (!c.columns[col][r].isEmpty())
                    form->book().setEntry(int32_t(r) + 1, int32_t(col) + 1, c.columns[col][r]);
        form->book().setActiveCell(100, 30);
        book = form;
        worksheet::selectionScript().steps.clear();
        for (int32_t first : {1, 3})
            worksheet::selectionScript().steps.push_back(
                {{CellRange{1, first, 4, first}, CellRange{1, first + 1, 4, first + 1}},
                 ScriptedSelection::Action::Ok});
        inputs->Queue(QStringLiteral("2"));
        const size_t shownBefore = messages->Shown().size();
        QString table;
        Open(3, [&](AnovaWindow& f) {
            table = f.Out()->text();
            messages->Queue(dlg::kResultNo);
            f.close();
        });
        EXPECT_TRUE(worksheet::selectionScript().steps.empty());
        const auto& shown = messages->Shown();
        for (size_t m = shownBefore; m < shown.size(); ++m)
            EXPECT_FALSE(shown[m].prompt.contains("rows long")) << shown[m].prompt.toStdString();
        if (c.lines.empty()) {
            EXPECT_FALSE(table.contains("Residual (error)")) << table.toStdString();
            bool refused = false;
            for (size_t m = shownBefore; m < shown.size(); ++m)
                refused = refused || shown[m].prompt ==
                                         "Invalid data: a few repeat observations can be missing "
                                         "but not whole cells.";
            EXPECT_TRUE(refused);
        } else {
            ExpectHolds(table, c.lines);
        }
    }
}

// Treatments and repeats by identifier: the treatments go by their labels, as the groups of a
// one-way table do.
TEST_F(AnovaWindowTest, ReplicateTwoWayByIdentifierNamesTheTreatments) {
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    platform::grid::Workbook& b = form->book();
    b.setEntry(1, 1, QStringLiteral("Y"));
    b.setEntry(1, 2, QStringLiteral("Trt"));
    b.setEntry(1, 3, QStringLiteral("Rep"));
    // Three subjects under each treatment in each of two repeats, in subject order.
    const double y[12] = {10, 12, 9, 14, 15, 11, 11, 13, 8, 15, 14, 12};
    for (int32_t i = 0; i < 12; ++i) {
        b.setNumber(i + 2, 1, y[i]);
        b.setEntry(i + 2, 2, (i / 3) % 2 == 0 ? QStringLiteral("P") : QStringLiteral("Q"));
        b.setNumber(i + 2, 3, i < 6 ? 1 : 2);
    }
    b.setActiveCell(100, 30);
    book = form;
    using Action = ScriptedSelection::Action;
    for (const ScriptedSelection& step : {ScriptedSelection{{}, Action::SwitchGrouping},
                                          ScriptedSelection{{CellRange{1, 2, 13, 2}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 3, 13, 3}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 1, 13, 1}}, Action::Ok}})
        worksheet::selectionScript().steps.push_back(step);
    inputs->Queue(QStringLiteral("2"));
    bool shown = false;
    Open(3, [&](AnovaWindow& f) {
        shown = true;
        // Hand means: P (10 + 12 + 9 + 11 + 13 + 8) / 6 = 10.5, Q 81 / 6 = 13.5.
        ASSERT_EQ(f.Col(0)->count(), 2);
        EXPECT_EQ(f.Col(0)->item(0)->text(), "Y_Trt_P (10.5)");
        EXPECT_EQ(f.Col(0)->item(1)->text(), "Y_Trt_Q (13.5)");
        ExpectHolds(TwoWay(f, 1), {"Y_Trt_P vs. Y_Trt_Q"});
        messages->Queue(dlg::kResultNo);
        f.close();
    });
    EXPECT_TRUE(shown);
}

// A DATA column of text by identifier is refused, naming the column and its first text cell,
// as the selections by column refuse it; nothing is analysed.
TEST_F(AnovaWindowTest, OneWayByIdentifierRefusesATextDataColumn) {
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    platform::grid::Workbook& b = form->book();
    b.setEntry(1, 1, QStringLiteral("change"));
    b.setEntry(1, 2, QStringLiteral("Treat"));
    const char* treat[6] = {"Cont", "Cont", "CBT", "CBT", "FT", "FT"};
    for (int32_t i = 0; i < 6; ++i) {
        b.setNumber(i + 2, 1, 1.5 * i - 2);
        b.setEntry(i + 2, 2, QString::fromLatin1(treat[i]));
    }
    b.setActiveCell(100, 30);
    book = form;
    using Action = ScriptedSelection::Action;
    for (const ScriptedSelection& step : {ScriptedSelection{{}, Action::SwitchGrouping},
                                          ScriptedSelection{{CellRange{1, 1, 7, 1}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 2, 7, 2}}, Action::Ok},
                                          ScriptedSelection{{}, Action::Cancel}})
        worksheet::selectionScript().steps.push_back(step);
    bool shown = false;
    Open(1, [&](AnovaWindow& f) {
        shown = true;
        f.close();
    });
    EXPECT_FALSE(shown);
    EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "Error: Treat holds text, not numbers (cell B2 holds \"Cont\").\r\n\r\nThe rows "
              "must contain numeric data not text.");
}

// Dunnett's control is the first group: by a numeric identifier the group of the lowest value
// (dose 0), whichever row comes first.
TEST_F(AnovaWindowTest, DunnettByANumericIdentifierTakesTheLowestValueAsControl) {
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    platform::grid::Workbook& b = form->book();
    b.setEntry(1, 1, QStringLiteral("dose"));
    b.setEntry(1, 2, QStringLiteral("y"));
    const double dose[10] = {5, 0, 10, 5, 0, 10, 5, 0, 10, 0};
    const double y[10] = {4.1, 3.0, 6.2, 4.5, 2.6, 5.9, 3.8, 3.3, 6.6, 2.9};
    for (int32_t i = 0; i < 10; ++i) {
        b.setNumber(i + 2, 1, dose[i]);
        b.setNumber(i + 2, 2, y[i]);
    }
    b.setActiveCell(100, 30);
    book = form;
    using Action = ScriptedSelection::Action;
    for (const ScriptedSelection& step : {ScriptedSelection{{}, Action::SwitchGrouping},
                                          ScriptedSelection{{CellRange{1, 1, 11, 1}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 2, 11, 2}}, Action::Ok}})
        worksheet::selectionScript().steps.push_back(step);
    OneWay([&](AnovaWindow& f) {
        EXPECT_TRUE(
            f.Out()->text().contains(QStringLiteral("Groups: y_dose_0, y_dose_5, y_dose_10")))
            << f.Out()->text().toStdString();
        // R 4.2: tapply(y, dose, mean) less the mean of dose 0 (2.95): 1.183333 and 3.283333;
        // summary(lm(y ~ factor(dose)))$sigma = 0.325869.
        ExpectHolds(Follow(f, 4),
                    {"Pooled standard deviation = 0.325869", "Control group: y_dose_0 (n = 4)",
                     "y_dose_5\t3\t1.183333", "y_dose_10\t3\t3.283333"});
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

// The replicate table's total and ratios, as its report filler writes them into a result box.
TEST_F(AnovaWindowTest, ReplicateTableTotalAndRatios) {
    // Treatments by subjects by repeats (the data of ReplicateTwoWayAsksForEveryRepeat).
    const double missing = platform::runtime::MissingValue;
    const ReplicateTwoWayResult r = ComputeReplicateTwoWayAnova(
        {{{10, 11}, {12, 13}, {9, 8}}, {{14, 15}, {15, missing}, {11, 12}}});
    platform::richtext::RichTextBox box;
    box.setProperty("Tag", QStringLiteral("RTF"));
    ASSERT_TRUE(WriteReplicateTwoWayTable(r, QStringLiteral("(P1, Q1) (P2, Q2)"), &box));
    // R 4.2: car::Anova(lm(y ~ subj * trt), type = 2) on the 11 observed values, the corrected
    // total sum((y - mean(y))^2) of those: pf(27.2, 2, 5, lower.tail = FALSE) = 0.00206.
    ExpectHolds(box.text(),
                {"Residual (error)\t2.5\t5\t0.5", "Corrected total\t53.636364\t10",
                 "F (VR rows) = 27.2 P = 0.0021", "F (VR columns) = 56.333333 P = 0.0007"});
}

// The means options of the one-way and two-way frames: the caption and state of Calculate,
// the pair lists, their caption and the confidence list.
TEST_F(AnovaWindowTest, MeansOptionsSetCalculateListsAndConfidence) {
    struct Case {
        int item;
        int option;
        const char* caption;
        bool enabled, lists, confidence;
        const char* prompt;
    };
    const Case cases[] = {
        {1, 0, "&Calculate", false, true, true, "Please select the 1st variable"},
        {1, 1, "&Calculate", true, false, true, ""},
        {1, 4, "&Calculate", true, false, true, ""},
        {1, 5, "&Calculate", true, false, false, ""},
        {2, 0, "Calculate", false, true, true, "Please select the 1st variable"},
        {2, 3, "Calculate", true, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " " + std::to_string(c.option));
        Book(kBlockCells);
        Open(c.item, [&](AnovaWindow& f) {
            // Another option first, so that this one's handler sets everything afresh.
            QRadioButton* other =
                c.item == 1 ? f.SelOne(c.option == 5 ? 0 : 5) : f.SelTwo(c.option == 0 ? 1 : 0);
            other->click();
            (c.item == 1 ? f.SelOne(c.option) : f.SelTwo(c.option))->click();
            EXPECT_EQ(f.CalcButton()->text(), c.caption);
            EXPECT_EQ(f.CalcButton()->isEnabled(), c.enabled);
            EXPECT_EQ(f.Col(0)->isVisible(), c.lists);
            EXPECT_EQ(f.ColBtn(1)->isVisible(), c.lists);
            EXPECT_EQ(f.ColCap()->text(), c.prompt);
            EXPECT_EQ(f.Conf()->isVisible(), c.confidence);
            EXPECT_EQ(f.Conflab()->isVisible(), c.confidence);
            if (c.confidence) {
                EXPECT_EQ(f.Conf()->count(), 10);
                EXPECT_EQ(f.Conflab()->text(), "Confidence (%)");
            }
            if (c.option == 0) {
                EXPECT_EQ(f.ColBtn(1)->property("Tag").toString(), "2");
            }
            messages->Queue(dlg::kResultNo);
            f.close();
        });
    }
}

TEST_F(AnovaWindowTest, FriedmanTableAndComparisons) {
    struct Case {
        const char* name;
        std::vector<std::vector<QString>> data;
        std::vector<QString> table;
        bool message;
    };
    // R: Conover's T1 (= friedman.test's statistic) and T2; with every block ranking alike
    // A2 = B2 and T2 is infinite.
    const Case cases[] = {
        {"rankings differ",
         kMixedCells,
         {"Mean ranks: 2.08, 2.58, 1.33", "Sum of squared ranks = 83.5, blocks = 6",
          "T1 = 4.956522, df = 2", "T2 = 3.518519, P = 0.0697"},
         false},
        {"every block alike",
         kBlockCells,
         {"Mean ranks: 2, 3, 1", "blocks = 5", "T1 = 10, df = 2", "T2 = infinity, P < 0.0001"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book(c.data);
        Open(8, [&](AnovaWindow& f) {
            EXPECT_EQ(f.Frame3()->title(), "Friedman Test");
            ExpectHolds(f.Out()->text(), c.table);
            EXPECT_EQ(f.Out()->text().contains("At least one of your sample populations"),
                      c.message);
            if (!c.message) {
                // R: 2 pt(-|d| / se, 10), qt(0.975, 10) sqrt(2 b (A2 - B2) / 10).
                ExpectHolds(Rank(f, 0),
                            {"df = 10, critical t = 2.228139",
                             "F2 vs. F3\tsignificant\t|7.5| > 6.341394\tP = 0.0249",
                             "F1 vs. F2\tnot significant\t|-3| <= 6.341394\tP = 0.3166"});
                // The squared-ranks test reads the same columns as in the Kruskal-Wallis mode.
                ExpectHolds(Rank(f, 1), {"Squared ranks test for equality of variance"});
            }
            messages->Queue(dlg::kResultNo);
            f.close();
        });
    }
}

TEST_F(AnovaWindowTest, KruskalWallisWithoutRanksPrintsNoStaleStatistic) {
    // Every value equal: no ranking, so H and P print "*" and the failure block stands.
    Book({{"U", "3", "3"}, {"V", "3", "3", "3"}});
    Open(7, [&](AnovaWindow& f) {
        ExpectHolds(f.Out()->text(),
                    {"ranking failed", "test statistic = *", "approximation, P = *"});
        EXPECT_FALSE(f.Out()->text().contains("At least one"));
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

TEST_F(AnovaWindowTest, BartlettWithAGroupWithoutSpreadIsUnbounded) {
    // R 4.2: bartlett.test(list(c(3, 5, 6, 8, 9), rep(5, 5))): K^2 = Inf, P < 2.2e-16;
    // anova(lm(abs(y - median[g]) ~ g)): F = 9.5294, P = 0.01496.
    Book({{"a", "3", "5", "6", "8", "9"}, {"b", "5", "5", "5", "5", "5"}});
    OneWay([&](AnovaWindow& f) {
        ExpectHolds(Follow(f, 5), {"Levene (median deviations): F = 9.529412, df = 1, 8, P = 0.015",
                                   "Bartlett: chi-square = infinity, df = 1, P < 0.0001"});
        EXPECT_TRUE(messages->Shown().empty());
        messages->Queue(dlg::kResultNo);
        f.close();
    });
}

// NIST's certified one-way data (tests/fixtures/certified-anova) laid out one group a column, as
// their text reads, through the One Way menu item. The table prints the exact sums of the
// stored doubles (Python 3 fractions.Fraction(float(text)) on every value); the one-pass sums
// printed SmLs09 as 112.784394 + 189.621944 against a total of 343.137163, F 1338.2675.
TEST_F(AnovaWindowTest, CertifiedOneWayDataPrintTheSumsOfTheirStoredValues) {
    struct Case {
        const char* file;
        std::vector<QString> lines;
    };
    const Case cases[] = {
        // Exact: 160.09949443572512, 180.00978232919425, 340.10927676491934, F
        // 2001.1349262209505 on 8, 18000 df.
        {"SmLs09.csv",
         {"Between Groups\t160.099494\t8\t20.012437", "Within Groups\t180.009782\t18000\t0.0100005",
          "Corrected Total\t340.109277\t18008", "F = 2001.134926"}},
        // Exact: 160.0800000185892, 180.00000000931323, F 2001.0000001288329 (one pass printed
        // F 2000.999321).
        {"SmLs06.csv",
         // Neither 180.0000000093 nor 2001.00000013 is whole: each takes the decimals that show
         // it.
         {"Between Groups\t160.08\t8\t20.01", "Within Groups\t180.00000001\t18000\t0.01",
          "Corrected Total\t340.08\t18008", "F = 2001.0000001 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QFile in(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/certified-anova/") +
                 QLatin1String(c.file));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly | QIODevice::Text));
        std::vector<std::vector<QString>> columns;
        std::map<QString, size_t> index;
        const QStringList lines = QString::fromLatin1(in.readAll()).split(u'\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList f = lines[i].trimmed().split(u',');
            if (f.size() != 2) continue;
            if (!index.count(f[0])) {
                index[f[0]] = columns.size();
                columns.push_back({QStringLiteral("G") + f[0]});
            }
            columns[index[f[0]]].push_back(f[1]);
        }
        ASSERT_EQ(columns.size(), 9u);
        NewReport();
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        std::vector<CellRange> ranges;
        for (size_t col = 0; col < columns.size(); ++col) {
            for (size_t r = 0; r < columns[col].size(); ++r)
                form->book().setEntry(int32_t(r) + 1, int32_t(col) + 1, columns[col][r]);
            ranges.push_back(
                CellRange{1, int32_t(col) + 1, int32_t(columns[col].size()), int32_t(col) + 1});
        }
        form->book().setActiveCell(30000, 30);
        worksheet::selectionScript().steps.push_back({ranges, ScriptedSelection::Action::Ok});
        book = form;
        OneWay([&](AnovaWindow& f) {
            ExpectHolds(f.Out()->text(), c.lines);
            messages->Queue(dlg::kResultNo);
            f.close();
        });
    }
}

}  // namespace
}  // namespace korvane::analyses::anova

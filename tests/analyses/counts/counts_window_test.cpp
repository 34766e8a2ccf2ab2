// counts_window_test.cpp: the counts calculator in the started program: the launchers open
// their sections and tests, counts typed into boxes and grids run every test of the
// chi-square and exact sections and the prospective risk through Calculate with the scripted
// questions, the worksheet prefills, the grid's strata entry, and the close question.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_window.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <array>
#include <csignal>
#include <functional>

#include "analyses/counts/counts_layout_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/template_checker.h"
#include "reporteditor/rich_text_editor.h"
#include "services/settings.h"
#include "shell/termination_close.h"
#include "tests/support/ratio_limit_cases.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::counts {
namespace {

namespace dlg = platform::dialogs;
using Press = launch::ScriptedOptionsDialogService::Press;

class CountsTest : public korvane::testing::StartedProgramTest {
protected:
    void Open(const char* launcher, int16_t subItem, std::function<void(CountsWindow&)> work) {
        calculators->Queue([work = std::move(work)](QDialog* d) {
            auto* w = qobject_cast<CountsWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            work(*w);
        });
        const QString name = QString::fromLatin1(launcher);
        const QString section = name == "LaunchChiSquareCalculator"    ? "Chi"
                                : name == "LaunchExactTestsCalculator" ? "Exact"
                                                                       : "Misc";
        worksheet::CallMenuRoutine(name, {CountsHelpContext(section, subItem), subItem});
    }

    static void Type(CountsWindow& w, std::initializer_list<std::pair<int, const char*>> boxes) {
        for (const auto& [box, text] : boxes) w.Value(box)->setText(QString::fromUtf8(text));
    }
    static void TypeTable(CountsWindow& w, const char* a, const char* b, const char* c,
                          const char* d) {
        Type(w, {{1, a}, {4, b}, {2, c}, {5, d}});
    }
    static QString Calculate(CountsWindow& w) {
        w.CalcButton()->click();
        return w.Out()->text();
    }
    // The case-control, cohort or neither answer of the study-type question.
    void AnswerStudyType(int option) {
        options->Queue(Press::Ok,
                       [option](launch::OptForm& f) { f.Opt(option)->setChecked(true); });
    }
    std::vector<QString> Prompts() {
        std::vector<QString> out;
        for (const dlg::MessageRequest& r : messages->Shown()) out.push_back(r.prompt);
        return out;
    }

    report::TemplateChecker check;
};

void ExpectHolds(const QString& text, std::initializer_list<const char*> parts) {
    int from = 0;
    for (const char* p : parts) {
        const int at = text.indexOf(QString::fromUtf8(p), from);
        EXPECT_GE(at, 0) << "missing, or out of order: " << p << "\n" << text.toStdString();
        if (at >= 0) from = at;
    }
}

TEST_F(CountsTest, OnlyTheSectionsBuiltBindTheirLaunchers) {
    EXPECT_TRUE(worksheet::IsMenuRoutineRegistered("LaunchChiSquareCalculator"));
    EXPECT_TRUE(worksheet::IsMenuRoutineRegistered("LaunchExactTestsCalculator"));
    EXPECT_TRUE(worksheet::IsMenuRoutineRegistered("LaunchClinicalEpiCalculator"));
    EXPECT_EQ(launch::LauncherAvailable("LaunchProportionsCalculator"),
              FindCountsSection("Prop") != nullptr);
    EXPECT_EQ(launch::LauncherAvailable("LaunchRatesCalculator"),
              FindCountsSection("Rate") != nullptr);
}

TEST_F(CountsTest, LaunchersOpenTheirSectionAndTest) {
    struct Case {
        const char* launcher;
        int16_t sub;
        const char* section;
        const char* caption;
        std::vector<int> boxes;
        bool grid;
        int32_t help;
    };
    const Case cases[] = {
        {"LaunchChiSquareCalculator",
         0,
         "Chi",
         "2 by 2 chi-square test",
         {1, 2, 4, 5},
         false,
         1301},
        {"LaunchChiSquareCalculator", 3, "Chi", "2 by k chi-square test", {}, true, 1302},
        {"LaunchChiSquareCalculator",
         4,
         "Chi",
         "r by c chi-square and exact tests",
         {},
         true,
         1305},
        {"LaunchChiSquareCalculator",
         5,
         "Chi",
         "NcNemar and exact matched pairs test",
         {1, 2, 4, 5},
         false,
         1104},
        {"LaunchChiSquareCalculator",
         6,
         "Chi",
         "Mantel Haenzsel test for a two by two series",
         {},
         true,
         1307},
        {"LaunchChiSquareCalculator", 7, "Chi", "Woolf chi-square analysis", {}, true, 1308},
        {"LaunchExactTestsCalculator", 0, "Exact", "Sign test", {0, 1}, false, 1101},
        {"LaunchExactTestsCalculator",
         2,
         "Exact",
         "Expanded Fisher-Irwin test",
         {1, 2, 4, 5},
         false,
         1103},
        {"LaunchExactTestsCalculator",
         5,
         "Exact",
         "Exact confidence limits for 2 by 2 odds",
         {1, 2, 4, 5},
         false,
         1105},
        {"LaunchClinicalEpiCalculator", 0, "Misc", "Risk (prospective)", {1, 2, 4, 5}, false, 1401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        bool seen = false;
        Open(c.launcher, c.sub, [&](CountsWindow& w) {
            seen = true;
            EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(w.SelectedTestIndex(), c.sub);
            ASSERT_NE(w.Frame(c.section), nullptr);
            EXPECT_TRUE(w.Frame(c.section)->isVisible());
            EXPECT_TRUE(w.SectionOption(c.section, c.sub)->isChecked());
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(w.Value(i)->isVisible(),
                          std::find(c.boxes.begin(), c.boxes.end(), i) != c.boxes.end())
                    << i;
            EXPECT_EQ(w.Dat()->isVisible(), c.grid);
            EXPECT_EQ(w.HelpContextID(), c.help);
            EXPECT_EQ(platform::help::CurrentHelpContext(), c.help);
        });
        EXPECT_TRUE(seen);
    }
}

TEST_F(CountsTest, ConfidenceAndTailsFollowEachOther) {
    Open("LaunchExactTestsCalculator", 0, [&](CountsWindow& w) {
        EXPECT_EQ(w.Conf()->currentText(), "95");
        for (const auto& [typed, tail] :
             {std::pair<const char*, const char*>{"95", "2.5"}, {"90.5", "4.75"}, {"abc", "50"}}) {
            w.Conf()->setEditText(typed);
            EXPECT_EQ(w.Con(0)->text(), tail) << typed;
            EXPECT_EQ(w.Con(1)->text(), tail) << typed;
        }
        w.Con(0)->setText(QStringLiteral("1"));
        w.Con(1)->setText(QStringLiteral("4"));
        w.Value(6)->setText(QStringLiteral("x"));
        EXPECT_EQ(w.Conf()->currentText(), "95");
        // Enter in the last input calculates; in another it moves on.
        Type(w, {{0, "10"}, {1, "8"}});
        QTest::keyClick(w.Value(0), Qt::Key_Return);
        EXPECT_TRUE(w.Out()->text().isEmpty());
        QTest::keyClick(w.Value(1), Qt::Key_Return);
        EXPECT_TRUE(w.Out()->text().contains("Sign test"));
    });
}

TEST_F(CountsTest, TwoByTwoFollowsTheStudyType) {
    Open("LaunchChiSquareCalculator", 0, [&](CountsWindow& w) {
        TypeTable(w, "10", "20", "30", "40");
        // Case-control: the odds ratio with its exact section, and no Fisher question.
        AnswerStudyType(0);
        QString out = Calculate(w);
        ExpectHolds(out, {"2 by 2 chi-square test", "12", "18", "28", "42",
                          "Uncorrected chi-square = 0.793651",
                          "Yates-corrected chi-square = "
                          "0.446429",
                          "Case-control study", "Odds ratio = 0.666667",
                          // R 4.x: the conditional distribution by convolve(dhyper), limits by
                          // uniroot(tol = 1e-14); fisher.test's own uniroot stops at 1e-4
                          "Exact 95% confidence interval = 0.242026 to 1.764285",
                          "Mid-P 95% confidence interval = 0.264473 to 1.634006"});
        EXPECT_FALSE(out.contains("Warning"));
        EXPECT_TRUE(Prompts().empty());
        // Cohort: the prospective risk, then the Fisher question; No ends the run.
        w.ClearButton()->click();
        AnswerStudyType(1);
        messages->Queue(dlg::kResultNo);
        out = Calculate(w);
        ExpectHolds(out, {"2 by 2 chi-square test", "Prospective risk", "Relative risk ="});
        EXPECT_FALSE(out.contains("Fisher"));
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_EQ(Prompts()[0], "Do you also want Fisher's exact test on this table?");
        EXPECT_EQ(messages->Shown()[0].caption, "2 by 2 Chi-Square");
        messages->ClearShown();
        // Neither, then Yes: Fisher's test follows the chi-square.
        w.ClearButton()->click();
        AnswerStudyType(2);
        messages->Queue(dlg::kResultYes);
        ExpectHolds(Calculate(w), {"2 by 2 chi-square test", "Fisher's exact test"});
        messages->ClearShown();
        // Cancel in the study-type question: nothing runs, nothing is added.
        const QString before = w.Out()->text();
        options->Queue(Press::Cancel);
        EXPECT_EQ(Calculate(w), before);
        EXPECT_TRUE(Prompts().empty());
        EXPECT_EQ(w.focusWidget(), w.Out());
        // A small table runs Fisher's test without asking.
        w.ClearButton()->click();
        TypeTable(w, "3", "4", "5", "6");
        AnswerStudyType(2);
        ExpectHolds(Calculate(w),
                    {"Warning: Number of observations too small", "Fisher's exact test"});
        EXPECT_TRUE(Prompts().empty());
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, NegativeCountsAreRefused) {
    struct Case {
        const char* launcher;
        int16_t sub;
    };
    for (const Case& c : {Case{"LaunchChiSquareCalculator", 0},
                          {"LaunchChiSquareCalculator", 5},
                          {"LaunchExactTestsCalculator", 1},
                          {"LaunchExactTestsCalculator", 2},
                          {"LaunchExactTestsCalculator", 5},
                          {"LaunchClinicalEpiCalculator", 0}}) {
        SCOPED_TRACE(c.sub);
        Open(c.launcher, c.sub, [&](CountsWindow& w) {
            TypeTable(w, "5", "-1", "4", "7");
            if (c.sub == 0 && QString(c.launcher).contains("Chi")) AnswerStudyType(2);
            EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        });
        // The box named by its row and column captions.
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_EQ(Prompts()[0],
                  "Error: the box in row \"Present\", column \"Absent\" must hold a count: a "
                  "whole number of 0 or more.");
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, NegativeCountsInTheGridAreRefused) {
    const std::pair<int16_t, const char*> cases[] = {{1, "the cell in row 2, column \"+ success\""},
                                                     {4, "the cell in row 2, column \"A\""},
                                                     {6, "the cell in Table 1, row 2, column 1"},
                                                     {7, "the cell in Table 1, row 2, column 1"}};
    for (const auto& [sub, cell] : cases) {
        SCOPED_TRACE(sub);
        Open("LaunchChiSquareCalculator", sub, [&](CountsWindow& w) {
            platform::grid::Workbook* b = w.DatBook();
            const int r = sub >= 6 ? 2 : 1;
            b->setNumber(r, 1, 5);
            b->setNumber(r, 2, 7);
            b->setNumber(r + 1, 1, -2);
            b->setNumber(r + 1, 2, 9);
            EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        });
        EXPECT_EQ(Prompts(), std::vector<QString>{QStringLiteral("Error: %1 must hold a count: a "
                                                                 "whole number of 0 or more.")
                                                      .arg(QString::fromUtf8(cell))});
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

void TypeStrata(CountsWindow& w);

// Delete and Backspace clear the selected cells (not the separator rows' captions); Shift+Delete
// still cuts.
TEST_F(CountsTest, DeleteAndBackspaceClearTheSelectedCells) {
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        platform::grid::Workbook* b = w.DatBook();
        platform::grid::GridTableView* t = w.Dat()->table();
        for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
            SCOPED_TRACE(int(key));
            TypeStrata(w);
            b->setSelection(1, 1, 3, 2);
            QTest::keyClick(t, key);
            korvane::testing::FlushEvents();
            for (int r = 2; r <= 3; ++r)
                for (int c = 1; c <= 2; ++c) EXPECT_EQ(b->cellType(r, c), 0) << r << c;
            EXPECT_EQ(b->text(1, 1), "Table 1");
            EXPECT_EQ(b->number(5, 1), 8);  // outside the selection
        }
        b->setNumber(2, 1, 3);
        b->setSelection(2, 1, 2, 1);
        QTest::keyClick(t, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_EQ(b->cellType(2, 1), 0);
    });
}

// A click on the column the grid shows only in part selects that cell and leaves the grid
// where it was, so the next click lands where the pointer is.
TEST_F(CountsTest, AClickNeverScrollsTheGridUnderThePointer) {
    Open("LaunchExactTestsCalculator", 3, [&](CountsWindow& w) {
        platform::grid::GridTableView* t = w.Dat()->table();
        korvane::testing::FlushEvents();
        const int width = t->viewport()->width();
        int partial = -1;
        for (int c = 0; c < t->model()->columnCount() && partial < 0; ++c) {
            const QRect r = t->visualRect(t->model()->index(0, c));
            if (r.left() < width && r.right() >= width) partial = c;
        }
        ASSERT_GE(partial, 0) << "no column shows in part";
        const QRect cell = t->visualRect(t->model()->index(0, partial));
        const QPoint at((cell.left() + width) / 2, cell.center().y());
        const int before = t->horizontalScrollBar()->value();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
        korvane::testing::FlushEvents();
        EXPECT_EQ(t->horizontalScrollBar()->value(), before);
        EXPECT_EQ(w.DatBook()->activeCell().column, partial + 1);
        // The next click on the column to its left lands there.
        const QRect left = t->visualRect(t->model()->index(1, partial - 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, left.center());
        EXPECT_EQ(w.DatBook()->activeCell().column, partial);
        EXPECT_EQ(w.DatBook()->activeCell().row, 2);
        // The keys still bring the cell they move to into view.
        w.Dat()->goToCell(1, partial + 1);
        QTest::keyClick(t, Qt::Key_Right);
        korvane::testing::FlushEvents();
        const QRect shown = t->visualRect(t->model()->index(0, partial + 1));
        EXPECT_LE(shown.right(), width);
    });
}

TEST_F(CountsTest, TwoByKReadsACellStillInEdit) {
    Open("LaunchChiSquareCalculator", 2, [&](CountsWindow& w) {
        platform::grid::Workbook* b = w.DatBook();
        b->setNumber(1, 1, 10);
        b->setNumber(1, 2, 90);
        b->setNumber(2, 1, 20);
        b->setNumber(2, 2, 80);
        b->setNumber(3, 1, 30);
        // The last count is typed and its editor still open when Calculate is pressed.
        platform::grid::GridTableView* t = w.Dat()->table();
        const QModelIndex cell = t->model()->index(2, 1);
        t->setCurrentIndex(cell);
        t->edit(cell);
        const QList<QLineEdit*> editors = t->viewport()->findChildren<QLineEdit*>();
        ASSERT_EQ(editors.size(), 1);
        QLineEdit* editor = editors.front();
        editor->setText(QStringLiteral("70"));
        ExpectHolds(Calculate(w), {"30\t70\t100\t30", "Chi-square = 12.5", "DF = 2",
                                   "Chi-square for linear trend = 12.5 (z = 3.535534)",
                                   // Proportions in step with the scores: 0, not the
                                   // 1.78E-15 the subtraction leaves.
                                   "departure from linear trend) = 0, DF = 1 P > 0.9999"});
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, TableLayoutsKeepTheGridBetweenThemselves) {
    Open("LaunchChiSquareCalculator", 1, [&](CountsWindow& w) {
        w.DatBook()->setNumber(1, 1, 4);
        w.SectionOption("Chi", 3)->click();
        EXPECT_EQ(w.DatBook()->number(1, 1), 4);
        EXPECT_EQ(w.Dat()->extentColumns(), 3);
        w.SectionOption("Chi", 4)->click();
        EXPECT_EQ(w.DatBook()->number(1, 1), 4);
        w.SectionOption("Chi", 0)->click();
        w.SectionOption("Chi", 1)->click();
        EXPECT_EQ(w.DatBook()->cellType(1, 1), 0);
    });
}

TEST_F(CountsTest, StrataEntrySkipsTheSeparatorRows) {
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        platform::grid::Workbook* b = w.DatBook();
        EXPECT_EQ(b->text(1, 1), "Table 1");
        EXPECT_EQ(b->text(898, 1), "Table 300");
        EXPECT_EQ(w.Dat()->extentRows(), 900);
        EXPECT_EQ(b->activeCell().row, 2);
        EXPECT_EQ(w.GridSeparatorPeriod(), 3);
        platform::grid::GridTableView* t = w.Dat()->table();
        // Enter from row 3, column 2 wraps into row 5 over the separator row 4.
        w.Dat()->goToCell(3, 2);
        QTest::keyClick(t, Qt::Key_Return);
        korvane::testing::FlushEvents();
        EXPECT_EQ(b->activeCell().row, 5);
        EXPECT_EQ(b->activeCell().column, 1);
        // Up from row 5 lands in row 3; row 1 goes to row 2.
        QTest::keyClick(t, Qt::Key_Up);
        korvane::testing::FlushEvents();
        EXPECT_EQ(b->activeCell().row, 3);
        w.Dat()->goToCell(1, 1);
        korvane::testing::FlushEvents();
        EXPECT_EQ(b->activeCell().row, 2);
        // Typed strata stay when Woolf is chosen and back.
        b->setNumber(2, 1, 7);
        w.SectionOption("Chi", 7)->click();
        w.SectionOption("Chi", 6)->click();
        EXPECT_EQ(b->number(2, 1), 7);
        EXPECT_EQ(w.GridSeparatorPeriod(), 3);
        w.SectionOption("Chi", 0)->click();
        w.SectionOption("Chi", 6)->click();
        EXPECT_EQ(b->cellType(2, 1), 0);
        EXPECT_EQ(b->text(4, 1), "Table 2");
    });
}

void TypeStrata(CountsWindow& w) {
    // Table 1: first group 10 with and 20 without the outcome, second group 5 and 25;
    // table 2: 8, 12 and 4, 16.
    platform::grid::Workbook* b = w.DatBook();
    const double cells[2][4] = {{10, 20, 5, 25}, {8, 12, 4, 16}};
    for (int t = 0; t < 2; ++t) {
        const int r = 3 * t + 2;
        b->setNumber(r, 1, cells[t][0]);
        b->setNumber(r, 2, cells[t][1]);
        b->setNumber(r + 1, 1, cells[t][2]);
        b->setNumber(r + 1, 2, cells[t][3]);
    }
}

TEST_F(CountsTest, MantelHaenszelPoolsTypedStrata) {
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        TypeStrata(w);
        // Table 4, after the empty table 3, would not be read: refused, never dropped.
        for (int r = 11; r <= 12; ++r)
            for (int c = 1; c <= 2; ++c) w.DatBook()->setNumber(r, c, 3);
        EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        EXPECT_EQ(Prompts(), std::vector<QString>{"Error: Table 3 is empty but Table 4 holds "
                                                  "counts; type the tables one after another "
                                                  "from Table 1."});
        messages->ClearShown();
        w.DatBook()->clearRange({11, 1, 12, 2}, platform::grid::ClearKind::All);
        messages->Queue(dlg::kResultYes);
        const QString out = Calculate(w);
        // R 4.x: mantelhaen.test(array(c(10,5,20,25, 8,4,12,16), c(2,2,2))); the exact
        // limits from the convolved conditional distribution by uniroot(tol = 1e-14)
        ExpectHolds(out, {"Stratified odds ratios", "1\t10\t5\t20\t25", "2\t8\t4\t12\t16",
                          "(Robins-Breslow-Greenland) = 2.569767", "= 1.01839 to 6.484453",
                          "Conditional maximum likelihood odds ratio = 2.520973",
                          "= 0.932252 to 7.252167", "= 1.009323 to 6.594677"});
        EXPECT_FALSE(out.contains("\n3\t"));
        ASSERT_EQ(Prompts().size(), 1u);
        EXPECT_EQ(Prompts()[0], "Try exact methods?\nThis occasionally takes a long time.");
        messages->ClearShown();
        // No: the exact block goes.
        w.ClearButton()->click();
        messages->Queue(dlg::kResultNo);
        EXPECT_FALSE(Calculate(w).contains("Conditional maximum likelihood odds ratio"));
        // A first table without its first count: refused by name, never dropped.
        messages->ClearShown();
        w.ClearButton()->click();
        w.DatBook()->clearRange({2, 1, 2, 1}, platform::grid::ClearKind::All);
        EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        EXPECT_EQ(Prompts(),
                  std::vector<QString>{"Error: Table 1 holds 3 of its four counts; type all four, "
                                       "or clear the table."});
        // An empty first table before a full one: refused.
        messages->ClearShown();
        w.DatBook()->clearRange({2, 1, 3, 2}, platform::grid::ClearKind::All);
        EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        EXPECT_EQ(Prompts(), std::vector<QString>{"Error: Table 1 is empty but Table 2 holds "
                                                  "counts; type the tables one after another "
                                                  "from Table 1."});
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// Typed strata, each a, b, c, d: a and c on the first row of the table, b and d on the second.
void TypeCellStrata(CountsWindow& w, const std::vector<std::array<double, 4>>& strata) {
    platform::grid::Workbook* b = w.DatBook();
    for (size_t t = 0; t < strata.size(); ++t) {
        const int r = 3 * int(t) + 2;
        b->setNumber(r, 1, strata[t][0]);
        b->setNumber(r, 2, strata[t][2]);
        b->setNumber(r + 1, 1, strata[t][1]);
        b->setNumber(r + 1, 2, strata[t][3]);
    }
}

TEST_F(CountsTest, MantelHaenszelReportReadsAsItsMethods) {
    struct Case {
        const char* what;
        bool exact;
        std::vector<std::array<double, 4>> strata;
        std::vector<const char*> lines;
        int corrected = 0;  // stratum lines with a continuity-correction note
    };
    const Case cases[] = {
        // Q = 0.058239 on 1 df (R 4.2: inverse-variance Q about log(mantelhaen.test()$estimate)):
        // I-squared max(0, (Q - 1) / Q) = 0; Higgins and Thompson's limits need Q > 2 with two
        // strata; the non-central limits (R 4.2: uniroot of pchisq(Q, 1, ncp = l) - 0.025).
        {"two strata",
         false,
         {{10, 30, 20, 40}, {15, 35, 25, 45}},
         {"Cochran Q = 0.0582386 (DF = 1)", "I² (inconsistency) = 0% (95% CI = *% to *%)"}},
        {"two strata, exact",
         true,
         {{10, 30, 20, 40}, {15, 35, 25, 45}},
         {"Cochran Q = 0.0582386 (DF = 1)", "I² (inconsistency) = 0% (95% CI = 0% to 80.6%)"}},
        // R 4.2: mantelhaen.test(array(c(3,0,17,20, 10,5,20,25, 8,6,15,20, 12,4,18,30),
        // c(2,2,4))); Breslow-Day from its expected counts by uniroot. The correction stays on
        // the first stratum's own line.
        {"a zero cell",
         false,
         {{3, 0, 17, 20}, {10, 5, 20, 25}, {8, 6, 15, 20}, {12, 4, 18, 30}},
         {"1\t8.2\t", " [CC = 0.5]", "2\t2.5\t", "(Robins-Breslow-Greenland) = 3.145141",
          "= 1.562831 to 6.329482", "Chi-square (M-H) = 9.715688",
          "Breslow-Day chi-square = 2.551362 (DF = 3)", "Cochran Q = 1.825133 (DF = 3)"},
         1},
        // No stratum with a d > 0: the observed estimate 0 with Sato's upper limit, the roots of
        // (R - psi S)^2 = z^2 psi W summed in R 4.2; mantelhaen.test(x)$statistic 8.836688 (P
        // 0.00295). The corrected cells once entered the sums: 0.080863 (0.012624 to 0.517971),
        // chi-square 6.984765 and a Breslow-Day of 1.489179 against the corrected estimate.
        {"no stratum with a d above 0",
         false,
         {{0, 4, 5, 6}, {3, 5, 6, 0}, {2, 4, 3, 0}},
         {"(Sato) = 0", "= 0 to 0.278817", "Chi-square (M-H) = 8.836688 (DF = 1) P = 0.003",
          "Breslow-Day chi-square = not computable (DF = 2) (the pooled odds ratio is 0)",
          "Cochran Q = * (DF = 2)", "I² (inconsistency) = *% (95% CI = *% to *%)"},
         3},
        {"two strata without a d above 0",
         false,
         {{0, 6, 4, 8}, {2, 3, 5, 0}},
         {"(Sato) = 0", "= 0 to 0.534348", "Chi-square (M-H) = 4.13913 (DF = 1)",
          "Breslow-Day chi-square = not computable (DF = 1) (the pooled odds ratio is 0)"},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services::Settings().Meta = {0.5, false, c.exact, 1, true};
        Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
            TypeCellStrata(w, c.strata);
            messages->Queue(dlg::kResultNo);
            const QString out = Calculate(w);
            int from = 0;
            for (const char* line : c.lines) {
                const int at = out.indexOf(QString::fromUtf8(line), from);
                EXPECT_GE(at, 0) << "missing, or out of order: " << line << "\n"
                                 << out.toStdString();
                if (at >= 0) from = at;
            }
            EXPECT_EQ(out.count(QStringLiteral("[CC")), c.corrected);
        });
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, AnEmptyStratumIsReportedOnce) {
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        TypeStrata(w);
        for (int r = 5; r <= 6; ++r)
            for (int c = 1; c <= 2; ++c) w.DatBook()->setNumber(r, c, 0);
        EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
    });
    EXPECT_EQ(Prompts(), std::vector<QString>{"Error: invalid data input."});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// The window's own questions end in no new activation; another window's does, and separator
// rows are then no longer skipped until a layout sets them again.
TEST_F(CountsTest, OnlyAnotherWindowEndsTheStrataCursor) {
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        QApplication::setActiveWindow(&w);
        TypeStrata(w);
        messages->Queue(dlg::kResultNo);
        Calculate(w);
        EXPECT_EQ(w.GridSeparatorPeriod(), 3);
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        korvane::testing::FlushEvents();
        QApplication::setActiveWindow(&w);
        korvane::testing::FlushEvents();
        EXPECT_EQ(w.GridSeparatorPeriod(), 0);
        // The strata typed stay for the layout chosen again.
        w.SectionOption("Chi", 7)->click();
        w.SectionOption("Chi", 6)->click();
        EXPECT_EQ(w.GridSeparatorPeriod(), 3);
        EXPECT_EQ(w.DatBook()->number(2, 1), 10);
    });
}

TEST_F(CountsTest, WoolfTestOverTypedStrata) {
    Open("LaunchChiSquareCalculator", 7, [&](CountsWindow& w) {
        TypeStrata(w);
        EXPECT_FALSE(w.Opt()->isChecked());
        ExpectHolds(Calculate(w), {"Woolf chi-square test", "Chi-square for heterogeneity"});
        EXPECT_TRUE(Prompts().empty());
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, RByCTableGoesToTheTableAnalysis) {
    Open("LaunchExactTestsCalculator", 3, [&](CountsWindow& w) {
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 3; ++j) w.DatBook()->setNumber(i, j, 3 * i + j);
        options->Queue(Press::Ok);
        const QString out = Calculate(w);
        // R 4.x: chisq.test(matrix(c(4,7,5,8,6,9),2))
        EXPECT_TRUE(out.contains("Chi-square = 0.0354545 DF = 2")) << out.toStdString();
        // Cancel in the options: nothing more.
        options->Queue(Press::Cancel);
        EXPECT_EQ(Calculate(w), out);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// A table whose counts lie in one row or one column is 1 x 1 once its empty rows and columns
// go, and every figure of the r by c report is 0/0 (R 4.x: chisq.test(matrix(c(1,0,0,0),2))
// gives NaN): refused, saying so, before any option is asked.
TEST_F(CountsTest, RByCTableNeedsTwoRowsAndTwoColumnsWithCounts) {
    struct Case {
        std::vector<std::vector<double>> cells;
        const char* message;
    };
    const Case cases[] = {
        {{{1, 0}, {0, 0}},
         "Error: the table has counts in 1 row(s) and 1 column(s); it needs at least two rows and "
         "two columns with counts."},
        {{{1, 2, 0}, {0, 0, 0}},
         "Error: the table has counts in 1 row(s) and 2 column(s); it needs at least two rows and "
         "two columns with counts."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Open("LaunchExactTestsCalculator", 3, [&](CountsWindow& w) {
            for (size_t i = 0; i < c.cells.size(); ++i)
                for (size_t j = 0; j < c.cells[i].size(); ++j)
                    w.DatBook()->setNumber(int32_t(i) + 1, int32_t(j) + 1, c.cells[i][j]);
            EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        });
        EXPECT_EQ(Prompts(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_TRUE(options->Shown().empty());
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// A large expected count still ends before the next column: the second expected value stands
// under its own heading "Failures", not under the empty column after it.
TEST_F(CountsTest, TwoByKExpectedColumnsKeepUnderTheirHeadings) {
    Open("LaunchChiSquareCalculator", 3, [&](CountsWindow& w) {
        const double rows[3][3] = {{1234567, 90, 1}, {20, 80, 2}, {37, 63, 3}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) w.DatBook()->setNumber(i + 1, j + 1, rows[i][j]);
        const QString out = Calculate(w);
        ASSERT_TRUE(out.contains("1234424.03774\t232.962263")) << out.toStdString();
        QTextDocument* doc = w.Out()->document();
        auto xOf = [doc](const QString& line, const QString& word, bool last) {
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                if (!b.text().startsWith(line)) continue;
                doc->documentLayout()->blockBoundingRect(b);
                const int at = last ? b.text().lastIndexOf(word) : b.text().indexOf(word);
                return b.layout()->lineForTextPosition(at).cursorToX(at);
            }
            ADD_FAILURE() << line.toStdString();
            return -1.0;
        };
        EXPECT_NEAR(xOf("1234567\t", "232.962263", false),
                    xOf("Successes\tFailures", "Failures", true), 1);
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// The 2 by k refusals say what is wrong: an empty row, or scores that are all equal (no trend).
TEST_F(CountsTest, TwoByKRefusalsSayWhich) {
    struct Case {
        int16_t sub;
        std::vector<std::vector<double>> rows;
        const char* message;
    };
    const Case cases[] = {
        {2,
         {{10, 90}, {0, 0}, {30, 70}},
         "Error: row 2 has no counts; every row of the table needs at least one."},
        {3,
         {{10, 90, 2}, {20, 80, 2}, {30, 70, 2}},
         "Error: the scores are all equal, so they give no trend to test; type scores that "
         "differ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Open("LaunchChiSquareCalculator", c.sub, [&](CountsWindow& w) {
            for (size_t i = 0; i < c.rows.size(); ++i)
                for (size_t j = 0; j < c.rows[i].size(); ++j)
                    w.DatBook()->setNumber(int32_t(i) + 1, int32_t(j) + 1, c.rows[i][j]);
            EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
        });
        EXPECT_EQ(Prompts(), std::vector<QString>{QString::fromLatin1(c.message)});
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// Scores of calendar years, and the same plus a common offset, in the 2 by k table with typed
// scores: R 4.2 as TwoByKChiSquareComputation.CalendarYearScoresAndOffsetsKeepTheTrend,
// z = -sqrt(13.0811928526017) = -3.61679317249434.
TEST_F(CountsTest, TwoByKTrendOnOffsetScores) {
    const double r[] = {15, 10, 8, 5, 3}, n[] = {40, 41, 39, 42, 40};
    for (const double offset : {0.0, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        Open("LaunchChiSquareCalculator", 3, [&](CountsWindow& w) {
            for (int32_t i = 0; i < 5; ++i) {
                w.DatBook()->setNumber(i + 1, 1, r[i]);
                w.DatBook()->setNumber(i + 1, 2, n[i] - r[i]);
                w.DatBook()->setNumber(i + 1, 3, offset + 1990 + 5 * i);
            }
            ExpectHolds(Calculate(w), {"Chi-square = 13.620945",
                                       "Chi-square for linear trend = 13.081193 (z = -3.616793)",
                                       "departure from linear trend) = 0.539752"});
        });
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, ExactSectionTests) {
    struct Case {
        int16_t sub;
        std::vector<std::pair<int, const char*>> boxes;
        std::vector<const char*> expected;
    };
    const std::vector<Case> cases = {
        // R 4.x: binom.test(8, 10)
        {0,
         {{0, "10"}, {1, "8"}},
         {"Exact two sided P = 0.109375", "one sided P = 0.0546875", "0.443905 < 0.8 < 0.974789"}},
        // R 4.x: fisher.test(matrix(c(3,2,1,5),2))
        {1, {{1, "5"}, {4, "1"}, {2, "2"}, {5, "3"}}, {"Fisher's exact test", "3\t1\t4"}},
        {2,
         {{1, "5"}, {4, "1"}, {2, "2"}, {5, "3"}},
         {"Expanded Fisher-Irwin test", "3\t1\t4", "0\t", "4\t", "(upper tail) P = 0.19697",
          "Two sided (by summation) P = 0.242424"}},
        // R 4.2: phyper(x, 25, 25, 25), dhyper(x, 25, 25, 25), phyper(x - 1, 25, 25, 25,
        // lower.tail = FALSE) at x = 0, 1, 2, 24, 25: the probability table keeps the
        // significant digits of 7.910729e-15, and a cumulative prints 1 only where it is 1 to
        // 12 digits (at x = 2, 1 - 4.952116e-12; at 24, 1 - 7.9e-15).
        {2,
         {{1, "25"}, {4, "0"}, {2, "0"}, {5, "25"}},
         {"0\t7.91073E-15\t7.91073E-15\t1", "1\t4.95212E-12\t4.94421E-12\t1",
          "2\t7.16918E-10\t7.11966E-10\t0.999999999995", "24\t1\t4.94421E-12\t4.95212E-12",
          "25\t1\t7.91073E-15\t7.91073E-15"}},
        // R 4.x: the conditional distribution by convolve(dhyper), uniroot(tol = 1e-14)
        {5,
         {{1, "10"}, {4, "20"}, {2, "30"}, {5, "40"}},
         {"Observed odds ratio = 0.666667", "estimate of odds ratio = 0.669338",
          "= 0.242026 to 1.764285", "= 0.264473 to 1.634006"}},
        // R 4.x: mcnemar.test(matrix(c(20,4,12,30),2)); binom.test(12, 16)
        {4,
         {{1, "20"}, {4, "12"}, {2, "4"}, {5, "30"}},
         {"McNemar chi-square = 4", "Yates-corrected chi-square = 3.0625", "Odds ratio = 3",
          "= 0.909232 to 12.762344"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        Open("LaunchExactTestsCalculator", c.sub, [&](CountsWindow& w) {
            for (const auto& [box, text] : c.boxes) w.Value(box)->setText(text);
            const QString out = Calculate(w);
            int from = 0;
            for (const char* e : c.expected) {
                const int at = out.indexOf(QString::fromUtf8(e), from);
                EXPECT_GE(at, 0) << e << "\n" << out.toStdString();
                if (at >= 0) from = at;
            }
        });
        EXPECT_TRUE(Prompts().empty());
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, ProspectiveRiskAsksForThePopulationExposed) {
    Open("LaunchClinicalEpiCalculator", 0, [&](CountsWindow& w) {
        TypeTable(w, "10", "5", "90", "95");
        inputs->Queue(QStringLiteral("0.5"));
        ExpectHolds(Calculate(w), {"Relative risk = 2", "Risk difference = 0.05",
                                   "Population attributable risk = 33.333333%"});
        // Cancel: nothing more.
        const QString before = w.Out()->text();
        inputs->Queue(QStringLiteral("~~Cancel"));
        EXPECT_EQ(Calculate(w), before);
        // No outcome among the unexposed: the warning, nothing written.
        TypeTable(w, "10", "0", "90", "95");
        EXPECT_EQ(Calculate(w), before);
        EXPECT_EQ(Prompts(), std::vector<QString>{
                                 "Warning: relative risk can not be calculated for these data."});
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// The prospective relative risk and that of numbers needed to treat print Koopman's limits of
// the counts as they stand, a group with every subject an event included: "2 (1.361759 to
// 3.269986)" for 20/20 against 10/20 once came from a total raised by 0.5.
TEST_F(CountsTest, RatioLimitsOfEveryKindOfGroup) {
    report::SetDecimalPlaces(6);
    using korvane::testing::Printed;
    auto number = [](double x) { return QString::number(x).toUtf8(); };
    for (const korvane::testing::RatioLimitCase& c : korvane::testing::kRatioLimitCases) {
        SCOPED_TRACE(c.what);
        const QByteArray x1 = number(c.x1), x2 = number(c.x2);
        const QByteArray c1 = number(c.n1 - c.x1), c2 = number(c.n2 - c.x2);
        const QString limits = Printed(c.lower) + " to " + Printed(c.upper);
        // Exposed: the second group; not exposed: the first.
        Open("LaunchClinicalEpiCalculator", 0, [&](CountsWindow& w) {
            TypeTable(w, x2.constData(), x1.constData(), c2.constData(), c1.constData());
            if (c.estimate > 1 && !std::isinf(c.estimate)) inputs->Queue(QString());
            const QString out = Calculate(w);
            if (c.x1 == 0) {
                // No outcome among the unexposed: no relative risk at all.
                EXPECT_EQ(Prompts(), std::vector<QString>{"Warning: relative risk can not be "
                                                          "calculated for these data."});
                return;
            }
            const QByteArray rr = ("Relative risk = " + Printed(c.estimate)).toUtf8();
            const QByteArray ci = ("95% confidence interval = " + limits).toUtf8();
            ExpectHolds(out, {rr.constData(), ci.constData()});
        });
        messages->ClearShown();
        // Control: the first group; treated: the second.
        Open("LaunchClinicalEpiCalculator", 4, [&](CountsWindow& w) {
            Type(w, {{0, number(c.n1).constData()},
                     {1, x1.constData()},
                     {2, number(c.n2).constData()},
                     {3, x2.constData()}});
            const QString out = Calculate(w);
            EXPECT_TRUE(out.contains("Relative risk = " + Printed(c.estimate) +
                                     ", confidence interval " + limits))
                << out.toStdString();
        });
        messages->ClearShown();
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// The diagnostic odds ratio at its ends prints as the likelihood ratios beside it do, never "*".
TEST_F(CountsTest, DiagnosticOddsRatioOfZeroOrUnbounded) {
    report::SetDecimalPlaces(6);
    struct Case {
        const char *a, *b, *c, *d;
        std::vector<const char*> lines;
    };
    // R 4.2: the likelihood ratios by Koopman's limits (the R code of ratio_limit_cases.h); the
    // exact conditional limits of the odds ratio by uniroot(tol = 1e-14) on the tails of the
    // noncentral hypergeometric distribution of a, the bound end 0 or unbounded.
    const Case cases[] = {
        {"0",
         "10",
         "5",
         "60",
         {"positive test = 0 (0 to 3.421262)", "Diagnostic odds ratio = 0 (exact 0 to 7.559547)"}},
        {"25",
         "8",
         "0",
         "40",
         {"positive test = 6 (3.380911 to 11.500183)", "negative test = 0 (0 to 0.160195)",
          "Diagnostic odds ratio = infinity (exact 23.298082 to infinity)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        Open("LaunchClinicalEpiCalculator", 2, [&](CountsWindow& w) {
            TypeTable(w, c.a, c.b, c.c, c.d);
            const QString out = Calculate(w);
            for (const char* line : c.lines) ExpectHolds(out, {line});
        });
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

TEST_F(CountsTest, WorksheetSelectionPrefillsTheInputs) {
    worksheet::WorksheetForm* book = NewWorkbook();
    ASSERT_NE(book, nullptr);
    platform::grid::Workbook& b = book->book();
    b.setNumber(1, 1, 10);
    b.setNumber(1, 2, 20);
    b.setNumber(2, 1, 30);
    b.setNumber(2, 2, 40);
    b.setSelection(1, 1, 2, 2);
    Open("LaunchExactTestsCalculator", 1, [&](CountsWindow& w) {
        EXPECT_EQ(w.Value(1)->text(), "10");
        EXPECT_EQ(w.Value(4)->text(), "20");
        EXPECT_EQ(w.Value(2)->text(), "30");
        EXPECT_EQ(w.Value(5)->text(), "40");
    });
    b.setSelection(1, 1, 2, 2);
    for (int r = 3; r <= 5; ++r) {
        b.setNumber(r, 1, r);
        b.setNumber(r, 2, 10 * r);
    }
    b.setSelection(1, 1, 5, 2);
    Open("LaunchChiSquareCalculator", 1, [&](CountsWindow& w) {
        EXPECT_EQ(w.DatBook()->number(5, 2), 50);
        EXPECT_EQ(w.DatBook()->number(1, 1), 10);
    });
    // A 5 by 2 selection is no 2 by 2 table.
    Open("LaunchChiSquareCalculator", 0,
         [&](CountsWindow& w) { EXPECT_TRUE(w.Value(1)->text().isEmpty()); });
}

TEST_F(CountsTest, ClosingCopiesTheResultsToAReport) {
    NewReport();
    Open("LaunchExactTestsCalculator", 0, [&](CountsWindow& w) {
        Type(w, {{0, "10"}, {1, "8"}});
        Calculate(w);
        // Yes, then a cancelled report choice: the window keeps its results.
        messages->Queue(dlg::kResultYes);
        w.close();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Out()->text().contains("Sign test"));
        messages->Queue(dlg::kResultYes);
        listChooser->answers = {"Report 1"};
        w.close();
        EXPECT_FALSE(w.isVisible());
    });
    report::ReportForm* r = report::reportTable().currentReport();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->Out->TextString().contains("Exact two sided P = 0.109375"));
    EXPECT_EQ(Prompts()[0], "Results not saved, copy results to report?");
}

// The system ends the program (SIGTERM, as a logout sends) while the Mantel-Haenszel window
// holds results over two unsaved reports: nobody is asked, the results go into their report,
// and both reports are kept in Recovered before the program closes.
TEST_F(CountsTest, TerminationSignalCopiesOpenResultsIntoTheirReportAndKeepsIt) {
    for (const char* notes : {"notes of the first report", "notes of the second report"}) {
        report::ReportForm* r = NewReport();
        ASSERT_NE(r, nullptr);
        r->Out->RTFObj()->setText(QString::fromLatin1(notes));
        bool changed = true;
        r->Out->setChanged(changed);
    }
    Open("LaunchChiSquareCalculator", 6, [&](CountsWindow& w) {
        TypeStrata(w);
        messages->Queue(dlg::kResultNo);  // no exact methods
        ASSERT_TRUE(Calculate(w).contains("Robins-Breslow-Greenland"));
        messages->ClearShown();
        // The window stays open, shown modal as the program shows it, when the signal comes.
        w.hide();
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        w.exec();
    });
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        korvane::testing::FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
    const QDir kept(shell::RecoveredDocumentsFolder());
    const auto keptText = [&](const char* caption) {
        const QStringList files =
            kept.entryList({QString::fromLatin1(caption) + " *.rtf"}, QDir::Files);
        if (files.size() != 1) return QString();
        QFile f(kept.filePath(files[0]));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    };
    const QString first = keptText("Report 1"), second = keptText("Report 2");
    EXPECT_TRUE(first.contains("notes of the first report"))
        << kept.entryList().join(u',').toStdString();
    EXPECT_TRUE(second.contains("notes of the second report"));
    // The current report is where the results would have gone.
    EXPECT_TRUE(second.contains("Stratified odds ratios")) << second.toStdString();
    EXPECT_TRUE(second.contains("Robins-Breslow-Greenland"));
    EXPECT_FALSE(first.contains("Stratified odds ratios"));
}

TEST_F(CountsTest, NoTestStartsOrClosesInsideARunningOne) {
    Open("LaunchChiSquareCalculator", 0, [&](CountsWindow& w) {
        TypeTable(w, "10", "20", "30", "40");
        bool runningSeen = false;
        options->Queue(Press::Ok, [&](launch::OptForm& f) {
            // The user presses Calculate and closes the window while the question is up.
            runningSeen = w.TestRunning();
            w.Calculate();
            w.close();
            f.Opt(2)->setChecked(true);
        });
        messages->Queue(dlg::kResultNo);
        const QString out = Calculate(w);
        EXPECT_TRUE(runningSeen);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(out.count("2 by 2 chi-square test"), 1);
    });
}

TEST(CountsTemplates, FilesAreWellFormed) {
    for (const char* name : {"chi2x2", "odds", "relrisk", "chi2xc", "fisherx", "orci", "mcnamar",
                             "sign", "mantel", "woolf", "fisher", "chirxc"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/%1.rtf").arg(name));
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join(u'\n').toStdString();
    }
}

// The matched-pairs table is laid out under its labels in both sections: the control member's
// category over the columns, the case member's beside the rows, each count under its heading
// and clear of its row label; with f = g the corrected chi-square is 0 (R 4.2:
// mcnemar.test(matrix(c(30, 7, 7, 50), 2)) gives 0, P = 1).
TEST_F(CountsTest, MatchedPairsTableCarriesItsLabels) {
    for (const char* launcher : {"LaunchExactTestsCalculator", "LaunchChiSquareCalculator"}) {
        SCOPED_TRACE(launcher);
        const int16_t sub = QByteArray(launcher).contains("Exact") ? 4 : 5;
        Open(launcher, sub, [&](CountsWindow& w) {
            TypeTable(w, "30", "7", "7", "50");
            const QString out = Calculate(w);
            ExpectHolds(out, {"\tControl present\tControl absent", "Case present\t30\t7",
                              "Case absent\t7\t50", "McNemar chi-square = 0",
                              "Yates-corrected chi-square = 0 P > 0.9999"});
            QTextDocument* doc = w.Out()->document();
            auto x = [doc](const QString& line, const QString& word) {
                for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                    if (!b.text().startsWith(line)) continue;
                    doc->documentLayout()->blockBoundingRect(b);
                    const int at = b.text().indexOf(word, line.isEmpty() ? 0 : 1);
                    return b.layout()->lineForTextPosition(at).cursorToX(at);
                }
                ADD_FAILURE() << line.toStdString();
                return -1.0;
            };
            const double present = x("\tControl present", "Control present");
            const double absent = x("\tControl present", "Control absent");
            EXPECT_NEAR(x("Case present\t", "30"), present, 1);
            EXPECT_NEAR(x("Case present\t", "7"), absent, 1);
            EXPECT_NEAR(x("Case absent\t", "7"), present, 1);
            EXPECT_NEAR(x("Case absent\t", "50"), absent, 1);
            EXPECT_GT(present, x("Case present\t", "\t"));
            EXPECT_GT(absent, x("\tControl present", "\tControl absent"));
        });
        EXPECT_TRUE(Prompts().empty());
    }
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

}  // namespace
}  // namespace korvane::analyses::counts

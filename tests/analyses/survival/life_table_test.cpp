// life_table_test.cpp: the abridged life table by Chiang's method and the follow-up life table
// against by-hand computations, the median age, the interval labels, the simulation limits,
// the refusals, and both commands run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <cmath>

#include "analyses/survival/life_table_computation.h"
#include "analyses/survival/life_table_window.h"
#include "analyses/survival/survival_routines.h"
#include "launch/option_form.h"
#include "numeric/generator_seed.h"
#include "platform/dialogs/input_box.h"
#include "report/template_checker.h"
#include "tests/analyses/counts/stored_report_text.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "worksheet/cell_access.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::survival {
namespace {

using analyses::testing::AnalysisTest;

// Lengths 1, 4, 5 (ages 0, 1, 5, 10 up), populations 1000, 4000, 5000, 3000, deaths 20, 8, 5,
// 60, fractions 0.1, 0.4, 0.5 (the defaults for these lengths).
struct Abridged {
    int32_t k = 4;
    std::vector<double> len{0, 1, 4, 5, 0}, P{0, 1000, 4000, 5000, 3000}, D{0, 20, 8, 5, 60},
        a{0, 0.1, 0.4, 0.5, 0.5}, x{0, 0, 1, 5, 10};
};

TEST(LifeTable, AbridgedAgainstByHand) {
    // R 4.2, the formulas by hand (l[1] = 1e5; q = n M / (1 + n (1 - a) M); d = l q;
    // L = n (l - d) + a n d; L[k] = l[k] / M[k]; T = rev(cumsum(rev(L))); e = T / l;
    // Vq = q^2 (1 - q) / D; Ve from the reverse sums of l^2 ((1 - a) n + e[i + 1])^2 Vq / l^2).
    struct Row {
        double q, l, d, L, T, e, Vq, Ve;
    };
    const Row rows[] = {
        {1.96463654223969e-02, 1e5, 1.96463654223969e+03, 9.82318271119843e+04,
         5.81204975778990e+06, 5.81204975778990e+01, 1.89198288291616e-05, 0.1038397823481314},
        {7.96178343949045e-03, 9.80353634577603e+04, 7.80536333262423e+02, 3.90268166631211e+05,
         5.71381793067792e+06, 5.82832330003018e+01, 7.86066226508072e-06, 0.0390910539146631},
        {4.98753117206983e-03, 9.72548271244979e+04, 4.85061481917695e+02, 4.85061481917695e+05,
         5.32354976404670e+06, 5.47381546134663e+01, 4.95028000486530e-06, 0.0136442092634100},
        {1, 96769.7656425802, 96769.7656425802, 4838488.2821290093, 4838488.2821290093, 50,
         MissingValue, MissingValue},
    };
    Abridged t;
    std::vector<double> l, M, q, d, L, T, e, Vq, Ve;
    ComputeAbridgedLifeTable(t.k, t.D, t.P, t.a, l, M, t.len, q, d, L, T, e);
    ComputeLifeTableVariances(t.k, Vq, q, t.D, t.a, t.len, e, l, Ve);
    for (size_t i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const Row& r = rows[i - 1];
        auto rel = [](double got, double want) {
            if (want == MissingValue)
                EXPECT_EQ(got, MissingValue);
            else
                EXPECT_NEAR(got, want, 1e-13 * std::fabs(want));
        };
        rel(q[i], r.q);
        rel(l[i], r.l);
        rel(d[i], r.d);
        rel(L[i], r.L);
        rel(T[i], r.T);
        rel(e[i], r.e);
        rel(Vq[i], r.Vq);
        rel(Ve[i], r.Ve);
    }
    EXPECT_EQ(t.a[4], MissingValue);
    // l never falls to 50000: the median age is the start of the open interval.
    double median = 0;
    ComputeLifeTableMedianAge(t.k, l, t.x, median);
    EXPECT_EQ(median, 10);
    // By hand: l = 80000 at 1 and 40000 at 5 put 50000 a quarter of the way back from 5.
    ComputeLifeTableMedianAge(4, {0, 1e5, 8e4, 4e4, 1e4}, t.x, median);
    EXPECT_EQ(median, 4);
    ComputeLifeTableMedianAge(4, {0, 1e5, 8e4, 5e4, 1e4}, t.x, median);
    EXPECT_EQ(median, 5);
    const std::vector<double> ages{0, 0, 1, 5, 10, 85};
    const char* labels[] = {"0 to 1", "1 to 4", "5 to 9", "10 to 84", "85 up"};
    for (int32_t i = 1; i <= 5; ++i) EXPECT_EQ(IntervalLabel(i, 5, ages), labels[i - 1]);
    EXPECT_EQ(IntervalLabel(1, 1, {0, 0}), "0 up");
}

TEST(LifeTable, SimulationLimitsFollowTheSeed) {
    Abridged t;
    numeric::SetSeedProvider([] { return numeric::GeneratorSeed(2718); });
    const LifeTableSimulationLimits a =
        SimulateLifeTableLimits(t.k, t.D, t.P, t.a, t.len, t.x, 3000, 0.95);
    const LifeTableSimulationLimits b =
        SimulateLifeTableLimits(t.k, t.D, t.P, t.a, t.len, t.x, 3000, 0.95);
    numeric::SetSeedProvider({});
    EXPECT_EQ(a.e1Lower, b.e1Lower);
    EXPECT_EQ(a.e1Upper, b.e1Upper);
    // The limits bracket the observed e1 (58.1204975778990) and are finite: a draw of no
    // deaths in the open interval is drawn again.
    EXPECT_LT(a.e1Lower, 58.1204975778990);
    EXPECT_GT(a.e1Upper, 58.1204975778990);
    EXPECT_TRUE(std::isfinite(a.e1Upper));
    EXPECT_EQ(a.medianLower, 10);
    // An open interval with one observed death often draws none.
    Abridged one;
    one.D[4] = 1;
    const LifeTableSimulationLimits c =
        SimulateLifeTableLimits(one.k, one.D, one.P, one.a, one.len, one.x, 3000, 0.95);
    EXPECT_TRUE(std::isfinite(c.e1Upper));
}

TEST(LifeTable, FollowUpAgainstByHand) {
    // R 4.2 by hand: T <- 0:3, D <- c(5, 8, 4, 3), W <- c(2, 3, 1, 4), N = 40;
    // R = N - cumsum(c(0, head(D + W, -1))), n' = R - W/2, q = D/n', S = cumprod(1 - q),
    // G = cumsum(q / (n' p)), V = S^2 G, s = sqrt(V) / (-S log S):
    // 100 sqrt(V) = 5.3533735662912, 7.85270140850086, 8.40524001398325;
    // 100 S^exp(z s) = 71.9026818218227, 47.4404345942234, 35.4355721363255;
    // 100 S^exp(-z s) = 94.4530154120972, 78.0224434953125, 67.7095901476240.
    // The rows come unsorted, with times truncated and counts rounded half to even, and a
    // row with a missing count is left out.
    const std::vector<double> times{0, 2.7, 0.2, 1.5, 3, 0.9, 9},
        deaths{0, 4, 2.5, 8, 3, 3, MissingValue}, withdrawals{0, 1, 2, 3, 4, 0, 1};
    const std::vector<FollowUpInterval> iv =
        BuildFollowUpLifeTable(times, deaths, withdrawals, 6, 40);
    ASSERT_EQ(iv.size(), 4u);
    const double R[] = {40, 33, 22, 17}, nx[] = {39, 31.5, 21.5, 15};
    const double S[] = {0.871794871794872, 0.650386650386650, 0.529384482872855};
    const double se[] = {5.3533735662912, 7.85270140850086, 8.40524001398325};
    const double lo[] = {71.9026818218227, 47.4404345942234, 35.4355721363255};
    const double hi[] = {94.4530154120972, 78.0224434953125, 67.7095901476240};
    const double z = 1.959963984540054;
    for (size_t j = 0; j < 4; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(iv[j].T, double(j));
        EXPECT_EQ(iv[j].R, R[j]);
        EXPECT_EQ(iv[j].nx, nx[j]);
        if (j == 3) continue;
        EXPECT_NEAR(iv[j].S, S[j], 1e-14);
        double s = 0, l = 0, h = 0;
        FollowUpLimits(iv[j].S, iv[j].V, z, s, l, h);
        EXPECT_NEAR(s, se[j], 1e-11);
        EXPECT_NEAR(l, lo[j], 1e-11);
        EXPECT_NEAR(h, hi[j], 1e-11);
    }
    double s = 0, l = 0, h = 0;
    FollowUpLimits(1, 0, z, s, l, h);  // before the first death
    EXPECT_EQ(s, MissingValue);
    EXPECT_EQ(h, MissingValue);
}

class LifeTableRun : public AnalysisTest {
public:
    // The report's whole text with every input prompt shown, against the stored copy.
    void ExpectStoredRun(const char* name) {
        QString text = ReportText();
        for (const auto& shown : input->Shown())
            text += QStringLiteral("\n[input] ") + shown.prompt;
        counts::testing::ExpectStoredReportText(name, text, "survival");
    }
    launch::ScopedScriptedOptions options;
    platform::dialogs::ScopedScriptedInput input;
};

TEST_F(LifeTableRun, FollowUpReport) {
    RegisterSurvivalRoutines();
    NewBook({{"Time", {"2.7", "0.2", "1.5", "3", "0.9"}},
             {"Deaths", {"4", "2", "8", "3", "3"}},
             {"Withdrawn", {"1", "2", "3", "4", "0"}}});
    Select(Columns({1}, 6));
    Select(Columns({2}, 6));
    Select(Columns({3}, 6));
    // The total of the counts is 30: 29 is asked again.
    input->Queue(QStringLiteral("29"));
    input->Queue(QStringLiteral("40"));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunFollowUpLifeTable", worksheet::MenuCall{140602, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Figures as in FollowUpAgainstByHand.
    ExpectTextHolds(ReportText(),
                    {"0 to 1\t5\t2\t40\t39\t0.128205", "3 up\t3\t4\t17\t*\t*",
                     "SE (lx)\tLower 95% CI\tUpper 95% CI\r", "0 to 1\t0.871795\t100\t*\t*\t*",
                     "1 to 2\t0.746032\t87.179487\t5.353374\t71.902682\t94.453015",
                     "3 up\t*\t52.938448\t8.40524\t35.435572\t67.70959"});
    ExpectStoredRun("follow_up_life_table");
}

TEST_F(LifeTableRun, FollowUpStandardErrorIsThatOfTheSurvivors) {
    // The "SE (lx)" column is Greenwood's standard error of the survivors in percent, beside
    // limits on the complementary log-log scale. R 4.2 by hand as in FollowUpAgainstByHand with
    // D <- c(5, 4, 3, 2, 1), W <- c(2, 3, 1, 2, 4), N = 40:
    // 100 S = 87.1794871794872, 76.1090761090761, 67.1550671550671, 60.7593464736322;
    // 100 sqrt(V) = 5.3533735662912, 6.97067055815912, 7.8364818249381, 8.29306836942931;
    // 100 S^exp(z s) = 71.9026818218227, 59.0430473001297, 49.3032865233312, 42.6405936986108;
    // 100 S^exp(-z s) = 94.4530154120972, 86.8098630658537, 79.9170681652774, 74.732753805701.
    RegisterSurvivalRoutines();
    NewBook({{"Time", {"1", "2", "3", "4", "5"}},
             {"Deaths", {"5", "4", "3", "2", "1"}},
             {"Withdrawn", {"2", "3", "1", "2", "4"}}});
    Select(Columns({1}, 6));
    Select(Columns({2}, 6));
    Select(Columns({3}, 6));
    input->Queue(QStringLiteral("40"));
    ChooseReport(QStringLiteral("New Report"));
    worksheet::CallMenuRoutine("RunFollowUpLifeTable", worksheet::MenuCall{140602, 0});
    ExpectTextHolds(ReportText(), {"1 to 2\t0.871795\t100\t*\t*\t*",
                                   "2 to 3\t0.873016\t87.179487\t5.353374\t71.902682\t94.453015",
                                   "3 to 4\t0.882353\t76.109076\t6.970671\t59.043047\t86.809863",
                                   "4 to 5\t0.904762\t67.155067\t7.836482\t49.303287\t79.917068",
                                   "5 up\t*\t60.759346\t8.293068\t42.640594\t74.732754"});
}

TEST_F(LifeTableRun, AbridgedReportAndRefusals) {
    RegisterSurvivalRoutines();
    numeric::SetSeedProvider([] { return numeric::GeneratorSeed(99); });
    NewBook({{"Length", {"1", "4", "5"}},
             {"Pop", {"1000", "4000", "5000", "3000"}},
             {"Deaths", {"20", "8", "5", "60"}}});
    Select(Columns({1}, 4));
    Select(Columns({2}, 5));
    Select(Columns({3}, 5));
    CancelSelection();  // default fractions
    CancelSelection();  // no utility weights
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunAbridgedLifeTable", worksheet::MenuCall{140606, 0});
    numeric::SetSeedProvider({});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Figures as in AbridgedAgainstByHand; e1 limits 58.120498 -+ 1.959964 sqrt(0.10383978).
    ExpectTextHolds(ReportText(),
                    {"0 to 1\t1000\t20\t0.02", "0 to 1\t0.019646", "10 up\t1\t*\t* to *",
                     "0 to 1\t100000\t1965\t0.1", "10 up\t96770\t96770\t*",
                     "10 up\t4838488\t4838488", "0 to 1\t58.120498", "Median age at death = 10",
                     "= 58.120498 (95% CI: 57.488915 to 58.75208)"});
    ExpectStoredRun("abridged_life_table");

    // A blank between the values would pair the wrong intervals: refused.
    struct Case {
        const char* name;
        std::vector<QString> pop, deaths;
        QString message;
    };
    const Case cases[] = {
        {"blank inside", {"1000", "", "5000", "3000"}, {"20", "8", "5", "60"}, kBlankInsideColumn},
        {"no deaths in the open interval",
         {"1000", "4000", "5000", "3000"},
         {"20", "8", "5", "0"},
         kNoDeathsInOpenInterval},
        {"population 0",
         {"1000", "0", "5000", "3000"},
         {"20", "8", "5", "60"},
         QStringLiteral("Data must be positive non-zero numbers")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t reports = OpenReports();
        worksheet::selectionScript().steps.clear();
        NewBook({{"Length", {"1", "4", "5"}}, {"Pop", c.pop}, {"Deaths", c.deaths}});
        Select(Columns({1}, 4));
        Select(Columns({2}, 5));
        Select(Columns({3}, 5));
        RunAbridgedLifeTable(140606);
        EXPECT_EQ(MessagePrompts().back(), c.message);
        EXPECT_EQ(OpenReports(), reports);
    }
}

TEST_F(LifeTableRun, AbridgedDetailsToWorksheet) {
    RegisterSurvivalRoutines();
    platform::grid::Workbook& book = NewBook({{"Length", {"1", "4", "5"}},
                                              {"Pop", {"1000", "4000", "5000", "3000"}},
                                              {"Deaths", {"20", "8", "5", "60"}}});
    Select(Columns({1}, 4));
    Select(Columns({2}, 5));
    Select(Columns({3}, 5));
    CancelSelection();
    CancelSelection();
    using Press = launch::ScriptedOptionsDialogService::Press;
    options->Queue(Press::Ok);  // the confidence level
    options->Queue(Press::Ok, [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
    ChooseReport(QStringLiteral("New Report"));
    resultChooser->answers = {"New Sheet in Book 1"};
    RunAbridgedLifeTable(140606);
    ASSERT_EQ(book.sheetCount(), 2);
    book.setCurrentSheet(1);
    // Titles in row 1, interval i in row i + 1, unrounded; figures as in AbridgedAgainstByHand.
    EXPECT_EQ(book.current().textAt(1, 1), "Interval");
    EXPECT_EQ(book.current().textAt(1, 4), "95% LCI [q]");
    EXPECT_EQ(book.current().textAt(1, 14), "95% UCI [e]");
    EXPECT_EQ(book.current().textAt(1, 15), "");
    EXPECT_EQ(book.current().textAt(3, 1), "1 to 4");
    EXPECT_NEAR(worksheet::ReadCellNumber(book, 2, 2), 1.96463654223969e-02, 1e-16);
    EXPECT_NEAR(worksheet::ReadCellNumber(book, 3, 7), 7.80536333262423e+02, 1e-10);
    EXPECT_NEAR(worksheet::ReadCellNumber(book, 2, 12), 0.1038397823481314, 1e-14);
    // The open interval has no variances and no fraction.
    EXPECT_EQ(book.formattedText(5, 3), "*");
    EXPECT_EQ(book.formattedText(5, 8), "*");
    EXPECT_EQ(book.formattedText(5, 12), "*");
}

TEST(LifeTableTemplates, FilesAreWellFormed) {
    for (const char* name : {"/templates/abridged.rtf", "/templates/lifetab.rtf"}) {
        const QStringList problems =
            report::TemplateFileProblems(QStringLiteral(KORVANE_TEST_SOURCE_DIR) + name);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::survival

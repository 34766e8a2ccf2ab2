// log_rank_test.cpp: the log-rank and Wilcoxon statistics against R's survdiff and a by-hand
// weighted log-rank, the exact hazard ratio against mantelhaen.test, stratified and trend
// statistics, the weighting read from the options window, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRadioButton>
#include <cmath>
#include <random>

#include "analyses/survival/kaplan_meier_window.h"
#include "analyses/survival/log_rank_computation.h"
#include "analyses/survival/log_rank_window.h"
#include "analyses/survival/survival_routines.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/analyses/survival/survival_test_support.h"
#include "tests/support/csv_fixture.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::survival {
namespace {

using analyses::testing::AnalysisTest;
using testing::AmlData;

struct Data4 {
    std::vector<double> group{0}, time{0}, event{0}, stratum{0};
    LogRankInput input() const {
        LogRankInput in;
        in.group = &group;
        in.time = &time;
        in.event = &event;
        in.stratum = &stratum;
        in.rowCount = int32_t(group.size()) - 1;
        return in;
    }
};

Data4 AmlGroups() {
    Data4 d;
    for (const auto& r : AmlData()) {
        d.group.push_back(r.maintained);
        d.time.push_back(r.time);
        d.event.push_back(r.status);
        d.stratum.push_back(0);
    }
    return d;
}

TEST(LogRank, TwoGroupsAgainstR) {
    // R 4.2: survdiff(Surv(time, status) ~ x, data = aml): expected 10.6893359923007 and
    // 7.31066400769928, chisq 3.3963886989776. The Wilcoxon rows from a by-hand weighted
    // log-rank in R over the distinct times (weights S~(t-) N / (N + 1) with
    // S~ = prod (N - d + 1) / (N + 1), N / (m + 1), sqrt(N)); U1 and V11 as printed there.
    struct Case {
        const char* name;
        bool wilcoxon;
        int32_t weighting;
        double U1, V11, chi;
    };
    const Case cases[] = {
        {"log-rank", false, kPetoPrentice, -3.68933599230072, 4.00755074593873, 3.3963886989776},
        {"Peto-Prentice", true, kPetoPrentice, -2.19166666666667, 1.73186851851852,
         2.77353778674072},
        {"Gehan-Breslow", true, kGehanBreslow, -2.08333333333333, 1.59375, 2.72331154684096},
        {"Tarone-Ware", true, kTaroneWare, -12.8379173587844, 55.2763354909101, 2.98160362200709},
    };
    const Data4 d = AmlGroups();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRankInput in = d.input();
        in.weighting = c.weighting;
        const std::vector<LogRankSection> s = ComputeLogRankTests(in);
        ASSERT_EQ(s.size(), 2u);
        const LogRankSection& sec = s[c.wilcoxon ? 1 : 0];
        EXPECT_NEAR(sec.statistic[1], c.U1, 1e-12);
        EXPECT_NEAR(sec.statistic[2], -c.U1, 1e-12);
        EXPECT_NEAR(sec.variance[1][1], c.V11, 1e-12);
        EXPECT_NEAR(sec.variance[1][2], -c.V11, 1e-12);
        EXPECT_NEAR(sec.chiSquare, c.chi, 1e-12);
        EXPECT_EQ(sec.trend, MissingValue);
    }
    const std::vector<LogRankSection> s = ComputeLogRankTests(d.input());
    const LogRankSection& lr = s[0];
    EXPECT_NEAR(lr.expected[1], 10.6893359923007, 1e-12);
    EXPECT_NEAR(lr.expected[2], 7.31066400769928, 1e-12);
    EXPECT_EQ(lr.groupEvents[1], 7);
    EXPECT_EQ(lr.groupEvents[2], 11);
    EXPECT_NEAR(lr.ratio[1], 7 / 10.6893359923007, 1e-13);
    // Hazard ratio (O1/E1) / (O2/E2) with log-scale SE sqrt(1/E1 + 1/E2) (by hand).
    ASSERT_EQ(lr.pairs.size(), 1u);
    const double hr = (7 / 10.6893359923007) / (11 / 7.31066400769928);
    const double se = std::sqrt(1 / 10.6893359923007 + 1 / 7.31066400769928);
    EXPECT_NEAR(lr.pairs[0].ratio, hr, 1e-13);
    EXPECT_NEAR(lr.pairs[0].lower, hr * std::exp(-1.959963984540054 * se), 1e-12);
    EXPECT_NEAR(lr.pairs[0].upper, hr * std::exp(1.959963984540054 * se), 1e-12);
    // R: mantelhaen.test(exact = TRUE) over the 2 x 2 tables (group by event) at the event
    // times: estimate 0.397816134159444, conf.int 0.118549948904737 to 1.199546338561799, exact
    // two-sided p 0.0807538618328538. R finds its roots with uniroot's default tolerance
    // (eps^0.25, about 1e-4), so it gives some five digits.
    ASSERT_TRUE(lr.exactBlock);
    ASSERT_TRUE(lr.exactOk);
    EXPECT_NEAR(lr.exactResults.Estimate, 0.397816134159444, 1e-5);
    EXPECT_NEAR(lr.exactResults.ExactLower, 0.118549948904737, 1e-5);
    EXPECT_NEAR(lr.exactResults.ExactUpper, 1.199546338561799, 1e-5);
    EXPECT_NEAR(lr.exactResults.ExactTwoSidedP, 0.0807538618328538, 1e-5);
    EXPECT_FALSE(s[1].hazards);
    EXPECT_FALSE(s[1].exactBlock);
}

// The tests depend on the order of the times alone: negative times, both zeros (one time),
// ties and rows in any order give the sections of the same times moved up by 1000, bit for bit.
TEST(LogRank, TimesOfEverySignAreOrderedAsNumbers) {
    std::mt19937_64 rng(93);
    std::uniform_int_distribution<int> time(-40, 40), bit(0, 1);
    Data4 signed_, shifted;
    for (int i = 0; i < 3000; ++i) {
        const int t = time(rng);
        const double g = 1 + bit(rng), e = bit(rng) || bit(rng);
        // A zero is written either way: -0.0 ties with 0.0.
        const double signedTime = t == 0 && bit(rng) ? -0.0 : double(t) / 4;
        for (Data4* d : {&signed_, &shifted}) {
            d->group.push_back(g);
            d->event.push_back(e);
            d->stratum.push_back(0);
        }
        signed_.time.push_back(signedTime);
        shifted.time.push_back(double(t) / 4 + 1000);
    }
    const std::vector<LogRankSection> a = ComputeLogRankTests(signed_.input());
    const std::vector<LogRankSection> b = ComputeLogRankTests(shifted.input());
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        EXPECT_EQ(a[t].statistic, b[t].statistic) << t;
        EXPECT_EQ(a[t].variance, b[t].variance) << t;
        EXPECT_EQ(a[t].expected, b[t].expected) << t;
        EXPECT_EQ(a[t].chiSquare, b[t].chiSquare) << t;
    }
    ASSERT_TRUE(a[0].exactOk);
    EXPECT_EQ(a[0].exactResults.Estimate, b[0].exactResults.Estimate);
    EXPECT_EQ(a[0].exactResults.ExactTwoSidedP, b[0].exactResults.ExactTwoSidedP);
}

TEST(LogRank, StrataPooledAndTrend) {
    // R 4.2, time <- c(3,5,7,2,8,12,6,4,9,15,11,1,10,14,13,5,7,9), status <-
    // c(1,1,0,1,1,0,1,1,1,0,1,1,0,1,1,1,0,1), grp <- rep(1:3, 6), st <- rep(1:2, each = 9):
    // survdiff(... ~ grp, subset = st == s)$chisq 7.28061619729189 and 2.31914293769383;
    // survdiff(... ~ grp + strata(st))$chisq 0.832814193865847, expected 1.09285714285714 +
    // 2.125 = 3.21785714285714 for group 1; trends (sum(s U))^2 / (s' V s) with s = 1:3 from
    // survdiff's obs - exp and var: 7.26939950381929, 2.05116279069768, pooled 0.730147329259168.
    const double time[] = {3, 5, 7, 2, 8, 12, 6, 4, 9, 15, 11, 1, 10, 14, 13, 5, 7, 9};
    const double status[] = {1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1};
    Data4 d;
    for (int i = 0; i < 18; ++i) {
        d.group.push_back(i % 3 + 1);
        d.time.push_back(time[i]);
        d.event.push_back(status[i]);
        d.stratum.push_back(i < 9 ? 1 : 2);
    }
    // A row in no stratum takes part in nothing.
    d.group.push_back(1);
    d.time.push_back(1);
    d.event.push_back(1);
    d.stratum.push_back(MissingValue);
    LogRankInput in = d.input();
    in.groupCount = 3;
    in.stratumCount = 2;
    in.trendScores = {0, 1, 2, 3};
    const std::vector<LogRankSection> s = ComputeLogRankTests(in);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_NEAR(s[0].chiSquare, 7.28061619729189, 1e-11);
    EXPECT_NEAR(s[2].chiSquare, 2.31914293769383, 1e-11);
    EXPECT_NEAR(s[0].trend, 7.26939950381929, 1e-11);
    EXPECT_NEAR(s[2].trend, 2.05116279069768, 1e-11);
    EXPECT_FALSE(s[0].pooled);
    ASSERT_TRUE(s[2].pooled);
    ASSERT_TRUE(s[3].pooled);
    EXPECT_NEAR(s[2].pooledChiSquare, 0.832814193865847, 1e-11);
    EXPECT_NEAR(s[2].pooledTrend, 0.730147329259168, 1e-11);
    EXPECT_NEAR(s[2].expectedTotal[1], 3.21785714285714, 1e-12);
    EXPECT_EQ(s[2].observedTotal[1], 4);
    // The Wilcoxon section repeats the log-rank totals; hazards once, no exact block.
    EXPECT_EQ(s[3].expectedTotal, s[2].expectedTotal);
    EXPECT_TRUE(s[2].hazards);
    EXPECT_FALSE(s[0].hazards);
    EXPECT_FALSE(s[3].hazards);
    EXPECT_EQ(s[2].pairs.size(), 3u);
    EXPECT_FALSE(s[2].exactBlock);
}

// Groups are scored in the order of their values, so that a trend test of numbered groups does
// not depend on the order of the rows: "2" comes before "10", which a text order would not give.
// Text groups keep the order in which they first appear.
TEST(LogRank, NumberedGroupsAreOrderedByValue) {
    struct Case {
        const char* what;
        std::vector<QString> labels;  // by category number, 0 unused
        std::vector<double> codes, groups;
        std::vector<double> wantCodes, wantGroups;
    };
    const Case cases[] = {
        {"numbers, first seen 10, 2, 1",
         {"", "10", "2", "1"},
         {0, 1, 2, 3},
         {0, 1, 2, 3, 1, MissingValue},
         {0, 3, 2, 1},
         {0, 3, 2, 1, 3, MissingValue}},
        {"a text label keeps the worksheet's order",
         {"", "b", "a", "3"},
         {0, 1, 2, 3},
         {0, 2, 1, 3},
         {0, 1, 2, 3},
         {0, 2, 1, 3}},
        // Only the labels of the groups met count: the unused category 3 is no number.
        {"decimals and negatives",
         {"", "0.5", "-1", "x", "1E1"},
         {0, 1, 2, 4},
         {0, 1, 2, 3},
         {0, 2, 1, 4},
         {0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> codes = c.codes, groups = c.groups;
        OrderGroupsByValue(codes, c.labels, groups);
        EXPECT_EQ(codes, c.wantCodes);
        EXPECT_EQ(groups, c.wantGroups);
    }
}

// flchain (R 4.2 survival, data(flchain)), groups flc.grp 1..10 first met as 10, 1, 10, 9, 6:
// scored by value. Log-rank: R 4.2, sd <- survdiff(Surv(futime, death) ~ flc.grp, flchain);
// oe <- sd$obs - sd$exp; s <- 1:10; sum(s * oe)^2 / (t(s) %*% sd$var %*% s) = 747.8472321195.
// Tarone-Ware: the same form with weights sqrt(n at risk) by hand in R = 768.3424290441.
Data4 FlchainByValue() {
    const std::vector<korvane::testing::CsvColumn> csv =
        korvane::testing::ReadCsvFixture(QStringLiteral("survival/flchain.csv"));
    Data4 d;
    if (csv.size() != 3) return d;
    std::vector<QString> labels(1);
    std::vector<double> codes(1, 0);
    for (size_t i = 0; i < csv[0].cells.size(); ++i) {
        const QString& label = csv[2].cells[i];
        auto at = std::find(labels.begin() + 1, labels.end(), label);
        if (at == labels.end()) {
            labels.push_back(label);
            codes.push_back(double(labels.size() - 1));
            at = labels.end() - 1;
        }
        d.group.push_back(double(at - labels.begin()));
        d.time.push_back(csv[0].cells[i].toDouble());
        d.event.push_back(csv[1].cells[i].toDouble());
        d.stratum.push_back(0);
    }
    OrderGroupsByValue(codes, labels, d.group);
    return d;
}

TEST(LogRank, TrendOfFlchainGroupsScoredByValue) {
    const Data4 d = FlchainByValue();
    ASSERT_EQ(d.group.size(), 7875u);
    LogRankInput in = d.input();
    in.groupCount = 10;
    in.trendScores = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    in.weighting = kTaroneWare;
    in.exact = false;
    const std::vector<LogRankSection> s = ComputeLogRankTests(in);
    ASSERT_EQ(s.size(), 2u);
    // The R figures are given to ten decimals.
    EXPECT_NEAR(s[0].trend, 747.8472321195, 1e-9);  // log-rank
    EXPECT_NEAR(s[1].trend, 768.3424290441, 1e-9);  // Tarone-Ware
    // Scores plus a common offset (calendar years, and far beyond) test the same trend: the
    // statistic is unchanged by a shift of the scores, which s' V s of the raw scores lost to
    // cancellation.
    for (const double offset : {2000.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        for (size_t g = 1; g < in.trendScores.size(); ++g) in.trendScores[g] = offset + double(g);
        const std::vector<LogRankSection> t = ComputeLogRankTests(in);
        ASSERT_EQ(t.size(), 2u);
        EXPECT_NEAR(t[0].trend, 747.8472321195, 1e-9);
        EXPECT_NEAR(t[1].trend, 768.3424290441, 1e-9);
    }
}

using LogRankRun = AnalysisTest;

TEST_F(LogRankRun, FlchainTrendFromTheWindowScoresGroupsByValue) {
    launch::ScopedScriptedOptions options;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);  // confidence level
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(2)->setChecked(true); });  // Tarone-Ware
    const std::vector<korvane::testing::CsvColumn> csv =
        korvane::testing::ReadCsvFixture(QStringLiteral("survival/flchain.csv"));
    ASSERT_EQ(csv.size(), 3u);
    NewBook({{"futime", csv[0].cells}, {"death", csv[1].cells}, {"flc.grp", csv[2].cells}});
    const int32_t last = int32_t(csv[0].cells.size()) + 1;
    Select(Columns({3}, last));
    Select(Columns({1}, last));
    Select(Columns({2}, last));
    CancelSelection();                             // no strata
    AnswerMessage(platform::dialogs::kResultYes);  // scores 1, 2, 3 ...
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    RunLogRankTests(140603);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Figures as in TrendOfFlchainGroupsScoredByValue; group 1 is flc.grp = 1.
    const QString text = ReportText();
    ExpectTextHolds(
        text, {"1 (flc.grp = 1)	", "10 (flc.grp = 10)	", "Chi-square for trend = 747.847232",
               "Chi-square for trend = 768.342429"});
    EXPECT_LT(text.indexOf(QStringLiteral("1 (flc.grp = 1)")),
              text.indexOf(QStringLiteral("2 (flc.grp = 2)")));
}

// Typed scores: each prompt names its group, the groups in the order of their values.
TEST_F(LogRankRun, TypedScoresArePromptedWithTheGroupsName) {
    launch::ScopedScriptedOptions options;
    platform::dialogs::ScopedScriptedInput inputs;
    // Own case: R 4.2, g <- c(10, 2, 1, 10, 2, 1, 10, 2, 1, 10, 2, 1); t <- c(5, 3, 9, 2, 8,
    // 12, 4, 6, 11, 1, 7, 10); s <- c(1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 1, 0); sd <- survdiff(Surv(t,
    // s) ~ factor(g)) (levels 1, 2, 10); with w <- c(0, 1, 5): sum(w * (sd$obs - sd$exp))^2 /
    // (t(w) %*% sd$var %*% w) = 11.683147205994.
    const char* g[] = {"10", "2", "1", "10", "2", "1", "10", "2", "1", "10", "2", "1"};
    const char* t[] = {"5", "3", "9", "2", "8", "12", "4", "6", "11", "1", "7", "10"};
    const char* e[] = {"1", "1", "0", "1", "1", "1", "1", "0", "1", "1", "1", "0"};
    std::vector<QString> gc, tc, ec;
    for (int i = 0; i < 12; ++i) {
        gc.push_back(QString::fromLatin1(g[i]));
        tc.push_back(QString::fromLatin1(t[i]));
        ec.push_back(QString::fromLatin1(e[i]));
    }
    NewBook({{"Dose", gc}, {"time", tc}, {"status", ec}});
    Select(Columns({1}, 13));
    Select(Columns({2}, 13));
    Select(Columns({3}, 13));
    CancelSelection();
    AnswerMessage(platform::dialogs::kResultNo);
    for (const char* score : {"0", "1", "5"}) inputs->Queue(QString::fromLatin1(score));
    ChooseReport(QStringLiteral("New Report"));
    RunLogRankTests(140603);
    std::vector<QString> prompts;
    for (const auto& shown : inputs->Shown()) prompts.push_back(shown.prompt);
    EXPECT_EQ(prompts, (std::vector<QString>{"Score/weight for group 1 (Dose = 1)",
                                             "Score/weight for group 2 (Dose = 2)",
                                             "Score/weight for group 3 (Dose = 10)"}));
    ExpectTextHolds(ReportText(), {"1 (Dose = 1)	", "Chi-square for trend = 11.683147"});
}

TEST_F(LogRankRun, WeightingComesFromThisDialogsButtonsOnly) {
    launch::OptForm& form = launch::TheOptForm();
    struct Case {
        int set;  // the option button left set, -1 for none
        int32_t weighting;
    };
    // A button beyond the three (left by another dialog) gives the first weighting.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 2}, {2, 3}, {3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        for (int i = 0; i < 4; ++i) {
            form.Opt(i)->setAutoExclusive(false);
            form.Opt(i)->setChecked(i == c.set);
            form.Opt(i)->setAutoExclusive(true);
        }
        EXPECT_EQ(SelectedWilcoxonWeighting(), c.weighting);
    }
}

TEST_F(LogRankRun, ReportOfTwoGroups) {
    RegisterSurvivalRoutines();
    ASSERT_TRUE(worksheet::IsMenuRoutineRegistered("RunLogRankTests"));
    launch::ScopedScriptedOptions options;
    // The confidence prompt, then Gehan-Breslow.
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    std::vector<QString> t, e, g;
    for (const auto& r : AmlData()) {
        t.push_back(QString::number(r.time));
        e.push_back(QString::number(r.status));
        g.push_back(r.maintained == 1 ? QStringLiteral("Maintained")
                                      : QStringLiteral("Nonmaintained"));
    }
    NewBook({{"Arm", g}, {"time", t}, {"status", e}});
    Select(Columns({1}, 24));
    Select(Columns({2}, 24));
    Select(Columns({3}, 24));
    CancelSelection();  // no strata
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunLogRankTests", worksheet::MenuCall{140603, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // Figures as in TwoGroupsAgainstR.
    ExpectTextHolds(text, {"Log-rank (Peto)", "1 (Arm = Maintained)\t7\t10.689336\t0.654858",
                           "Chi-square = 3.396389 (df = 1)", "Generalised Wilcoxon (Gehan-Breslow)",
                           "Chi-square = 2.723312 (df = 1)", "Group 1 vs. Group 2\t0.435223",
                           "hazard ratio = 0.3978", "two sided P = 0.0808"});
    // The table of observed and expected events, with its heading, is the log-rank section's
    // alone: the Wilcoxon section goes from its title to the rank statistic.
    EXPECT_EQ(text.count(QStringLiteral("Observed/Expected")), 1);
    const qsizetype wilcoxon = text.indexOf(QStringLiteral("Generalised Wilcoxon (Gehan-Breslow)"));
    ASSERT_GE(wilcoxon, 0);
    EXPECT_LT(text.indexOf(QStringLiteral("Observed/Expected")), wilcoxon);
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140603);
}

TEST_F(LogRankRun, ReportOfThreeGroupsInTwoStrata) {
    launch::ScopedScriptedOptions options;
    const char* time[] = {"3",  "5",  "7", "2",  "8",  "12", "6", "4", "9",
                          "15", "11", "1", "10", "14", "13", "5", "7", "9"};
    const char* status[] = {"1", "1", "0", "1", "1", "0", "1", "1", "1",
                            "0", "1", "1", "0", "1", "1", "1", "0", "1"};
    std::vector<QString> g, t, e, st;
    for (int i = 0; i < 18; ++i) {
        g.push_back(QStringLiteral("arm%1").arg(i % 3 + 1));
        t.push_back(QString::fromLatin1(time[i]));
        e.push_back(QString::fromLatin1(status[i]));
        st.push_back(i < 9 ? QStringLiteral("early") : QStringLiteral("late"));
    }
    NewBook({{"Arm", g}, {"time", t}, {"status", e}, {"Site", st}});
    for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, 19));
    AnswerMessage(platform::dialogs::kResultYes);  // scores 1, 2, 3
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    RunLogRankTests(140603);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Figures as in StrataPooledAndTrend.
    ExpectTextHolds(
        ReportText(),
        {"Log-rank (Peto) * [STRATUM 1 of 2: Site=early]", "Chi-square = 7.280616 (df = 2)",
         "Chi-square for trend = 7.2694", "Log-rank (Peto) * [STRATUM 2 of 2: Site=late]",
         "Pooled over strata: Log-rank (Peto)", "Pooled chi-square = 0.832814 (df = 2)",
         "Pooled chi-square for trend = 0.730147", "1\t4\t3.217857", "Group 2 vs. Group 3"});
}

TEST_F(LogRankRun, ASectionWithoutEventsSaysSoBesideItsStar) {
    launch::ScopedScriptedOptions options;
    // Nothing to weigh without events: R's survdiff(Surv(t, e) ~ g) prints observed and
    // expected 0 and chisq 0 on -1 degrees of freedom with p = NA; here the chi-square is "*".
    const QString none = QStringLiteral("Chi-square = * (df = 1) ") + kNoEventsNote;
    struct Case {
        const char* name;
        std::vector<QString> status, site;  // no site: no strata
        qsizetype notes;
        QString notedAfter;  // every note stands after this text
    };
    const Case cases[] = {
        {"every event censored",
         {"0", "0", "0", "0", "0", "0", "0", "0"},
         {},
         2,
         "Log-rank (Peto)"},
        // The early stratum has events and a P value; only the late one's sections say it.
        {"a stratum without events",
         {"1", "1", "0", "1", "0", "0", "0", "0"},
         {"early", "early", "early", "early", "late", "late", "late", "late"},
         2,
         "[STRATUM 2 of 2: Site=late]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> g, t;
        for (int i = 1; i <= 8; ++i) {
            g.push_back(i % 2 ? QStringLiteral("A") : QStringLiteral("B"));
            t.push_back(QString::number(i));
        }
        std::vector<analyses::testing::SheetColumn> columns = {
            {"Arm", g}, {"time", t}, {"status", c.status}};
        if (!c.site.empty()) columns.push_back({"Site", c.site});
        NewBook(columns);
        for (int32_t col = 1; col <= 3; ++col) Select(Columns({col}, 9));
        if (c.site.empty())
            CancelSelection();
        else
            Select(Columns({4}, 9));
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        report::TemplateChecker check;
        RunLogRankTests(140603);
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        const QString text = ReportText(slot);
        EXPECT_EQ(text.count(none), c.notes) << text.toStdString();
        EXPECT_GT(text.indexOf(none), text.indexOf(c.notedAfter)) << text.toStdString();
        if (!c.site.empty()) {
            ExpectTextHolds(text, {"[STRATUM 1 of 2: Site=early]"});
            EXPECT_FALSE(text.left(text.indexOf(c.notedAfter)).contains(kNoEventsNote));
        }
    }
}

// Event values above 1 are read as numbers of events, and the report says so with the count
// of such rows, as Kaplan-Meier's does. R 4.2 on the rows split into single events: g <-
// c("A", "A", "A", "B", "B", "B"); t <- 1:6; e <- c(2, 1, 0, 1, 3, 0); r <- rep(1:6, pmax(e,
// 1)); survdiff(Surv(t[r], pmin(e[r], 1)) ~ g[r]): chisq 5.2376237624, expected 1.174603.
TEST_F(LogRankRun, EventCountsAboveOneAreNoted) {
    launch::ScopedScriptedOptions options;
    NewBook({{"Arm", {"A", "A", "A", "B", "B", "B"}},
             {"T", {"1", "2", "3", "4", "5", "6"}},
             {"dead", {"2", "1", "0", "1", "3", "0"}}});
    Select(Columns({1}, 7));
    Select(Columns({2}, 7));
    Select(Columns({3}, 7));
    CancelSelection();  // no strata
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    RunLogRankTests(140603);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    ExpectTextHolds(text, {"Note: the event column \"dead\" holds values other than 0 and 1 (2 "
                           "rows): values above 1 are read as numbers of events.",
                           "1 (Arm = A)\t3\t1.174603", "Chi-square = 5.237624 (df = 1)"});
}

TEST_F(LogRankRun, EventCountPastMemoryIsRefused) {
    launch::ScopedScriptedOptions options;
    NewBook({{"Arm", {"one", "two"}}, {"T", {"4", "5"}}, {"E", {"1", "1e12"}}});
    Select(Columns({1}, 3));
    Select(Columns({2}, 3));
    Select(Columns({3}, 3));
    CancelSelection();  // no strata
    RunLogRankTests(140603);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(), kTooManyEventRows);
    EXPECT_EQ(OpenReports(), 0);
}

TEST(LogRankTemplate, FileIsWellFormed) {
    const QStringList problems = report::TemplateFileProblems(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/logrank.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::analyses::survival

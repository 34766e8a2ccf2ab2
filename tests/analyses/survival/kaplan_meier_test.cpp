// kaplan_meier_test.cpp: the product-limit estimates against R's survfit, the median, the
// restricted mean and its edge cases, the data selection's expansion of event counts, and the
// command run end to end into a report, the worksheet and five graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "analyses/survival/kaplan_meier_computation.h"
#include "analyses/survival/kaplan_meier_window.h"
#include "analyses/survival/survival_routines.h"
#include "graphics/graph_state.h"
#include "launch/option_form.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/analyses/survival/survival_test_support.h"
#include "tests/support/recording_canvases.h"
#include "tests/support/test_values.h"
#include "worksheet/cell_access.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::survival {
namespace {

using analyses::testing::AnalysisTest;
using korvane::testing::kZ95;
using korvane::testing::M;
using testing::AmlData;

struct Columns3 {
    std::vector<double> group, time, event;
    int32_t n = 0;
};

Columns3 Aml() {
    Columns3 c;
    c.group.push_back(0);
    c.time.push_back(0);
    c.event.push_back(0);
    for (const auto& r : AmlData()) {
        c.group.push_back(r.maintained);
        c.time.push_back(r.time);
        c.event.push_back(r.status);
    }
    c.n = int32_t(AmlData().size());
    return c;
}

ProductLimitTable TableOf(const std::vector<double>& times, const std::vector<double>& events) {
    Columns3 c;
    c.group.assign(times.size() + 1, 1);
    c.time.push_back(0);
    c.event.push_back(0);
    c.time.insert(c.time.end(), times.begin(), times.end());
    c.event.insert(c.event.end(), events.begin(), events.end());
    return SortSurvivalTimes(SortSurvivalRecords(c.group, c.time, c.event, int32_t(times.size())),
                             1);
}

TEST(KaplanMeier, EstimatesAgreeWithSurvfit) {
    // R 4.2, survival 3.x: s <- summary(survfit(Surv(time, status) ~ x, data = aml,
    //   conf.type = "log-log"), censored = TRUE); columns time, n.risk, n.event, n.censor,
    //   surv, std.err, lower, upper; H = -log(surv).
    struct Row {
        double t;
        int n, d, c;
        double S, se, lower, upper, H;
    };
    const std::vector<Row> maintained = {
        {9, 11, 1, 0, 0.9090909090909091, 0.0866784172041448, 0.50808020576992974,
         0.986673822667823, 0.0953101798043249},
        {13, 10, 1, 1, 0.8181818181818181, 0.1162912998303329, 0.44742861468218142,
         0.951162228582492, 0.2006706954621512},
        {18, 8, 1, 0, 0.7159090909090908, 0.1396649705572278, 0.35019038590793838,
         0.899023974191053, 0.3342020880866739},
        {23, 7, 1, 0, 0.6136363636363635, 0.1526323310273120, 0.26575204000128611,
         0.835299243250221, 0.4883527679139322},
        {28, 6, 0, 1, 0.6136363636363635, 0.1526323310273120, 0.26575204000128611,
         0.835299243250221, 0.4883527679139322},
        {31, 5, 1, 0, 0.4909090909090909, 0.1641932672211358, 0.16733090977685081,
         0.753399790370811, 0.7114963192281419},
        {34, 4, 1, 0, 0.3681818181818182, 0.1626688858270948, 0.09282957493698518,
         0.657040832398164, 0.9991783916799228},
        {45, 3, 0, 1, 0.3681818181818182, 0.1626688858270948, 0.09282957493698518,
         0.657040832398164, 0.9991783916799228},
        {48, 2, 1, 0, 0.1840909090909091, 0.1534927457862937, 0.01173848012318960,
         0.525014842726641, 1.6923255722398680},
        {161, 1, 0, 1, 0.1840909090909091, 0.1534927457862937, 0.01173848012318960,
         0.525014842726641, 1.6923255722398680},
    };
    const std::vector<Row> nonmaintained = {
        {5, 12, 2, 0, 0.8333333333333334, 0.1075828707279838, 0.48171494219537886,
         0.955509365728065, 0.1823215567939546},
        {8, 10, 2, 0, 0.6666666666666667, 0.1360827634879544, 0.33701893254140197,
         0.859711799084440, 0.4054651081081643},
        {12, 8, 1, 0, 0.5833333333333334, 0.1423187606383278, 0.27013892408549733,
         0.800940192333387, 0.5389965007326869},
        {16, 7, 0, 1, 0.5833333333333334, 0.1423187606383278, 0.27013892408549733,
         0.800940192333387, 0.5389965007326869},
        {23, 6, 1, 0, 0.4861111111111112, 0.1481300625534829, 0.19187661961872829,
         0.729671569779485, 0.7213180575266416},
        {27, 5, 1, 0, 0.3888888888888890, 0.1469861839480328, 0.12627201219539366,
         0.649817408289315, 0.9444616088408512},
        {30, 4, 1, 0, 0.2916666666666667, 0.1387151691349874, 0.07240160890777184,
         0.560886052671409, 1.2321436812926321},
        {33, 3, 1, 0, 0.1944444444444445, 0.1218745053804462, 0.03119864293121194,
         0.461429476238114, 1.6376087894007965},
        {43, 2, 1, 0, 0.0972222222222222, 0.0918663649675205, 0.00574630569586383,
         0.348903861110750, 2.3307559699607419},
        // Everyone left dies: no variance, no hazard, no limits (R: NaN, NA, Inf).
        {45, 1, 1, 0, 0, M, M, M, M},
    };
    const Columns3 c = Aml();
    const std::vector<SurvivalRecord> sorted = SortSurvivalRecords(c.group, c.time, c.event, c.n);
    const std::vector<Row>* expected[2] = {&maintained, &nonmaintained};
    for (int32_t g = 1; g <= 2; ++g) {
        SCOPED_TRACE(g);
        const ProductLimitTable tb = SortSurvivalTimes(sorted, g);
        const std::vector<Row>& rows = *expected[g - 1];
        ASSERT_EQ(tb.K, int32_t(rows.size()));
        std::vector<double> lower, upper;
        LogLogSurvivalLimits(tb, kZ95, lower, upper);
        for (size_t k = 1; k <= rows.size(); ++k) {
            const Row& r = rows[k - 1];
            SCOPED_TRACE(r.t);
            EXPECT_EQ(tb.t[k], r.t);
            EXPECT_EQ(tb.n[k], r.n);
            EXPECT_EQ(tb.d[k], r.d);
            EXPECT_EQ(tb.c[k], r.c);
            EXPECT_NEAR(tb.S[k], r.S, 1e-14);
            auto near = [](double got, double want) {
                if (want == M)
                    EXPECT_EQ(got, M);
                else
                    EXPECT_NEAR(got, want, 1e-13);
            };
            near(tb.VarS[k] == M ? M : std::sqrt(tb.VarS[k]), r.se);
            near(tb.H[k], r.H);
            near(lower[k], r.lower);
            near(upper[k], r.upper);
        }
        EXPECT_EQ(tb.n[size_t(tb.K) + 1], 0);
    }
}

TEST(KaplanMeier, MedianAndRestrictedMean) {
    const Columns3 c = Aml();
    const std::vector<SurvivalRecord> sorted = SortSurvivalRecords(c.group, c.time, c.event, c.n);
    // R: summary(survfit(...), rmean = "individual")$table: median 31 and 23, rmean
    // 52.6454545454545 and 22.7083333333333, se(rmean) 19.8286027955626 and 4.18094198103315,
    // the latter times sqrt(D / (D - 1)) for D = 7 and 11 deaths: 21.4173388549611 and
    // 4.38500894339361.
    struct Case {
        double median, mean, se;
        bool limited;
        double tK, tJ;
    };
    const Case cases[2] = {{31, 52.6454545454545, 21.4173388549611, true, 161, 48},
                           {23, 22.7083333333333, 4.38500894339361, false, M, M}};
    for (int32_t g = 1; g <= 2; ++g) {
        SCOPED_TRACE(g);
        const Case& e = cases[g - 1];
        const KaplanMeierSummary s =
            SummariseProductLimit(SortSurvivalTimes(sorted, g), 0.95, kZ95);
        EXPECT_EQ(s.median, e.median);
        EXPECT_NEAR(s.mean, e.mean, 1e-12);
        EXPECT_NEAR(s.meanLower, e.mean - kZ95 * e.se, 1e-11);
        EXPECT_NEAR(s.meanUpper, e.mean + kZ95 * e.se, 1e-11);
        EXPECT_EQ(s.limited, e.limited);
        if (e.limited) {
            EXPECT_EQ(s.limitTime, e.tK);
            EXPECT_EQ(s.lastDeathTime, e.tJ);
        }
    }
}

TEST(KaplanMeier, EdgeCasesOfTheSummary) {
    struct Case {
        const char* name;
        std::vector<double> times, events;
        double mean, meanLower;
        bool limited;
        double median;
    };
    const Case cases[] = {
        // Deaths tied with censorings at the last death time still count: the area is
        // 1 + 0.8 + 0.6 + 0.4 (by hand).
        {"death tied with a censoring", {1, 2, 3, 3, 4}, {1, 1, 1, 0, 0}, 2.8, 0, true, 3},
        // No death: the area under S = 1, without limits.
        {"no death", {2, 5, 7}, {0, 0, 0}, 7, M, false, M},
        // One death: no limits (D = 1).
        {"one death", {2, 5, 7}, {0, 1, 0}, 2 + 3 + 2 * 0.5, M, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KaplanMeierSummary s = SummariseProductLimit(TableOf(c.times, c.events), 0.95, kZ95);
        EXPECT_NEAR(s.mean, c.mean, 1e-14);
        if (c.meanLower == M) {
            EXPECT_EQ(s.meanLower, M);
            EXPECT_EQ(s.meanUpper, M);
        }
        EXPECT_EQ(s.limited, c.limited);
        EXPECT_EQ(s.median, c.median);
    }
    // The intervals of the median. Survival never falls to one half (S = 0.75 after the one
    // death of four, Greenwood SE 0.75 sqrt(1/12) = 0.2165): no median and no approximate
    // interval, every time inside the test-based band, so its lower end is the first time and
    // its upper end "*". Two subjects dying together take S from 1 to 0 at once: no time is
    // inside the band, which reads "-infinity" to "infinity" (by hand).
    struct Band {
        const char* name;
        std::vector<double> times, events;
        BoundKind lowerKind, upperKind;
        double lower;
    };
    const Band bands[] = {
        {"never below one half",
         {1, 2, 3, 4},
         {1, 0, 0, 0},
         BoundKind::Value,
         BoundKind::Missing,
         1},
        {"a jump across the band", {1, 1}, {1, 1}, BoundKind::Infinite, BoundKind::Infinite, M},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.name);
        const KaplanMeierSummary s = SummariseProductLimit(TableOf(b.times, b.events), 0.95, kZ95);
        EXPECT_EQ(s.approxLower, M);
        EXPECT_EQ(s.approxUpper, M);
        EXPECT_EQ(s.testLowerKind, b.lowerKind);
        EXPECT_EQ(s.testUpperKind, b.upperKind);
        if (b.lowerKind == BoundKind::Value) {
            EXPECT_EQ(s.testLower, b.lower);
        }
    }

    // Ten subjects, deaths at 1 and 2: S = 0.8, SE(S) = 0.8 sqrt(1/90 + 1/72) = 0.126491106406735
    // and the log-log limits 0.8^exp(+-z sqrt(V)), V = 0.025 / log(0.8)^2 (by hand, R:
    // V <- 0.025 / log(0.8)^2; 0.8^exp(qnorm(0.975) * sqrt(V)) = 0.408690781633404 and
    // 0.8^exp(-qnorm(0.975) * sqrt(V)) = 0.945872645838912).
    const ProductLimitTable tb =
        TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(std::sqrt(tb.VarS[2]), 0.126491106406735, 1e-14);
    std::vector<double> lower, upper;
    LogLogSurvivalLimits(tb, kZ95, lower, upper);
    EXPECT_NEAR(lower[2], 0.408690781633404, 1e-14);
    EXPECT_NEAR(upper[2], 0.945872645838912, 1e-14);
    // A censoring-only first time: S = 1, no log-log limits.
    EXPECT_EQ(TableOf({1, 2}, {0, 1}).S[1], 1);
}

TEST(KaplanMeier, MedianAndItsLimitsWhereTheCurveMeetsAFraction) {
    // R 4.2, survival 3.4: survfit(Surv(time, status) ~ sex, data = lung, conf.type =
    // "plain"): median 270 (212 to 306) for the men, 426 (345 to 524) for the women. The plain
    // interval of S still covers one half at 303 and 520 (upper limits 0.5087658, 0.5127304),
    // so each upper limit is the next distinct time.
    std::vector<double> groups{0}, times{0}, events{0};
    for (const auto& r : testing::LungData()) {
        groups.push_back(r.sex);
        times.push_back(r.time);
        events.push_back(r.status);
    }
    const std::vector<SurvivalRecord> lung =
        SortSurvivalRecords(groups, times, events, int32_t(testing::LungData().size()));
    struct Case {
        const char* name;
        ProductLimitTable table;
        double median, lower, upper;  // upper M: the band is not left ("infinity")
        double approxLower, approxUpper;
    };
    const Case cases[] = {
        {"lung, men", SortSurvivalTimes(lung, 1), 270, 212, 306, -1, -1},
        {"lung, women", SortSurvivalTimes(lung, 2), 426, 345, 524, -1, -1},
        // Ten subjects, S = 0.8 x 0.75 x 5/6 = 0.5 at t = 3, 0.50000000000000011 in floating
        // point, and held there to the end. R (conf.type = "plain"): median 3, lower limit 2,
        // upper limit NA.
        {"one half reached in rounding",
         TableOf({1, 1, 2, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}), 3, 2, M, -1, -1},
        // S = 0.9 x 0.5 = 0.45 exactly at t = 3, above 0.5 - 0.05 in floating point: the band
        // 0.45 to 0.55 reaches from t = 2 to t = 3. R: survfit's S and std.err in the slope
        // formula: 3 -+ z sqrt(VarS) / 0.45 = 2.17360662359392 to 3.82639337640608; plain
        // limits 3 to NA.
        {"band edge 0.45", TableOf({1, 2, 2, 2, 3, 3, 3, 4, 5, 6}, {1, 0, 0, 0, 1, 1, 1, 0, 0, 0}),
         3, 3, M, 2.17360662359392, 3.82639337640608},
        // S = 11/12 x 9/10 x 6/9 = 0.55 at t = 5, 0.54999999999999993 in floating point: the
        // band reaches from t = 5 to t = 7. R as above: 2.78578219922698 to 9.21421780077302;
        // plain limits 5 to NA.
        {"band edge 0.55",
         TableOf({1, 2, 3, 5, 5, 5, 6, 7, 8, 8, 8, 8}, {1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0}), 6, 5,
         M, 2.78578219922698, 9.21421780077302},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KaplanMeierSummary s = SummariseProductLimit(c.table, 0.95, kZ95);
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.testLowerKind, BoundKind::Value);
        EXPECT_EQ(s.testLower, c.lower);
        if (c.upper == M) {
            EXPECT_EQ(s.testUpperKind, BoundKind::Infinite);
        } else {
            EXPECT_EQ(s.testUpperKind, BoundKind::Value);
            EXPECT_EQ(s.testUpper, c.upper);
        }
        if (c.approxLower != -1) {
            EXPECT_NEAR(s.approxLower, c.approxLower, 1e-12);
            EXPECT_NEAR(s.approxUpper, c.approxUpper, 1e-12);
        }
    }
}

TEST(KaplanMeier, ApproximateMedianIntervalStopsAtZero) {
    // Deaths at 1, 15, 16, 50 and 70, one censored at 60: median 16, the band 0.45 to 0.55
    // from t = 15 to t = 50, so the slope is shallow and median -+ z SE reaches below 0.
    // R 4.2.2, survival 3.4: f <- survfit(Surv(t, d) ~ 1); SE(S) = f$std.err * f$surv at 16;
    // slope (S(15) - S(50)) / (50 - 15); 16 -+ qnorm(0.975) SE(S) / slope =
    // -26.0079771681089 to 58.0079771681089. A survival time is never negative: 0 to 58.00798.
    const KaplanMeierSummary s =
        SummariseProductLimit(TableOf({1, 15, 16, 50, 60, 70}, {1, 1, 1, 1, 0, 1}), 0.95, kZ95);
    EXPECT_EQ(s.median, 16);
    EXPECT_EQ(s.approxLower, 0);
    EXPECT_NEAR(s.approxUpper, 58.0079771681089, 1e-12);
}

using KaplanMeierRun = AnalysisTest;

TEST_F(KaplanMeierRun, SelectionExpandsEventCountsAndRefusesTooMany) {
    NewBook({{"T", {"4", "6", "7", "9"}},
             {"E", {"3", "0", "", "1"}},
             {"Arm", {"beta", "alpha", "", "beta"}}});
    Select(Columns({1}, 5));
    Select(Columns({2}, 5));
    Select(Columns({3}, 5));
    int32_t G = 0;
    QString title;
    std::vector<double> codes(2, 0);
    std::vector<QString> labels(2);
    ASSERT_TRUE(SelectKaplanMeierData(G, title, codes, labels));
    const worksheet::AnalysisData& d = worksheet::analysisData();
    EXPECT_EQ(G, 2);
    EXPECT_EQ(title, "Arm");
    // The count of 3 gives three rows with event 1; a missing group and a missing event stay
    // missing. (A negative or fractional event value is refused: see the started program's
    // survival tests.)
    const std::vector<double> group = {0, 1, 1, 1, 2, M, 1};
    const std::vector<double> time = {0, 4, 4, 4, 6, 7, 9};
    const std::vector<double> event = {0, 1, 1, 1, 0, M, 1};
    EXPECT_EQ(d.ColumnRecords[0].N, 6);
    EXPECT_EQ(d.DataMatrix[0], group);
    EXPECT_EQ(d.DataMatrix[1], time);
    EXPECT_EQ(d.DataMatrix[2], event);
    EXPECT_EQ(labels[size_t(codes[1])], "beta");
    EXPECT_EQ(labels[size_t(codes[2])], "alpha");

    // A count past what memory allows is refused before anything is allocated.
    ActivateBook();
    NewBook({{"T", {"4"}}, {"E", {"1e12"}}});
    Select(Columns({1}, 2));
    Select(Columns({2}, 2));
    EXPECT_FALSE(SelectKaplanMeierData(G, title, codes, labels));
    EXPECT_EQ(MessagePrompts().back(), kTooManyEventRows);
}

TEST_F(KaplanMeierRun, ReportWorksheetAndPlots) {
    RegisterSurvivalRoutines();
    ASSERT_TRUE(worksheet::IsMenuRoutineRegistered("RunKaplanMeier"));
    launch::ScopedScriptedOptions options;
    std::vector<QString> t, e, g;
    for (const auto& r : AmlData()) {
        t.push_back(QString::number(r.time));
        e.push_back(QString::number(r.status));
        g.push_back(r.maintained == 1 ? QStringLiteral("Maintained")
                                      : QStringLiteral("Nonmaintained"));
    }
    platform::grid::Workbook& book = NewBook({{"time", t}, {"status", e}, {"Arm", g}});
    Select(Columns({1}, 24));
    Select(Columns({2}, 24));
    Select(Columns({3}, 24));
    AnswerMessage(platform::dialogs::kResultYes);
    resultChooser->answers = {"New Sheet in Book 1"};
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunKaplanMeier", worksheet::MenuCall{140601, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // Figures as in EstimatesAgreeWithSurvfit and MedianAndRestrictedMean.
    ExpectTextHolds(text,
                    {"Arm = Maintained", "Arm = Nonmaintained",
                     "9\t11\t1\t0\t0.909091\t0.0866784\t0.0953102\t0.0953463",
                     "45\t1\t1\t0\t0\t*\tinfinity\t*", "Median survival time = 31",
                     "Median survival time = 23", "[limit: 161 on 48] = 52.645455", "= 22.708333"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140601);
    // Five graphs follow the text.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 5);
    // The worksheet: ten columns per group after one empty column; the tied records at 13 share
    // the estimates, with their own event codes; log-log limits as in EstimatesAgreeWithSurvfit.
    platform::grid::Workbook* out = &book;
    ASSERT_EQ(out->sheetCount(), 2);
    out->setCurrentSheet(1);
    EXPECT_EQ(out->current().textAt(1, 1), "Time (group 1)");
    EXPECT_EQ(out->current().textAt(1, 5), "95% LCI S (group 1)");
    EXPECT_EQ(out->current().textAt(1, 12), "Time (group 2)");
    EXPECT_EQ(worksheet::ReadCellNumber(*out, 3, 1), 13);
    EXPECT_EQ(worksheet::ReadCellNumber(*out, 4, 1), 13);
    EXPECT_EQ(out->formattedText(3, 2).toInt() + out->formattedText(4, 2).toInt(), 1);
    EXPECT_NEAR(worksheet::ReadCellNumber(*out, 4, 5), 0.44742861468218142, 1e-12);
    EXPECT_NEAR(worksheet::ReadCellNumber(*out, 4, 6), 0.951162228582492, 1e-12);
    // The last record of group 2 empties the risk set: its S limits and hazard columns are "*".
    EXPECT_EQ(out->formattedText(13, 16), "*");
    EXPECT_EQ(out->formattedText(13, 18), "*");
    EXPECT_EQ(worksheet::ReadCellNumber(*out, 14, 12), MissingValue);
}

// The tick labels of a recorded graph as numbers: those under the X axis and those left of
// the Y axis, where the graph kit places them.
struct DrawnAxes {
    QString title;
    std::vector<double> x, y;
};

DrawnAxes AxesOf(const graphics::RecordingGraphCanvas& c) {
    const graphics::GraphState& g = graphics::Graph();
    DrawnAxes a;
    for (const platform::metafile::WmfPrimitive& p : c.primitives()) {
        if (p.kind != platform::metafile::WmfPrimitive::Kind::Text) continue;
        if (a.title.isEmpty()) a.title = p.text;
        bool number = false;
        const double v = p.text.toDouble(&number);
        if (!number) continue;
        const QPoint at = p.points.at(0);
        if (at.y() == c.height() - (g.PlotBottom - 12))
            a.x.push_back(v);
        else if (at.x() == g.PlotLeft - 15)
            a.y.push_back(v);
    }
    return a;
}

// Labels that span [lo, hi] and reach past it by no more than the data's own span (1 for a
// single value): an axis scaled from the data, not from empty limits.
void ExpectAxisOver(const std::vector<double>& labels, double lo, double hi, const char* axis) {
    SCOPED_TRACE(axis);
    ASSERT_GE(labels.size(), 2u);
    const auto [first, last] = std::minmax_element(labels.begin(), labels.end());
    const double slack = std::max(hi - lo, 1.0);
    EXPECT_LT(*first, *last);
    EXPECT_LE(*first, lo);
    EXPECT_GE(*last, hi);
    EXPECT_GE(*first, lo - slack);
    EXPECT_LE(*last, hi + slack);
}

TEST_F(KaplanMeierRun, PlotsWithNothingToDrawAreLeftOutWithTheReason) {
    RegisterSurvivalRoutines();
    launch::ScopedScriptedOptions options;
    korvane::testing::RecordedCanvases canvases;
    korvane::testing::RecordGraphCanvases(canvases);
    struct Graph {
        const char* title;
        double xLo, xHi, yLo, yHi;  // the range of the points drawn
    };
    struct Case {
        const char* name;
        std::vector<QString> events;
        std::vector<Graph> graphs;
        std::vector<QString> notes;
    };
    // Times 1 to 10, group 1 the odd times. R: survfit(Surv(t, e) ~ g): with events at 1, 3, 5
    // and 7 group 1 has S = 0.8, 0.6, 0.4, 0.2, 0.2 at 1, 3, 5, 7, 9; group 0 (no events)
    // S = 1 throughout, so H = 0: no point on the log hazard or lognormal plot. log(-log(S)) from
    // -1.49993998675952 to 0.475884995327111, qnorm(S) from -0.841621233572914 to
    // 0.841621233572914, -log(S) / t at most 0.2299197017763, log(9) = 2.19722457733622.
    const double lnMax = 2.19722457733622;
    const Case cases[] = {
        {"every event censored",
         {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
         {{"Survival Plot (PL estimates)", 1, 10, 0, 1},
          {"Hazard Plot", 1, 10, 0, 0},
          {"Hazard Rate Plot", 1, 10, 0, 0}},
         {"Log Hazard Plot not drawn: there are no events.",
          "Lognormal Survival Plot not drawn: there are no events."}},
        {"one group without events",
         {"1", "0", "1", "0", "1", "0", "1", "0", "0", "0"},
         {{"Survival Plot (PL estimates)", 1, 10, 0, 1},
          {"Hazard Plot", 1, 10, 0, 1.6094379124341},
          {"Log Hazard Plot", 0, lnMax, -1.49993998675952, 0.475884995327111},
          {"Lognormal Survival Plot", 0, lnMax, -0.841621233572914, 0.841621233572914},
          {"Hazard Rate Plot", 1, 10, 0, 0.2299197017763}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        canvases.clear();
        std::vector<QString> t, g;
        for (int i = 1; i <= 10; ++i) {
            t.push_back(QString::number(i));
            g.push_back(QString::number(i % 2));
        }
        NewBook({{"time", t}, {"status", c.events}, {"grp", g}});
        Select(Columns({1}, 11));
        Select(Columns({2}, 11));
        Select(Columns({3}, 11));
        AnswerMessage(platform::dialogs::kResultNo);
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        worksheet::CallMenuRoutine("RunKaplanMeier", worksheet::MenuCall{140601, 0});
        const QString text = ReportText(slot);
        ExpectTextHolds(text, {"Median survival time = can not estimate"});
        ExpectTextHolds(text, c.notes);
        if (c.notes.empty()) {
            EXPECT_FALSE(text.contains(QStringLiteral("not drawn"))) << text.toStdString();
        }
        EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), qsizetype(c.graphs.size()));
        ASSERT_EQ(canvases.size(), c.graphs.size());
        for (size_t i = 0; i < c.graphs.size(); ++i) {
            const Graph& e = c.graphs[i];
            SCOPED_TRACE(e.title);
            const DrawnAxes a = AxesOf(*canvases[i]);
            EXPECT_EQ(a.title, QString::fromLatin1(e.title));
            ExpectAxisOver(a.x, e.xLo, e.xHi, "X");
            ExpectAxisOver(a.y, e.yLo, e.yHi, "Y");
        }
    }
    graphics::SetGraphCanvasFactory({});
}

TEST(KaplanMeierTemplate, FileIsWellFormed) {
    const QStringList problems = report::TemplateFileProblems(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/kap_meir.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::analyses::survival

// incidence_rate_test.cpp: incidence rate differences and ratios against metafor, binom.test
// and a by-hand computation, the excluded strata, and the command run end to end in both
// modes.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/incidence_rate_computation.h"
#include "analyses/meta/incidence_rate_window.h"
#include "analyses/meta/meta_routines.h"
#include "launch/standard_messages.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;
using platform::runtime::MissingValue;

using korvane::testing::kZ95;

// One stratum per index across the four vectors: a1 cases in t1 person-time for the exposed, a0
// cases in t0 for the non-exposed. Brace lists fill them in this order.
struct Rates {
    std::vector<double> a1, t1, a0, t0;
};
// Holds what either pooling routine hands back. The vectors run by stratum in input order; -1 in
// loMissing or hiMissing marks a limit that could not be given.
struct Pooled {
    std::vector<double> est, w, wr, lo, hi, limitSE;
    std::vector<int32_t> loMissing, hiMissing;
    double fixed = 0, fixedLower = 0, fixedUpper = 0, fixedZ = 0, Q = 0, random = 0, randomZ = 0,
           randomLower = 0, randomUpper = 0, tau2 = 0;
    int32_t included = 0, status = 0;
};

// One call serves both routines because they take the same parameter list. The arguments go in as
// a1, a0, t1, t0, not in the order of Rates; mixing up the middle two would pass person-time as
// cases and still compile.
Pooled Pool(const Rates& r, bool ratio) {
    Pooled p;
    const size_t k = r.a1.size();
    for (auto* v : {&p.est, &p.w, &p.wr, &p.lo, &p.hi}) v->assign(k, 0);
    p.loMissing.assign(k, 0);
    p.hiMissing.assign(k, 0);
    (ratio ? StratumRateRatios : StratumRateDifferences)(
        int32_t(k), r.a1, r.a0, r.t1, r.t0, p.fixed, p.fixedLower, p.fixedUpper, p.fixedZ, kZ95,
        0.95, p.est, p.w, p.wr, p.lo, p.hi, p.loMissing, p.hiMissing, p.Q, p.random, p.randomZ,
        p.randomLower, p.randomUpper, p.included, p.tau2, p.status, p.limitSE);
    return p;
}

const Rates kFour = {
    {10, 15, 4, 20}, {1000, 1200, 500, 1500}, {5, 10, 6, 12}, {1100, 1000, 600, 1400}};

TEST(IncidenceRatePooling, AgreesWithMetafor) {
    // R 4.2, metafor 4: rma(measure = "IRR" / "IRD", x1i = a1, t1i = t1, x2i = a0, t2i = t0,
    // method = "FE" and "DL"); tau^2 = 0 for both, so the random effects equal the fixed.
    struct Case {
        bool ratio;
        double fixed, lower, upper, z, Q;
    };
    // The ratio is pooled on the log scale: ln 1.42007 = 0.35071, over z = 1.53805 gives a
    // standard error of 0.22802, and exp(0.35071 -/+ 1.96 * 0.22802) gives 0.9083 and 2.2202. The
    // difference keeps its own scale, 0.0035231 -/+ 0.0042077.
    const Case cases[] = {
        {true, 1.4200703715303, 0.908278405862155, 2.2202441972448, 1.53805195117091,
         1.58899582368206},
        {false, 0.00352313977174104, -0.000684609592069563, 0.00773088913555165, 1.64107375893217,
         1.3512855223373},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        const Pooled p = Pool(kFour, c.ratio);
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.included, 4);
        EXPECT_NEAR(p.fixed, c.fixed, 1e-12);
        EXPECT_NEAR(p.fixedLower, c.lower, 1e-12);
        EXPECT_NEAR(p.fixedUpper, c.upper, 1e-12);
        EXPECT_NEAR(p.fixedZ, c.z, 1e-11);
        EXPECT_NEAR(p.Q, c.Q, 1e-11);
        // Compared exactly: Q (1.589 and 1.351) is below its 3 degrees of freedom, so the
        // DerSimonian-Laird estimate, proportional to Q - df, is negative and is cut to 0.
        EXPECT_EQ(p.tau2, 0);
        EXPECT_NEAR(p.random, c.fixed, 1e-12);
        EXPECT_NEAR(p.randomLower, c.lower, 1e-12);
    }
    // Stratum limits: R binom.test(10, 15)$conf.int as p/(1 - p) 1100/1000 (exact), and the
    // test-based d -/+ z |d| / sqrt(X2) by hand.
    const Pooled ratio = Pool(kFour, true);
    EXPECT_NEAR(ratio.lo[0], 0.685145509784293, 1e-7);
    EXPECT_NEAR(ratio.hi[0], 8.20302550194324, 1e-6);
    const Pooled difference = Pool(kFour, false);
    // Here d = 10/1000 - 5/1100 = 0.0054545 and X2 = (10 - 15 * 1000/2100)^2 / (15 * 1000 * 1100 /
    // 2100^2) = 2.1818, so the half width is 1.96 * 0.0054545 / 1.4771 = 0.0072376.
    EXPECT_NEAR(difference.lo[0], -0.00178310121913942, 1e-12);
    EXPECT_NEAR(difference.hi[0], 0.0126921921282303, 1e-12);
}

TEST(IncidenceRatePooling, ExcludedStrata) {
    struct Case {
        const char* name;
        bool ratio;
        double a1, t1, a0, t0;
        bool excluded;  // else kept but outside the pooling (ratio without exposed cases)
    };
    // A zero a0 puts 0 in the ratio's denominator and a zero t1 leaves no rate. A zero a1 still
    // gives a ratio of 0 with an upper limit, but no log of it exists, so it can be shown and not
    // weighted.
    const Case cases[] = {
        {"no cases", true, 0, 100, 0, 100, true},
        {"no cases", false, 0, 100, 0, 100, true},
        {"no person-time", false, 3, 0, 2, 100, true},
        {"no non-exposed cases", true, 3, 100, 0, 100, true},
        {"no exposed cases", true, 0, 100, 4, 100, false},
    };
    // Indexed by the bool ratio below, so the difference must come first (false is 0) and the
    // ratio second.
    const Pooled base[] = {Pool(kFour, false), Pool(kFour, true)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rates r = kFour;
        r.a1.push_back(c.a1);
        r.t1.push_back(c.t1);
        r.a0.push_back(c.a0);
        r.t0.push_back(c.t0);
        const Pooled p = Pool(r, c.ratio);
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.included, 4);
        EXPECT_DOUBLE_EQ(p.fixed, base[c.ratio].fixed);
        EXPECT_DOUBLE_EQ(p.Q, base[c.ratio].Q);
        EXPECT_EQ(p.w[4], MissingValue);
        if (c.excluded) {
            EXPECT_EQ(p.est[4], MissingValue);
            EXPECT_EQ(p.loMissing[4], -1);
        } else {
            // (t0/t1) (a1 + 1)/a0 qf(0.975, 2, 8) (R 4.2), as binom.test(0, 4)'s upper limit
            // p/(1 - p) gives it.
            EXPECT_EQ(p.est[4], 0);
            EXPECT_EQ(p.lo[4], 0);
            EXPECT_NEAR(p.hi[4], 0.25 * 6.05946743746348, 1e-6);
        }
    }
    // Equal rates: no test-based limits, the stratum stays in the pooling.
    const Pooled equal = Pool({{2}, {100}, {4}, {200}}, false);
    EXPECT_EQ(equal.status, 0);
    EXPECT_EQ(equal.lo[0], MissingValue);
    EXPECT_EQ(equal.hiMissing[0], -1);
    EXPECT_EQ(equal.included, 1);
    // With its one stratum excluded there is nothing to pool, which the status reports as -1.
    EXPECT_EQ(Pool({{0}, {100}, {0}, {100}}, true).status, -1);
}

class IncidenceRateRun : public AnalysisTest {};

TEST_F(IncidenceRateRun, BothModesFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    struct Case {
        int16_t sub;  // the menu row's mode
        std::vector<QString> lines;
    };
    // Figures as in AgreesWithMetafor.
    const Case cases[] = {
        {2,
         {"Incidence rate ratio meta-analysis",
          "Pooled incidence rate ratio = 1.42007 (95% CI "
          "= 0.908278 to 2.220244)",
          "Cochran Q = 1.588996 (df = 3)"}},
        {1,
         {"Incidence rate difference meta-analysis", "Pooled incidence rate difference = 0.003523",
          "Cochran Q = 1.351286 (df = 3)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        NewBook({{"a1", {"10", "15", "4", "20"}},
                 {"t1", {"1000", "1200", "500", "1500"}},
                 {"a0", {"5", "10", "6", "12"}},
                 {"t0", {"1100", "1000", "600", "1400"}}});
        // Five rows are the title and four studies. The selections are used up in the order
        // queued, a1, t1, a0, t0, and the cancel answers the prompt after them.
        for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 5));
        CancelSelection();
        ChooseReport(QStringLiteral("New Report"));
        // Taken before the run: the number of reports open now is the slot the new report will
        // get.
        const int32_t slot = OpenReports();
        report::TemplateChecker check;
        worksheet::CallMenuRoutine("RunIncidenceRateMeta", worksheet::MenuCall{140905, c.sub});
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        EXPECT_TRUE(MessagePrompts().empty());
        ExpectTextHolds(ReportText(slot), c.lines);
        EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), 3);
    }
    // Negative person-time is refused, naming its study and cell.
    NewBook({{"a1", {"1", "2"}}, {"t1", {"10", "-5"}}, {"a0", {"1", "2"}}, {"t0", {"10", "5"}}});
    for (int32_t col = 1; col <= 4; ++col) Select(Columns({col}, 3));
    CancelSelection();
    worksheet::CallMenuRoutine("RunIncidenceRateMeta", worksheet::MenuCall{140905, 2});
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              launch::kInvalidInputText +
                  "\nStudy 2: the cell B3 holds \"-5\": a person-time must be 0 or more.");
}

}  // namespace
}  // namespace korvane::analyses::meta

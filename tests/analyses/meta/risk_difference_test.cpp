// risk_difference_test.cpp: risk difference pooling against metafor and a by-hand
// computation, the continuity-corrected and empty-arm strata, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_routines.h"
#include "analyses/meta/risk_difference_computation.h"
#include "analyses/meta/risk_difference_window.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;
using platform::runtime::MissingValue;

using korvane::testing::kZ95;

struct PooledRisks {
    std::vector<double> RD, W, WR, lci, uci, N, limitSE;
    std::vector<int32_t> lowerMissing, upperMissing;
    std::vector<int16_t> corrected;
    double rd = 0, lo = 0, hi = 0, chi = 0, Q = 0, rdDL = 0, chiDL = 0, loDL = 0, hiDL = 0,
           tau2 = 0;
    int32_t status = 0;
};

PooledRisks PoolRisks(const numeric::MetaStratumTable& t, bool exact = false) {
    PooledRisks p;
    const size_t k = t.size();
    for (auto* v : {&p.RD, &p.W, &p.WR, &p.lci, &p.uci, &p.N}) v->assign(k, 0);
    p.lowerMissing.assign(k, 0);
    p.upperMissing.assign(k, 0);
    p.corrected.assign(k, 0);
    StratumRiskDifferences(int32_t(k), t, p.rd, p.lo, p.hi, p.chi, kZ95, 0.95, p.RD, p.W, p.WR,
                           p.lci, p.uci, p.N, p.lowerMissing, p.upperMissing, p.Q, p.rdDL, p.chiDL,
                           p.loDL, p.hiDL, p.tau2, p.corrected, p.status, {0.5, exact, false},
                           p.limitSE);
    return p;
}

// (a, b, c, d) of nT = 50, 100, 30, 75; eT = 10, 20, 4, 12; nC = 50, 98, 32, 70;
// eC = 15, 30, 9, 11.
numeric::MetaStratumTable RiskStudies() {
    return {{10, 15, 40, 35}, {20, 30, 80, 68}, {4, 9, 26, 23}, {12, 11, 63, 59}};
}

TEST(RiskDifferencePooling, AgreesWithMetaforWithoutZeroCells) {
    // R 4.2, metafor 4: rma.mh(measure = "RD", ai = eT, n1i = nT, ci = eC, n2i = nC) for the
    // estimate and Q. metafor's interval uses the Sato-Greenland-Robins variance, so the
    // Greenland-Robins interval and chi-square are by hand in R:
    // sum((a c nC^3 + b d nT^3)/(N^2 nT nC)) / sum(nT nC/N)^2.
    const PooledRisks p = PoolRisks(RiskStudies());
    ASSERT_EQ(p.status, 0);
    EXPECT_NEAR(p.rd, -0.0787680237706527, 1e-13);
    EXPECT_NEAR(p.lo, -0.150152823332826, 1e-12);
    EXPECT_NEAR(p.hi, -0.00738322420847944, 1e-12);
    EXPECT_NEAR(p.chi, 4.67718547355997, 1e-10);
    EXPECT_NEAR(p.Q, 2.53821695064681, 1e-10);
    EXPECT_EQ(p.tau2, 0);
}

TEST(RiskDifferencePooling, ZeroCellAndEmptyArm) {
    // By hand in R 4.2: a fifth study (nT 20, eT 0, nC 22, eC 3) corrected by 0.5 for its
    // variances only; rd, Mantel-Haenszel sums from the counts as given; Greenland-Robins
    // variance, Q about the Mantel-Haenszel estimate and DerSimonian-Laird from the corrected
    // cells (metafor's rma.mh gives the same estimate -0.0831831722139631).
    numeric::MetaStratumTable t = RiskStudies();
    t.push_back({0, 3, 20, 19});
    // A study without treated subjects has no difference and stays out of every sum.
    t.push_back({0, 2, 0, 8});
    for (bool withEmptyArm : {false, true}) {
        SCOPED_TRACE(withEmptyArm);
        numeric::MetaStratumTable u = t;
        if (!withEmptyArm) u.pop_back();
        const PooledRisks p = PoolRisks(u);
        ASSERT_EQ(p.status, 0);
        EXPECT_NEAR(p.rd, -0.0831831722139631, 1e-13);
        EXPECT_NEAR(p.lo, -0.150346655241137, 1e-12);
        EXPECT_NEAR(p.hi, -0.016019689186789, 1e-12);
        EXPECT_NEAR(p.chi, 5.89251529406822, 1e-10);
        EXPECT_NEAR(p.Q, 3.02047504800981, 1e-10);
        EXPECT_EQ(p.tau2, 0);
        EXPECT_NEAR(p.rdDL, -0.0824118608071352, 1e-13);
        EXPECT_NEAR(p.loDL, -0.147056962462513, 1e-12);
        EXPECT_NEAR(p.hiDL, -0.0177667591517575, 1e-12);
        EXPECT_NEAR(p.chiDL, 6.24315873613092, 1e-10);
        EXPECT_NEAR(p.RD[4], -0.136363636363636, 1e-13);
        EXPECT_NEAR(p.lci[4], -0.296987764472059, 1e-12);
        EXPECT_NEAR(p.uci[4], 0.0242604917447858, 1e-12);
        EXPECT_EQ(p.corrected[4], -1);
        EXPECT_EQ(p.corrected[0], 0);
    }
    const PooledRisks p = PoolRisks(t);
    EXPECT_EQ(p.RD[5], MissingValue);
    EXPECT_EQ(p.W[5], MissingValue);
    EXPECT_EQ(p.WR[5], MissingValue);
    EXPECT_EQ(p.lowerMissing[5], -1);
    EXPECT_EQ(p.upperMissing[5], -1);
    EXPECT_EQ(p.N[5], 10);

    // A stratum without subjects, or no stratum with both arms: failure.
    EXPECT_EQ(PoolRisks({{10, 15, 40, 35}, {0, 0, 0, 0}}).status, -1);
    EXPECT_EQ(PoolRisks({{0, 2, 0, 8}}).status, -1);
}

TEST(RiskDifferencePooling, OneStratumAndExactLimits) {
    // One stratum: both pooled intervals are its approximate interval (by hand:
    // -0.1 -/+ 1.959964 sqrt(10 40/50^3 + 15 35/50^3) = -0.268602 to 0.068602, R 4.2).
    const PooledRisks one = PoolRisks({{10, 15, 40, 35}});
    ASSERT_EQ(one.status, 0);
    EXPECT_NEAR(one.lo, -0.268602477067024, 1e-12);
    EXPECT_NEAR(one.loDL, -0.268602477067024, 1e-12);
    EXPECT_NEAR(one.Q, 0, 1e-20);
    // Exact setting: the score limits lie around the same difference and differ from the
    // approximate ones.
    const PooledRisks exact = PoolRisks({{10, 15, 40, 35}}, true);
    EXPECT_LT(exact.lci[0], -0.1);
    EXPECT_GT(exact.uci[0], -0.1);
    EXPECT_NE(exact.lci[0], one.lci[0]);
}

class RiskDifferenceRun : public AnalysisTest {};

TEST_F(RiskDifferenceRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    NewBook({{"nT", {"50", "100", "30", "75", "20", "0"}},
             {"eT", {"10", "20", "4", "12", "0", "0"}},
             {"nC", {"50", "98", "32", "70", "22", "10"}},
             {"eC", {"15", "30", "9", "11", "3", "2"}},
             {"Trial", {"A", "B", "C", "D", "E", "F"}}});
    for (int32_t c = 1; c <= 5; ++c) Select(Columns({c}, 7));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunRiskDifferenceMeta", worksheet::MenuCall{140903, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Figures as in ZeroCellAndEmptyArm; weights 100 W / sum W by hand in R.
    ExpectTextHolds(ReportText(),
                    {"5\t0\t3\t20\t19\tE [CC = 0.5]", "6\t0\t2\t0\t8\tF", "95% CI (approximate)",
                     "1\t-0.1\t-0.268602\t0.0686025\t18.29332\t14.70088\tA", "6\t*\t*\t*\t*\t*\tF",
                     "Mantel-Haenszel pooled risk difference = -0.083183",
                     "95% confidence interval = -0.150347 to -0.0160197", "= 5.892515 (df = 1)",
                     "Cochran Q = 3.020475 (df = 4) P = 0.5544",
                     "DerSimonian-Laird pooled risk difference = -0.0824119",
                     "95% confidence interval = -0.147057 to -0.0177668"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140903);
    // Bias plot and the two forest plots.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);
}

}  // namespace
}  // namespace korvane::analyses::meta

// fisher_exact_test.cpp: Fisher's exact test of a 2 x 2 table against R, its fallback for
// tables whose extreme probability overflows, the hypergeometric tail's edge cases, and the
// report as the counts calculator fills it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "analyses/tables/fisher_exact_computation.h"
#include "analyses/tables/fisher_exact_report.h"
#include "report/report_template.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::tables {
namespace {

TEST(FisherExact, DirectSumsAgainstR) {
    struct Case {
        int32_t a, b, c, d;
        bool upper;
        double P1, P2, mid;
    };
    // R 4.2: fisher.test(matrix(c(a, b, c, d), 2, byrow = TRUE)) with alternative "greater" or
    // "less" for the tail of the observed association, and the two-sided p.value; mid-P =
    // P1 - dhyper(a, ...) / 2 of the rearranged table.
    const Case cases[] = {
        // Rearranged to 3 1 / 2 9: dhyper(3, 5, 10, 4) = 0.0732600732600733.
        {9, 1, 2, 3, true, 0.076923076923077, 0.076923076923077,
         0.076923076923077 - 0.0732600732600733 / 2},
        // P(0) = P(5) = 1/252.
        {0, 5, 5, 0, false, 1.0 / 252, 2.0 / 252, 1.0 / 504},
        // At its expectation: the lower tail, and P2 = 1 (the observed table is the likeliest);
        // dhyper(5, 10, 10, 10) = 0.343718201303341.
        {5, 5, 5, 5, false, 0.67185910065167, 1, 0.67185910065167 - 0.343718201303341 / 2},
        {12, 5, 2, 9, true, 0.0091533180778032, 0.0183066361556064, 0},
        {200, 180, 150, 210, true, 0.0017774848817729, 0.00320706148735272, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " " << c.b << " " << c.c << " " << c.d);
        const FisherExactResult f = ComputeFisherExactTest(c.a, c.b, c.c, c.d);
        ASSERT_TRUE(f.direct);
        EXPECT_EQ(f.upper, c.upper);
        EXPECT_NEAR(f.P1, c.P1, 1e-12 * c.P1 + 1e-15);
        EXPECT_NEAR(f.P2, c.P2, 1e-12 * c.P2 + 1e-15);
        EXPECT_NEAR(f.P1doubled, std::min(2 * c.P1, 1.0), 1e-12);
        if (c.mid != 0) {
            EXPECT_NEAR(f.midP, c.mid, 1e-11);
        }
    }
    const FisherExactResult r = ComputeFisherExactTest(9, 1, 2, 3);
    EXPECT_EQ(r.a, 3);
    EXPECT_EQ(r.d, 9);
    EXPECT_EQ(r.r1, 4);
    EXPECT_EQ(r.r2, 11);
    EXPECT_EQ(r.c1, 5);
    EXPECT_EQ(r.c2, 10);
}

TEST(FisherExact, OverflowingProductTakesTheFallback) {
    // 2000 1800 / 1500 2100: the extreme table's probability is far below 1E-300.
    // R 4.2: phyper(2099, 3600, 3800, 3900, lower.tail = FALSE) = 2.05172483712037e-21 (also
    // fisher.test(..., alternative = "greater")); the mirror tail phyper(1694, 3600, 3800,
    // 3900) added gives 3.65614614178519e-21.
    const FisherExactResult f = ComputeFisherExactTest(2000, 1800, 1500, 2100);
    EXPECT_FALSE(f.direct);
    EXPECT_EQ(f.fallbackFault, 0);
    EXPECT_NEAR(f.P1, 2.05172483712037e-21, 1e-30);
    EXPECT_NEAR(f.P2, 3.65614614178519e-21, 1e-30);
    // Here the product stays below 1E+300 until its last factor, which carries it past the
    // largest double: the direct path would give P(0) = 0 and every P 0.
    const FisherExactResult g = ComputeFisherExactTest(0, 39, 1249999961, 0);
    EXPECT_FALSE(g.direct);
    EXPECT_EQ(g.midP, platform::runtime::MissingValue);
}

TEST(FisherExact, HypergeometricTailEdges) {
    struct Case {
        int32_t K, L, M, N;
        double want;
        int32_t fault;
    };
    // R 4.2: phyper(q, m = 5, n = 10, k = 4): q = 0 0.153846153846154, q = 3 0.996336996336996.
    const Case cases[] = {
        {-1, 4, 5, 15, 0, 0},
        {0, 4, 5, 15, 0.153846153846154, 0},
        {3, 4, 5, 15, 0.996336996336996, 0},
        {5, 4, 5, 15, 1, 0},
        {2, 0, 5, 15, -99, 1},
        {1, 4, -1, 15, -99, 2},
        {1, 16, 5, 15, -99, 3},
        {1, 4, 16, 15, -99, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.K << " " << c.L << " " << c.M << " " << c.N);
        double upper = 0;
        int32_t fault = -1;
        EXPECT_NEAR(ComputeHypergeometricCdf(c.K, c.L, c.M, c.N, upper, fault), c.want, 1e-13);
        EXPECT_EQ(fault, c.fault);
    }
    double one = 7, two = 8;
    int32_t fault = 0;
    ComputeFisherExactP(0, 0, 3, 4, one, two, fault);
    EXPECT_EQ(fault, 10);
    EXPECT_EQ(one, 7);
    EXPECT_EQ(two, 8);
}

using FisherReportTest = analyses::testing::AnalysisTest;

TEST_F(FisherReportTest, FillsTheTemplateInOrder) {
    report::TemplateChecker check;
    ASSERT_TRUE(report::LoadReportTemplate(QStringLiteral("fisher.rtf")));
    int32_t a = 9, b = 1, c = 2, d = 3, status = -1;
    ReportFisherExactTest(a, b, c, d, status);
    report::CloseReportText();
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString out = report::reportBuffers().ReportOutputBuffer;
    EXPECT_TRUE(out.contains("One sided (upper tail) P = 0.0769")) << out.toStdString();
    EXPECT_TRUE(out.contains("Two sided (by summation) P = 0.0769")) << out.toStdString();
    EXPECT_EQ(a, 3);

    ASSERT_TRUE(report::LoadReportTemplate(QStringLiteral("fisher.rtf")));
    a = 0, b = 0, c = 3, d = 4, status = -1;
    ReportFisherExactTest(a, b, c, d, status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(MessagePrompts().back(), "Error: invalid data input.");
}

}  // namespace
}  // namespace korvane::analyses::tables

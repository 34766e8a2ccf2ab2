// t_distribution_test.cpp: TFROMP, TFROMP2 and FFROMP (quantiles built on the incomplete beta).
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "numlib/incomplete_beta.h"
#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::numlib::IncompleteBeta;
using korvane::numlib::Tail;
using namespace korvane::test;

using Row = QuantileRow;

// P(T > t) for the round trips, from the incomplete beta: I_x(df/2, 1/2)/2, x = df/(df + t^2).
double UpperT(double t, double df) {
    int32_t fault = 0;
    const double x = df / (df + t * t);
    const double two_sided = IncompleteBeta(x, 0.5 * df, 0.5, Tail::kLower, &fault);
    return t >= 0 ? 0.5 * two_sided : 1.0 - 0.5 * two_sided;
}

// mpmath 1.3 (40 digits), root t of betainc(df/2, 1/2, 0, df/(df + t^2), regularized)/2 = p;
// df < 60 inverts the incomplete beta. (R 4.2 qt is 4e-14 off at p 0.499, df 20.)
constexpr Row kTQuantiles[] = {
    {0.025, 10, 2.2281388519862747157, 64},  {0.05, 3, 2.3533634348018255, 64},  // R 4.2.2 qt
    {0.001, 5, 5.8934295313560101, 64},                                          // R 4.2.2 qt
    {0.4, 8, 0.26192109674883230694, 64},    {0.499, 20, 0.0025381474582010774159, 64},
    {0.1, 1.5, 2.1963984175655371, 64},                                            // R 4.2.2 qt
    {0.25, 59, 0.67867077780171940959, 256}, {1e-08, 12, 12.984098090861071, 64},  // R 4.2.2 qt
    {0.01, 30, 2.4572615424005913634, 128},  {0.3, 4.5, 0.56350580393937789543, 64},
};

TEST(Tfromp, IncompleteBetaBranchAgreesWithR) {
    CheckTable<Row>(
        "TFROMP", kTQuantiles, [](const Row& r) { return TFROMP(&r.p, &r.df); }, Describe);
    // Lower-tail probabilities mirror: TFROMP(q) = -TFROMP(1 - q) exactly (1 - q is exact
    // for q >= 1/2, and both calls invert the same two-sided probability).
    for (const auto& r : kTQuantiles) {
        const double q = 1 - r.p;
        const double mirrored = 1 - q;
        EXPECT_EQ(TFROMP(&q, &r.df), -TFROMP(&mirrored, &r.df)) << Describe(r);
    }
}

TEST(Tfromp, RoundTrips) {
    for (const auto& r : kTQuantiles) {
        const double t = TFROMP(&r.p, &r.df);
        // The incomplete beta's own error at (df/2, 1/2), see its tests, plus the quantile's
        // 64 eps magnified by the tail's elasticity (about df + 1 far out).
        EXPECT_NEAR(UpperT(t, r.df) / r.p, 1.0, (64 + 16 * r.df + 64 * (r.df + 1)) * kEps)
            << Describe(r);
    }
}

// mpmath 1.3 (40 digits), as above; df >= 60 starts from Hill's approximation (up to 2.8e-7
// relative off) and refines it on the incomplete beta, whose own error allows 64 + df/2 eps.
constexpr Row kHillQuantiles[] = {
    {0.025, 120, 1.9799304050824408224, 124}, {0.05, 60, 1.6706488649046364868, 94},
    {0.005, 100, 2.625890521438017923, 114},  {0.1, 1000, 1.2823987214609244057, 564},
    {0.25, 200, 0.67571841140422020499, 164}, {0.4, 80, 0.25419127964159252367, 104},
    {1e-06, 500, 4.8100851616376548319, 314}, {0.01, 100000, 2.3263851653552680458, 50064},
};

TEST(Tfromp, HillBranchForLargeDf) {
    const auto report = CheckTable<Row>(
        "TFROMP Hill", kHillQuantiles, [](const Row& r) { return TFROMP(&r.p, &r.df); }, Describe);
    RecordProperty("hill_max_error_eps", std::to_string(report.max_eps));
    const double p = 0.025, df = 120;
    EXPECT_NEAR(TFROMP(&p, &df), 1.9799, 5e-5);
}

TEST(Tfromp, DocumentedValues) {
    const double p025 = 0.025, p975 = 0.975, half = 0.5, ten = 10;
    // The true quantile, mpmath 1.3 (40 digits): 2.2281388519862747.
    EXPECT_NEAR(TFROMP(&p025, &ten), 2.2281388519862747, 64 * kEps * 2.23);
    EXPECT_NEAR(TFROMP(&p975, &ten), -TFROMP(&p025, &ten), 1e-13);
    EXPECT_EQ(TFROMP(&half, &ten), 0.0);  // -0 compares equal
    // Closed forms for df 1 and 2.
    const double p05 = 0.05, one = 1, two = 2, zero = 0;
    EXPECT_NEAR(TFROMP2(&p05, &one), 12.706204736174707, 8 * kEps * 12.7);
    EXPECT_NEAR(TFROMP2(&p05, &two), 4.302652729749464, 8 * kEps * 4.3);
    EXPECT_TRUE(std::isinf(TFROMP2(&zero, &one)));  // a P of 0 there gives an infinite t
    // Two-sided against one-sided: TFROMP2(2p) = TFROMP(p).
    for (const auto& r : kTQuantiles) {
        const double two_sided = 2 * r.p;
        EXPECT_NEAR(TFROMP2(&two_sided, &r.df), TFROMP(&r.p, &r.df), 4 * kEps * r.expected);
    }
}

// R 4.2.2: sprintf("%.17g", qf(p, dfn, dfd, lower.tail = FALSE))
struct TailFRow {
    double dfd, dfn, p, expected, tol_eps;
};
constexpr TailFRow kFQuantiles[] = {
    {20, 5, 0.05, 2.7108898372096917, 128},   {10, 2, 0.01, 7.5594321575479029, 128},
    {30, 4, 0.5, 0.85843674965451922, 128},   {5, 1, 0.1, 4.0604199468720639, 128},
    {100, 3, 0.001, 5.8568069296275862, 512}, {12, 7, 0.9, 0.37479694104077943, 128},
    {8, 8, 0.999, 0.083018270389904503, 128}, {50, 50, 0.05, 1.599495466835442, 512},
    {3.5, 2.5, 0.2, 2.6584421719171445, 128},
};

TEST(Ffromp, AgreesWithR) {
    CheckTable<TailFRow>(
        "FFROMP", kFQuantiles, [](const TailFRow& r) { return FFROMP(&r.dfd, &r.dfn, &r.p); },
        [](const TailFRow& r) {
            std::ostringstream out;
            out.precision(17);
            out << "dfd " << r.dfd << ", dfn " << r.dfn << ", p " << r.p;
            return out.str();
        });
    // t^2 = F(1, df): the squared two-sided t quantile is the F quantile.
    for (const auto& r : kTQuantiles) {
        const double two_sided = 2 * r.p, one = 1;
        const double t = TFROMP2(&two_sided, &r.df);
        EXPECT_NEAR(FFROMP(&r.df, &one, &two_sided) / (t * t), 1.0, 1e-13) << Describe(r);
    }
}

TEST(TAndF, OutOfDomain) {
    // Regression: with df 1 or 2 the closed forms turned a probability outside [0, 1] into a
    // plausible t (TFROMP2(-0.5, 1) gave -1).
    const DomainRow t_rows[] = {
        {"p NaN", {kNaN, 10}, {kMissing}},
        {"p MissingValue", {kMissing, 10}, {kMissing}},
        {"p +Inf", {kInf, 10}, {kMissing}},
        {"p -Inf", {-kInf, 1}, {kMissing}},
        {"p below 0, df 1", {-0.5, 1}, {kMissing}},
        {"p above 1, df 2", {1.5, 2}, {kMissing}},
        {"p just above 1", {1 + kEps, 10}, {kMissing}},
        {"df NaN", {0.05, kNaN}, {kMissing}},
        {"df MissingValue", {0.05, kMissing}, {kMissing}},
        {"df +Inf", {0.05, kInf}, {kMissing}},
        {"df 0", {0.05, 0}, {kMissing}},
        {"df below 0", {0.05, -3}, {kMissing}},
        {"p 0, df 10", {0.0, 10}, {kMissing}},
        {"p 0, df 100", {0.0, 100}, {kMissing}},
    };
    korvane::test::CheckOutOfDomain("TFROMP2", t_rows,
                                    [](const double* a) { return Outcome{TFROMP2(&a[0], &a[1])}; });
    korvane::test::CheckOutOfDomain("TFROMP", t_rows,
                                    [](const double* a) { return Outcome{TFROMP(&a[0], &a[1])}; });
    const DomainRow f_rows[] = {
        {"p 0", {20, 5, 0.0}, {kMissing}},
        {"p NaN", {20, 5, kNaN}, {kMissing}},
        {"p above 1", {20, 5, 1 + kEps}, {kMissing}},
        {"p -Inf", {20, 5, -kInf}, {kMissing}},
        {"dfd 0", {0, 5, 0.05}, {kMissing}},
        {"dfn below 0", {20, -5, 0.05}, {kMissing}},
        {"dfd +Inf", {kInf, 5, 0.05}, {kMissing}},
        {"dfn MissingValue", {20, kMissing, 0.05}, {kMissing}},
    };
    korvane::test::CheckOutOfDomain(
        "FFROMP", f_rows, [](const double* a) { return Outcome{FFROMP(&a[0], &a[1], &a[2])}; });
    const double one = 1, dfd = 20, dfn = 5;
    EXPECT_EQ(FFROMP(&dfd, &dfn, &one), 0.0);
    // Regression: with df far below 1 a probability above 1/2 can still mean a huge t or f;
    // the mirrored inverse then rounded 1 - y to 0 and returned an infinite quantile as a
    // success, and later the search stopped short of roots this far out. R 4.2.2:
    // qt(0.3, 0.01, lower.tail = FALSE) and qf(0.6, 3, 0.01, lower.tail = FALSE).
    const double p03 = 0.3, df001 = 0.01, p06 = 0.6, tiny_dfd = 0.01, three = 3;
    EXPECT_NEAR(TFROMP(&p03, &df001) / 768454187044717985792.0, 1.0, 1e-12);
    EXPECT_NEAR(FFROMP(&tiny_dfd, &three, &p06) / 1.4400894352262165e+42, 1.0, 1e-12);
}

}  // namespace

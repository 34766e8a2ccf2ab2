// noncentral_distributions_test.cpp: NCHI2, PNCT, TNCT and Owen's T function under them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "numlib/korvane.h"
#include "numlib/owens_t.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

struct OwenRow {
    double h, a;
    double expected;
    double tol_eps;
};

// R 4.2: integrate(function(x) exp(-h^2 * (1 + x^2) / 2) / (1 + x^2), 0, a,
//   rel.tol = 2e-14, abs.tol = 0)$value / (2 * pi); T(h, 1) rows are Phi(h) Q(h) / 2 exactly,
//   0.5 * pnorm(h) * pnorm(-h). Rows cover the series (a h <= 4), the a > 1 identity and the
//   quadrature (a <= 1, h > 4).
const OwenRow kOwenRows[] = {
    {0.5, 0.5, 0.064488602847503768, 64},
    {1, 4, 0.079327217981211576, 256},  // a h = 4: the series' worst cancellation
    {2, 2, 0.011374908793187569, 512},
    {1, 0.3, 0.027728115901104102, 64},
    {0.1, 30, 0.23008102964944463, 64},
    {3, 1, 0.00067403790346714793, 64},
    {5, 0.5, 1.4192549621069272e-07, 256},
    {5, 3, 1.4332578593959696e-07, 256},
    {10, 0.9, 3.8099265120802671e-24, 256},
    {0.01, 100, 0.2476729789185439, 64},
    {2.5, 1.5, 0.0031046570510844971, 512},
    {6, 0.1, 2.2788009989042258e-10, 256},
    {0.5, 50, 0.15426876936299347, 64},
    {20, 0.5, 1.376812059303104e-89, 256},
    {1.5, 1, 0.031171999563740178, 64},
    {4.5, 1, 1.6988307902736986e-06, 256},
};

TEST(OwensT, AgainstNumericalIntegration) {
    CheckTable<OwenRow>(
        "OwensT", kOwenRows, [](const OwenRow& r) { return korvane::numlib::OwensT(r.h, r.a); },
        [](const OwenRow& r) {
            std::ostringstream s;
            s << "h=" << r.h << " a=" << r.a;
            return s.str();
        });
}

TEST(OwensT, SymmetryAndLimits) {
    using korvane::numlib::OwensT;
    for (const OwenRow& r : kOwenRows) {
        EXPECT_EQ(OwensT(-r.h, r.a), OwensT(r.h, r.a));
        EXPECT_EQ(OwensT(r.h, -r.a), -OwensT(r.h, r.a));
    }
    EXPECT_EQ(OwensT(1.3, 0.0), 0.0);
    EXPECT_DOUBLE_EQ(OwensT(0.0, 1.0), 0.125);  // atan(1) / (2 pi)
    // T(h, Inf) = Q(|h|) / 2; R 4.2: pnorm(-2) / 2
    EXPECT_NEAR(OwensT(2.0, kInf), 0.011375065974089606, 16 * kEps * 0.0114);
    EXPECT_EQ(OwensT(40.0, 0.5), 0.0);  // underflows
}

struct NchiRow {
    double df, lambda, x;
    double expected;
    double tol_eps;
};

// The sum stops once the neglected mass is below 1e-12: an absolute bound, as eps units here.
constexpr double AbsTolEps(double expected) { return 1e-12 / kEps / expected; }

#define NCHI(df, lambda, x, p) \
    { df, lambda, x, p, AbsTolEps(p) }
// R 4.2: pchisq(x, df, ncp = lambda)
const NchiRow kNchiRows[] = {
    {3, 0, 2, 0.42759329552912084, 64},  // central: pchisq(2, 3)
    NCHI(4, 5, 10, 0.63822885958231113),      NCHI(1, 1, 0.5, 0.34090078266777468),
    NCHI(10, 20, 25, 0.33435560910483914),    NCHI(2, 100, 90, 0.28617739900210482),
    NCHI(50, 10, 40, 0.031872457544459935),   NCHI(5, 0.5, 30, 0.99995545393036578),
    NCHI(1, 200, 150, 0.029066946491774444),  NCHI(100, 50, 200, 0.98982893187933851),
    NCHI(3, 2, 1e-3, 3.0937191934359909e-06), NCHI(0.5, 3, 2, 0.44249807342122577),
};
#undef NCHI

TEST(Nchi2, AgainstReference) {
    CheckTable<NchiRow>(
        "NCHI2", kNchiRows, [](const NchiRow& r) { return NCHI2(&r.df, &r.lambda, &r.x); },
        [](const NchiRow& r) {
            std::ostringstream s;
            s << "df=" << r.df << " lambda=" << r.lambda << " x=" << r.x;
            return s.str();
        });
    const double df = 4, lambda = 5, x = 10;
    EXPECT_NEAR(NCHI2(&df, &lambda, &x), 0.63823, 5e-6);  // the documented figure
}

TEST(Nchi2, LargeArgumentsStayInRange) {
    // regression: beyond x/2 of about 709 the series' leading factor underflowed and its sum
    // overflowed, giving NaN in place of 1
    const double df = 3, lambda = 2;
    for (const double x : {1500.0, 1e5}) EXPECT_NEAR(NCHI2(&df, &lambda, &x), 1.0, 1e-12) << x;
    // regression: the series runs about x terms, so x = 1e12 did not return
    const double huge = 1e12;
    EXPECT_NEAR(NCHI2(&df, &lambda, &huge), 1.0, 1e-12);
    // R 4.2: pchisq(1500, 1400, ncp = 20)
    const double df2 = 1400, lambda2 = 20, x2 = 1500;
    EXPECT_NEAR(NCHI2(&df2, &lambda2, &x2), 0.93004755328408395, 1e-11);
}

TEST(Nchi2, OutOfDomain) {
    const DomainRow rows[] = {
        {"x NaN", {3, 2, kNaN}, {kMissing}},
        {"x missing", {3, 2, kMissing}, {kMissing}},
        {"df NaN", {kNaN, 2, 1}, {kMissing}},
        {"df Inf", {kInf, 2, 1}, {kMissing}},
        {"df 0", {0, 2, 1}, {kMissing}},
        {"df negative", {-1, 2, 1}, {kMissing}},
        {"lambda negative", {3, -1e-300, 1}, {kMissing}},
        {"lambda Inf", {3, kInf, 1}, {kMissing}},
        {"lambda missing", {3, kMissing, 1}, {kMissing}},
        {"x at 0", {3, 2, 0}, {0.0}},
        {"x negative", {3, 2, -5}, {0.0}},
        {"x -Inf", {3, 2, -kInf}, {0.0}},
        {"x +Inf", {3, 2, kInf}, {1.0}},
    };
    CheckOutOfDomain("NCHI2", rows,
                     [](const double* a) { return Outcome{NCHI2(&a[0], &a[1], &a[2])}; });
}

struct NctRow {
    double t;
    int32_t df;
    double delta;
    double expected;
    double tol_eps;
};

std::string DescribeNct(const NctRow& r) {
    std::ostringstream s;
    s << "t=" << r.t << " df=" << r.df << " delta=" << r.delta;
    return s.str();
}

double Pnct(double t, int32_t df, double delta, int32_t* fault = nullptr) {
    int32_t f = -1;
    const double p = PNCT(&t, &df, &delta, &f);
    if (fault != nullptr) *fault = f;
    return p;
}

// R 4.2, P(T' <= t) as the integral of pnorm(t * s - delta) against the density of
// s = sqrt(chi^2_df / df), by integrate(rel.tol = 2e-14) split at the mode: R's own
// pt(t, df, ncp) is good to only about 1e-12 here. Central and df = 1 rows are the documented
// closed forms (pt(1, 10), 0.5 + atan(1.5)/pi).
const NctRow kNctRows[] = {
    {1, 10, 0, 0.8295534338489701, 16},
    {1.5, 1, 0, 0.8128329581890013, 16},
    {0, 5, 0, 0.5, 0},
    {2, 10, 1, 0.80761156253037525, 256},
    {3, 5, 2, 0.73110984350837904, 256},
    {-1, 4, 0.5, 0.086149569036562748, 256},
    {1, 1, 1, 0.42202003039262775, 256},
    {5, 3, 3, 0.75805726224291514, 256},
    {0.5, 20, -1, 0.9317853082284866, 256},
    {2.5, 7, 2, 0.63228402007533102, 256},
    {10, 2, 4, 0.84639931911437238, 256},
    {-2, 15, 1, 0.0025682523293202465, 1024},
    {4, 30, 5, 0.17900962945532167, 1024},
    {1, 100, 1, 0.49900472832478404, 1024},
    {3, 1, 2, 0.5248571617336879, 256},
};

TEST(Pnct, AgainstReference) {
    CheckTable<NctRow>(
        "PNCT", kNctRows, [](const NctRow& r) { return Pnct(r.t, r.df, r.delta); }, DescribeNct);
    for (const NctRow& r : kNctRows) {
        int32_t fault = -1;
        Pnct(r.t, r.df, r.delta, &fault);
        EXPECT_EQ(fault, 0) << DescribeNct(r);
    }
}

TEST(Pnct, ReflectionAndOutOfDomain) {
    // P(T' <= t; delta) = 1 - P(T' <= -t; -delta)
    for (const NctRow& r : kNctRows)
        EXPECT_NEAR(Pnct(r.t, r.df, r.delta) + Pnct(-r.t, r.df, -r.delta), 1.0, 16 * kEps)
            << DescribeNct(r);
    const DomainRow rows[] = {
        {"df 0", {2, 0, 1}, {kMissing, 1}},         {"df negative", {2, -3, 1}, {kMissing, 1}},
        {"t NaN", {kNaN, 5, 1}, {kMissing, 0}},     {"t missing", {kMissing, 5, 1}, {kMissing, 0}},
        {"delta NaN", {1, 5, kNaN}, {kMissing, 0}}, {"delta Inf", {1, 5, kInf}, {kMissing, 0}},
        {"t +Inf", {kInf, 5, 1}, {1.0, 0}},         {"t -Inf", {-kInf, 4, 1}, {0.0, 0}},
    };
    CheckOutOfDomain("PNCT", rows, [](const double* a) {
        Outcome o;
        o.result = Pnct(a[0], static_cast<int32_t>(a[1]), a[2], &o.fault);
        return o;
    });
}

double Tnct(double p, int32_t df, double delta, int32_t* fault) {
    *fault = -1;
    return TNCT(&p, &df, &delta, fault);
}

TEST(Tnct, RoundTripsThroughPnct) {
    int32_t fault = -1;
    // the central quantile, R 4.2: qt(0.975, 10) = 2.2281388519862739 (the often quoted
    // 2.2281388519649385 is 2.1e-11 low: pt of it is 0.975 - 9e-13)
    EXPECT_NEAR(Tnct(0.975, 10, 0, &fault), 2.2281388519862739, 8 * kEps * 2.23);
    EXPECT_EQ(fault, 0);
    // regression: a root at t = 1 stalled between 1 and 1 + eps, whose gap equals m * eps, and
    // ended as a convergence failure. p is PNCT(1, 1, 1) itself, so the root lies within an ulp
    // of 1 (which side depends on the last bit of the normal distribution function).
    EXPECT_NEAR(Tnct(0.4220200303926277, 1, 1, &fault), 1.0, 2 * kEps);
    EXPECT_EQ(fault, 0);
    for (const NctRow& r : kNctRows) {
        if (r.expected <= 0.0 || r.expected >= 1.0) continue;
        const double t = Tnct(r.expected, r.df, r.delta, &fault);
        EXPECT_EQ(fault, 0) << DescribeNct(r);
        // the quantile returns the table's t up to the reference's own error, magnified by
        // the inverse density
        EXPECT_NEAR(Pnct(t, r.df, r.delta), r.expected, 1e-14) << DescribeNct(r);
    }
    for (const double p : {1e-6, 0.01, 0.3, 0.9, 0.999999}) {
        for (const int32_t df : {1, 2, 5, 40}) {
            for (const double delta : {-3.0, 0.0, 2.5}) {
                const double t = Tnct(p, df, delta, &fault);
                ASSERT_EQ(fault, 0) << p << " " << df << " " << delta;
                EXPECT_NEAR(Pnct(t, df, delta), p, 1e-13 * p + 4 * kEps)
                    << p << " " << df << " " << delta;
            }
        }
    }
}

TEST(Tnct, Faults) {
    const DomainRow rows[] = {
        {"P 1", {1, 10, 0}, {kMissing, 1}},
        {"P 0", {0, 10, 0}, {kMissing, 1}},
        {"P below 0", {-0.5, 10, 0}, {kMissing, 1}},
        {"P above 1", {1.5, 10, 0}, {kMissing, 1}},
        {"P NaN", {kNaN, 10, 0}, {kMissing, 1}},
        {"P missing", {kMissing, 10, 0}, {kMissing, 1}},
        {"df 0", {0.5, 0, 0}, {kMissing, 2}},
        {"delta NaN", {0.5, 3, kNaN}, {kMissing, 1}},
        {"delta Inf", {0.5, 3, -kInf}, {kMissing, 1}},
    };
    CheckOutOfDomain("TNCT", rows, [](const double* a) {
        Outcome o;
        o.result = Tnct(a[0], static_cast<int32_t>(a[1]), a[2], &o.fault);
        return o;
    });
}

}  // namespace

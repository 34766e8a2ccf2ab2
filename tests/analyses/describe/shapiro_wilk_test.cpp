// shapiro_wilk_test.cpp: the Shapiro-Wilk W and P value against R, censoring, faults.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/describe/shapiro_wilk_computation.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {
namespace {

using platform::runtime::MissingValue;

double Qnorm(double p) {
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

// Sorted, 1-based: z + a z^2 + 0.1 sin(7.3 i) with z = qnorm((i - 0.5) / n), i = 1..n.
std::vector<double> Skewed(int32_t n, double a) {
    std::vector<double> v;
    for (int32_t i = 1; i <= n; ++i) {
        const double z = Qnorm((i - 0.5) / n);
        v.push_back(z + a * z * z + 0.1 * std::sin(7.3 * i));
    }
    std::sort(v.begin(), v.end());
    v.insert(v.begin(), 0.0);
    return v;
}

// Sorted, 1-based: exp(0.4 sin(1.3 i)) + 0.002 i.
std::vector<double> Wavy(int32_t n) {
    std::vector<double> v;
    for (int32_t i = 1; i <= n; ++i) v.push_back(std::exp(0.4 * std::sin(1.3 * i)) + 0.002 * i);
    std::sort(v.begin(), v.end());
    v.insert(v.begin(), 0.0);
    return v;
}

std::vector<double> Sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    v.insert(v.begin(), 0.0);
    return v;
}

struct SwCase {
    const char* name;
    std::vector<double> x;  // 1-based, sorted
    double w, p;
    double ptol = 1e-10;  // relative
};

// R 4.2: shapiro.test(x)$statistic and $p.value; for the generated samples
// sk <- function(n, a) { i <- 1:n; z <- qnorm((i-0.5)/n); z + a*z^2 + 0.1*sin(7.3*i) } and
// gen <- function(n) { i <- 1:n; exp(0.4*sin(1.3*i)) + 0.002*i }. R evaluates the same AS R94
// polynomials; W agrees to rounding, P through 1 - Phi to about 1e-15 absolute.
TEST(ShapiroWilk, AgreesWithR) {
    const std::vector<SwCase> cases = {
        // n = 3: the routine's 6/pi and pi/3 are rounded to 1.909859 and 1.047198 as published; R
        // carries 15 digits, so P differs by about 1e-6 there.
        {"n3", Sorted({1, 2, 4}), 0.96428571428571419, 0.6368868450289632, 3e-6},
        {"n4", Sorted({2.1, 3.5, 3.9, 7.2}), 0.91197147440848503, 0.49290968274205593},
        {"n5", Sorted({1, 2, 3, 4, 10}), 0.83578831642099694, 0.15361258376551659},
        {"n11", Sorted({3.1, 4.7, 2.2, 5.9, 6.0, 4.4, 3.8, 9.7, 5.1, 4.9, 5.5}),
         0.90374327193050374, 0.20526276150092063},
        {"n11 one outlier", Sorted({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 0.3449912051158478,
         2.2434019016121876e-08},
        {"gen(20)", Wavy(20), 0.88675430698179758, 0.02345154924022478},
        {"sk(20, 0.2)", Skewed(20, 0.2), 0.92842286558437703, 0.14398741147627159},
        {"gen(50)", Wavy(50), 0.9004110460270901, 0.00049574844179181717},
        {"sk(50, 0.1)", Skewed(50, 0.1), 0.97735335140116519, 0.44653606742849605},
        {"sk(200, 0.05)", Skewed(200, 0.05), 0.99382789815712003, 0.57529666299464188},
        {"sk(200, 0.1)", Skewed(200, 0.1), 0.97956247452489464, 0.0051586285515864095},
        {"sk(5000, 0.01)", Skewed(5000, 0.01), 0.9997675568748029, 0.88745588169822043},
        {"sk(5000, 0.02)", Skewed(5000, 0.02), 0.99917378893720832, 0.01723668253104255},
    };
    for (const SwCase& c : cases) {
        const int32_t n = static_cast<int32_t>(c.x.size()) - 1;
        double w = 0, pw = 0;
        int32_t fault = -1;
        ComputeShapiroWilk(c.x, n, n, w, pw, fault);
        EXPECT_EQ(fault, 0) << c.name;
        EXPECT_NEAR(w, c.w, 1e-12) << c.name;
        EXPECT_NEAR(pw, c.p, 1e-12 + c.ptol * c.p) << c.name;
    }
}

// Values beside a common offset: the same doubles less the offset give the same W and P.
// shapiro.test itself scales x / range, and shapiro.test(x + 1e12) of the quarters below gives
// W = 0.948151522159041 where x alone gives 0.948156149472853 (P 0.646737827162081).
TEST(ShapiroWilk, CommonOffsetLeavesWAndP) {
    const std::vector<double> quarters = {2.5, 3.25, 4, 1.75, 5.5, 3, 2.25, 6.75, 4.5, 3.5};
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        for (const std::vector<double>& base : {Sorted(quarters), Skewed(50, 0.1), Wavy(200)}) {
            std::vector<double> shifted = base, plain = base;
            for (size_t i = 1; i < base.size(); ++i) {
                shifted[i] += offset;
                plain[i] = shifted[i] - offset;  // exact
            }
            const int32_t n = int32_t(base.size()) - 1;
            double w = 0, pw = 0, w0 = 0, pw0 = 0;
            int32_t fault = -1, fault0 = -1;
            ComputeShapiroWilk(shifted, n, n, w, pw, fault);
            ComputeShapiroWilk(plain, n, n, w0, pw0, fault0);
            EXPECT_EQ(fault, 0);
            EXPECT_NEAR(w, w0, 1e-13);
            EXPECT_NEAR(pw, pw0, 1e-12 * pw0);
            if (n == 10) {
                EXPECT_NEAR(w, 0.948156149472853, 1e-13);
                EXPECT_NEAR(pw, 0.646737827162081, 1e-12);
            }
        }
    }
}

// Censored samples have no R routine; the reference is AS R94 coded by hand in R 4.2 from the
// published algorithm, checked against shapiro.test without censoring to 1e-12 (x the nu
// smallest of sk(n, a), sorted):
//   swc <- function(x, n) { nu <- length(x); h <- n %/% 2; poly <- function(cc, x) sum(cc *
//   x^(seq_along(cc) - 1))
//     m <- qnorm((1:h - 0.375) / (n + 0.25)); s2 <- 2 * sum(m^2); r <- 1 / sqrt(n); a <- m
//     a1 <- poly(c(0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056), r) - m[1] / sqrt(s2)
//     a2 <- -m[2] / sqrt(s2) + poly(c(0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633), r)
//     fac <- sqrt((s2 - 2 * m[1]^2 - 2 * m[2]^2) / (1 - 2 * a1^2 - 2 * a2^2))
//     a[1] <- a1; a[2] <- a2; a[3:h] <- -m[3:h] / fac                        # n > 5
//     au <- c(-a, if (n %% 2) 0, rev(a))[1:nu]; xs <- x / (x[nu] - x[1])
//     w <- cor(au, xs)^2; y <- log(1 - w); lx <- log(n)
//     mu <- poly(c(-1.5861, -0.31082, -0.083751, 0.0038915), lx)
//     s <- exp(poly(c(-0.4803, -0.082676, 0.0030302), lx)); d <- (n - nu) / n; ld <- -log(d)
//     bf <- 1 + lx * 0.8378; z <- c(1.2816, 1.6449, 2.3263)
//     zf <- z + bf * c(poly(c(0.164, 0.533), 0.556^lx), poly(c(0.1736, 0.315), 0.622^lx),
//                      poly(c(0.256, -0.00635), lx))^ld
//     zsd <- sum(z * (zf - mean(zf))) / 0.56268; mu <- mu + (mean(zf) - zsd * 1.7509) * s
//     c(w, pnorm(y, mu, s * zsd, lower.tail = FALSE)) }
TEST(ShapiroWilk, RightCensoringAgreesWithHandComputation) {
    struct Row {
        int32_t n, nu;
        double a, w, p;
    };
    const Row rows[] = {
        {40, 35, 0.1, 0.97325251586326567, 0.52055868521056925},
        {100, 60, 0.1, 0.97881014850096415, 0.39589263813380726},
        {25, 20, 0.2, 0.911514822455032014, 0.072267695320641326},
        {200, 150, 0.05, 0.99477948961638307, 0.79472853813574229},
        {30, 6, 0.1, 0.95857811757378686, 0.98750805306700484},  // 80 % censored: still allowed
    };
    for (const Row& r : rows) {
        std::vector<double> x = Skewed(r.n, r.a);
        x.resize(static_cast<std::size_t>(r.nu) + 1);
        double w = 0, pw = 0;
        int32_t fault = -1;
        ComputeShapiroWilk(x, r.n, r.nu, w, pw, fault);
        EXPECT_EQ(fault, 0) << r.n << "/" << r.nu;
        EXPECT_NEAR(w, r.w, 1e-12) << r.n << "/" << r.nu;
        EXPECT_NEAR(pw, r.p, 1e-10) << r.n << "/" << r.nu;
    }
}

TEST(ShapiroWilk, ExactPValueForThreeValues) {
    // n = 3: P = 6/pi (asin(sqrt(W)) - pi/3) with the routine's rounded constants.
    const std::vector<double> x = Sorted({0.0, 1.0, 1.5});
    double w = 0, pw = 0;
    int32_t fault = -1;
    ComputeShapiroWilk(x, 3, 3, w, pw, fault);
    EXPECT_EQ(fault, 0);
    EXPECT_NEAR(pw, 1.909859 * (std::asin(std::sqrt(w)) - 1.047198), 1e-14);
    // Two equal values put W at its minimum 0.75, where the rounded constants would give a P
    // a hair below 0. R 4.2: shapiro.test(c(1, 1, 2)) gives W = 0.75, P = 0.
    const std::vector<double> tied = Sorted({1.0, 1.0, 2.0});
    ComputeShapiroWilk(tied, 3, 3, w, pw, fault);
    EXPECT_NEAR(w, 0.75, 1e-12);
    EXPECT_EQ(pw, 0.0) << "a negative P for n = 3 at W = 0.75";
}

TEST(ShapiroWilk, Faults) {
    double w = 0, pw = 0;
    int32_t fault = 0;
    // Too few values, in all and uncensored.
    ComputeShapiroWilk(Sorted({1, 2}), 2, 2, w, pw, fault);
    EXPECT_EQ(fault, kSwTooFew);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(pw, 1.0);
    ComputeShapiroWilk(Skewed(30, 0.1), 30, 2, w, pw, fault);
    EXPECT_EQ(fault, kSwTooFew);
    // A count beyond the array is refused, not read past its end.
    ComputeShapiroWilk(Sorted({1, 2, 3}), 5, 5, w, pw, fault);
    EXPECT_EQ(fault, kSwTooFew);
    // Censoring below n = 20, and more uncensored values than values.
    ComputeShapiroWilk(Skewed(19, 0.1), 19, 15, w, pw, fault);
    EXPECT_EQ(fault, kSwBadCensoring);
    ComputeShapiroWilk(Skewed(10, 0.1), 8, 10, w, pw, fault);
    EXPECT_EQ(fault, kSwBadCensoring);
    // More than 80 % censored.
    std::vector<double> few = Skewed(30, 0.1);
    few.resize(6);
    ComputeShapiroWilk(few, 30, 5, w, pw, fault);
    EXPECT_EQ(fault, kSwCensoredShare);
    // All values equal: W and P stay 1.
    ComputeShapiroWilk(Sorted({4, 4, 4, 4, 4}), 5, 5, w, pw, fault);
    EXPECT_EQ(fault, kSwNoRange);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(pw, 1.0);
    // Not ascending.
    std::vector<double> unsorted = {0, 1, 3, 2, 4, 5};
    ComputeShapiroWilk(unsorted, 5, 5, w, pw, fault);
    EXPECT_EQ(fault, kSwNotAscending);
    EXPECT_EQ(w, 1.0);
}

TEST(ShapiroWilk, LargeSampleStillComputed) {
    // n = 5001 with 4990 uncensored: fault 2, yet W and P are formed.
    std::vector<double> x = Skewed(5001, 0.01);
    x.resize(4991);
    double w = 0, pw = 0;
    int32_t fault = 0;
    ComputeShapiroWilk(x, 5001, 4990, w, pw, fault);
    EXPECT_EQ(fault, kSwTooMany);
    EXPECT_GT(w, 0.99);
    EXPECT_LT(w, 1.0);
    EXPECT_GT(pw, 0.0);
    EXPECT_LT(pw, 1.0);
}

TEST(ShapiroWilk, EvaluatePolynomialNestsFromTheTop) {
    const double c[] = {1.0, -2.0, 3.0, 0.5};
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 1, 7.0), 1.0);
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 2, 7.0), 1.0 - 14.0);
    EXPECT_DOUBLE_EQ(EvaluatePolynomial(c, 4, 2.0), 1.0 - 4.0 + 12.0 + 4.0);
    EXPECT_EQ(EvaluatePolynomial(c, 5, 2.0), MissingValue);  // more terms than given
}

TEST(ShapiroWilk, SampleSkipsMissingCellsAndGuardsTheSquares) {
    const std::vector<double> column = {0, 2.0, MissingValue, 4.0, MissingValue, 6.0};
    ShapiroWilkSample s = CollectShapiroWilkSample(column, 5);
    EXPECT_EQ(s.k, 3);
    EXPECT_EQ(s.values, (std::vector<double>{0, 2.0, 4.0, 6.0}));
    EXPECT_DOUBLE_EQ(s.mean, 4.0);
    EXPECT_DOUBLE_EQ(s.ss, 8.0);
    // Rows beyond the column are not read.
    EXPECT_EQ(CollectShapiroWilkSample(column, 99).k, 3);
    // Squares past 1E+300 before the last term: MissingValue.
    const std::vector<double> huge = {0, -1e200, 1e200, 0.0};
    EXPECT_EQ(CollectShapiroWilkSample(huge, 3).ss, MissingValue);
}

}  // namespace
}  // namespace korvane::analyses::describe

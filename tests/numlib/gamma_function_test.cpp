// gamma_function_test.cpp: ALOGAM, DGAMMA, D9LGMC and DLNREL.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numlib/gamma_function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "numlib/korvane.h"
#include "tests/numlib/out_of_domain.h"
#include "tests/numlib/reference_table.h"

namespace {

using namespace korvane::test;

struct LogGammaRow {
    double x;
    double expected;
    double tol_eps;
};

std::string DescribeLogGamma(const LogGammaRow& r) {
    std::ostringstream out;
    out.precision(17);
    out << r.x;
    return out.str();
}

// mpmath 1.3, 40 digits, at the double x: mp.gamma(mpf(x)).
constexpr LogGammaRow kGammaTable[] = {
    // Regression: the downward recurrence divided by (x + 1) - 1, which lost a tiny x
    // (DGAMMA(1e-300) gave MissingValue, DGAMMA(1e-5) was 7e-12 off).
    {1e-300, 9.9999999999999997e+299, 4},
    {1e-05, 99999.422794225559, 4},
    {0.1, 9.5135076986687313, 4},
    {0.5, 1.772453850905516, 4},
    {1, 1.0, 0},
    {1.5, 0.88622692545275801, 4},
    {2, 1.0, 0},
    {2.5, 1.329340388179137, 4},
    {3.7, 4.170651783796604, 8},
    {5, 24.0, 0},
    {7.25, 1155.3810139199897, 16},
    {9.999, 362063.82234099268, 16},
    {10, 362880.0, 16},
    {-0.5, -3.5449077018110321, 4},
    {-1.5, 2.3632718012073547, 8},
    {-2.5, -0.94530872048294188, 8},
    {-5.2, 0.031550202014925778, 16},
    {-9.9, 3.5426845530808435e-6, 64},
    // Stirling's formula: the exponent (about x ln x) is rounded, so the error grows like x eps.
    {10.5, 1133278.3889487856, 16},
    {20, 1.21645100408832e+17, 32},
    {33.3, 7.4875775965226323e+35, 64},
    {100.5, 9.3209631040827166e+156, 256},
    {150, 3.8089226376305697e+260, 512},
    {171.6, 1.5858969096672565e+308, 512},
    // Reflection: sin(pi y) with pi rounded adds about y eps more.
    {-10.5, -2.6401218205477163e-7, 32},
    {-20.3, -6.4354662049893269e-19, 128},
    {-100.7, -1.6467012169218232e-159, 512},
    {-170.3, -1.1449279983878122e-307, 1024},
};

TEST(Dgamma, AgreesWithHighPrecisionReference) {
    CheckTable<LogGammaRow>(
        "DGAMMA", kGammaTable, [](const LogGammaRow& r) { return DGAMMA(&r.x); }, DescribeLogGamma);
}

TEST(Dgamma, PolesOverflowAndUnderflow) {
    // Poles, overflow above 171.6145 and 1/x overflow near 0 give MissingValue. Regression:
    // below -10 the rounded sin(pi y) missed the poles (DGAMMA(-12) gave 4.46e6).
    for (double x : {0.0, -1.0, -3.0, -10.0, -12.0, -150.0, 172.0, 1e-309, -1e-310}) {
        EXPECT_EQ(DGAMMA(&x), kMissingValue) << x;
    }
    const double five = 5, minus_25 = -2.5, far = -171.5;
    EXPECT_EQ(DGAMMA(&five), 24.0);
    EXPECT_NEAR(DGAMMA(&minus_25), -0.9453087204829417, 8 * kEps);
    EXPECT_EQ(DGAMMA(&far), 0.0);  // below -170.5675 Gamma underflows
}

// mpmath 1.3, 40 digits, at the double x: mp.log(abs(mp.gamma(mpf(x)))), or mp.loggamma.
constexpr LogGammaRow kLogGammaTable[] = {
    {1e-300, 690.77552789821371, 4},
    {1e-05, 11.512919692895826, 4},
    {0.1, 2.2527126517342059, 4},
    {0.5, 0.57236494292470009, 4},
    {1.5, -0.12078223763524522, 8},
    {2.5, 0.28468287047291916, 8},
    {3, 0.69314718055994531, 4},
    {7.5, 7.534364236758733, 4},
    {10, 12.80182748008147, 4},
    {11.5, 16.292000476567241, 4},
    {50, 144.56574394634489, 4},
    {123.4, 469.33609744219059, 4},
    {1000.0, 5905.2204232091812, 4},
    {1000000.0, 12815504.569147612, 4},
    {10000000000.0, 220258509288.81058, 4},
    {1000000000000000.0, 33538776394910669.0, 4},
    {1e+100, 2.2925850929940457e+102, 4},
    {1e+300, 6.8977552789821374e+302, 4},
    {-0.5, 1.2655121234846454, 4},
    {-2.5, -0.056243716497674051, 16},
    {-7.3, -7.7791016298268517, 16},
    {-10.5, -15.147270590717841, 8},
    {-11.2, -16.316444741996199, 8},
    {-50.6, -149.63959928840958, 8},
    {-100000.5, -1051303.8336357185, 8},
};

TEST(Alogam, AgreesWithHighPrecisionReference) {
    CheckTable<LogGammaRow>(
        "ALOGAM", kLogGammaTable, [](const LogGammaRow& r) { return ALOGAM(&r.x); },
        DescribeLogGamma);
    // Near its zeros at 1 and 2, ln Gamma = ln(DGAMMA) keeps only absolute accuracy.
    // mpmath 1.3: log(gamma(mpf(0.9))), log(gamma(mpf(1.1)))
    const double near_one = 0.9, past_one = 1.1;
    EXPECT_NEAR(ALOGAM(&near_one), 0.066376239734742954, 2 * kEps);
    EXPECT_NEAR(ALOGAM(&past_one), -0.049872441259839762, 2 * kEps);
}

TEST(Alogam, DocumentedValuesAndFailures) {
    const double one = 1, half = 0.5, x115 = 11.5, minus25 = -2.5;
    EXPECT_EQ(ALOGAM(&one), 0.0);
    EXPECT_NEAR(ALOGAM(&half), 0.5723649429247004, 2 * kEps);
    EXPECT_NEAR(ALOGAM(&x115), 16.292000476567242, 4 * kEps * 16.3);
    EXPECT_NEAR(ALOGAM(&minus25), std::log(0.9453087204829417), 16 * kEps);
    // Poles, and |x| beyond DPMACH(4)/ln DPMACH(4) (about 2.53e305). Regression: below -10
    // the rounded sin(pi y) missed the poles (ALOGAM(-20) gave -7.55).
    for (double x : {0.0, -3.0, -20.0, -1e6, 3e305, -3e305})
        EXPECT_EQ(ALOGAM(&x), kMissingValue) << x;
}

TEST(D9lgmc, CorrectionTermAndRange) {
    // mpmath 1.3, 80 digits: loggamma(x) - ((x - 1/2) log x - x + log sqrt(2 pi)).
    // The 5-term series stops short of the sixth coefficient (3.4e-16): about 20 eps of the
    // correction itself, below 1e-17 absolute, negligible in ln Gamma.
    const LogGammaRow rows[] = {
        {10, 0.0083305634333628713, 24},           {12.5, 0.0066652470327076824, 24},
        {30, 0.0027776749297526936, 24},           {100, 0.00083333055563491468, 24},
        {10000.0, 8.3333333305555556e-6, 24},      {10000000.0, 8.3333333333333306e-9, 24},
        {100000000.0, 8.3333333333333333e-10, 24}, {1000000000000.0, 8.3333333333333333e-14, 24},
    };
    CheckTable<LogGammaRow>(
        "D9LGMC", rows, [](const LogGammaRow& r) { return korvane::numlib::D9LGMC(r.x); },
        DescribeLogGamma);
    EXPECT_EQ(korvane::numlib::D9LGMC(9.99), kMissingValue);
    EXPECT_EQ(korvane::numlib::D9LGMC(1e15), 0.0);  // beyond XMAX (about 7.5e14) it underflows
}

TEST(Dlnrel, AgreesWithHighPrecisionReference) {
    // mpmath 1.3, 40 digits: log1p(mpf(x))
    const LogGammaRow rows[] = {
        {1e-20, 9.9999999999999995e-21, 1},
        {1e-10, 9.9999999995000004e-11, 2},
        {-1e-08, -1.0000000050000001e-8, 2},
        {0.001, 0.00099950033308353319, 2},
        {0.1, 0.095310179804324865, 2},
        {-0.2, -0.22314355131420977, 2},
        {0.375, 0.31845373111853462, 2},
        {-0.375, -0.47000362924573555, 2},
        {0.376, 0.31918073951115192, 2},
        {-0.9, -2.3025850929940459, 8},  // 1 + x rounds: x = -0.9 is not exact in binary
        {3, 1.3862943611198906, 2},
        {10000000000.0, 23.025850930040457, 2},
    };
    CheckTable<LogGammaRow>(
        "DLNREL", rows, [](const LogGammaRow& r) { return DLNREL(&r.x); }, DescribeLogGamma);
    const double minus_one = -1, tiny = 1e-20;
    EXPECT_EQ(DLNREL(&minus_one), kMissingValue);
    EXPECT_EQ(DLNREL(&tiny), 1e-20);
}

TEST(GammaFamily, Identities) {
    // Gamma(x + 1) = x Gamma(x) across the switch to Stirling's formula at 10, and
    // ln Gamma = ln |Gamma| on both sides of 10.
    for (double x : {0.3, 2.7, 9.5, 9.9, 10.2, 30.5, -3.3, -9.7}) {
        const double x1 = x + 1;
        EXPECT_NEAR(DGAMMA(&x1) / (x * DGAMMA(&x)), 1.0, 64 * kEps) << x;
        EXPECT_NEAR(ALOGAM(&x), std::log(std::fabs(DGAMMA(&x))),
                    32 * kEps * std::fabs(ALOGAM(&x)) + 1e-15)
            << x;
    }
}

TEST(GammaFamily, OutOfDomain) {
    const DomainRow rows[] = {
        {"NaN", {kNaN}, {kMissing}},
        {"MissingValue", {kMissing}, {kMissing}},
        {"+Inf", {kInf}, {kMissing}},
        {"-Inf", {-kInf}, {kMissing}},
    };
    korvane::test::CheckOutOfDomain("ALOGAM", rows,
                                    [](const double* a) { return Outcome{ALOGAM(&a[0])}; });
    korvane::test::CheckOutOfDomain("DGAMMA", rows,
                                    [](const double* a) { return Outcome{DGAMMA(&a[0])}; });
    korvane::test::CheckOutOfDomain("DLNREL", rows,
                                    [](const double* a) { return Outcome{DLNREL(&a[0])}; });
    const DomainRow below[] = {
        {"x = -1", {-1.0}, {kMissing}},
        {"x below -1", {-1.0 - 1e-15}, {kMissing}},
    };
    korvane::test::CheckOutOfDomain("DLNREL", below,
                                    [](const double* a) { return Outcome{DLNREL(&a[0])}; });
}

}  // namespace

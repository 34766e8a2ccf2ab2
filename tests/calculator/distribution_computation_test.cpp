// distribution_computation_test.cpp: the ten distributions' forward and inverse calculations
// over field texts, against R's p and q functions and exact enumerations; refusals, result
// lines and the display of probabilities.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/distribution_computation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/support/qstring_printer.h"

namespace korvane::calculator {
namespace {

namespace rt = platform::runtime;

class PointDecimal : public ::testing::Test {
protected:
    void SetUp() override { rt::RefreshDecimalSymbol(); }
    void TearDown() override { rt::RefreshDecimalSymbol(); }
    rt::ScopedLocaleProvider locale_{rt::PointDecimalSymbols()};
};

// |shown - expected| within rel * |expected|, or within the last shown decimal (15 decimals
// for FormatStat, 7 for the studentized range) when that is larger.
void ExpectShown(const QString& shown, double expected, double rel, double absolute,
                 const char* what) {
    bool ok = false;
    const double v = shown.toDouble(&ok);
    ASSERT_TRUE(ok) << what << ": " << shown.toStdString();
    EXPECT_NEAR(v, expected, std::max(rel * std::fabs(expected), absolute))
        << what << ": " << shown.toStdString();
}

DistributionFields Fields(const char* value, const char* df, const char* df2) {
    DistributionFields f;
    f.edpdf = QString::fromUtf8(value);
    f.eddf = QString::fromUtf8(df);
    f.eddf2 = QString::fromUtf8(df2);
    return f;
}

using ForwardAgainstR = PointDecimal;

TEST_F(ForwardAgainstR, TailsAgreeFromTheCentreToTheFarTail) {
    struct Case {
        int index;
        const char *value, *df, *df2;
        std::optional<double> lower, upper, twoSided;
        double rel;  // the routine's accuracy; 1E-13 where the library claims full precision
    };
    constexpr double kFull = 1e-13;
    const Case cases[] = {
        // R 4.x: pnorm(1.96), pnorm(1.96, lower = FALSE); two-sided twice the shown upper.
        {0, "1.96", "", "", 0.97500210485177963, 0.024997895148220428, 0.049995790296440856, kFull},
        // R: pnorm(-2.5)
        {0, "-2.5", "", "", 0.0062096653257761349, 1 - 0.0062096653257761349, 0.012419330651552270,
         kFull},
        // R: pnorm(10, lower = FALSE), pnorm(37, lower = FALSE): the upper tail keeps its digits.
        {0, "10", "", "", std::nullopt, 7.6198530241605269e-24, 1.5239706048321054e-23, kFull},
        {0, "37", "", "", std::nullopt, 5.7255712225245771e-300, std::nullopt, kFull},
        // R: pt(2.228, 10, lower = FALSE); pt(-1.5, 4, lower = FALSE); pt(40, 3, lower = FALSE)
        {1, "2.228", "10", "", 1 - 0.025005885908555663, 0.025005885908555663, 0.050011771817111326,
         kFull},
        {1, "-1.5", "4", "", 1 - 0.89600000000000013, 0.89600000000000013, 0.20799999999999974,
         kFull},
        {1, "40", "3", "", std::nullopt, 1.719034039457927e-05, 3.438068078915854e-05, 1e-11},
        // R: pt(1e100, 2, lower = FALSE), pt(1e30, 10, lower = FALSE): far upper tails.
        {1, "1E+100", "2", "", std::nullopt, 4.9999999999998897e-201, std::nullopt, 1e-13},
        {1, "1E+30", "10", "", std::nullopt, 1.2304687499999038e-296, std::nullopt, 1e-12},
        // R: pt(-1e30, 10): the far lower tail. Regression: it was 1 minus the upper tail, 0.
        {1, "-1E+30", "10", "", 1.2304687499999038e-296, std::nullopt, 2.4609374999998076e-296,
         1e-12},
        // R: pf(3.5, 4, 12, lower = FALSE); pf(200, 3, 30, lower = FALSE)
        {2, "3.5", "4", "12", std::nullopt, 0.040894671662120727, std::nullopt, kFull},
        {2, "200", "3", "30", std::nullopt, 6.4256293329093942e-20, std::nullopt, 1e-11},
        // R: pf(1e50, 4, 6, lower = FALSE)
        {2, "1E+50", "4", "6", std::nullopt, 1.3500000000000009e-149, std::nullopt, 1e-12},
        // R: pchisq(3.84, 1, lower = FALSE); pchisq(30, 5, lower = FALSE)
        {3, "3.84", "1", "", std::nullopt, 0.050043521248705224, std::nullopt, kFull},
        {3, "30", "5", "", std::nullopt, 1.4748581038443054e-05, std::nullopt, 1e-10},
        // R: pchisq(100, 1, lower = FALSE), pchisq(1380, 1, lower = FALSE). Regression: the
        // tail was 1 minus the lower incomplete gamma ratio, 0 for both.
        {3, "100", "1", "", std::nullopt, 1.5239706048321054e-23, std::nullopt, 1e-12},
        {3, "1380", "1", "", std::nullopt, 4.6611584556740716e-302, std::nullopt, 1e-12},
        // R: ptukey(3.5, 3, 20), ptukey(2, 5, 10); shown to 7 decimals.
        {4, "3.5", "20", "3", 0.94410815091794065, 1 - 0.94410815091794065, std::nullopt, 1e-7},
        {4, "2", "10", "5", 0.36691773747042844, 1 - 0.36691773747042844, std::nullopt, 1e-7},
        // Binomial fields are P(X = r), P(X >= r), P(X <= r). R: dbinom(5, 10, .5),
        // pbinom(4, 10, .5, lower = FALSE), pbinom(5, 10, .5); dbinom(2, 20, .3) ...
        {5, "0.5", "10", "5", 0.24609375000000003, 0.62304687499999989, 0.62304687499999989, kFull},
        {5, "0.3", "20", "2", 0.02784587252426865, 0.99236274022579996, 0.035483132298468674,
         kFull},
        // R: dbinom(200, 1000, 0.01), pbinom(199, 1000, 0.01, lower = FALSE)
        {5, "0.01", "1000", "200", 2.1321955003018829e-188, 2.2214826738393708e-188, std::nullopt,
         1e-12},
        // Poisson the same. R: dpois(3, 2.5), ppois(2, 2.5, lower = FALSE), ppois(3, 2.5);
        // dpois(60, 10), ppois(59, 10, lower = FALSE) far in the upper tail.
        {6, "", "3", "2.5", 0.21376301724973648, 0.45618688411667041, 0.75757613313306593, kFull},
        {6, "", "60", "10", 5.4560750001603623e-27, 6.5219033278183711e-27, std::nullopt, 1e-11},
        // Kendall: exact P(S' >= S) from the Mahonian numbers (R: the inversion counts of all
        // permutations by repeated convolution; S = n(n - 1)/2 - 2 inversions).
        {7, "", "10", "15", std::nullopt, 0.10818672839506173, std::nullopt, kFull},
        {7, "", "6", "-3", std::nullopt, 0.76527777777777772, std::nullopt, kFull},
        {7, "1", "10", "", std::nullopt, 2.7557319223985888e-07, std::nullopt, kFull},
        // Spearman: exact P(D <= T) by enumerating every permutation in R (n = 4, 5, 6).
        {8, "1", "4", "", std::nullopt, 1.0 / 24, std::nullopt, kFull},
        {8, "", "6", "10", std::nullopt, 0.06805555555555555, std::nullopt, kFull},
        {8, "", "5", "4", std::nullopt, 0.066666666666666666, std::nullopt, kFull},
        // R: pt(2, 10, ncp = 1), pt(-1, 5, ncp = 0.5)
        {9, "2", "10", "1", 0.80761156253031108, 1 - 0.80761156253031108, std::nullopt, 1e-9},
        {9, "-1", "5", "0.5", 0.082444091056970814, 1 - 0.082444091056970814, std::nullopt, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " value " << c.value << " df "
                                          << c.df << " df2 " << c.df2);
        DistributionFields f = Fields(c.value, c.df, c.df2);
        const QString line = ComputeTailProbabilities(c.index, f);
        EXPECT_FALSE(line.isEmpty());
        const double decimals = c.index == 4 ? 5e-8 : 5e-16;
        if (c.lower) ExpectShown(f.edlp, *c.lower, c.rel, decimals, "lower");
        if (c.upper) ExpectShown(f.edup, *c.upper, c.rel, decimals, "upper");
        // Twice the shown smaller tail: twice its rounding.
        if (c.twoSided) ExpectShown(f.ed2p, *c.twoSided, c.rel, 2 * decimals, "two-sided");
    }
}

using InverseAgainstR = PointDecimal;

TEST_F(InverseAgainstR, ValuesAgreeFromTheCentreToTheFarTail) {
    struct Case {
        int index;
        const char *df, *df2;
        double P;
        ProbabilityField field;
        double expected;  // in the value field, or the mean field for the Poisson
        double rel;
    };
    using PF = ProbabilityField;
    const Case cases[] = {
        // R 4.x: qnorm(p, lower = FALSE) for p = 0.025, 0.9, 1E-20, 1.234567E-12, 1E-300.
        {0, "", "", 0.025, PF::Upper, 1.9599639845400538, 1e-14},
        {0, "", "", 0.9, PF::Upper, -1.2815515655446008, 1e-14},
        {0, "", "", 1e-20, PF::Upper, 9.2623400897984052, 1e-14},
        {0, "", "", 1.234567e-12, PF::Upper, 7.0050410664275198, 1e-14},
        {0, "", "", 1e-300, PF::Upper, 37.047096299361201, 1e-14},
        // R: qt(0.1, 10, lower = FALSE), qt(0.025, 3, lower = FALSE)
        {1, "10", "", 0.1, PF::Upper, 1.3721836411103354, 1e-12},
        {1, "3", "", 0.025, PF::Upper, 3.1824463052837091, 1e-12},
        {1, "5", "", 1e-20, PF::Upper, 15683.92545436577, 1e-12},  // R: qt(1E-20, 5, lower = F)
        // R: qt(1E-150, 3, lower = FALSE); TFROMP holds its digits this far, not to 1E-200.
        {1, "3", "", 1e-150, PF::Upper, 1.03311083604465e+50, 1e-12},
        // R: qf(0.05, 4, 12, lower = FALSE), qf(1E-10, 3, 30, lower = FALSE)
        {2, "4", "12", 0.05, PF::Upper, 3.2591667269012499, 1e-10},
        {2, "3", "30", 1e-10, PF::Upper, 40.948370231784736, 1e-8},
        {2, "3", "30", 1e-20, PF::Upper, 227.77114103107661, 1e-10},  // R: qf(1E-20, 3, 30, ...)
        // R: qf(1E-100, 4, 6, lower = FALSE); FFROMP holds its digits this far, not to 1E-200.
        {2, "4", "6", 1e-100, PF::Upper, 5.12992784003009e+33, 1e-12},
        // R: qchisq(p, df, lower = FALSE)
        {3, "1", "", 0.05, PF::Upper, 3.8414588206941258, 1e-12},
        {3, "4", "", 0.9, PF::Upper, 1.0636232167792239, 1e-12},
        {3, "1", "", 0.3, PF::Upper, 1.0741941708575848, 1e-12},
        {3, "3", "", 1e-20, PF::Upper, 96.239123938093826, 1e-13},
        {3, "2", "", 1.234567e-12, PF::Upper, 54.840601629226327, 1e-13},
        {3, "10", "", 1e-300, PF::Upper, 1427.7719561298886, 1e-13},
        {3, "1", "", 1e-300, PF::Upper, 1373.8726312223939, 1e-13},
        // R: qtukey(0.95, 3, 20), qtukey(0.99, 5, 10); shown to 7 decimals.
        {4, "20", "3", 0.05, PF::Upper, 3.577934581525569, 1e-6},
        {4, "10", "5", 0.01, PF::Upper, 6.136093312662168, 1e-6},
        // Exact limits of a Poisson mean, R: qchisq(0.025, 2n)/2 and qchisq(0.975, 2n + 2)/2
        // for n = 5; qchisq(0.005, 2)/2 and qchisq(0.995, 4)/2 for n = 1.
        {6, "5", "", 0.025, PF::Upper, 1.6234863901184207, 1e-9},
        {6, "5", "", 0.025, PF::TwoSided, 11.668332079322667, 1e-9},
        {6, "1", "", 0.005, PF::Upper, 0.0050125418235442819, 1e-9},
        {6, "1", "", 0.005, PF::TwoSided, 7.4301295002801222, 1e-9},
        // R: qt(p, 10, ncp = 1, lower = FALSE) for p = 0.05, 0.9, 1E-8; far out TNCT's search
        // stops within about 2E-6 of the quantile (R's pt there gives 1.000019E-8).
        {9, "10", "1", 0.05, PF::Upper, 3.0417418149719708, 1e-8},
        {9, "10", "1", 0.9, PF::Upper, -0.29137332176786401, 1e-8},
        {9, "10", "1", 1e-8, PF::Upper, 21.556411491411978, 5e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "index " << c.index << " P " << c.P << " df " << c.df << " df2 " << c.df2);
        DistributionFields f = Fields("", c.df, c.df2);
        const QString line = ComputeInverse(c.index, c.P, c.field, f);
        EXPECT_FALSE(line.isEmpty());
        const QString& shown = c.index == 6 ? f.eddf2 : f.edpdf;
        ExpectShown(shown, c.expected, c.rel, c.index == 4 ? 5e-8 : 5e-16, "value");
    }
}

TEST_F(InverseAgainstR, ChiSquareUpperQuantileRefusals) {
    int32_t fault = 0;
    for (auto [P, df] : {std::pair{0.0, 1.0}, {1.0, 1.0}, {0.5, 0.0}, {-0.1, 2.0}}) {
        EXPECT_EQ(ChiSquareUpperQuantile(P, df, fault), rt::MissingValue) << P << " " << df;
        EXPECT_EQ(fault, 1);
    }
}

using RankInverses = PointDecimal;

// The critical values stand in the fields and the line ends with the achieved tail: the
// smallest S whose tail is within alpha, with that tail (Mahonian numbers in R, as above).
// For alpha 0.11 and n = 10: S = 15, P(S' >= 15) = 0.10818672839506173, where P(S' >= 13) =
// 0.146 is beyond alpha; for 0.05, S = 21 with 0.036275077160493829 (19 has 0.054156746);
// for 5/120 and n = 5 the tail of S = 8 is alpha itself. For n = 4 and 0.01 even the
// largest score, 6, has a tail of 1/24: no score is in the tail.
TEST_F(RankInverses, CriticalValuesCarryTheirExactTail) {
    DistributionFields k = Fields("", "10", "");
    const QString kLine = ComputeInverse(7, 0.11, ProbabilityField::Upper, k);
    EXPECT_EQ(k.eddf2, QStringLiteral("15"));
    EXPECT_EQ(k.edpdf, QStringLiteral("0.333333333333333"));  // 15 / 45
    ExpectShown(k.edup, 0.10818672839506173, 1e-13, 5e-16, "Kendall achieved");
    EXPECT_EQ(kLine, QStringLiteral("Kendall's T (upper tail P 0.11, n 10) = ") + k.edup);
    struct Case {
        const char* n;
        double alpha;
        const char* S;
        double P;
    };
    const Case cases[] = {
        {"10", 0.05, "21", 0.036275077160493829},
        {"5", 5.0 / 120, "8", 5.0 / 120},
        {"5", 0.05, "8", 5.0 / 120},
        {"8", 0.05, "16", 0.03050595238095238},
    };
    for (const Case& c : cases) {
        DistributionFields f = Fields("", c.n, "");
        ComputeInverse(7, c.alpha, ProbabilityField::Upper, f);
        EXPECT_EQ(f.eddf2, QString::fromLatin1(c.S)) << c.n << " " << c.alpha;
        ExpectShown(f.edup, c.P, 1e-13, 5e-16, "Kendall critical");
    }
    DistributionFields none = Fields("", "4", "");
    ComputeInverse(7, 0.01, ProbabilityField::Upper, none);
    EXPECT_EQ(none.edup, QStringLiteral("error"));

    // Kendall with n = 2: no critical value; "error" in the upper field only.
    DistributionFields k2 = Fields("", "2", "");
    ComputeInverse(7, 0.05, ProbabilityField::Upper, k2);
    EXPECT_EQ(k2.edup, QStringLiteral("error"));
    EXPECT_TRUE(k2.edpdf.isEmpty());
}

// S has the parity of n(n - 1)/2: a tau between two scores that occur gives the nearer one
// (the larger when halfway), worked by hand.
TEST(KendallScores, OnlyScoresThatOccur) {
    struct Case {
        double tau;
        int32_t n, S;
    };
    const Case cases[] = {{0.5, 10, 23},  {-0.5, 10, -23}, {0.47, 10, 21}, {0.49, 10, 23},
                          {0.45, 10, 21}, {0.5, 9, 18},    {1, 10, 45},    {0, 10, 1},
                          {0, 9, 0},      {-1, 4, -6}};
    for (const Case& c : cases)
        EXPECT_EQ(AttainableKendallScore(c.tau, c.n), c.S) << c.tau << " " << c.n;
}

using ResultLines = PointDecimal;

TEST_F(ResultLines, ExactTexts) {
    struct Case {
        int index;
        const char *value, *df, *df2;
        const char* line;
    };
    const Case cases[] = {
        {0, "0", "", "", "P(z 0) = 0.5 upper,  0.5 lower,  1 two sided"},
        {5, "0.5", "10", "5",
         "P(binomial p 0.5, 10 trials) = 0.24609375 [5 successes], 0.623046875 [>=5 successes], "
         "0.623046875 [<=5 successes]"},
        {6, "", "0", "2",
         "P(Poisson n 0, \u00b5 2) = 0.135335283236613 for n events,  1 for n or more events,  "
         "0.135335283236613 for n or fewer events"},
        {7, "", "10", "15", "P(Kendall's T 15, n 10) = 0.108186728395062 upper tail"},
        // P(D <= 0) for n = 4 is 1/24: the observed statistic is part of the tail.
        {8, "1", "4", "", "P(Hotelling T 0, n 4) = 0.0416666666666666 upper tail"},
        {1, "0", "0", "", "P(t 0, df 0) = error upper,  error lower,  error two sided"},
    };
    for (const Case& c : cases) {
        DistributionFields f = Fields(c.value, c.df, c.df2);
        EXPECT_EQ(ComputeTailProbabilities(c.index, f), QString::fromUtf8(c.line));
    }
    DistributionFields binomial = Fields("0.5", "10", "5");
    ComputeTailProbabilities(5, binomial);
    EXPECT_EQ(binomial.lblp, QStringLiteral("Probability of observing =5 successes"));
    EXPECT_EQ(binomial.lbup, QStringLiteral("Probability of observing >=5 successes"));
    EXPECT_EQ(binomial.lb2p, QStringLiteral("Probability of observing <=5 successes"));

    DistributionFields normal;
    EXPECT_EQ(ComputeInverse(0, 0.025, ProbabilityField::Upper, normal),
              QStringLiteral("z(upper P 0.025) = 1.95996398454005"));
    DistributionFields range = Fields("", "20", "3");
    EXPECT_EQ(ComputeInverse(4, 0.05, ProbabilityField::Upper, range),
              QStringLiteral("Q(upper P 0.05, df 20, samples 3) = 3.5779347"));
}

// The two-tailed P doubles the smaller tail as computed, not its rounded text. R 4.2:
// 2 * pt(1000, 5, lower.tail = FALSE) 1.89801311319797e-14, 2 * pt(8, 1000, lower.tail =
// FALSE) 3.42666148239148e-15, 2 * pt(-3, 12) 0.0110666956860337 (the lower tail smaller).
TEST_F(ResultLines, TwoTailedPDoublesTheComputedTail) {
    const struct {
        const char *t, *df;
        double twoSided;
    } cases[] = {{"1000", "5", 1.89801311319797e-14},
                 {"8", "1000", 3.42666148239148e-15},
                 {"-3", "12", 0.0110666956860337}};
    for (const auto& c : cases) {
        DistributionFields f = Fields(c.t, c.df, "");
        ComputeTailProbabilities(1, f);
        const double smaller = std::min(ProbabilityInput(f.edup), ProbabilityInput(f.edlp));
        EXPECT_NEAR(ProbabilityInput(f.ed2p), c.twoSided, 1e-6 * c.twoSided) << c.t;
        EXPECT_NEAR(ProbabilityInput(f.ed2p), 2 * smaller, 1e-13 * c.twoSided) << c.t;
    }
}

TEST_F(ResultLines, RefusedInputsShowError) {
    struct Case {
        const char* name;
        int index;
        const char *value, *df, *df2;
        const char *lower, *upper, *twoSided, *df2After;  // null: not checked
    };
    const Case cases[] = {
        {"t with df 0", 1, "1", "0", "", "error", "error", "error", nullptr},
        {"binomial r above n", 5, "0.5", "4", "5", "error", "error", "error", nullptr},
        {"binomial p above 1", 5, "1.5", "4", "2", "error", "error", "error", nullptr},
        {"Poisson mean 0", 6, "", "3", "0", "error", "error", "error", nullptr},
        {"Poisson negative count", 6, "", "-1", "2", "error", "error", "error", nullptr},
        {"Kendall tau above 1", 7, "1.2", "10", "", nullptr, "error", nullptr, "error"},
        {"Spearman with n = 1", 8, "0.5", "1", "", nullptr, "error", nullptr, "error"},
        {"non-central t with df 0", 9, "1", "0", "0", "error", "error", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DistributionFields f = Fields(c.value, c.df, c.df2);
        f.lblp = QStringLiteral("before");
        ComputeTailProbabilities(c.index, f);
        if (c.lower) {
            EXPECT_EQ(f.edlp, QString::fromLatin1(c.lower));
        }
        if (c.upper) {
            EXPECT_EQ(f.edup, QString::fromLatin1(c.upper));
        }
        if (c.twoSided) {
            EXPECT_EQ(f.ed2p, QString::fromLatin1(c.twoSided));
        }
        if (c.df2After) {
            EXPECT_EQ(f.eddf2, QString::fromLatin1(c.df2After));
        }
        // A refused count or probability leaves the labels; a library fault comes after them.
        if (c.lower && QString::fromLatin1(c.name) != QStringLiteral("Poisson mean 0")) {
            EXPECT_EQ(f.lblp, QStringLiteral("before"));
        }
    }
    // Inverse refusals: the normal at P = 0 or 1, chi-square with df raised to 1 first.
    for (double P : {0.0, 1.0}) {
        DistributionFields f;
        ComputeInverse(0, P, ProbabilityField::Upper, f);
        EXPECT_EQ(f.edpdf, QStringLiteral("error")) << P;
    }
    DistributionFields chi = Fields("", "0", "");
    ComputeInverse(3, 0.05, ProbabilityField::Upper, chi);
    EXPECT_EQ(chi.eddf, QStringLiteral("1"));
    ExpectShown(chi.edpdf, 3.8414588206941258, 1e-12, 5e-16, "chi-square df 1");
    // A Poisson search over more than 100000 events runs only when the user agrees.
    DistributionFields poisson = Fields("", "200000", "");
    InverseServices refuse;
    int asked = 0;
    refuse.confirmLongPoissonSearch = [&] {
        ++asked;
        return false;
    };
    ComputeInverse(6, 0.025, ProbabilityField::Upper, poisson, refuse);
    EXPECT_EQ(asked, 1);
    for (const QString* s : {&poisson.edlp, &poisson.edup, &poisson.ed2p, &poisson.eddf2})
        EXPECT_EQ(*s, QStringLiteral("error"));
}

TEST_F(ResultLines, ProbabilityTexts) {
    const std::pair<double, const char*> cases[] = {{rt::MissingValue, "error"},
                                                    {1e-17, "1E-17"},
                                                    {0, "0"},
                                                    {-0.5, "-0.5"},
                                                    {0.9999999999999995, "1"},
                                                    {0.999999999999999, "1"},
                                                    {0.025, "0.025"},
                                                    {1.0 / 3, "0.333333333333333"}};
    for (const auto& [p, text] : cases)
        EXPECT_EQ(ProbabilityText(p), QString::fromLatin1(text)) << p;
}

TEST(DistributionTexts, CommaDecimalLocale) {
    {
        rt::ScopedLocaleProvider locale(rt::CommaDecimalSymbols());
        rt::RefreshDecimalSymbol();
        DistributionFields f = Fields("1,96", "", "");
        const QString line = ComputeTailProbabilities(0, f);
        EXPECT_TRUE(f.edup.startsWith(QStringLiteral("0,0249978951482"))) << f.edup.toStdString();
        EXPECT_TRUE(line.startsWith(QStringLiteral("P(z 1,96) = ") + f.edup + u' '));
        DistributionFields chi = Fields("", "1", "");
        ComputeInverse(3, 0.05, ProbabilityField::Upper, chi);
        EXPECT_TRUE(chi.edpdf.startsWith(QStringLiteral("3,84145882069")))
            << chi.edpdf.toStdString();
    }
    rt::RefreshDecimalSymbol();
}

}  // namespace
}  // namespace korvane::calculator

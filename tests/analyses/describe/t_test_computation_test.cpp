// t_test_computation_test.cpp: the t and z tests against R's t.test and formulas computed
// by hand in R, with the faults that the computations mend.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_computation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {
namespace {

using platform::runtime::MissingValue;

// R 4.2 data of every check below:
//   x <- c(4.2, 5.1, 3.9, 6.0, 5.5, 4.8, 5.2); y <- c(6.1, 5.9, 7.2, 6.8, 5.0, 7.5, 6.6, 6.9, 7.0)
const std::vector<double> kX = {4.2, 5.1, 3.9, 6.0, 5.5, 4.8, 5.2};
const std::vector<double> kY = {6.1, 5.9, 7.2, 6.8, 5.0, 7.5, 6.6, 6.9, 7.0};

TSample Sample(const std::vector<double>& v, const char* title) {
    TSample s;
    s.title = QString::fromLatin1(title);
    s.n = int32_t(v.size());
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / s.n;
    double d = 0;
    for (double x : v) d += (x - s.mean) * (x - s.mean);
    s.ss = d;
    s.variance = d / (s.n - 1);
    s.sd = std::sqrt(s.variance);
    return s;
}

// The library's tails and quantiles are good to about 1e-12; the comparisons allow 1e-9.
void ExpectNearRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

TEST(UnpairedTTest, AgreesWithRTTestPooledAndWelch) {
    const TSample a = Sample(kX, "x"), b = Sample(kY, "y");
    struct Row {
        double conf;
        double pooledFrom, pooledTo, welchFrom, welchTo;
    };
    // R 4.2: t.test(x, y, var.equal = TRUE / FALSE, conf.level = conf)$conf.int
    const Row rows[] = {
        {0.95, -2.411346134101484129, -0.785479262723911997, -2.408722025223480667,
         -0.788103371601915792},
        {0.90, -2.265997921714791641, -0.930827475110604374, -2.263134455358290165,
         -0.933690941467106073},
    };
    for (const Row& row : rows) {
        const UnpairedTResult r = UnpairedTTest(a, b, row.conf);
        EXPECT_EQ(r.df, 14);
        ExpectNearRelative(r.confidencePercent, row.conf * 100, "pc");
        // t is of the larger mean minus the smaller: positive although y has the larger mean.
        ExpectNearRelative(r.pooled.t, 4.217140207118708517, "pooled t");    // R: -statistic
        ExpectNearRelative(r.pooled.se, 0.379027639563538965, "pooled se");  // R: $stderr
        ExpectNearRelative(r.pooled.p.twoSided, 0.000861368191433077, "pooled P");
        ExpectNearRelative(r.pooled.p.oneSided, 0.000861368191433077 / 2, "pooled P one-sided");
        ExpectNearRelative(r.pooled.from, row.pooledFrom, "pooled from");
        ExpectNearRelative(r.pooled.to, row.pooledTo, "pooled to");
        ExpectNearRelative(r.welch.t, 4.249077533898129921, "welch t");
        ExpectNearRelative(r.welch.df, 13.385945640294771408, "welch df");
        ExpectNearRelative(r.welch.se, 0.376178755426546552, "welch se");
        ExpectNearRelative(r.welch.p.twoSided, 0.000890944101378751, "welch P");
        // The Welch interval takes the critical value of its own degrees of freedom.
        ExpectNearRelative(r.welch.from, row.welchFrom, "welch from");
        ExpectNearRelative(r.welch.to, row.welchTo, "welch to");
    }
}

TEST(UnpairedTTest, PowerAndVariancePretest) {
    const TSample a = Sample(kX, "x"), b = Sample(kY, "y");
    const UnpairedTResult r = UnpairedTTest(a, b, 0.95);
    // R 4.2.2, both tails of the non-central t: q <- qt(0.025, df, lower.tail = FALSE);
    // pt(q, df, ncp, lower.tail = FALSE) + pt(-q, df, ncp), pooled with df 14 and
    // ncp = d/(sp sqrt(1/7 + 1/9)), Welch with df = dfw and ncp = d/sqrt(var(x)/7 + var(y)/9).
    ExpectNearRelative(r.pooled.power, 0.97461956294275187, "pooled power");
    ExpectNearRelative(r.welch.power, 0.97548519749781859, "welch power");
    // R 4.2: var.test(y, x)$statistic; pf(F, 8, 6, lower=FALSE): y has the larger variance.
    ExpectNearRelative(r.F, 1.11945443645084, "F");
    ExpectNearRelative(r.fTailP, 0.45814044496475, "F tail");
    EXPECT_EQ(r.pretest, VariancePretest::NotSignificant);

    // Equal variances put sample 2 on top: F = 1, P = 0.5.
    const UnpairedTResult same = UnpairedTTest(a, a, 0.95);
    EXPECT_DOUBLE_EQ(same.F, 1.0);
    ExpectNearRelative(same.fTailP, 0.5, "equal variances");
    EXPECT_EQ(same.pooled.t, 0.0);
    // Equal sizes and variances: the two lines agree.
    ExpectNearRelative(same.welch.df, same.pooled.df, "df");
    ExpectNearRelative(same.welch.from, same.pooled.from, "from");

    TSample wide = b;
    wide.variance *= 25;
    wide.sd *= 5;
    wide.ss *= 25;
    EXPECT_EQ(UnpairedTTest(a, wide, 0.95).pretest, VariancePretest::Significant);
}

TEST(UnpairedTTest, UncomputableFiguresAreMissingAndThePretestSaysSo) {
    // Both samples constant: no standard error, no F.
    const TSample a = Sample({2, 2, 2}, "a"), b = Sample({3, 3}, "b");
    const UnpairedTResult r = UnpairedTTest(a, b, 0.95);
    EXPECT_EQ(r.pooled.t, MissingValue);
    EXPECT_EQ(r.pooled.p.oneSided, MissingValue);
    EXPECT_EQ(r.welch.t, MissingValue);
    EXPECT_EQ(r.welch.from, MissingValue);
    EXPECT_EQ(r.pretest, VariancePretest::NotComputed);
    EXPECT_EQ(PretestVerdict(r.pretest), "Two sided F test could not be computed");
    EXPECT_FALSE(PretestAdvice(r.pretest).contains("MANN-WHITNEY"));
    // A missing variance (overflow of the sums) likewise gives no verdict.
    TSample big = Sample(kX, "x");
    big.variance = MissingValue;
    EXPECT_EQ(UnpairedTTest(big, Sample(kY, "y"), 0.95).pretest, VariancePretest::NotComputed);
}

TEST(SingleSampleTTest, AgreesWithRTTest) {
    const TSample s = Sample(kX, "x");
    const double se = s.sd / std::sqrt(7.0);
    // R 4.2: t.test(x, mu = 5, conf.level = 0.99): the interval of the mean difference.
    const SingleSampleTResult r = SingleSampleTTest(s.n, s.mean, s.sd, se, 5.0, 0.99);
    EXPECT_EQ(r.df, 6);
    ExpectNearRelative(r.t, -0.155822256239499, "t");
    ExpectNearRelative(r.p.twoSided, 0.881283502804746, "P");
    ExpectNearRelative(r.from, -1.062543137509126, "from");
    ExpectNearRelative(r.to, 0.976828851794840, "to");
    ExpectNearRelative(r.confidencePercent, 99, "pc");
    // R 4.2.2: power.t.test(n = 7, delta = mean(x) - 5, sd = sd(x), sig.level = 0.01,
    // type = "one.sample", strict = TRUE)
    ExpectNearRelative(r.power, 0.010534928108573038, "power");
    // R 4.2: t.test(x, mu = 0)$conf.int, the interval of the mean itself.
    const SingleSampleTResult m = SingleSampleTTest(s.n, s.mean, s.sd, se, 0.0, 0.95);
    ExpectNearRelative(m.t, 18.02344097170215, "t against 0");
    ExpectNearRelative(m.from, 4.28414752711649, "from");
    ExpectNearRelative(m.to, 5.63013818716923, "to");
    EXPECT_EQ(IntervalSubject(0.0), "for the mean");
    EXPECT_EQ(IntervalSubject(5.0), "for mean difference");
    // A constant sample: t and its P are missing, not infinite.
    const SingleSampleTResult c = SingleSampleTTest(3, 2.0, 0.0, 0.0, 1.0, 0.95);
    EXPECT_EQ(c.t, MissingValue);
    EXPECT_EQ(c.p.twoSided, MissingValue);
    EXPECT_EQ(c.power, MissingValue);
}

TEST(PairedTTest, AgreesWithRAndUsesTheNormalQuantileForAgreement) {
    // R 4.2: p1 <- c(10.1, 12.3, 9.8, 11.4, 13.0, 10.7, 12.2, 11.1)
    //        p2 <- c(9.7, 12.9, 9.1, 10.8, 12.1, 10.9, 11.6, 10.2); t.test(p1, p2, paired = TRUE)
    const std::vector<double> p1 = {0, 10.1, 12.3, 9.8, 11.4, 13.0, 10.7, 12.2, 11.1, MissingValue};
    const std::vector<double> p2 = {0, 9.7, 12.9, 9.1, 10.8, 12.1, 10.9, 11.6, 10.2, 4.0};
    const PairedData pairs = CompletePairs(p1, p2, 9);
    ASSERT_EQ(pairs.differences.size(), 8u);  // the row with a missing value is left out
    ExpectNearRelative(pairs.means[0], 9.9, "pair mean");
    double sum = 0;
    for (double d : pairs.differences) sum += d;
    const double mean = sum / 8;
    double dev = 0;
    for (double d : pairs.differences) dev += (d - mean) * (d - mean);
    const PairedTResult r = PairedTTest(8, mean, dev / 7, 0.95);
    ExpectNearRelative(r.mean, 0.4125, "mean");
    ExpectNearRelative(r.sd, 0.5383506557731947, "sd");
    ExpectNearRelative(r.se, 0.1903356996767254, "se");
    ExpectNearRelative(r.t, 2.1672234935464472, "t");
    EXPECT_EQ(r.df, 7);
    ExpectNearRelative(r.p.twoSided, 0.0668906868185936, "P");
    ExpectNearRelative(r.from, -0.0375724113994656, "from");
    ExpectNearRelative(r.to, 0.8625724113994657, "to");
    // R 4.2: mean(d) + c(-1, 1) * qnorm(0.975) * sd(d)
    ExpectNearRelative(r.lowerAgreement, -0.642647896368981, "lower agreement");
    ExpectNearRelative(r.upperAgreement, 1.467647896368982, "upper agreement");
    // R 4.2.2: power.t.test(n = 8, delta = mean(d), sd = sd(d), type = "paired",
    // strict = TRUE)
    ExpectNearRelative(r.power, 0.46403721781515872, "power");

    // All differences equal: sd and se 0, t and both P missing, power missing.
    const PairedTResult zero = PairedTTest(4, 0.0, 0.0, 0.95);
    EXPECT_EQ(zero.sd, 0.0);
    EXPECT_EQ(zero.se, 0.0);
    EXPECT_EQ(zero.t, MissingValue);
    EXPECT_EQ(zero.p.oneSided, MissingValue);
    EXPECT_EQ(zero.power, MissingValue);
}

TEST(ZTests, UnpairedAgreesWithTheFormulaInR) {
    const TSample a = Sample(kX, "x"), b = Sample(kY, "y");
    // R 4.2: se <- sqrt(var(x)/7 + var(y)/9); z <- (mean(x) - mean(y))/se; pnorm(-abs(z));
    //        mean(x) - mean(y) + c(-1, 1) * qnorm(0.975) * se
    const UnpairedZResult r = UnpairedZTest(a, b, 0.95);
    ExpectNearRelative(r.se, 0.376178755426547, "se");
    ExpectNearRelative(r.z, -4.24907753389813, "z");
    ExpectNearRelative(r.p.oneSided, 1.07326309936646e-05, "P");
    ExpectNearRelative(r.p.twoSided, 2 * 1.07326309936646e-05, "2P");
    ExpectNearRelative(r.from, -2.33570951079783, "from");
    ExpectNearRelative(r.to, -0.861115886027566, "to");
    EXPECT_TRUE(r.smallSample);
    TSample large = a, larger = b;
    large.n = 30;
    larger.n = 30;
    EXPECT_FALSE(UnpairedZTest(large, larger, 0.95).smallSample);
    larger.n = 29;
    EXPECT_TRUE(UnpairedZTest(large, larger, 0.95).smallSample);
}

TEST(ZTests, SingleSampleIntervalUsesTheKnownSigma) {
    const TSample s = Sample(kX, "x");
    // R 4.2: z <- (mean(x) - 5)/(0.8/sqrt(7)); mean(x) - 5 + c(-1, 1)*qnorm(0.95)*0.8/sqrt(7)
    const SingleSampleZResult known = SingleSampleZTest(s, 5.0, 0.8, kX, 0.90);
    EXPECT_TRUE(known.sigmaKnown);
    ExpectNearRelative(known.z, -0.141736677378460, "z");
    ExpectNearRelative(known.p.oneSided, 0.443644001515176, "P");
    ExpectNearRelative(known.from, -0.540214130287566, "from");
    ExpectNearRelative(known.to, 0.454499844573280, "to");
    // R 4.2: the same with sd(x) in place of 0.8.
    for (double sigma : {MissingValue, 0.0}) {
        const SingleSampleZResult r = SingleSampleZTest(s, 5.0, sigma, kX, 0.90);
        EXPECT_FALSE(r.sigmaKnown);
        ExpectNearRelative(r.z, -0.155822256239499, "z");
        ExpectNearRelative(r.p.oneSided, 0.438086563484027, "P");
        ExpectNearRelative(r.from, -0.495255462395011, "from");
        ExpectNearRelative(r.to, 0.409541176680725, "to");
    }
    // R 4.2: l <- log(x); exp(mean(l)); exp(mean(l) + c(-1, 1)*qnorm(0.95)*sd(l))
    const SingleSampleZResult g = SingleSampleZTest(s, 5.0, 0.8, kX, 0.90);
    ExpectNearRelative(g.geometricMean, 4.91011653004658, "gmean");
    ExpectNearRelative(g.lowerRange, 3.83390777160673, "lrr");
    ExpectNearRelative(g.upperRange, 6.28842574596752, "urr");
    EXPECT_TRUE(g.smallSample);
}

TEST(ZTests, GeometricMeanSkipsNonPositiveValuesAndKeepsDigits) {
    TSample s = Sample({-1, 0, 3}, "s");
    const SingleSampleZResult few =
        SingleSampleZTest(s, 0, MissingValue, {-1, 0, 3, MissingValue}, 0.95);
    EXPECT_EQ(few.positiveCount, 1);
    EXPECT_EQ(few.geometricMean, MissingValue);
    EXPECT_EQ(few.lowerRange, MissingValue);
    // Logs close together: the one-pass sums lose the spread. R 4.2: l <- log(1e9 + 1:3);
    // exp(mean(l) + c(-1, 1)*qnorm(0.975)*sd(l))
    const std::vector<double> close = {1e9 + 1, 1e9 + 2, 1e9 + 3, -5};
    s = Sample({1e9 + 1, 1e9 + 2, 1e9 + 3}, "c");
    const SingleSampleZResult r = SingleSampleZTest(s, 0, MissingValue, close, 0.95);
    EXPECT_EQ(r.positiveCount, 3);
    EXPECT_NEAR(r.lowerRange, 1.00000000004003e+09, 1e-3);
    EXPECT_NEAR(r.upperRange, 1.00000000395996e+09, 1e-3);
}

}  // namespace
}  // namespace korvane::analyses::describe

// bias_indicators_test.cpp: Kendall's tau text and the bias indicators of meta-analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/bias_indicators.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "numeric/computation_hooks.h"
#include "numeric/kendall_tau_text.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
namespace rt = korvane::platform::runtime;
using rt::MissingValue;

// A plain stand-in for the report's formatters: 6 decimals, "*" for a missing value.
ReportNumberFormats Formats() {
    ReportNumberFormats f;
    f.FormatStat = [](double x, int32_t d) {
        return x == MissingValue ? QString("*") : QString::number(x, 'f', d);
    };
    f.FormatStatDefault = [](double x) {
        return x == MissingValue ? QString("*") : QString::number(x, 'f', 6);
    };
    return f;
}

using Fields = std::vector<std::pair<QString, QString>>;

TemplateFieldWriter Recorder(Fields& fields) {
    return
        [&fields](const QString& name, const QString& value) { fields.emplace_back(name, value); };
}

class KendallTauText : public ::testing::Test {
protected:
    rt::ScopedLocaleProvider locale{rt::PointDecimalSymbols()};
    QString statistic, p;
    void Run(const std::vector<double>& x, const std::vector<double>& y) {
        ComputeKendallTauText(x, y, static_cast<int32_t>(x.size()), statistic, p, Formats());
    }
};

TEST_F(KendallTauText, ExactAndTiedCases) {
    Run({1, 2, 3, 4}, {1, 2, 3, 4});
    EXPECT_EQ(statistic, "tau = 1.000000");
    EXPECT_EQ(p, "P = 0.0833 (low power)");  // 2 P(S >= 6) = 2/24
    // Perfectly discordant: the same two-sided P, not the lower tail without its own term.
    Run({1, 2, 3, 4}, {4, 3, 2, 1});
    EXPECT_EQ(statistic, "tau = -1.000000");
    EXPECT_EQ(p, "P = 0.0833 (low power)");
    // R 4.2: cor(x, y, method = "kendall") and cor.test(exact = FALSE, continuity = TRUE).
    Run({1, 1, 2, 3}, {1, 2, 3, 4});
    EXPECT_EQ(statistic, "tau b = 0.912871");
    EXPECT_EQ(p, "P = 0.1486 (low power)");  // 0.148561774891869
    Run({1, 1, 1, 2}, {1, 2, 3, 4});
    EXPECT_EQ(statistic, "tau b = 0.707107");
    // Missing pairs are dropped; eleven pairs have power enough.
    std::vector<double> x, y;
    for (int i = 1; i <= 11; ++i) {
        x.push_back(i);
        y.push_back(i == 5 ? 20 : i);
    }
    x.push_back(MissingValue);
    y.push_back(3);
    Run(x, y);
    EXPECT_FALSE(p.endsWith("(low power)")) << p.toStdString();
    EXPECT_TRUE(statistic.startsWith("tau = "));
}

TEST_F(KendallTauText, UndefinedAndCancelled) {
    Run({1}, {2});
    EXPECT_EQ(statistic, "error");
    Run({3, 3, 3}, {1, 2, 3});
    EXPECT_EQ(statistic, "error");
    EXPECT_EQ(p, "error");

    struct Cancel : ComputationHooks {
        bool UpdateProgress(double) override { return true; }
    } cancel;
    SetComputationHooks(&cancel);
    Run({1, 2, 3, 4}, {1, 2, 3, 4});
    SetComputationHooks(nullptr);
    EXPECT_EQ(statistic, "error");
    EXPECT_EQ(p, "error");
}

TEST(BiasIndicators, BeggAndEggerAgreeWithR) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    const std::vector<double> est{1.5, 2.0, 0.8, 3.1, 1.2, 2.6}, lo{0.9, 1.1, 0.3, 1.2, 0.7, 0.8},
        hi{2.5, 3.6, 2.1, 8.0, 2.05, 8.4};
    Fields fields;
    double conf = 0.95;
    ReportBiasIndicators(est, lo, hi, StandardErrorsFromLimits(lo, hi, conf, true), 6, conf, true,
                         Recorder(fields), Formats());
    // R 4.2: cor.test(t, v, method = "kendall"); lm(e/se ~ 1/se) with confint.
    const Fields expected = {{"tau", "tau = 0.066667"}, {"p2", "P > 0.9999 (low power)"},
                             {"a", "1.013327"},         {"pc", "95.00"},
                             {"cl", "-3.474758"},       {"cu", "5.501413"},
                             {"p", "P = 0.5647"}};
    EXPECT_EQ(fields, expected);
}

TEST(BiasIndicators, TooFewStrataAndDefaultLevel) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    Fields fields;
    double conf = 0;
    const std::vector<double> lo{0.9, 1.1, 0.3, 1.2}, hi{2.5, 3.6, 2.1, InfinityCode};
    ReportBiasIndicators({1.5, 2.0, 0.8, 3.1}, lo, hi, StandardErrorsFromLimits(lo, hi, conf, true),
                         4, conf, true, Recorder(fields), Formats());
    EXPECT_EQ(conf, 0.95);
    const Fields expected = {{"tau", "<too few strata>"},
                             {"p2", "*"},
                             {"a", "<too few strata>"},
                             {"pc", "95.00"},
                             {"cl", "*"},
                             {"cu", "*"},
                             {"p", "P = *"}};
    EXPECT_EQ(fields, expected);
}

// Tied variances rounded into limits about different estimates come back from the limits
// different in their last bits, and Kendall's tau then ranks ties that are not there.
TEST(BiasIndicators, TiedVariancesStayTied) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    struct Case {
        const char* name;
        std::vector<double> estimates, lower, upper, se;
        bool ratio;
        Fields expected;
    };
    // Twelve differences, four studies each with a standard error of 0.1, 0.2 and 0.3. R 4.2,
    // metafor 3.8: ranktest(rma(yi, se^2, method = "FE")) gives tau 0.1066; the P is
    // cor.test(yi.star, vi, method = "kendall", exact = FALSE, continuity = TRUE) =
    // 0.714393037634326; Egger's lm(I(yi / se) ~ I(1 / se)) intercept -0.140384615384614,
    // confint -5.472520967797648 to 5.19175173702842, P 0.954376646415854.
    Case differences{"differences",
                     {0.12, -0.35, 0.41, 0.88, 0.05, 0.63, -0.27, 1.14, 0.36, 0.72, -0.09, 0.51},
                     {},
                     {},
                     {},
                     false,
                     {{"tau", "tau b = 0.106600"},
                      {"p2", "P = 0.7144"},
                      {"a", "-0.140385"},
                      {"pc", "95.00"},
                      {"cl", "-5.472521"},
                      {"cu", "5.191752"},
                      {"p", "P = 0.9544"}}};
    const double z = 1.959963984540054;
    for (size_t i = 0; i < differences.estimates.size(); ++i) {
        differences.se.push_back(0.1 * double(i % 3 + 1));
        differences.lower.push_back(differences.estimates[i] - z * differences.se[i]);
        differences.upper.push_back(differences.estimates[i] + z * differences.se[i]);
    }
    // Odds ratios of tables whose cells are the same four counts in another order share their
    // Woolf variance, through the limits that the stratified analyses build. R 4.2: yi =
    // log(a d / (b c)), vi = 1/a + 1/b + 1/c + 1/d; ranktest(rma(yi, vi, method = "FE")) tau
    // -0.3993, cor.test(..., continuity = TRUE) P 0.231162885608662; Egger's intercept
    // -8.4526067959264, confint -16.419228276420444 to -0.485985315432352, P 0.0404635790752722.
    const MetaStratumTable tables = {{3, 7, 11, 16}, {7, 3, 16, 11}, {3, 11, 7, 16},
                                     {11, 3, 16, 7}, {3, 16, 7, 11}, {5, 8, 9, 14},
                                     {8, 5, 14, 9},  {5, 9, 8, 14},  {20, 6, 10, 12}};
    const int32_t k = int32_t(tables.size());
    Case ratios{"odds ratios",
                {},
                std::vector<double>(tables.size()),
                std::vector<double>(tables.size()),
                {},
                true,
                {{"tau", "tau b = -0.399275"},
                 {"p2", "P = 0.2312 (low power)"},
                 {"a", "-8.452607"},
                 {"pc", "95.00"},
                 {"cl", "-16.419228"},
                 {"cu", "-0.485985"},
                 {"p", "P = 0.0405"}}};
    for (const StratumCells& t : tables) ratios.estimates.push_back(t.a * t.d / (t.b * t.c));
    StratumOddsRatioLimits(tables, k, z, ratios.lower, ratios.upper, ratios.se, 0);
    for (const Case& c : {differences, ratios}) {
        SCOPED_TRACE(c.name);
        Fields fields;
        double conf = 0.95;
        ReportBiasIndicators(c.estimates, c.lower, c.upper, c.se, int32_t(c.estimates.size()), conf,
                             c.ratio, Recorder(fields), Formats());
        EXPECT_EQ(fields, c.expected);
    }
}

TEST(BiasIndicators, ScoreRegressionAtTheRequestedLevel) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    // Harbord, Egger and Sterne (2006): Z = a - (a + b)(a + c) / N over sqrt(V), V = (a + b)
    // (c + d)(a + c)(b + d) / (N^2 (N - 1)), regressed on sqrt(V). R 4.2: lm(I(Z / sqrt(V)) ~
    // sqrt(V)) with confint(level = 0.95); the second set of small trials is where N^3 in
    // place of N^2 (N - 1) would show most.
    struct Case {
        MetaStratumTable table;
        Fields expected;
    };
    const Case cases[] = {
        {{{10, 5, 20, 25}, {8, 6, 15, 20}, {12, 4, 18, 30}, {3, 2, 9, 11}, {6, 6, 14, 10}},
         {{"a", "-2.379186"},
          {"pc", "95.00"},
          {"cl", "-11.077081"},
          {"cu", "6.318709"},
          {"p", "P = 0.4481"}}},
        {{{2, 1, 3, 4}, {1, 3, 4, 2}, {3, 1, 2, 5}, {0, 2, 5, 3}, {4, 2, 1, 3}, {2, 2, 3, 3}},
         {{"a", "-9.117845"},
          {"pc", "95.00"},
          {"cl", "-26.372087"},
          {"cu", "8.136397"},
          {"p", "P = 0.2162"}}},
    };
    for (const Case& c : cases) {
        Fields fields;
        ScoreBiasRegression(c.table, int32_t(c.table.size()), 0.95, 1, Recorder(fields), Formats());
        EXPECT_EQ(fields, c.expected);
    }

    // Two strata: no interval.
    Fields fields;
    ScoreBiasRegression({{10, 5, 20, 25}, {8, 6, 15, 20}}, 2, 0.95, 1, Recorder(fields), Formats());
    EXPECT_EQ(fields[2].second, "*");
    EXPECT_EQ(fields[3].second, "*");
    // Relative-risk scores skip a stratum with c = d = 0 rather than divide by zero.
    fields.clear();
    ScoreBiasRegression({{10, 5, 20, 25}, {8, 6, 15, 20}, {12, 4, 18, 30}, {3, 2, 0, 0}}, 4, 0.95,
                        2, Recorder(fields), Formats());
    EXPECT_NE(fields[0].second, "*");
}

}  // namespace

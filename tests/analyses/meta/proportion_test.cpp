// proportion_test.cpp: the Freeman-Tukey transform and Miller's inverse, proportion pooling
// against metafor and binom.test, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <numbers>

#include "analyses/meta/meta_routines.h"
#include "analyses/meta/proportion_computation.h"
#include "graphics/axis_scaling.h"
#include "launch/standard_messages.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;

using korvane::testing::kZ95;
using platform::runtime::MissingValue;

TEST(FreemanTukey, TransformAndBack) {
    // By hand: asin(sqrt(3/11)) + asin(sqrt(4/11)); r = n reaches pi/2 in its second term.
    EXPECT_NEAR(FreemanTukeyTransform(3, 10),
                std::asin(std::sqrt(3.0 / 11)) + std::asin(std::sqrt(4.0 / 11)), 1e-15);
    EXPECT_NEAR(FreemanTukeyTransform(10, 10),
                std::asin(std::sqrt(10.0 / 11)) + std::numbers::pi / 2, 1e-15);
    // Twice metafor's PFT scale, whose variance is 1/(4n + 2).
    EXPECT_NEAR(FreemanTukeyStandardError(10), std::sqrt(1.0 / 10.5), 1e-15);
    EXPECT_EQ(FreemanTukeyTransform(-1, 5), 0);
    // Miller's inverse takes a study's own transform back to r/n (metafor transf.ipft), and
    // is 0 and 1 beyond the transforms of 0 and of n out of n.
    for (const auto& [r, n] : {std::pair{3.0, 10.0}, {16.0, 17.0}, {22.0, 41.0}, {1.0, 4.0}})
        EXPECT_NEAR(FreemanTukeyBackTransform(FreemanTukeyTransform(r, n), n), r / n, 1e-12);
    EXPECT_EQ(FreemanTukeyBackTransform(FreemanTukeyTransform(0, 10) - 1e-9, 10), 0);
    EXPECT_EQ(FreemanTukeyBackTransform(FreemanTukeyTransform(10, 10) + 1e-9, 10), 1);
    EXPECT_EQ(FreemanTukeyBackTransform(1, 0), MissingValue);
}

TEST(ProportionPooling, AgreesWithMetafor) {
    // R 4.2, metafor 3.8: d <- escalc("PFT", xi = r, ni = n); predict(rma(yi, vi, data = d,
    // method = "FE" or "DL"), transf = transf.ipft.hm, targs = list(ni = n)); the between-study
    // variance here is on the doubled scale, 4 tau^2. Stratum limits binom.test(r, n)$conf.int.
    struct Case {
        const char* name;
        std::vector<double> r, n;
        double fixed, fixedLower, fixedUpper, Q, tauSquared, random, randomLower, randomUpper;
    };
    const Case cases[] = {
        // Three studies of 9 in 10: the pooled proportion is 0.9 (sin^2(t/2) gave 0.866937).
        {"9 of 10 thrice",
         {9, 9, 9},
         {10, 10, 10},
         0.9,
         0.750118123701644,
         0.992925542784232,
         0,
         0,
         0.9,
         0.750118123701644,
         0.992925542784232},
        // dat.pritz1997.
        {"pritz1997",
         {16, 10, 4, 43, 10, 25, 13, 12, 22, 4, 5, 18, 58, 6},
         {17, 12, 8, 58, 10, 42, 14, 12, 41, 5, 6, 23, 68, 10},
         0.781689161599149,
         0.731063164316741,
         0.828965867542055,
         40.5663815105789,
         0.0941502781349933,
         0.802335044188981,
         0.704667786728203,
         0.886600741380991},
        {"four studies",
         {3, 10, 0, 20},
         {10, 40, 15, 25},
         0.334628524409572,
         0.236389177031085,
         0.439828931035917,
         39.2591012625927,
         0.572872628569214,
         0.300047477617826,
         0.0187409594122491,
         0.699787784850066},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProportionMetaResult p = ComputeProportionMeta(c.r, c.n, 0.95, kZ95);
        ASSERT_EQ(p.fault, 0);
        EXPECT_NEAR(p.fixed, c.fixed, 1e-9);
        EXPECT_NEAR(p.fixedLower, c.fixedLower, 1e-9);
        EXPECT_NEAR(p.fixedUpper, c.fixedUpper, 1e-9);
        EXPECT_NEAR(p.Q, c.Q, 1e-8);
        EXPECT_NEAR(p.tauSquared, c.tauSquared, 1e-9);
        EXPECT_NEAR(p.random, c.random, 1e-9);
        EXPECT_NEAR(p.randomLower, c.randomLower, 1e-9);
        EXPECT_NEAR(p.randomUpper, c.randomUpper, 1e-9);
    }
    const ProportionMetaResult p =
        ComputeProportionMeta({3, 10, 0, 20}, {10, 40, 15, 25}, 0.95, kZ95);
    const double lower[] = {0.0667395111777345, 0.126914798932845, 0, 0.592962567721323};
    const double upper[] = {0.652452850059997, 0.41196198015143, 0.218019360910534,
                            0.931688535987516};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.lower[i], lower[i], 1e-9);
        EXPECT_NEAR(p.upper[i], upper[i], 1e-9);
    }
    // A single stratum of 0 in 2: the transformed lower limit lies below the transform of 0,
    // so the pooled lower limit is 0 (metafor: 0 (0 to 0.697254247625804)).
    const ProportionMetaResult one = ComputeProportionMeta({0}, {2}, 0.95, kZ95);
    EXPECT_EQ(one.fixedLower, 0);
    EXPECT_EQ(one.fixed, 0);
    EXPECT_NEAR(one.fixedUpper, 0.697254247625804, 1e-9);
    EXPECT_EQ(one.Q, 0);
    EXPECT_EQ(one.random, one.fixed);
    for (const auto& [rr, nn] : {std::pair{-1.0, 5.0}, {6.0, 5.0}, {0.0, 0.0}})
        EXPECT_EQ(ComputeProportionMeta({rr}, {nn}, 0.95, kZ95).fault, kProportionInvalidCounts);
}

class ProportionRun : public AnalysisTest {};

TEST_F(ProportionRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    NewBook({{"n", {"10", "40", "15", "25"}},
             {"r", {"3", "10", "0", "20"}},
             {"Study", {"A", "B", "C", "D"}}});
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 5));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Figures as in AgreesWithMetafor; weights(rma(...)) of the fixed and random fits.
    ExpectTextHolds(
        ReportText(),
        {"1\t3\t10\tA", "1\t0.3\t0.0667395\t0.652453\t11.413043\t23.486398\tA", "3\t0\t0\t0.218019",
         "Pooled proportion (fixed effects) = 0.334629 (95% CI = "
         "0.236389 to 0.439829)",
         "Cochran Q = 39.259101 (df = 3) P < 0.0001", "between studies variance = 0.572873",
         "Pooled proportion (random effects) = 0.300047 (95% CI = 0.018741 to "
         "0.699788)"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140909);
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 3);

    // More outcomes than subjects: refused before any report.
    NewBook({{"n", {"10", "4"}}, {"r", {"3", "5"}}});
    for (int32_t c = 1; c <= 2; ++c) Select(Columns({c}, 3));
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(),
              launch::kInvalidInputText +
                  "\nStudy 2: the cell B3 holds \"5\" where the cell A3 holds \"4\": the "
                  "subjects with the outcome can be no more than the subjects studied.");
    EXPECT_EQ(OpenReports(), 1);

    // One study is its own pooled estimate: no heterogeneity at all, on no degree of freedom.
    NewBook({{"n", {"19"}}, {"r", {"7"}}, {"Study", {"A"}}});
    for (int32_t c = 1; c <= 3; ++c) Select(Columns({c}, 2));
    ChooseReport(QStringLiteral("New Report"));
    const int32_t single = OpenReports();
    worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
    ExpectTextHolds(ReportText(single), {"Cochran Q = 0 (df = 0) P = *"});
}

// The plots' axis runs over proportions only: where the scale chosen from the studies' limits
// would run past 1 (to 1.2, where no proportion lies) the axis is 0 to 1; studies whose limits
// lie well inside 0 to 1 keep the scale chosen from them.
TEST_F(ProportionRun, ThePlotsAxisRunsOverProportionsOnly) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    const struct {
        const char* name;
        std::vector<QString> n, r;
        double start, end;  // the axis
    } cases[] = {
        // binom.test: upper limits up to 0.931689 (AgreesWithMetafor's studies).
        {"near 1", {"10", "40", "15", "25"}, {"3", "10", "0", "20"}, 0, 1},
        // binom.test(c(20, 30, 25), c(200, 250, 220)): limits from 0.0624 to 0.1643.
        {"inside", {"200", "250", "220"}, {"20", "30", "25"}, -1, -1},
        // 10 of 10 (binom.test: 0.691503 to 1), 8 of 10, 11 of 12: the scale chosen from the
        // limits would run from 0.4 to 1.2.
        {"all of ten", {"10", "10", "12"}, {"10", "8", "11"}, 0, 1},
        // 38 of 40 (binom.test: upper 0.993888): it would run from 0.5 to 1.1.
        {"near all", {"30", "40", "25"}, {"25", "38", "20"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook({{"n", c.n}, {"r", c.r}});
        for (int32_t col = 1; col <= 2; ++col) Select(Columns({col}, int32_t(c.n.size()) + 1));
        ChooseReport(QStringLiteral("New Report"));
        worksheet::CallMenuRoutine("RunProportionMeta", worksheet::MenuCall{140909, 0});
        const graphics::AxisScale& s = graphics::Scale();
        // The end is twenty steps of 0.05 added up, 1 within a rounding.
        EXPECT_GE(s.XScaleStart, 0);
        EXPECT_LE(s.XScaleEnd, 1 + 1e-12);
        if (c.start >= 0) {
            EXPECT_NEAR(s.XScaleStart, c.start, 1e-12);
            EXPECT_NEAR(s.XScaleEnd, c.end, 1e-12);
        } else {
            // A scale of its own, well short of 1.
            EXPECT_LT(s.XScaleEnd, 0.5);
        }
    }
}

}  // namespace
}  // namespace korvane::analyses::meta

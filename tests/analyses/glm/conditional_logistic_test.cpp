// conditional_logistic_test.cpp: the conditional logistic fit against R's exact conditional
// likelihood, its argument and code checks, and the command end to end from the menu.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <cmath>
#include <limits>

#include "analyses/glm/conditional_logistic_computation.h"
#include "services/settings.h"
#include "tests/analyses/glm/grouped_glm_test_support.h"
#include "tests/support/csv_fixture.h"
#include "tests/support/expect_near.h"

namespace korvane::analyses::glm {
namespace {

using korvane::testing::ExpectRelativelyNear;

using platform::runtime::MissingValue;

// Eight matched sets A..H: 1:2, 1:3 (one control without x1), 2:2, 1:1, 1:3, 1:2, 2:1 and a
// set of one case only.
const QStringList kSets = {"A", "A", "A", "B", "B", "B", "B", "C", "C", "C", "C", "D",
                           "D", "E", "E", "E", "E", "F", "F", "F", "G", "G", "G", "H"};
const std::vector<int32_t> kCase = {1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1,
                                    0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1};
const std::vector<double> kX1 = {2.1, 1.5, 1.8, 3.0, 2.2, 2.9, MissingValue, 1.2,
                                 2.6, 1.1, 2.0, 0.8, 1.6, 2.4, 2.5,          1.3,
                                 0.9, 1.9, 2.7, 1.0, 3.3, 1.4, 2.3,          2.0};
const std::vector<double> kX2 = {1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0,
                                 1, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};

ConditionalLogisticInput Sample() {
    ConditionalLogisticInput in;
    in.strata = 8;
    for (int i = 0; i < kSets.size(); ++i) {
        const int32_t s = kSets[i].at(0).unicode() - 'A' + 1;
        in.stratum.push_back(kX1[size_t(i)] == MissingValue ? 0 : s);
    }
    in.caseCode = kCase;
    in.covariates = {kX1, kX2};
    return in;
}

// R 4.x, survival 3.5-3: clogit(case ~ x1 + x2 + strata(s), method = "exact") on these data:
// loglik -8.26565016558033, -7.93515597689191; coef 0.5170190543361716, 0.0668263591844993;
// se 0.735241337925089, 0.860711485470819; z 0.7031963896307052, 0.0776408358811949;
// P 0.481933368893907, 0.938113758069034; 95% limits of exp(coef) 0.396917238237887 to
// 7.08560737683016 and 0.197871558461820 to 5.77645326163996; LR 0.660988377376844,
// P 0.718568537229228.
TEST(ConditionalLogistic, AgreesWithTheExactConditionalLikelihood) {
    const ConditionalLogisticResult r = ComputeConditionalLogistic(Sample(), 1E-12, 0.95);
    ASSERT_EQ(r.fault, 0);
    ExpectRelativelyNear(r.nullDeviance, 16.5313003311607, 1E-12);
    ExpectRelativelyNear(r.deviance, 15.8703119537838, 1E-10);
    ExpectRelativelyNear(r.chiSquare, 0.660988377376844, 1E-8);
    ExpectRelativelyNear(r.p, 0.718568537229228, 1E-8);
    ExpectRelativelyNear(r.r2, 0.0399840523210939, 1E-8);
    ASSERT_EQ(r.terms.size(), 2u);
    const double b[] = {0.5170190543361716, 0.0668263591844993};
    const double se[] = {0.735241337925089, 0.860711485470819};
    const double z[] = {0.7031963896307052, 0.0776408358811949};
    const double p[] = {0.481933368893907, 0.938113758069034};
    const double lower[] = {0.396917238237887, 0.197871558461820};
    const double upper[] = {7.08560737683016, 5.77645326163996};
    for (size_t k = 0; k < 2; ++k) {
        ExpectRelativelyNear(r.terms[k].b, b[k], 1E-7);
        ExpectRelativelyNear(r.terms[k].se, se[k], 1E-7);
        ExpectRelativelyNear(r.terms[k].z, z[k], 1E-7);
        ExpectRelativelyNear(r.terms[k].p, p[k], 1E-7);
        ExpectRelativelyNear(r.terms[k].lower, lower[k], 1E-7);
        ExpectRelativelyNear(r.terms[k].upper, upper[k], 1E-7);
    }
    // The missing-x1 row took no part; the one-case set is counted but adds nothing.
    EXPECT_EQ(r.controls[2], 2);
    EXPECT_EQ(r.cases[3], 2);
    EXPECT_EQ(r.cases[8], 1);
    EXPECT_EQ(r.controls[8], 0);
}

// Every accuracy of the options list, the default 1E-6 and the loosest 1E-3 included, gives
// the converged fit: the coefficients, and the standard errors taken at them, as R's
// clogit(method = "exact", control = coxph.control(eps = 1e-14, iter.max = 100)) has them
// (the figures above).
TEST(ConditionalLogistic, EveryAccuracyOfTheListIsConverged) {
    const double b[] = {0.51701905433617157, 0.06682635918449932};
    const double se[] = {0.7352413379250886, 0.8607114854708193};
    for (const double accuracy : {1E-12, 1E-10, 1E-8, 1E-6, 1E-4, 1E-3}) {
        SCOPED_TRACE(accuracy);
        const ConditionalLogisticResult r = ComputeConditionalLogistic(Sample(), accuracy, 0.95);
        ASSERT_EQ(r.fault, 0);
        ExpectRelativelyNear(r.deviance, 15.8703119537838, 1E-12);
        for (size_t k = 0; k < 2; ++k) {
            ExpectRelativelyNear(r.terms[k].b, b[k], 1E-9);
            ExpectRelativelyNear(r.terms[k].se, se[k], 1E-9);
            ExpectRelativelyNear(r.terms[k].z, b[k] / se[k], 1E-9);
        }
    }
}

// The fit models the odds of being a control (the controls are the library's first group);
// swapping the codes swaps the sign, which is why the analysis negates.
TEST(ConditionalLogistic, TheFitDescribesTheOddsOfBeingAControl) {
    const ConditionalLogisticFit fit = FitConditionalLogistic(Sample(), 1E-12, 15);
    ASSERT_EQ(fit.fault, 0);
    ExpectRelativelyNear(fit.coefficients[0], -0.5170190543361716, 1E-7);
    ExpectRelativelyNear(fit.deviance, 15.8703119537838, 1E-10);
}

TEST(ConditionalLogistic, RefusesBadArgumentsAndCodes) {
    struct Case {
        const char* what;
        void (*change)(ConditionalLogisticInput&);
        int32_t fault;
    };
    const Case cases[] = {
        {"no strata", [](ConditionalLogisticInput& in) { in.strata = 0; }, kClogitBadArguments},
        {"no covariate", [](ConditionalLogisticInput& in) { in.covariates.clear(); },
         kClogitBadArguments},
        {"a negative column entry",
         [](ConditionalLogisticInput& in) {
             in.columnList = {1, -1};
         },
         kClogitBadArguments},
        {"no column takes part",
         [](ConditionalLogisticInput& in) {
             in.columnList = {0, 0};
         },
         kClogitBadArguments},
        {"stratum S + 1", [](ConditionalLogisticInput& in) { in.stratum[0] = 9; }, kClogitBadCodes},
        {"a negative stratum", [](ConditionalLogisticInput& in) { in.stratum[0] = -1; },
         kClogitBadCodes},
        {"case code 2", [](ConditionalLogisticInput& in) { in.caseCode[0] = 2; }, kClogitBadCodes},
        {"exactly r usable rows",
         [](ConditionalLogisticInput& in) {
             for (size_t i = 2; i < in.stratum.size(); ++i) in.stratum[i] = 0;
         },
         kClogitBadCodes},
        {"stratum S is valid", [](ConditionalLogisticInput& in) { in.stratum[0] = 8; }, 0},
    };
    for (const Case& c : cases) {
        ConditionalLogisticInput in = Sample();
        c.change(in);
        EXPECT_EQ(FitConditionalLogistic(in, 1E-6, 15).fault, c.fault) << c.what;
    }
}

TEST(ConditionalLogistic, TakesAFloorUnderTheAccuracyAndCapsItAbove) {
    EXPECT_DOUBLE_EQ(FitConditionalLogistic(Sample(), 0, 15).accuracy,
                     10 * std::numeric_limits<double>::epsilon());
    // Typed above 0.001: the analysis fits as with 0.001.
    const ConditionalLogisticResult coarse = ComputeConditionalLogistic(Sample(), 0.5, 0.95);
    const ConditionalLogisticResult capped = ComputeConditionalLogistic(Sample(), 0.001, 0.95);
    EXPECT_EQ(coarse.deviance, capped.deviance);
    EXPECT_EQ(coarse.iterations, capped.iterations);
}

// A constant covariate centres to 0 in every set with controls: a singular information
// matrix, with the log-likelihood at coefficients 0, the null deviance.
TEST(ConditionalLogistic, AConstantCovariateGivesTheNullDevianceAndASingularMatrix) {
    ConditionalLogisticInput in = Sample();
    in.covariates = {std::vector<double>(in.stratum.size(), 1.0)};
    const ConditionalLogisticFit fit = FitConditionalLogistic(in, 1E-6, 15);
    EXPECT_EQ(fit.fault, kClogitSingular);
    ExpectRelativelyNear(fit.deviance, 16.5313003311607, 1E-12);  // R: -2 * loglik[1]
    // The analysis drops it: nothing is left to fit, the model is the null model and no
    // figure of the column exists.
    const ConditionalLogisticResult r = ComputeConditionalLogistic(in, 1E-6, 0.95);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.dropped, std::vector<int32_t>{0});
    ASSERT_EQ(r.terms.size(), 1u);
    EXPECT_TRUE(r.terms[0].dropped);
    for (double v : {r.terms[0].b, r.terms[0].se, r.terms[0].z, r.terms[0].p, r.terms[0].oddsRatio})
        EXPECT_EQ(v, MissingValue);
    ExpectRelativelyNear(r.deviance, 16.5313003311607, 1E-12);
    EXPECT_EQ(r.chiSquare, MissingValue);
}

// Aliased predictors are dropped and the rest fitted, as R's clogit does (later columns give
// way to earlier ones), where the fit used to stop on a singular matrix and print estimates
// with a standard error of 0. Own case: beside x1 and x2, the set's number (constant within
// sets) and x3 = x1 - 2 x2. R 4.2: d$lvl <- as.numeric(factor(d$sets)); d$x3 <- d$x1 - 2 *
// d$x2; clogit(case ~ x1 + lvl + x2 + x3 + strata(sets), d, method = "exact"): lvl and x3 NA,
// x1 and x2 as in AgreesWithTheExactConditionalLikelihood, -2 loglik 15.870311953784.
TEST(ConditionalLogistic, AliasedPredictorsAreDroppedAndTheRestFitted) {
    ConditionalLogisticInput in = Sample();
    std::vector<double> level, x3;
    for (int i = 0; i < kSets.size(); ++i) {
        level.push_back(kSets[i].at(0).unicode() - 'A' + 1);
        x3.push_back(kX1[size_t(i)] == MissingValue ? MissingValue
                                                    : kX1[size_t(i)] - 2 * kX2[size_t(i)]);
    }
    in.covariates = {kX1, level, kX2, x3};
    EXPECT_EQ(AliasedConditionalColumns(in), (std::vector<bool>{false, true, false, true}));
    const ConditionalLogisticResult r = ComputeConditionalLogistic(in, 1E-6, 0.95);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.dropped, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(r.terms.size(), 4u);
    ExpectRelativelyNear(r.deviance, 15.870311953784, 1E-9);
    ExpectRelativelyNear(r.terms[0].b, 0.5170190543361716, 1E-7);
    ExpectRelativelyNear(r.terms[0].se, 0.735241337925089, 1E-7);
    ExpectRelativelyNear(r.terms[2].b, 0.0668263591844993, 1E-7);
    ExpectRelativelyNear(r.terms[2].se, 0.860711485470819, 1E-7);
    // R: Likelihood ratio test = 0.66 on 2 df, p = 0.7186: the dropped columns add no df.
    ExpectRelativelyNear(r.p, 0.718568537229228, 1E-7);
    EXPECT_TRUE(r.terms[1].dropped && r.terms[3].dropped);
    EXPECT_EQ(r.terms[3].b, MissingValue);
}

// A covariate plus a common offset fits as the same doubles less it (exact): the likelihood
// sees only differences within the sets. The alias check measured a column against its raw
// size, so that x1 + 1e9 looked constant within the sets and was dropped.
TEST(ConditionalLogistic, CommonOffsetOfACovariateLeavesTheFit) {
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        ConditionalLogisticInput shifted = Sample(), plain = Sample();
        for (size_t i = 0; i < kX1.size(); ++i)
            if (kX1[i] != MissingValue) {
                shifted.covariates[0][i] = kX1[i] + offset;
                plain.covariates[0][i] = shifted.covariates[0][i] - offset;
            }
        EXPECT_EQ(AliasedConditionalColumns(shifted), (std::vector<bool>{false, false}));
        const ConditionalLogisticResult a = ComputeConditionalLogistic(shifted, 1E-12, 0.95),
                                        b = ComputeConditionalLogistic(plain, 1E-12, 0.95);
        ASSERT_EQ(a.fault, 0);
        ASSERT_EQ(a.terms.size(), 2u);
        EXPECT_TRUE(a.dropped.empty());
        ExpectRelativelyNear(a.deviance, b.deviance, 1E-12);
        for (size_t k = 0; k < 2; ++k) {
            ExpectRelativelyNear(a.terms[k].b, b.terms[k].b, 1E-10);
            ExpectRelativelyNear(a.terms[k].se, b.terms[k].se, 1E-10);
        }
        // The plain values are kX1 to a unit of the offset's last place; at 1e6 the figures
        // of AgreesWithTheExactConditionalLikelihood hold to their tolerance.
        if (offset == 1e6) ExpectRelativelyNear(a.terms[0].b, 0.5170190543361716, 1E-7);
    }
}

// A covariate far from 0 keeps the digits of its differences within the sets, and is no longer
// called aliased where its differences are of order 1: x1 + 1e6 and x1 + 1e9 beside x2. R 4.2,
// survival: x1s <- (x1 + s) - s (the differences of the doubles stored, exact); clogit(case ~
// x1s + x2 + strata(sets), method = "exact", control = coxph.control(eps = 1e-14)). A copy of
// the shifted column beside it, rounded on another grid, differs from it only by the rounding
// of its values and is aliased.
TEST(ConditionalLogistic, CovariatesFarFromZero) {
    struct Case {
        double shift;
        double b1, b2, se1, se2, ll;
    } cases[] = {
        {1e6, 0.5170190543497037, 0.06682635918522792, 0.7352413379296265, 0.8607114854676832,
         -7.93515597688115},
        {1e9, 0.5170190404793406, 0.0668263584383003, 0.7352413332782082, 0.8607114886823638,
         -7.935155987908427},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        ConditionalLogisticInput in = Sample();
        std::vector<double> x1;
        for (double v : kX1) x1.push_back(v == MissingValue ? v : v + c.shift);
        in.covariates = {x1, kX2};
        const ConditionalLogisticResult r = ComputeConditionalLogistic(in, 1E-12, 0.95);
        ASSERT_EQ(r.fault, 0);
        ASSERT_EQ(r.terms.size(), 2u);
        EXPECT_TRUE(r.dropped.empty());
        ExpectRelativelyNear(r.terms[0].b, c.b1, 1E-9);
        ExpectRelativelyNear(r.terms[1].b, c.b2, 1E-9);
        ExpectRelativelyNear(r.terms[0].se, c.se1, 1E-9);
        ExpectRelativelyNear(r.terms[1].se, c.se2, 1E-9);
        ExpectRelativelyNear(r.deviance, -2 * c.ll, 1E-12);
        // x1 + 2 s less s rounds on a grid twice as coarse.
        std::vector<double> copy;
        for (double v : kX1) copy.push_back(v == MissingValue ? v : (v + 2 * c.shift) - c.shift);
        EXPECT_NE(copy, x1);
        in.covariates = {x1, kX2, copy};
        EXPECT_EQ(AliasedConditionalColumns(in), (std::vector<bool>{false, false, true}));
    }
}

// survival::logan (R 4.2) as the clogit help page lays it out: one set per subject of its
// five possible occupations, the case the one held; tocc dummies (craftsmen the reference)
// and tocc x education for all five, whose sum is the subject's education, constant within
// its set. R 4.2: clogit(case ~ tocc + tocc:education + strata(id), logan2, method = "exact"):
// toccsales:education NA, -2 loglik 2031.907450650519.
TEST(ConditionalLogistic, LoganOccupationByEducationDropsItsAliasedColumn) {
    const std::vector<korvane::testing::CsvColumn> csv =
        korvane::testing::ReadCsvFixture(QStringLiteral("glm/logan.csv"));
    ASSERT_EQ(csv.size(), 2u);
    const QStringList levels = {"craftsmen", "farm", "operatives", "professional", "sales"};
    const size_t n = csv[0].cells.size();
    ConditionalLogisticInput in;
    in.strata = int32_t(n);
    in.covariates.assign(9, {});
    for (int32_t l = 0; l < 5; ++l)
        for (size_t i = 0; i < n; ++i) {
            const double education = csv[1].cells[i].toDouble();
            in.stratum.push_back(int32_t(i) + 1);
            in.caseCode.push_back(csv[0].cells[i] == levels[l] ? 1 : 0);
            for (int32_t k = 1; k < 5; ++k) in.covariates[size_t(k - 1)].push_back(l == k);
            for (int32_t k = 0; k < 5; ++k)
                in.covariates[size_t(4 + k)].push_back(l == k ? education : 0.0);
        }
    const ConditionalLogisticResult r = ComputeConditionalLogistic(in, 1E-6, 0.95);
    EXPECT_EQ(r.fault, 0);
    EXPECT_EQ(r.dropped, std::vector<int32_t>{8});
    ExpectRelativelyNear(r.deviance, 2031.907450650519, 1E-9);
    ExpectRelativelyNear(r.nullDeviance, 2697.417941239548, 1E-9);
    // R: coef(f) to 15 digits.
    const double b[8] = {-1.89646294299253,  1.16675019914752,   -8.10054918052935,
                         -5.02922966334316,  -0.332284173685649, -0.370285767776024,
                         -0.422218802914524, 0.278246877171474};
    for (size_t k = 0; k < 8; ++k) ExpectRelativelyNear(r.terms[k].b, b[k], 1E-6);
    ExpectRelativelyNear(r.terms[7].se, 0.0510212342180794, 1E-6);
}

class ConditionalLogisticRun : public GroupedGlmProgram {};

TEST_F(ConditionalLogisticRun, ReportsTheMatchedAnalysisFromTheMenu) {
    QStringList x1 = Numbers(kX1);
    x1[6] = QString();  // the missing value is an empty cell
    QStringList cases;
    for (int32_t c : kCase) cases << QString::number(c);
    worksheet::WorksheetForm* form =
        Book({"match", "case", "x1", "x2"}, {kSets, cases, x1, Numbers(kX2)});
    ASSERT_NE(form, nullptr);
    Select(1, 1, 25);
    Select(2, 2, 25);
    Select(3, 4, 25);
    services::Settings().DefaultConfidence = 90;
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
    report::TemplateChecker check;
    const QString text = Run(
        form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Conditional Logistic")});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("clogit.rtf")});
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown().back().caption, QStringLiteral("Conditional logistic regression"));
    EXPECT_EQ(options->Shown().back().lists.at(0).text, QStringLiteral("0.000001"));
    // R as above; 90% limits of exp(coef) 0.500401087547933 to 5.62029096505517 and
    // 0.259520897578494 to 4.40425345291068.
    ExpectHolds(text,
                {"A\t1\t2", "B\t1\t2", "G\t2\t1", "H\t1\t0",
                 "Deviance (-2 log likelihood) = 15.870312", "chi-square = 0.660988 P = 0.7186",
                 "Pseudo R-squared = 0.039984", "x1\t0.517019\t0.735241\t0.703196\tP = 0.4819",
                 "x2\t0.0668264\t0.860711\t0.0776408\tP = 0.9381", "90% confidence interval",
                 "x1\t1.677021\t0.500401 to 5.620291", "x2\t1.06911\t0.259521 to 4.404253"});
    EXPECT_EQ(report::reportTable().currentReport()->Out->property("HelpContextID").toInt(),
              140509);
}

// x1 plus a common offset prints the figures of ReportsTheMatchedAnalysisFromTheMenu (R as
// there): at 1e9 the stored values differ from kX1 + 1e9 by 6e-8 at most, far below the six
// digits printed.
TEST_F(ConditionalLogisticRun, OffsetCovariatePrintsTheFiguresWithoutIt) {
    QStringList cases;
    for (int32_t c : kCase) cases << QString::number(c);
    for (const double offset : {1e6, 1e9}) {
        SCOPED_TRACE(offset);
        QStringList x1;
        for (double x : kX1)
            x1 << (x == MissingValue ? QString() : QString::number(offset + x, 'f', 1));
        worksheet::WorksheetForm* form =
            Book({"match", "case", "x1", "x2"}, {kSets, cases, x1, Numbers(kX2)});
        ASSERT_NE(form, nullptr);
        Select(1, 1, 25);
        Select(2, 2, 25);
        Select(3, 4, 25);
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok);
        const QString text = Run(form, {QStringLiteral("Regression & Correlation"),
                                        QStringLiteral("Conditional Logistic")});
        ExpectHolds(text, {"Deviance (-2 log likelihood) = 15.870312",
                           "x1\t0.517019\t0.735241\t0.703196\tP = 0.4819",
                           "x2\t0.0668264\t0.860711\t0.0776408\tP = 0.9381"});
        EXPECT_FALSE(text.contains(QStringLiteral("dropped"))) << text.toStdString();
    }
}

// A predictor that is constant within every set is dropped, and the report says so above the
// tables and prints no estimate for it; without the counts option the counts section is left
// out.
TEST_F(ConditionalLogisticRun, AConstantPredictorIsDroppedAndNamed) {
    QStringList cases, ones;
    for (int32_t c : kCase) {
        cases << QString::number(c);
        ones << QStringLiteral("1");
    }
    worksheet::WorksheetForm* form = Book({"match", "case", "one"}, {kSets, cases, ones});
    ASSERT_NE(form, nullptr);
    Select(1, 1, 25);
    Select(2, 2, 25);
    Select(3, 3, 25);
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(0)->setChecked(false); });
    report::TemplateChecker check;
    const QString text = Run(
        form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Conditional Logistic")});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ExpectHolds(text, {"Note: one was dropped from the model: constant within the matched sets "
                       "or a combination of the other predictors there.",
                       "one\t*\t*\t*\t* dropped (aliased) *", "one\t*\t* to *",
                       // R 4.2: -2 * clogit(case ~ x2 + strata(sets), method =
                       // "exact")$loglik[1] on every row, the null model's: 17.106664476064.
                       "Deviance (-2 log likelihood) = 17.106664"});
    EXPECT_FALSE(text.contains(QStringLiteral("Matrix singularity")));
    EXPECT_FALSE(text.contains(QStringLiteral("Stratum")));
}

TEST_F(ConditionalLogisticRun, RefusesAnIndicatorOtherThanZeroOrOne) {
    worksheet::WorksheetForm* form =
        Book({"match", "case", "x1"},
             {{"A", "A", "B", "B"}, {"1", "2", "1", "0"}, {"1", "2", "3", "4"}});
    ASSERT_NE(form, nullptr);
    Select(1, 1, 5);
    Select(2, 2, 5);
    Run(form, {QStringLiteral("Regression & Correlation"), QStringLiteral("Conditional Logistic")});
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt,
              QStringLiteral("Case-control indicator must be 1 for case or 0 for control only."));
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);
}

}  // namespace
}  // namespace korvane::analyses::glm

// peto_test.cpp: Peto pooling against metafor, the strata that carry no information, and the
// command run end to end from the menu routine with its report and plots.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_routines.h"
#include "analyses/meta/peto_computation.h"
#include "analyses/meta/peto_window.h"
#include "launch/standard_messages.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::meta {
namespace {

using analyses::testing::AnalysisTest;
using platform::runtime::MissingValue;

using korvane::testing::kZ95;

// Four studies as (a, b, c, d) = (eT, eC, nT - eT, nC - eC) of nT = 50, 100, 30, 75;
// eT = 10, 20, 4, 12; nC = 50, 98, 32, 70; eC = 15, 30, 9, 11.
numeric::MetaStratumTable PetoStudies() {
    return {{10, 15, 40, 35}, {20, 30, 80, 68}, {4, 9, 26, 23}, {12, 11, 63, 59}};
}

TEST(PetoPooling, AgreesWithMetafor) {
    // R 4.2, metafor 4: rma.peto(ai = eT, n1i = nT, ci = eC, n2i = nC) and
    // escalc(measure = "PETO", ...) for the study figures (V = 1 / vi).
    const PetoResult r = ComputePetoOddsRatioMeta(PetoStudies(), kZ95);
    ASSERT_EQ(r.fault, 0);
    const double OR[] = {0.58978335761285, 0.571563304361977, 0.415525344363106, 1.02148818010986};
    const double V[] = {4.73484848484848, 9.38990479061238, 2.60793913443988, 4.86573523583036};
    const double lo[] = {0.239612828817097, 0.301497562005479, 0.123455048193433,
                         0.420095575169737};
    const double hi[] = {1.45169359518144, 1.08353980947695, 1.39857635904485, 2.48381121767958};
    const double Z[] = {-1.14891252930761, -1.71410552463561, -1.41823411915846,
                        0.0468974274318442};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.OR[i], OR[i], 1e-12);
        EXPECT_NEAR(r.V[i], V[i], 1e-12);
        EXPECT_NEAR(r.lower[i], lo[i], 1e-12);
        EXPECT_NEAR(r.upper[i], hi[i], 1e-12);
        EXPECT_NEAR(r.Z[i], Z[i], 1e-12);
    }
    EXPECT_NEAR(r.pooled, 0.631163153715238, 1e-12);
    EXPECT_NEAR(r.pooledLower, 0.413985909730241, 1e-12);
    EXPECT_NEAR(r.pooledUpper, 0.962271703564372, 1e-12);
    EXPECT_NEAR(r.pooledZ, -2.13869611910622, 1e-12);
    EXPECT_NEAR(r.Q, 1.6977240451512, 1e-10);
    EXPECT_EQ(r.m, 4);
}

TEST(PetoPooling, StrataWithoutInformation) {
    // Each added stratum has V = 0: it leaves the pooled figures, Q and Q's strata count alone
    // and has no odds ratio of its own.
    struct Case {
        const char* name;
        numeric::StratumCells cells;
        double N;
    };
    const Case cases[] = {
        {"no events", {0, 0, 40, 42}, 82},
        {"no treated subjects", {0, 3, 0, 20}, 23},
        {"one subject", {1, 0, 0, 0}, 1},
        {"empty", {0, 0, 0, 0}, 0},
    };
    const PetoResult base = ComputePetoOddsRatioMeta(PetoStudies(), kZ95);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numeric::MetaStratumTable t = PetoStudies();
        t.push_back(c.cells);
        const PetoResult r = ComputePetoOddsRatioMeta(t, kZ95);
        ASSERT_EQ(r.fault, 0);
        EXPECT_EQ(r.N[4], c.N);
        EXPECT_EQ(r.OE[4], 0);
        EXPECT_EQ(r.OR[4], MissingValue);
        EXPECT_EQ(r.lower[4], MissingValue);
        EXPECT_EQ(r.Z[4], MissingValue);
        EXPECT_DOUBLE_EQ(r.pooled, base.pooled);
        EXPECT_DOUBLE_EQ(r.Q, base.Q);
        EXPECT_EQ(r.m, 4);
    }
    const PetoResult none = ComputePetoOddsRatioMeta({{0, 0, 10, 10}, {0, 0, 5, 8}}, kZ95);
    EXPECT_EQ(none.fault, kPetoNoVariance);
}

class PetoRun : public AnalysisTest {
public:
    void Book(const std::vector<std::vector<QString>>& counts, std::vector<QString> labels) {
        NewBook({{"nT", counts[0]},
                 {"eT", counts[1]},
                 {"nC", counts[2]},
                 {"eC", counts[3]},
                 {"Trial", std::move(labels)}});
    }
    void SelectAll(int32_t lastRow, bool labels) {
        for (int32_t c = 1; c <= 4; ++c) Select(Columns({c}, lastRow));
        if (labels)
            Select(Columns({5}, lastRow));
        else
            CancelSelection();
    }
};

TEST_F(PetoRun, ReportAndPlotsFromTheMenu) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    services::Settings().Meta = {0.5, false, false, 1, true};
    Book({{"50", "100", "30", "75", "40"},
          {"10", "20", "4", "12", "0"},
          {"50", "98", "32", "70", "42"},
          {"15", "30", "9", "11", "0"}},
         {"Alpha", "Beta & Co", "Gamma", "Delta", "Epsilon"});
    SelectAll(6, true);
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunPetoOddsRatioMeta", worksheet::MenuCall{140906, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Figures as in AgreesWithMetafor (weights 100 V / sum V by hand); the study without
    // events is excluded. I-squared: max(0, (Q - 3) / Q) = 0 (metafor's I^2);
    // Kendall's tau as metafor's ranktest gives it.
    ExpectTextHolds(
        ReportText(),
        {"1\t10\t15\t40\t35\tAlpha", "5\t0\t0\t40\t42\t* (excluded)",
         "1\t-2.5\t0.589783\t0.239613\t1.451694\t21.922191\tAlpha",
         "2\t-5.252525\t0.571563\t0.301498\t1.08354\t43.474946\tBeta & Co",
         "5\t0\t*\t*\t*\t0\t* (excluded)", "4\t4.865735\t0.0468974\tP = 0.9626",
         "Pooled Peto odds ratio = 0.631163", "95% confidence interval = 0.413986 to 0.962272",
         "z (test odds ratio differs from 1) = -2.138696 P = 0.0325",
         "Cochran Q = 1.697724 (df = 3) P = 0.6374",
         "= 0% (95% CI = ", "Begg-Mazumdar: Kendall's tau = -0.333333"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140906);
    // Five strata: bias plot, L'Abbe, forest and O-E plots follow the text.
    EXPECT_EQ(ReportRtf().count(QStringLiteral("\\pict")), 4);
}

TEST_F(PetoRun, FewStrataDrawFewerPlotsAndRefusals) {
    RegisterMetaRoutines();
    services::Settings().DefaultConfidence = 95;
    struct Case {
        const char* name;
        int32_t strata;
        int32_t pictures;  // k = 3: no bias plot; k = 2: neither bias nor O-E plot
    };
    const Case cases[] = {{"three", 3, 3}, {"two", 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<QString> nT = {"50", "100", "30"}, eT = {"10", "20", "4"},
                                   nC = {"50", "98", "32"}, eC = {"15", "30", "9"};
        auto cut = [&](const std::vector<QString>& v) {
            return std::vector<QString>(v.begin(), v.begin() + c.strata);
        };
        Book({cut(nT), cut(eT), cut(nC), cut(eC)}, {});
        SelectAll(c.strata + 1, false);
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        RunPetoOddsRatioMeta(140906);
        EXPECT_EQ(ReportRtf(slot).count(QStringLiteral("\\pict")), c.pictures);
        // Without labels the label fields stay empty.
        EXPECT_TRUE(ReportText(slot).contains(QStringLiteral("1\t10\t15\t40\t35\t\r")));
    }
    // No stratum with a variance: the invalid-input message and no report.
    const int32_t reports = OpenReports();
    Book({{"10", "5"}, {"0", "0"}, {"10", "8"}, {"0", "0"}}, {});
    SelectAll(3, false);
    RunPetoOddsRatioMeta(140906);
    ASSERT_FALSE(MessagePrompts().empty());
    EXPECT_EQ(MessagePrompts().back(), launch::kInvalidInputText);
    EXPECT_EQ(OpenReports(), reports);
}

}  // namespace
}  // namespace korvane::analyses::meta

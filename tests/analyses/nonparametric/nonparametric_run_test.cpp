// nonparametric_run_test.cpp: every analysis of the Non-parametric menu run end to end: a
// workbook in memory, preset selections, the menu routine, the report checked against the
// figures of the computation tests (R), with the exact, tied and normal branches, cancelled
// progress windows and refusals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "analyses/nonparametric/nonparametric_routines.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_state.h"
#include "launch/option_form.h"
#include "numeric/generator_seed.h"
#include "platform/dialogs/input_box.h"
#include "platform/metafile/graph_canvas.h"
#include "report/template_checker.h"
#include "services/busy_state.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/support/recording_canvases.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::nonparametric {
namespace {

using analyses::testing::AnalysisTest;
using analyses::testing::SheetColumn;

std::vector<QString> Texts(std::initializer_list<double> values) {
    std::vector<QString> t;
    for (double v : values) t.push_back(QString::number(v, 'g', 12));
    return t;
}

class NonparametricRun : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterNonparametricRoutines();
    }
    // Runs the menu routine with the checker on; the report's text, or empty.
    QString Run(const char* routine, int32_t help, bool checkTemplate = true) {
        report::TemplateChecker check;
        worksheet::CallMenuRoutine(QString::fromLatin1(routine), worksheet::MenuCall{help, 0});
        if (checkTemplate) {
            EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        }
        return ReportText();
    }
    void TearDown() override {
        canceller.reset();
        graphics::SetGraphCanvasFactory({});
        AnalysisTest::TearDown();
    }
    // Presses Cancel in the next progress window as soon as it shows.
    void CancelNextProgress() {
        canceller = std::make_unique<QTimer>();
        canceller->setInterval(0);
        QTimer* t = canceller.get();
        QObject::connect(t, &QTimer::timeout, [t] {
            services::ProgressWindow* p = services::CurrentProgressWindow();
            if (p == nullptr || !p->isVisible()) return;
            p->CancelButton()->click();
            t->stop();
        });
        canceller->start();
    }
    std::unique_ptr<QTimer> canceller;
    // Records the graphs the next runs draw.
    void RecordGraphs() { korvane::testing::RecordGraphCanvases(canvases); }
    // The lines of the last graph drawn with a pen of the given width and colour.
    std::vector<platform::metafile::WmfPrimitive> Lines(int width, int32_t colour) const {
        std::vector<platform::metafile::WmfPrimitive> lines;
        if (canvases.empty()) return lines;
        for (const auto& p : canvases.back()->primitives())
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Line && p.pen.width == width &&
                int32_t(p.pen.color) == colour)
                lines.push_back(p);
        return lines;
    }
    korvane::testing::RecordedCanvases canvases;
    launch::ScopedScriptedOptions options;
    platform::dialogs::ScopedScriptedInput input;
};

const std::vector<QString> kSampleX = Texts({1.83, 0.50, 1.62, 2.48, 1.68, 1.88, 1.55, 3.06, 1.30});
const std::vector<QString> kSampleY =
    Texts({0.878, 0.647, 0.598, 2.05, 1.06, 1.29, 1.07, 3.14, 1.28});

TEST_F(NonparametricRun, MannWhitneyExactWithItsInterval) {
    NewBook({{"Treated", kSampleX}, {"Control", kSampleY}});
    Select(Columns({1, 2}, 10));
    const QString text = Run("RunMannWhitney", 140301);
    // R 4.2, wilcox.test(x, y, conf.int = TRUE): W = 58, p = 0.1359, estimate 0.56, interval
    // -0.37 to 1.183; qwilcox(0.025, 9, 9) = 18 covering 96.0016 %. The first sample is the
    // larger: alternative "greater" 0.068 (pwilcox(57, 9, 9, lower = FALSE)), "less" 0.9433
    // (pwilcox(58, 9, 9)).
    ExpectTextHolds(
        text,
        {"Treated\t9\t1.68\t103", "Control\t9\t1.07", "U = 58", "U' = 23",
         "Exact probability:", "Lower side P = 0.9433 (sample 1 tends to be smaller)",
         "Upper side P = 0.068 (sample 1 tends to be larger)", "Two sided P = 0.1359",
         "96.002% confidence interval", "K = 18", "estimate = 0.56", "Limits = -0.37 to 1.183"});
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 140301);
}

// The same samples 2 + x 1e-7 and 1 + y 1e-7: the estimate and limits differ only past the
// decimals setting and print apart (every one printed 1). R 4.2, wilcox.test(2 + x * 1e-7,
// 1 + y * 1e-7, conf.int = TRUE): 1.000000056, 0.999999963 to 1.0000001183.
TEST_F(NonparametricRun, MannWhitneyIntervalOfCloseDifferencesPrintsApart) {
    std::vector<QString> x, y;
    for (const QString& v : kSampleX)
        x.push_back(QString::number(2 + v.toDouble() * 1e-7, 'g', 12));
    for (const QString& v : kSampleY)
        y.push_back(QString::number(1 + v.toDouble() * 1e-7, 'g', 12));
    NewBook({{"Treated", x}, {"Control", y}});
    Select(Columns({1, 2}, 10));
    ExpectTextHolds(Run("RunMannWhitney", 140301),
                    {"estimate = 1.00000006", "Limits = 0.99999996 to 1.00000012"});
}

TEST_F(NonparametricRun, MannWhitneyBranches) {
    struct Case {
        const char* name;
        std::vector<SheetColumn> columns;
        int32_t rows;
        bool cancel;
        std::vector<QString> lines;
    };
    const std::vector<QString> A =
        Texts({9,  10, 8,  13, 11, 8,  11, 11, 11, 9,  13, 11, 9,  6,  12, 10, 10, 12, 12, 11,
               12, 12, 10, 6,  11, 10, 10, 7,  9,  11, 13, 10, 11, 10, 7,  9,  9,  10, 12, 12});
    const std::vector<QString> B =
        Texts({11, 10, 12, 12, 10, 10, 12, 13, 11, 13, 12, 10, 12, 9,  14, 15, 10, 9,
               12, 11, 16, 11, 12, 11, 10, 11, 7,  14, 11, 15, 12, 10, 12, 9,  8});
    const Case cases[] = {
        // Exact given the ties (enumerated in R 4.2): P(U <= 7) = 0.0866, P(U >= 7) = 0.9394.
        {"exact with ties",
         {{"a", Texts({1, 2, 2, 3, 5})}, {"b", Texts({2, 3, 3, 4, 6, 7})}},
         7,
         false,
         {"U = 7", "Exact probability (adjusted for ties):", "Lower side P = 0.0866",
          "Upper side P = 0.9394", "estimate = -1"}},
        // R 4.2, wilcox.test(A, B, exact = FALSE, correct = FALSE): p = 0.0252; z =
        // -2.238790; the exact count qwilcox(0.025, 40, 35) = 516 gives 95.033 %, estimate -1,
        // limits -2 to 0.
        {"normal with ties",
         {{"A", A}, {"B", B}},
         41,
         false,
         {"Normalised statistic = -2.23879 (adjusted for ties)", "Two sided P = 0.0252",
          "95.03% confidence interval", "K = 516", "estimate = -1", "Limits = -2 to 0"}},
        {"three values",
         {{"a", Texts({1, 2, 3})}, {"b", Texts({4, 5, 6, 7})}},
         5,
         false,
         {"each sample needs at least four values"}},
        {"cancelled interval",
         {{"Treated", kSampleX}, {"Control", kSampleY}},
         10,
         true,
         {"K = 18", "estimate = *", "Limits = * to *"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook(c.columns);
        Select(Columns({1, 2}, c.rows));
        if (c.cancel) CancelNextProgress();
        const QString text = Run("RunMannWhitney", 140301);
        ExpectTextHolds(text, c.lines);
        if (c.cancel) {
            EXPECT_EQ(services::CurrentProgressWindow(), nullptr);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(NonparametricRun, MannWhitneyApproximateCount) {
    // 500 and 500 values: no exact table, so the normal count (116054, see the computation
    // test) with the requested confidence; the differences i - j - 0.5 have median -0.5.
    std::vector<QString> x, y;
    for (int i = 1; i <= 500; ++i) {
        x.push_back(QString::number(i));
        y.push_back(QString::number(i + 0.5));
    }
    NewBook({{"x", x}, {"y", y}});
    Select(Columns({1, 2}, 501));
    ExpectTextHolds(Run("RunMannWhitney", 140301),
                    {"Normalised statistic = ", "95% confidence interval", "K = 116054 (approx) ",
                     "estimate = -0.5"});
}

TEST_F(NonparametricRun, SignedRanksOfDifferencesAndPairs) {
    // R 4.2, wilcox.test(d, conf.int = TRUE): V = 50, p = 0.01953, estimate 0.8, limits 0.2
    // and 1.325; K = 9 covers 1 - 2 psignrank(8, 10) = 95.1 %.
    NewBook({{"d", Texts({1.1, -0.4, 1.4, 0.9, 0.85, 0.2, 0.7, 1.8, -0.45, 1.55})}});
    Select(Columns({1}, 11));
    QString text = Run("RunWilcoxonSignedRanks", 140302);
    ExpectTextHolds(
        text, {"d vs. (N/A * differences used)", "non-zero differences = 10",
               "Sum of ranks for positive differences = 50",
               "Exact probability:", "Lower side P = 0.9932 (differences tend to be negative)",
               "Upper side P = 0.0098 (differences tend to be positive)", "Two sided P = 0.0195",
               "95.1% confidence interval for difference between population "
               "medians: K = 9",
               "Limits = 0.2 to 1.325", "Walsh averages = 0.8"});
    TearDown();
    SetUp();
    // Tied absolute differences: the exact distribution is that of untied ranks.
    NewBook({{"x", Texts({3, 5, 1, 7, 4})}, {"y", Texts({1, 3, 2, 4, 4})}});
    Select(Columns({1, 2}, 6));
    text = Run("RunWilcoxonSignedRanks", 140302);
    ExpectTextHolds(text,
                    {"non-zero differences = 4", "Exact probability (NOT adjusted for ties):"});
    TearDown();
    SetUp();
    NewBook({{"x", Texts({3, 5})}, {"y", Texts({3, 5})}});
    Select(Columns({1, 2}, 3));
    EXPECT_TRUE(Run("RunWilcoxonSignedRanks", 140302, false).isEmpty());
    EXPECT_EQ(MessagePrompts(),
              std::vector<QString>{"Every difference is zero: the signed ranks test needs at "
                                   "least one pair whose values differ."});
    TearDown();
    SetUp();
    // Every one of 12 differences positive: V = 78 is the largest sum, P(V' <= 78) = 1 and
    // P(V' >= 78) = 1/4096 (R 4.2: wilcox.test(d, alternative = "less" / "greater")).
    NewBook({{"d", Texts({0.3, 1.2, 0.8, 2.1, 0.5, 1.7, 0.9, 1.1, 2.6, 0.4, 1.5, 3.0})}});
    Select(Columns({1}, 13));
    ExpectTextHolds(Run("RunWilcoxonSignedRanks", 140302),
                    {"Sum of ranks for positive differences = 78", "Lower side P > 0.9999",
                     "Upper side P = 0.0002", "Two sided P = 0.0005"});
}

TEST_F(NonparametricRun, KendallWorkedCaseAndCancel) {
    NewBook({{"x", Texts({1, 2, 3, 4, 5})}, {"y", Texts({1, 2, 3, 5, 4})}});
    Select(Columns({1, 2}, 6));
    const QString text = Run("RunKendallCorrelation", 140304);
    // The worked case: S = 8, tau = 0.8, limits 0.274086 and 1; two-sided P 0.05, 0.0864
    // (continuity corrected) and 10/120 from the distribution of S.
    ExpectTextHolds(
        text,
        {"Concordant pairs\t9", "Discordant pairs\t1", "Tied pairs\t0", "Score S\t8", "gamma\t0.8",
         "Kendall's tau = 0.8", "95% confidence interval for tau = 0.274086 to 1",
         "two sided P = 0.05", "two sided P = 0.0864",
         "Upper side P = 0.0417, lower side P = 0.9917, two sided P = 0.0833", "rough"});
    TearDown();
    SetUp();
    NewBook({{"x", Texts({1, 2, 3, 4, 5})}, {"y", Texts({1, 2, 3, 5, 4})}});
    Select(Columns({1, 2}, 6));
    CancelNextProgress();
    EXPECT_TRUE(Run("RunKendallCorrelation", 140304, false).isEmpty());
    EXPECT_EQ(OpenReports(), 0);
    EXPECT_TRUE(MessagePrompts().empty());
}

TEST_F(NonparametricRun, KendallWithTies) {
    NewBook({{"x", Texts({1, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7})},
             {"y", Texts({2, 1, 3, 3, 2, 4, 4, 6, 5, 5, 7, 7})}});
    Select(Columns({1, 2}, 13));
    // R 4.2, cor.test(method = "kendall", exact = FALSE): tau b = 0.826475, p = 0.000427
    // without and 0.000556 with the continuity correction.
    ExpectTextHolds(Run("RunKendallCorrelation", 140304),
                    {"Kendall's tau b = 0.826475", "Test of no association (adjusted for ties):",
                     "two sided P = 0.0004", "two sided P = 0.0006",
                     "Distribution of S without ties (NOT adjusted for ties):"});
}

TEST_F(NonparametricRun, SpearmanWorkedCase) {
    NewBook({{"x", Texts({1, 2, 3, 4, 5})}, {"y", Texts({1, 2, 3, 5, 4})}});
    Select(Columns({1, 2}, 6));
    const QString text = Run("RunSpearmanCorrelation", 140303);
    // rho = 0.9 with Fisher limits 0.0861 and 0.9934; the tails include the observed D = 2.
    ExpectTextHolds(text,
                    {"(rho) = 0.9", "95% confidence interval for rho (Fisher z) = 0.086",
                     "Upper side (rho tends to be positive) P = 0.0417",
                     "Lower side (rho tends to be negative) P = 0.9917", "Two sided P = 0.0833"});
}

TEST_F(NonparametricRun, SmirnovTwoSample) {
    NewBook({{"x", Texts({4.1, 2.3, 5.6, 1.2, 3.3, 6.8, 2.9, 4.8, 5.1, 3.9, 6.1, 1.8})},
             {"y", Texts({3.0, 2.1, 4.4, 1.9, 2.2, 5.5, 3.6, 3.1, 4.9, 2.8, 5.2, 1.1})}});
    Select(Columns({1, 2}, 13));
    const QString text = Run("RunSmirnovTwoSample", 140306);
    // R 4.2, ks.test(x, y, exact = TRUE): D = 0.25, p = 0.869; "greater" D+ = 1/12 with
    // p = 0.9231, "less" D- = 0.25 with p = 0.4835.
    ExpectTextHolds(
        text,
        {"Two sided test of x vs. y:", "D = 0.25    P = 0.869",
         "One sided test that x tends to smaller values than y:", "D = 0.0833333    P = 0.9231",
         "One sided test that x tends to larger values than y:", "D = 0.25    P = 0.4835"});
}

TEST_F(NonparametricRun, TheilRegressionWithItsPlot) {
    NewBook({{"Dose", Texts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
             {"Response", Texts({2.1, 3.9, 6.2, 7.8, 10.1, 12.2, 13.8, 16.1, 18.3, 19.9})}});
    Select(Columns({2}, 11));
    Select(Columns({1}, 11));
    RecordGraphs();
    const QString text = Run("RunNonparametricRegression", 140309);
    // The slopes' median 2 with limits 1.95 and 2.057143 (slopes 12 and 34 of 45, R 4.2),
    // intercept 0.15; tau = 1 and
    // cor.test(exact = FALSE, continuity = TRUE) p = 8.3e-05.
    ExpectTextHolds(text, {"Outcome (Y): Response", "Predictor (X): Dose", "Observations = 10",
                           "95% confidence interval = 2 (1.95 to 2.057143)", "Intercept = 0.15",
                           "tau = 1", "P < 0.0001"});
    EXPECT_TRUE(ReportRtf().contains(QStringLiteral("\\pict")));
    // The fitted line starts at the smallest dose, at the first point's marker.
    const auto fitted = Lines(2, graphics::GetGreenColour());
    ASSERT_FALSE(fitted.empty());
    int lineLeft = INT_MAX, markerLeft = INT_MAX;
    for (const auto& l : fitted) lineLeft = std::min({lineLeft, l.points[0].x(), l.points[1].x()});
    for (const auto& p : canvases.back()->primitives())
        if (p.kind == platform::metafile::WmfPrimitive::Kind::Ellipse)
            markerLeft = std::min(markerLeft, (p.points[0].x() + p.points[1].x()) / 2);
    EXPECT_NEAR(lineLeft, markerLeft, 1);
    TearDown();
    SetUp();
    NewBook({{"x", Texts({1, 2, 3, 4})}, {"y", Texts({2, 4, 5, 8})}});
    Select(Columns({2}, 5));
    Select(Columns({1}, 5));
    EXPECT_TRUE(Run("RunNonparametricRegression", 140309, false).isEmpty());
    EXPECT_EQ(MessagePrompts(), std::vector<QString>{"Too few observations."});
}

TEST_F(NonparametricRun, CuzickTrendWithTies) {
    NewBook({{"Low", Texts({3.1, 4.2, 2.8, 3.9})},
             {"Mid", Texts({4.4, 3.9, 5.1, 4.8, 4.0})},
             {"High", Texts({5.6, 4.9, 6.2, 5.3})}});
    Select(Columns({1, 2, 3}, 6));
    AnswerMessage(platform::dialogs::kResultNo);
    const QString text = Run("RunCuzickTrendTest", 140305);
    // The formulas coded in R 4.2: T = 214.5, E(T) = 182, V(T) = 121.333333, z = 2.950484;
    // corrected V(T) = 121, z = 2.954545.
    ExpectTextHolds(text,
                    {"Groups = 3, observations = 13", "Group order: Low, Mid, High", "T\t214.5",
                     "E(T)\t182", "Var(T)\t121.333333", "z\t2.950484", "One sided P = 0.0016",
                     "Var(T)\t121", "z\t2.954545", "Corrected for ties"});
    EXPECT_FALSE(text.contains(QStringLiteral("fewer than ten")));
    EXPECT_EQ(MessagePrompts(), std::vector<QString>{"Specify group scores?"});
}

// MASS::birthwt: birth weight by visits in the first trimester grouped 0, 1, 2 (2 or more).
const std::vector<QString> kBirthWeight = Texts(
    {2523, 2551, 2557, 2594, 2600, 2622, 2637, 2637, 2663, 2665, 2722, 2733, 2751, 2750, 2769, 2769,
     2778, 2782, 2807, 2821, 2835, 2835, 2836, 2863, 2877, 2877, 2906, 2920, 2920, 2920, 2920, 2948,
     2948, 2977, 2977, 2977, 2977, 2922, 3005, 3033, 3042, 3062, 3062, 3062, 3062, 3062, 3080, 3090,
     3090, 3090, 3100, 3104, 3132, 3147, 3175, 3175, 3203, 3203, 3203, 3225, 3225, 3232, 3232, 3234,
     3260, 3274, 3274, 3303, 3317, 3317, 3317, 3321, 3331, 3374, 3374, 3402, 3416, 3430, 3444, 3459,
     3460, 3473, 3544, 3487, 3544, 3572, 3572, 3586, 3600, 3614, 3614, 3629, 3629, 3637, 3643, 3651,
     3651, 3651, 3651, 3699, 3728, 3756, 3770, 3770, 3770, 3790, 3799, 3827, 3856, 3860, 3860, 3884,
     3884, 3912, 3940, 3941, 3941, 3969, 3983, 3997, 3997, 4054, 4054, 4111, 4153, 4167, 4174, 4238,
     4593, 4990, 709,  1021, 1135, 1330, 1474, 1588, 1588, 1701, 1729, 1790, 1818, 1885, 1893, 1899,
     1928, 1928, 1928, 1936, 1970, 2055, 2055, 2082, 2084, 2084, 2100, 2125, 2126, 2187, 2187, 2211,
     2225, 2240, 2240, 2282, 2296, 2296, 2301, 2325, 2353, 2353, 2367, 2381, 2381, 2381, 2410, 2410,
     2410, 2414, 2424, 2438, 2442, 2450, 2466, 2466, 2466, 2495, 2495, 2495, 2495});

std::vector<QString> Digits(const char* digits) {
    std::vector<QString> t;
    for (const char* d = digits; *d != 0; ++d) t.push_back(QString(QChar::fromLatin1(*d)));
    return t;
}

// Groups by identifier go in the order of their values, not of the rows they first appear in.
TEST_F(NonparametricRun, CuzickByIdentifierScoresNumericGroupsByValue) {
    struct Case {
        const char* name;
        SheetColumn data, id;
        std::vector<QString> lines;
    };
    // birthwt's first rows are of 0, 2 and 1 visits. Cuzick's formulas in R 4.2 with the
    // scores 1, 2, 3 of 0, 1, 2: T = 30939.5, E(T) = 30400, V(T) = 371671.666667, z =
    // 0.8849357, tie-corrected 0.8849821, two-sided P 0.3762 (in the order of the rows, z
    // would be 1.606169).
    // Doses met in the order 10, 2, 1: by value 2 comes before 10 (as text it would not). R:
    // the scores 1, 2, 3 of the doses 1, 2, 10 give T = 85, E(T) = 76.5, V(T) = 29.25, z =
    // 1.571651, two-sided P 0.116 (in the order of the rows z would be -1.571651).
    const Case cases[] = {
        {"birthwt",
         {"bwt", kBirthWeight},
         {"ftvg", Digits("021200111001020002012210200201111102202122100020201002000000020001221"
                         "202100012001000000001020001100110010010222121010021101022101102000011"
                         "010001022000120000210001000020101000001202120022002")},
         {"Groups = 3, observations = 189", "Group order: bwt_ftvg_0, bwt_ftvg_1, bwt_ftvg_2",
          "T\t30939.5", "E(T)\t30400", "Var(T)\t371671.666667", "z\t0.884936", "z\t0.884982",
          "two sided P = 0.3762"}},
        {"doses",
         {"y", Texts({5, 1, 2, 6, 3, 4, 8, 7})},
         {"dose", Texts({10, 2, 1, 10, 2, 1, 10, 2})},
         {"Group order: y_dose_1, y_dose_2, y_dose_10", "T\t85", "E(T)\t76.5", "Var(T)\t29.25",
          "z\t1.571651", "two sided P = 0.116"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook({c.data, c.id});
        const int32_t rows = int32_t(c.id.entries.size()) + 1;
        worksheetHost.SetUseGroupID(true);
        Select(Columns({2}, rows));
        Select(Columns({1}, rows));
        AnswerMessage(platform::dialogs::kResultNo);
        ExpectTextHolds(Run("RunCuzickTrendTest", 140305), c.lines);
        TearDown();
        SetUp();
    }
}

TEST_F(NonparametricRun, QuantileIntervalOptions) {
    struct Case {
        const char* name;
        QString quantile;
        bool conservative;
        std::vector<QString> lines;
    };
    // The values 9..20. For the 0.9 quantile, position 13 x 0.9 = 11.7 gives 19.7; with
    // pbinom(i, 12, 0.9) (R 4.2) the conservative lower index is 7 (F = 0.00433, the next is
    // 0.02564) and the upper one would pass the sample, so it is held at the maximum.
    const Case cases[] = {
        {"defaults",
         QString(),
         false,
         {"Variable: Weight (n = 12)", "Quantile (median) = 14.5",
          "95% confidence interval (non-conservative)"}},
        {"0.9, conservative",
         QStringLiteral("0.9"),
         true,
         {"Quantile (0.9) = 19.7", "(conservative) = 16 to * 20", "(* limit capped at min/max)"}},
        {"a percentage is the median", QStringLiteral("90"), false, {"Quantile (median) = 14.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook({{"Weight", Texts({12, 15, 11, 19, 14, 13, 17, 16, 18, 10, 20, 9})}});
        Select(Columns({1}, 13));
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [&c](launch::OptForm& f) {
            if (!c.quantile.isEmpty()) f.Sel(1)->setEditText(c.quantile);
            f.Chk(0)->setChecked(c.conservative);
        });
        ExpectTextHolds(Run("RunQuantileConfidenceInterval", 140307), c.lines);
        TearDown();
        SetUp();
    }
}

TEST_F(NonparametricRun, GiniRepeatsWithAFixedSeedAndDrawsTheLorenzCurve) {
    QString first;
    for (int run = 0; run < 2; ++run) {
        numeric::SetSeedProvider([] { return numeric::GeneratorSeed(4242); });
        NewBook({{"Income", Texts({12, 3.5, 7, 1.2, 25, 9.5, 4.4, 15, 2.2, 6.1, 0, -3})}});
        Select(Columns({1}, 13));
        input->Queue(QStringLiteral("500"));
        RecordGraphs();
        const QString text = Run("RunGiniCoefficient", 151202);
        // The line of equality and a Lorenz curve of one segment per value, both of width 3.
        EXPECT_EQ(Lines(3, graphics::GetRedColour()).size(), 1u);
        EXPECT_EQ(Lines(3, graphics::GetGreenColour()).size(), 10u);
        // R 4.2: G = 0.422002, sd/mean = 0.841688, G n/(n - 1) = 0.468891.
        ExpectTextHolds(text, {"Income: n = 10 (note 2 other observations not used)",
                               "Coefficient of variation = 0.841688", "Bootstrap resamples = 500",
                               "Gini coefficient = 0.422002", "x n/(n - 1) = 0.468891"});
        if (run == 0)
            first = text;
        else
            EXPECT_EQ(text, first);
        EXPECT_TRUE(ReportRtf().contains(QStringLiteral("\\pict")));
        TearDown();
        SetUp();
    }
    numeric::SetSeedProvider({});
    NewBook({{"Income", Texts({12, 3.5, 7})}});
    Select(Columns({1}, 4));
    input->Queue(QStringLiteral("1000001"));
    EXPECT_TRUE(Run("RunGiniCoefficient", 151202, false).isEmpty());
    ASSERT_EQ(MessagePrompts().size(), 1u);
    EXPECT_TRUE(MessagePrompts()[0].contains(QStringLiteral("1000000")));
}

// The program's generator is MT19937, which R's Mersenne-Twister reproduces word for word once
// .Random.seed holds the state of init_genrand(seed): u = (word + 0.5) / 2^32, so the
// resamples of these runs are drawn in R too.
TEST_F(NonparametricRun, GiniOfCityAgainstRWithTheSameDraws) {
    numeric::SetSeedProvider([] { return numeric::GeneratorSeed(17); });
    NewBook({{"x", Texts({143, 104, 69, 260, 75, 63, 50, 48, 111, 50})}});  // boot::city$x
    Select(Columns({1}, 11));
    input->Queue(QStringLiteral("2000"));
    const QString text = Run("RunGiniCoefficient", 151202);
    numeric::SetSeedProvider({});
    // R 4.2, seed 17, 2000 resamples at positions floor(10 u) + 1: bias mean(t) - G =
    // -0.043166, sd(t) 0.0671832, the replicates at round(1999 f) + 1 of sort(t): percentile
    // 0.136647 to 0.365704; jackknife acceleration +0.1243, z0 = qnorm(mean(t <= G)) =
    // 0.434397, BCa 0.195074 to 0.385373 (boot.ci on the same t: 0.1947 to 0.3854; with the
    // acceleration's sign reversed 0.160636 to 0.370502); times 10/9 0.216749 to 0.428192.
    ExpectTextHolds(
        text,
        {"bias = -0.043166, standard error = 0.0671832", "Gini coefficient = 0.307605",
         "percentile interval\t0.136647 to 0.365704", "accelerated interval\t0.195074 to 0.385373",
         "accelerated interval\t0.216749 to 0.428192"});
}

TEST_F(NonparametricRun, GiniCancelledBootstrap) {
    NewBook({{"a", Texts({12, 3.5, 7, 1.2, 25})}, {"b", Texts({1, 2, 3, 5, 9})}});
    Select(Columns({1, 2}, 6));
    input->Queue(QStringLiteral("2000"));
    CancelNextProgress();
    const QString text = Run("RunGiniCoefficient", 151202);
    // The first column's bootstrap stops: its limits print "*"; the second runs in full.
    const int second = text.indexOf(QStringLiteral("b: n = 5"));
    ASSERT_GT(second, 0);
    EXPECT_TRUE(text.left(second).contains(QStringLiteral("percentile interval\t* to *")));
    EXPECT_FALSE(text.mid(second).contains(QStringLiteral("* to *")));
    EXPECT_FALSE(ReportRtf().contains(QStringLiteral("\\pict")));
}

TEST_F(NonparametricRun, DiversityIndicesAndTooFewClasses) {
    NewBook({{"Site", Texts({10, 5, 3, 1, 1})}});
    Select(Columns({1}, 6));
    input->Queue(QStringLiteral("200"));
    const QString text = Run("RunDiversityIndices", 151203);
    // The formulas coded in R 4.2 (see the computation test); 7 - 1.96 x 3.74 = -0.33 lies
    // below the 5 classes observed, which are the lower limit.
    ExpectTextHolds(
        text, {"Site: total count = 20", "Classes observed = 5",
               "(Chao) = 7, standard error = 3.741657", "interval = 5 to 14",
               "Simpson's index of diversity = 0.694737", "reciprocal of dominance = 3.275862",
               "Standard error = 0.0756968 (small sample: 0.0812987)", "Shannon's index = 1.277288",
               "Standard error = 0.162252 (small sample: 0.176991)", "Bootstrap resamples = 200"});
    // With a fixed seed the bootstrap repeats.
    QString first;
    for (int run = 0; run < 2; ++run) {
        TearDown();
        SetUp();
        numeric::SetSeedProvider([] { return numeric::GeneratorSeed(99); });
        NewBook({{"Site", Texts({10, 5, 3, 1, 1})}});
        Select(Columns({1}, 6));
        input->Queue(QStringLiteral("200"));
        const QString again = Run("RunDiversityIndices", 151203);
        static QString first;
        if (run == 0)
            first = again;
        else
            EXPECT_EQ(again, first);
    }
    TearDown();
    SetUp();
    NewBook({{"One", Texts({10, 5, 3})}, {"Two", Texts({4, 0, 2.5})}});
    Select(Columns({1, 2}, 4));
    input->Queue(QStringLiteral("20"));
    EXPECT_TRUE(Run("RunDiversityIndices", 151203, false).isEmpty());
    EXPECT_EQ(MessagePrompts(), std::vector<QString>{"Too few observations.  Please use three or "
                                                     "more non-zero positive integers."});
    EXPECT_FALSE(services::CalculationRunning());
}

// Two samples without a class of count 1 or 2: Chao's estimate is the classes observed, with
// the variance of that case; the bootstrap bias is the mean of the resampled indices less
// the index. Drawn in R from the same stream (see GiniOfCityAgainstRWithTheSameDraws).
TEST_F(NonparametricRun, DiversityWithoutSingletonsAgainstR) {
    numeric::SetSeedProvider([] { return numeric::GeneratorSeed(99); });
    NewBook({{"One", Texts({10, 5, 3})}, {"Two", Texts({6, 4, 3, 3})}});
    Select(Columns({1, 2}, 5));
    input->Queue(QStringLiteral("200"));
    const QString text = Run("RunDiversityIndices", 151203);
    numeric::SetSeedProvider({});
    const int second = text.indexOf(QStringLiteral("Two: total count"));
    ASSERT_GT(second, 0);
    // R 4.2: sqrt(sum(exp(-c) - exp(-2 c)) - sum(c exp(-c))^2 / N) (Colwell, EstimateS User's
    // Guide, Appendix B) = 0.22842 and 0.32514; s + qnorm(0.975) se rounds to 3 and 5. Seed 99,
    // 200 resamples of each sample in turn: Simpson bias -0.0386275 (sd 0.0885857), Shannon
    // bias -0.0670045 (sd 0.134387); then -0.0480417 (0.0535779) and -0.103675 (0.109589).
    ExpectTextHolds(text.left(second), {"(Chao) = 3, standard error = 0.22842", "interval = 3 to 3",
                                        "bias = -0.0386275, standard error = 0.0885857",
                                        "bias = -0.0670045, standard error = 0.134387"});
    ExpectTextHolds(text.mid(second), {"(Chao) = 4, standard error = 0.32514", "interval = 4 to 5",
                                       "bias = -0.0480417, standard error = 0.0535779",
                                       "bias = -0.103675, standard error = 0.109589"});
    EXPECT_FALSE(text.contains(QStringLiteral("1.322876")));
}

TEST_F(NonparametricRun, NormalSignedRanksScoredTrendAndCancelledKendallInTheRegression) {
    // 60 differences 1, -1, 2, -2, ...: the signed ranks cancel, z = 0 and P = 1/2.
    std::vector<QString> d;
    for (int i = 1; i <= 30; ++i) {
        d.push_back(QString::number(i));
        d.push_back(QString::number(-i));
    }
    NewBook({{"d", d}});
    Select(Columns({1}, 61));
    ExpectTextHolds(Run("RunWilcoxonSignedRanks", 140302),
                    {"Sum of signed ranks for all differences = 0",
                     "Normalised statistic  (adjusted for ties)= 0", "Two sided P > 0.9999",
                     "Approximate 95% confidence interval for difference between population "
                     "medians:"});
    TearDown();
    SetUp();
    // Scores typed in reverse order turn the trend's sign: z = -2.950484 (R 4.2, as in
    // CuzickTrendWithTies with the scores 3, 2, 1).
    NewBook({{"Low", Texts({3.1, 4.2, 2.8, 3.9})},
             {"Mid", Texts({4.4, 3.9, 5.1, 4.8, 4.0})},
             {"High", Texts({5.6, 4.9, 6.2, 5.3})}});
    Select(Columns({1, 2, 3}, 6));
    AnswerMessage(platform::dialogs::kResultYes);
    for (const char* score : {"3", "2", "1"}) input->Queue(QString::fromLatin1(score));
    ExpectTextHolds(Run("RunCuzickTrendTest", 140305), {"z\t-2.950484"});
    ASSERT_EQ(input->Shown().size(), 3u);
    EXPECT_EQ(input->Shown()[0].prompt, QStringLiteral("Enter SCORE for GROUP:1 (Low)"));
    TearDown();
    SetUp();
    // A cancelled Kendall core leaves tau and its P missing; the slope is still reported.
    NewBook({{"Dose", Texts({1, 2, 3, 4, 5, 6})}, {"Response", Texts({2, 4, 5, 8, 9, 13})}});
    Select(Columns({2}, 7));
    Select(Columns({1}, 7));
    CancelNextProgress();
    ExpectTextHolds(Run("RunNonparametricRegression", 140309),
                    {"Median slope (Theil)", "Kendall's rank correlation:  = *",
                     "Two sided (continuity corrected) P = *"});
}

TEST_F(NonparametricRun, BootstrapQuestionsAndRefusals) {
    // A cancelled selection still asks for the resamples, then ends without a report.
    NewBook({{"a", Texts({1, 2, 3})}});
    CancelSelection();
    EXPECT_TRUE(Run("RunGiniCoefficient", 151202, false).isEmpty());
    ASSERT_EQ(input->Shown().size(), 1u);
    EXPECT_EQ(input->Shown()[0].prompt, QStringLiteral("How many bootstrap iterations?"));
    EXPECT_EQ(OpenReports(), 0);
    TearDown();
    SetUp();
    // The individuals are drawn one by one: a total past 2^31 - 1 is refused.
    NewBook({{"Large", Texts({2e9, 2e9, 5})}});
    Select(Columns({1}, 4));
    EXPECT_TRUE(Run("RunDiversityIndices", 151203, false).isEmpty());
    ASSERT_EQ(MessagePrompts().size(), 1u);
    EXPECT_TRUE(MessagePrompts()[0].contains(QStringLiteral("2147483647")));
    EXPECT_FALSE(services::CalculationRunning());
}

TEST(NonparametricTemplates, FilesAreWellFormed) {
    for (const char* name : {"mannwhit", "wilco", "smirnov", "kendall", "spearman", "nplinreg",
                             "cuzick", "quantile", "gini", "diversity"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + name + ".rtf");
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::nonparametric

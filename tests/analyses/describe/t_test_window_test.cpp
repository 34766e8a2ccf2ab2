// t_test_window_test.cpp: the t and z tests end to end: a small workbook with a preset
// selection, the menu routine, and the report's text checked for its figures.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "analyses/describe/describe_routines.h"
#include "analyses/describe/summary_t_window.h"
#include "graphics/graph_state.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "report/report_form.h"
#include "report/report_numbers.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/template_checker.h"
#include "reporteditor/rich_text_editor.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/qt_test_app.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {
namespace {

namespace ws = worksheet;
using launch::ScriptedOptionsDialogService;

// R 4.2 data: x <- c(4.2, 5.1, 3.9, 6.0, 5.5, 4.8, 5.2); y <-
// c(6.1, 5.9, 7.2, 6.8, 5.0, 7.5, 6.6, 6.9, 7.0)
const char* const kXCells[] = {"4.2", "5.1", "3.9", "6.0", "5.5", "4.8", "5.2"};
const char* const kYCells[] = {"6.1", "5.9", "7.2", "6.8", "5.0", "7.5", "6.6", "6.9", "7.0"};

std::vector<QString> Entries(const char* const* values, int count) {
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) out.push_back(QString::fromLatin1(values[i]));
    return out;
}

class TTestRoutines : public testing::AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        services::Settings().DefaultConfidence = 95;
        report::SetTemplateFolder(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates"));
        summaryForm = std::make_shared<ScriptedSummaryTForm>();
        SetSummaryTFormService(summaryForm);
        SetSummaryTBeep([this] { ++beeps; });
        graphics::ResetGraphState();
        RegisterTTestRoutines();
    }
    void TearDown() override {
        SetSummaryTFormService(nullptr);
        SetSummaryTBeep(nullptr);
        AnalysisTest::TearDown();
    }
    // Runs the routine as its menu row calls it, checking the template order on the way.
    void Run(const char* routine, int32_t help, int16_t k = 0) {
        report::TemplateChecker check;
        ws::CallMenuRoutine(QString::fromLatin1(routine), ws::MenuCall{help, k});
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    }

    std::shared_ptr<ScriptedSummaryTForm> summaryForm;
    int beeps = 0;
};

TEST_F(TTestRoutines, UnpairedFromTwoColumns) {
    NewBook({{"x", Entries(kXCells, 7)}, {"y", Entries(kYCells, 9)}});
    Select(Columns({1, 2}, 10));
    Run("RunUnpairedTTest", 140203);
    const QString t = ReportText();
    // R 4.2: t.test(x, y, var.equal = TRUE / FALSE), printed with 6 decimals.
    for (const char* figure :
         {"Mean of x = 4.957143 (n = 7)", "Mean of y = 6.555556 (n = 9)",
          "Combined standard error = 0.379028", "df = 14", "t = 4.21714", "Two sided P = 0.0009",
          "95% confidence interval for difference between means = "
          "-2.411346 to -0.785479",
          "Combined standard error = 0.376179", "df = 13.385946", "t(d) = 4.249078",
          "= -2.408722 to -0.788103", "Two sided F test is not significant",
          "No need to assume unequal variances"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
    EXPECT_TRUE(t.contains("/h/140203/"));
    EXPECT_TRUE(MessagePrompts().empty());
    EXPECT_TRUE(ws::analysisData().DataMatrix.empty()) << "the data are released";
}

TEST_F(TTestRoutines, UnpairedFromSummaryData) {
    summaryForm->Queue({{"7", "4.957142857142857", "0.727683866472117", "9", "6.555555555555555",
                         "0.769920630830073"},
                        true});
    Run("RunUnpairedTFromSummary", 140203);
    const QString t = ReportText();
    EXPECT_TRUE(t.contains("Mean of * sample 1 from summary = 4.957143 (n = 7)"))
        << t.toStdString();
    EXPECT_TRUE(t.contains("t = 4.2171")) << t.toStdString();
    // A sample size of 1 or a standard deviation of -0.3 is refused with its box named, and
    // nothing more goes to the report.
    const QString before = t;
    const struct {
        std::array<QString, 6> texts;
        const char* named;
    } refused[] = {
        {{"1", "4.9", "0.7", "9", "6.5", "0.7"},
         "The \"Sample 1 size\" box holds \"1\": a sample size must be a whole number of 2 or "
         "more."},
        {{"7", "4.9", "0.7", "9", "6.5", "-0.3"},
         "The \"Sample 2 standard deviation\" box holds \"-0.3\": a standard deviation must be a "
         "number above 0."},
    };
    for (const auto& r : refused) {
        summaryForm->Queue({r.texts, true});
        Run("RunUnpairedTFromSummary", 140203);
        ASSERT_FALSE(MessagePrompts().empty());
        EXPECT_EQ(MessagePrompts().back(),
                  QStringLiteral("Error: invalid data input.\n") + QString::fromUtf8(r.named));
        EXPECT_EQ(ReportText(), before);
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(TTestRoutines, SingleSampleWithTypedPopulationMean) {
    NewBook({{"x", Entries(kXCells, 7)}});
    Select(Columns({1}, 8));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText("99");
        f.Sel(1)->setEditText("5");
    });
    Run("RunSingleSampleTTest", 140202);
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Single sample t test");
    const QString t = ReportText();
    // R 4.2: t.test(x, mu = 5, conf.level = 0.99)
    for (const char* figure :
         {"Sample name: x", "Population mean = 5", "Sample size n = 7",
          "99% confidence interval for mean difference = -1.062543 to 0.976829", "df = 6",
          "t = -0.155822", "Two sided P = 0.8813"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
}

// Regression: the column mean was sum / n, whose rounding near 6e9 gave t = 10.516853.
TEST_F(TTestRoutines, SingleSampleOfLargeValuesBesideASmallOffset) {
    const char* const x[] = {"1000000000.015", "1000000000.025", "1000000000.017",
                             "1000000000.026", "1000000000.020", "1000000000.027"};
    NewBook({{"x", Entries(x, 6)}});
    Select(Columns({1}, 7));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText("95");
        f.Sel(1)->setEditText("1000000000");
    });
    Run("RunSingleSampleTTest", 140202);
    const QString t = ReportText();
    // R 4.2: t.test(x, mu = 1e9)
    for (const char* figure : {"t = 10.516737", "df = 5"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
}

// Quarters plus a common offset print the figures of the quarters without it: the difference
// of means and from the typed population mean is taken about a value of the data, where the
// means themselves near 1e12 are rounded to 1.2e-4, which a difference of means would print.
// R 4.2, x <- c(4.25, 5, 3.75, 6, 5.5, 4.75, 5.25), y <-
// c(6, 5.75, 7.25, 6.75, 5, 7.5, 6.5, 7, 7): t.test(x, y, var.equal = TRUE) t -4.03831595519211,
// interval -2.44855952688465 to -0.749853171528046; t.test(x, y) t -4.06940976647226, df
// 13.3911249438023, interval -2.44567935570995 to -0.752733342702751; t.test(x, mu = 5,
// conf.level = 0.99) t -0.248708001686903, interval of the difference -1.13619643350508 to
// 0.993339290647935; the z test (mean(x) - mean(y)) / sqrt(var(x)/7 + var(y)/9) = -4.069410,
// interval -2.36943766729978 to -0.828975031112913; (mean(x) - 5) / (0.8 / sqrt(7)) =
// -0.236227795630766, interval -0.664065975055568 to 0.521208832198426.
TEST_F(TTestRoutines, OffsetValuesPrintTheFiguresOfTheValuesWithoutIt) {
    const double x[] = {4.25, 5, 3.75, 6, 5.5, 4.75, 5.25};
    const double y[] = {6, 5.75, 7.25, 6.75, 5, 7.5, 6.5, 7, 7};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<QString> xs, ys;
        for (const double v : x) xs.push_back(QString::number(offset + v, 'f', 2));
        for (const double v : y) ys.push_back(QString::number(offset + v, 'f', 2));
        const QString mu0 = QString::number(offset + 5, 'f', 0);
        struct Case {
            const char* routine;
            int32_t help;
            int16_t mode;
            bool two;
            std::vector<QString> lines;
        };
        const Case cases[] = {
            {"RunUnpairedTTest",
             140203,
             0,
             true,
             {"t = 4.038316", "= -2.44856 to -0.749853", "t(d) = 4.06941", "df = 13.391125",
              "= -2.445679 to -0.752733"}},
            {"RunSingleSampleTTest",
             140202,
             0,
             false,
             {"99% confidence interval for mean difference = -1.136196 to 0.993339",
              "t = -0.248708"}},
            {"RunZTest", 140205, 2, true, {"= -2.369438 to -0.828975", "z = -4.06941"}},
            {"RunZTest",
             140205,
             1,
             false,
             {"95% confidence interval for mean difference = -0.664066 to 0.521209",
              "z = -0.236228"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.routine);
            std::vector<testing::SheetColumn> book = {{QStringLiteral("x"), xs}};
            if (c.two) book.push_back({QStringLiteral("y"), ys});
            NewBook(book);
            Select(c.two ? Columns({1, 2}, 10) : Columns({1}, 8));
            launch::ScopedScriptedOptions options;
            options->Queue(ScriptedOptionsDialogService::Press::Ok, [&](launch::OptForm& f) {
                f.Sel(0)->setEditText("99");
                f.Sel(1)->setEditText(mu0);
            });
            platform::dialogs::ScopedScriptedInput input;
            input->Queue(mu0);
            input->Queue("0.8");
            ChooseReport(QStringLiteral("New Report"));
            const int32_t slot = OpenReports();
            Run(c.routine, c.help, c.mode);
            ExpectTextHolds(ReportText(slot), c.lines);
        }
    }
}

// Regression: the power was that of a shifted central t, 8.48 % here.
TEST_F(TTestRoutines, SingleSamplePowerIsThatOfTheNoncentralT) {
    const char* const x[] = {"5.1", "6.3", "7.2"};
    NewBook({{"x", Entries(x, 3)}});
    Select(Columns({1}, 4));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText("95");
        f.Sel(1)->setEditText("5");
    });
    Run("RunSingleSampleTTest", 140202);
    const QString t = ReportText();
    // R 4.2.2: t.test(x, mu = 5); power.t.test(n = 3, delta = mean(x) - 5, sd = sd(x),
    // type = "one.sample", strict = TRUE)$power = 0.2141765
    for (const char* figure : {"t = 1.972788", "(for 5% significance) = 21.42%"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
}

// Values near 1e-5 with an SD of 1.6e-15: the interval's limits and the mean print apart with
// the digits that tell them apart (they printed 1.00000E-05 to 1.00000E-05). R 4.2: t.test(x):
// mean 1e-05, 9.99999999803676e-06 to 1.00000000019632e-05.
TEST_F(TTestRoutines, SingleSampleIntervalOfCloseValuesPrintsItsLimitsApart) {
    NewBook({{"x",
              {"0.00001", "0.000010000000001", "0.000009999999999", "0.000010000000002",
               "0.000009999999998"}}});
    Select(Columns({1}, 6));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm& f) {
        f.Sel(0)->setEditText("95");
        f.Sel(1)->setEditText("0");
    });
    ChooseReport(QStringLiteral("New Report"));
    const int32_t slot = OpenReports();
    Run("RunSingleSampleTTest", 140202);
    ExpectTextHolds(ReportText(slot), {"Sample mean = 1.0000000000E-05",
                                       "95% confidence interval for the mean = 9.9999999980E-06 to "
                                       "1.0000000002E-05"});
}

// Values that are all equal have no spread to test against: R's t.test(rep(5, 5)) stops with
// "data are essentially constant". The report gives the sample and "*" for what needs the
// spread, and says why beside t.
TEST_F(TTestRoutines, SingleSampleOfEqualValuesSaysSo) {
    const QString note = QStringLiteral("t = * ") + kValuesAllEqualNote;
    struct Case {
        const char* name;
        std::vector<QString> x;
        const char* mu0;
        std::vector<QString> lines;
        bool noted;
    };
    const Case cases[] = {
        {"all 5, mu0 0",
         {"5", "5", "5", "5", "5"},
         "0",
         {"Sample mean = 5", "Sample size n = 5", "Sample SD = 0",
          "95% confidence interval for the mean = * to *", "df = 4", "One sided P = *",
          "Two sided P = *", "Power (for 5% significance) *"},
         true},
        {"all 5, mu0 5",
         {"5", "5", "", "5"},
         "5",
         {"Sample size n = 3", "95% confidence interval for mean difference = * to *",
          "Two sided P = *"},
         true},
        // A spread however small is tested. R: t.test(c(5, 5, 5, 5, 5.000001), mu = 5):
        // t = 0.9999999982, p = 0.373901.
        {"one value apart",
         {"5", "5", "5", "5", "5.000001"},
         "5",
         {"t = 1", "Two sided P = 0.3739"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook({{"x", c.x}});
        Select(Columns({1}, int32_t(c.x.size()) + 1));
        launch::ScopedScriptedOptions options;
        options->Queue(ScriptedOptionsDialogService::Press::Ok, [&](launch::OptForm& f) {
            f.Sel(0)->setEditText("95");
            f.Sel(1)->setEditText(QString::fromLatin1(c.mu0));
        });
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        Run("RunSingleSampleTTest", 140202);
        const QString t = ReportText(slot);
        ExpectTextHolds(t, c.lines);
        EXPECT_EQ(t.contains(note), c.noted) << t.toStdString();
        EXPECT_EQ(t.contains(kValuesAllEqualNote), c.noted);
    }
}

TEST_F(TTestRoutines, SingleSampleRefusesALevelOutsideTheRange) {
    NewBook({{"x", Entries(kXCells, 7)}});
    Select(Columns({1}, 8));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Sel(0)->setEditText("100"); });
    Run("RunSingleSampleTTest", 140202);
    ASSERT_EQ(MessagePrompts().size(), 1u);
    EXPECT_EQ(MessagePrompts()[0], launch::kConfidenceRangeError);
    EXPECT_EQ(OpenReports(), 0) << "no report is made";
}

TEST_F(TTestRoutines, SingleSampleFromSummaryData) {
    summaryForm->Queue({{"7", "4.957142857142857", "0.727683866472117", "", "0", ""}, true});
    Run("RunSingleSampleTFromSummary", 140202);
    const QString t = ReportText();
    EXPECT_TRUE(t.contains("Sample name: * from summary data")) << t.toStdString();
    EXPECT_TRUE(t.contains("confidence interval for the mean = 4.2"))
        << t.toStdString();  // R 4.2: 4.284148
}

TEST_F(TTestRoutines, PairedWithAgreementPlotsAfterTheText) {
    // R 4.2: t.test(p1, p2, paired = TRUE); the fourth row's second value is missing.
    const char* const p1[] = {"10.1", "12.3", "9.8", "11.4", "13.0", "10.7", "12.2", "11.1", "9.0"};
    const char* const p2[] = {"9.7", "12.9", "9.1", "10.8", "12.1", "10.9", "11.6", "10.2", "*"};
    NewBook({{"A", Entries(p1, 9)}, {"B", Entries(p2, 9)}});
    Select(Columns({1, 2}, 10));
    launch::ScopedScriptedOptions options;
    options->Queue(ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
    Run("RunPairedTTest", 140201);
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Paired t test options");
    const QString t = ReportText();
    for (const char* figure :
         {"Mean of differences between A and B = 0.4125 (n = 8)", "Standard deviation = 0.538351",
          "Standard error = 0.190336", "= -0.0375724 to 0.862572", "df = 7", "t = 2.167223",
          "Two sided P = 0.0669", "95% limits of agreement = -0.642648 to 1.467648"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
    report::ReportForm* f = Report();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Out->RTFString().contains("\\pict")) << "the agreement plot follows the text";
    EXPECT_LT(f->Out->RTFString().indexOf("limits of agreement"),
              f->Out->RTFString().indexOf("\\pict"));
}

TEST_F(TTestRoutines, PairedOneColumnOfDifferences) {
    const char* const d[] = {"0.4", "-0.6", "0.7", "0.6", "0.9", "-0.2", "0.6", "0.9"};
    NewBook({{"d", Entries(d, 8)}});
    Select(Columns({1}, 9));
    Run("RunPairedTTest", 140201);
    const QString t = ReportText();
    EXPECT_TRUE(t.contains("Mean of differences listed in d = 0.4125 (n = 8)")) << t.toStdString();
    EXPECT_FALSE(t.contains("limits of agreement"));
    EXPECT_FALSE(ReportRtf().contains("\\pict"));
}

// Differences that are all equal leave nothing for t to measure against: R's
// t.test(x, y, paired = TRUE) stops with "data are essentially constant". The report keeps the
// mean, n, SD and SE, gives "*" for the interval, P and power and says why beside t. The limits
// of agreement stay: every difference lies on them.
TEST_F(TTestRoutines, PairedOfEqualDifferencesSaysSo) {
    const QString note = QStringLiteral("t = * ") + kDifferencesAllEqualNote;
    struct Case {
        const char* name;
        std::vector<std::vector<QString>> columns;
        bool agreement;
        std::vector<QString> lines;
        bool noted;
    };
    const Case cases[] = {
        {"y = x + 2, with agreement",
         {{"1", "2", "3", "4", "5"}, {"3", "4", "5", "6", "7"}},
         true,
         {"Mean of differences between A and B = -2 (n = 5)", "Standard deviation = 0",
          "Standard error = 0", "95% confidence interval for difference between means = * to *",
          "df = 4", "One sided P = *", "Two sided P = *", "Power (for 5% significance) *",
          "95% limits of agreement = -2 to -2"},
         true},
        {"a column of equal differences with a gap",
         {{"0.5", "0.5", "", "0.5"}},
         false,
         {"Mean of differences listed in A = 0.5 (n = 3)", "= * to *", "df = 2", "Two sided P = *"},
         true},
        // R: t.test(1:5, c(3, 4, 5, 6, 8), paired = TRUE): t = -11, df = 4, p = 0.0003882,
        // interval -2.755289 to -1.644711.
        {"one difference apart",
         {{"1", "2", "3", "4", "5"}, {"3", "4", "5", "6", "8"}},
         false,
         {"= -2.755289 to -1.644711", "t = -11", "Two sided P = 0.0004"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<testing::SheetColumn> book;
        const char* const names[] = {"A", "B"};
        for (size_t i = 0; i < c.columns.size(); ++i)
            book.push_back({QString::fromLatin1(names[i]), c.columns[i]});
        NewBook(book);
        const int32_t rows = int32_t(c.columns[0].size()) + 1;
        Select(c.columns.size() == 2 ? Columns({1, 2}, rows) : Columns({1}, rows));
        launch::ScopedScriptedOptions options;
        if (c.columns.size() == 2)
            options->Queue(ScriptedOptionsDialogService::Press::Ok,
                           [&](launch::OptForm& f) { f.Chk(0)->setChecked(c.agreement); });
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        Run("RunPairedTTest", 140201);
        const QString t = ReportText(slot);
        ExpectTextHolds(t, c.lines);
        EXPECT_EQ(t.contains(note), c.noted) << t.toStdString();
        EXPECT_EQ(t.contains(kDifferencesAllEqualNote), c.noted);
    }
}

// Two samples whose values are each all equal have no spread for the pooled or the approximate
// test: R's t.test(c(5, 5, 5), c(3, 3, 3, 3)) stops with "data are essentially constant", with
// var.equal = TRUE as well. Each test gives "*" and says why; the F test of 0 / 0 is not
// computed. One sample with spread keeps both tests.
TEST_F(TTestRoutines, UnpairedOfGroupsWithoutSpreadSaysSo) {
    const QString note = QStringLiteral("t = * ") + kGroupValuesAllEqualNote;
    const QString welchNote = QStringLiteral("t(d) = * ") + kGroupValuesAllEqualNote;
    struct Case {
        const char* name;
        std::vector<QString> x, y;
        std::vector<QString> lines;
        bool noted;
    };
    const Case cases[] = {
        {"5s beside 3s",
         {"5", "5", "5"},
         {"3", "3", "3", "3"},
         {"Mean of x = 5 (n = 3)", "Mean of y = 3 (n = 4)", "Combined standard error = 0", "df = 5",
          "95% confidence interval for difference between means = * to *", "One sided P = *",
          "Two sided P = *", "Power (for 5% significance) *",
          "Two sided F test could not be computed"},
         true},
        {"equal means",
         {"5", "5"},
         {"5", "", "5", "5"},
         {"Mean of y = 5 (n = 3)", "= * to *"},
         true},
        {"a single value beside equal values", {"5"}, {"3", "3"}, {"df = 1", "= * to *"}, true},
        // R: t.test(c(5, 5, 5), c(1, 2, 3), var.equal = TRUE): t = 5.196152, df = 4,
        // p = 0.006533, interval 1.397019 to 4.602981; power.t.test(n = 3, delta = 3,
        // sd = sqrt(0.5), strict = TRUE)$power = 0.9660942. Welch: t = 5.196152, df = 2,
        // p = 0.0351, interval 0.5158623 to 5.4841377. var.test(c(1, 2, 3), c(5, 5, 5)):
        // F = Inf, p < 2.2e-16.
        {"one sample with spread",
         {"5", "5", "5"},
         {"1", "2", "3"},
         {"t = 5.196152", "df = 4", "Two sided P = 0.0065",
          "95% confidence interval for difference between means = 1.397019 to 4.602981",
          "(for 5% significance) = 96.61%", "t(d) = 5.196152", "df = 2", "Two sided P = 0.0351",
          "= 0.515862 to 5.484138", "TWO SIDED F TEST IS SIGNIFICANT"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewBook({{"x", c.x}, {"y", c.y}});
        Select(Columns({1, 2}, int32_t(std::max(c.x.size(), c.y.size())) + 1));
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        Run("RunUnpairedTTest", 140203);
        const QString t = ReportText(slot);
        ExpectTextHolds(t, c.lines);
        EXPECT_EQ(t.contains(note), c.noted) << t.toStdString();
        EXPECT_EQ(t.contains(welchNote), c.noted);
        EXPECT_EQ(t.contains(kGroupValuesAllEqualNote), c.noted);
    }
}

TEST_F(TTestRoutines, UnpairedZTest) {
    NewBook({{"x", Entries(kXCells, 7)}, {"y", Entries(kYCells, 9)}});
    Select(Columns({1, 2}, 10));
    Run("RunZTest", 140205, 2);
    const QString t = ReportText();
    // R 4.2: se <- sqrt(var(x)/7 + var(y)/9); (mean(x) - mean(y))/se and its normal interval
    for (const char* figure :
         {"Sample x: mean = 4.957143, variance = 0.529524, n = 7",
          "Standard error of the difference = 0.376179", "= -2.33571 to -0.861116", "z = -4.249078",
          "One sided P < 0.0001", "fewer than 30 values"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();
}

TEST_F(TTestRoutines, SingleSampleZTestWithKnownSigma) {
    NewBook({{"x", Entries(kXCells, 7)}});
    Select(Columns({1}, 8));
    services::Settings().DefaultConfidence = 90;
    platform::dialogs::ScopedScriptedInput input;
    input->Queue("5");
    input->Queue("0.8");
    Run("RunZTest", 140205, 1);
    ASSERT_EQ(input->Shown().size(), 2u);
    const QString t = ReportText();
    // R 4.2: (mean(x) - 5)/(0.8/sqrt(7)); mean(x) - 5 + c(-1, 1)*qnorm(0.95)*0.8/sqrt(7);
    //        exp(mean(log(x)) + c(-1, 1)*qnorm(0.95)*sd(log(x)))
    for (const char* figure :
         {"Population SD = 0.8",
          "90% confidence interval for mean difference = -0.540214 to 0.4545", "z = -0.141737",
          "Geometric mean of the positive values = 4.910117", "= 3.833908 to 6.288426"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(figure))) << figure << "\n" << t.toStdString();

    // The population mean prompt cancelled: nothing more is written.
    const QString before = t;
    ActivateBook();
    Select(Columns({1}, 8));
    input->Queue(platform::dialogs::kCancelAnswer);
    Run("RunZTest", 140205, 1);
    EXPECT_EQ(ReportText(), before);
}

// The z tests share the fault: values all equal and no known population deviation leave z
// without a standard error. A known deviation stands in for the spread and is tested.
TEST_F(TTestRoutines, ZTestsOfEqualValuesSayWhy) {
    struct Case {
        const char* name;
        int16_t mode;  // 1 single sample, 2 unpaired
        std::vector<QString> x, y;
        std::vector<QString> answers;  // population mean and SD prompts
        std::vector<QString> lines;
        QString note;  // empty: z is computed
    };
    const std::vector<QString> fives = {"5", "5", "5", "5"};
    const Case cases[] = {
        {"unpaired, 5s beside 3s",
         2,
         {"5", "5", "5"},
         {"3", "3", "3", "3"},
         {},
         {"Standard error of the difference = 0", "= * to *", "Two sided P = *"},
         kGroupValuesAllEqualNote},
        {"single sample, SD not known",
         1,
         fives,
         {},
         {"4", platform::dialogs::kCancelAnswer},
         {"Population SD = not known", "95% confidence interval for mean difference = * to *",
          "One sided P = *", "Geometric mean of the positive values = 5", "= 5 to 5"},
         kValuesAllEqualNote},
        // R: 2 * pnorm(-2) = 0.0455003; 1 + c(-1, 1) * qnorm(0.975) * 1 / sqrt(4)
        // = 0.02001801 to 1.97998199.
        {"single sample, SD known",
         1,
         fives,
         {},
         {"4", "1"},
         {"= 0.020018 to 1.979982", "z = 2", "Two sided P = 0.0455"},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<testing::SheetColumn> book = {{QStringLiteral("x"), c.x}};
        if (!c.y.empty()) book.push_back({QStringLiteral("y"), c.y});
        NewBook(book);
        const int32_t rows = int32_t(std::max(c.x.size(), c.y.size())) + 1;
        Select(c.y.empty() ? Columns({1}, rows) : Columns({1, 2}, rows));
        platform::dialogs::ScopedScriptedInput input;
        for (const QString& a : c.answers) input->Queue(a);
        ChooseReport(QStringLiteral("New Report"));
        const int32_t slot = OpenReports();
        Run("RunZTest", 140205, c.mode);
        const QString t = ReportText(slot);
        ExpectTextHolds(t, c.lines);
        if (c.note.isEmpty()) {
            EXPECT_FALSE(t.contains(kValuesAllEqualNote)) << t.toStdString();
            EXPECT_FALSE(t.contains(kGroupValuesAllEqualNote));
        } else {
            EXPECT_TRUE(t.contains(QStringLiteral("z = * ") + c.note)) << t.toStdString();
        }
    }
}

}  // namespace
}  // namespace korvane::analyses::describe

// t_test_report_test.cpp: the t and z test templates are well formed and each fill runs
// through its template in order, leaving no marker and putting the figures in place.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_report.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <functional>

#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/template_checker.h"

namespace korvane::analyses::describe {
namespace {

using platform::runtime::MissingValue;
using report::reportBuffers;

// Fills the t and z test templates with computed results and checks the text that comes out. Run
// loads a template, calls the given fill and closes the text, in that order, while a
// TemplateChecker records the filled names and any problems. The tests compute their results from
// summary figures or short value lists and look for phrases in the returned text. Number format
// and template folder are shared settings, so SetUp fixes them before each test.
class TTestReport : public ::testing::Test {
protected:
    void SetUp() override {
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        // Six places decide the expected strings: 4.9571428571 prints as 4.957143, while 6.5 stays
        // 6.5 without trailing zeros.
        report::SetDecimalPlaces(6);
        report::SetTemplateFolder(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates"));
        // Keeps the loader's message in the fixture, so that a failed load in Run can show it.
        report::SetTemplateMessageHandler([this](const QString& p) { missing = p; });
    }
    void TearDown() override {
        report::SetTemplateFolder(QString());
        report::SetTemplateMessageHandler(nullptr);
    }
    // Loads, fills and closes one section; returns the fragment and checks the order.
    QString Run(const QString& file, const std::function<void()>& fill) {
        // Made before the load so that it is in place for the load, the fill and the close.
        report::TemplateChecker check;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(report::LoadReportTemplate(file)) << missing.toStdString();
        fill();
        report::CloseReportText();
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        // Each Run replaces this list, so a test reads it before its next Run.
        filled = check.FilledNames();
        return reportBuffers().ReportOutputBuffer;
    }
    QString missing;
    QStringList filled;
};

TSample ReportSample(const char* title, int32_t n, double mean, double sd) {
    return SampleFromSummary(QString::fromLatin1(title), n, mean, sd);
}

TEST_F(TTestReport, ShippedTemplatesAreWellFormed) {
    // Checks the files as they stand in the folder, with no load or fill.
    const QDir dir(report::TemplateFolder());
    for (const QString& name : {kUnpairedTTemplate, kSingleSampleTTemplate, kPairedTTemplate,
                                kSingleSampleZTemplate, kUnpairedZTemplate}) {
        const QStringList problems = report::TemplateFileProblems(dir.filePath(name));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    }
}

TEST_F(TTestReport, UnpairedFillsItsTwentySixFieldsInOrder) {
    // The braces in the title test the escaping: they must come out as \{ and \}.
    const TSample a = ReportSample("left {a}", 7, 4.9571428571, 0.7138);
    const TSample b = ReportSample("right", 9, 6.5555555556, 0.7553);
    // Confidence 0.90 gives both the "90%" of the interval and the "10%" of the significance, 100
    // - 90. The variance ratio is about 0.5705 / 0.5095 = 1.12, too near 1 for the F test to be
    // significant.
    const QString out =
        Run(kUnpairedTTemplate, [&] { FillUnpairedTReport(a, b, UnpairedTTest(a, b, 0.90)); });
    EXPECT_EQ(filled.size(), 26);
    EXPECT_TRUE(out.contains("left \\{a\\}")) << "titles are escaped";
    EXPECT_TRUE(out.contains("(n = 7)"));
    EXPECT_TRUE(out.contains("90% confidence interval"));
    EXPECT_TRUE(out.contains("(for 10% significance)"));
    EXPECT_TRUE(out.contains("Two sided F test is not significant"));
    EXPECT_FALSE(out.contains("/*"));
}

TEST_F(TTestReport, UnpairedWithoutSpreadPrintsStarsAndNoAdvice) {
    // Deviations of 0 in both samples leave no standard error, so t and P are missing and print as
    // a star.
    const TSample a = ReportSample("a", 3, 2, 0), b = ReportSample("b", 2, 3, 0);
    const QString out =
        Run(kUnpairedTTemplate, [&] { FillUnpairedTReport(a, b, UnpairedTTest(a, b, 0.95)); });
    EXPECT_TRUE(out.contains("t = *"));
    EXPECT_TRUE(out.contains("One sided P = *"));
    EXPECT_TRUE(out.contains("could not be computed"));
    // Without a verdict from the F test there is no ground for advising another test.
    EXPECT_FALSE(out.contains("MANN-WHITNEY"));
}

TEST_F(TTestReport, SingleSamplePairedAndZSectionsFillCleanly) {
    const TSample s = ReportSample("x", 7, 4.9571428571, 0.7138);
    // The population mean of 0.0 selects the wording "for the mean"; the z section further down
    // passes 5.0 and gets "for mean difference".
    QString out = Run(kSingleSampleTTemplate, [&] {
        FillSingleSampleTReport(
            s.title, s.n, s.mean, s.sd, 0.0,
            SingleSampleTTest(s.n, s.mean, s.sd, s.sd / std::sqrt(7.0), 0.0, 0.95));
    });
    EXPECT_TRUE(out.contains("confidence interval for the mean"));
    EXPECT_TRUE(out.contains("df = 6"));
    EXPECT_EQ(filled.size(), 14);

    // PairedTTest takes the variance of the differences, hence the squared deviation. The limits
    // are 0.4125 -/+ 1.96 * 0.53835, about -0.6426 and 1.4676.
    const PairedTResult p = PairedTTest(8, 0.4125, 0.5383506557731947 * 0.5383506557731947, 0.95);
    out = Run(kPairedTTemplate, [&] { FillPairedTReport("differences between a and b", p, true); });
    // R 4.2: mean(d) + c(-1, 1) * qnorm(0.975) * sd(d), at 6 decimals
    EXPECT_TRUE(out.contains("limits of agreement = -0.642648 to 1.467648")) << out.toStdString();
    // The same result with the flag false: the limits are still in p, but the report leaves them
    // out.
    out = Run(kPairedTTemplate, [&] { FillPairedTReport("differences listed in d", p, false); });
    EXPECT_FALSE(out.contains("limits of agreement"));

    // A deviation of 0.75 gives the variance 0.5625 expected below, and n = 30 is the smallest
    // size that does not call for the small-sample note.
    const TSample y = ReportSample("y", 30, 6.5, 0.75);
    out = Run(kUnpairedZTemplate, [&] { FillUnpairedZReport(s, y, UnpairedZTest(s, y, 0.95)); });
    EXPECT_TRUE(out.contains("Sample x: mean = 4.957143")) << out.toStdString();
    EXPECT_TRUE(out.contains("Sample y: mean = 6.5, variance = 0.5625, n = 30"));
    EXPECT_TRUE(out.contains("fewer than 30 values")) << "sample x has 7";
    out = Run(kUnpairedZTemplate, [&] {
        TSample big = s;
        // With both samples at 30 the note goes; one sample below 30 was enough to bring it.
        big.n = 30;
        FillUnpairedZReport(big, y, UnpairedZTest(big, y, 0.95));
    });
    EXPECT_FALSE(out.contains("fewer than 30 values"));

    const std::vector<double> values = {4.2, 5.1, 3.9, 6.0, 5.5, 4.8, 5.2};
    out = Run(kSingleSampleZTemplate, [&] {
        // MissingValue as the population deviation makes the test use the sample's own, and the
        // report prints "not known".
        FillSingleSampleZReport(s, 5.0, MissingValue,
                                SingleSampleZTest(s, 5.0, MissingValue, values, 0.95));
    });
    EXPECT_TRUE(out.contains("Population SD = not known"));
    EXPECT_TRUE(out.contains("for mean difference"));
    EXPECT_TRUE(out.contains("fewer than 30 values"));
}

}  // namespace
}  // namespace korvane::analyses::describe

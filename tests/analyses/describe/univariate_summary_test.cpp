// univariate_summary_test.cpp: the univariate summary's results against R, its row titles and
// texts, the report table's layout in "describe.rtf", the worksheet table and the quick
// summary text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analyses/describe/univariate_summary_computation.h"
#include "analyses/describe/univariate_summary_report.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/template_checker.h"
#include "tests/support/test_values.h"

using namespace korvane::analyses::describe;
using korvane::numeric::Matrix1;

namespace {

constexpr double kMissing = 3E+300;
using korvane::testing::kEps;

const std::vector<double> kSample = {2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 6.1, 4.4, 3.9};
const std::vector<double> kWeights = {1, 2, 1, 3, 1, 2, 1, 1, 2, 1};

// Columns of values into the [column][row] layout, rows used from 1.
Matrix1 Columns(const std::vector<std::vector<double>>& columns) {
    Matrix1 m;
    for (const auto& c : columns) {
        std::vector<double> v(1, 0.0);
        v.insert(v.end(), c.begin(), c.end());
        m.push_back(std::move(v));
    }
    return m;
}

std::vector<Summary> Describe(const Matrix1& m, double level, double a, double b, int32_t type,
                              const Matrix1* weights = nullptr) {
    UnivariateInput in;
    in.data = &m;
    for (size_t k = 0; k < m.size(); ++k) {
        in.rowCounts.push_back(int32_t(m[k].size()) - 1);
        in.titles.push_back(QStringLiteral("V%1").arg(k + 1));
    }
    in.weighted = weights != nullptr;
    in.weights = weights;
    in.weightTitle = QStringLiteral("W");
    in.level = level;
    in.centileA = a;
    in.centileB = b;
    in.centileType = type;
    return ComputeUnivariateSummaries(in);
}

DescriptiveTicks AllTicked() {
    DescriptiveTicks t;
    t.fill(1);
    return t;
}

struct RowCase {
    int row;
    double expected;
    double tolerance;  // relative
};

void ExpectRows(const Summary& s, const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases)
        EXPECT_NEAR(DescriptiveRowValue(c.row, s), c.expected, std::fabs(c.expected) * c.tolerance)
            << "row " << c.row;
}

}  // namespace

// R 4.2 on x = c(2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 6.1, 4.4, 3.9); m2, m3, m4 are the central
// moments mean((x - mean(x))^k); centile type 1 is quantile(type = 2), type 2 is
// quantile(type = 6) where (n + 1) p lies within 1..n.
TEST(UnivariateSummary, UnweightedResultsAgreeWithR) {
    const Matrix1 m = Columns({kSample});
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].ValidData, 10);
    EXPECT_EQ(s[0].MissingData, 0);
    ExpectRows(s[0], {
                         {2, 37.7, 16 * kEps},                 // sum(x)
                         {3, 3.77, 16 * kEps},                 // mean(x)
                         {4, 1.8845555555555553, 64 * kEps},   // var(x)
                         {5, 1.3727911551126615, 64 * kEps},   // sd(x)
                         {6, 0.36413558491052028, 64 * kEps},  // sd(x) / mean(x)
                         {7, 0.43411468018895133, 64 * kEps},  // sd(x) / sqrt(10)
                         {8, 4.7520356332652884,
                          1e-13},  // mean + qt(0.975, 9) * se; qt to about 14 digits
                         {9, 2.7879643667347116, 1e-13},        // mean - qt(0.975, 9) * se
                         {10, 3.5394910783921132, 64 * kEps},   // exp(mean(log(x)))
                         {11, 0.3099163497874029, 256 * kEps},  // m3 / m2^1.5
                         {12, 2.1496161190579715, 256 * kEps},  // m4 / m2^2
                         {13, 6.1, 0},                          // max(x)
                         {14, 4.4, 0},                          // quantile(x, 0.75, type = 2)
                         {15, 3.65, 16 * kEps},                 // quantile(x, 0.5, type = 2)
                         {16, 2.8, 0},                          // quantile(x, 0.25, type = 2)
                         {17, 1.9, 0},                          // min(x)
                         {18, 4.2, 16 * kEps},                  // diff(range(x))
                         {kCentileBRow, 6.1, 0},                // quantile(x, 0.95, type = 2)
                         {kCentileARow, 1.9, 0},                // quantile(x, 0.05, type = 2)
                     });

    const std::vector<Summary> t = Describe(m, 0.90, 10, 90, 2);
    ExpectRows(t[0], {
                         {8, 4.5657812345102933, 1e-13},   // mean + qt(0.95, 9) * se
                         {9, 2.9742187654897072, 1e-13},   // mean - qt(0.95, 9) * se
                         {14, 4.7, 16 * kEps},             // quantile(x, 0.75, type = 6)
                         {15, 3.65, 16 * kEps},            // quantile(x, 0.5, type = 6)
                         {16, 2.625, 16 * kEps},           // quantile(x, 0.25, type = 6)
                         {kCentileBRow, 6.05, 16 * kEps},  // quantile(x, 0.9, type = 6)
                         {kCentileARow, 1.92, 16 * kEps},  // quantile(x, 0.1, type = 6)
                     });
}

// R 4.2 with w = c(1, 2, 1, 3, 1, 2, 1, 1, 2, 1) scaled to sum to n: wn = w * 10 / sum(w);
// mean = sum(x * wn) / 10, var = sum(wn * (x - mean)^2) / 9, mk = sum(wn * (x - mean)^k) / 10,
// centiles the smallest sorted x whose cumulative wn exceeds 10 p.
TEST(UnivariateSummary, WeightedResultsAgreeWithR) {
    const Matrix1 m = Columns({kSample});
    const Matrix1 w = Columns({kWeights});
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 2, &w);
    EXPECT_EQ(s[0].title, "V1 (weight: W)");
    EXPECT_EQ(s[0].CentileType, 1);  // the weighted summary never interpolates
    ExpectRows(s[0], {
                         {2, 40.0, 16 * kEps},
                         {3, 4.0, 16 * kEps},
                         {4, 1.7496296296296292, 64 * kEps},
                         {5, 1.3227356612829448, 64 * kEps},
                         {7, 0.41828574319831047, 64 * kEps},
                         {10, 3.7897915270645015, 64 * kEps},  // exp(sum(wn * log(x)) / 10)
                         {11, 0.091701247114353526, 1024 * kEps},
                         {12, 2.0018214590169934, 256 * kEps},
                         {14, 5.6, 0},
                         {15, 3.9, 0},
                         {16, 3.3, 0},
                         {kCentileBRow, 6.1, 0},
                         {kCentileARow, 1.9, 0},
                     });
}

// Regression: the sum of squares about the mean of three values near 1e9 was 0 by the
// one-pass formula; about the mean it is 2 (R: sum((y - mean(y))^2)), so var(y) = 1.
TEST(UnivariateSummary, LargeOffsetKeepsTheSpread) {
    const Matrix1 m = Columns({{1e9 + 1, 1e9 + 2, 1e9 + 3}});
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    EXPECT_DOUBLE_EQ(s[0].Variance, 1.0);
    EXPECT_DOUBLE_EQ(s[0].sd, 1.0);
    EXPECT_EQ(DescriptiveValueText(4, s[0]), "1");
}

TEST(UnivariateSummary, MissingAndDegenerateColumns) {
    const Matrix1 m = Columns({{kMissing, kMissing, kMissing}, {7.5, kMissing}});
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    // All missing: counts only, every other row "*".
    EXPECT_EQ(DescriptiveValueText(0, s[0]), "0");
    EXPECT_EQ(DescriptiveValueText(1, s[0]), "3");
    for (int row = 2; row < kDescriptiveRows; ++row)
        EXPECT_EQ(DescriptiveValueText(row, s[0]), "*") << row;
    // One value: sum, mean, maximum, minimum that value, range 0, the rest "*".
    for (int row = 0; row < kDescriptiveRows; ++row) {
        const QString expected = row == 0 || row == 1                             ? "1"
                                 : row == 2 || row == 3 || row == 13 || row == 17 ? "7.5"
                                 : row == 18                                      ? "0"
                                                                                  : "*";
        EXPECT_EQ(DescriptiveValueText(row, s[1]), expected) << row;
    }
}

TEST(UnivariateSummary, CaptionsAndItemList) {
    EXPECT_EQ(
        UnivariateItemList(0.95, true),
        "Valid data|Missing data|Sum|Mean|Variance|Standard deviation|Variance coefficient|"
        "Standard error of mean|Upper 95% CL of mean|Lower 95% CL of mean|Geometric mean|Skewness|"
        "Kurtosis|Maximum|Upper quartile|Median|Lower quartile|Minimum|Range|User defined centiles|"
        "^Centile type 1|^Centile type 2");
    EXPECT_FALSE(UnivariateItemList(0.95, false).contains("Centile type"));
    // A cancelled prompt (0) and levels outside (0, 1) show and use 95.
    struct {
        double level;
        const char* caption;
    } const levels[] = {{0, "Upper 95% CL of mean"},
                        {1.5, "Upper 95% CL of mean"},
                        {0.975, "Upper 97.5% CL of mean"},
                        {0.9, "Upper 90% CL of mean"}};
    for (const auto& c : levels)
        EXPECT_EQ(DescriptiveItemCaption(8, c.level), c.caption) << c.level;
    EXPECT_EQ(DescriptiveItemCaption(9, 0.99), "Lower 99% CL of mean");

    const Matrix1 m = Columns({kSample});
    const std::vector<Summary> cancelled = Describe(m, 0, 5, 95, 1);
    const std::vector<Summary> at95 = Describe(m, 0.95, 5, 95, 1);
    EXPECT_EQ(cancelled[0].MeanUCL, at95[0].MeanUCL);
}

TEST(UnivariateSummary, UserCentilesOutOfRangeGiveNoTitleAndStars) {
    const Matrix1 m = Columns({kSample, kSample});
    for (double bad : {0.0, 100.0, 150.0}) {
        const std::vector<Summary> s = Describe(m, 0.95, bad, bad, 1);
        for (int row : {kCentileBRow, kCentileARow}) {
            EXPECT_EQ(DescriptiveRowTitle(row, s, 0.95), "") << bad;
            EXPECT_EQ(DescriptiveValueText(row, s[1]), "*") << bad;
            EXPECT_EQ(DescriptiveSheetText(row, s[1]), "*") << bad;
        }
    }
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    EXPECT_EQ(DescriptiveRowTitle(kCentileBRow, s, 0.95), "Centile 95");
    EXPECT_EQ(DescriptiveRowTitle(kCentileARow, s, 0.95), "Centile 5");
}

TEST(UnivariateSummary, WeightChecksAndCentileChanges) {
    EXPECT_EQ(FirstNegativeWeight({0, 1, kMissing, 2}, 3), 0);
    EXPECT_EQ(FirstNegativeWeight({0, 1, -0.5, -2}, 3), 2);
    EXPECT_EQ(FirstNegativeWeight({0, 1, 2, -1}, 2), 0);  // rows beyond n are not read

    UnivariateChoices report;
    report.CentileA = 5;
    report.CentileB = 95;
    EXPECT_FALSE(CentilesChanged(5, 95, report));
    EXPECT_FALSE(CentilesChanged(0, 95, report));  // an emptied box keeps the report's centile
    EXPECT_TRUE(CentilesChanged(10, 95, report));
    EXPECT_TRUE(CentilesChanged(5, 90, report));
}

TEST(UnivariateSummary, WorksheetTextsAndRoom) {
    const Matrix1 m = Columns({kSample, {1, 2, 3}});
    const std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    EXPECT_EQ(DescriptiveSheetText(0, s[1]), "3");
    EXPECT_EQ(DescriptiveSheetText(3, s[0]), "3.77");
    // The report rounds to DecimalPlaces; the worksheet's user centiles keep full precision.
    const std::vector<Summary> t = Describe(Columns({{1.0 / 3, 2.0 / 3, 1}}), 0.95, 50, 95, 2);
    EXPECT_EQ(DescriptiveValueText(kCentileARow, t[0]), "0.666667");
    EXPECT_EQ(DescriptiveSheetText(kCentileARow, t[0]), "0.666666666666667");
    // Room asked: the title column, each ticked box, each centile above 0.
    EXPECT_EQ(DescriptiveSheetColumnCount(AllTicked(), 5, 95), 23);
    EXPECT_EQ(DescriptiveSheetColumnCount(DescriptiveTicks{}, 0, 0), 1);
}

TEST(UnivariateSummary, QuickSummaryText) {
    korvane::numeric::Summary s;
    s.FullSummaryFromX(kSample, QStringLiteral("Height"), 0.95, 5, 95, 1);
    const QStringList lines =
        QuickSummaryText(s, QStringLiteral("Height"), 0.95).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2 + 21 + 1);  // title, blank line, rows, and the text ends in CR LF
    EXPECT_EQ(lines[0], "Title: Height");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Valid data              10");
    EXPECT_EQ(lines[5], "Mean                    3.77");
    EXPECT_EQ(lines[6], "Variance                1.884556");
    EXPECT_EQ(lines[8], "Variation coefficient   0.364136");
    EXPECT_EQ(lines[9], "Standard error of mean  0.434115");
    EXPECT_EQ(lines[10], "95% Upper CL of mean    4.752036");
    EXPECT_EQ(lines[11], "95% Lower CL of mean    2.787964");
    EXPECT_EQ(lines[16], "95th percentile         6.1");
    EXPECT_EQ(lines[20], "5th percentile          1.9");
    EXPECT_EQ(lines[22], "Range                   4.2");
    EXPECT_EQ(lines[23], "");

    korvane::numeric::Summary one;
    one.FullSummaryFromX({kMissing, 4.0}, QStringLiteral("One"), 0, 5, 95, 1);
    const QStringList l1 =
        QuickSummaryText(one, QStringLiteral("One"), 0).split(QStringLiteral("\r\n"));
    EXPECT_EQ(l1[2], "Valid data              1");
    EXPECT_EQ(l1[3], "Missing                 1");
    EXPECT_EQ(l1[6], "Variance                *");
    EXPECT_EQ(l1[10], "95% Upper CL of mean    *");  // a cancelled level shows 95
    EXPECT_EQ(l1[22], "Range                   0");
}

// The report table, driven through the template engine with the shipped template.
class DescribeReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::report::SetTemplateFolder(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates"));
    }
    void TearDown() override { korvane::report::SetTemplateFolder(QString()); }

    // The fragment, with its line breaks counted per line of text.
    QString Run(const std::vector<Summary>& s, const DescriptiveTicks& ticks) {
        korvane::report::TemplateChecker check;
        EXPECT_TRUE(korvane::report::LoadReportTemplate(kDescribeTemplate));
        WriteDescriptiveReport(s, ticks, 0.95);
        EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
        return korvane::report::reportBuffers().ReportOutputBuffer;
    }
};

TEST_F(DescribeReportTest, TemplateFileIsWellFormed) {
    EXPECT_TRUE(korvane::report::TemplateFileProblems(
                    QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/describe.rtf"))
                    .isEmpty());
}

TEST_F(DescribeReportTest, OneColumnTable) {
    const Matrix1 m = Columns({kSample});
    const QString out = Run(Describe(m, 0.95, 5, 95, 1), AllTicked());
    EXPECT_TRUE(out.contains("\\tab V1")) << out.toStdString();
    EXPECT_TRUE(out.contains("Mean\\tab 3.77\\par")) << out.toStdString();
    EXPECT_TRUE(out.contains("Upper 95% CL of mean\\tab 4.752036\\par"));
    EXPECT_TRUE(out.contains("Centile 95\\tab 6.1\\par"));
    EXPECT_TRUE(out.contains(
        "Centile 5\\tab 1.9\r\n\\par"));  // the last row, then the break after the table
    EXPECT_LT(out.indexOf("Centile 95"), out.indexOf("Centile 5"));
    // No wrapping for one column: the only engine break is the one after the table.
    EXPECT_EQ(out.count("\r\n\\par"), 1);
    EXPECT_TRUE(out.endsWith(" }"));
}

TEST_F(DescribeReportTest, WideTablesWrapAfterEveryThirdCell) {
    const std::vector<double> c = {1, 2, 3, 4};
    DescriptiveTicks two{};
    two[3] = 1;   // Mean
    two[13] = 1;  // Maximum
    // breaks: header, per row, closing break per row when the count is not a multiple of 3
    struct {
        int columns;
        int breaks;
    } const cases[] = {{3, 1}, {4, 1 + 2 * 2 + 1}, {6, 2 + 2 * 2 + 1}, {7, 2 + 2 * 3 + 1}};
    for (const auto& k : cases) {
        const Matrix1 m = Columns(std::vector<std::vector<double>>(size_t(k.columns), c));
        const QString out = Run(Describe(m, 0.95, 5, 95, 1), two);
        EXPECT_EQ(out.count("\r\n\\par"), k.breaks) << k.columns << ": " << out.toStdString();
    }
    const Matrix1 m4 = Columns(std::vector<std::vector<double>>(4, c));
    const QString out = Run(Describe(m4, 0.95, 5, 95, 1), two);
    EXPECT_TRUE(out.contains("\\tab V3\r\n\\par\\tab V4")) << out.toStdString();
    EXPECT_TRUE(out.contains("Mean\\tab 2.5\\tab 2.5\\tab 2.5\r\n\\par\\tab 2.5\r\n\\par\\par"))
        << out.toStdString();
}

TEST_F(DescribeReportTest, NothingTickedLeavesTheHeaderRow) {
    const Matrix1 m = Columns({kSample, kSample});
    const QString out = Run(Describe(m, 0.95, 5, 95, 1), DescriptiveTicks{});
    EXPECT_TRUE(out.contains("\\tab V1\\tab V2"));
    EXPECT_FALSE(out.contains("Valid data"));
    EXPECT_FALSE(out.contains("/*"));
}

TEST_F(DescribeReportTest, TitlesFromTheWorksheetAreEscaped) {
    const Matrix1 m = Columns({kSample});
    std::vector<Summary> s = Describe(m, 0.95, 5, 95, 1);
    s[0].title = QStringLiteral("a{b}\\c");
    const QString out = Run(s, DescriptiveTicks{});
    EXPECT_TRUE(out.contains("\\tab a\\{b\\}\\\\c")) << out.toStdString();
}

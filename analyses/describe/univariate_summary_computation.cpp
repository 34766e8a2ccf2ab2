// univariate_summary_computation.cpp: the results of the univariate descriptive summary, their
// row titles and texts, the remembered choices, the worksheet table and the quick summary text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/univariate_summary_computation.h"

#include <QStringList>

#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/program_state.h"
#include "report/report_numbers.h"

namespace korvane::analyses::describe {

using platform::runtime::MissingValue;

namespace {

// Captions of rows 0..18; rows 8 and 9 carry the level between their two parts.
const char* const kRowCaptions[] = {
    "Valid data",
    "Missing data",
    "Sum",
    "Mean",
    "Variance",
    "Standard deviation",
    "Variance coefficient",
    "Standard error of mean",
    "Upper",
    "Lower",
    "Geometric mean",
    "Skewness",
    "Kurtosis",
    "Maximum",
    "Upper quartile",
    "Median",
    "Lower quartile",
    "Minimum",
    "Range",
    "User defined centiles",
};

// Counts bypass the statistic formatter, so they show as whole numbers.
QString CountText(int32_t n) { return QString::number(n); }

}  // namespace

// Built on the first call, so it is ready even when a static initialiser elsewhere asks for it.
// Callers change the remembered choices through the returned reference.
DescribeModuleState& describeState() {
    static DescribeModuleState state;
    return state;
}

// Assigns fresh values into the same object, so references already taken from describeState() stay
// valid and then see the defaults.
void ResetDescribeState() { describeState() = DescribeModuleState{}; }

namespace {
// Only the initialiser's side effect matters: it hands ResetDescribeState to the runtime during
// static initialisation. Removing the constant would remove the registration.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetDescribeState);
}  // namespace

// A NaN fails both comparisons and gives 0.95 too, as do 0, 1 and a level passed as a percentage
// such as 95.
double EffectiveConfidenceLevel(double level) { return level > 0 && level < 1 ? level : 0.95; }

QString ConfidenceLevelText(double level) {
    return report::FormatStat(EffectiveConfidenceLevel(level) * 100.0, 1);
}

// Items 8 and 9 are put together around the level: item 8 at 0.975 gives "Upper 97.5% CL of mean",
// and at level 0 "Upper 95% CL of mean". An item outside 0..19 gives an empty string, so report
// row 20 has no caption here.
QString DescriptiveItemCaption(int item, double level) {
    if (item < 0 || item >= kDescriptiveItems) return QString();
    const QString caption = QString::fromLatin1(kRowCaptions[item]);
    if (item == 8 || item == 9)
        return caption + u' ' + ConfidenceLevelText(level) + QStringLiteral("% CL of mean");
    return caption;
}

// The order is binding: position i in the string is check box i, whose state ends up in tick i.
// The two centile types take positions 20 and 21, the same numbers under which the dialog code
// addresses Opt(20) and Opt(21).
QString UnivariateItemList(double level, bool withCentileTypes) {
    QStringList items;
    for (int i = 0; i < kDescriptiveItems; ++i) items << DescriptiveItemCaption(i, level);
    if (withCentileTypes)
        items << QStringLiteral("^Centile type 1") << QStringLiteral("^Centile type 2");
    return items.join(u'|');
}

bool DescriptiveRowWanted(int row, const DescriptiveTicks& ticks) {
    if (row < 0 || row >= kDescriptiveRows) return false;
    // Rows 19 and 20 both fold onto tick 19, so the two centile rows appear or vanish together.
    // Without this, row 20 would index past the 20 ticks.
    const int item = row >= kCentileBRow ? kUserCentileItem : row;
    return ticks[size_t(item)] != 0;
}

QString DescriptiveRowTitle(int row, const std::vector<Summary>& summaries, double level) {
    if (row == kCentileBRow || row == kCentileARow) {
        // The summaries of one run share their centiles, so the first one's caption serves the
        // whole row; with no summaries there is none to take.
        if (summaries.empty()) return QString();
        return row == kCentileBRow ? summaries[0].UserCentileUCaption
                                   : summaries[0].UserCentileLCaption;
    }
    return DescriptiveItemCaption(row, level);
}

double DescriptiveRowValue(int row, const Summary& s) {
    // The case numbers must stay in step with kRowCaptions, or a value would appear under another
    // row's title. Centile b (UserCentileU) comes at row 19, before centile a (UserCentileL) at
    // row 20.
    switch (row) {
        case 0:
            return s.ValidData;
        case 1:
            return s.MissingData;
        case 2:
            return s.sum;
        case 3:
            return s.mean;
        case 4:
            return s.Variance;
        case 5:
            return s.sd;
        case 6:
            return s.VarianceCoefficient;
        case 7:
            return s.sem;
        case 8:
            return s.MeanUCL;
        case 9:
            return s.MeanLCL;
        case 10:
            return s.GeometricMean;
        case 11:
            return s.Skewness;
        case 12:
            return s.Kurtosis;
        case 13:
            return s.Maximum;
        case 14:
            return s.UpperQuartile;
        case 15:
            return s.median;
        case 16:
            return s.LowerQuartile;
        case 17:
            return s.Minimum;
        case 18:
            return s.Range;
        case kCentileBRow:
            return s.UserCentileU;
        case kCentileARow:
            return s.UserCentileL;
        default:
            return MissingValue;
    }
}

QString DescriptiveValueText(int row, const Summary& s) {
    if (row == 0) return CountText(s.ValidData);
    if (row == 1) return CountText(s.MissingData);
    return report::FormatStatDefault(DescriptiveRowValue(row, s));
}

QString DescriptiveSheetText(int row, const Summary& s) {
    if (row == kCentileBRow || row == kCentileARow)
        return report::FormatValueOrStar(DescriptiveRowValue(row, s));
    return DescriptiveValueText(row, s);
}

std::vector<Summary> ComputeUnivariateSummaries(const UnivariateInput& in) {
    // The result has one summary per row count even when data is null; those summaries are then
    // left as default-constructed.
    std::vector<Summary> out(in.rowCounts.size());
    if (!in.data) return out;
    for (size_t k = 0; k < out.size(); ++k) {
        const QString title = k < in.titles.size() ? in.titles[k] : QString();
        const int32_t rows = in.rowCounts[k];
        // Weighting needs both the flag and the matrix; the flag with a null matrix falls back to
        // the unweighted summary. Only the unweighted call receives the centile type.
        if (in.weighted && in.weights)
            out[k].WeightedSummaryFromXK(int32_t(k), *in.data, rows, title, in.level, in.centileA,
                                         in.centileB, *in.weights, in.weightTitle, in.normaliser);
        else
            out[k].FullSummaryFromXK(int32_t(k), *in.data, rows, title, in.level, in.centileA,
                                     in.centileB, in.centileType);
    }
    return out;
}

int32_t FirstNegativeWeight(const std::vector<double>& weights, int32_t n) {
    for (int32_t r = 1; r <= n && size_t(r) < weights.size(); ++r) {
        // MissingValue is tested before the sign, so it passes whatever its numeric value is. With
        // weights {0, 2, -1} and n = 2 the result is 2; index 0 is not looked at, and an n beyond
        // the vector stops at its end.
        const double w = weights[size_t(r)];
        if (w != MissingValue && w < 0) return r;
    }
    return 0;
}

bool CentilesChanged(int32_t centileA, int32_t centileB, const UnivariateChoices& report) {
    // A centile of 0 asks for nothing and so never forces a new computation. With 5 and 95 in the
    // report, a choice of 5 and 90 gives true, while 0 and 95 gives false.
    return (centileA > 0 && centileA != report.CentileA) ||
           (centileB > 0 && centileB != report.CentileB);
}

int32_t DescriptiveSheetColumnCount(const DescriptiveTicks& ticks, int32_t centileA,
                                    int32_t centileB) {
    // Starts at 1 for the title column. Mean and Median ticked with no centiles give 3.
    int32_t n = 1;
    for (int32_t t : ticks)
        if (t != 0) ++n;
    if (centileA > 0) ++n;
    if (centileB > 0) ++n;
    return n;
}

QString QuickSummaryText(const Summary& s, const QString& title, double level) {
    const QString lv = ConfidenceLevelText(level);
    struct Line {
        QString label;
        QString value;
    };
    auto stat = [](double x) { return report::FormatStatOrGeneral(x, 6); };
    // The two percentile labels are fixed text, so the summary must have been computed with
    // centile a = 5 and centile b = 95, or the lines would name the wrong centiles. In the same
    // way, level must be the one the confidence limits were computed with, because it only feeds
    // their labels.
    const Line lines[] = {
        {QStringLiteral("Valid data"), CountText(s.ValidData)},
        {QStringLiteral("Missing"), CountText(s.MissingData)},
        {QStringLiteral("Sum"), stat(s.sum)},
        {QStringLiteral("Mean"), stat(s.mean)},
        {QStringLiteral("Variance"), stat(s.Variance)},
        {QStringLiteral("Standard deviation"), stat(s.sd)},
        {QStringLiteral("Variation coefficient"), stat(s.VarianceCoefficient)},
        {QStringLiteral("Standard error of mean"), stat(s.sem)},
        {lv + QStringLiteral("% Upper CL of mean"), stat(s.MeanUCL)},
        {lv + QStringLiteral("% Lower CL of mean"), stat(s.MeanLCL)},
        {QStringLiteral("Geometric mean"), stat(s.GeometricMean)},
        {QStringLiteral("Skewness"), stat(s.Skewness)},
        {QStringLiteral("Kurtosis"), stat(s.Kurtosis)},
        {QStringLiteral("Maximum"), stat(s.Maximum)},
        {QStringLiteral("95th percentile"), stat(s.UserCentileU)},
        {QStringLiteral("Upper quartile"), stat(s.UpperQuartile)},
        {QStringLiteral("Median"), stat(s.median)},
        {QStringLiteral("Lower quartile"), stat(s.LowerQuartile)},
        {QStringLiteral("5th percentile"), stat(s.UserCentileL)},
        {QStringLiteral("Minimum"), stat(s.Minimum)},
        {QStringLiteral("Range"), stat(s.Range)},
    };
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("Title: ") + title + crlf + crlf;
    // Labels are left-aligned in 24 characters (cut when longer) so the values line up.
    for (const Line& l : lines) text += l.label.leftJustified(24, u' ', true) + l.value + crlf;
    return text;
}

}  // namespace korvane::analyses::describe

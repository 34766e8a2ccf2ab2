// univariate_summary_computation.h: the results of the univariate descriptive summary, their
// row titles and texts, the remembered choices, the worksheet table and the quick summary text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "numeric/numeric_utilities.h"
#include "numeric/summary.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::describe {

using numeric::Summary;

// Check boxes 0..19 of the results dialog; report rows 0..20 (item 19 stands for rows 19 and
// 20: centile b, then centile a).
inline constexpr int kDescriptiveItems = 20;
inline constexpr int kDescriptiveRows = 21;
inline constexpr int kUserCentileItem = 19;
inline constexpr int kCentileBRow = 19;
inline constexpr int kCentileARow = 20;

using DescriptiveTicks = std::array<int32_t, kDescriptiveItems>;  // 1 ticked, 0 not

struct UnivariateChoices {
    bool Remembered = false;
    DescriptiveTicks Ticked{};
    int32_t CentileA = 0;
    int32_t CentileB = 0;
};

// What the module remembers for the program's run; never written to the settings file.
struct DescribeModuleState {
    UnivariateChoices UnivariateReportChoices;
    UnivariateChoices UnivariateSaveChoices;
    int32_t UnivariateCentileType = 0;  // 2 selects "Centile type 2", anything else type 1
};

DescribeModuleState& describeState();
// The state of a fresh program start.
void ResetDescribeState();

// The level a summary uses: outside 0 < level < 1 (the prompt cancelled) it is 0.95.
double EffectiveConfidenceLevel(double level);
// The level in percent as the captions show it ("95", "97.5").
QString ConfidenceLevelText(double level);

// The item string of the results dialog; the two centile types only for the unweighted one.
QString UnivariateItemList(double level, bool withCentileTypes);
// The caption of check box `item` (0..19) as the dialog shows it.
QString DescriptiveItemCaption(int item, double level);

// Whether report row `row` (0..20) is wanted under these ticks.
bool DescriptiveRowWanted(int row, const DescriptiveTicks& ticks);
// The row's title: the check box caption, or for rows 19 and 20 the centile caption of the
// first summary.
QString DescriptiveRowTitle(int row, const std::vector<Summary>& summaries, double level);
// The member shown in the row (counts as doubles).
double DescriptiveRowValue(int row, const Summary& s);
// The value's text in the report.
QString DescriptiveValueText(int row, const Summary& s);
// The value's text as typed into the worksheet: the report's, except the user centiles,
// which are written in general format.
QString DescriptiveSheetText(int row, const Summary& s);

// What the summaries are computed from: columns 0..last of a matrix indexed [column][row]
// with rows used from 1.
struct UnivariateInput {
    const numeric::Matrix1* data = nullptr;
    std::vector<int32_t> rowCounts;  // N of each column
    std::vector<QString> titles;     // Title of each column
    bool weighted = false;
    const numeric::Matrix1* weights = nullptr;  // same layout as data
    QString weightTitle;
    double normaliser =
        platform::runtime::MissingValue;  // the weights of a column are scaled to sum to n
    double level = 0;
    double centileA = 0;
    double centileB = 0;
    int32_t centileType = 1;  // the weighted summary always uses type 1
};

std::vector<Summary> ComputeUnivariateSummaries(const UnivariateInput& input);

// The first row (1..n) of a weight column holding a negative weight; 0 when none does.
// MissingValue is no weight and is accepted.
int32_t FirstNegativeWeight(const std::vector<double>& weights, int32_t n);

// Whether the worksheet step must compute the summaries again for its own centiles: a
// centile above 0 that differs from the report's.
bool CentilesChanged(int32_t centileA, int32_t centileB, const UnivariateChoices& report);

// The number of result columns the worksheet step asks room for: the title column, one per
// ticked check box and one per centile above 0.
int32_t DescriptiveSheetColumnCount(const DescriptiveTicks& ticks, int32_t centileA,
                                    int32_t centileB);

// The text of the "Summary Statistics" window, every line ending in CR LF.
QString QuickSummaryText(const Summary& s, const QString& title, double level);

}  // namespace korvane::analyses::describe

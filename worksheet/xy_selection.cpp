// X-Y selections by identifier.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/xy_selection.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>

#include "worksheet/group_order.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_step.h"
#include "worksheet/value_tabulation.h"

namespace korvane::worksheet {

namespace {

// Turns a worksheet selection into plot-ready X and Y arrays split by an identifier column. Both
// selectors ask for identifiers first, then Y, then X, and copy what they need out of the shared
// analysis data after each fetch, because the next fetch delivers its values through the same
// matrix and records. The identifier rows are passed on to the later fetches, so row r means the
// same observation throughout. One selector accepts several Y replicate columns, the other a
// single Y column. The Y and X limits are left in the shared axis record.
const QString kIdentifierPrompt = QStringLiteral("Select GROUP/SERIES IDENTIFIERS");

// Missing values are skipped so the sentinel cannot become a limit. If every value is missing, lo
// and hi keep their starting values.
void Widen(double v, double& lo, double& hi) {
    if (v == MissingValue) return;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
}

}  // namespace

// Returns false when a fetch fails, an exception is caught or an X sum is not finite. By then out
// may be partly filled, so callers should use it only after true.
bool SelectSeriesXYData(SeriesXYData& out) {
    AnalysisData& d = analysisData();
    IdentifierRows rows;
    std::vector<double> codes;
    std::vector<QString> labels;
    QString idTitle;
    std::vector<double> seriesCode{0};  // the s-th distinct code met
    std::vector<int32_t> seriesRows{0};
    std::vector<int32_t> seriesOf;  // per identifier row, 0 for none
    for (;;) {
        CollapseSelectionToActiveCell();
        if (!FetchIdentifierColumns(5, 1, 10, kIdentifierPrompt, rows)) return false;
        const ColumnRecord& rec = d.ColumnRecords[0];
        codes.assign(size_t(rows.n) + 1, MissingValue);
        for (int32_t r = 1; r <= rows.n; ++r) codes[size_t(r)] = d.DataMatrix[0][size_t(r)];
        // Labels and counts are copied because they are reordered together with the codes, while
        // the record itself is held const.
        labels = rec.CategoryLabels;
        std::vector<int32_t> counts = rec.CategoryCounts;
        OrderCategoriesByValue(labels, counts, codes);
        idTitle = rec.Title;
        // The series follow their codes, which are in GroupOrderByValue's order.
        std::vector<double> met;
        // Series are numbered by the distinct codes that occur in the rows, not by the category
        // list. Codes 4, 1, 4, 2 give the sorted set 1, 2, 4, hence three series, with code 4 as
        // series 3.
        for (int32_t r = 1; r <= rows.n; ++r)
            if (codes[size_t(r)] != MissingValue) met.push_back(codes[size_t(r)]);
        std::sort(met.begin(), met.end());
        met.erase(std::unique(met.begin(), met.end()), met.end());
        // The leading 0 is a filler that makes series numbers start at 1.
        seriesCode.assign(1, 0);
        seriesCode.insert(seriesCode.end(), met.begin(), met.end());
        seriesRows.assign(seriesCode.size(), 0);
        seriesOf.assign(size_t(rows.n) + 1, 0);
        std::unordered_map<double, int32_t> index;
        for (size_t s = 1; s < seriesCode.size(); ++s) index.emplace(seriesCode[s], int32_t(s));
        for (int32_t r = 1; r <= rows.n; ++r) {
            const double c = codes[size_t(r)];
            if (c == MissingValue) continue;
            // The lookup cannot fail, since the index was built from these same codes.
            const int32_t s = index.at(c);
            ++seriesRows[size_t(s)];
            seriesOf[size_t(r)] = s;
        }
        const int32_t S = int32_t(seriesCode.size()) - 1;
        out.seriesCount = S;
        bool repeat = false;
        // A count outside 2 to 200 is reported and the identifier prompt comes round again; a
        // failed fetch is the other way out of the loop.
        if (S < 2 || S > 200) {
            CheckColumnCount(2, 200, S, kGroupedSelectionCaption);
            repeat = true;
        }
        int32_t smallest = 0;
        GetLongArrayRange(seriesRows, smallest, out.largestSeriesSize, S);
        if (!repeat) break;
    }
    const int32_t S = out.seriesCount, M = out.largestSeriesSize;
    AxisScale& axis = d.Bounds.Axis;

    // The limits start inverted so that the first value present replaces both.
    axis.YDataMin = MissingValue;
    axis.YDataMax = -MissingValue;
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(rows, 1, 200,
                            QStringLiteral("Select DATA for Y (VERTICAL AXIS) REPLICATES")))
        return false;
    try {
        // The last column is zero-based: a value of 2 means three replicates, read from matrix
        // columns 0 to 2 and stored at k = 1 to 3.
        const int32_t R = d.Bounds.DataLastColumn + 1;
        out.replicateCount = R;
        out.y.assign(size_t(S) + 1, std::vector<std::vector<double>>(
                                        size_t(M) + 1, std::vector<double>(size_t(R) + 1, 0.0)));
        std::vector<int32_t> next(size_t(S) + 1, 0);
        for (int32_t r = 1; r <= rows.n; ++r) {
            const int32_t s = seriesOf[size_t(r)];
            if (s == 0) continue;
            // Rows are packed per series in worksheet order. With series 2, 1, 2 in rows 1 to 3,
            // row 3 becomes i = 2 of series 2. A missing value still takes its cell, which keeps
            // the replicates aligned.
            const int32_t i = ++next[size_t(s)];
            for (int32_t k = 1; k <= R; ++k) {
                const double v = d.DataMatrix[size_t(k - 1)][size_t(r)];
                out.y[size_t(s)][size_t(i)][size_t(k)] = v;
                Widen(v, axis.YDataMin, axis.YDataMax);
            }
        }
    } catch (const std::exception&) {
        return false;
    }

    axis.XDataMin = MissingValue;
    axis.XDataMax = -MissingValue;
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(rows, 1, 1, QStringLiteral("Select DATA for X (HORIZONTAL AXIS)")))
        return false;
    try {
        out.xTitle = d.ColumnRecords[0].Title;
        out.x.assign(size_t(S) + 1, std::vector<double>(size_t(M) + 1, 0.0));
        out.series.assign(size_t(S) + 1, ColumnRecord{});
        for (int32_t r = 1; r <= rows.n; ++r) {
            const int32_t s = seriesOf[size_t(r)];
            if (s == 0) continue;
            ColumnRecord& rec = out.series[size_t(s)];
            const double v = d.DataMatrix[0][size_t(r)];
            // N doubles as the fill position. This pass visits the same rows in the same order as
            // the Y pass, so x[s][i] belongs with y[s][i]. N therefore counts rows with a missing
            // X too, while Sum leaves them out.
            out.x[size_t(s)][size_t(++rec.N)] = v;
            if (v != MissingValue) rec.Sum += v;
            Widen(v, axis.XDataMin, axis.XDataMax);
        }
        for (int32_t s = 1; s <= S; ++s) {
            // The label of the series' own code: a code stored as missing leaves a gap in the codes
            // met.
            const size_t code = size_t(seriesCode[size_t(s)]);
            // With codes 1, 2, 4, series 3 takes labels[4], not labels[3]. A code past the end of
            // the labels leaves the title ending in the underscore.
            out.series[size_t(s)].Title =
                idTitle + u'_' + (code < labels.size() ? labels[code] : QString());
            if (!std::isfinite(out.series[size_t(s)].Sum)) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Unlike the series selector, this one takes its group count from the category record, accepts a
// single group and stores groups from index 0. The record sums here are of Y, not X.
bool SelectGroupedXYData(int32_t maxGroups, const QString& yPrompt, const QString& xPrompt,
                         GroupedXYData& out) {
    AnalysisData& d = analysisData();
    IdentifierRows rows;
    std::vector<double> codes;
    std::vector<QString> labels;
    QString idTitle;
    int32_t M = 0;
    for (;;) {
        CollapseSelectionToActiveCell();
        if (!FetchIdentifierColumns(5, 1, 10, kIdentifierPrompt, rows)) return false;
        const ColumnRecord& rec = d.ColumnRecords[0];
        codes.assign(size_t(rows.n) + 1, MissingValue);
        for (int32_t r = 1; r <= rows.n; ++r) codes[size_t(r)] = d.DataMatrix[0][size_t(r)];
        labels = rec.CategoryLabels;
        std::vector<int32_t> counts = rec.CategoryCounts;
        OrderCategoriesByValue(labels, counts, codes);
        idTitle = rec.Title;
        out.groupCount = rec.CategoryCount;
        bool repeat = false;
        // The caller's maximum bounds the count; a rejected selection is reported and asked for
        // again.
        if (out.groupCount < 1 || out.groupCount > maxGroups) {
            CheckGroupCount(1, maxGroups, out.groupCount, idTitle, kGroupedSelectionCaption);
            repeat = true;
        }
        int32_t smallest = 0;
        GetLongArrayRange(counts, smallest, M, out.groupCount);
        if (!repeat) break;
    }
    const int32_t G = out.groupCount;
    // Maps a row to its group, or to 0 when the row is to be skipped. The range is tested before
    // the conversion to an integer: with G = 3, code 2 gives 2 and code 4 gives 0.
    auto groupOf = [&](int32_t r) {
        const double c = codes[size_t(r)];
        return c != MissingValue && c >= 1 && c <= G ? int32_t(c) : 0;
    };
    AxisScale& axis = d.Bounds.Axis;

    axis.YDataMin = MissingValue;
    axis.YDataMax = -MissingValue;
    CollapseSelectionToActiveCell();
    const QString dataPrompt = QStringLiteral("Select DATA ");
    // A caller's prompt is only the tail of the sentence, appended to "Select DATA ".
    if (!FetchPairedColumns(
            rows, 1, 1,
            dataPrompt + (yPrompt.isEmpty() ? QStringLiteral("for Y (VERTICAL AXIS)") : yPrompt)))
        return false;
    try {
        out.yTitle = d.ColumnRecords[0].Title;
        out.y.assign(size_t(G), std::vector<double>(size_t(M) + 1, MissingValue));
        out.groups.assign(size_t(G), ColumnRecord{});
        for (int32_t r = 1; r <= rows.n; ++r) {
            const int32_t g = groupOf(r);
            if (g == 0) continue;
            ColumnRecord& rec = out.groups[size_t(g - 1)];
            const double v = d.DataMatrix[0][size_t(r)];
            // Group g sits at index g - 1, but its rows start at 1, so cell 0 stays missing.
            out.y[size_t(g - 1)][size_t(++rec.N)] = v;
            if (v != MissingValue) rec.Sum += v;
            Widen(v, axis.YDataMin, axis.YDataMax);
        }
        // A lone group takes the plain identifier title; otherwise the label is appended, read at
        // g because labels count from 1.
        for (int32_t g = 1; g <= G; ++g)
            out.groups[size_t(g - 1)].Title = G == 1 ? idTitle : idTitle + u'_' + labels[size_t(g)];
    } catch (const std::exception&) {
        return false;
    }

    axis.XDataMin = MissingValue;
    axis.XDataMax = -MissingValue;
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(
            rows, 1, 1,
            dataPrompt + (xPrompt.isEmpty() ? QStringLiteral("for X (HORIZONTAL AXIS)") : xPrompt)))
        return false;
    try {
        out.xTitle = d.ColumnRecords[0].Title;
        out.x.assign(size_t(G), std::vector<double>(size_t(M) + 1, MissingValue));
        // A separate counter is needed because the Y pass has already advanced each N; reusing it
        // would place X values beyond their Y partners.
        std::vector<int32_t> next(size_t(G) + 1, 0);
        for (int32_t r = 1; r <= rows.n; ++r) {
            const int32_t g = groupOf(r);
            if (g == 0) continue;
            const double v = d.DataMatrix[0][size_t(r)];
            out.x[size_t(g - 1)][size_t(++next[size_t(g)])] = v;
            Widen(v, axis.XDataMin, axis.XDataMax);
        }
        // An overflowed Y sum in one group rejects the whole selection.
        return std::all_of(out.groups.begin(), out.groups.end(),
                           [](const ColumnRecord& r) { return std::isfinite(r.Sum); });
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace korvane::worksheet

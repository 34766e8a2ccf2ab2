// Selections by group identifier and the pairing of identifier rows with data rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/grouped_selection.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <exception>

#include "worksheet/analysis_data.h"
#include "worksheet/group_order.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/value_tabulation.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::worksheet {

namespace {

// What the identifier fetch left in record 0 and column 0.
struct Identifiers {
    // The worksheet rows that the later data and weights selections must match.
    IdentifierRows rows;
    std::vector<double> codes;  // 1..n
    int32_t count = 0;          // G
    // Labels and counts are indexed by group number from 1, in the same order that codes refers
    // to.
    std::vector<QString> labels;
    std::vector<int32_t> counts;
    QString title;
    int32_t smallest = 0, largest = 0;  // m0 and M
};

// Copies everything out of the shared analysis data, because the next fetch replaces it. Call it
// straight after an identifier fetch, while record 0 and column 0 still describe the identifiers.
Identifiers TakeIdentifiers(const IdentifierRows& rows) {
    const AnalysisData& d = analysisData();
    const ColumnRecord& rec = d.ColumnRecords[0];
    Identifiers id;
    id.rows = rows;
    id.codes.assign(d.DataMatrix[0].begin(),
                    d.DataMatrix[0].begin() +
                        std::min<ptrdiff_t>(rows.n + 1, ptrdiff_t(d.DataMatrix[0].size())));
    // A column shorter than the rows is filled up with missing codes, so that codes[r] can be read
    // for every r from 1 to n.
    id.codes.resize(size_t(rows.n) + 1, MissingValue);
    id.count = rec.CategoryCount;
    id.labels = rec.CategoryLabels;
    id.counts = rec.CategoryCounts;
    id.title = rec.Title;
    // Labels, counts and codes must change together, since a code is an index into the other two.
    // With labels "10" and "2", rows coded 1 become group 2.
    OrderCategoriesByValue(id.labels, id.counts, id.codes);
    GetLongArrayRange(id.counts, id.smallest, id.largest, id.count);
    return id;
}

// The identifier step of the selections by group: asks again until the group count and sizes pass.
bool IdentifierStep(int32_t maxColumns, int32_t minGroups, int32_t maxGroups, int32_t equalSizes,
                    const QString& prompt, Identifiers& out) {
    // Leaves only with an accepted selection or a cancelled fetch. After a cancel, out may still
    // hold the identifiers refused in an earlier round.
    for (;;) {
        CollapseSelectionToActiveCell();
        IdentifierRows rows;
        if (!FetchIdentifierColumns(5, 1, maxColumns, prompt, rows)) return false;
        out = TakeIdentifiers(rows);
        bool pass = true;
        if (out.count < minGroups || out.count > maxGroups) {
            CheckGroupCount(minGroups, maxGroups, out.count, out.title, kGroupedSelectionCaption);
            pass = false;
        }
        // A new copy in each round, so that a change made to it by the check cannot carry over
        // into the next attempt.
        int32_t required = equalSizes;
        CheckEqualGroupSizes(required, out.counts, out.count, pass, kGroupedSelectionCaption);
        if (pass) return true;
    }
}

// A copy of column 0 with rows 1..n all present, the absent ones missing. The callers need it
// because the next fetch or BuildGroups overwrites the matrix.
std::vector<double> Column0(int32_t n) {
    const std::vector<double>& c = analysisData().DataMatrix[0];
    std::vector<double> v(size_t(n) + 1, MissingValue);
    for (int32_t r = 1; r <= n && size_t(r) < c.size(); ++r) v[size_t(r)] = c[size_t(r)];
    return v;
}

// Data "Weight" with identifier "Sex" and label "F" gives "Weight_Sex_F". With a single group
// there is nothing to tell apart, so the data title stands alone.
QString GroupTitle(const QString& dataTitle, const Identifiers& id, int32_t g) {
    if (id.count < 2) return dataTitle;
    return dataTitle + u'_' + id.title + u'_' + id.labels[size_t(g)];
}

// The code of a row as a group number 1..count, or 0 when it belongs to no group.
int32_t GroupOf(double code, int32_t count) {
    // The negated comparison also turns away NaN, which would pass a plain code < 1 test.
    if (code == MissingValue || !(code >= 1) || code > count) return 0;
    return int32_t(code);
}

// Replaces the matrix and column records with one column per group, so v, w and dataTitle must be
// copies and not references into the analysis data. The three weight pointers may be null. False
// means a group overflowed its column or a sum is not finite; the analysis data is already
// overwritten by then.
bool BuildGroups(int32_t mode, const Identifiers& id, const QString& dataTitle,
                 const std::vector<double>& v, const std::vector<double>* w,
                 std::vector<std::vector<double>>* weights, double* weightScale) {
    AnalysisData& d = analysisData();
    const int32_t G = id.count;
    // Sized by the largest group plus the unused slot 0: groups of 3 and 5 rows give columns of 6,
    // and the unfilled end of the shorter one stays missing.
    const size_t rows = size_t(std::max(id.largest, 0)) + 1;
    d.DataMatrix.assign(size_t(G), std::vector<double>(rows, MissingValue));
    d.ColumnRecords.assign(size_t(G), ColumnRecord{});
    if (weights) weights->assign(size_t(G), std::vector<double>(rows, MissingValue));
    // Weights 1, 2 and 3 give a total of 6 over 3 rows, so the scale is 0.5 and the scaled weights
    // 0.5, 1 and 1.5 add up to 3. A total of 0 gives scale 0 and avoids the division.
    double total = 0;
    int32_t weighted = 0;
    // One pass over the rows keeps each group's rows in worksheet order.
    for (int32_t r = 1; r <= id.rows.n; ++r) {
        const int32_t g = GroupOf(id.codes[size_t(r)], G);
        if (g == 0) continue;
        const double value = v[size_t(r)];
        const double weight = w ? (*w)[size_t(r)] : 0;
        // Skipped before N is raised, so mode 1 packs the values without gaps. Other modes store
        // the missing value in its slot, and the group's rows stay in step with the identifiers.
        if (mode == 1 && (value == MissingValue || (w && weight == MissingValue))) continue;
        ColumnRecord& rec = d.ColumnRecords[size_t(g - 1)];
        const int32_t i = ++rec.N;
        if (size_t(i) >= rows) return false;  // more rows than the group has identifier rows
        d.DataMatrix[size_t(g - 1)][size_t(i)] = value;
        // Outside mode 1, N also counts missing values while Sum leaves them out, so Sum / N is
        // not the mean of a column with gaps.
        if (value != MissingValue) rec.Sum += value;
        if (weights) {
            (*weights)[size_t(g - 1)][size_t(i)] = weight;
            if (weight != MissingValue) {
                total += weight;
                ++weighted;
            }
        }
    }
    for (int32_t g = 1; g <= G; ++g)
        d.ColumnRecords[size_t(g - 1)].Title = GroupTitle(dataTitle, id, g);
    // A zero-based column index, hence G - 1. The row bounds below come from the identifier
    // counts, so in mode 1 they can exceed the N of the groups.
    d.Bounds.DataLastColumn = G - 1;
    d.Bounds.DataMaxRows = id.largest;
    d.Bounds.DataMinRows = id.smallest;
    // The scale counts the rows stored with a weight, so that the scaled weights add up to them.
    if (weightScale) *weightScale = total != 0 ? double(weighted) / total : 0;
    // Sums that overflowed to infinity or became NaN fail the whole selection.
    return std::isfinite(total) &&
           std::all_of(d.ColumnRecords.begin(), d.ColumnRecords.end(),
                       [](const ColumnRecord& r) { return std::isfinite(r.Sum); });
}

}  // namespace

QString PromptFor(const QString& prompt, const QString& purpose) {
    return purpose.isEmpty() ? prompt : prompt + QStringLiteral(" for ") + purpose;
}

bool FetchIdentifierColumns(int32_t mode, int32_t minColumns, int32_t maxColumns,
                            const QString& prompt, IdentifierRows& rows) {
    FetchOptions options;
    // Codes are paired with data by row number, so a dropped row would shift every later pair.
    options.keepEveryRow = true;
    if (!FetchWorksheetData(mode, minColumns, maxColumns, prompt, true, options)) return false;
    const std::vector<FetchedSpan>& spans = LastFetchSpans();
    // The first row comes from the selection and n from the first column's record; both are 0 when
    // the fetch left nothing.
    rows.firstRow = spans.empty() ? 0 : spans[0].firstRow;
    rows.n = analysisData().ColumnRecords.empty() ? 0 : analysisData().ColumnRecords[0].N;
    return true;
}

// Works in two stages: it asks until the selection fits the identifier rows, then rebuilds each
// column so that index r means the same worksheet row as identifier r.
bool FetchPairedColumns(const IdentifierRows& rows, int32_t minColumns, int32_t maxColumns,
                        const QString& prompt) {
    for (;;) {
        if (!FetchWorksheetData(2, minColumns, maxColumns, prompt, true)) return false;
        const std::vector<FetchedSpan>& spans = LastFetchSpans();
        // Both the first row and the length must agree: an equally long selection that starts one
        // row lower would pair each value with the wrong identifier. No spans at all counts as not
        // covering.
        const bool covers =
            !spans.empty() && std::all_of(spans.begin(), spans.end(), [&](const FetchedSpan& s) {
                return s.firstRow == rows.firstRow && s.rowCount == rows.n;
            });
        // Text where the numbers should be is named, as the selections by column name it.
        if (covers && !ShowTextCutColumnError(rows.n)) break;
        // A selection that covers the rows but was turned down for its text gets no length
        // message; both cases ask again.
        if (!covers) ShowColumnLengthError(rows.n, 2);
        CollapseSelectionToActiveCell();
    }
    // The fetch skipped leading empty cells and dropped trailing ones; put every value back on
    // its worksheet row.
    AnalysisData& d = analysisData();
    for (size_t k = 0; k < d.ColumnRecords.size(); ++k) {
        ColumnRecord& rec = d.ColumnRecords[k];
        // Starts out all missing, so worksheet rows that the fetch skipped or cut off need no
        // handling of their own.
        std::vector<double> aligned(size_t(rows.n) + 1, MissingValue);
        aligned[0] = 0;
        for (int32_t r = 1; r <= rows.n; ++r) {
            // With identifiers from row 2 and the first value on row 4, r = 3 gives i = 1, while r
            // = 1 gives -1 and stays missing.
            const int32_t i =
                rows.firstRow + r - rec.FirstRow;  // matrix row of worksheet row firstRow + r - 1
            if (i >= 1 && i <= rec.N) aligned[size_t(r)] = d.DataMatrix[k][size_t(i)];
        }
        d.DataMatrix[k] = std::move(aligned);
        // From here N is the number of identifier rows, not of fetched values, and FirstRow moves
        // with it so that the record fits the realigned column.
        rec.N = rows.n;
        rec.FirstRow = rows.firstRow;
    }
    d.Bounds.DataMinRows = d.Bounds.DataMaxRows = rows.n;
    return true;
}

bool FetchPairedIdentifier(const IdentifierRows& rows, const QString& prompt) {
    for (;;) {
        IdentifierRows got;
        if (!FetchIdentifierColumns(3, 1, 1, prompt, got)) return false;
        // Accepted only on the very same rows, because the codes of both identifiers are later
        // read with one row index. The accepted codes stay in the analysis data for
        // TakeIdentifiers.
        if (got.firstRow == rows.firstRow && got.n == rows.n) return true;
        ShowColumnLengthError(rows.n, 3);
        CollapseSelectionToActiveCell();
    }
}

// Fetches the identifiers, then the data on the same rows, then splits. The identifiers live in id
// because the data fetch replaces the analysis data they came from.
bool SelectGroupedData(int32_t mode, int32_t minGroups, int32_t maxGroups, int32_t equalSizes,
                       const QString& purpose) {
    Identifiers id;
    if (!IdentifierStep(20, minGroups, maxGroups, equalSizes,
                        PromptFor(QStringLiteral("Select GROUP IDENTIFIERS"), purpose), id))
        return false;
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(id.rows, 1, 1, PromptFor(QStringLiteral("Select DATA"), purpose)))
        return false;
    try {
        // Title and values are copied first, since BuildGroups clears the records and matrix that
        // hold them.
        const QString dataTitle = analysisData().ColumnRecords[0].Title;
        const std::vector<double> v = Column0(id.rows.n);
        return BuildGroups(mode, id, dataTitle, v, nullptr, nullptr, nullptr);
    } catch (const std::exception&) {
        return false;
    }
}

bool SelectWeightedGroupedData(int32_t mode, int32_t minGroups, int32_t maxGroups,
                               int32_t equalSizes, const QString& purpose,
                               std::vector<std::vector<double>>& weights, QString& weightsTitle,
                               double& weightScale) {
    Identifiers id;
    if (!IdentifierStep(10, minGroups, maxGroups, equalSizes,
                        PromptFor(QStringLiteral("Select GROUP IDENTIFIERS"), purpose), id))
        return false;
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(id.rows, 1, 1, PromptFor(QStringLiteral("Select DATA"), purpose)))
        return false;
    // Has to be taken before the weights fetch, which overwrites the same record 0 and column 0.
    const QString dataTitle = analysisData().ColumnRecords[0].Title;
    const std::vector<double> v = Column0(id.rows.n);
    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(id.rows, 1, 1, PromptFor(QStringLiteral("Select WEIGHTS"), purpose)))
        return false;
    try {
        weightsTitle = analysisData().ColumnRecords[0].Title;
        const std::vector<double> w = Column0(id.rows.n);
        // Set before the build, so that a build that stops early leaves 0 and not the caller's old
        // value.
        weightScale = 0;
        return BuildGroups(mode, id, dataTitle, v, &w, &weights, &weightScale);
    } catch (const std::exception&) {
        return false;
    }
}

// Three fetches on the same rows: groups, sub-groups, data. Unlike IdentifierStep, a refused group
// count or size ends the selection instead of asking again. An empty subGroupPrompt is filled in
// for the caller as well, and equalSizes goes to the check directly.
bool SelectNestedGroupData(int32_t minGroups, int32_t maxGroups, int32_t& equalSizes,
                           QString& subGroupPrompt, int32_t layout) {
    CollapseSelectionToActiveCell();
    IdentifierRows rows;
    if (!FetchIdentifierColumns(3, 1, 1, QStringLiteral("Select GROUP IDENTIFIER"), rows))
        return false;
    // Must be copied before the sub-group fetch, which reuses the same record and column.
    const Identifiers groups = TakeIdentifiers(rows);
    const int32_t G = groups.count;
    bool pass = true;
    if (G < minGroups || G > maxGroups) {
        CheckGroupCount(minGroups, maxGroups, G, groups.title, kGroupedSelectionCaption);
        pass = false;
    }
    CheckEqualGroupSizes(equalSizes, groups.counts, G, pass, kGroupedSelectionCaption);
    if (!pass) return false;

    if (subGroupPrompt.isEmpty()) subGroupPrompt = QStringLiteral("Select SUB-GROUP IDENTIFIER");
    CollapseSelectionToActiveCell();
    if (!FetchPairedIdentifier(rows, subGroupPrompt)) return false;
    const Identifiers subs = TakeIdentifiers(rows);
    const int32_t S = subs.count;

    CollapseSelectionToActiveCell();
    if (!FetchPairedColumns(rows, 1, 1, QStringLiteral("Select DATA column"))) return false;
    try {
        AnalysisData& d = analysisData();
        const QString dataTitle = d.ColumnRecords[0].Title;
        const std::vector<double> v = Column0(rows.n);
        const int32_t M = std::max(groups.largest, 0);
        // Also keeps S from being a zero divisor in CellRowCount below.
        if (S == 0) return false;  // no sub-group: the rows per cell cannot be formed
        // The layouts index differently: nested uses group and sub-group from 0 and rows from 1,
        // the other uses rows from 1, group from 0 and sub-group from 1. The extra 1 in a size
        // makes room for the unused index 0.
        const bool nested = layout == 1;
        if (nested)
            d.GroupedDataCube.reset(G, S, M + 1, MissingValue);
        else
            d.GroupedDataCube.reset(M + 1, G, S + 1, MissingValue);
        d.GroupedColumnRecords.assign(size_t(G), std::vector<ColumnRecord>(size_t(S)));
        DataBoundsRecord zero;
        zero.DataLastColumn = 0;
        d.GroupDataBounds.assign(size_t(G), zero);
        d.ColumnRecords.assign(size_t(G), ColumnRecord{});
        for (int32_t r = 1; r <= rows.n; ++r) {
            const int32_t g = GroupOf(groups.codes[size_t(r)], G),
                          b = GroupOf(subs.codes[size_t(r)], S);
            // A row lacking either code belongs to no cell and is dropped, even if its data value
            // is present.
            if (g == 0 || b == 0) continue;
            ColumnRecord& rec = d.GroupedColumnRecords[size_t(g - 1)][size_t(b - 1)];
            const int32_t i = ++rec.N;
            // A cell cannot hold more rows than its group, so a larger i means that codes and
            // counts disagree; stopping here prevents a write outside the cube.
            if (i > M) return false;
            (nested ? d.GroupedDataCube.at(g - 1, b - 1, i) : d.GroupedDataCube.at(i, g - 1, b)) =
                v[size_t(r)];
            // N has already counted this row, so a missing value is in N but not in Sum.
            if (v[size_t(r)] != MissingValue) rec.Sum += v[size_t(r)];
        }
        for (int32_t g = 1; g <= G; ++g) {
            // Counts the sub-groups with rows, not the position of the last one: with S = 3 and an
            // empty second sub-group, DataLastColumn becomes 1.
            int32_t found = 0;
            for (int32_t b = 1; b <= S; ++b) {
                ColumnRecord& rec = d.GroupedColumnRecords[size_t(g - 1)][size_t(b - 1)];
                if (rec.N > 0) ++found;
                rec.Title = groups.title + u'_' + groups.labels[size_t(g)] + QStringLiteral(" (") +
                            subs.title + u'_' + subs.labels[size_t(b)] + u')';
            }
            d.GroupDataBounds[size_t(g - 1)].DataLastColumn = found - 1;
            // Each group by its label, as the groups of the one-way selections are titled.
            d.ColumnRecords[size_t(g - 1)].Title = GroupTitle(dataTitle, groups, g);
        }
        // Overwrites the count and title of the first cell with a heading for the whole table, so
        // in this layout that N is the number of sub-groups. It must follow the loop above, which
        // needs the real count and would replace the title.
        if (!nested && G > 0) {
            ColumnRecord& header = d.GroupedColumnRecords[0][0];
            header.N = S;
            header.Title = u' ' + dataTitle + QStringLiteral(" (data), ") + groups.title +
                           QStringLiteral(" (group), ") + subs.title +
                           QStringLiteral(" (sub-group)");
        }
        d.Bounds.DataLastColumn = G - 1;
        // An average rounded to a whole number, not a counted size: a largest group of 7 over 2
        // sub-groups is 3.5 and gives 4 in the default rounding mode, while 5 over 2 gives 2, as
        // halves go to the even number.
        d.Bounds.CellRowCount = int32_t(std::nearbyint(double(groups.largest) / double(S)));
        d.Bounds.DataMaxRows = groups.largest;
        d.Bounds.DataMinRows = groups.smallest;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace korvane::worksheet

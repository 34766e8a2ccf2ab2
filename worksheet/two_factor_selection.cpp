// The two-factor selection.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/two_factor_selection.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/vb_conversions.h"
#include "worksheet/analysis_data.h"
#include "worksheet/group_order.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/value_tabulation.h"

namespace korvane::worksheet {

namespace dialogs = platform::dialogs;

namespace {

// One identifier column as it was read. codes is indexed from 1 for the first row of rows, and a
// code from 1 to count is in turn the index of its label. largest is the size of the biggest
// category.
struct Factor {
    IdentifierRows rows;
    std::vector<double> codes;
    int32_t count = 0;
    std::vector<QString> labels;
    std::vector<int32_t> counts;
    QString title;
    int32_t largest = 0;
};

// Copies the column out of the shared analysis data, which the next fetch fills again. It must
// therefore be called right after the fetch of its own identifier.
Factor TakeFactor(const IdentifierRows& rows) {
    const AnalysisData& d = analysisData();
    const ColumnRecord& rec = d.ColumnRecords[0];
    Factor f;
    f.rows = rows;
    // Rows for which the matrix has no value keep MissingValue, and CodeOf later reports them as
    // having no code.
    f.codes.assign(size_t(rows.n) + 1, MissingValue);
    for (int32_t r = 1; r <= rows.n && size_t(r) < d.DataMatrix[0].size(); ++r)
        f.codes[size_t(r)] = d.DataMatrix[0][size_t(r)];
    f.count = rec.CategoryCount;
    f.labels = rec.CategoryLabels;
    f.counts = rec.CategoryCounts;
    f.title = rec.Title;
    // The labels, counts and codes are passed together because a code serves as the index of its
    // category; reordering one alone would give values the wrong label.
    OrderCategoriesByValue(f.labels, f.counts, f.codes);
    int32_t smallest = 0;
    GetLongArrayRange(f.counts, smallest, f.largest, f.count);
    return f;
}

// Translates a worksheet row into a category code, with 0 for a row outside the column or without
// a usable code. For a column starting in row 3, row 5 is entry 3, and row 2 gives entry 0 and so
// the answer 0.
int32_t CodeOf(const Factor& f, int32_t worksheetRow) {
    const int32_t r = worksheetRow - f.rows.firstRow + 1;
    if (r < 1 || r > f.rows.n) return 0;
    const double c = f.codes[size_t(r)];
    // The limits matter beyond the missing value: callers use the code as a table index, so it
    // must lie between 1 and count.
    return c != MissingValue && c >= 1 && c <= f.count ? int32_t(c) : 0;
}

// Takes a double because one caller passes a ratio, such as 1.5, and the other a whole count.
void ShowOneObservationError(double entered) {
    dialogs::ClearBusyCursor();
    dialogs::ShowCenteredMessage(
        QStringLiteral(
            "Error: Two way ANOVA requires only one observation per block - you entered ") +
            platform::runtime::CStr(entered) +
            QStringLiteral(".\r\n\r\nPlease use a repeated/replicate measures method or a "
                           "regression model instead."),
        dialogs::kStyleOkExclamation, kGroupedSelectionCaption);
}

}  // namespace

// Asks for treatments, blocks and data, then replaces the fetched data with a table that has one
// column per treatment and one row per block. The identifiers are asked for again until they pass
// the checks; a failed fetch ends the selection with false.
bool SelectTwoFactorData(int32_t minTreatments, int32_t maxTreatments, int32_t equalSizes,
                         const QString& analysisName) {
    const QString treatmentPrompt =
        PromptFor(QStringLiteral("Select FACTOR (TREATMENT) IDENTIFIER"), analysisName);
    const QString blockPrompt =
        PromptFor(QStringLiteral("Select FACTOR (BLOCK) IDENTIFIER"), analysisName);
    const QString dataPrompt = PromptFor(QStringLiteral("Select DATA"), analysisName);
    Factor treatments, blocks;
    IdentifierRows common;
    for (;;) {
        // Gathers the outcome of the checks on both identifiers. If it is false at the end of the
        // pass, the loop starts again with the treatments.
        bool ok = true;
        CollapseSelectionToActiveCell();
        IdentifierRows rows;
        if (!FetchIdentifierColumns(3, 1, 1, treatmentPrompt, rows)) return false;
        treatments = TakeFactor(rows);
        const int32_t T = treatments.count;
        if (T < minTreatments || T > maxTreatments) {
            CheckGroupCount(minTreatments, maxTreatments, T, treatments.title,
                            kGroupedSelectionCaption);
            ok = false;
        }
        // A fresh copy for each pass, so that equalSizes keeps the caller's setting whatever the
        // check does with its argument.
        int32_t required = equalSizes;
        CheckEqualGroupSizes(required, treatments.counts, T, ok, kGroupedSelectionCaption);

        CollapseSelectionToActiveCell();
        if (!FetchIdentifierColumns(3, 1, 1, blockPrompt, rows)) return false;
        blocks = TakeFactor(rows);
        // With one observation per treatment, a block can occur at most T times. For three
        // treatments and a block of six rows the ratio is 2 and the selection is refused. The
        // condition avoids a division by zero when no treatment was found.
        const double ratio = T > 0 ? double(blocks.largest) / double(T) : 0;
        if (ratio > 1) {
            ShowOneObservationError(ratio);
            ok = false;
        }
        // The rows both identifiers cover pair the two codes by worksheet row.
        common.firstRow = std::max(treatments.rows.firstRow, blocks.rows.firstRow);
        // Both ends are one past the last row. Treatments in rows 2 to 11 and blocks in rows 4 to
        // 15 share rows 4 to 11: the first row is 4 and n is 12 - 4 = 8. Without an overlap n is
        // zero or negative.
        common.n = std::min(treatments.rows.firstRow + treatments.rows.n,
                            blocks.rows.firstRow + blocks.rows.n) -
                   common.firstRow;
        if (common.n < 1) {
            ShowColumnLengthError(treatments.rows.n, 3);
            ok = false;
        } else if (ok && T > 0) {
            // A treatment met twice in one block would overwrite a value in the table.
            std::vector<int32_t> cells(size_t(T) * size_t(blocks.count + 1), 0);
            // The ratio above misses a block that has treatment 1 twice and treatment 3 not at
            // all, so the observations of each pair are counted as well.
            int32_t most = 0;
            for (int32_t w = common.firstRow; w < common.firstRow + common.n; ++w) {
                const int32_t t = CodeOf(treatments, w), b = CodeOf(blocks, w);
                if (t == 0 || b == 0) continue;
                // The table is flat, with blocks + 1 places per treatment because b starts at 1.
                // For four blocks, treatment 2 in block 3 is place 1 * 5 + 3 = 8.
                most =
                    std::max(most, ++cells[size_t(t - 1) * size_t(blocks.count + 1) + size_t(b)]);
            }
            if (most > 1) {
                ShowOneObservationError(most);
                ok = false;
            }
        }
        if (ok) break;
    }

    CollapseSelectionToActiveCell();
    // The data are fetched for the common rows, so that entry r belongs to worksheet row
    // common.firstRow + r - 1 and can be matched with both codes.
    if (!FetchPairedColumns(common, 1, 1, dataPrompt)) return false;
    // An exception while the table is built, such as a failed allocation, is turned into a plain
    // false without a message.
    try {
        AnalysisData& d = analysisData();
        const QString dataTitle = d.ColumnRecords[0].Title;
        // The values and the title are copied first, because the assignments below discard the
        // matrix and the records they come from.
        std::vector<double> values(size_t(common.n) + 1, MissingValue);
        for (int32_t r = 1; r <= common.n; ++r) values[size_t(r)] = d.DataMatrix[0][size_t(r)];
        const int32_t T = treatments.count, B = blocks.count;
        // One row per block, so that a block lacking a treatment keeps its row.
        d.DataMatrix.assign(size_t(T), std::vector<double>(size_t(B) + 1, MissingValue));
        d.ColumnRecords.assign(size_t(T), ColumnRecord{});
        for (int32_t r = 1; r <= common.n; ++r) {
            const int32_t w = common.firstRow + r - 1;
            const int32_t t = CodeOf(treatments, w), b = CodeOf(blocks, w);
            if (t == 0) continue;
            ColumnRecord& rec = d.ColumnRecords[size_t(t - 1)];
            // N counts each common row of the treatment, even one without a block code or with a
            // missing value; Sum takes in only values that are placed in the table.
            ++rec.N;
            if (b == 0) continue;
            d.DataMatrix[size_t(t - 1)][size_t(b)] = values[size_t(r)];
            if (values[size_t(r)] != MissingValue) rec.Sum += values[size_t(r)];
        }
        // Data titled Yield with a factor Drug and the label A become Yield_Drug_A. A single
        // treatment keeps the plain data title.
        for (int32_t t = 1; t <= T; ++t)
            d.ColumnRecords[size_t(t - 1)].Title =
                T == 1 ? dataTitle
                       : dataTitle + u'_' + treatments.title + u'_' + treatments.labels[size_t(t)];
        // The last column counts from 0, so three treatments give 2. The row limits are equal
        // because each column has one entry per block, gaps included.
        d.Bounds.DataLastColumn = T - 1;
        d.Bounds.DataMaxRows = d.Bounds.DataMinRows = B;
        // Finite values can still add up beyond the range of a double; a treatment whose sum is
        // not finite makes the selection fail.
        return std::all_of(d.ColumnRecords.begin(), d.ColumnRecords.end(),
                           [](const ColumnRecord& rec) { return std::isfinite(rec.Sum); });
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace korvane::worksheet

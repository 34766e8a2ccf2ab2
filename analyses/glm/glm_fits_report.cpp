// glm_fits_report.cpp: the logistic and Poisson fits and residuals: per-observation statistics,
// the coefficients' covariances and the save of chosen statistics beside the data rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <functional>

#include "analyses/glm/glm_report.h"
#include "analyses/glm/glm_report_support.h"
#include "launch/option_form.h"
#include "platform/grid/workbook.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"
#include "worksheet/workbook_table.h"

namespace korvane::analyses::glm {

using namespace support;
using report::FillTemplateField;

namespace {

// Writes the per-observation statistics of a finished logistic or Poisson fit into an RTF
// template, then offers the same figures as new worksheet columns. Each report function opens its
// template, repeats three observation blocks and one covariance block, and flushes the text before
// the save dialog appears, so cancelling the save leaves the report in place. The statistics are
// not stored: they are worked out again from the model state for each block row and each saved
// cell. A save item pairs a caption with a function of the observation index from 0, and its place
// in the list is also the number of its check box.
struct SavedItem {
    const char* caption;
    std::function<double(int32_t)> value;
};

// Walks the upper triangle by rows, the diagonal variances included, so k parameters give k(k +
// 1)/2 lines. The template block is repeated before each pair is filled and dropped once after the
// last.
void FillCovariances(const GlmModelState& s) {
    for (int32_t i = 1; i <= s.ParameterCount; ++i)
        for (int32_t j = i; j <= s.ParameterCount; ++j) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("lab"),
                              report::RtfEscape(CoefficientLabel(s.Labels, i, s.HasIntercept) +
                                                QStringLiteral(" vs. ") +
                                                CoefficientLabel(s.Labels, j, s.HasIntercept)));
            // The storage is packed by columns while the loop runs by rows, so the index jumps:
            // with three parameters the pairs (1,1), (1,2), (1,3), (2,2), (2,3), (3,3) read
            // indices 0, 1, 3, 2, 4, 5. The factors are widened before they are multiplied.
            const size_t at = size_t(j) * size_t(j - 1) / 2 + size_t(i) - 1;
            // A fit that failed leaves the covariance empty; its pairs are then still listed, with
            // MissingValue as the figure.
            FillTemplateField(QStringLiteral("cov"),
                              Stat(at < s.Covariance.size() ? s.Covariance[at] : MissingValue));
        }
    report::DropTemplateBlock();
}

// One per-observation block: the row number, then the fields.
void FillObservationBlock(const GlmModelState& s, const std::function<void(int32_t)>& fields) {
    // The index i counts fitted observations from 0, whereas the number printed is the worksheet
    // data row it came from, so the two part company once a row has been left out.
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("idx"), QString::number(s.SourceRows[size_t(i)]));
        fields(i);
    }
    report::DropTemplateBlock();
}

void MarkCurrentWorkbookChanged() {
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    // Without a record for the current window there is nothing to mark.
    if (worksheet::WindowRecord* record = books.record(books.CurrentWindowIndex))
        record->Changed = true;
}

void SaveFitsToWorksheet(const GlmModelState& s, const GlmPanel& panel,
                         const std::vector<SavedItem>& items) {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QString());
    form.Label(1)->setText(QString());
    QStringList captions;
    for (const SavedItem& it : items) captions << QString::fromLatin1(it.caption);
    services::ClearBusyCursor();
    // The captions travel as one string parted by bars, so a caption must not contain a bar
    // itself.
    if (!launch::RunOptionsDialog(captions.join(u'|'),
                                  QStringLiteral("Save fits and residuals to a worksheet"),
                                  std::nullopt, panel.owner))
        return;
    // The ticks are read back from the shared form after the dialog closes; box k belongs to
    // items[k].
    std::vector<size_t> ticked;
    for (size_t k = 0; k < items.size(); ++k)
        if (launch::TheOptForm().Chk(int(k))->isChecked()) ticked.push_back(k);
    if (ticked.empty()) return;
    const auto& records = worksheet::analysisData().ColumnRecords;
    // T is the number of sheet rows above the first data row: data starting in row 2 gives T = 1,
    // so data row 5 is sheet row 6.
    const int32_t T = records.empty() ? 0 : std::max(records[0].FirstRow - 1, 0);
    int32_t lastRow = s.ObservationCount;
    // Source rows can run past the number of observations: 8 rows kept out of 10 may still end at
    // row 10, and the result columns must reach that far.
    for (int32_t r : s.SourceRows) lastRow = std::max(lastRow, r);
    int32_t count = int32_t(ticked.size());
    services::SetBusyCursor();
    // A return from here on leaves the busy cursor set; both callers clear it afterwards.
    if (!worksheet::PrepareResultColumns(count, lastRow + T - 1)) return;
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (book == nullptr) return;
    // From here count stands for the last column before the results, no longer for the number of
    // ticks, and it moves on by one for each ticked item.
    const int32_t first = count + 1;
    std::vector<int32_t> column(items.size(), 0);
    for (size_t k : ticked) {
        ++count;
        const QString caption = QString::fromLatin1(items[k].caption);
        // With rows above the data the caption goes into the one directly over the first value;
        // otherwise it becomes the column's heading.
        if (T != 0)
            book->setEntry(T, count, caption);
        else
            book->setColumnHeading(count, caption);
        column[k] = count;
    }
    // Values go back beside the rows they came from. A row that took no part has no value written,
    // so it shows as a gap and does not shift the later ones.
    for (int32_t i = 0; i < s.ObservationCount; ++i)
        for (size_t k : ticked)
            worksheet::WriteCellValue(*book, s.SourceRows[size_t(i)] + T, column[k],
                                      items[k].value(i));
    book->fitColumnWidths(platform::grid::CellRange{1, first, lastRow + T, count});
    MarkCurrentWorkbookChanged();
}

}  // namespace

void ReportLogisticFitsResiduals(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("lr_fit.rtf")) return;
    auto row = [&](int32_t i) { return LogisticFitStatistics(s, i); };
    FillObservationBlock(s, [&](int32_t i) {
        const LogisticFitRow r = row(i);
        FillTemplateField(QStringLiteral("sub"), Stat(r.trials));
        FillTemplateField(QStringLiteral("res"), Stat(r.shownResponders));
        FillTemplateField(QStringLiteral("fit"), Stat(r.proportion));
        FillTemplateField(QStringLiteral("dev"), Stat(r.deviance));
    });
    FillObservationBlock(s, [&](int32_t i) {
        const LogisticFitRow r = row(i);
        FillTemplateField(QStringLiteral("res"), Stat(r.pearson));
        FillTemplateField(QStringLiteral("lev"), Stat(r.leverage));
        FillTemplateField(QStringLiteral("sres"), Stat(r.stdPearson));
    });
    FillObservationBlock(s, [&](int32_t i) {
        const LogisticFitRow r = row(i);
        FillTemplateField(QStringLiteral("c"), Stat(r.deltaBeta));
        FillTemplateField(QStringLiteral("bar"), Stat(r.stdDeltaBeta));
        FillTemplateField(QStringLiteral("dev"), Stat(r.deltaDeviance));
        FillTemplateField(QStringLiteral("chi"), Stat(r.deltaChi));
    });
    FillCovariances(s);
    report::CloseReportText();
    report::FlushReportText(panel.out);
    QApplication::processEvents();
    using R = LogisticFitRow;
    // The returned function holds the model state by reference and the member pointer by value, so
    // it must not be kept beyond this report call.
    auto item = [&](const char* caption, double R::*field) {
        return SavedItem{caption,
                         [&s, field](int32_t i) { return LogisticFitStatistics(s, i).*field; }};
    };
    SaveFitsToWorksheet(
        s, panel,
        {item("Trials", &R::trials), item("Events", &R::shownResponders),
         item("Event Probability", &R::proportion), item("Deviance Residual", &R::deviance),
         item("Pearson Residual", &R::pearson), item("Leverage", &R::leverage),
         item("Std Pearson Residual", &R::stdPearson), item("Delta Beta", &R::deltaBeta),
         item("Std Delta Beta", &R::stdDeltaBeta), item("Delta Deviance", &R::deltaDeviance),
         item("Delta Chi-square", &R::deltaChi)});
    services::ClearBusyCursor();
}

void ReportPoissonFitsResiduals(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("pr_fit.rtf")) return;
    auto row = [&](int32_t i) { return PoissonFitStatistics(s, i); };
    FillObservationBlock(s, [&](int32_t i) {
        const PoissonFitRow r = row(i);
        FillTemplateField(QStringLiteral("obs"), Stat(r.observed));
        FillTemplateField(QStringLiteral("fit"), Stat(r.expected));
        // The same field name is filled twice, observed incidence before expected; only the order
        // of the two calls tells them apart.
        FillTemplateField(QStringLiteral("ire"), Stat(r.observedIncidence));
        FillTemplateField(QStringLiteral("ire"), Stat(r.expectedIncidence));
    });
    FillObservationBlock(s, [&](int32_t i) {
        const PoissonFitRow r = row(i);
        FillTemplateField(QStringLiteral("yr"), Stat(r.residual));
        FillTemplateField(QStringLiteral("ftr"), Stat(r.freemanTukey));
        FillTemplateField(QStringLiteral("dev"), Stat(r.deviance));
    });
    FillObservationBlock(s, [&](int32_t i) {
        const PoissonFitRow r = row(i);
        FillTemplateField(QStringLiteral("res"), Stat(r.pearson));
        FillTemplateField(QStringLiteral("lev"), Stat(r.leverage));
        FillTemplateField(QStringLiteral("sres"), Stat(r.stdPearson));
    });
    FillCovariances(s);
    report::CloseReportText();
    report::FlushReportText(panel.out);
    using R = PoissonFitRow;
    auto item = [&](const char* caption, double R::*field) {
        return SavedItem{caption,
                         [&s, field](int32_t i) { return PoissonFitStatistics(s, i).*field; }};
    };
    // The observed events and observed incidence appear in the report but are not offered for
    // saving.
    SaveFitsToWorksheet(
        s, panel,
        {item("Expected Events", &R::expected), item("Expected Incidence", &R::expectedIncidence),
         item("Residual Events", &R::residual), item("Freeman-Tukey Residual", &R::freemanTukey),
         item("Deviance Residual", &R::deviance), item("Pearson Residual", &R::pearson),
         item("Leverage", &R::leverage), item("Std Pearson Residual", &R::stdPearson)});
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::glm

// crosstabs_window.cpp: the Crosstabs command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/crosstabs_window.h"

#include <QLabel>
#include <QRadioButton>
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/crosstab_counts_computation.h"
#include "analyses/tables/rxc_table_window.h"
#include "analyses/tables/stratified_tables_window.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::tables {

namespace {

namespace dialogs = platform::dialogs;
using report::FillTemplateField;

// Runs the Crosstabs command from the data selections to the filled reports. Each fetch replaces
// the shared worksheet data, so a column is copied into a Classifier before the next selection is
// asked for. RunCrosstabs then takes the second classifiers one by one, settles the category
// lists, counts the records and writes the count table through the template helpers. A single
// second classifier may be split by strata and goes to a stratified analysis; otherwise each table
// goes to the r x c analysis. The worksheet data must be released on every way out.
struct Classifier {
    // The title and labels are kept as plain text and escaped for RTF only when a template field
    // is filled.
    QString title;
    // One code per record from index 0, so the same index in two classifiers means the same
    // worksheet row.
    std::vector<double> codes;
    CategoryList categories;
};

// Column k of the last selection; codes 1..N from row 1.
Classifier TakeClassifier(int32_t k, int32_t n) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const worksheet::ColumnRecord& rec = d.ColumnRecords[size_t(k)];
    Classifier c;
    c.title = rec.Title;
    const std::vector<double>& column = d.DataMatrix[size_t(k)];
    // Row i of the data matrix goes to index i - 1. A column shorter than n is filled up with the
    // missing value, so all classifiers taken with the same n have equal length.
    c.codes.reserve(size_t(n));
    for (int32_t i = 1; i <= n; ++i)
        c.codes.push_back(size_t(i) < column.size() ? column[size_t(i)] : worksheet::MissingValue);
    c.categories = CategoriesOfLabels(rec.CategoryLabels, rec.CategoryCount);
    return c;
}

// Used when a selection is cancelled or refused before any calculation has begun, so only the
// fetched data has to be given back.
void EndWithoutRun() { worksheet::ReleaseAnalysisData(); }

// Closes the report text before it is handed to the editor. Without an output editor nothing is
// flushed. The help context is set on the editor first, so that it belongs to the report being
// shown.
void Flush(int32_t helpContext) {
    report::CloseReportText();
    if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
        out->setProperty("HelpContextID", helpContext);
        report::FlushReportText(out);
    }
}

// Fills the column headings, then one block per row with one nested block per cell. Each loop
// repeats its block before filling it and drops it once afterwards, so the repeat and drop calls
// must stay nested in this order. The lists must be those the table was counted with, because
// labels are taken by the table's own row and column numbers.
void FillCountBlocks(const ContingencyTable& t, const CategoryList& rows,
                     const CategoryList& columns) {
    for (const CategoryEntry& e : columns) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("x"), report::RtfEscape(e.label));
    }
    report::DropTemplateBlock();
    // The counts are a few distinct values: each is written once.
    std::unordered_map<uint64_t, QString> texts;
    for (int32_t i = 1; i <= t.rows; ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("y"), report::RtfEscape(rows[size_t(i - 1)].label));
        for (int32_t j = 1; j <= t.columns; ++j) {
            report::RepeatTemplateBlock();
            // The key is the bit pattern of the count, so equal counts share one formatted text: a
            // table holding 0, 0, 5 and 0 calls the formatter twice, not four times.
            auto [text, added] = texts.try_emplace(std::bit_cast<uint64_t>(t.at(i, j)));
            if (added) text->second = report::FormatStatDefault(t.at(i, j));
            FillTemplateField(QStringLiteral("tot"), text->second);
        }
        report::DropTemplateBlock();
    }
    report::DropTemplateBlock();
}

// Returns true only for an explicit Yes; any other way of leaving the message counts as No. The
// busy cursor is cleared first because the user has to answer.
bool AskYesNo(const QString& prompt, const QString& title, int32_t helpContext) {
    dialogs::ClearBusyCursor();
    return dialogs::ShowCenteredMessage(
               prompt, dialogs::kYesNo | dialogs::kExclamation | dialogs::kHelpButton, title,
               std::nullopt, helpContext) == dialogs::kResultYes;
}

}  // namespace

void RunCrosstabs(int32_t helpContext) {
    // Clears any earlier fault at the start, so that the check after the analysis does not report
    // one left by a previous command.
    worksheet::pendingAnalysisFault().Clear();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(
            4, 1, 1, QStringLiteral("select data for FIRST CLASSIFIER (ROWS)"), false)) {
        EndWithoutRun();
        return;
    }
    services::SetBusyCursor();
    // The row count of the first classifier is the length that later selections are checked
    // against, which keeps the records paired.
    const int32_t N = worksheet::analysisData().ColumnRecords[0].N;
    Classifier rows = TakeClassifier(0, N);
    services::ClearBusyCursor();

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(
            N, 4, 1, 100, QStringLiteral("select data for SECOND CLASSIFIER(S) (COLUMNS)"),
            false)) {
        EndWithoutRun();
        return;
    }
    // The index of the last selected column, from 0: three second classifiers give L = 2 and the
    // loops below run three times.
    const int32_t L = worksheet::analysisData().Bounds.DataLastColumn;
    // Every second classifier is copied before the strata selection replaces the data.
    std::vector<Classifier> seconds;
    for (int32_t m = 0; m <= L; ++m) seconds.push_back(TakeClassifier(m, N));

    bool reportChosen = false;
    int16_t cancelled = 0;
    for (int32_t m = 0; m <= L; ++m) {
        Classifier& cols = seconds[size_t(m)];
        const int32_t r = int32_t(rows.categories.size()), c = int32_t(cols.categories.size());
        bool goOn = true;
        // A 10 by 10 table passes without a question; 11 rows or 11 columns are enough to ask.
        if (r > 10 || c > 10)
            goOn =
                AskYesNo(QStringLiteral("Table = %1 rows by %2 columns\r\nContinue?").arg(r).arg(c),
                         QStringLiteral("Crosstabs: Large table warning"), helpContext);
        // Only the positions both lists have are compared, so A, B against A, B, C raises no
        // question, while A, B against A, C does. A merge of the latter makes both lists A, B, C,
        // and the added categories count zero. It changes the row list in place, so later second
        // classifiers meet the extended list.
        if (!CategoryListsEqual(cols.categories, rows.categories, false) &&
            AskYesNo(QStringLiteral("This table is asymmetrical.\r\nForce it to be symmetrical by "
                                    "adding empty columns or rows?"),
                     QStringLiteral("Crosstabs: symmetry"), helpContext))
            MergeCategoryLists(cols.categories, rows.categories);
        if (!goOn) continue;

        Classifier strata;
        bool withStrata = false;
        // Strata are offered only with a single second classifier. Cancelling this selection is a
        // normal answer and leads on to the unstratified table.
        if (L == 0) {
            worksheet::CollapseSelectionToActiveCell();
            if (worksheet::CheckEqualColumns(
                    N, 4, 1, 100,
                    QStringLiteral("select data for THIRD CLASSIFIER (STRATA) [cancel if none]"),
                    false)) {
                services::SetBusyCursor();
                strata = TakeClassifier(0, N);
                // A third classifier with fewer than two categories splits nothing, so the plain
                // analysis is used instead.
                withStrata = strata.categories.size() >= 2;
            }
        }
        // The report window is chosen once, at the first table that gets this far, and then serves
        // all later ones. If the user declines, the data is released and the calculation ended
        // here, because the return skips the closing calls at the end.
        if (!reportChosen) {
            services::BeginCalculation();
            if (!report::ChooseReportWindow()) {
                worksheet::ReleaseAnalysisData();
                services::EndCalculation();
                return;
            }
            reportChosen = true;
        }
        if (withStrata) {
            // Counted before the template is loaded, because the analysis below needs the tables
            // even when the count report cannot be written.
            const std::vector<ContingencyTable> tables =
                CountCrossTables(rows.codes, rows.categories, cols.codes, cols.categories,
                                 &strata.codes, &strata.categories);
            if (report::LoadReportTemplate(QStringLiteral("xtabz.rtf"))) {
                FillTemplateField(QStringLiteral("ylab"), report::RtfEscape(rows.title));
                FillTemplateField(QStringLiteral("xlab"), report::RtfEscape(cols.title));
                FillTemplateField(QStringLiteral("zlab"), report::RtfEscape(strata.title));
                // Tables and strata categories share their index. The stratum block encloses the
                // row, column and cell blocks that FillCountBlocks repeats.
                for (size_t k = 0; k < tables.size(); ++k) {
                    report::RepeatTemplateBlock();
                    FillTemplateField(QStringLiteral("z"),
                                      report::RtfEscape(strata.categories[k].label));
                    FillCountBlocks(tables[k], rows.categories, cols.categories);
                }
                report::DropTemplateBlock();
                Flush(helpContext);
            }
            launch::OptForm& opt = launch::TheOptForm();
            opt.Label(0)->setText(QString());
            opt.Label(1)->setText(QString());
            if (r == 2 && c == 2) {
                // Options 0 and 1 follow the order of the captions. With Neither, or if the dialog
                // is cancelled, the counts stay in the report and no stratified analysis follows.
                if (launch::RunOptionsDialog(
                        QStringLiteral("^Case-control study|^Cohort study|^Neither"),
                        QStringLiteral("Which type of study produced your data?"))) {
                    if (opt.Opt(0)->isChecked())
                        AnalyseStratifiedOddsRatios(tables, strata.categories);
                    else if (opt.Opt(1)->isChecked())
                        AnalyseStratifiedRelativeRisks(tables, strata.categories);
                }
            } else {
                ReportGeneralizedCmh(tables, rows.title, cols.title, strata.title);
            }
            // Strata occur only when there is one second classifier, so this skips the plain table
            // and goes straight to the closing calls.
            break;
        }
        const ContingencyTable table =
            CountCrossTables(rows.codes, rows.categories, cols.codes, cols.categories).front();
        // Records with a missing code are not counted, so the table can be all zeros. Its counts
        // are still reported, but it is not analysed.
        double total = 0;
        for (double x : table.cells) total += x;
        if (!report::LoadReportTemplate(QStringLiteral("xtab.rtf"))) continue;
        FillTemplateField(QStringLiteral("ylab"), report::RtfEscape(rows.title));
        FillTemplateField(QStringLiteral("xlab"), report::RtfEscape(cols.title));
        FillCountBlocks(table, rows.categories, cols.categories);
        Flush(helpContext);
        // AnalyseRxCTable sets cancelled through its reference. Once it is nonzero, the remaining
        // second classifiers get their count tables but no analysis.
        if (total > 0 && cancelled == 0) {
            if (!report::LoadReportTemplate(QStringLiteral("chirxc.rtf"))) {
                launch::ShowInvalidInputError();
                report::CloseReportText();
                continue;
            }
            // The options are asked for the first column only; later ones reuse them.
            AnalyseRxCTable(table, table.rows, table.columns, cancelled, dialogs::MainWindow(),
                            m == 0 ? -1 : 0);
            // The text is closed even after a cancel; only a completed analysis is flushed to the
            // editor.
            report::CloseReportText();
            if (cancelled == 0) {
                if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
                    out->setProperty("HelpContextID", helpContext);
                    report::FlushReportText(out);
                }
                if (AnalysisFaultPending()) launch::ShowCalculationError();
            }
        }
    }
    services::EndCalculation();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::tables

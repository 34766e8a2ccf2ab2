// kaplan_meier_window.cpp: the Kaplan-Meier command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/kaplan_meier_window.h"

#include <QCheckBox>
#include <QLabel>
#include <cmath>
#include <exception>

#include "analyses/survival/event_count_note.h"
#include "analyses/survival/kaplan_meier_computation.h"
#include "analyses/survival/survival_plots_window.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "report/report_form.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::survival {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;
using report::FormatStatDefault;

constexpr int32_t kSaveQuestionStyle = 16676;  // Yes/No, question, No default, Help

// The two-sided quantile: half of 1 - conf is left in the upper tail, so a level of 0.95 asks for
// p = 0.975 and gives about 1.96. The limits built with it are an estimate -+ z standard errors.
double NormalQuantile(double conf) {
    double p = 1 - (1 - conf) / 2;
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

// One line at the end of the report, in the font of the report's text.
void AppendNote(reporteditor::RichTextEditor* editor, const QString& note) {
    // The font size is in half points, so fs20 is 10 point. The note arrives as plain text with a
    // column title in it, and is escaped here because a brace or backslash in the title would
    // otherwise be read as RTF.
    const QString rtf = QStringLiteral(
                            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                            "\\pard\\plain\\f0\\fs20 ") +
                        report::RtfEscape(note) + QStringLiteral("\\par }");
    QString text = rtf, none;
    editor->CursorEnd();
    report::StartResultParagraph(editor);
    editor->InsertStringRTF(text, none);
    editor->CursorEnd();
}

// The caller supplies the word for an unbounded limit, as its sign depends on the side:
// "-infinity" below, "infinity" above. A limit that could not be formed reads as an asterisk.
QString BoundText(BoundKind kind, double value, const QString& infinite) {
    switch (kind) {
        case BoundKind::Value:
            return FormatStatDefault(value);
        case BoundKind::Infinite:
            return infinite;
        default:
            return QStringLiteral("*");
    }
}

// One block is repeated for each distinct time and the spare one is dropped after the last. A
// group without records has K = 0, so just the drop runs and its table has no rows.
void FillGroupRows(const ProductLimitTable& tb) {
    for (int32_t k = 1; k <= tb.K; ++k) {
        const size_t i = size_t(k);
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("time"), FormatStatDefault(tb.t[i]));
        FillTemplateField(QStringLiteral("risk"), QString::number(tb.n[i]));
        FillTemplateField(QStringLiteral("dead"), QString::number(tb.d[i]));
        FillTemplateField(QStringLiteral("cen"), QString::number(tb.c[i]));
        FillTemplateField(QStringLiteral("s"), FormatStatDefault(tb.S[i]));
        // EstimateProductLimitRows leaves VarS, H and VarH missing once S reaches 0. If the last 2
        // at risk both die, the row shows S as 0, both standard errors as asterisks and H as
        // infinity, the value of -ln 0.
        FillTemplateField(QStringLiteral("ses"), tb.VarS[i] == MissingValue
                                                     ? QStringLiteral("*")
                                                     : FormatStatDefault(std::sqrt(tb.VarS[i])));
        FillTemplateField(QStringLiteral("h"), tb.H[i] == MissingValue
                                                   ? QStringLiteral("infinity")
                                                   : FormatStatDefault(tb.H[i]));
        FillTemplateField(QStringLiteral("seh"), tb.VarH[i] == MissingValue
                                                     ? QStringLiteral("*")
                                                     : FormatStatDefault(std::sqrt(tb.VarH[i])));
    }
    report::DropTemplateBlock();
}

// Fills the line of results under a group's table. The field pc is filled three times with the
// same level: for the approximate interval, the test-based interval and the mean. The fills are
// kept in that sequence, each level next to its own interval.
void FillGroupSummary(const KaplanMeierSummary& s, const QString& pc) {
    // One text of the median told apart from the limits of both its intervals (those of the
    // test that are values).
    auto value = [](BoundKind kind, double x) {
        // Infinite and Missing limits enter the shared formatting as MissingValue, so they have no
        // say in the number of digits; their wording comes from BoundText below.
        return kind == BoundKind::Value ? x : MissingValue;
    };
    const report::IntervalsTexts medianTexts = report::FormatStatIntervalsDefault(
        s.median, {{s.approxLower, s.approxUpper},
                   {value(s.testLowerKind, s.testLower), value(s.testUpperKind, s.testUpper)}});
    // The limits come back in the order the pairs went in: index 0 is the approximate interval,
    // index 1 the test-based one.
    const report::IntervalTexts median{medianTexts.estimate, medianTexts.limits[0].first,
                                       medianTexts.limits[0].second};
    FillTemplateField(QStringLiteral("med"), s.median == MissingValue
                                                 ? QStringLiteral("can not estimate")
                                                 : median.estimate);
    FillTemplateField(QStringLiteral("pc"), pc);
    FillTemplateField(QStringLiteral("all"), median.lower);
    FillTemplateField(QStringLiteral("aul"), median.upper);
    FillTemplateField(QStringLiteral("pc"), pc);
    const report::IntervalTexts test{medianTexts.estimate, medianTexts.limits[1].first,
                                     medianTexts.limits[1].second};
    FillTemplateField(QStringLiteral("bll"),
                      s.testLowerKind == BoundKind::Value
                          ? test.lower
                          : BoundText(s.testLowerKind, s.testLower, QStringLiteral("-infinity")));
    // Without a median the upper kind stays Missing and prints an asterisk, although the lower
    // limit can still be a time: SummariseProductLimit sets the lower one from the band around one
    // half alone.
    FillTemplateField(QStringLiteral("bul"),
                      s.testUpperKind == BoundKind::Value
                          ? test.upper
                          : BoundText(s.testUpperKind, s.testUpper, QStringLiteral("infinity")));
    FillTemplateField(QStringLiteral("pc"), pc);
    // Shown when the last distinct time has censorings but no death. With the last death at 10 and
    // the last censoring at 15 it reads "limit: 15 on 10": the area under the curve runs to 15, at
    // the height reached at 10.
    FillTemplateField(QStringLiteral("lim"),
                      s.limited ? QStringLiteral("[limit: ") + FormatStatDefault(s.limitTime) +
                                      QStringLiteral(" on ") + FormatStatDefault(s.lastDeathTime) +
                                      QStringLiteral("] ")
                                : QString());
    // The limits of the mean are missing with fewer than two deaths or a zero variance, while the
    // mean itself is still given.
    const report::IntervalTexts mean =
        report::FormatStatIntervalDefault(s.mean, s.meanLower, s.meanUpper);
    FillTemplateField(QStringLiteral("mu"), mean.estimate);
    FillTemplateField(QStringLiteral("ll"), mean.lower);
    FillTemplateField(QStringLiteral("ul"), mean.upper);
}

// Ten columns after base: every record of the group on its own row, sharing the estimates of
// its distinct time.
void SaveKaplanMeierEstimates(const ProductLimitTable& tb, int32_t g, int32_t G, double conf,
                              double z, int32_t& base) {
    platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
    if (!book) return;
    const std::vector<SurvivalColumns> columns = KaplanMeierColumns(tb, z);
    // Index 0 of RecordTimes is a filler, so the group has one record fewer than the array has
    // elements.
    const int32_t records = int32_t(tb.RecordTimes.size()) - 1;
    // Row 1 is kept for the headers. Record r goes to row r + 1, which is why the record is looked
    // up as row - 1 below.
    int32_t row = 1;
    for (int32_t k = 1; k <= tb.K; ++k) {
        const size_t i = size_t(k);
        const SurvivalColumns& c = columns[i];
        // The second entry merely holds the place of the event column, which the loop skips; that
        // cell gets the record's own event code as an entry instead.
        const double values[10] = {tb.t[i],  0,   tb.S[i], c.seS,    c.lowerS,
                                   c.upperS, c.H, c.seH,   c.lowerH, c.upperH};
        // The records tied at t_k, and never past the group's last record.
        do {
            // The row moves on before it is written, so the loop condition looks at the next
            // record. With times 2, 2, 5 the first distinct time fills rows 2 and 3 and stops as
            // the third record differs; the second fills row 4 and stops at the record count.
            ++row;
            for (int32_t col = 1; col <= 10; ++col)
                if (col != 2) worksheet::WriteCellValue(*book, row, base + col, values[col - 1]);
            book->setEntry(row, base + 2, QString::number(tb.RecordEvents[size_t(row - 1)]));
        } while (row - 1 < records && tb.RecordTimes[size_t(row)] == tb.t[i]);
    }
    const QString pc = report::FormatStat(100 * conf, 1);
    const QString headers[10] = {QStringLiteral("Time"),
                                 QStringLiteral("Death/Event"),
                                 QStringLiteral("Survival Proportion (S)"),
                                 QStringLiteral("Approx. SE(S)"),
                                 pc + QStringLiteral("% LCI S"),
                                 pc + QStringLiteral("% UCI S"),
                                 QStringLiteral("Cumulative Hazard (H)"),
                                 QStringLiteral("Approx. SE(H)"),
                                 pc + QStringLiteral("% LCI H"),
                                 pc + QStringLiteral("% UCI H")};
    const QString suffix = G >= 2 ? QStringLiteral(" (group %1)").arg(g) : QString();
    for (int c = 0; c < 10; ++c) book->setEntry(1, base + 1 + c, headers[c] + suffix);
    book->fitColumnWidths(
        platform::grid::CellRange{1, base + 1, book->current().lastRow(), base + 10});
    // Ten result columns and one empty column between groups. This must agree with the width of 11
    // * G - 1 requested in RunKaplanMeier: three groups take 32 columns, starting at offsets 1, 12
    // and 23.
    base += 11;
}

}  // namespace

// Asks for times, events and an optional group column, then replaces the shared analysis data by
// three parallel columns in which a count of q events has become q rows. The group arguments are
// written at the very end, so a refused selection leaves them as they were, but *multipleEventRows
// may already be set. On false the shared data are still held, and the caller releases them.
bool SelectKaplanMeierData(int32_t& GroupCount, QString& GroupTitle,
                           std::vector<double>& GroupCodes, std::vector<QString>& GroupLabels,
                           int32_t* multipleEventRows) {
    worksheet::AnalysisData& d = worksheet::analysisData();
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("select data for TIMES"), false))
        return false;
    const int32_t n = d.ColumnRecords[0].N;
    // Copied with the filler at index 0, so rows stay numbered 1..n. The copy is needed because
    // the next selection is read from the same place, DataMatrix[0].
    const std::vector<double> times(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1);
    const worksheet::ColumnRecord timeRecord = d.ColumnRecords[0];

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(
            n, 2, 1, 1, QStringLiteral("select data for DEATHS/EVENTS or CENSORED{0}"), false))
        return false;
    // 0 is censored, 1 an event and a larger whole number that many events: a negative or
    // fractional value has no reading and is refused, not taken as censored.
    if (!worksheet::CheckWholeCounts(QStringLiteral("event value"), QStringLiteral("Kaplan-Meier")))
        return false;
    const std::vector<double> events(d.DataMatrix[0].begin(), d.DataMatrix[0].begin() + n + 1);
    const worksheet::ColumnRecord eventRecord = d.ColumnRecords[0];
    // The size after expansion is worked out before anything is allocated. Events 0, 1, 3 and a
    // missing one need 1 + 1 + 3 + 1 = 6 rows.
    int64_t rows = 0;
    if (multipleEventRows != nullptr)
        *multipleEventRows = CountMultipleEventRows(events, 1, size_t(n));
    for (int32_t i = 1; i <= n; ++i) {
        const double e = events[size_t(i)];
        // A count is checked before it is converted: a huge one must not wrap.
        rows +=
            (e != MissingValue && e > 1)
                ? (e > double(kMaxExpandedRows) ? kMaxExpandedRows + 1 : int64_t(std::nearbyint(e)))
                : 1;
        // Tested after each row rather than at the end, so the sum stops growing as soon as it
        // passes the limit, and the later conversion of a count to an integer is known to be in
        // range.
        if (rows > kMaxExpandedRows) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(kTooManyEventRows, dlg::kStyleOkExclamation,
                                     QStringLiteral("Kaplan-Meier"));
            return false;
        }
    }

    worksheet::CollapseSelectionToActiveCell();
    // Every row starts in group 1, which is what an ungrouped run uses.
    std::vector<double> groups(size_t(n) + 1, 1.0);
    worksheet::ColumnRecord groupRecord;
    int32_t count = 1;
    QString title;
    std::vector<double> codes;
    std::vector<QString> labels = GroupLabels;
    // A false return does not end the command: the run goes on as one group, with the codes and
    // labels the caller passed in.
    if (worksheet::CheckEqualColumns(
            n, 4, 1, 1, QStringLiteral("select data for GROUP IDENTIFIER (Cancel if not grouped)"),
            false)) {
        groupRecord = d.ColumnRecords[0];
        labels = groupRecord.CategoryLabels;
        title = groupRecord.Title;
        codes.assign(1, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const double c = d.DataMatrix[0][size_t(i)];
            // The row is kept here with no group. SortSurvivalRecords turns this into group 0, and
            // as tables are built for groups 1..G, it enters none of them.
            if (c == MissingValue) {
                groups[size_t(i)] = MissingValue;
                continue;
            }
            // Groups are numbered by first appearance, not by size of code. Codes 5, 2, 5 give the
            // indices 1, 2, 1, with codes[1] = 5 and codes[2] = 2; the search starts at 1 because
            // codes[0] is a filler.
            size_t at = 1;
            while (at < codes.size() && codes[at] != c) ++at;
            if (at == codes.size()) codes.push_back(c);
            groups[size_t(i)] = double(at);
        }
        count = int32_t(codes.size()) - 1;
    } else {
        groupRecord.N = n;
        codes = GroupCodes;
    }

    // This discards the last selected column, so its group codes must already have been turned
    // into indices above.
    d.DataMatrix.assign(3, std::vector<double>(size_t(rows) + 1, 0.0));
    int32_t r = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const double e = events[size_t(i)];
        // Censored, single and missing events pass through unchanged as one row;
        // SortSurvivalRecords leaves out the missing ones.
        if (e == MissingValue || e <= 1) {
            ++r;
            d.DataMatrix[0][size_t(r)] = groups[size_t(i)];
            d.DataMatrix[1][size_t(r)] = times[size_t(i)];
            d.DataMatrix[2][size_t(r)] = e;
        } else {
            const int64_t q = int64_t(std::nearbyint(e));
            // A value of 3 at time 7 becomes three rows at time 7 with event 1, which
            // SortSurvivalTimes then counts as d = 3 and three subjects at risk.
            for (int64_t j = 0; j < q; ++j) {
                ++r;
                d.DataMatrix[0][size_t(r)] = groups[size_t(i)];
                d.DataMatrix[1][size_t(r)] = times[size_t(i)];
                d.DataMatrix[2][size_t(r)] = 1.0;
            }
        }
    }
    // Same order as the columns of DataMatrix: group, time, event. N becomes the expanded row
    // count, which RunKaplanMeier reads from record 0, and it takes the event title from record 2.
    d.ColumnRecords = {groupRecord, timeRecord, eventRecord};
    for (worksheet::ColumnRecord& rec : d.ColumnRecords) rec.N = r;
    GroupCount = count;
    GroupTitle = title;
    GroupCodes = codes;
    GroupLabels = labels;
    return true;
}

void RunKaplanMeier(int32_t helpContext) {
    worksheet::pendingAnalysisFault().Clear();
    // Set once BeginCalculation has run, so that the cleanup at the end calls EndCalculation
    // exactly when there is something to end, also after an exception.
    bool calculating = false;
    try {
        // A dialog left without a level gives 0, which is then replaced by 0.95.
        double conf = launch::AskConfidenceLevel().value_or(0);
        if (conf <= 0) conf = 0.95;
        const double z = NormalQuantile(conf);
        int32_t G = 1;
        QString groupTitle;
        // Defaults for an ungrouped run: codes[1] = 0 picks labels[0], an empty label, so the
        // lookup in the group loop needs no special case.
        std::vector<double> codes(2, 0);
        std::vector<QString> labels(2);
        int32_t multipleEventRows = 0;
        if (!SelectKaplanMeierData(G, groupTitle, codes, labels, &multipleEventRows)) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        worksheet::AnalysisData& data = worksheet::analysisData();
        const QString eventTitle = data.ColumnRecords[2].Title;
        const int32_t N = data.ColumnRecords[0].N;
        const std::vector<SurvivalRecord> sorted =
            SortSurvivalRecords(data.DataMatrix[0], data.DataMatrix[1], data.DataMatrix[2], N);
        // Counts records and not distinct times, since tied records are saved on separate rows.
        // The largest group plus a header row sets the height asked for below.
        std::vector<int32_t> sizes(size_t(G) + 1, 0);
        for (const SurvivalRecord& r : sorted)
            if (r.Group >= 1 && r.Group <= G) ++sizes[size_t(r.Group)];
        int32_t maxGroupSize = 0;
        for (int32_t s : sizes) maxGroupSize = std::max(maxGroupSize, s);

        if (!report::LoadReportTemplate(QStringLiteral("kap_meir.rtf"))) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        services::ClearBusyCursor();
        bool save = false;
        int32_t base = 0;
        if (dlg::ShowCenteredMessage(QStringLiteral("Save estimates and CIs to worksheet?"),
                                     kSaveQuestionStyle, QStringLiteral("Kaplan-Meier"),
                                     std::nullopt, helpContext) == dlg::kResultYes) {
            // Passed in as the number of columns needed; on success it holds the column just
            // before the first result column. If the columns cannot be prepared, the report is
            // still made, without saving.
            int32_t columns = 11 * G - 1;
            if (worksheet::PrepareResultColumns(columns, maxGroupSize + 1)) {
                save = true;
                base = columns;
            }
        }
        const QString pc = report::FormatStat(100 * conf, 1);
        std::vector<ProductLimitTable> tables;
        std::vector<QString> legend;
        for (int32_t g = 1; g <= G; ++g) {
            // The reference taken next holds until the following push_back, which may move the
            // tables; it is used within this pass alone.
            tables.push_back(SortSurvivalTimes(sorted, g));
            const ProductLimitTable& tb = tables.back();
            report::RepeatTemplateBlock();
            // The code serves as an index into the labels. It is raised to 0 first because
            // converting a negative double to an unsigned type is undefined; a code beyond the
            // labels gives an empty label.
            const size_t code = size_t(std::max(0.0, codes[size_t(g)]));
            const QString label = code < labels.size() ? labels[code] : QString();
            legend.push_back(label);
            if (!groupTitle.isEmpty()) {
                report::EmitTemplateBlock();
                FillTemplateField(QStringLiteral("grp"),
                                  report::RtfEscape(groupTitle + QStringLiteral(" = ") + label));
            } else {
                report::DropTemplateBlock();
            }
            services::SetBusyCursor();
            FillGroupRows(tb);
            FillGroupSummary(SummariseProductLimit(tb, conf, z), pc);
            if (save) SaveKaplanMeierEstimates(tb, g, G, conf, z, base);
        }
        report::DropTemplateBlock();
        report::CloseReportText();
        services::BeginCalculation();
        calculating = true;
        // Without a report window neither the text nor the plots appear, but estimates already
        // saved to the worksheet remain.
        if (report::ChooseReportWindow()) {
            if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
                out->setProperty("HelpContextID", helpContext);
                report::FlushReportText(out);
                if (multipleEventRows > 0)
                    AppendNote(out, MultipleEventsNote(eventTitle, multipleEventRows));
                services::ClearBusyCursor();
                launch::OptForm& form = launch::TheOptForm();
                // The starting state is set before the dialog opens: censorship ticks on, event
                // markers off. The boxes are read back in the order of the names in the option
                // text.
                form.Label(0)->setText(QString());
                form.Label(1)->setText(QString());
                form.Chk(0)->setChecked(true);
                form.Chk(1)->setChecked(false);
                form.Chk(2)->setChecked(false);
                if (launch::RunOptionsDialog(
                        QStringLiteral("Show censorship tics|Show event markers"),
                        QStringLiteral("Select survival plot options"))) {
                    const bool ticks = launch::TheOptForm().Chk(0)->isChecked();
                    const bool markers = launch::TheOptForm().Chk(1)->isChecked();
                    // One table and one legend text were added per group in the same pass, so
                    // equal positions in the two lists belong together.
                    DrawSurvivalPlots(tables, legend, ticks, markers, out);
                }
                if (report::ReportForm* f = report::OutputReport()) f->Activate();
            }
        }
    } catch (const std::exception& e) {
        dlg::ShowCenteredMessage(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()),
                                 dlg::kStyleOkExclamation);
    }
    // Reached after a normal run and after a caught exception alike. The early returns above come
    // before BeginCalculation and release the data themselves.
    if (calculating) services::EndCalculation();
    services::ClearBusyCursor();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::survival

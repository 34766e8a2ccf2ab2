// standardisation_window.cpp: the worksheet routes of the standardisations: the level, the
// columns in turn (each copied before the next prompt refills the analysis data), the labels,
// the multiplier and the model, then the shared computation and report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/standardisation_window.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "analyses/counts/counts_report.h"
#include "analyses/counts/standardisation_computation.h"
#include "analyses/counts/standardisation_report.h"
#include "analyses/frame/analysis_frame.h"
#include "graphics/forest_drawing.h"
#include "graphics/forest_plot.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/number_format.h"
#include "worksheet/analysis_data.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_form.h"

namespace korvane::analyses::counts {

namespace {

namespace dialogs = platform::dialogs;

// Runs the three standardisations on worksheet columns: each Run function builds an AnalysisFrame
// whose steps ask for the columns, check them, compute, and fill the report. The steps are lambdas
// sharing the function's local variables by reference, so what the selection reads is still there
// for the later steps, and the frame has to run before the function returns. A step returns false
// after a cancelled prompt or a refused input. Faults that belong to one stratum's events or
// person-time are caught during the selection, where the cell can still be named. The comparison's
// last multiplier is kept between runs.
const QString kStandardizationTitle = QStringLiteral("Korvane Standardization");

// A cancel comes back as an answer text, so callers must test for it before they parse the answer
// as a number.
bool Cancelled(const QString& answer) {
    return answer.compare(dialogs::kCancelAnswer, Qt::CaseInsensitive) == 0;
}

// One column after the selection is collapsed: the first sets n, the others must hold n.
bool SelectColumn(const QString& prompt, int32_t& n, std::vector<double>& values,
                  worksheet::FetchedColumnCells* cells = nullptr) {
    worksheet::CollapseSelectionToActiveCell();
    // The first column is known by its state, not by a flag: n is 0 and the vector is empty.
    // Callers must start a selection that way, or the first column would be checked against a
    // length of 0.
    const bool first = values.empty() && n == 0;
    const bool ok = first ? worksheet::FetchWorksheetData(1, 1, 1, prompt, false)
                          : worksheet::CheckEqualColumns(n, 1, 1, 1, prompt, false);
    if (!ok) return false;
    const worksheet::AnalysisData& d = worksheet::analysisData();
    if (first) n = d.ColumnRecords[0].N;
    // The fetched values start at index 1, so element 0 is skipped: with n = 3, elements 1 to 3
    // become values[0] to values[2].
    values.assign(d.DataMatrix[0].begin() + 1, d.DataMatrix[0].begin() + 1 + n);
    // Taken now, while the fetched data are still those of this column, so that a later error
    // message can name the cell.
    if (cells != nullptr) *cells = worksheet::FetchedCells(0, 1);
    return true;
}

// The level of a worksheet route; empty when the prompt was cancelled.
std::optional<double> AskLevel() {
    std::optional<double> c = launch::AskConfidenceLevel();
    // The level is a fraction. An answer outside 0 to 1, such as 95, is replaced by 0.95; a cancel
    // stays empty and is left to the caller.
    if (c && (*c > 1 || *c < 0)) c = 0.95;
    return c;
}

// A multiplier asked with 1 proposed; one not above 0 is 1. Empty when the prompt was cancelled.
std::optional<double> AskMultiplier(const QString& prompt, int32_t helpContext) {
    const QString answer =
        dialogs::AskValue(prompt, QStringLiteral("1"), kStandardizationTitle, helpContext);
    if (Cancelled(answer)) return std::nullopt;
    const double m = launch::ParseNumberInput(answer);
    // The result is above 0 whatever was typed, since a NaN fails the test too. The indirect route
    // relies on this when it divides the rates by it.
    return m > 0 ? m : 1;
}

// The frame of the indirect and the direct route: the level asked first; a cancelled level
// stops the analysis, as the other worksheet analyses do.
AnalysisFrame LevelFirstFrame(const char* templateFile, int32_t helpContext, double& level) {
    AnalysisFrame frame;
    frame.templateFile = QString::fromLatin1(templateFile);
    frame.helpContext = helpContext;
    frame.busy = BusyPointer::AfterReportChoice;
    // The lambda writes straight to the caller's variable, which must outlive the frame. It is
    // changed only when the prompt was answered, so the caller's starting value survives a cancel.
    frame.beforeSelection = [&level] {
        const std::optional<double> asked = AskLevel();
        if (!asked) return false;
        level = *asked;
        return true;
    };
    return frame;
}

// A result goes on to its report; one with a fault shows the input error instead.
bool Accepted(int32_t fault) {
    if (fault != 0) launch::ShowInvalidInputError();
    return fault == 0;
}

void ShowEventsExceedTime(int32_t stratum) {
    // The busy pointer is cleared first so that it does not stay up while the message waits for an
    // answer.
    dialogs::ClearBusyCursor();
    dialogs::ShowCenteredMessage(
        QStringLiteral("Warning: the events of stratum %1 exceed its person-time.").arg(stratum),
        16432, kStandardizationTitle);
}

}  // namespace

// Two flags tell the caller what happened: chosen is set for any list that gets here, fits only
// when its length suits n. A list that does not fit comes back with no labels.
StratumLabelRange StratumLabelsFromCells(const std::vector<QString>& cells, int32_t n) {
    StratumLabelRange r;
    r.chosen = true;
    const int32_t used = int32_t(cells.size());
    if (used != n && used != n + 1) return r;
    r.fits = true;
    // One cell too many is taken as a heading above the labels. For n = 3, four cells give skip =
    // 1 and the labels come from cells[1] to cells[3]; three cells give skip = 0.
    const int32_t skip = used - n;
    for (int32_t i = 1; i <= n; ++i) {
        QString text = cells[size_t(skip + i - 1)].trimmed();
        // A blank cell still yields a label, so the list holds exactly n entries and each one
        // stays with its stratum.
        if (text.isEmpty()) text = QStringLiteral("stratum %1").arg(i);
        r.labels.push_back(text.left(50));
    }
    return r;
}

// A cancelled or empty selection returns a range with neither flag set, which the callers take as
// a wish for default names. Otherwise the first column of the selection is read directly from the
// workbook as displayed text.
StratumLabelRange ReadStratumLabels(int32_t n, const QString& prompt) {
    worksheet::CollapseSelectionToActiveCell();
    std::vector<int32_t> cols, firstRows, rowCounts;
    int32_t count = 0, maxRows = 0;
    if (!worksheet::SelectDataDialog(cols, firstRows, rowCounts, count, maxRows, 1, 1, prompt,
                                     false) ||
        cols.empty())
        return {};
    std::vector<QString> cells;
    if (worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook()) {
        const platform::grid::Workbook& book = form->book();
        const int32_t first = firstRows[0], column = cols[0];
        // Empty cells at the end are dropped, so selecting far more rows than are filled still
        // gives the length of the filled part. If all are empty, last ends at first - 1 and no
        // cell is read.
        int32_t last = first + rowCounts[0] - 1;
        while (last >= first && book.cellType(last, column) == 0) --last;
        // Gaps between filled cells are kept as empty texts; leaving them out would move the later
        // labels up to the wrong strata.
        for (int32_t row = first; row <= last; ++row)
            cells.push_back(book.cellType(row, column) == 0 ? QString()
                                                            : book.formattedText(row, column));
    }
    return StratumLabelsFromCells(cells, n);
}

void RunIndirectStandardization(int32_t helpContext) {
    double c = 0.95, units = 1, observed = 0;
    std::vector<double> rates, times;
    IndirectResult result;
    AnalysisFrame frame = LevelFirstFrame("stdmort.rtf", helpContext, c);
    frame.selection.select = [&](bool) {
        int32_t n = 0;
        // Both vectors live outside this step, so they are emptied in case it runs again:
        // SelectColumn takes a column as the first only when its vector is empty.
        rates.clear();
        times.clear();
        if (!SelectColumn(QStringLiteral("Select EVENT RATE for REFERENCE population"), n, rates))
            return false;
        worksheet::CollapseSelectionToActiveCell();
        const std::optional<double> asked = AskMultiplier(
            QStringLiteral("Enter the units for the reference event rate (1 for simple rate, 10 "
                           "for x per 10 etc.)"),
            helpContext);
        if (!asked) return false;
        units = *asked;
        worksheet::FetchedColumnCells timeCells;
        if (!SelectColumn(QStringLiteral("Select PERSON-TIME for INDEX population or sample"), n,
                          times, &timeCells))
            return false;
        // A person-time of 0 is accepted, as such a group just adds no expected events. The index
        // starts at 0, while the message and the cell lookup count from 1.
        for (size_t i = 0; i < times.size(); ++i) {
            if (times[i] < 0) {
                launch::ShowInvalidInputError(launch::ReasonSentence(
                    QStringLiteral("group %1: ").arg(i + 1) +
                        worksheet::FetchedValueHolding(timeCells, int32_t(i) + 1),
                    QStringLiteral("a person-time must be 0 or more")));
                return false;
            }
        }
        return true;
    };
    frame.afterSelection = [&] {
        worksheet::CollapseSelectionToActiveCell();
        double expected = 0;
        // The expected total is worked out before the observed count is asked, so nobody types a
        // count for a ratio that has no denominator. A rate of 5 per 1,000 with a person-time of
        // 2,000 adds 5 / 1000 * 2000 = 10.
        for (size_t i = 0; i < rates.size(); ++i) expected += rates[i] / units * times[i];
        // Written as a negated test so that a NaN total is refused as well as 0 or less.
        if (!(expected > 0)) {
            launch::ShowInvalidInputError(NoExpectedEventReason());
            return false;
        }
        const QString answer = dialogs::AskValue(
            QStringLiteral("Enter total number of events observed in the index population or "
                           "sample"),
            QString(), QStringLiteral("Korvane SMR"), helpContext);
        if (Cancelled(answer)) return false;
        observed = launch::ParseNumberInput(answer);
        // Refuses negative numbers, NaN and fractions: 2.5 differs from its floor of 2, while 0
        // passes.
        if (!(observed >= 0) || observed != std::floor(observed)) {
            launch::ShowInvalidInputError(launch::ReasonSentence(
                launch::BoxHolding(QStringLiteral("events observed"), answer),
                QStringLiteral("a number of events must be a whole number of 0 or more")));
            return false;
        }
        // The computation is done here and not in the compute step, because the report may only be
        // filled from a result without a fault.
        result = ComputeIndirectStandardisation(rates, times, units, observed, c);
        return Accepted(result.fault);
    };
    frame.compute = [&] {
        EngineCountsReport out(nullptr, nullptr);
        FillIndirectStandardisationReport(result, out);
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunDirectStandardization(int32_t helpContext) {
    double c = 0.95, m = 1;
    std::vector<DirectStratum> strata;
    std::vector<QString> labels;
    DirectResult result;
    AnalysisFrame frame = LevelFirstFrame("dstdr.rtf", helpContext, c);
    frame.selection.select = [&](bool) {
        int32_t n = 0;
        // These are local to the step, so each run of it starts with n = 0 and empty vectors, as
        // SelectColumn needs.
        std::vector<double> events, times, sizes;
        worksheet::FetchedColumnCells eventCells, timeCells;
        if (!SelectColumn(QStringLiteral("Select EVENTS in INDEX population or sample"), n, events,
                          &eventCells))
            return false;
        if (!SelectColumn(QStringLiteral("Select PERSON-TIME for INDEX population or sample"), n,
                          times, &timeCells))
            return false;
        // The rows are checked before the group sizes are asked, and the first faulty stratum ends
        // the selection.
        for (int32_t i = 0; i < n; ++i) {
            const int32_t f = CheckDirectStratum(events[size_t(i)], times[size_t(i)]);
            if (f == kStandardisationInvalidInput) {
                // The fault code does not say which of the two values was wrong, so the
                // person-time is tested again. When both are wrong, the person-time is the one
                // named.
                const bool time = !(times[size_t(i)] > 0);
                launch::ShowInvalidInputError(launch::ReasonSentence(
                    QStringLiteral("stratum %1: ").arg(i + 1) +
                        worksheet::FetchedValueHolding(time ? timeCells : eventCells, i + 1),
                    time ? QStringLiteral("a person-time must be above 0")
                         : QStringLiteral("a number of events must be 0 or more")));
            }
            if (f == kStandardisationEventsExceedTime) ShowEventsExceedTime(i + 1);
            if (f != 0) return false;
        }
        if (!SelectColumn(QStringLiteral("Select GROUP SIZES for REFERENCE population"), n, sizes))
            return false;
        // The strata outlive this step, so an earlier selection is cleared before the new rows go
        // in.
        strata.clear();
        for (int32_t i = 0; i < n; ++i)
            strata.push_back({events[size_t(i)], times[size_t(i)], sizes[size_t(i)]});
        const StratumLabelRange range =
            ReadStratumLabels(n, QStringLiteral("Select stratum LABELS [cancel for default]"));
        // Labels that do not fit are dropped altogether; with an empty list the report names the
        // strata by number.
        labels = range.fits ? range.labels : std::vector<QString>();
        return true;
    };
    frame.afterSelection = [&] {
        const std::optional<double> asked = AskMultiplier(
            QStringLiteral("Enter a multiplier for the display of person-time results (1 for "
                           "simple rate, 10 for x per 10 etc.)"),
            helpContext);
        if (!asked) return false;
        // The multiplier only changes how rates are displayed. It goes to the report and not to
        // the computation below.
        m = *asked;
        result = ComputeDirectStandardisation(strata, c);
        if (result.fault == kStandardisationInvalidInput) {
            // Each stratum's person-time was taken above; what is left is the reference.
            launch::ShowInvalidInputError(NoReferencePopulationReason());
            return false;
        }
        return Accepted(result.fault);
    };
    frame.compute = [&] {
        EngineCountsReport out(nullptr, nullptr);
        FillDirectStandardisationReport(result, strata, labels, m, out);
        return true;
    };
    RunAnalysisFrame(frame);
}

namespace {

// The multiplier list opens at this analysis's last multiplier (1 at first), never at what
// another caller of the options window left in the list.
double& LastComparisonMultiplier() {
    // Handed out by reference, so the same call serves to read, store and reset the value.
    static double last = 1;
    return last;
}

// Why the comparison refused strata whose counts are each 0 or more.
QString ComparisonFault(const std::vector<RateComparisonStratum>& strata,
                        const RateComparisonResult& r) {
    // The totals are tested before the single strata: when a whole population has no person-time,
    // naming just its first stratum would hide the real cause. They are read from the refused
    // result, so they have to be set in it even when it carries a fault.
    if (r.T1 == 0)
        return QStringLiteral(
            "The person-times of the exposed population add up to 0: its rate needs a "
            "person-time above 0.");
    if (r.T2 == 0)
        return QStringLiteral(
            "The person-times of the non-exposed population add up to 0: its rate needs a "
            "person-time above 0.");
    if (r.N == 0)
        return QStringLiteral(
            "The reference group sizes add up to 0: the standardised rates need a reference "
            "population of 1 or more.");
    for (size_t i = 0; i < strata.size(); ++i) {
        const RateComparisonStratum& s = strata[i];
        // A stratum with a reference size of 0 is passed over, since it is no part of the
        // reference population. One with a size of 500 and a person-time of 0 in either population
        // is named; if both are 0, the text says exposed.
        if (s.size != 0 && (s.t1 == 0 || s.t2 == 0))
            return QStringLiteral(
                       "Stratum %1 has a reference size of %2 and a person-time of 0 in the %3 "
                       "population: a stratum of the reference population needs person-time in "
                       "both index populations.")
                .arg(i + 1)
                .arg(platform::runtime::FormatGeneral(s.size),
                     s.t1 == 0 ? QStringLiteral("exposed") : QStringLiteral("non-exposed"));
    }
    // Reached once the totals and the person-times are ruled out: the non-exposed standardised
    // rate is not 0 but the exposed one is not above 0.
    if (r.sr2 != 0 && !(r.sr1 > 0))
        return QStringLiteral(
            "The exposed population has no events in the strata of the reference population: "
            "the ratio of the standardised rates needs one or more.");
    return QString();
}

}  // namespace

void RunStandardizedRateComparison(int32_t helpContext) {
    double c = 0.95, m = 1;
    RateModel model = RateModel::Poisson;
    std::vector<RateComparisonStratum> strata;
    std::vector<QString> labels;
    bool labelsGiven = false;
    RateComparisonResult result;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("stdrr.rtf");
    frame.helpContext = helpContext;
    // A cancelled level goes on at 95%.
    frame.beforeSelection = [&] {
        // A cancel becomes 0, which the next line turns into 0.95, as it does an entered level of
        // 0. The step therefore cannot stop the analysis, unlike the one in LevelFirstFrame.
        c = AskLevel().value_or(0);
        if (!(c > 0)) c = 0.95;
        return true;
    };
    frame.selection.select = [&](bool) {
        // The order matters below: even indexes 0 and 2 are events, odd indexes 1 and 3 are
        // person-times, and 4 is the reference sizes.
        const QString prompts[5] = {
            QStringLiteral("Select numbers of EVENTS in the EXPOSED INDEX population"),
            QStringLiteral("Select PERSON-TIME for the EXPOSED INDEX population"),
            QStringLiteral("Select numbers of EVENTS in the NON-EXPOSED INDEX population"),
            QStringLiteral("Select PERSON-TIME for the NON-EXPOSED INDEX population"),
            QStringLiteral("Select stratum/group SIZES for the REFERENCE population")};
        std::vector<double> columns[5];
        worksheet::FetchedColumnCells cells[5];
        // The first prompt sets n, and the other four columns must then have the same length.
        int32_t n = 0;
        for (int k = 0; k < 5; ++k)
            if (!SelectColumn(prompts[k], n, columns[k], &cells[k])) return false;
        // The events and person-times are refused before the labels are asked.
        for (int32_t i = 0; i < n; ++i) {
            // Only the event and person-time columns are checked here. A person-time of 0 passes,
            // because whether it matters depends on the stratum's reference size, which
            // ComparisonFault looks at later.
            for (int k = 0; k < 4; ++k) {
                if (columns[k][size_t(i)] < 0) {
                    launch::ShowInvalidInputError(launch::ReasonSentence(
                        QStringLiteral("stratum %1: ").arg(i + 1) +
                            worksheet::FetchedValueHolding(cells[k], i + 1),
                        k % 2 == 0 ? QStringLiteral("a number of events must be 0 or more")
                                   : QStringLiteral("a person-time must be 0 or more")));
                    return false;
                }
            }
        }
        strata.clear();
        for (size_t i = 0; i < size_t(n); ++i)
            strata.push_back(
                {columns[0][i], columns[1][i], columns[2][i], columns[3][i], columns[4][i]});
        const StratumLabelRange range = ReadStratumLabels(
            n, QStringLiteral("Select standardization group LABELS [cancel for default]"));
        // Taken from chosen and not from fits: labels that were selected but do not fit still give
        // a label column, filled with the default names, while a cancel leaves the column blank.
        labelsGiven = range.chosen;
        labels = range.labels;
        // The default names keep one label per stratum, which the plot uses even when the report's
        // label column is blank.
        if (!range.fits) {
            labels.clear();
            for (int32_t i = 1; i <= n; ++i) labels.push_back(QStringLiteral("stratum %1").arg(i));
        }
        return true;
    };
    frame.afterSelection = [&] {
        // The options form is shared with other callers, so its labels and its list are set afresh
        // before each use.
        launch::OptForm& form = launch::TheOptForm();
        form.Label(0)->setText(QStringLiteral(
            "Multiplier for display of rates (1 for simple rate, 10 for <rate> per 10 etc.)"));
        form.Label(1)->setText(QString());
        QComboBox* list = form.Sel(0);
        list->clear();
        list->addItems({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("100"),
                        QStringLiteral("1,000"), QStringLiteral("10,000"),
                        QStringLiteral("100,000"), QStringLiteral("1,000,000"),
                        QStringLiteral("10,000,000")});
        // Must follow addItems: filling an empty list makes its first item current and would
        // overwrite the remembered multiplier.
        list->setEditText(platform::runtime::FormatGeneral(LastComparisonMultiplier()));
        if (!launch::RunOptionsDialog(
                QStringLiteral("^Poisson model (small rates)|^Binomial model"),
                QStringLiteral("Select model and multiplier for rates")))
            return false;
        // The text is read rather than an index, so a multiplier typed by hand counts as much as a
        // listed one. One not above 0 becomes 1 before it is remembered.
        m = launch::ParseNumberInput(list->currentText());
        if (!(m > 0)) m = 1;
        LastComparisonMultiplier() = m;
        // The option buttons follow the order of the names passed to the dialog, so button 1 is
        // the binomial model.
        model = form.Opt(1)->isChecked() ? RateModel::Binomial : RateModel::Poisson;
        result = CompareStandardisedRates(strata, c, model);
        // Only this fault has a reason to explain; another one falls through to Accepted and its
        // general message.
        if (result.fault == kStandardisationInvalidInput) {
            launch::ShowInvalidInputError(ComparisonFault(strata, result));
            return false;
        }
        return Accepted(result.fault);
    };
    frame.compute = [&] {
        EngineCountsReport out(nullptr, nullptr);
        FillStandardisedComparisonReport(result, strata, labels, labelsGiven, m, out);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) {
        graphics::ForestPlotArgs plot = StandardisedComparisonPlot(result, labels);
        // The plot is inserted only if it was drawn, but the standard canvas is restored in both
        // cases so that later drawing does not inherit this plot's canvas.
        if (graphics::DrawForestPlot(plot)) graphics::InsertAnalysisPlot(out);
        graphics::RestoreStandardCanvas();
        // The output widget may be null, in which case no window is given the help context.
        if (QWidget* window = out ? out->window() : nullptr)
            window->setProperty("HelpContextID", helpContext);
    };
    RunAnalysisFrame(frame);
}

// Returns the comparison's proposed multiplier to its starting value, so the next options dialog
// opens at 1 again.
void ResetStandardisationState() { LastComparisonMultiplier() = 1; }

}  // namespace korvane::analyses::counts

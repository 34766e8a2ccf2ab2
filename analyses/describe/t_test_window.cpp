// t_test_window.cpp: the t and z test routines: selection, options, template, report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>
#include <functional>

#include "analyses/describe/agreement_plot_window.h"
#include "analyses/describe/column_summaries_computation.h"
#include "analyses/describe/summary_t_window.h"
#include "analyses/describe/t_test_computation.h"
#include "analyses/describe/t_test_report.h"
#include "analyses/frame/analysis_frame.h"
#include "graphics/graph_state.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "numeric/shifted_sums.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_output.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/worksheet_host.h"

namespace korvane::analyses::describe {

namespace {

using platform::runtime::MissingValue;
namespace ws = worksheet;

// Runs the t and z tests by describing each one as an AnalysisFrame and passing it to
// RunAnalysisFrame. Callbacks before or after the selection collect the confidence level and other
// options into locals of the Run function, and compute then reads those locals together with
// ws::analysisData(), works out the test and fills the report. The callbacks hold the locals by
// reference, so the frame has to finish within the call. A callback that returns false stops the
// routine, which is how cancelled prompts and refused values are handled.
const QString kSelectData = QStringLiteral("Select DATA");

std::vector<double> ColumnValues(int32_t c) {
    ws::AnalysisData& data = ws::analysisData();
    // The cast turns a negative index into a very large one, so this single comparison also
    // refuses it. Both containers are checked because the values come from one and their row count
    // from the other.
    if (size_t(c) >= data.DataMatrix.size() || size_t(c) >= data.ColumnRecords.size()) return {};
    return PresentValues(data.DataMatrix[size_t(c)], data.ColumnRecords[size_t(c)].N);
}

// The first value of the first selected column: the shift of every sample's centred mean, so
// that the differences of means and from a hypothesised mean keep their digits beside a common
// offset (numeric/shifted_sums.h).
double SampleShift() {
    const std::vector<double> first = ColumnValues(0);
    // An empty first column gives a shift of 0, which leaves means unshifted.
    return first.empty() ? 0 : first.front();
}

// The sample of one selected column, from the column summary, with its mean also taken about
// SampleShift().
TSample ColumnSample(int32_t c) {
    ws::AnalysisData& data = ws::analysisData();
    TSample s;
    // A column that was not selected gives a default TSample, without even a title.
    if (size_t(c) >= data.ColumnRecords.size() || size_t(c) >= data.DataMatrix.size()) return s;
    s.title = data.ColumnRecords[size_t(c)].Title;
    const describe::ColumnSummary sum =
        describe::SummariseValues(data.DataMatrix[size_t(c)], data.ColumnRecords[size_t(c)].N);
    s.n = sum.count;
    s.mean = sum.mean;
    s.sd = sum.sd;
    s.ss = sum.correctedSS;
    s.variance = sum.variance;
    const std::vector<double> values = ColumnValues(c);
    if (!values.empty()) {
        // Each sample is shifted by the same value from column 0, not by its own first value, so
        // the shift cancels in a difference. Means 1002 and 1005 with shift 1000 become 2 and 5,
        // still 3 apart. An empty column keeps the default shift and centred mean.
        s.shift = SampleShift();
        s.centred = numeric::ShiftedMean(numeric::PresentValues(values, MissingValue), s.shift);
    }
    return s;
}

AnalysisSelection TwoSampleSelection() { return GroupingSelection(2, 2, 2, kSelectData); }
// Serves the single sample t and z tests, whose compute steps read column 0 alone.
AnalysisSelection OneColumnSelection() { return ColumnSelection(2, 1, 1, kSelectData); }

// The summary-data routines take their values from the form in place of a selection.
AnalysisFrame SummaryFrame(const QString& templateFile, int32_t helpContext,
                           std::function<bool()> form) {
    AnalysisFrame frame;
    frame.templateFile = templateFile;
    frame.helpContext = helpContext;
    frame.busy = BusyPointer::Never;  // the form's protocol sets it
    frame.beforeSelection = std::move(form);
    // Reports success without touching the worksheet, so the frame goes on to compute with the
    // figures the form has supplied.
    frame.selection.select = [](bool) { return true; };
    return frame;
}

}  // namespace

void RunUnpairedTTest(int32_t helpContext) {
    const std::optional<double> conf = launch::AskConfidenceLevel();
    // The frame has not started yet at this point, so the worksheet data has to be released here.
    if (!conf || *conf <= 0) {
        ws::ReleaseAnalysisData();
        return;
    }
    AnalysisFrame frame;
    frame.templateFile = kUnpairedTTemplate;
    frame.selection = TwoSampleSelection();
    frame.helpContext = helpContext;
    frame.compute = [&] {
        const TSample a = ColumnSample(0), b = ColumnSample(1);
        UnpairedTResult r = UnpairedTTest(a, b, *conf);
        // Needs the raw columns, because a TSample keeps only summary figures. It must come
        // between the test and the report, so that what it marks in r is there when the fields are
        // filled.
        MarkGroupValuesAllEqual(ColumnValues(0), ColumnValues(1), r);
        FillUnpairedTReport(a, b, r);
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunUnpairedTFromSummary(int32_t helpContext) {
    std::optional<SummaryTValues> v;
    AnalysisFrame frame = SummaryFrame(kUnpairedTTemplate, helpContext, [&] {
        // The form's answer is stored outside the callback for compute to use. Returning
        // has_value() is what lets compute dereference v without a check of its own.
        v = RunSummaryTForm(SummaryTMode::Unpaired, helpContext);
        return v.has_value();
    });
    frame.compute = [&] {
        const TSample a =
            SampleFromSummary(QStringLiteral("* sample 1 from summary"), v->n1, v->mean1, v->sd1);
        const TSample b =
            SampleFromSummary(QStringLiteral("* sample 2 from summary"), v->n2, v->mean2, v->sd2);
        // Only summary figures exist here, so there are no values to examine for being all equal
        // and the result goes straight to the report.
        FillUnpairedTReport(a, b, UnpairedTTest(a, b, v->confidence));
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunSingleSampleTTest(int32_t helpContext) {
    // Set in afterSelection and read in compute. percent keeps the scale of the list, for example
    // 95, and is divided by 100 only when the test is called.
    double percent = 0, mu0 = 0;
    AnalysisFrame frame;
    frame.templateFile = kSingleSampleTTemplate;
    frame.helpContext = helpContext;
    frame.selection = OneColumnSelection();
    frame.afterSelection = [&] {
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(0)->setText(QStringLiteral("Confidence (%)"));
        opt.Label(1)->setText(QStringLiteral("Population mean"));
        launch::FillConfidenceList(opt.Sel(0));
        launch::FillNumberList(opt.Sel(1), 0, 0, 1, QString(), 0, true);
        if (!launch::RunOptionsDialog(QString(), QStringLiteral("Single sample t test")))
            return false;
        percent = launch::ParseNumberInput(opt.Sel(0)->currentText());
        mu0 = launch::ParseNumberInput(opt.Sel(1)->currentText());
        // A level of 0 or 100 and beyond gives no interval: refused before a report is chosen.
        if (percent > 0 && percent < 100) return true;
        // The pointer is restored before the box opens, because the box waits for the user to
        // answer.
        services::ClearBusyCursor();
        platform::dialogs::ShowCenteredMessage(launch::kConfidenceRangeError,
                                               platform::dialogs::kStyleOkExclamation);
        return false;
    };
    frame.compute = [&] {
        const TSample s = ColumnSample(0);
        // Passes the whole sample rather than separate figures, so the test also receives the
        // shift and the centred mean that ColumnSample worked out.
        SingleSampleTResult r = SingleSampleTTest(s, mu0, percent / 100);
        MarkValuesAllEqual(ColumnValues(0), r);
        FillSingleSampleTReport(s.title, s.n, s.mean, s.sd, mu0, r);
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunSingleSampleTFromSummary(int32_t helpContext) {
    std::optional<SummaryTValues> v;
    AnalysisFrame frame = SummaryFrame(kSingleSampleTTemplate, helpContext, [&] {
        v = RunSummaryTForm(SummaryTMode::SingleSample, helpContext);
        return v.has_value();
    });
    frame.compute = [&] {
        // The form gives no standard error, so it is derived here: sd1 = 10 with n1 = 25 gives 10
        // / 5 = 2. In this mode mean2 holds the hypothesised mean.
        const double se = v->sd1 / std::sqrt(double(v->n1));
        FillSingleSampleTReport(
            QStringLiteral("* from summary data"), v->n1, v->mean1, v->sd1, v->mean2,
            SingleSampleTTest(v->n1, v->mean1, v->sd1, se, v->mean2, v->confidence));
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunPairedTTest(int32_t helpContext) {
    // These three locals link the callbacks: afterSelection sets conf and agreement, compute reads
    // them and sets graphMade, and afterFlush reads that.
    double conf = 0;
    bool agreement = false;
    bool graphMade = false;
    AnalysisFrame frame;
    frame.templateFile = kPairedTTemplate;
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    // The frame passes in the current grouping choice, so the selection can be run by groups or by
    // columns without looking it up here.
    frame.selection.select = [](bool byGroups) {
        if (byGroups) return ws::SelectGroupedData(2, 1, 2, 1, QString());
        return ws::CheckEqualColumns(
            0, 2, 1, 2, QStringLiteral("Select 2 matched columns (or 1 of differences)"), true);
    };
    frame.afterSelection = [&] {
        // A last column index of 0 means a single column of differences. Agreement limits need
        // both measurements, so only the level is asked for and agreement stays false.
        if (ws::analysisData().Bounds.DataLastColumn == 0) {
            conf = launch::AskConfidenceLevel().value_or(0);
            return conf > 0;
        }
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(1)->setText(QString());
        opt.Label(0)->setText(QStringLiteral("Confidence (%)"));
        launch::FillConfidenceList(opt.Sel(0));
        opt.Chk(0)->setChecked(false);
        if (!launch::RunOptionsDialog(QStringLiteral("Agreement analysis"),
                                      QStringLiteral("Paired t test options")))
            return false;
        // The list is in percent, so 95 becomes 0.95, the same scale on which the single-column
        // branch stores its answer.
        conf = launch::ParseNumberInput(opt.Sel(0)->currentText()) / 100;
        agreement = opt.Chk(0)->isChecked();
        return conf > 0;
    };
    frame.compute = [&] {
        ws::AnalysisData& data = ws::analysisData();
        const bool twoColumns = data.Bounds.DataLastColumn != 0;
        const QString title0 = data.ColumnRecords.empty() ? QString() : data.ColumnRecords[0].Title;
        const QString title1 =
            data.ColumnRecords.size() > 1 ? data.ColumnRecords[1].Title : QString();
        const int32_t rows = data.ColumnRecords.empty() ? 0 : data.ColumnRecords[0].N;
        PairedData pairs;
        QString label;
        if (twoColumns) {
            // Rows are paired by position, with the first column's row count used for both
            // columns.
            pairs = CompletePairs(data.DataMatrix[0], data.DataMatrix[1], rows);
            label =
                QStringLiteral("differences between ") + title0 + QStringLiteral(" and ") + title1;
        } else {
            pairs.differences = ColumnValues(0);
            label = QStringLiteral("differences listed in ") + title0;
        }
        const int32_t k = int32_t(pairs.differences.size());
        // SummariseVector is handed the differences starting at index 1, with slot 0 as filler.
        // Differences 1, 3 and 5 become 0, 1, 3, 5 with k = 3, so k is the number of differences
        // and not the vector's length. With no differences the vector still has its one filler
        // slot.
        std::vector<double> d(size_t(k) + 1, 0.0);
        std::copy(pairs.differences.begin(), pairs.differences.end(), d.begin() + 1);
        double sum = 0, mean = 0, variance = 0;
        describe::SummariseVector(d, k, sum, mean, variance);
        PairedTResult r = PairedTTest(k, mean, variance, conf);
        // Has to run before FillPairedTReport, which takes its fields from r.
        MarkDifferencesAllEqual(pairs.differences, r);
        const bool withBlock = agreement && twoColumns;
        FillPairedTReport(label, r, withBlock);
        if (withBlock) {
            AgreementPlotData plot;
            plot.means = pairs.means;
            plot.differences = pairs.differences;
            plot.meanDifference = r.mean;
            plot.lower = r.lowerAgreement;
            plot.upper = r.upperAgreement;
            plot.confidence = conf;
            plot.title0 = title0;
            plot.title1 = title1;
            // The plot uses the limits held in r, so it can only be drawn after the test. The
            // result is kept because the graph cannot be inserted until the report text is in the
            // editor.
            graphMade = DrawAgreementPlot(plot);
        }
        return true;
    };
    frame.afterFlush = [&](QWidget* out) {
        if (graphMade)
            report::InsertGraphInReport(out, false, graphics::Graph().CanvasWidth,
                                        graphics::Graph().CanvasHeight);
    };
    RunAnalysisFrame(frame);
}

void RunZTest(int32_t mode, int32_t helpContext) {
    // sigma starts as missing, meaning not known, and is replaced only if the user types a
    // standard deviation in the single sample branch.
    double conf = 0, mu0 = 0, sigma = MissingValue;
    AnalysisFrame frame;
    frame.helpContext = helpContext;
    // Common to both tests, so the level is settled before either selection. A cancelled prompt
    // counts as 0 and stops the routine.
    frame.beforeSelection = [&] {
        conf = launch::AskConfidenceLevel().value_or(0);
        return conf > 0;
    };
    if (mode == 2) {
        frame.templateFile = kUnpairedZTemplate;
        frame.selection = TwoSampleSelection();
        frame.compute = [&] {
            const TSample a = ColumnSample(0), b = ColumnSample(1);
            UnpairedZResult r = UnpairedZTest(a, b, conf);
            MarkGroupValuesAllEqual(ColumnValues(0), ColumnValues(1), r);
            FillUnpairedZReport(a, b, r);
            return true;
        };
    } else {
        frame.templateFile = kSingleSampleZTemplate;
        frame.selection = OneColumnSelection();
        frame.afterSelection = [&] {
            const QString cancel = platform::dialogs::kCancelAnswer;
            const QString meanText = platform::dialogs::AskValue(
                QStringLiteral("Enter population mean"), QStringLiteral("0"), QString());
            // Cancelling must be recognised before parsing, as AskValue returns it as text. Here
            // it stops the routine, whereas at the next prompt it is a valid answer that leaves
            // sigma missing.
            if (meanText.compare(cancel, Qt::CaseInsensitive) == 0) return false;
            mu0 = launch::ParseNumberInput(meanText);
            const QString sdText = platform::dialogs::AskValue(
                QStringLiteral(
                    "Enter population standard deviation\r\n(click cancel if not known)"),
                QString(), QString());
            sigma = sdText.compare(cancel, Qt::CaseInsensitive) == 0
                        ? MissingValue
                        : launch::ParseNumberInput(sdText);
            return true;
        };
        frame.compute = [&] {
            const TSample s = ColumnSample(0);
            // Read once and used twice: by the test itself and by the check for values that are
            // all equal.
            const std::vector<double> values = ColumnValues(0);
            SingleSampleZResult r = SingleSampleZTest(s, mu0, sigma, values, conf);
            MarkValuesAllEqual(values, r);
            FillSingleSampleZReport(s, mu0, sigma, r);
            return true;
        };
    }
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe

// t_test_routines.cpp: the t and z test routines: selection, options, template, report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/t_test_routines.h"

#include "analyses/describe/agreement_plot.h"
#include "analyses/describe/summary_t_form.h"
#include "analyses/describe/t_test_computation.h"
#include "analyses/describe/t_test_report.h"
#include "analyses/frame/analysis_frame.h"
#include "graphics/graph_state.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/grouped_selection.h"
#include "worksheet/selection_checks.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_fetch.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>

#include <cmath>
#include <exception>
#include <functional>

namespace korvane::analyses {

namespace {

using platform::runtime::MissingValue;
namespace ws = worksheet;

// Runs the t and z tests chosen from the worksheet menus: asks for the confidence level and
// hypothesised values, gets columns or typed summary figures, computes the test and writes the
// report. The unpaired t test and the two-sample z test hand their steps to RunAnalysisFrame,
// while the others do their own asking and then pass a fill callback to WriteReport. Worksheet
// routines share ws::analysisData(), which the selection must fill before ColumnSample or
// ColumnValues reads it and which FinishRoutine releases last. MissingValue travels through the
// figures wherever a statistic is undefined.
const QString kSelectData = QStringLiteral("Select DATA");

// The sample of one selected column: its count, mean, variance and spread, and the sums of
// squares about the mean, both from two passes.
TSample ColumnSample(int32_t c) {
    // The count comes from the values that PresentValues returns, not from the row count N, so
    // blank rows do not enter the divisors below. A column outside either container gives an empty
    // sample instead of an out-of-range read.
    ws::AnalysisData& data = ws::analysisData();
    TSample s;
    if (size_t(c) < data.ColumnRecords.size()) s.title = data.ColumnRecords[size_t(c)].Title;
    const int32_t rows = size_t(c) < data.ColumnRecords.size() ? data.ColumnRecords[size_t(c)].N : 0;
    const std::vector<double> values =
        size_t(c) < data.DataMatrix.size() ? PresentValues(data.DataMatrix[size_t(c)], rows) : std::vector<double>{};
    s.n = int32_t(values.size());
    // Leaving here keeps the title and n = 0 but marks each statistic missing, which also avoids
    // dividing by zero for the mean.
    if (values.empty()) {
        s.mean = s.sd = s.ss = s.variance = MissingValue;
        return s;
    }
    double sum = 0;
    for (const double x : values) sum += x;
    s.mean = sum / s.n;
    double d = 0;
    for (const double x : values) {
        // Stops before the running sum can grow on towards overflow. The missing marker set here
        // then carries into the variance and the standard deviation.
        if (std::fabs(d) > 1E+300) {
            d = MissingValue;
            break;
        }
        d += (x - s.mean) * (x - s.mean);
    }
    s.ss = d;
    // One value has no spread to estimate, so n below 2 gives a missing variance. For 2, 4 and 6
    // the mean is 4, the sum of squares 4 + 0 + 4 = 8, the variance 8 / 2 = 4 and the standard
    // deviation 2.
    s.variance = d == MissingValue || s.n < 2 ? MissingValue : d / (s.n - 1);
    s.sd = s.variance == MissingValue ? MissingValue : std::sqrt(s.variance);
    return s;
}

// Gives the raw values behind a ColumnSample, for tests that need more than the moments. An index
// beyond the matrix or the records yields an empty vector.
std::vector<double> ColumnValues(int32_t c) {
    ws::AnalysisData& data = ws::analysisData();
    if (size_t(c) >= data.DataMatrix.size() || size_t(c) >= data.ColumnRecords.size()) return {};
    return PresentValues(data.DataMatrix[size_t(c)], data.ColumnRecords[size_t(c)].N);
}

// The frame's closing steps for the routines that run their own selection or form.
void FinishRoutine(const QString& fault = QString()) {
    // The pointer is restored before the message box appears, since the box waits for the user.
    // The worksheet data goes last, so nothing may read ws::analysisData() after this call.
    shell::ClearBusyCursor();
    if (!fault.isEmpty()) platform::dialogs::ShowCenteredMessage(QStringLiteral("Error: ") + fault, 48);
    ws::ReleaseAnalysisData();
}

// Template, report choice, fields, hand-over and clean-up. fill returns false when it stopped
// on a check of its own; after runs with the report editor once the text is in.
void WriteReport(const QString& templateFile, int32_t helpContext, const std::function<bool()>& fill,
                 const std::function<void(QWidget*)>& after = {}) {
    // Without a template there is nothing to fill, so the routine ends here, before
    // BeginCalculation, and needs no matching EndCalculation.
    if (!report::LoadReportTemplate(templateFile)) {
        FinishRoutine();
        return;
    }
    shell::BeginCalculation();
    QString fault;
    // If no report window is chosen, fill never runs, but the closing steps below still do.
    if (report::ChooseReportWindow()) {
        try {
            // fill runs while the worksheet data is still held, so callbacks may call
            // ColumnSample. It also runs before WriteReport returns, which lets callers capture
            // their locals by reference. When it returns false, the text is neither closed nor
            // flushed and after is skipped.
            if (fill()) {
                report::CloseReportText();
                report::ReportForm* form = report::reportTable().currentReport();
                if (form && form->Out) {
                    form->Out->setProperty("HelpContextID", helpContext);
                    report::FlushReportText(form->Out);
                    if (after) after(form->Out);
                }
            }
        } catch (const std::exception& e) {
            // The message is kept rather than shown at once, so that EndCalculation runs first and
            // FinishRoutine can clear the pointer before the box opens.
            fault = QString::fromLocal8Bit(e.what());
        }
    }
    shell::EndCalculation();
    FinishRoutine(fault);
}

// Repeats a selection while the user switches between the two grouping methods.
bool SelectAgain(const std::function<bool()>& select) {
    for (;;) {
        const bool ok = select();
        // A pass during which the user switched method has its result thrown away, whatever it
        // was. The flag is cleared before the next pass, or the loop would go round again without
        // a new switch.
        if (!ws::worksheetState().GroupingModeSwitched) return ok;
        ws::worksheetState().GroupingModeSwitched = false;
    }
}

// Minimum and maximum are both 2, for columns as for groups, because the compute steps read
// exactly columns 0 and 1.
AnalysisSelection TwoSampleSelection() {
    AnalysisSelection s;
    s.fetchMode = 2;
    s.minColumns = 2;
    s.maxColumns = 2;
    s.prompt = kSelectData;
    s.groupingChoice = true;
    s.minGroups = 2;
    s.maxGroups = 2;
    s.equalSizes = 0;
    return s;
}

// Works in percent, with both ends excluded: 95 passes, while 0 and 100 are refused.
bool ValidLevel(double percent) { return percent > 0 && percent < 100; }

}  // namespace

// The level is asked before the frame starts, so a cancelled or non-positive answer must release
// the worksheet data here. The compute callback holds conf by reference and relies on the frame
// finishing before this function returns.
void RunUnpairedTTest(int32_t helpContext) {
    const std::optional<double> conf = launch::AskConfidenceLevel();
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
        FillUnpairedTReport(a, b, UnpairedTTest(a, b, *conf));
        return true;
    };
    RunAnalysisFrame(frame);
}

void RunUnpairedTFromSummary(int32_t helpContext) {
    const std::optional<SummaryTValues> v = RunSummaryTForm(SummaryTMode::Unpaired, helpContext);
    if (!v) return;
    // Rebuilds the fields that ColumnSample would derive from raw data, working backwards from the
    // standard deviation. With n = 10 and sd = 2 the variance is 4 and the sum of squares 4 * 9 =
    // 36.
    auto sample = [](const char* title, int32_t n, double mean, double sd) {
        TSample s;
        s.title = QString::fromLatin1(title);
        s.n = n;
        s.mean = mean;
        s.sd = sd;
        s.variance = sd * sd;
        s.ss = sd * sd * (n - 1);
        return s;
    };
    const TSample a = sample("* sample 1 from summary", v->n1, v->mean1, v->sd1);
    const TSample b = sample("* sample 2 from summary", v->n2, v->mean2, v->sd2);
    WriteReport(kUnpairedTTemplate, helpContext, [&] {
        FillUnpairedTReport(a, b, UnpairedTTest(a, b, v->confidence));
        return true;
    });
}

// The busy pointer is set first, so each later way out has to go through FinishRoutine or
// WriteReport, which restore it and release the fetched data.
void RunSingleSampleTTest(int32_t helpContext) {
    shell::SetBusyCursor();
    if (!ws::FetchWorksheetData(2, 1, 1, kSelectData, false)) {
        FinishRoutine();
        return;
    }
    launch::OptForm& opt = launch::TheOptForm();
    opt.Label(0)->setText(QStringLiteral("Confidence (%)"));
    opt.Label(1)->setText(QStringLiteral("Population mean"));
    launch::FillConfidenceList(opt.Sel(0));
    launch::FillNumberList(opt.Sel(1), 0, 0, 1, QString(), 0, true);
    if (!launch::RunOptionsDialog(QString(), QStringLiteral("Single sample t test"))) {
        FinishRoutine();
        return;
    }
    const double percent = launch::ParseNumberInput(opt.Sel(0)->currentText());
    const double mu0 = launch::ParseNumberInput(opt.Sel(1)->currentText());
    // The level is checked while still in percent, before a template is loaded. The division by
    // 100 comes only in the call to SingleSampleTTest.
    if (!ValidLevel(percent)) {
        shell::ClearBusyCursor();
        platform::dialogs::ShowCenteredMessage(launch::kConfidenceRangeError, 48);
        FinishRoutine();
        return;
    }
    WriteReport(kSingleSampleTTemplate, helpContext, [&] {
        const TSample s = ColumnSample(0);
        // A missing standard deviation must not be divided as if it were a number, so the standard
        // error becomes missing too. With sd = 10 and n = 25 it is 10 / 5 = 2.
        const double se = s.sd == MissingValue || s.n < 1 ? MissingValue : s.sd / std::sqrt(double(s.n));
        FillSingleSampleTReport(s.title, s.n, s.mean, s.sd, mu0,
                                SingleSampleTTest(s.n, s.mean, s.sd, se, mu0, percent / 100));
        return true;
    });
}

void RunSingleSampleTFromSummary(int32_t helpContext) {
    const std::optional<SummaryTValues> v = RunSummaryTForm(SummaryTMode::SingleSample, helpContext);
    if (!v) return;
    WriteReport(kSingleSampleTTemplate, helpContext, [&] {
        const double se = v->sd1 / std::sqrt(double(v->n1));
        // In this mode the form's mean2 carries the hypothesised population mean, not the mean of
        // a second sample, so it goes in where mu0 is expected.
        FillSingleSampleTReport(QStringLiteral("* from summary data"), v->n1, v->mean1, v->sd1, v->mean2,
                                SingleSampleTTest(v->n1, v->mean1, v->sd1, se, v->mean2, v->confidence));
        return true;
    });
}

void RunPairedTTest(int32_t helpContext) {
    shell::SetBusyCursor();
    // UseGroupID is read inside the callback, so each repeat by SelectAgain follows the method the
    // user has just switched to.
    const bool selected = SelectAgain([] {
        if (ws::worksheetHost().UseGroupID()) return ws::SelectGroupedData(2, 1, 2, 1, QString());
        return ws::CheckEqualColumns(0, 2, 1, 2, QStringLiteral("Select 2 matched columns (or 1 of differences)"), true);
    });
    if (!selected) {
        FinishRoutine();
        return;
    }
    ws::AnalysisData& data = ws::analysisData();
    // DataLastColumn is a zero-based index: 0 means that one column of ready differences was
    // selected, anything else that there are two columns to pair.
    const bool twoColumns = data.Bounds.DataLastColumn != 0;
    double conf = 0;
    bool agreement = false;
    if (twoColumns) {
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(1)->setText(QString());
        opt.Label(0)->setText(QStringLiteral("Confidence (%)"));
        launch::FillConfidenceList(opt.Sel(0));
        // Agreement starts unticked on each run, so a choice left in the form from an earlier run
        // does not carry over.
        opt.Chk(0)->setChecked(false);
        if (!launch::RunOptionsDialog(QStringLiteral("Agreement analysis"), QStringLiteral("Paired t test options"))) {
            FinishRoutine();
            return;
        }
        // The list holds percent, so 95 becomes 0.95. AskConfidenceLevel in the other branch is
        // used undivided, and both branches must leave conf on the same scale for PairedTTest.
        conf = launch::ParseNumberInput(opt.Sel(0)->currentText()) / 100;
        if (conf <= 0) {
            FinishRoutine();
            return;
        }
        agreement = opt.Chk(0)->isChecked();
    } else {
        const std::optional<double> asked = launch::AskConfidenceLevel();
        if (!asked || *asked <= 0) {
            FinishRoutine();
            return;
        }
        conf = *asked;
    }

    const QString title0 = data.ColumnRecords.empty() ? QString() : data.ColumnRecords[0].Title;
    const QString title1 = data.ColumnRecords.size() > 1 ? data.ColumnRecords[1].Title : QString();
    const int32_t rows = data.ColumnRecords.empty() ? 0 : data.ColumnRecords[0].N;
    PairedData pairs;
    QString label;
    if (twoColumns) {
        // The row count of the first column is applied to both, since pairs are matched row by
        // row.
        pairs = CompletePairs(data.DataMatrix[0], data.DataMatrix[1], rows);
        label = QStringLiteral("differences between ") + title0 + QStringLiteral(" and ") + title1;
    } else {
        pairs.differences = ColumnValues(0);
        label = QStringLiteral("differences listed in ") + title0;
    }
    const int32_t k = int32_t(pairs.differences.size());
    double sum = 0;
    for (const double d : pairs.differences) sum += d;
    // With no differences the mean is missing, and the loop below then has nothing to subtract it
    // from. Differences 1, 3 and 5 give a mean of 3, squares summing to 8 and a variance of 8 / 2
    // = 4.
    const double mean = k > 0 ? sum / k : MissingValue;
    double dev = 0;
    for (const double d : pairs.differences) {
        if (std::fabs(dev) > 1E+300) {
            dev = MissingValue;
            break;
        }
        dev += (d - mean) * (d - mean);
    }
    const double variance = k > 1 && dev != MissingValue ? dev / (k - 1) : MissingValue;
    const PairedTResult r = PairedTTest(k, mean, variance, conf);
    const bool withBlock = agreement && twoColumns;
    // Carries the outcome from the fill callback to the after callback, which must both hold it by
    // reference. It stays false when no agreement plot was asked for, and then no graph is
    // inserted.
    bool graphMade = false;
    WriteReport(
        kPairedTTemplate, helpContext,
        [&] {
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
                graphMade = DrawAgreementPlot(plot);
            }
            return true;
        },
        [&](QWidget* out) {
            // The graph goes in only after WriteReport has flushed the text to the editor.
            if (graphMade)
                report::InsertGraphInReport(out, false, graphics::Graph().CanvasWidth, graphics::Graph().CanvasHeight);
        });
}

void RunZTest(int32_t mode, int32_t helpContext) {
    // Mode 2 is the two-sample test, run through the frame; any other mode falls through to the
    // single sample test below.
    if (mode == 2) {
        double conf = 0;
        AnalysisFrame frame;
        frame.templateFile = kUnpairedZTemplate;
        frame.selection = TwoSampleSelection();
        frame.helpContext = helpContext;
        frame.beforeSelection = [&] {
            const std::optional<double> c = launch::AskConfidenceLevel();
            // A cancelled prompt becomes 0, so the one test conf > 0 covers both cancelling and a
            // level that is not positive.
            conf = c.value_or(0);
            return conf > 0;
        };
        frame.compute = [&] {
            const TSample a = ColumnSample(0), b = ColumnSample(1);
            FillUnpairedZReport(a, b, UnpairedZTest(a, b, conf));
            return true;
        };
        RunAnalysisFrame(frame);
        return;
    }
    shell::SetBusyCursor();
    const std::optional<double> conf = launch::AskConfidenceLevel();
    // The order of the conditions matters: the worksheet is fetched only once a usable level has
    // been given.
    if (!conf || *conf <= 0 || !ws::FetchWorksheetData(2, 1, 1, kSelectData, false)) {
        FinishRoutine();
        return;
    }
    // AskValue reports cancelling as this text, so it must be compared before parsing. Cancelling
    // the mean ends the routine, while cancelling the standard deviation means it is unknown and
    // passes MissingValue on as sigma.
    const QString cancel = QStringLiteral("~~Cancel");
    const QString meanText = platform::dialogs::AskValue(QStringLiteral("Enter population mean"), QStringLiteral("0"), QString());
    if (meanText.compare(cancel, Qt::CaseInsensitive) == 0) {
        FinishRoutine();
        return;
    }
    const double mu0 = launch::ParseNumberInput(meanText);
    const QString sdText = platform::dialogs::AskValue(
        QStringLiteral("Enter population standard deviation\r\n(click cancel if not known)"), QString(), QString());
    const double sigma =
        sdText.compare(cancel, Qt::CaseInsensitive) == 0 ? MissingValue : launch::ParseNumberInput(sdText);
    WriteReport(kSingleSampleZTemplate, helpContext, [&] {
        const TSample s = ColumnSample(0);
        // The test takes the raw values as well as the sample, so the column is read a second time
        // through ColumnValues.
        const SingleSampleZResult r = SingleSampleZTest(s, mu0, sigma, ColumnValues(0), *conf);
        FillSingleSampleZReport(s, mu0, sigma, r);
        return true;
    });
}

// The names registered here are lookup keys and have to stay the same as those the menus call.
// RunZTest alone also takes c.k, as the mode that chooses between its two tests.
void RegisterTTestRoutines() {
    using ws::MenuCall;
    ws::RegisterMenuRoutine(QStringLiteral("RunUnpairedTTest"), [](const MenuCall& c) {
        RunUnpairedTTest(c.help);
        return false;
    });
    ws::RegisterMenuRoutine(QStringLiteral("RunUnpairedTFromSummary"), [](const MenuCall& c) {
        RunUnpairedTFromSummary(c.help);
        return false;
    });
    ws::RegisterMenuRoutine(QStringLiteral("RunSingleSampleTTest"), [](const MenuCall& c) {
        RunSingleSampleTTest(c.help);
        return false;
    });
    ws::RegisterMenuRoutine(QStringLiteral("RunSingleSampleTFromSummary"), [](const MenuCall& c) {
        RunSingleSampleTFromSummary(c.help);
        return false;
    });
    ws::RegisterMenuRoutine(QStringLiteral("RunPairedTTest"), [](const MenuCall& c) {
        RunPairedTTest(c.help);
        return false;
    });
    ws::RegisterMenuRoutine(QStringLiteral("RunZTest"), [](const MenuCall& c) {
        RunZTest(c.k, c.help);
        return false;
    });
}

}  // namespace korvane::analyses

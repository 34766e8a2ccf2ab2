// poisson_interval_window.cpp: the front end of the Poisson confidence interval of each selected
// column: the level asked, the template filled per column.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/poisson_interval_window.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <cmath>

#include "analyses/describe/column_summaries_window.h"
#include "analyses/describe/poisson_interval_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::describe {

namespace {

using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStatDefault;

// Asks for a confidence level and then reports a Poisson interval for each selected column. One
// PoissonChoice links the two steps: AskPoissonChoice fills it after the selection, and
// FillPoissonIntervals reads it when the report is computed. The level asked for is kept beside
// the level computed, because a one-sided interval is calculated at a different level from the one
// printed.
struct PoissonChoice {
    double c = 95.0;   // as asked, per cent
    double cu = 95.0;  // the two-sided level computed
};

bool AskPoissonChoice(PoissonChoice& choice) {
    launch::OptForm& form = launch::TheOptForm();
    form.Label(0)->setText(QStringLiteral("Confidence (%)"));
    form.Label(1)->setText(QString());
    QComboBox* list = form.Sel(0);
    list->clear();
    list->addItems({QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90"),
                    QStringLiteral("95"), QStringLiteral("99")});
    // The list accepts typed text as well, so the level need not be one of the five offered.
    list->setEditText(QStringLiteral("95"));
    list->setCurrentIndex(list->findText(QStringLiteral("95")));
    if (!launch::RunOptionsDialog(
            QStringLiteral("^Two sided|^One sided"),
            QStringLiteral("Select the type of confidence interval you want")))
        return false;
    choice.c = launch::ParseNumberInput(list->currentText());
    // Written as a negated range test so that NaN fails it too and falls back to 95.
    if (!(choice.c > 0.0 && choice.c < 100.0)) choice.c = 95.0;
    // One-sided 95 becomes 90. A one-sided level of 50 or less becomes 0 or below, which
    // PoissonExactLimits refuses with a fault.
    choice.cu = PoissonLevelUsed(choice.c, form.Opt(1)->isChecked());
    return true;
}

void FillPoissonIntervals(const PoissonChoice& choice) {
    const worksheet::AnalysisData& data = worksheet::analysisData();
    // The two levels are equal only for a two-sided interval, since the one-sided formula returns
    // its input only at 100, which is excluded.
    const QString sided =
        choice.cu != choice.c ? QStringLiteral("one sided ") : QStringLiteral("two sided ");
    // Prints the level asked for, to one decimal: 99.87 shows as 99.9.
    const QString level = platform::runtime::FormatGeneral(std::nearbyint(choice.c * 10.0) / 10.0);
    for (int32_t i = 0; i <= data.Bounds.DataLastColumn; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        if (k >= data.DataMatrix.size() || k >= data.ColumnRecords.size()) break;
        const PoissonColumn col = CollectPoissonColumn(data.DataMatrix[k], data.ColumnRecords[k].N);
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("ti"), ColumnTitle(k));
        QString warn;
        // A column with -1.5 sets both flags, and the negative value takes precedence.
        if (col.negative)
            warn = QStringLiteral("(error - negative values used)");
        else if (col.fractional)
            warn = QStringLiteral("(warning - source data not integers)");
        FillTemplateField(QStringLiteral("warn"), warn);
        FillTemplateField(QStringLiteral("n"), QString::number(col.m));
        PoissonLimits l = PoissonExactLimits(col.values, col.m, choice.cu);
        // Some faults arise after the mean or lower limit is already set, so all three are cleared
        // to avoid a partly filled interval.
        if (l.fault != 0) l.mean = l.lower = l.upper = MissingValue;
        const report::IntervalTexts mean =
            report::FormatStatIntervalDefault(l.mean, l.lower, l.upper);
        FillTemplateField(QStringLiteral("mean"), mean.estimate);
        FillTemplateField(QStringLiteral("pc"), sided + level);
        FillTemplateField(QStringLiteral("lower"), mean.lower);
        FillTemplateField(QStringLiteral("upper"), mean.upper);
    }
    // One drop after the loop, matching the single block repeated per column.
    report::DropTemplateBlock();
}

}  // namespace

void RunPoissonConfidenceInterval(int32_t helpContext) {
    PoissonChoice choice;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("poisson.rtf");
    frame.helpContext = helpContext;
    frame.selection =
        GroupingSelection(2, 1, 200, QStringLiteral("Select data for POISSON ESTIMATES"),
                          QStringLiteral("POISSON ESTIMATES"));
    frame.busy = BusyPointer::AfterReportChoice;
    // Both lambdas hold a reference to the local choice, so they must not be called after this
    // function returns.
    frame.afterSelection = [&choice] { return AskPoissonChoice(choice); };
    frame.compute = [&choice] {
        FillPoissonIntervals(choice);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe

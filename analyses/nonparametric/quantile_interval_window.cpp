// quantile_interval_window.cpp: the quantile confidence interval's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/quantile_interval_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/quantile_interval_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::nonparametric {

// Reports a chosen quantile and its confidence limits for each selected column. The columns are
// selected first, then an options dialog sets the level, the quantile and the conservative choice,
// and the compute callback reads these from locals captured by reference. Each column is computed
// on its own and fills its own copy of the template block.
void RunQuantileConfidenceInterval(int32_t helpContext) {
    double confidence = 0.95, p = 0.5;
    bool conservative = false;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("quantile.rtf");
    frame.helpContext = helpContext;
    frame.selection = GroupingSelection(2, 1, 200, QStringLiteral("Select DATA"));
    frame.selection.minGroups = 2;
    frame.afterSelection = [&] {
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(0)->setText(QStringLiteral("Confidence (%)"));
        launch::FillConfidenceList(opt.Sel(0));
        opt.Label(1)->setText(QStringLiteral("Quantile to evaluate"));
        launch::FillNumberList(opt.Sel(1), 0.25, 0.75, 0.25, QStringLiteral("0.00"), 1, true);
        // Both lists accept typed text, so values outside the offered ones are possible; this is
        // why the answers are parsed from the current text and not taken from a list index.
        opt.Sel(0)->setEditable(true);
        opt.Sel(1)->setEditable(true);
        // The form is reached by reference and not created here, so the box is cleared explicitly
        // on each run.
        opt.Chk(0)->setChecked(false);
        if (!launch::RunOptionsDialog(QStringLiteral("Conservative CI"),
                                      QStringLiteral("Quantile Confidence Interval")))
            return false;
        conservative = opt.Chk(0)->isChecked();
        // The dialog works in percent and the computation in fractions: 95 becomes 0.95.
        confidence = launch::ParseNumberInput(opt.Sel(0)->currentText()) / 100;
        // An entry outside the open range from 0 to 1 falls back to the median, so p is valid from
        // here on.
        p = QuantileOrMedian(launch::ParseNumberInput(opt.Sel(1)->currentText()));
        return true;
    };
    frame.compute = [&] {
        using report::FillTemplateField;
        using report::FormatStatDefault;
        for (int32_t i = 0; i < SelectedColumns(); ++i) {
            const std::vector<double> v = ColumnValues(i);
            const numeric::QuantileLimits q =
                ComputeQuantileInterval(v, p, confidence, conservative);
            // This has to come before the fields of a column are filled, so that each column
            // writes to a block of its own.
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("sample"), ColumnTitle(i));
            FillTemplateField(QStringLiteral("size"), QString::number(v.size()));
            // The exact comparison is sound because 0.5 has an exact binary form, and the fallback
            // yields the same constant.
            FillTemplateField(QStringLiteral("quantile"),
                              p == 0.5 ? QStringLiteral("median") : QString::number(p));
            const report::IntervalTexts value =
                report::FormatStatIntervalDefault(q.estimate, q.lower, q.upper);
            FillTemplateField(QStringLiteral("value"), value.estimate);
            FillTemplateField(QStringLiteral("pc"), QString::number(confidence * 100));
            FillTemplateField(QStringLiteral("type"), conservative
                                                          ? QStringLiteral("(conservative)")
                                                          : QStringLiteral("(non-conservative)"));
            // A star marks a limit that was capped, and the note explaining it is added to the
            // last field when either limit has one.
            FillTemplateField(QStringLiteral("from"),
                              (q.lowerCapped ? QStringLiteral("* ") : QString()) + value.lower);
            FillTemplateField(QStringLiteral("to"),
                              (q.upperCapped ? QStringLiteral("* ") : QString()) + value.upper);
            // Unlike confidence, the achieved level is printed without multiplying by 100, so it
            // is taken to be a percentage already.
            FillTemplateField(QStringLiteral("exact"),
                              FormatStatDefault(q.achieved) + u'%' +
                                  (q.lowerCapped || q.upperCapped
                                       ? QStringLiteral("  (* limit capped at min/max)")
                                       : QString()));
        }
        // Runs once after the last column, when no further copy of the block is needed.
        report::DropTemplateBlock();
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric

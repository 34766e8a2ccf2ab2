// shapiro_wilk_window.cpp: the Shapiro-Wilk front end: the size check, the censored count asked
// and the template filling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/shapiro_wilk_window.h"

#include <QApplication>
#include <cmath>
#include <optional>

#include "analyses/describe/column_summaries_window.h"
#include "analyses/describe/shapiro_wilk_computation.h"
#include "analyses/frame/analysis_frame.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "platform/sortlib/array_sort.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::describe {

namespace {

using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStatDefault;

// Tests one column for normality with the Shapiro-Wilk W and writes the outcome into a report
// template. The afterSelection callback collects the uncensored values and asks for the censored
// count; compute then sorts the values, runs the test and fills the fields. Sample and count live
// in RunShapiroWilkTest and are shared by reference, so the callbacks must run in that order. The
// fault code of the computation decides both the verdict and whether the explanatory block stays.
const QString kShapiroWilkTitle = QStringLiteral("Shapiro-Wilk test");

// The censored count for k >= 20 uncensored values; false when the user cancels.
bool AskCensoredCount(int32_t k, int32_t& censored) {
    censored = 0;
    // ComputeShapiroWilk refuses censoring when the total is under 20, so smaller samples are not
    // asked and keep a count of 0.
    if (k < 20) return true;
    // With k = 20 the limit is 16, a share of 16 / 36 or about 44 %. The share stays below one
    // half for larger k too, so the 80 % limit of the computation is not reached from here.
    const QString prompt = QStringLiteral("Enter number of censored data (0 to ") +
                           QString::number(k - 4) + QStringLiteral(")");
    for (;;) {
        const QString answer =
            platform::dialogs::AskValue(prompt, QStringLiteral("0"), kShapiroWilkTitle);
        if (platform::runtime::TextEquals(answer, platform::dialogs::kCancelAnswer)) return false;
        // Text that is no whole number leaves the count as it was.
        if (const std::optional<int32_t> v = platform::runtime::CLng(answer)) censored = *v;
        // The count survives from one round to the next. With k = 20, unreadable text at the first
        // prompt leaves 0 and is accepted, but after a refused 50 it leaves 50 and is refused
        // again.
        if (censored >= 0 && censored <= k - 4) return true;
        QApplication::beep();
    }
}

// The fault is tested first because p can still hold its starting value of 1, which would
// otherwise read as no evidence against normality. A p of exactly 0.05 gets the middle verdict.
QString ShapiroWilkVerdict(int32_t fault, double p) {
    if (fault != 0) return QStringLiteral("Error in calculation");
    if (p < 0.05) return QStringLiteral("Sample unlikely to be from a normal distribution");
    if (p < 0.1) return QStringLiteral("Test not quite significant but do NOT assume normality");
    return QStringLiteral("No evidence of non-normality");
}

void FillShapiroWilk(ShapiroWilkSample& sample, int32_t censored) {
    const int32_t k = sample.k;
    // The caller has already refused k below 3, so k - 1 is at least 2. A missing sum of squares
    // is passed on instead of being put through the square root.
    const double sd = sample.ss == MissingValue ? MissingValue : std::sqrt(sample.ss / (k - 1));
    // The test needs ascending values at positions 1..k and faults otherwise. The sort works in
    // place, so row order is lost, but mean and sum of squares are already formed.
    platform::sortlib::DxSortArray(sample.values, 1, k);
    double w = 0.0, pw = 0.0;
    int32_t fault = 0;
    // The second argument is the total, censored values included: k = 3000 with 2500 censored
    // gives n = 5500, which sets kSwTooMany although W and P are still computed.
    ComputeShapiroWilk(sample.values, k + censored, k, w, pw, fault);

    FillTemplateField(QStringLiteral("sample"), ColumnTitle(0));
    FillTemplateField(QStringLiteral("uncens"), QString::number(k));
    FillTemplateField(QStringLiteral("cens"), QString::number(censored));
    FillTemplateField(QStringLiteral("mean"), FormatStatDefault(sample.mean));
    FillTemplateField(QStringLiteral("sd"), FormatStatDefault(sd));
    FillTemplateField(QStringLiteral("sqm"), FormatStatDefault(sample.ss));
    // The block explains a fault; without one it goes. Emitting it after a fault keeps its
    // markers out of the report.
    if (fault == 0)
        report::DropTemplateBlock();
    else
        report::EmitTemplateBlock();
    // W and P are printed after a fault as well; both read 1 if the computation stopped before
    // forming W.
    FillTemplateField(QStringLiteral("w"), FormatStatDefault(w));
    FillTemplateField(QStringLiteral("sig"), numeric::FormatPValue(pw));
    FillTemplateField(QStringLiteral("result"), ShapiroWilkVerdict(fault, pw));
}

}  // namespace

void RunShapiroWilkTest(int32_t helpContext) {
    ShapiroWilkSample sample;
    int32_t censored = 0;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("shapwilk.rtf");
    frame.helpContext = helpContext;
    frame.selection = ColumnSelection(2, 1, 1, QStringLiteral("Select UNCENSORED DATA"));
    frame.busy = BusyPointer::Never;
    frame.afterSelection = [&, helpContext] {
        sample = CollectShapiroWilkSample(FirstColumn(), FirstColumnRows());
        // k counts the cells left after missing ones are skipped, so a long column can still fail
        // here. The upper bound covers the uncensored values alone, not the total with the
        // censored ones.
        if (sample.k < 3 || sample.k > 5000) {
            services::ClearBusyCursor();
            platform::dialogs::ShowCenteredMessage(
                QStringLiteral("Sample size must be between 3 and 5000."), kCheckMessageStyle,
                kShapiroWilkTitle, std::nullopt, helpContext);
            return false;
        }
        // A cancelled prompt returns false here, just as a refused sample size does.
        return AskCensoredCount(sample.k, censored);
    };
    frame.compute = [&] {
        FillShapiroWilk(sample, censored);
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::describe

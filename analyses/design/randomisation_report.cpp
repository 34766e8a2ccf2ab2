// randomisation_report.cpp: the randomisation methods of the calculator.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/randomisation_report.h"

#include <QLabel>
#include <QLineEdit>

#include "analyses/design/formula_window.h"
#include "analyses/design/randomisation_computation.h"
#include "launch/input_parsing.h"
#include "launch/standard_messages.h"
#include "numeric/generator_seed.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::design {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;

QString N(int64_t x) { return QString::number(x); }

int32_t Ask(FormulaWindow& form, const QString& prompt, int32_t style) {
    services::ClearBusyCursor();
    return dlg::ShowCenteredMessage(prompt, style, form.windowTitle(), std::nullopt,
                                    platform::help::CurrentHelpContext(), &form);
}

void Refuse() {
    launch::ShowInvalidInputError();
    report::CloseReportText();
}

void Finish(FormulaWindow& form) {
    report::DropTemplateBlock();
    report::CloseReportText();
    report::FlushReportText(form.Out());
}

int32_t Long(const FormulaWindow& form, int box) {
    return launch::ParseLongInput(form.Value(box)->text());
}

}  // namespace

int32_t ReadSeedInput(const FormulaWindow& form) {
    for (int i = 0; i <= 3; ++i)
        if (form.Label(i)->text().contains(QStringLiteral("seed"), Qt::CaseInsensitive)) {
            const QString text = form.Value(i)->text().trimmed();
            if (text.isEmpty()) break;
            return launch::ParseLongInput(text);
        }
    return numeric::MakeDefaultSeed();
}

void RandomiseSeries(FormulaWindow& form) {
    const int32_t seed = ReadSeedInput(form);
    const SeriesResult r = RandomiseSeries(seed, Long(form, 0), Long(form, 1));
    if (r.fault != 0) return Refuse();
    FillTemplateField(QStringLiteral("seed"), N(seed));
    for (size_t i = 0; i < r.order.size(); ++i) {
        report::RepeatTemplateBlock();
        const int64_t index = int64_t(r.x) + int64_t(i);
        FillTemplateField(QStringLiteral("index"), index == 0 ? QString() : N(index));
        FillTemplateField(QStringLiteral("random"), N(r.order[i]));
    }
    Finish(form);
}

void RandomisePairs(FormulaWindow& form) {
    const int32_t seed = ReadSeedInput(form);
    const int32_t n = Long(form, 0);
    bool balanced = false;
    if (PairsOfferBalance(n))
        balanced = Ask(form,
                       QStringLiteral("Use equal number of intervention-control and "
                                      "control-intervention pairs?"),
                       dlg::kYesNo | dlg::kQuestion) == dlg::kResultYes;
    services::SetBusyCursor();
    FillTemplateField(QStringLiteral("seed"),
                      balanced ? N(seed) + QStringLiteral(",  balanced allocation") : N(seed));
    const PairsResult r = RandomisePairs(seed, n, balanced);
    if (r.fault != 0) return Refuse();
    for (size_t i = 0; i < r.controlFirst.size(); ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("index"), N(int64_t(i) + 1) + QStringLiteral("  "));
        FillTemplateField(QStringLiteral("random"), r.controlFirst[i]
                                                        ? QStringLiteral("Control - Intervention")
                                                        : QStringLiteral("Intervention - Control"));
    }
    Finish(form);
}

void RandomiseTwoGroups(FormulaWindow& form) {
    const int32_t seed = ReadSeedInput(form);
    const TwoGroupsResult r = RandomiseTwoGroups(seed, Long(form, 0));
    if (r.fault != 0) return Refuse();
    FillTemplateField(QStringLiteral("seed"), N(seed));
    for (size_t j = 0; j < r.cases.size(); ++j) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("case"), N(r.cases[j]));
        FillTemplateField(QStringLiteral("control"), N(r.controls[j]));
    }
    Finish(form);
}

void RandomiseBlocks(FormulaWindow& form) {
    const int32_t seed = ReadSeedInput(form);
    const BlocksResult r = RandomiseBlocks(seed, Long(form, 0), Long(form, 1), Long(form, 2));
    // The box shows the total the schedule was drawn for, and the user is told why it changed.
    if (r.totalRaised) {
        form.SetBoxText(0, N(r.n));
        Ask(form,
            QStringLiteral("The number of subjects in total was raised from ") + N(r.typedTotal) +
                QStringLiteral(" to ") + N(r.n) +
                QStringLiteral(", the fewest subjects a schedule of blocks allocates."),
            dlg::kInformation);
    }
    if (r.fault == kRandomInvalidInput) return Refuse();
    if (r.fault == kRandomNotDivisibleByTreatments) {
        Ask(form,
            QStringLiteral("Number of subjects must be divisible by the numer of treatments."),
            dlg::kExclamation);
        report::CloseReportText();
        return;
    }
    if (r.finalBlock != 0)
        Ask(form,
            QStringLiteral("The final block size will be ") + N(r.finalBlock) +
                QStringLiteral(" not ") + N(r.b) + QStringLiteral(" because\n") +
                QStringLiteral("the number of subjects is not divisible by the block size."),
            dlg::kInformation);
    if (r.fault == kRandomBlockNotDivisible) {
        Ask(form, QStringLiteral("Block size must be divisible by the number of treatments."),
            dlg::kExclamation);
        report::CloseReportText();
        return;
    }
    FillTemplateField(QStringLiteral("seed"), N(seed));
    FillTemplateField(QStringLiteral("n"), N(r.n));
    FillTemplateField(QStringLiteral("b"), r.randomSizes
                                               ? QStringLiteral("random between ") + N(2 * r.t) +
                                                     QStringLiteral(" and ") + N(4 * r.t)
                                               : N(r.b));
    FillTemplateField(QStringLiteral("t"), N(r.t));
    for (size_t e = 0; e < r.treatments.size(); ++e) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("id"), N(int64_t(e) + 1));
        FillTemplateField(QStringLiteral("rx"), QString(QChar(TreatmentLetter(r.treatments[e]))));
    }
    Finish(form);
}

}  // namespace korvane::analyses::design

// meta_options_window.cpp: the meta-analysis calculation and plot option dialogs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/meta_options_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include "launch/option_form.h"
#include "numeric/stratified_tables.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "services/busy_state.h"
#include "services/settings.h"

namespace korvane::analyses::meta {

namespace {

// Lets the user change the stored meta-analysis settings through one shared option form.
// EditMetaOptions takes a copy of the settings and passes it to one of two editors, which set up
// the controls, run the dialog and read the controls back only after OK. The copy is then stored
// and saved. This text is both the list entry and the display form of the special treatment arm
// code.
const QString kTreatmentArm = QStringLiteral("Treatment arm");

bool EditCalculationOptions(services::MetaOptions& m) {
    launch::OptForm& opt = launch::TheOptForm();
    const QString symbol = platform::runtime::DecimalSymbol();
    opt.Label(0)->setText(QStringLiteral("Continuity correction for sparse tables"));
    QComboBox* list = opt.Sel(0);
    list->clear();
    list->setEditable(true);
    // The offered numbers carry the regional decimal symbol, as the stored value does when it is
    // formatted below.
    list->addItems({kTreatmentArm, QStringLiteral("0.5").replace(u'.', symbol),
                    QStringLiteral("0.01").replace(u'.', symbol)});
    if (m.ContinuityCorrection == numeric::TreatmentArmCode) {
        list->setCurrentIndex(0);
        list->setEditText(kTreatmentArm);
    } else {
        // The stored correction may be a number that the list does not offer, so no entry is
        // selected and the value goes into the edit field.
        list->setCurrentIndex(-1);
        list->setEditText(platform::runtime::FormatGeneral(m.ContinuityCorrection, symbol));
    }
    opt.Label(1)->setText(QString());
    opt.Chk(0)->setChecked(m.ExactMethods);
    opt.Chk(1)->setChecked(m.DelayedCorrection);
    if (!launch::RunOptionsDialog(
            QStringLiteral("Try exact methods (can be slow)|Delay continuity correction"),
            QStringLiteral("Meta-Analysis Calculation Options")))
        return false;
    // Trimming and lower case let "Treatment Arm " match the special entry; any other text is
    // parsed as a number. The literal compared must stay the lower-case form of kTreatmentArm.
    const QString typed = list->currentText().trimmed().toLower();
    m.ContinuityCorrection = typed == QStringLiteral("treatment arm")
                                 ? numeric::TreatmentArmCode
                                 : platform::runtime::ParseNumberInput(typed);
    m.ExactMethods = opt.Chk(0)->isChecked();
    m.DelayedCorrection = opt.Chk(1)->isChecked();
    return true;
}

bool EditPlotOptions(services::MetaOptions& m) {
    launch::OptForm& opt = launch::TheOptForm();
    opt.Label(0)->setText(QString());
    opt.Label(1)->setText(QString());
    // Index 7 is the eighth caption in the list passed to the dialog, after the seven axis choices
    // 0 to 6.
    opt.Chk(7)->setChecked(m.BiasPlotCI);
    // A stored axis outside the dialog's range shows as the standard-error axis.
    const int32_t axis = m.BiasPlotAxis >= 1 && m.BiasPlotAxis <= 7 ? m.BiasPlotAxis : 1;
    // Stored axes run from 1 and buttons from 0, so axis 3 checks button 2.
    opt.Opt(axis - 1)->setChecked(true);
    if (!launch::RunOptionsDialog(
            QStringLiteral("^standard error|^precision|^1/sample size|^sample size|"
                           "^1/log(sample size)|^log(sample size)|^1/MH weight|"
                           "include CI if relevant"),
            QStringLiteral("Vertical Axis in Meta-Analysis Bias Plot")))
        return false;
    m.BiasPlotCI = opt.Chk(7)->isChecked();
    // Axis 7 is the starting value, so the loop tests only buttons 0 to 5; if none of them is
    // checked, 7 stands.
    m.BiasPlotAxis = 7;
    for (int i = 0; i <= 5; ++i)
        if (opt.Opt(i)->isChecked()) {
            m.BiasPlotAxis = i + 1;
            break;
        }
    return true;
}

}  // namespace

void EditMetaOptions(bool plotOptions) {
    // Edited on a copy, so that Cancel leaves the settings as they were.
    services::MetaOptions m = services::Settings().Meta;
    if (!(plotOptions ? EditPlotOptions(m) : EditCalculationOptions(m))) return;
    services::Settings().Meta = m;
    services::SetBusyCursor();
    services::SaveSettings();
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::meta

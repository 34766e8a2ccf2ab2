// confidence_options.cpp: AskConfidenceLevel, the Analysis Options window and the list fillers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/confidence_options.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <cmath>

#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/program_state.h"
#include "services/settings.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;
namespace rt = korvane::platform::runtime;

namespace {

// The list entry the confidence prompt remembers between calls.
struct ConfidenceState {
    // An index into the prompt's list 80, 85, 90, 95, 99, not a level. Empty means nothing has
    // been answered yet; -1 means the last text matched no selected entry.
    std::optional<int> choice;
};

// The static lives inside the function, so it is built on first use, whatever the order in which
// the files' statics are set up.
ConfidenceState& confidenceState() {
    static ConfidenceState s;
    return s;
}

// An entry's position is its slot number: entry 0 is Chk(0), the entries marked ^ are Opt(1) to
// Opt(5), and the last is Chk(6). AnalysisOptionsDialog addresses the controls by these numbers,
// so a change of order here must be made there too.
const QString kAnalysisOptionItems = QStringLiteral(
    "Use a default CI|^Default 95% CI|^Default 99% CI|^Default 90% CI|^Default 85% CI|"
    "^Default 80% CI|Select data by group identifier");

QString NumberText(double v, const QString& format) {
    return format.isEmpty() ? rt::FormatGeneral(v) : rt::FormatNumber(v, format);
}

}  // namespace

void ResetConfidenceChoice() { confidenceState().choice.reset(); }

void ResetState() { ResetConfidenceChoice(); }

namespace {
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);
}  // namespace

std::optional<double> AskConfidenceLevel() {
    const int32_t stored = services::Settings().DefaultConfidence;
    if (stored >= 1) {
        const double level = stored / 100.0;
        // A stored 90 gives 0.9. A stored 100 or 150 gives 1.0 or 1.5, outside the open range, and
        // falls back to 0.95 without a prompt.
        return (level > 0.0 && level < 1.0) ? level : 0.95;
    }
    for (;;) {
        OptForm& form = TheOptForm();
        form.Label(1)->setText(QString());
        form.Label(0)->setText(QStringLiteral("Confidence (%)"));
        QComboBox* sel = form.Sel(0);
        sel->clear();
        sel->addItems({QStringLiteral("80"), QStringLiteral("85"), QStringLiteral("90"),
                       QStringLiteral("95"), QStringLiteral("99")});
        // Index 3 is "95", the choice offered until an answer has been given.
        sel->setCurrentIndex(confidenceState().choice.value_or(3));
        if (!RunOptionsDialog(QString(), QStringLiteral("Select confidence interval"),
                              kConfidenceHelpContext))
            return std::nullopt;
        OptForm& answered = TheOptForm();
        const double percent = ParseNumberInput(answered.Sel(0)->currentText());
        // Remembered before the range check, so a refused answer counts too. Typing 97.5 returns
        // 0.975 but stores -1, and the next prompt opens with no entry selected.
        confidenceState().choice = ListIndexOf(answered.Sel(0));
        // A level of 0 or 100 (or a text that is no number) would give limits of no width or
        // of infinite width; refuse it and ask again.
        if (percent > 0.0 && percent < 100.0) return percent / 100.0;
        dlg::ClearBusyCursor();
        dlg::ShowCenteredMessage(kConfidenceRangeError, dlg::kExclamation | dlg::kHelpButton,
                                 std::nullopt, std::nullopt, kConfidenceHelpContext);
    }
}

bool AnalysisOptionsDialog() {
    // This refers to the live settings. Nothing is written through it until the dialog has
    // returned True, which is how Cancel leaves them as they were.
    services::ProgramSettings& s = services::Settings();
    OptForm& form = TheOptForm();
    form.Label(1)->setText(QString());
    if (s.DefaultConfidence <= 0) {
        form.Chk(0)->setChecked(false);
        form.Opt(1)->setChecked(true);
    } else {
        form.Chk(0)->setChecked(true);
        // Slot 1 is the 95% button. It also stands for a stored level that has no button: 97 shows
        // as 95%, and OK then stores 95.
        int slot = 1;
        switch (s.DefaultConfidence) {
            case 80:
                slot = 5;
                break;
            case 85:
                slot = 4;
                break;
            case 90:
                slot = 3;
                break;
            case 99:
                slot = 2;
                break;
            default:
                break;
        }
        form.Opt(slot)->setChecked(true);
    }
    form.Chk(6)->setChecked(s.UseGroupID);
    form.Label(0)->setText(QStringLiteral("Decimal places for statistics"));
    form.Label(1)->setText(QStringLiteral("Decimal places for P values"));
    // The index is the value less the first entry: 6 decimal places select index 4 of the list 2
    // to 12. A setting outside the list shows an empty box.
    FillNumberList(form.Sel(0), 2, 12, 1, QString(), s.DecimalPlaces - 2, true);
    FillNumberList(form.Sel(1), 3, 7, 1, QString(), s.DecimalPlacesP - 3, true);
    if (!RunOptionsDialog(kAnalysisOptionItems, QStringLiteral("Analysis Options"), std::nullopt,
                          dlg::MainWindow()))
        return false;

    OptForm& f = TheOptForm();
    // The level buttons count only while the check box is ticked. The 0 stored otherwise makes
    // AskConfidenceLevel prompt, since it uses a stored level only from 1 up.
    if (!f.Chk(0)->isChecked()) {
        s.DefaultConfidence = 0;
    } else if (f.Opt(2)->isChecked()) {
        s.DefaultConfidence = 99;
    } else if (f.Opt(3)->isChecked()) {
        s.DefaultConfidence = 90;
    } else if (f.Opt(4)->isChecked()) {
        s.DefaultConfidence = 85;
    } else if (f.Opt(5)->isChecked()) {
        s.DefaultConfidence = 80;
    } else {
        s.DefaultConfidence = 95;
    }
    s.UseGroupID = f.Chk(6)->isChecked();
    s.DecimalPlaces = ParseLongInput(f.Sel(0)->currentText());
    s.DecimalPlacesP = ParseLongInput(f.Sel(1)->currentText());
    // The boxes are editable, so a number outside the list can be typed. It is replaced, not moved
    // to the nearest limit: 20 becomes 6 here, and 8 places for P values become 3 below.
    if (s.DecimalPlaces < 2 || s.DecimalPlaces > 12) {
        QApplication::beep();
        s.DecimalPlaces = 6;
    }
    if (s.DecimalPlacesP < 3 || s.DecimalPlacesP > 7) {
        QApplication::beep();
        s.DecimalPlacesP = 3;
    }
    // Saved after the two range checks, so the replaced values are the ones that are kept.
    services::SaveSettings();
    return true;
}

QStringList NumberListItems(double from, double to, double step, const QString& format) {
    QStringList out;
    if (step == 0.0 || !std::isfinite(step) || !std::isfinite(from) || !std::isfinite(to))
        return out;
    // The span is counted in steps: 90 to 99 by 1 gives 9, hence 10 entries. From 0 to 1 by 0.3 it
    // is 3.33, so 4 entries end at 0.9. A step that leads away from the end value makes the span
    // negative and the list empty.
    const double span = (to - from) / step;
    if (span < 0.0) return out;
    // A little slack, so an end value that the binary steps miss by rounding still counts
    // (0.01 to 0.09 by 0.01 has nine entries).
    const double count = std::floor(span + 1e-9 * std::max(1.0, span)) + 1.0;
    for (double k = 0; k < count; ++k) out << NumberText(from + k * step, format);
    return out;
}

void FillNumberList(QComboBox* list, double from, double to, double step, const QString& format,
                    int32_t listIndex, bool clearFirst) {
    if (list == nullptr) return;
    if (clearFirst) list->clear();
    list->addItems(NumberListItems(from, to, step, format));
    if (listIndex >= 0 && listIndex < list->count()) {
        list->setCurrentIndex(listIndex);
    } else {
        // With no valid index both the selection and the text are cleared, so no text of an
        // earlier fill stays in the box.
        list->setCurrentIndex(-1);
        list->setEditText(QString());
    }
}

void FillNumberList(QListWidget* list, double from, double to, double step, const QString& format,
                    int32_t listIndex, bool clearFirst) {
    if (list == nullptr) return;
    if (clearFirst) list->clear();
    list->addItems(NumberListItems(from, to, step, format));
    list->setCurrentRow(listIndex >= 0 && listIndex < list->count() ? listIndex : -1);
}

// Entry 5 counted from 90 is 95.
void FillConfidenceList(QComboBox* list) { FillNumberList(list, 90, 99, 1, QString(), 5, true); }
void FillConfidenceList(QListWidget* list) { FillNumberList(list, 90, 99, 1, QString(), 5, true); }

}  // namespace korvane::launch

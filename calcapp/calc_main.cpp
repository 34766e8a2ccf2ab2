// calc_main.cpp: the calculator program's services and start-up.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcapp/calc_main.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "numeric/expression_evaluator.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::calcapp {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

// Joins the shared instructions with CR LF line ends; the empty string before last leaves a blank
// line between them and the closing sentence, which differs between the two checks below.
QString RegionalLines(const QString& last) {
    return QStringList{
        QStringLiteral("Please adjust your system's settings for 'Decimal symbol' and 'Digit "
                       "grouping symbol'"),
        QStringLiteral("so that they are the same under the 'Numeric' tab as they are under the "
                       "'Currency' tab"),
        QStringLiteral("in 'Regional Options' in Windows 'Control Pannel'."), QString(), last}
        .join(QStringLiteral("\r\n"));
}

// A stored text that is not a number counts as 0; whole numbers halve to the even neighbour.
int32_t StoredWhole(const QString& text) {
    // Both conversions can come back empty: a failed CDbl gives 0 here, and so does a number CLng
    // cannot turn into a whole one.
    const auto v = rt::CDbl(text);
    return v ? rt::CLng(*v).value_or(0) : 0;
}

// Along one axis: the stored place when it fits on the screen, else centred.
void FitAxis(int32_t& start, int32_t& length, int32_t currentLength, int32_t screen,
             bool keepSize) {
    // The fit is judged with the stored length, and a window that exactly touches the far edge
    // still fits. On a screen of 15000, start 12000 with length 6000 ends at 18000 and falls
    // through to centring.
    if (screen >= start + length && start >= 0) return;
    // With keepSize the window is not resized afterwards, so centring has to use the length it
    // really has. Otherwise only a length larger than the screen changes, to half the screen:
    // 20000 on 15000 becomes 7500.
    if (keepSize)
        length = currentLength;
    else if (screen < length)
        length = screen / 2;
    // Start 12000 with length 6000 on a screen of 15000 becomes 7500 - 3000 = 4500.
    start = int32_t(std::nearbyint(screen / 2.0 - length / 2.0));
}

}  // namespace

QString CalculatorIniFile() {
    return rt::DefaultSettingsFolder() + QStringLiteral("/KorvaneCalculator/Korvane.ini");
}

QString ReadCalculatorIniKey(const QString& section, const QString& key, const QString& def) {
    return platform::profile::ReadProfileString(CalculatorIniFile(), section, key, def);
}

void WriteCalculatorIniKey(const QString& section, const QString& key, const QString& value) {
    // The folder may not exist before the first save; mkpath makes it with its missing parents and
    // also succeeds when it is already there.
    QDir().mkpath(rt::DefaultSettingsFolder() + QStringLiteral("/KorvaneCalculator"));
    platform::profile::WriteProfileString(CalculatorIniFile(), section, key, value);
}

QRect FitStoredPlacement(const QRect& stored, const QRect& current, QSize screen, bool keepSize) {
    int32_t top = stored.y(), left = stored.x(), width = stored.width(), height = stored.height();
    // FitAxis changes its first two arguments in place, and each axis is judged alone: a window
    // too low for the screen is centred vertically but keeps its stored left edge.
    FitAxis(top, height, current.height(), screen.height(), keepSize);
    FitAxis(left, width, current.width(), screen.width(), keepSize);
    return {left, top, width, height};
}

namespace {

// Where the window's frame stands, and the window's own size: its frame is known only once it
// is shown, after the restore, so a restored window comes back at the size it was saved with.
QRect PlaceTwips(const QWidget* form) {
    const QRect frame = dlg::FrameTwips(form);
    return {frame.topLeft(), QSize(int(std::nearbyint(dlg::PixelsToTwips(form->width()))),
                                   int(std::nearbyint(dlg::PixelsToTwips(form->height()))))};
}

}  // namespace

void RestoreFormPlacement(QWidget* form, bool keepSize) {
    if (form == nullptr) return;
    const QString section = form->objectName();
    // The current placement is the default for each missing key, so a form with nothing saved yet
    // is tested for fit where it stands now.
    const QRect current = PlaceTwips(form);
    auto read = [&](const char* key, int32_t now) {
        return StoredWhole(
            ReadCalculatorIniKey(section, QString::fromLatin1(key), QString::number(now)));
    };
    const QRect stored(read("Left", current.x()), read("Top", current.y()),
                       read("Width", current.width()), read("Height", current.height()));
    const QRect place = FitStoredPlacement(stored, current, dlg::ScreenSizeTwips(), keepSize);
    form->move(dlg::TwipsToPixels(place.x()), dlg::TwipsToPixels(place.y()));
    // With keepSize the form is only moved, and the width and height worked out above are dropped.
    if (!keepSize)
        form->resize(dlg::TwipsToPixels(place.width()), dlg::TwipsToPixels(place.height()));
}

void SaveFormPlacement(QWidget* form) {
    if (form == nullptr) return;
    const QString section = form->objectName();
    const QRect r = PlaceTwips(form);
    // Written as the text of a single-precision number, read back as a whole number.
    auto put = [&](const char* key, int32_t v) {
        // QString::number keeps six significant digits by default, so 12345 is written unchanged,
        // while 1234567 would become 1.23457e+06.
        WriteCalculatorIniKey(section, QString::fromLatin1(key), QString::number(float(v)));
    };
    put("Top", r.y());
    put("Left", r.x());
    put("Width", r.width());
    put("Height", r.height());
}

void CopyTextToClipboard(const QString& text) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    // Handles pending events before returning, so other handlers of the program can run inside
    // this call.
    QApplication::processEvents();
}

// Override cursors form a stack, and one restore removes only the top one; the loop empties it,
// and does nothing when none is set.
void ClearBusyCursor() {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

void FocusCurrentDocument() {}

// False only reports the mismatch after the warning; unlike the start-up check, nothing is closed
// here.
bool CheckRegionalSettings(QWidget* owner) {
    rt::RefreshDecimalSymbol();
    if (!rt::DecimalSymbolsDiffer()) return true;
    dlg::ShowCenteredMessage(
        RegionalLines(
            QStringLiteral("Korvane will not properly run until you make these changes.")),
        dlg::kStyleOkExclamation, QStringLiteral("Regional Settings Need Updating"), std::nullopt,
        calculator::kCalculatorHelpContext, owner);
    return false;
}

bool StartupRegionalCheck(QWidget* owner) {
    rt::SetDecimalSymbol(rt::GetDecimalSymbol());
    if (!rt::DecimalSymbolsDiffer()) return true;
    dlg::ShowCenteredMessage(RegionalLines(QStringLiteral(
                                 "Korvane Calculator will not run until you make these changes.")),
                             dlg::kCritical, QStringLiteral("Regional Settings Need Updating"),
                             std::nullopt, calculator::kCalculatorHelpContext, owner);
    return false;
}

// The services are built before the window that will own their messages exists, so they take the
// address of a pointer and read it at each check. That pointer variable must outlive the services;
// a null address or a null pointer gives a message without an owner.
calculator::CalculatorServices CalculatorProgramServices(QWidget** owner) {
    calculator::CalculatorServices s;
    s.restorePlacement = RestoreFormPlacement;
    s.savePlacement = SaveFormPlacement;
    s.clearBusyCursor = ClearBusyCursor;
    s.focusCurrentDocument = FocusCurrentDocument;
    s.sink = CopyTextToClipboard;
    s.checkRegionalSettings = [owner] { return CheckRegionalSettings(owner ? *owner : nullptr); };
    s.evaluator = numeric::CalculatorParameters();
    // Set after the assignment above, which replaces the whole evaluator and would overwrite it.
    s.evaluator.fullPrecision = true;
    return s;
}

calculator::CalculatorWindow* StartCalculatorProgram() {
    QApplication::setApplicationName(kCalculatorTitle);
    // The help content is the program folder's help/, as the main program's (its default).
    QDir::setCurrent(rt::ProgramFolder());
    // Static because the regional check keeps this variable's address and uses it after this
    // function has returned.
    static QWidget* owner = nullptr;
    auto* window = new calculator::CalculatorWindow(CalculatorProgramServices(&owner));
    owner = window;
    window->setProperty("Tag", QString());
    RestoreFormPlacement(window, true);
    // The window is not shown yet, so it can be deleted directly; owner is cleared with it so that
    // it does not point at a deleted window.
    if (!StartupRegionalCheck(window)) {
        delete window;
        owner = nullptr;
        return nullptr;
    }
    return window;
}

}  // namespace korvane::calcapp

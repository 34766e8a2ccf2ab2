// report_defaults.cpp: the report page defaults dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_defaults.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/page_room.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"
#include "reporteditor/page_setup.h"
#include "reporteditor/printing.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "services/settings_file.h"

namespace korvane::report {

namespace {

namespace rt = platform::runtime;

// Edits the page margins and indents kept in the program's settings. The constructor fills seven
// boxes from those settings; Ok asks Problem first and, when it finds nothing, parses the boxes
// back into the same settings and saves them. Problem works in two stages, first each box by
// itself and then the lengths together against the paper, and the second stage relies on the first
// to stop at a box without a number. Values are kept in the unit the dialog names and turned into
// twips for the room checks alone.
QLineEdit* addBox(QFormLayout* form, const QString& label, const QString& name, float value) {
    auto* box = new QLineEdit(rt::FormatGeneral(double(value)));
    box->setObjectName(name);
    form->addRow(label, box);
    return box;
}

}  // namespace

// The lenient reading: text after the leading number is ignored, so "2.5 cm" gives 2.5. Where the
// regional symbol is a comma, "2,5" becomes "2.5" before Val sees it, since Val is given a point
// as the decimal mark.
float ParsePageLength(const QString& text) {
    QString t = text.trimmed();
    const QString symbol = rt::RegionalDecimalSymbol();
    if (symbol != QStringLiteral(".")) t.replace(symbol, QStringLiteral("."));
    return static_cast<float>(rt::Val(t));
}

// The strict reading, used to check a box: the whole text must be a number, so "2.5 cm" gives
// nullopt although ParsePageLength would take 2.5 from it.
std::optional<float> ReadPageLength(const QString& text) {
    QString t = text.trimmed();
    const QString symbol = rt::RegionalDecimalSymbol();
    if (symbol != QStringLiteral(".")) t.replace(symbol, QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value) || t.contains(u',')) return std::nullopt;
    // Going through ParsePageLength makes the checked value the same float that Ok will store.
    return ParsePageLength(text);
}

ReportDefaults::ReportDefaults(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Default Page Settings for Reports"));
    const services::ReportPageSettings& p = services::Settings().Page;
    auto* layout = new QVBoxLayout(this);
    auto* margins = new QGroupBox(QStringLiteral("Printer Margins"), this);
    auto* mf = new QFormLayout(margins);
    TopMargin = addBox(mf, QStringLiteral("Top:"), QStringLiteral("TopMargin"), p.PrintMarginTop);
    BottomMargin =
        addBox(mf, QStringLiteral("Bottom:"), QStringLiteral("BottomMargin"), p.PrintMarginBottom);
    LeftMargin =
        addBox(mf, QStringLiteral("Left:"), QStringLiteral("LeftMargin"), p.PrintMarginLeft);
    RightMargin =
        addBox(mf, QStringLiteral("Right:"), QStringLiteral("RightMargin"), p.PrintMarginRight);
    auto* indents = new QGroupBox(QStringLiteral("Page Indents"), this);
    auto* inf = new QFormLayout(indents);
    LeftIndent =
        addBox(inf, QStringLiteral("Left:"), QStringLiteral("LeftIndent"), p.PageIndentLeft);
    HangingIndent = addBox(inf, QStringLiteral("Hanging:"), QStringLiteral("HangingIndent"),
                           p.PageIndentHanging);
    RightIndent =
        addBox(inf, QStringLiteral("Right:"), QStringLiteral("RightIndent"), p.PageIndentRight);
    layout->addWidget(margins);
    layout->addWidget(indents);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("System measurement units used:"), this));
    // 1440 is the number of twips in an inch. Any other value is shown as centimetres, and Problem
    // makes the same test, so the label and the checks agree.
    units = new QLabel(services::MeasureUnitTwips() == 1440.0 ? QStringLiteral("INCHES")
                                                              : QStringLiteral("CENTIMETERS"),
                       this);
    units->setObjectName(QStringLiteral("units"));
    unitRow->addWidget(units);
    layout->addLayout(unitRow);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    // OK leads to Ok and not straight to accept, which lets a refusal keep the dialog open. Cancel
    // closes it without touching the settings.
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    platform::dialogs::WidenToTitle(this);
}

QString ReportDefaults::Problem() {
    const bool inches = services::MeasureUnitTwips() == 1440.0;
    const struct {
        QLineEdit* box;
        const char* name;
    } boxes[] = {{TopMargin, "Top margin"},    {BottomMargin, "Bottom margin"},
                 {LeftMargin, "Left margin"},  {RightMargin, "Right margin"},
                 {LeftIndent, "Left indent"},  {HangingIndent, "Hanging indent"},
                 {RightIndent, "Right indent"}};
    // The first box with a problem ends the check, so the user is told of one at a time, in the
    // order of the table above.
    for (const auto& b : boxes) {
        const std::optional<float> value = ReadPageLength(b.box->text());
        const QString problem = reporteditor::PageLengthProblem(
            QString::fromLatin1(b.name), b.box->text(),
            value ? std::optional<double>(*value) : std::nullopt, inches);
        if (!problem.isEmpty()) {
            b.box->setFocus();
            return problem;
        }
    }
    // The margins of a new report must leave it room for text, as its Page Setup asks, on the
    // paper a new report is laid out on.
    const double perUnit = inches ? 1440.0 : 567.0;
    // Dereferences the reading without testing it, so it may be called only after the loop above
    // has let the boxes through. In centimetres 2.5 gives 2.5 * 567 = 1417.5, which nearbyint
    // takes to the even 1418 in the default rounding mode. Clamping before the cast matters
    // because converting a double outside the range of int32_t is undefined.
    const auto twips = [perUnit](QLineEdit* box) {
        const double t = std::nearbyint(double(*ReadPageLength(box->text())) * perUnit);
        return static_cast<int32_t>(std::clamp(t, 0.0, 2147483647.0));
    };
    // Made without naming a printer, it stands for the system's default one, so the same margins
    // may pass on one machine and be refused on another.
    const QPrinter printer(QPrinter::HighResolution);
    const reporteditor::PrintPageMetrics metrics = reporteditor::ReadPageMetrics(printer);
    const QString room = reporteditor::PageRoomProblem(
        metrics, reporteditor::PageMargins{twips(LeftMargin), twips(RightMargin), twips(TopMargin),
                                           twips(BottomMargin), inches});
    if (!room.isEmpty()) {
        // The check covers all four margins together, so the focus goes to the left one whichever
        // pair takes up the room.
        LeftMargin->setFocus();
        return room;
    }
    // The indents by the same rule, within the margins: with less room a new report breaks
    // its words a letter or two a line.
    const int32_t textWidth = metrics.PaperWidth - twips(LeftMargin) - twips(RightMargin);
    const int32_t left = twips(LeftIndent), hanging = twips(HangingIndent);
    const QString indents =
        platform::dialogs::IndentRoomProblem(textWidth, left, hanging, twips(RightIndent), inches);
    // The focus goes to the larger of the two left-hand indents: left 720 and hanging 1440 picks
    // the hanging one, and equal values pick the left. The right indent does not get the focus
    // here, even when it takes up the most room.
    if (!indents.isEmpty()) (hanging > left ? HangingIndent : LeftIndent)->setFocus();
    return indents;
}

void ReportDefaults::Ok() {
    // No setting is changed before the boxes have passed, so a refusal leaves the old values
    // whole.
    if (const QString problem = Problem(); !problem.isEmpty()) {
        platform::dialogs::ShowCenteredMessage(
            problem, platform::dialogs::kExclamation | platform::dialogs::kOkOnly, windowTitle(),
            std::nullopt, std::nullopt, this);
        return;
    }
    // A reference to the live settings, not a copy: the assignments below change what the rest of
    // the program reads, and SaveSettings then has the new values to write. The lenient parser is
    // enough here because Problem has already read the same texts strictly.
    services::ReportPageSettings& p = services::Settings().Page;
    p.PrintMarginTop = ParsePageLength(TopMargin->text());
    p.PrintMarginBottom = ParsePageLength(BottomMargin->text());
    p.PrintMarginLeft = ParsePageLength(LeftMargin->text());
    p.PrintMarginRight = ParsePageLength(RightMargin->text());
    p.PageIndentLeft = ParsePageLength(LeftIndent->text());
    p.PageIndentHanging = ParsePageLength(HangingIndent->text());
    p.PageIndentRight = ParsePageLength(RightIndent->text());
    services::SaveSettings();
    accept();
}

void ShowReportDefaults(int32_t helpContext) {
    ReportDefaults dialog(platform::dialogs::MainWindow());
    // Without the item's own context, F1 opens the page on formatting a report.
    platform::help::GiveDialogHelp(&dialog, nullptr, helpContext > 0 ? helpContext : 21730);
    platform::dialogs::CenterFormOnParent(&dialog, platform::dialogs::MainWindow());
    platform::dialogs::ClearBusyCursor();
    // The result is not looked at: on OK the settings were already stored and saved inside Ok, and
    // the steps below are the same after Cancel.
    dialog.exec();
    services::FocusCurrentDocument();
    platform::dialogs::ClearBusyCursor();
}

}  // namespace korvane::report

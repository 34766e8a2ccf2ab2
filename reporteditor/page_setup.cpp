// page_setup.cpp: the page dialog and its margin conversions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/page_setup.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/vb_conversions.h"
#include "reporteditor/dialog_controls.h"
#include "reporteditor/paragraph_indents.h"

namespace korvane::reporteditor {

namespace {

std::function<void(PageDlg&)>& showHook() {
    static std::function<void(PageDlg&)> hook;
    return hook;
}

}  // namespace

QString MarginUnitCaption(bool inches) { return IndentUnitText(inches); }

std::optional<QString> FormatMargin(int32_t twips, bool inches, double twipsPerUnit) {
    if (twipsPerUnit == 0) return std::nullopt;
    return FormatUnits(twips / twipsPerUnit, inches);
}

std::optional<int32_t> ParseMargin(const QString& text, double twipsPerUnit) {
    const std::optional<double> value = platform::runtime::CDbl(text.trimmed());
    if (!value) return std::nullopt;
    return platform::runtime::CLng(*value * twipsPerUnit);
}

QString PageLengthProblem(const QString& boxName, const QString& text, std::optional<double> units,
                          bool inches) {
    if (!units) {
        const QString typed = text.trimmed();
        return typed.isEmpty()
                   ? QStringLiteral("The %1 must be a number: its box is empty.").arg(boxName)
                   : QStringLiteral("The %1 must be a number: \"%2\" is not one.")
                         .arg(boxName, typed);
    }
    if (*units < 0)
        return QStringLiteral("The %1 must be 0 or more, not %2 %3.")
            .arg(boxName, FormatUnits(*units, inches), IndentUnitText(inches));
    return QString();
}

QString PrinterLabelText(const QPrinter* printer) {
    if (printer == nullptr || printer->printerName().isEmpty())
        return QStringLiteral("Print to File (PDF)");
    const QString place = QPrinterInfo::printerInfo(printer->printerName()).location();
    return place.isEmpty() ? printer->printerName()
                           : printer->printerName() + QStringLiteral(" on ") + place;
}

PageDlg::PageDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowSystemMenuHint) {
    setWindowTitle(QStringLiteral("Page Setup"));
    setFixedSize(5055 / 15, 1890 / 15);
    // F1 opens the page on formatting a report.
    platform::help::GiveDialogHelp(this, nullptr, 21720);
    auto* frame = new QGroupBox(QStringLiteral("Margins"), this);
    frame->setGeometry(DialogRect(120, 600, 3615, 1155));
    const int boxLeft[4] = {540, 540, 2400, 2400}, boxTop[4] = {300, 720, 300, 720};
    const char* names[4] = {"Left", "Right", "Top", "Bottom"};
    const int labelLeft[4] = {225, 120, 2010, 1800}, labelWidth[4] = {270, 375, 285, 495};
    for (int i = 0; i < 4; ++i) {
        auto* name = new QLabel(QString::fromLatin1(names[i]), frame);
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setGeometry(DialogRect(labelLeft[i], boxTop[i] + 60, labelWidth[i], 195 + 30));
        margin[i] = new SelectAllLineEdit(frame);
        margin[i]->setGeometry(DialogRect(boxLeft[i], boxTop[i], 675, 285));
        Label1[i] = new QLabel(QStringLiteral("CM"), frame);
        Label1[i]->setGeometry(
            DialogRect(boxLeft[i] == 540 ? 1260 : 3120, boxTop[i] + 60, 240 + 150, 195 + 30));
    }
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setGeometry(DialogRect(3900, 120, 1035, 350));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setGeometry(DialogRect(3900, 540, 1035, 350));
    Command3 = new QPushButton(QStringLiteral("&Printer..."), this);
    Command3->setGeometry(DialogRect(3900, 960, 1035, 350));
    // Enter and Esc are not bound to OK and Cancel.
    OkButton->setAutoDefault(false);
    CancelButton->setAutoDefault(false);
    Command3->setAutoDefault(false);
    auto* printerCaption = new QLabel(QStringLiteral("Printer:"), this);
    printerCaption->setGeometry(DialogRect(180, 60, 495 + 150, 195 + 30));
    pName = new QLabel(QStringLiteral("printer"), this);
    pName->setGeometry(DialogRect(180, 300, 3555, 195 + 30));
    // The unit captions are fitted at their widest, "inch".
    for (QLabel* unit : Label1) unit->setText(MarginUnitCaption(true));
    FitTwipLayoutToCaptions(this);
    for (QLabel* unit : Label1) unit->setText(QStringLiteral("CM"));
    setTabOrder(Command3, CancelButton);
    setTabOrder(CancelButton, OkButton);
    setTabOrder(OkButton, margin[0]);
    for (int i = 0; i < 3; ++i) setTabOrder(margin[i], margin[i + 1]);
    connect(OkButton, &QPushButton::clicked, this, [this] {
        if (marginProblem) {
            if (const QString problem = marginProblem(); !problem.isEmpty()) {
                platform::dialogs::ShowCenteredMessage(
                    problem, platform::dialogs::kExclamation | platform::dialogs::kOkOnly,
                    QStringLiteral("Page Setup"), std::nullopt, std::nullopt, this);
                return;
            }
        }
        Tag = QStringLiteral("finish");
        hide();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("cancel");
        hide();
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        if (choosePrinter && choosePrinter()) RefreshPrinterLabel();
    });
}

void PageDlg::SetShowHook(std::function<void(PageDlg&)> hook) { showHook() = std::move(hook); }

void PageDlg::RefreshPrinterLabel() {
    if (printerText) pName->setText(printerText());
}

void PageDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RefreshPrinterLabel();
}

void PageDlg::Run() {
    if (showHook()) {
        RefreshPrinterLabel();
        showHook()(*this);
        return;
    }
    exec();
}

}  // namespace korvane::reporteditor

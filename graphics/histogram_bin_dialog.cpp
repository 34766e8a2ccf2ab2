// histogram_bin_dialog.cpp: the histogram bin setup dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/histogram_bin_dialog.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "graphics/graph_option_rules.h"
#include "graphics/histogram_bins.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {

// Without a command's help context, F1 and Help open the page on histogram bin setup.
HistogramBinForm::HistogramBinForm() : GraphOptionDialog(nullptr, 150500) {
    setWindowTitle(QStringLiteral("Histogram Bin Setup"));
    DataMax = new QLabel(this);
    DataMin = new QLabel(this);
    Bins = new QLineEdit(this);
    MidMin = new QLineEdit(this);
    MidInt = new QLineEdit(this);
    ResetFull = new QPushButton(QStringLiteral("&Auto Bins"), this);
    ResetPartial = new QPushButton(QStringLiteral("&Auto Mid-pts"), this);
    Manual = new QPushButton(QStringLiteral("&Manual Reset"), this);
    List1 = new QPlainTextEdit(this);
    List1->setReadOnly(true);
    // Without wrapping, each bin stays on one line and its tab-separated columns line up.
    List1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops every 57 dialog units (a quarter of the average character width each).
    List1->setTabStopDistance(57.0 * QFontMetrics(List1->font()).averageCharWidth() / 4.0);
    btn_ok = new QPushButton(QStringLiteral("&OK"), this);
    btn_ok->setDefault(true);
    btn_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btn_help = new QPushButton(QStringLiteral("&Help"), this);

    auto* grid = new QGridLayout;
    const std::pair<const char*, QWidget*> rows[] = {{"Data maximum:", DataMax},
                                                     {"Data minimum:", DataMin},
                                                     {"Number of bins:", Bins},
                                                     {"Minimum bin mid-point:", MidMin},
                                                     {"Bin mid-point interval:", MidInt}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), this), r, 0);
        // The row number advances only here, after the caption is placed, so a caption and its
        // widget share a row.
        grid->addWidget(w, r++, 1);
    }
    auto* resets = new QHBoxLayout;
    for (QPushButton* b : {ResetFull, ResetPartial, Manual}) resets->addWidget(b);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btn_ok, btn_cancel, btn_help}) buttons->addWidget(b);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(resets);
    outer->addWidget(new QLabel(QStringLiteral("Bin values:"), this));
    outer->addWidget(List1);
    outer->addLayout(buttons);

    connect(ResetFull, &QPushButton::clicked, this, [this] { Reset(true); });
    connect(ResetPartial, &QPushButton::clicked, this, [this] { Reset(false); });
    // Manual Reset previews the three boxes as typed and changes none of them; a refused interval
    // leaves the old preview standing.
    connect(Manual, &QPushButton::clicked, this, [this] {
        if (!IntervalAccepted()) return;
        setPreview(HistogramManualPreview(Bins->text(), MidMin->text(), MidInt->text()));
    });
    ConnectOkCancelHelp(btn_ok, QStringLiteral("OK"), btn_cancel, btn_help);
    // Reset dereferences both pointers, so they point at the form's own zeros until SetData
    // supplies a range.
    min_ = &ownMin_;
    max_ = &ownMax_;
}

// The pointers are kept, not the numbers behind them, so the caller's min and max must outlive the
// form's use of them. A null pointer falls back to the form's own member.
void HistogramBinForm::SetData(std::span<const double> values, double* min, double* max) {
    values_ = values;
    min_ = min ? min : &ownMin_;
    max_ = max ? max : &ownMax_;
}

void HistogramBinForm::Reset(bool full) {
    // The text of Bins counts only when full is false, and a 0 there still selects the automatic
    // rule. Any other number is held to 1 to 20: a typed 25 comes back in the box as 20.
    const HistogramSetup s = HistogramReset(values_, *min_, *max_, full, Bins->text());
    MidInt->setText(s.midIntText);
    MidMin->setText(s.midMinText);
    Bins->setText(s.binsText);
    setPreview(s.preview);
}

QStringList HistogramBinForm::Preview() const {
    const QString text = List1->toPlainText();
    // Splitting an empty text would give one empty line, so an empty preview is answered with an
    // empty list.
    return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

void HistogramBinForm::setPreview(const QStringList& lines) {
    List1->setPlainText(lines.join(u'\n'));
}

bool HistogramBinForm::IntervalAccepted() {
    // An empty text means that the interval is accepted; anything else is the message to show.
    const QString fault = BinIntervalFault(MidInt->text());
    if (fault.isEmpty()) return true;
    platform::dialogs::ShowCenteredMessage(fault, platform::dialogs::kStyleOkExclamation,
                                           windowTitle(), std::nullopt, std::nullopt, this);
    MidInt->setFocus();
    return false;
}

// OK applies the same test as Manual Reset. Only the interval is tested here, not the number of
// bins or the minimum mid-point.
bool HistogramBinForm::AcceptOk() { return IntervalAccepted(); }

// Going through the button runs the same handlers as a user's click; a disabled button would
// ignore it.
void HistogramBinForm::PressOk() { btn_ok->click(); }
void HistogramBinForm::PressCancel() { btn_cancel->click(); }
void HistogramBinForm::reject() { btn_cancel->click(); }

void HistogramBinForm::showEvent(QShowEvent* e) {
    GraphOptionDialog::showEvent(e);
    // Every showing starts from the automatic proposal.
    btn_ok->setFocus();
    // This overwrites all three boxes and the preview, so the data must be set before the form is
    // shown, and typed entries do not survive another showing.
    Reset(true);
}

// The form works on min and max themselves, so a range widened by Reset stays widened even after
// Cancel. The other three results are written only after OK.
bool ShowHistogramBinSetup(std::span<const double> values, double& min, double& max, int32_t& bins,
                           double& interval, double& minMid) {
    namespace rt = platform::runtime;
    OwnedDialog<HistogramBinForm> form;
    HistogramBinForm& f = *form.get();
    platform::dialogs::WidenToTitle(&f);
    f.resize(std::max(f.width(), f.minimumWidth()), f.height());
    // Centering follows the resizing because the position depends on the final width.
    platform::dialogs::CenterFormOnParent(&f, nullptr);
    f.SetData(values, &min, &max);
    f.DataMin->setText(rt::CStr(min));
    f.DataMax->setText(rt::CStr(max));
    f.Bins->setText(QStringLiteral("0"));
    f.SetHelpContextID(platform::help::CurrentHelpContext());
    ShowGraphDialog(f);
    // This test must come before any further use of f, which is only a reference to the form that
    // OwnedDialog holds.
    if (!form) return false;
    if (rt::TextEquals(f.Tag(), QStringLiteral("Cancel"))) return false;
    // The results come from the text of the boxes, not from the last proposal, so typed entries
    // count even if Manual Reset was never pressed. The limit of 1 to 20 bins that Reset applies
    // is not applied here.
    bins = rt::ParseLongInput(f.Bins->text());
    interval = rt::ParseNumberInput(f.MidInt->text());
    minMid = rt::ParseNumberInput(f.MidMin->text());
    f.List1->clear();
    return true;
}

}  // namespace korvane::graphics

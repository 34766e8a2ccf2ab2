// summary_t_window.cpp: the summary-data t test form and its reading protocol.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/summary_t_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/standard_messages.h"
#include "launch/window_services.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "services/busy_state.h"

namespace korvane::analyses::describe {

namespace {

namespace dlg = platform::dialogs;

// Collects sizes, means and standard deviations for a t test in a dialog and returns them as
// SummaryTValues, or nothing on cancel or unusable input. RunSummaryTForm asks the confidence
// level, builds a new SummaryTForm, shows it through a replaceable service and then reads its
// boxes. The buttons pass nothing back but a tag: Press stores it and hides the form, and an empty
// tag counts as Cancel. OK first goes through InputFault, and RunSummaryTForm checks the parsed
// values again.
int Px(double twips) { return dlg::TwipsToPixels(twips); }

// Index 0 here belongs to Label1 and Text1: these arrays count from 0, while the accessors and
// object names count from 1.
const char* const kDesignCaptions[6] = {
    "Sample size:",   "Sample mean:",   "Sample standard deviation:",
    "Sample 2 size:", "Sample 2 mean:", "Sample 2 standard deviation:"};
const int kLabelRows[6] = {180, 555, 960, 1530, 1890, 2280};
const int kTextRows[6] = {156, 528, 912, 1464, 1848, 2232};

class InteractiveSummaryTForm final : public SummaryTFormService {
public:
    void Show(SummaryTForm& form) override {
        // Without a QApplication no widget can be shown, so the form is left untouched and its
        // empty tag makes RunSummaryTForm treat the run as cancelled.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
        form.exec();
    }
};

// The static is built on first use and handed out by reference, which lets SetSummaryTFormService
// replace it in place.
std::shared_ptr<SummaryTFormService>& service() {
    static std::shared_ptr<SummaryTFormService> s = std::make_shared<InteractiveSummaryTForm>();
    return s;
}

std::function<void()>& beep() {
    static std::function<void()> b = [] { QApplication::beep(); };
    return b;
}

}  // namespace

SummaryTForm::SummaryTForm() {
    setWindowTitle(QStringLiteral("Student's t Tests from Summary Data"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);
    // As wide as the title needs; the controls keep their places at the left.
    setFixedSize(std::max(Px(4200), platform::dialogs::TitleBarWidth(this)), Px(3270));
    for (int i = 0; i < 6; ++i) {
        // Each control gets the form as its parent, so Qt deletes it with the form; the member
        // arrays only keep pointers for access.
        auto* label = new QLabel(QString::fromLatin1(kDesignCaptions[i]), this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Right-aligned, ending at x 2610 left of the boxes.
        label->setGeometry(Px(60), Px(kLabelRows[i]), Px(2550), Px(255));
        labels_[size_t(i)] = label;
        auto* text = new QLineEdit(this);
        text->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        text->setGeometry(Px(2640), Px(kTextRows[i]), Px(1425), Px(300));
        text->setProperty("TabIndex", i);
        // The filter lets the form see key presses in the box before the box does, which
        // eventFilter needs to turn Enter into a move to the next control.
        text->installEventFilter(this);
        texts_[size_t(i)] = text;
    }
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setGeometry(Px(72), Px(2808), Px(1176), Px(396));
    ok_->setProperty("TabIndex", 6);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then click
    // one.
    ok_->setAutoDefault(false);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Command2"));
    cancel_->setGeometry(Px(1428), Px(2808), Px(1176), Px(396));
    cancel_->setProperty("TabIndex", 7);
    cancel_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // A value the test cannot take is named before the form closes, and its box is
        // offered for mending.
        const QString fault = InputFault();
        if (fault.isEmpty()) return Press(QStringLiteral("OK"));
        launch::ShowInvalidInputError(fault, this);
        // The box is found by looking for its quoted name in the message. InputFault stops at the
        // first bad box, and the loop likewise stops at the first match.
        for (int i = 1; i <= 6; ++i)
            if (fault.contains(BoxName(i))) {
                Text(i)->setFocus();
                Text(i)->selectAll();
                break;
            }
    });
    // Cancel skips InputFault, so half-filled or wrong boxes do not hold the form open.
    connect(cancel_, &QPushButton::clicked, this, [this] { Press(QStringLiteral("Cancel")); });
}

// The tag is set before hiding because hiding ends the exec loop, after which the caller reads the
// tag. Closing the window by its title bar does not come through here.
void SummaryTForm::Press(const QString& tag) {
    tag_ = tag;
    hide();
}

// The name is taken from the current label, so it follows the mode: "Sample 1 size:" loses its
// colon and gains quotes.
QString SummaryTForm::BoxName(int i) const {
    QString name = Label(i)->text();
    if (name.endsWith(u':')) name.chop(1);
    return QStringLiteral("\"%1\"").arg(name);
}

// Returns a sentence about the first unusable box, or an empty string. The means in boxes 2 and 5
// are not checked, as a mean may have any sign or be zero.
QString SummaryTForm::InputFault() const {
    const bool unpaired = mode_ == SummaryTMode::Unpaired;
    for (int i : {1, 3, 4, 6}) {
        // Boxes 4 and 6 are hidden outside the unpaired mode, so a fault in them could not be seen
        // or mended by the user.
        if (!unpaired && (i == 4 || i == 6)) continue;
        const QString text = Text(i)->text();
        const bool size = i == 1 || i == 4;
        const bool taken =
            size ? launch::ParseLongInput(text) >= 2 : launch::ParseNumberInput(text) > 0;
        if (!taken)
            return launch::ReasonSentence(
                launch::BoxHolding(BoxName(i), text),
                size ? QStringLiteral("a sample size must be a whole number of 2 or more")
                     : QStringLiteral("a standard deviation must be a number above 0"));
    }
    return {};
}

// Box 5 stays visible in both cases: it is the second sample's mean when unpaired and the
// population mean otherwise. Only boxes 4 and 6 come and go.
void SummaryTForm::SetMode(SummaryTMode mode) {
    mode_ = mode;
    const bool unpaired = mode == SummaryTMode::Unpaired;
    Label(1)->setText(unpaired ? QStringLiteral("Sample 1 size:") : QStringLiteral("Sample size:"));
    Label(2)->setText(unpaired ? QStringLiteral("Sample 1 mean:") : QStringLiteral("Sample mean:"));
    Label(3)->setText(unpaired ? QStringLiteral("Sample 1 standard deviation:")
                               : QStringLiteral("Sample standard deviation:"));
    Label(4)->setText(QStringLiteral("Sample 2 size:"));
    Label(5)->setText(unpaired ? QStringLiteral("Sample 2 mean:")
                               : QStringLiteral("Population mean:"));
    Label(6)->setText(QStringLiteral("Sample 2 standard deviation:"));
    for (int i : {4, 6}) {
        Label(i)->setVisible(unpaired);
        Text(i)->setVisible(unpaired);
    }
}

// Returning true swallows the key, so QDialog never gets the Enter it would use to press a default
// button. Other keys pass on to the base class.
bool SummaryTForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) != nullptr) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter moves on instead of closing the form.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            launch::FocusNextControl(this);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Painting means the form is on screen, so a busy pointer left from earlier work is cleared at
// that point.
void SummaryTForm::paintEvent(QPaintEvent* e) {
    services::ClearBusyCursor();
    QDialog::paintEvent(e);
}

// Stands in for the user: records the visible labels, fills the boxes from the next queued answer
// and clicks a button. The click runs the same handler as a real one, so a fault found on OK
// leaves the tag empty.
void ScriptedSummaryTForm::Show(SummaryTForm& form) {
    std::vector<QString> labels;
    // isHidden tells what SetMode hid explicitly. isVisible would be false for every label here,
    // since the form itself is not shown.
    for (int i = 1; i <= 6; ++i)
        if (!form.Label(i)->isHidden()) labels.push_back(form.Label(i)->text());
    shown_.push_back(labels);
    // With no answer left in the queue, ok stays false and the form is cancelled.
    Answer a;
    a.ok = false;
    if (!answers_.empty()) {
        a = std::move(answers_.front());
        answers_.pop_front();
    }
    for (int i = 1; i <= 6; ++i)
        if (!a.texts[size_t(i - 1)].isEmpty()) form.Text(i)->setText(a.texts[size_t(i - 1)]);
    (a.ok ? form.Command1() : form.Command2())->click();
}

// A null pointer brings back the interactive service, so service() always has something to call.
void SetSummaryTFormService(std::shared_ptr<SummaryTFormService> s) {
    service() = s ? std::move(s) : std::make_shared<InteractiveSummaryTForm>();
}

void SetSummaryTBeep(std::function<void()> b) {
    beep() = b ? std::move(b) : [] { QApplication::beep(); };
}

std::optional<SummaryTValues> RunSummaryTForm(SummaryTMode mode, int32_t helpContext) {
    const std::optional<double> conf = launch::AskConfidenceLevel();
    // A cancelled or non-positive confidence level ends the command before any form is built.
    if (!conf || *conf <= 0) return std::nullopt;
    // A fresh form per command: empty boxes and the design captions.
    auto form = std::make_unique<SummaryTForm>();
    dlg::CenterFormOnParent(form.get(), dlg::MainWindow());
    form->SetHelpContextID(helpContext);
    form->SetMode(mode);
    QCoreApplication::processEvents();
    // This copy of the shared pointer keeps the service alive through Show, even if it is replaced
    // meanwhile.
    const std::shared_ptr<SummaryTFormService> show = service();
    show->Show(*form);
    services::SetBusyCursor();
    const bool cancelled =
        form->Tag().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0 ||
        form->Tag().isEmpty();
    SummaryTValues v;
    v.confidence = *conf;
    v.n1 = launch::ParseLongInput(form->Text(1)->text());
    v.mean1 = launch::ParseNumberInput(form->Text(2)->text());
    v.sd1 = launch::ParseNumberInput(form->Text(3)->text());
    // Outside the unpaired mode n2 and sd2 keep their defaults, while mean2 is read below in
    // either case because box 5 then holds the population mean.
    if (mode == SummaryTMode::Unpaired) {
        v.n2 = launch::ParseLongInput(form->Text(4)->text());
        v.sd2 = launch::ParseNumberInput(form->Text(6)->text());
    }
    v.mean2 = launch::ParseNumberInput(form->Text(5)->text());
    // The boxes go with the form, so they have to be read before this.
    form.reset();
    if (mode == SummaryTMode::SingleSample) QCoreApplication::processEvents();
    services::FocusCurrentDocument();
    // A standard deviation must be positive: a negative one is a typing slip, not a spread.
    bool valid = !cancelled && v.n1 >= 2 && v.sd1 > 0;
    // The second sample counts only when unpaired; with n1 = 12, sd1 = 3 and n2 = 1 the input is
    // refused there, but accepted in the single-sample mode.
    if (mode == SummaryTMode::Unpaired) valid = valid && v.n2 >= 2 && v.sd2 > 0;
    if (!valid) {
        // On failure the busy pointer set after Show is taken back; on success it stays on when
        // the values are returned. The beep marks bad input only, not a cancel.
        services::ClearBusyCursor();
        if (!cancelled) beep()();
        return std::nullopt;
    }
    return v;
}

}  // namespace korvane::analyses::describe

// input_box.cpp: the input box window, AskValue and the scripted input.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/input_box.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::platform::dialogs {

namespace {

// Asks the user for one line of text through a replaceable service kept in one shared state.
// AskValue fills a request, hands it to the installed service and returns the text or
// kCancelAnswer, and AskWholeNumber repeats this until the text parses or the user cancels. The
// interactive service builds an InputBox, prepares it, runs it modally and reads its answer; the
// scripted one replies from its queue.
struct InputState {
    std::shared_ptr<InputService> service = std::make_shared<InteractiveInputService>();
};

InputState& State() {
    static InputState s;
    return s;
}

// Returns the service that was installed before. Null is replaced by a new interactive service, so
// State().service is never null and CurrentInputService can dereference it unchecked.
std::shared_ptr<InputService> Exchange(std::shared_ptr<InputService> next) {
    if (!next) next = std::make_shared<InteractiveInputService>();
    std::swap(State().service, next);
    return next;
}

QRect Twips(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

}  // namespace

InputBox::InputBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("InpFrm"));
    setWindowTitle(kProgramTitle);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    help_ = new QPushButton(QStringLiteral("&Help"), this);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    label_ = new QLabel(this);
    edit_ = new QLineEdit(this);
    ok_->setGeometry(Twips(1560, 120, 975, 375));
    help_->setGeometry(Twips(2640, 120, 975, 375));
    cancel_->setGeometry(Twips(3720, 120, 975, 375));
    label_->setGeometry(Twips(180, 600, 4515, 255));
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);  // "&" is shown, never taken for an access key
    edit_->setGeometry(Twips(120, 900, 4575, 285));
    ok_->setDefault(true);
    // With auto-default off, Help and Cancel do not take Enter from OK even while they have the
    // focus.
    help_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    setFixedSize(TwipsToPixels(4845), TwipsToPixels(1320));
    connect(ok_, &QPushButton::clicked, this, [this] {
        answer_ = edit_->text();
        accept();
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        answer_ = kCancelAnswer;
        // The base version is named because this class's own reject() only shows help and would
        // leave the box open.
        QDialog::reject();
    });
    connect(help_, &QPushButton::clicked, this, [this] { ShowHelp(); });
}

void InputBox::Prepare(const InputRequest& r) {
    if (!r.title.isEmpty()) setWindowTitle(r.title);
    // A title longer than the designed width widens the box: the buttons keep to its right
    // edge, the prompt and the edit box take the rest.
    const int designed = TwipsToPixels(4845);
    int wide = TitleBarWidth(this);
    if (const int widest = AvailableScreenArea(this).width(); widest > 0)
        wide = std::min(wide, widest);
    // Measured from the current width, so a repeated Prepare can also shrink the box. If the
    // designed width is 323 pixels and the title needs 400, a new box grows by 77; a short title
    // afterwards gives -77.
    const int grow = std::max(wide, designed) - width();
    if (grow != 0) {
        for (QPushButton* b : {ok_, help_, cancel_}) b->move(b->x() + grow, b->y());
        label_->resize(label_->width() + grow, label_->height());
        edit_->resize(edit_->width() + grow, edit_->height());
        setFixedSize(width() + grow, height());
    }
    label_->setText(r.prompt);
    // The height depends on the wrapping width, so this must follow the widening above. An empty
    // prompt still keeps one line of text height.
    const int labelHeight = label_->heightForWidth(label_->width());
    label_->resize(label_->width(), std::max(labelHeight, label_->fontMetrics().height()));
    helpContext_ = r.helpContext;
    edit_->setText(r.proposed);
    edit_->selectAll();
    edit_->setFocus();
    const int editTop = label_->y() + label_->height() + TwipsToPixels(60);
    edit_->move(edit_->x(), editTop);
    // The designed 550 twips below the edit box include the caption bar of the outer frame.
    const int clientHeight = editTop + edit_->height() + TwipsToPixels(550) - TwipsToPixels(420);
    setFixedSize(width(), clientHeight);
    // Only the OK handler replaces this with the typed text, so every other way out reads as a
    // refusal.
    answer_ = kCancelAnswer;
}

// QDialog sends Esc here; without a call to the base the dialog keeps running.
void InputBox::reject() { ShowHelp(); }

// The base closeEvent would go through reject(), which here only opens help, so the dialog is
// ended directly with done().
void InputBox::closeEvent(QCloseEvent* e) {
    answer_ = kCancelAnswer;
    done(QDialog::Rejected);
    e->accept();
}

void InputBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        // F1 uses the context given in the request, while Esc and the Help button use the context
        // current at that moment.
        help::ShowHelpForWindow(this, helpContext_);
        return;
    }
    QDialog::keyPressEvent(e);
}

void InputBox::paintEvent(QPaintEvent* e) {
    ClearBusyCursor();
    QDialog::paintEvent(e);
}

// Centring the box sets the busy pointer; the pointer is normal from the moment the box shows,
// not only once it has painted.
void InputBox::showEvent(QShowEvent* e) {
    ClearBusyCursor();
    QDialog::showEvent(e);
}

void InputBox::ShowHelp() { help::ShowHelpForWindow(this, help::CurrentHelpContext()); }

QString InteractiveInputService::Ask(const InputRequest& request) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return kCancelAnswer;
    // On the heap and watched: the owner may close while the box is up and take it along.
    QPointer<InputBox> box = new InputBox(request.owner.data());
    CenterFormOnParent(box, request.owner.data());
    box->Prepare(request);
    // Pending events can destroy the owner and the box with it, hence the check before exec() as
    // well as after.
    QApplication::processEvents();
    if (box.isNull()) return kCancelAnswer;
    box->exec();
    if (box.isNull()) return kCancelAnswer;
    const QString answer = box->Answer();
    delete box.data();
    return answer;
}

QString ScriptedInputService::Ask(const InputRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return request.proposed;
    QString a = answers_.front();
    answers_.pop_front();
    return a;
}

// The reference does not keep the service alive; it is valid only while that service stays
// installed or is held elsewhere.
InputService& CurrentInputService() { return *State().service; }
void SetInputService(std::shared_ptr<InputService> service) { Exchange(std::move(service)); }

ScopedScriptedInput::ScopedScriptedInput()
    : service_(std::make_shared<ScriptedInputService>()), previous_(Exchange(service_)) {}
// Scopes must end in reverse order of creation, or an older service is put back too early.
ScopedScriptedInput::~ScopedScriptedInput() { Exchange(previous_); }

QString AskValue(const QString& prompt, const QString& proposed, const QString& title,
                 std::optional<int32_t> helpContext, QWidget* owner) {
    const int pointer = ScreenPointer();
    ClearBusyCursor();
    InputRequest r;
    r.prompt = prompt;
    r.proposed = proposed;
    r.title = title.isEmpty() ? kProgramTitle : title;
    r.helpContext = helpContext.value_or(help::CurrentHelpContext());
    r.owner = owner;
    // Holding a copy keeps the service alive if it is replaced while Ask is running.
    const std::shared_ptr<InputService> service = State().service;
    const QString answer = service->Ask(r);
    SetScreenPointer(pointer);
    return answer;
}

std::optional<int32_t> ParseWholeNumberAnswer(const QString& answer, int32_t minimum,
                                              int32_t maximum) {
    const std::optional<double> v = runtime::CDbl(answer.trimmed());
    if (!v || !std::isfinite(*v)) return std::nullopt;
    const double n = std::nearbyint(*v);
    // The range is tested after rounding and before the cast, which would be undefined for a value
    // outside int32_t. From 1 to 10, 10.5 rounds to 10 and passes, while 0.5 rounds to 0 and is
    // refused.
    if (n < minimum || n > maximum) return std::nullopt;
    return int32_t(n);
}

std::optional<int32_t> AskWholeNumber(const QString& prompt, const QString& proposed,
                                      const QString& title, int32_t minimum, int32_t maximum,
                                      std::optional<int32_t> helpContext, QWidget* owner) {
    // Only a valid number or Cancel ends the loop, so minimum must not exceed maximum.
    for (;;) {
        const QString answer = AskValue(prompt, proposed, title, helpContext, owner);
        if (answer.compare(kCancelAnswer, Qt::CaseInsensitive) == 0) return std::nullopt;
        if (const std::optional<int32_t> n = ParseWholeNumberAnswer(answer, minimum, maximum))
            return n;
        // An empty title would count as a given caption, so the program title is filled in here.
        ShowCenteredMessage(
            QStringLiteral("Please enter a whole number from %1 to %2.").arg(minimum).arg(maximum),
            kStyleOkExclamation, title.isEmpty() ? kProgramTitle : title, std::nullopt, helpContext,
            owner);
    }
}

}  // namespace korvane::platform::dialogs

// message_box.cpp: the message service, its interactive box and its scripted form.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/message_box.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"

namespace korvane::platform::dialogs {

namespace {

struct MessageState {
    std::shared_ptr<MessageService> service = std::make_shared<InteractiveMessageService>();
    QPointer<QWidget> lastOwner;
};

// Beyond this a prompt is cut with an ellipsis: no one reads more in a message.
constexpr qsizetype kMostPromptCharacters = 20000;

MessageState& State() {
    static MessageState s;
    return s;
}

std::shared_ptr<MessageService> Exchange(std::shared_ptr<MessageService> next) {
    if (!next) next = std::make_shared<InteractiveMessageService>();
    std::swap(State().service, next);
    return next;
}

QString ButtonText(int32_t result) {
    switch (result) {
        case kResultOk:
            return QStringLiteral("OK");
        case kResultCancel:
            return QStringLiteral("Cancel");
        case kResultAbort:
            return QStringLiteral("&Abort");
        case kResultRetry:
            return QStringLiteral("&Retry");
        case kResultIgnore:
            return QStringLiteral("&Ignore");
        case kResultYes:
            return QStringLiteral("&Yes");
        case kResultNo:
            return QStringLiteral("&No");
        default:
            return QString();
    }
}

class MessageDialog final : public QDialog {
public:
    MessageDialog(const MessageRequest& r, QWidget* parent) : QDialog(parent), request_(r) {
        setWindowTitle(r.caption);
        escape_ = EscapeResult(r.style);
        Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
        if (escape_) flags |= Qt::WindowCloseButtonHint;
        if (r.style & kSystemModal) flags |= Qt::WindowStaysOnTopHint;
        setWindowFlags(flags);

        auto* top = new QHBoxLayout;
        const int icon = r.style & 0x70;
        QStyle::StandardPixmap pm = QStyle::SP_CustomBase;
        if (icon == kCritical) pm = QStyle::SP_MessageBoxCritical;
        if (icon == kQuestion) pm = QStyle::SP_MessageBoxQuestion;
        if (icon == kExclamation) pm = QStyle::SP_MessageBoxWarning;
        if (icon == kInformation) pm = QStyle::SP_MessageBoxInformation;
        if (pm != QStyle::SP_CustomBase) {
            auto* iconLabel = new QLabel;
            const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
            iconLabel->setPixmap(style()->standardIcon(pm, nullptr, this).pixmap(size, size));
            iconLabel->setAlignment(Qt::AlignTop);
            top->addWidget(iconLabel);
        }
        auto* text = new QLabel;
        text->setObjectName(QStringLiteral("prompt"));
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        top->addWidget(FittedPrompt(text, r.prompt), 1, Qt::AlignLeft | Qt::AlignTop);

        auto* buttons = new QDialogButtonBox;
        const std::vector<int32_t> results = ButtonResults(r.style);
        const int32_t def = DefaultResult(r.style);
        for (int32_t result : results) {
            auto* b = buttons->addButton(ButtonText(result), QDialogButtonBox::ActionRole);
            b->setProperty("korvaneResult", result);
            // Enter answers the default button wherever the focus stands: a focused button
            // that is not the default must not take Enter from it ("No" of a question whose
            // "Yes" replaces data).
            b->setAutoDefault(result == def);
            if (result == def) {
                b->setDefault(true);
                b->setFocus();
            }
            connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        }
        if (r.style & kHelpButton) {
            auto* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
            help->setAutoDefault(false);
            connect(help, &QPushButton::clicked, this, [this] { ShowHelp(); });
        }
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(top);
        layout->addWidget(buttons);
        // A short prompt under a long title: the box is as wide as the title needs.
        const QMargins m = layout->contentsMargins();
        const int titleWidth = std::min(TitleBarWidth(this), AvailableScreenArea(this).width());
        layout->addItem(new QSpacerItem(titleWidth - m.left() - m.right(), 0, QSizePolicy::Fixed,
                                        QSizePolicy::Fixed));
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    void reject() override {
        if (escape_) done(*escape_);
    }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        // Centre once the frame has its final size.
        if (QWidget* owner = request_.owner.data()) {
            move(CenteredBoxPosition(owner->window()->frameGeometry(), frameGeometry().size()));
        }
        // Over an owner near the screen's edge the box still stands wholly on the screen.
        KeepOnScreen(this);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_F1) {
            ShowHelp();
            return;
        }
        QDialog::keyPressEvent(e);
    }

private:
    // The prompt as the screen can show it: lines wrapped at a width the screen has room for,
    // a word too long for that width (a file path) cut in the middle with an ellipsis, and a
    // text taller than the screen leaves room for scrolled in a box, so the buttons stay on
    // the screen. Returns the widget to lay out: the label, or the box that scrolls it.
    QWidget* FittedPrompt(QLabel* label, const QString& prompt) {
        QString shown = prompt;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        shown.replace(u'\r', u'\n');
        if (shown.size() > kMostPromptCharacters)
            shown = shown.left(kMostPromptCharacters) + QChar(0x2026);
        const QRect screen = AvailableScreenArea(parentWidget());
        const QFontMetrics metrics(label->font());
        // About two thirds of the screen's width, but never narrower than a short line needs.
        const int widest = std::max(metrics.averageCharWidth() * 40,
                                    screen.width() * 2 / 3 - 6 * metrics.height());
        QStringList lines = shown.split(u'\n');
        int natural = 0;
        for (QString& line : lines) {
            QStringList words = line.split(u' ');
            for (QString& word : words)
                if (metrics.horizontalAdvance(word) > widest)
                    word = metrics.elidedText(word, Qt::ElideMiddle, widest);
            line = words.join(u' ');
            natural = std::max(natural, metrics.horizontalAdvance(line));
        }
        shown = lines.join(u'\n');
        label->setText(shown);
        const int width = std::min(natural + 1, widest);
        label->setWordWrap(true);
        const int height =
            metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap, shown).height();
        label->setFixedSize(width, height);
        // The title bar, the buttons and the frame take their share of the height.
        const int tallest = screen.height() - 12 * metrics.height();
        if (height <= tallest) return label;
        auto* area = new QScrollArea;
        area->setObjectName(QStringLiteral("promptArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidget(label);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(),
                           std::max(tallest, 4 * metrics.height()));
        return area;
    }

    void ShowHelp() {
        help::CurrentHelpService().ShowTopic(this, request_.helpFile, request_.helpContext);
    }

    MessageRequest request_;
    std::optional<int32_t> escape_;
};

// The program's window that has the keyboard: a modal dialog first, else the active window.
QWidget* ActiveProgramWindow() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return nullptr;
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

}  // namespace

std::vector<int32_t> ButtonResults(int32_t style) {
    switch (style & 0x7) {
        case kOkCancel:
            return {kResultOk, kResultCancel};
        case kAbortRetryIgnore:
            return {kResultAbort, kResultRetry, kResultIgnore};
        case kYesNoCancel:
            return {kResultYes, kResultNo, kResultCancel};
        case kYesNo:
            return {kResultYes, kResultNo};
        case kRetryCancel:
            return {kResultRetry, kResultCancel};
        default:
            return {kResultOk};
    }
}

int32_t DefaultResult(int32_t style) {
    const auto results = ButtonResults(style);
    const size_t index = static_cast<size_t>((style & 0x300) >> 8);
    return index < results.size() ? results[index] : results.front();
}

std::optional<int32_t> EscapeResult(int32_t style) {
    const auto results = ButtonResults(style);
    for (int32_t r : results)
        if (r == kResultCancel) return r;
    if (results.size() == 1) return results.front();
    return std::nullopt;
}

int32_t InteractiveMessageService::Show(const MessageRequest& request) {
    // Without a widget application there is nobody to ask: the default button answers.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return DefaultResult(request.style);
    QWidget* owner = request.owner.data();
    // On the heap and watched: the owner may close while the box is up and take it along.
    QPointer<MessageDialog> box = new MessageDialog(request, owner);
    box->adjustSize();
    if (owner != nullptr)
        box->move(
            CenteredBoxPosition(owner->window()->frameGeometry(), box->frameGeometry().size()));
    const int result = box->exec();
    if (box.isNull()) return EscapeResult(request.style).value_or(DefaultResult(request.style));
    delete box.data();
    return result;
}

int32_t ScriptedMessageService::Show(const MessageRequest& request) {
    shown_.push_back(request);
    if (answers_.empty()) return DefaultResult(request.style);
    const int32_t r = answers_.front();
    answers_.pop_front();
    return r;
}

MessageService& CurrentMessageService() { return *State().service; }
void SetMessageService(std::shared_ptr<MessageService> service) { Exchange(std::move(service)); }

ScopedScriptedMessages::ScopedScriptedMessages()
    : service_(std::make_shared<ScriptedMessageService>()), previous_(Exchange(service_)) {}
ScopedScriptedMessages::~ScopedScriptedMessages() { Exchange(previous_); }

int32_t ShowCenteredMessage(const QString& prompt, int32_t style,
                            const std::optional<QString>& caption,
                            const std::optional<QString>& helpFile,
                            std::optional<int32_t> helpContext, QWidget* owner) {
    auto& st = State();
    // A message stands over the window it is about: the one the user works in (a calculator
    // window, a dialog), not the main window, which would come to the front and hide it. An
    // owner that cannot be had keeps the previous message's owner.
    QWidget* chosen = owner != nullptr ? owner : ActiveProgramWindow();
    if (chosen == nullptr) chosen = MainWindow();
    if (chosen != nullptr) st.lastOwner = chosen;
    MessageRequest r;
    r.prompt = prompt;
    r.style = style;
    r.caption = caption.value_or(kProgramTitle);
    r.helpFile = helpFile.value_or(help::ApplicationHelpFile());
    r.helpContext = helpContext.value_or(help::CurrentHelpContext());
    r.owner = st.lastOwner;
    // Keep the service alive even if the call replaces it.
    const std::shared_ptr<MessageService> service = st.service;
    return service->Show(r);
}

}  // namespace korvane::platform::dialogs

// help_service.cpp: the help service slot, the help context and the recording service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/help_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVariant>

#include "platform/help/help_viewer.h"
#include "platform/runtime/app_folders.h"

namespace korvane::platform::help {

namespace {

class SilentHelpService final : public HelpService {
public:
    void ShowTopic(QWidget*, const QString&, int32_t) override {}
    void ShowIndex(QWidget*, const QString&) override {}
    void CloseAll() override {}
};

SilentHelpService& Silent() {
    static SilentHelpService s;
    return s;
}

struct HelpState {
    int32_t currentContext = 0;
    QString helpFile;
    std::shared_ptr<HelpService> service;  // made on first use
};

HelpState& State() {
    static HelpState s;
    return s;
}

std::shared_ptr<HelpService> Exchange(std::shared_ptr<HelpService> next) {
    std::swap(State().service, next);
    return next;
}

}  // namespace

int32_t CurrentHelpContext() { return State().currentContext; }
void SetCurrentHelpContext(int32_t context) { State().currentContext = context; }

QString ApplicationHelpFile() {
    if (!State().helpFile.isEmpty()) return State().helpFile;
    return runtime::ProgramFolder() + QStringLiteral("/help/contexts.map");
}

void SetApplicationHelpFile(const QString& path) { State().helpFile = path; }

HelpService& CurrentHelpService() {
    // The viewer needs a widget application; without one, help does nothing.
    if (!State().service) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
            State().service = std::make_shared<HelpViewerService>();
        else
            return Silent();  // not kept: the viewer is made once an application exists
    }
    return *State().service;
}
void SetHelpService(std::shared_ptr<HelpService> service) { Exchange(std::move(service)); }

void RecordingHelpService::ShowTopic(QWidget* owner, const QString& helpFile, int32_t context) {
    calls_.push_back({Kind::Topic, owner, owner, helpFile, context});
}

void RecordingHelpService::ShowIndex(QWidget* owner, const QString& helpFile) {
    calls_.push_back({Kind::Index, owner, owner, helpFile, 0});
}

void RecordingHelpService::CloseAll() {
    calls_.push_back({Kind::CloseAll, nullptr, nullptr, {}, 0});
}

ScopedHelpService::ScopedHelpService(std::shared_ptr<HelpService> service)
    : previous_(Exchange(std::move(service))) {}
ScopedHelpService::~ScopedHelpService() { Exchange(previous_); }

void ShowHelpForWindow(QWidget* owner, int32_t context) {
    CurrentHelpService().ShowTopic(owner, ApplicationHelpFile(), context);
}

void InstallHelpKey(QWidget* window, int32_t context) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, context] { ShowHelpForWindow(window, context); });
}

void GiveDialogHelp(QWidget* dialog, QDialogButtonBox* buttons, int32_t context) {
    if (dialog == nullptr || context <= 0) return;
    dialog->setProperty("HelpContextID", context);
    if (buttons != nullptr) {
        QPushButton* help = buttons->button(QDialogButtonBox::Help);
        if (help == nullptr) help = buttons->addButton(QDialogButtonBox::Help);
        help->setAutoDefault(false);
        QObject::connect(help, &QPushButton::clicked, dialog,
                         [dialog, context] { ShowHelpForWindow(dialog, context); });
    }
    InstallHelpKey(dialog, context);
}

namespace {

// The Help button of a dialog, where it has one: the Help role of a button box, or a push
// button captioned "Help".
QAbstractButton* HelpButton(QWidget* window) {
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::HelpRole && b->isVisible() &&
                b->isEnabled())
                return b;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        QString caption = b->text();
        caption.remove(u'&');
        if (caption.trimmed().compare(QStringLiteral("Help"), Qt::CaseInsensitive) == 0 &&
            b->isVisible() && b->isEnabled())
            return b;
    }
    return nullptr;
}

// Sees every F1 first: delivers it once more as Qt would, from the control that has the
// keyboard up to its window, and when none of them took it, shows the help of the nearest
// help context: a control's, the window's Help button, the window's. A dialog is also given,
// as it is shown, the help context of the command that opened it, where it has none of its
// own: F1 there opens that command's page.
class HelpKeyFallback final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            adoptCommandContext(watched);
            return false;
        }
        if (event->type() != QEvent::KeyPress || event == delivering_) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (control == nullptr) return false;
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                       key->isAutoRepeat(), key->count());
        const QPointer<QWidget> alive(control);
        QEvent* const outer = delivering_;
        delivering_ = &copy;
        QCoreApplication::sendEvent(control, &copy);
        delivering_ = outer;
        // Taken by a control or window with F1 of its own, or the control went with it.
        if (copy.isAccepted() || alive.isNull()) return true;
        // A control's own context first, then the window's Help button (which knows the
        // dialog's page), then the window's context.
        QWidget* const window = alive->window();
        for (QWidget* w = alive.data(); w != nullptr && w != window; w = w->parentWidget()) {
            const int32_t context = w->property("HelpContextID").toInt();
            if (context > 0) {
                ShowHelpForWindow(window, context);
                return true;
            }
        }
        if (QAbstractButton* help = HelpButton(window)) {
            help->click();
            return true;
        }
        if (const int32_t context = window->property("HelpContextID").toInt(); context > 0)
            ShowHelpForWindow(window, context);
        return true;
    }

private:
    static void adoptCommandContext(QObject* watched) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog == nullptr || !dialog->isWindow() || CurrentHelpContext() <= 0) return;
        if (dialog->property("HelpContextID").toInt() > 0) return;
        // The standard dialogs of the platform (files, printing) are the command's too, and so
        // is a Help button that reads the dialog's context.
        dialog->setProperty("HelpContextID", CurrentHelpContext());
    }

    QEvent* delivering_ = nullptr;
};

}  // namespace

void InstallHelpKeyFallback() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    // One filter for the application, which owns it: a later application gets its own.
    static QPointer<HelpKeyFallback> installed;
    if (installed && installed->parent() == app) return;
    installed = new HelpKeyFallback(app);
    app->installEventFilter(installed);
}

}  // namespace korvane::platform::help

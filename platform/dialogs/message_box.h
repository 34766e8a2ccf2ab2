// message_box.h: the one message service: style words, results, ShowCenteredMessage, and the
// interactive and scripted forms behind it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace korvane::platform::dialogs {

// Style word parts (button set + icon + default button + modality + help).
inline constexpr int32_t kOkOnly = 0;
inline constexpr int32_t kOkCancel = 1;
inline constexpr int32_t kAbortRetryIgnore = 2;
inline constexpr int32_t kYesNoCancel = 3;
inline constexpr int32_t kYesNo = 4;
inline constexpr int32_t kRetryCancel = 5;
inline constexpr int32_t kCritical = 16;
inline constexpr int32_t kQuestion = 32;
inline constexpr int32_t kExclamation = 48;
inline constexpr int32_t kInformation = 64;
inline constexpr int32_t kDefaultButton2 = 256;
inline constexpr int32_t kDefaultButton3 = 512;
inline constexpr int32_t kDefaultButton4 = 768;
inline constexpr int32_t kSystemModal = 4096;
inline constexpr int32_t kHelpButton = 16384;

// The words the program uses most.
inline constexpr int32_t kStyleOkExclamation = 48;
inline constexpr int32_t kStyleYesNoCancelQuestion = 35;
inline constexpr int32_t kStyleYesNoQuestionNoDefault = 292;
inline constexpr int32_t kStyleYesNoCancelQuestionHelp = 16419;

// Results.
inline constexpr int32_t kResultOk = 1;
inline constexpr int32_t kResultCancel = 2;
inline constexpr int32_t kResultAbort = 3;
inline constexpr int32_t kResultRetry = 4;
inline constexpr int32_t kResultIgnore = 5;
inline constexpr int32_t kResultYes = 6;
inline constexpr int32_t kResultNo = 7;

// The results of a style word's buttons, in order, and the one its default button gives.
std::vector<int32_t> ButtonResults(int32_t style);
int32_t DefaultResult(int32_t style);
// The result of Esc or the close box: Cancel where there is one, OK for an OK-only box,
// nothing (the box stays) otherwise.
std::optional<int32_t> EscapeResult(int32_t style);

// One message as shown, with every default filled in.
struct MessageRequest {
    QString prompt;
    int32_t style = 0;
    QString caption;
    QString helpFile;
    int32_t helpContext = 0;
    QPointer<QWidget> owner;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual int32_t Show(const MessageRequest& request) = 0;
};

// The standard box of the platform, centred on its owner, Help calling the help service.
class InteractiveMessageService final : public MessageService {
public:
    int32_t Show(const MessageRequest& request) override;
};

// For tests: answers from a queue; with the queue empty, the default button's result.
// Every request shown is recorded.
class ScriptedMessageService final : public MessageService {
public:
    int32_t Show(const MessageRequest& request) override;
    void Queue(int32_t result) { answers_.push_back(result); }
    const std::vector<MessageRequest>& Shown() const { return shown_; }
    size_t PendingAnswers() const { return answers_.size(); }
    void ClearShown() { shown_.clear(); }

private:
    std::deque<int32_t> answers_;
    std::vector<MessageRequest> shown_;
};

MessageService& CurrentMessageService();
// nullptr goes back to the interactive service.
void SetMessageService(std::shared_ptr<MessageService> service);

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedMessages {
public:
    ScopedScriptedMessages();
    ~ScopedScriptedMessages();
    ScopedScriptedMessages(const ScopedScriptedMessages&) = delete;
    ScopedScriptedMessages& operator=(const ScopedScriptedMessages&) = delete;
    ScriptedMessageService& operator*() { return *service_; }
    ScriptedMessageService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedMessageService> service_;
    std::shared_ptr<MessageService> previous_;
};

// The message service of the program: caption defaults to "Korvane", help file to the
// application's, help context to CurrentHelpContext, owner to the program's active window
// (its modal dialog first), else the main window. Returns the
// button pressed (1 OK ... 7 No).
int32_t ShowCenteredMessage(const QString& prompt, int32_t style,
                            const std::optional<QString>& caption = std::nullopt,
                            const std::optional<QString>& helpFile = std::nullopt,
                            std::optional<int32_t> helpContext = std::nullopt,
                            QWidget* owner = nullptr);

}  // namespace korvane::platform::dialogs

// input_box.h: AskValue, one line of text from the user, with an interactive box and a
// scripted form.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane::platform::dialogs {

// What every caller tests for: the user refused.
inline const QString kCancelAnswer = QStringLiteral("~~Cancel");

struct InputRequest {
    QString prompt;
    QString proposed;
    QString title;  // the caption shown ("Korvane" when the caller gave none)
    int32_t helpContext = 0;
    QPointer<QWidget> owner;
};

class InputService {
public:
    virtual ~InputService() = default;
    // The confirmed text (possibly empty) or kCancelAnswer.
    virtual QString Ask(const InputRequest& request) = 0;
};

class InteractiveInputService final : public InputService {
public:
    QString Ask(const InputRequest& request) override;
};

// For tests: answers from a queue (kCancelAnswer for a refusal); with the queue empty, the
// proposed text as if OK was pressed. Every request is recorded.
class ScriptedInputService final : public InputService {
public:
    QString Ask(const InputRequest& request) override;
    void Queue(const QString& answer) { answers_.push_back(answer); }
    const std::vector<InputRequest>& Shown() const { return shown_; }

private:
    std::deque<QString> answers_;
    std::vector<InputRequest> shown_;
};

InputService& CurrentInputService();
void SetInputService(std::shared_ptr<InputService> service);

class ScopedScriptedInput {
public:
    ScopedScriptedInput();
    ~ScopedScriptedInput();
    ScopedScriptedInput(const ScopedScriptedInput&) = delete;
    ScopedScriptedInput& operator=(const ScopedScriptedInput&) = delete;
    ScriptedInputService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedInputService> service_;
    std::shared_ptr<InputService> previous_;
};

// The input box window: prompt label, edit box, OK (Enter), Help (Esc) and Cancel. Closing
// it any other way than OK answers kCancelAnswer. Sizes follow its designed twips.
class InputBox final : public QDialog {
    Q_OBJECT
public:
    explicit InputBox(QWidget* owner = nullptr);
    void Prepare(const InputRequest& request);
    QString Answer() const { return answer_; }
    QLabel* PromptLabel() const { return label_; }
    QLineEdit* Edit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* HelpButton() const { return help_; }
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override;  // Esc: help, the box stays open

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void ShowHelp();
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* help_;
    QPushButton* cancel_;
    QString answer_ = kCancelAnswer;
    int32_t helpContext_ = 0;
};

// Asks for one line of text: the prompt shown in full, the proposed text selected, title as
// the caption (empty keeps "Korvane"), helpContext defaulting to CurrentHelpContext, the box
// centred over owner (or the main window). Returns the text after OK or "~~Cancel". The
// screen pointer is normal while the box is up and restored afterwards.
QString AskValue(const QString& prompt, const QString& proposed, const QString& title,
                 std::optional<int32_t> helpContext = std::nullopt, QWidget* owner = nullptr);

// The whole number a typed answer stands for: a number, rounded halves to even, from minimum
// to maximum; nullopt for any other text.
std::optional<int32_t> ParseWholeNumberAnswer(const QString& answer, int32_t minimum,
                                              int32_t maximum);

// Asks through AskValue until the answer is such a whole number; any other answer gets a
// message saying what is needed, and the prompt comes back with the proposed text. nullopt
// after Cancel.
std::optional<int32_t> AskWholeNumber(const QString& prompt, const QString& proposed,
                                      const QString& title, int32_t minimum, int32_t maximum,
                                      std::optional<int32_t> helpContext = std::nullopt,
                                      QWidget* owner = nullptr);

}  // namespace korvane::platform::dialogs

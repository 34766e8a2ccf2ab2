// summary_t_window.h: SummT, the form "Student's t Tests from Summary Data", its unpaired and
// single-sample modes, and the protocol that reads a checked set of summary values from it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvane::analyses::describe {

enum class SummaryTMode { Unpaired, SingleSample };

class SummaryTForm final : public QDialog {
    Q_OBJECT
public:
    SummaryTForm();

    // Controls by their number, 1 to 6.
    QLabel* Label(int i) const { return labels_.at(size_t(i - 1)); }
    QLineEdit* Text(int i) const { return texts_.at(size_t(i - 1)); }
    QPushButton* Command1() const { return ok_; }
    QPushButton* Command2() const { return cancel_; }

    // "OK" or "Cancel" once a button closed the form; empty before.
    QString Tag() const { return tag_; }
    void SetMode(SummaryTMode mode);
    // The first box the test cannot take, named with what it holds and its rule; empty when
    // every box is taken.
    QString InputFault() const;
    int32_t HelpContextID() const { return helpContext_; }
    void SetHelpContextID(int32_t context) {
        helpContext_ = context;
        setProperty("HelpContextID", context);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void Press(const QString& tag);
    QString BoxName(int i) const;  // "\"Sample 1 size\"", from its label
    std::array<QLabel*, 6> labels_{};
    std::array<QLineEdit*, 6> texts_{};
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
    int32_t helpContext_ = 0;
    SummaryTMode mode_ = SummaryTMode::SingleSample;
};

// Shows the prepared form modally until a button hides it.
class SummaryTFormService {
public:
    virtual ~SummaryTFormService() = default;
    virtual void Show(SummaryTForm& form) = 0;
};

// For tests: each show records the visible labels, types the queued texts into boxes 1 to 6
// (an empty entry leaves a box as it is) and presses OK or Cancel; no answer presses Cancel.
class ScriptedSummaryTForm final : public SummaryTFormService {
public:
    struct Answer {
        std::array<QString, 6> texts;
        bool ok = true;
    };
    void Show(SummaryTForm& form) override;
    void Queue(Answer answer) { answers_.push_back(std::move(answer)); }
    // The captions of the visible labels, per show.
    const std::vector<std::vector<QString>>& Shown() const { return shown_; }

private:
    std::deque<Answer> answers_;
    std::vector<std::vector<QString>> shown_;
};

// nullptr goes back to the interactive form.
void SetSummaryTFormService(std::shared_ptr<SummaryTFormService> service);
// The warning sound of refused input; tests count it.
void SetSummaryTBeep(std::function<void()> beep);

// What the form gave: the confidence fraction and the samples' values (size, mean, sd; the
// single-sample mode's population mean in mean2).
struct SummaryTValues {
    double confidence = 0;
    int32_t n1 = 0;
    double mean1 = 0;
    double sd1 = 0;
    int32_t n2 = 0;
    double mean2 = 0;
    double sd2 = 0;
};

// The confidence prompt, the form and the checks. Empty when the prompt or the form was
// cancelled, or when a size is below 2 or a standard deviation not above 0 (a beep).
std::optional<SummaryTValues> RunSummaryTForm(SummaryTMode mode, int32_t helpContext);

}  // namespace korvane::analyses::describe

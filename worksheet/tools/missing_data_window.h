// missing_data_window.h: Clear Missing Data, with its dialog of the row matching and the
// user's own missing number and text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::worksheet::tools {

void RunClearMissingData(int32_t helpContext);

// "Clear Missing Data". OK hides it with an empty Tag; Cancel and the close box with
// "Cancel", keeping the choices for the next showing.
class ClearMissForm final : public QDialog {
    Q_OBJECT
public:
    explicit ClearMissForm(QWidget* owner = nullptr);
    QGroupBox* matching() const { return matching_; }
    QRadioButton* matchOpt() const { return match_; }
    QRadioButton* noMatchOpt() const { return noMatch_; }
    QLineEdit* userNumber() const { return number_; }
    QLineEdit* userText() const { return text_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QString Tag() const { return tag_; }
    void setHelpContext(int32_t context) { help_ = context; }

    void reject() override;

private:
    QGroupBox* matching_;
    QRadioButton* match_;
    QRadioButton* noMatch_;
    QLineEdit* number_;
    QLineEdit* text_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QString tag_;
    int32_t help_ = 0;
};

}  // namespace korvane::worksheet::tools

// dummy_variables_window.h: Dummy Variables: one indicator column per category of a column,
// the category chosen in the dialog left out as the reference.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

namespace korvane::worksheet::tools {

void RunDummyVariables();

// "Dummy (indicator) variable generation": the explanation and the list of categories, then
// "<none>". OK hides it with an empty Tag; Cancel and Esc with "Cancel".
class DummyForm final : public QDialog {
    Q_OBJECT
public:
    explicit DummyForm(QWidget* owner = nullptr);
    QLabel* text() const { return text_; }
    QListWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QString Tag() const { return tag_; }
    void setHelpContext(int32_t context) { help_ = context; }

    void reject() override;

private:
    QLabel* text_;
    QListWidget* list_;
    QPushButton* ok_;
    QString tag_;
    int32_t help_ = 0;
};

}  // namespace korvane::worksheet::tools

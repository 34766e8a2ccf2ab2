// glm_launch_window.h: the logistic and Poisson front ends: the options form, the selection of
// the response, weights and predictor columns, and the regression window in mode "Logistic" or
// "Poisson".
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace korvane::analyses::glm {

// The "Logistic Regression Options" form; its Tag says how it was closed ("OK", "Cancel").
class LogisticOptionsForm final : public QDialog {
    Q_OBJECT
public:
    LogisticOptionsForm();
    QRadioButton* Response(int i) const { return i == 0 ? grouped_ : individual_; }
    QLineEdit* Accuracy() const { return accuracy_; }
    QCheckBox* Intercept() const { return intercept_; }
    QCheckBox* Weights() const { return weights_; }
    QString Tag() const { return tag_; }
    int32_t HelpContextID() const { return helpContext_; }
    // Its Help button and F1 open the topic.
    void SetHelpContextID(int32_t context) {
        helpContext_ = context;
        setProperty("HelpContextID", context);
    }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Close(const QString& tag);
    QRadioButton* grouped_ = nullptr;
    QRadioButton* individual_ = nullptr;
    QLineEdit* accuracy_ = nullptr;
    QCheckBox* intercept_ = nullptr;
    QCheckBox* weights_ = nullptr;
    QString tag_;
    int32_t helpContext_ = 0;
};

// The form is loaded once and keeps the user's choices for every later run.
LogisticOptionsForm& TheLogisticOptionsForm();

void LaunchLogisticRegression(int32_t helpContext);
void LaunchPoissonRegression(int32_t helpContext);

}  // namespace korvane::analyses::glm

// goodness_of_fit_window.h: Analysis > Non-parametric > Chi-Square Goodness of Fit, with the
// ChiGF window in which the expected frequencies and the degrees of freedom are set.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

class QLineEdit;
class QListWidget;
class QRadioButton;

namespace korvane::analyses::tables {

class ChiGF final : public QDialog {
    Q_OBJECT
public:
    explicit ChiGF(QWidget* parent = nullptr);
    // Shows the categories; expected is read back after OK.
    void Load(const std::vector<double>& value, const std::vector<double>& observed,
              const std::vector<double>& expected, double n);
    std::vector<double> Expected() const { return expected_; }
    QString DegreesOfFreedomText() const;
    // "OK" or "Cancel"; the close box counts as Cancel.
    QString Tag() const { return tag_; }

    QListWidget* List1() const { return list1_; }
    QLineEdit* Text1() const { return text1_; }
    QLineEdit* Text2() const { return text2_; }
    QRadioButton* Option2() const { return option2_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowSelected();
    void Enter();
    QListWidget* list1_;
    QLineEdit *text1_, *text2_;
    QRadioButton *option1_, *option2_;
    std::vector<double> value_, observed_, expected_;
    double n_ = 0;
    int row_ = 0;
    QString tag_ = QStringLiteral("Cancel");
};

// Why the text of the degrees-of-freedom box is refused (not a whole number of 1 or more);
// empty when it is taken.
QString DegreesOfFreedomFault(const QString& text);

void RunChiSquareGoodnessOfFit(int32_t helpContext);

}  // namespace korvane::analyses::tables

// roc_cutoff_window.h: the ROC cut-off calculator: a modal window on one series showing the
// classification table, sensitivity, specificity and predictive values at a cut-off that the
// user steps (spin buttons or the arrow keys, repeating on a 25 ms timer while held) or types
// and confirms with Enter; and RocReport, which opens it and reads the accepted figures back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/roc_cutoff.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace korvane::graphics {

// One of the two small spin buttons: pressed while the mouse is down on it.
class CutoffSpinButton final : public QWidget {
    Q_OBJECT
public:
    CutoffSpinButton(bool up, QWidget* parent);
    bool isDown() const { return down_; }
    void setDown(bool down);

signals:
    void pressed();
    void released();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool up_;
    bool down_ = false;
};

class Cutfrm final : public QDialog {
    Q_OBJECT
public:
    explicit Cutfrm(QWidget* parent = nullptr);

    std::array<QLabel*, 10> Label1{};  // captions; Label1[0] "cut-off" and the rule's sign
    std::array<QLabel*, 7> l1{};       // a, b, c, d, sensitivity, specificity, their sum
    QLabel* lblppv;
    QLabel* lblnpv;
    QLineEdit* cut;
    CutoffSpinButton* bup;
    CutoffSpinButton* bdn;
    QPushButton* Command1;  // "&OK"
    QPushButton* Reset;
    QLabel* Label2;  // the weighting line
    QTimer* t1;

    // Sets a value box; the sum box follows the sensitivity and specificity boxes.
    void SetBox(QLabel* box, const QString& text);
    // One timer step: the working cut-off moves by the step and the figures are recounted.
    void TimerTick();
    double WorkingCutoff() const { return working_; }
    double BaseStep() const { return baseStep_; }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Escape: the window has no Cancel, so it stays open.
    void reject() override {}

private:
    void activate();
    void press(double direction);
    void release();
    void recount(double cutoff);
    void resetFigures();

    bool activated_ = false;
    double working_ = 0;
    double baseStep_ = 0;
    double step_ = 0;
    double lastComputed_ = 0;
    double opening_ = 0;
    std::array<double, 8> saved_{};  // a, b, c, d, sensitivity, specificity, ppv, npv
};

// Opens the calculator on series `series` of the two value arrays ([series][1..n]) with the
// figures at the optimum, shows it modally over the main window and, when it closes (OK or its
// close box), hands back the cut-off and the figures it shows, read from their texts (so with
// the display's rounding).
void RocReport(int32_t series, int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
               double& specificity, double& cutoff, int32_t nNegative, int32_t nPositive,
               const std::vector<std::vector<double>>& negatives,
               const std::vector<std::vector<double>>& positives, double weighting, CutoffRule rule,
               const QString& captionSuffix);
// The same on one series' values held from 0, without the arrays of every series.
void RocReport(int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
               double& specificity, double& cutoff, const std::vector<double>& negatives,
               const std::vector<double>& positives, double weighting, CutoffRule rule,
               const QString& captionSuffix);

}  // namespace korvane::graphics

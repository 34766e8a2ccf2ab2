// distribution_window.h: the "Probability Distributions" window (form `pdf`): the layout of
// each distribution, the field and button handlers over the distribution table, and the log
// of saved results that goes to a report when the window closes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <array>

#include "calculator/distribution_computation.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvane::calculator {

class DistributionWindow final : public QDialog {
    Q_OBJECT
public:
    explicit DistributionWindow(QWidget* parent = nullptr);
    ~DistributionWindow() override;

    // The saved lines as they go into the report's "gr" field, each followed by "\par ".
    const QString& ResultsLog() const { return resultsLog_; }
    const QString& LastResultLine() const { return lastResultLine_; }
    // Index of the distribution shown; -1 before the first activation.
    int DistributionIndex() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Layout(int index);
    // leaving: the box is being left for another; the focus stays where the user put it.
    void DoubleClick(QLineEdit* field, bool leaving = false);
    void Enter(QLineEdit* field);
    void Calculate();
    void ConfidenceLimit(bool lower);
    void SaveLine();
    // Calculates from the box the user typed last among those that hold text: the value (the
    // mean for the Poisson distribution) forward, a probability inverse.
    void Compute();
    QLineEdit* Source() const;
    void RunForward();
    // After a calculation whose result reads "error": names the parameter box and its range.
    void NameParameterFault(bool inverse);
    void InverseFrom(QLineEdit* field);
    void RunInverse(QLineEdit* source, const TailPair& tails, ProbabilityField field,
                    bool solveCount);
    // Boxes the calculation rewrote hold results from then on, the source excepted.
    void MarkResults(const DistributionFields& before, const QLineEdit* source);
    // The parameter labels of the distribution, as the layout sets them.
    void ShowParameterLabels();
    int FieldIndex(const QObject* field) const;
    void MarkTyped(QLineEdit* field);
    DistributionFields ReadFields() const;
    void WriteFields(const DistributionFields& f);
    QString LabelTag() const;
    // The log to a report, once, whatever closes the window.
    void QueryUnload();

    std::array<QRadioButton*, kDistributionCount> test_{};
    QLineEdit *edpdf_, *eddf_, *eddf2_, *edlp_, *edup_, *ed2p_;
    QLabel *lbpdf_, *lbdf_, *lbdf2_, *lblp_, *lbup_, *lb2p_, *labelCl_;
    QPushButton *calc_, *save_, *help_, *close_, *ucl_, *lcl_;
    QComboBox* comboCl_;
    bool pFieldsEnabled_ = true;
    bool suppressExitRecalc_ = false;
    bool activated_ = false;
    bool unloaded_ = false;
    // When the user last typed into each of the six boxes (0: never, or since rewritten with
    // a result), in the order edpdf, eddf, eddf2, edlp, edup, ed2p.
    std::array<quint64, 6> typedAt_{};
    // What the user typed there: an inverse that shows the tail its answer reaches (Kendall,
    // Spearman, a Poisson count) keeps solving for the probability asked for.
    std::array<QString, 6> typedText_{};
    quint64 typingClock_ = 0;
    QString resultsLog_;
    QString lastResultLine_;
    QString shownFault_;  // the parameter fault last named, so that one slip is named once
};

// The window as the launcher makes it.
QDialog* MakeDistributionWindow();

}  // namespace korvane::calculator

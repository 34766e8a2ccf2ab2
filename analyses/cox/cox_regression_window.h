// cox_regression_window.h: the Cox regression command: its data selection, the options
// dialog, the fit, and the results window with its five further analyses.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "analyses/cox/cox_model_computation.h"
#include "analyses/cox/cox_model_state.h"
#include "analyses/frame/result_box_window.h"

// Collects the settings of a Cox fit in one dialog and shows the finished fit in a results window.
// The dialog keeps its entry widgets and gives the settings out as numbers through Tolerance and
// SplittingRatio. The results window works on a model it only refers to, and the index of the
// chosen radio button, 0 to 4, selects the further analysis.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvane::analyses::cox {

// The fit options: accuracy, splitting ratio, centring.
class CoxOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    CoxOptionsDialog();
    QLineEdit* Accuracy() const { return acc_; }
    QComboBox* Strata() const { return strata_; }
    QCheckBox* Centre() const { return centre_; }
    QString Tag() const { return tag_; }

    double Tolerance() const;
    double SplittingRatio() const;  // -1 for "no split"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* acc_ = nullptr;
    QComboBox* strata_ = nullptr;
    QCheckBox* centre_ = nullptr;
    QString tag_;
};

class CoxRegressionWindow final : public ResultBoxWindow {
    Q_OBJECT
public:
    explicit CoxRegressionWindow(const CoxModelState& model);

    // Bounds-checked by at(): an index outside 0 to 4 throws std::out_of_range, a negative one
    // too, because the cast turns it into a huge number.
    QRadioButton* Choice(int i) const { return choices_.at(size_t(i)); }
    QComboBox* SubGroups() const { return bgroup_; }
    QLabel* SubGroupLabel() const { return bgroupLabel_; }
    QCheckBox* Ticks() const { return ticopt_; }
    QCheckBox* Markers() const { return optmarker_; }
    QComboBox* Confidence() const { return conf_; }
    QLabel* ConfidenceLabel() const { return confLabel_; }
    const CoxModelState& Model() const { return model_; }

    void WriteCoxMainReport();
    // The index of the chosen further analysis, 0 to 4.
    int32_t SelectedAnalysis() const;
    void ChoiceClicked(int32_t index);

protected:
    void RunCalculation() override;
    void FirstActivation() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A reference, not a copy, so the model given to the constructor must outlive this window.
    const CoxModelState& model_;
    QGroupBox* frame_ = nullptr;
    // The braces start all five pointers as null until the buttons are assigned.
    std::array<QRadioButton*, 5> choices_{};
    QLabel* bgroupLabel_ = nullptr;
    QComboBox* bgroup_ = nullptr;
    QCheckBox* ticopt_ = nullptr;
    QCheckBox* optmarker_ = nullptr;
    QComboBox* conf_ = nullptr;
    QLabel* confLabel_ = nullptr;
};

void RunCoxRegression(int32_t helpContext);

}  // namespace korvane::analyses::cox

// regression_window.h: the "Regression and Correlation" window: its modes, the option frames
// of each mode, the value entry, the Calculate dispatch as a table and the fit each mode keeps.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "analyses/frame/result_box_window.h"
#include "analyses/regression/glm_model_state.h"
#include "analyses/regression/linear_model_computation.h"
#include "analyses/regression/principal_components_computation.h"
#include "analyses/regression/probit_computation.h"
#include "analyses/regression/simple_regression_computation.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;
class QRadioButton;

namespace korvane::analyses::regression {

class RegressionWindow;

// The record a mode keeps from its base analysis until the window closes.
using RegressionModel = std::variant<std::monostate, SimpleRegressionFit, LinearModelFit,
                                     PrincipalComponentsResult, GlmModelState, ProbitFit>;

// Where the focus goes after an option ran.
enum class AfterOption { Unchanged, Value, Out };

// What an option's panel shows: the list in Conf.
enum class ConfList { None, Confidence, Degree };

// One row of the dispatch: the option of a mode's menu, the panel its click lays out and
// what Calculate runs for it.
struct RegressionOption {
    const char* mode;  // the window's Tag
    const char* menu;  // the option array
    int32_t index;
    const char* caption;
    void (*run)(RegressionWindow& window);  // null: Calculate does nothing
    AfterOption then;
    bool built = true;  // false: the option is offered disabled
    // The panel.
    const char* label1 = "";      // two lines split at "|"
    int32_t label2Entry = -1;     // column record whose title Label2 shows, -1 none
    const char* label2Text = "";  // Label2's text when label2Entry is -1
    bool value = false;           // Value(0) shown and focused
    ConfList conf = ConfList::None;
    const char* conflab = nullptr;  // null keeps Conflab's caption
    const char* calc = nullptr;     // CalcBtn's caption, null unchanged
};
const std::vector<RegressionOption>& RegressionOptions();

// One mode: its frame and the base analysis of activation and Clear Results.
struct RegressionMode {
    const char* tag;
    const char* frame;  // caption of the frame brought to the front
    const char* menu;   // the option array shown first
    int32_t firstOption;
    void (*activate)(RegressionWindow& window);  // runs at activation (null: the base analysis)
    void (*base)(RegressionWindow& window);      // the base analysis (null: none)
};
const std::vector<RegressionMode>& RegressionModes();

class RegressionWindow final : public ResultBoxWindow {
    Q_OBJECT
public:
    RegressionWindow();

    QLineEdit* Value(int i = 0) const { return i == 0 ? value_ : nullptr; }
    QLabel* Label1() const { return label1_; }
    QLabel* Label2() const { return label2_; }
    QComboBox* Conf() const { return conf_; }
    QLabel* Conflab() const { return conflab_; }
    QGroupBox* Saves() const { return saves_; }
    QListWidget* List2() const { return list2_; }
    QListWidget* List1() const { return list1_; }
    QRadioButton* Opt(int i) const { return opt_.at(size_t(i)); }
    QPushButton* Stp() const { return stp_; }
    // Set by the Stop button; a long search clears it first and polls it.
    bool& StopRequested() { return stopRequested_; }
    // The design columns (as first prepared) of an applied subset: Clear Results refits it.
    std::vector<int32_t>& AppliedSubset() { return appliedSubset_; }
    // The default of each prediction line, as its text reads back (mode Multi).
    const std::vector<double>& PredictionDefaults() const { return predictionDefaults_; }
    QCheckBox* Check1(int i) const { return check1_.at(size_t(i)); }
    // The option buttons of an array ("Sel_Simple", "Sel_SimpleCI", "Sel_Multi", "Sel_Poly").
    QRadioButton* Option(const QString& menu, int32_t index) const;
    QGroupBox* Frame(const QString& menu) const;
    // The array Calculate acts on, and its selected button (-1 when none).
    QString CurrentMenu() const;
    int32_t SelectedOption(const QString& menu) const;
    const RegressionMode* Mode() const;

    // Lays out the option's panel as its click does; the first activation and the menu
    // changes call it too.
    void ClickOption(const QString& menu, int32_t index);

    RegressionModel& Model() { return model_; }
    template <class T>
    T* ModelAs() {
        return std::get_if<T>(&model_);
    }
    // The data row (from 1) of each packed pair, as the launcher left them.
    std::vector<int32_t>& PairRows() { return pairRows_; }
    // The constants a and b of the linearised curve (mode Lin).
    std::array<double, 2>& LinearisedConstants() { return linearConstants_; }
    // The degree of the last "Change degree" (mode Poly).
    int32_t& PolynomialDegree() { return degree_; }
    void EnableAllPolynomialOptions();

    // Clear Results: an empty box and the base analysis again.
    void ClearResults();
    // The launcher's choice of an intercept (mode Multi).
    bool& FitIntercept() { return intercept_; }

protected:
    void RunCalculation() override;
    void FirstActivation() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QGroupBox* AddFrame(const char* menu, const char* caption, std::vector<const char*> options);
    void BuildPredictionList();
    void BuildLogisticPredictionList();
    void ValueChanged();

    QLineEdit* value_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* conf_ = nullptr;
    QLabel* conflab_ = nullptr;
    QGroupBox* saves_ = nullptr;
    QListWidget* list2_ = nullptr;
    QListWidget* list1_ = nullptr;
    std::array<QRadioButton*, 2> opt_{};
    QPushButton* stp_ = nullptr;
    bool stopRequested_ = false;
    std::vector<int32_t> appliedSubset_;
    std::vector<double> predictionDefaults_;
    bool listPickInProgress_ = false;
    std::array<QCheckBox*, 3> check1_{};
    struct OptionFrame {
        QString menu;
        QGroupBox* frame = nullptr;
        std::vector<QRadioButton*> buttons;
    };
    std::vector<OptionFrame> frames_;
    RegressionModel model_;
    std::vector<int32_t> pairRows_;
    int32_t degree_ = 2;
    bool intercept_ = true;
    std::array<double, 2> linearConstants_{};
    QString simpleMenuTag_;  // "ci" while the confidence-interval menu is in front
};

}  // namespace korvane::analyses::regression

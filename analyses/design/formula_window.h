// formula_window.h: the sample-size and randomisation calculator ("formula"): its "Size" and
// "Random" modes, the thirteen input layouts and the thirteen methods of Calculate, both
// as tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "analyses/frame/result_box_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvane::analyses::design {

class FormulaWindow;

enum class FormulaFamily { Size, Random };

// One input layout: the caption, the inputs' labels and default texts, the option pair, the
// percent lists, the last box and the help context.
struct FormulaLayout {
    FormulaFamily family;
    int32_t index;
    const char* caption;
    std::vector<const char*> labels;
    // Default texts by box; "" empties the box, kPointTwo is 0.2 in the regional format.
    std::array<const char*, 5> defaults;
    const char* opt0 = nullptr;  // null: no option pair
    const char* opt1 = nullptr;
    int32_t placement = -1;  // 0, 1, 2, or -1 for none
    bool bothLists = true;
    const char* powerCaption = nullptr;
    bool confidenceList = false;  // the survey's 90..99 list in place of the power list
    int32_t focusBox = 0;
    int32_t helpContext = 0;
};
inline constexpr const char* kPointTwo = "\x01";
const std::vector<FormulaLayout>& FormulaLayouts();

// One method of Calculate.
struct FormulaMethod {
    FormulaFamily family;
    int32_t index;
    const char* templateFile;
    void (*run)(FormulaWindow& form);
};
const std::vector<FormulaMethod>& FormulaMethods();

class FormulaWindow final : public ResultBoxWindow {
    Q_OBJECT
public:
    FormulaWindow();

    QLineEdit* Value(int i) const { return values_.at(size_t(i)); }
    QLabel* Label(int i) const { return labels_.at(size_t(i)); }
    QComboBox* Pc(int i) const { return pc_.at(size_t(i)); }
    QLabel* PcLabel(int i) const { return pcLabels_.at(size_t(i)); }
    QRadioButton* Opt(int i) const { return opt_.at(size_t(i)); }
    QRadioButton* SelSize(int i) const { return selSize_.at(size_t(i)); }
    QRadioButton* SelRandom(int i) const { return selRandom_.at(size_t(i)); }
    QGroupBox* TestSize() const { return testSize_; }
    QGroupBox* TestRandom() const { return testRandom_; }

    int32_t MethodIndex() const { return methodIndex_; }
    int32_t LastInputIndex() const { return lastInput_; }
    // Whether box i and label i are to be shown by the current layout.
    bool BoxShown(int i) const { return boxFlags_.at(size_t(i)); }

    void ApplyLayout(FormulaFamily family, int32_t index);

    // The inputs as the methods read them.
    double Number(int box) const;
    double Percent(int list) const;  // the list's text parsed, divided by 100
    bool SecondOption() const;       // Opt(1) chosen
    void SetBoxText(int box, const QString& text);
    void SetListText(int list, const QString& text);

protected:
    void RunCalculation() override;
    void FirstActivation() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OptChanged();
    void ApplyInputVisibility(bool showOpt);
    void PlacePercentLists(int32_t placement, bool both);
    void LayOut();

    std::array<QLineEdit*, 5> values_{};
    std::array<QLabel*, 5> labels_{};
    std::array<QComboBox*, 2> pc_{};
    std::array<QLabel*, 2> pcLabels_{};
    std::array<QRadioButton*, 2> opt_{};
    std::array<QRadioButton*, 9> selSize_{};
    std::array<QRadioButton*, 4> selRandom_{};
    QGroupBox* testSize_ = nullptr;
    QGroupBox* testRandom_ = nullptr;
    int32_t methodIndex_ = 0;
    int32_t lastInput_ = 0;
    std::array<bool, 6> boxFlags_{};
    std::array<bool, 6> labelFlags_{};
    bool applying_ = false;
    // The box texts of each randomisation scheme, and the scheme whose texts the boxes show.
    std::array<std::array<QString, 5>, 4> schemeTexts_{};
    int32_t shownScheme_ = -1;
    // How far the inputs stand right of their designed place, clear of the grown frames.
    int shift_ = 0;
};

// The form's help context numbers by family and index, as its option buttons carry them.
int32_t FormulaHelpContext(FormulaFamily family, int32_t index);

}  // namespace korvane::analyses::design

// anova_window.h: the "Analysis of Variance " window: the main table of its mode on first
// activation and after Clear Results, the mode's follow-ups on Calculate, the two group
// lists of the pairwise comparison, and the state the tables leave for the follow-ups.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analyses/anova/friedman_computation.h"
#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/nested_anova_computation.h"
#include "analyses/frame/result_box_window.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace korvane::analyses::anova {

// The window's registered name and its launch words.
inline const QString kAnovaFormName = QStringLiteral("VarForm");
inline const QString kOneWayMode = QStringLiteral("OneWay");
inline const QString kKruskalMode = QStringLiteral("Kruskal");
inline const QString kTwoWayMode = QStringLiteral("TwoWay");
inline const QString kFriedmanMode = QStringLiteral("Friedman");
inline const QString kReplicateMode = QStringLiteral("TwoMulti");
inline const QString kNestedMode = QStringLiteral("TwoNested");

// What the main table of the mode leaves for the follow-ups.
struct VarFormState {
    double ErrorMeanSquare = 0;
    int32_t ErrorDf = 0;
    std::vector<int32_t> GroupSizes;
    std::vector<double> GroupMeans;
    std::vector<QString> GroupTitles;
    // The Kruskal-Wallis table: sizes, joint ranks, N and H.
    KruskalWallisResult Ranked;
    // The Friedman table: rank sums, blocks, A2 and B2.
    FriedmanResult BlockRanks;
    // The two-way table's between-treatments and total sums of squares.
    double TreatmentSumSquares = 0;
    double TotalSumSquares = 0;
    // The nested table: group and subgroup means and sizes, the grand mean.
    NestedAnovaResult Nested;
    std::vector<std::vector<QString>> SubgroupTitles;
};

class AnovaWindow final : public ResultBoxWindow {
    Q_OBJECT
public:
    AnovaWindow();

    QRadioButton* SelOne(int i) const { return selOne_.at(size_t(i)); }
    QGroupBox* Frame1() const { return frame1_; }
    QRadioButton* SelKW(int i) const { return selKW_.at(size_t(i)); }
    QRadioButton* SelTwo(int i) const { return selTwo_.at(size_t(i)); }
    QGroupBox* Frame4() const { return frame4_; }
    QRadioButton* SelNest() const { return selNest_; }
    QGroupBox* Frame2() const { return frame2_; }
    QGroupBox* Frame3() const { return frame3_; }
    QListWidget* Col(int i) const { return col_.at(size_t(i)); }
    QPushButton* ColBtn(int i) const { return colBtn_.at(size_t(i)); }
    QLabel* ColCap() const { return colCap_; }
    QComboBox* Conf() const { return conf_; }
    QLabel* Conflab() const { return conflab_; }
    const VarFormState& State() const { return state_; }

    // The option handlers of the one-way frame.
    void SelOneClicked(int index);
    // The option handler of the rank frame.
    void SelKWClicked(int index);
    // The option handlers of the two-way frame.
    void SelTwoClicked(int index);
    // Add (0) and Del (1).
    void ColBtnClicked(int index);

protected:
    void RunCalculation() override;
    void FirstActivation() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The main table of the mode; true when it knew the mode.
    bool RunMainTable();
    void RunOneWayTable();
    void RunBonferroni();
    void RunTukey();
    void RunScheffe();
    void RunNewmanKeuls();
    void RunDunnett();
    void RunHomogeneity();
    void RunKruskalTable();
    void RunTwoWayTable();
    void RunReplicateTable();
    void RunNestedTable();
    void RunNestedMeans();
    void SelNestClicked();
    void RunFriedmanTable();
    void RunFriedmanComparisons();
    void RunMeansFollowUp(int option);
    void ChooseMeansOption(std::span<QRadioButton* const> options, int index,
                           const QString& caption, bool confidence);
    void ListMeans(const std::vector<QString>& titles, const std::vector<double>& means);
    // What a means table leaves for the comparisons; pairs is the frame's pair option.
    void KeepMeans(const std::vector<QString>& titles, const std::vector<double>& means,
                   double errorMeanSquare, int32_t errorDf, const QRadioButton* pairs);
    void RunKruskalComparisons();
    void RunSquaredRanks();
    bool IsMode(const QString& word) const;
    void ShowFrame(QGroupBox* frame, const QString& caption);
    double ConfidenceText() const;
    void ShowFault(const QString& prompt, const QString& title, int32_t style);
    void UpdatePairChoice();
    void ShowPairLists(bool shown);
    void ShowConfidence(bool shown);

    std::array<QRadioButton*, 6> selOne_{};
    QGroupBox* frame1_ = nullptr;
    std::array<QRadioButton*, 2> selKW_{};
    QGroupBox* frame3_ = nullptr;
    std::array<QRadioButton*, 5> selTwo_{};
    QGroupBox* frame4_ = nullptr;
    QRadioButton* selNest_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    std::array<QListWidget*, 2> col_{};
    std::array<QPushButton*, 2> colBtn_{};
    QLabel* colCap_ = nullptr;
    QComboBox* conf_ = nullptr;
    QLabel* conflab_ = nullptr;
    VarFormState state_;
    int32_t bonferroniCount_ = 0;
    QString mode_;
};

}  // namespace korvane::analyses::anova

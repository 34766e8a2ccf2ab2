// formula_window.cpp: the sample-size and randomisation calculator.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/formula_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVariant>

#include "analyses/design/randomisation_report.h"
#include "analyses/design/sample_size_report.h"
#include "launch/input_parsing.h"
#include "launch/window_services.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_template.h"

namespace korvane::analyses::design {

namespace {

// Runs one calculator window that serves both the sample-size designs and the randomisation
// schemes. Two static tables, both keyed by family and index, drive it: the layouts give captions,
// defaults and placement, the methods give the report template and the calculation. On first
// activation Tag and SubItem pick the family and the starting design, and ApplyLayout then
// rearranges the same five boxes, two percent lists and option pair for whichever design is
// chosen. RunCalculation finds the method through methodIndex_ and passes it the window, whose
// inputs are read through Number, Percent and SecondOption.
constexpr int kTwips = 15;  // twips per pixel at the design size

constexpr const char* kRealEffect = "% POWER (% probability of correctly detecting a real effect)";
constexpr const char* kSeedCaption = "Seed (leave blank for automatic seed)";
constexpr const char* kAlphaCaption =
    "% ALPHA (% probability of incorrectly rejecting the null hypothesis)";
// A null default leaves the box as it is, unlike an empty string, which clears it.
constexpr std::array<const char*, 5> kNone = {nullptr, nullptr, nullptr, nullptr, nullptr};

// Integer division drops the fraction: 2300 twips give 153 pixels, not 153.33. Sums of separately
// converted values can therefore differ by a pixel from the converted sum.
int Px(int twips) { return twips / kTwips; }

}  // namespace

// Rows are positional: after the labels and defaults come the two option captions, the placement
// of the percent lists, whether both lists show, the first list's caption, whether it holds
// confidence levels, the box that gets the focus, and the help context. The number of labels also
// decides how many boxes are shown, so adding a label adds an input.
const std::vector<FormulaLayout>& FormulaLayouts() {
    using F = FormulaFamily;
    // Built on the first call and kept for the life of the program, so pointers to a row, such as
    // the one ApplyLayout holds, stay valid.
    static const std::vector<FormulaLayout> rows = {
        {F::Size,
         0,
         "Comparision of means for paired or single sample t test",
         {"Difference of population mean from zero", "SD of paired response differences"},
         kNone,
         nullptr,
         nullptr,
         0,
         true,
         kRealEffect,
         false,
         0,
         2201},
        {F::Size,
         1,
         "Comparision of means for unpaired two sample t test",
         {"Difference in population means", "Estimate of population SD",
          "Controls per experimental subject"},
         {nullptr, nullptr, "1", nullptr, nullptr},
         nullptr,
         nullptr,
         1,
         true,
         "% POWER (% probability of correctly detecting a significant difference)",
         false,
         0,
         2202},
        {F::Size,
         2,
         "Comparision of proportions for independent case control study",
         {"Probability of exposure in controls", "Probability of exposure in cases",
          "Number of controls per case"},
         {nullptr, nullptr, "1", nullptr, nullptr},
         "Two Proportions",
         "Odds Ratio",
         1,
         true,
         kRealEffect,
         false,
         0,
         2203},
        {F::Size,
         3,
         "Comparision of proportions for independent cohort study",
         {"Probability of event in control group", "Probability of event in experimental group",
          "Controls per experimental subject"},
         {nullptr, nullptr, "1", nullptr, nullptr},
         "Two Proportions",
         "Relative Risk",
         1,
         true,
         kRealEffect,
         false,
         0,
         2204},
        {F::Size,
         4,
         "Comparision of proportions for matched case control study",
         {"Correlation coefficient for exposure between cases and controls",
          "Probability of exposure in control group", "Odds Ratio", "Number of controls per case"},
         {kPointTwo, "", "", "1", nullptr},
         nullptr,
         nullptr,
         2,
         true,
         kRealEffect,
         false,
         0,
         2205},
        {F::Size,
         5,
         "Comparision of proportions for paired cohort study",
         {"Event rate in control group", "Event rate in experimental group",
          "Correlation coefficient for outcome between paired subjects"},
         {"", "", kPointTwo, nullptr, nullptr},
         "Event Rates",
         "Relative Risk",
         1,
         true,
         kRealEffect,
         false,
         0,
         2206},
        {F::Size,
         6,
         "Population survey",
         {"Approx size of population from which you will draw your sample",
          "Estimate of rate at which characteristic occurs (%)",
          "Acceptable absolute deviation of sample rate from population rate (\u00b1%)"},
         {nullptr, nullptr, "", nullptr, nullptr},
         nullptr,
         nullptr,
         1,
         false,
         "How confident must you be that your sample rate does NOT deviate from the true "
         "population rate by more than this acceptable deviation?",
         true,
         0,
         2207},
        {F::Size,
         7,
         "Survival times for two groups",
         {"Median survival time in control group", "Median survival time in experimental group",
          "Accrual time during which subjects are recruited",
          "Additional follow-up time after recruitment", "Number of controls per case"},
         {nullptr, nullptr, nullptr, "", "1"},
         "Two median survival times",
         "Control survival time and hazard ratio",
         2,
         true,
         kRealEffect,
         false,
         0,
         2208},
        {F::Size,
         8,
         "Pearson's correlation",
         {"Correlation coefficient under null hypothesis",
          "Correlation coefficient under alternative hypothesis"},
         {"0", nullptr, nullptr, nullptr, nullptr},
         nullptr,
         nullptr,
         0,
         true,
         kRealEffect,
         false,
         1,
         2209},
        {F::Random,
         0,
         "Randomize a series of numbers from x to y",
         {"Integer Lower limit (x)", "Integer Upper limit (y)", kSeedCaption},
         kNone,
         nullptr,
         nullptr,
         -1,
         true,
         nullptr,
         false,
         0,
         20701},
        {F::Random,
         1,
         "Allocate intervention-control pairs",
         {"Intervention-control pairs to allocate", kSeedCaption},
         kNone,
         nullptr,
         nullptr,
         -1,
         true,
         nullptr,
         false,
         0,
         20702},
        {F::Random,
         2,
         "Allocate unpaired intervention-control groups",
         {"Number of subjects to allocate as case or control (must be EVEN)", kSeedCaption},
         kNone,
         nullptr,
         nullptr,
         -1,
         true,
         nullptr,
         false,
         0,
         20703},
        {F::Random,
         3,
         "Allocate subjects in blocks",
         {"Number of subjects in total", "Number of subjects per block (0 for random)",
          "Number of treatments", kSeedCaption},
         kNone,
         nullptr,
         nullptr,
         -1,
         true,
         nullptr,
         false,
         0,
         20709},
    };
    return rows;
}

// Each family and index here must have its counterpart in FormulaLayouts. A layout without a
// method row would show its inputs, but RunCalculation would find nothing to run.
const std::vector<FormulaMethod>& FormulaMethods() {
    using F = FormulaFamily;
    static const std::vector<FormulaMethod> rows = {
        {F::Size, 0, "s_t.rtf", CalculateSizePairedT},
        {F::Size, 1, "s_t.rtf", CalculateSizeUnpairedT},
        {F::Size, 2, "s_incase.rtf", CalculateSizeIndependentCaseControl},
        {F::Size, 3, "s_ind.rtf", CalculateSizeIndependentCohort},
        {F::Size, 4, "s_macase.rtf", CalculateSizeMatchedCaseControl},
        {F::Size, 5, "s_maprop.rtf", CalculateSizePairedCohort},
        {F::Size, 6, "s_survey.rtf", CalculateSizePopulationSurvey},
        {F::Size, 7, "s_survival.rtf", CalculateSizeSurvivalTimes},
        {F::Size, 8, "s_corr.rtf", CalculateSizeCorrelation},
        {F::Random, 0, "r_xy.rtf", RandomiseSeries},
        {F::Random, 1, "r_pair.rtf", RandomisePairs},
        {F::Random, 2, "r_unpair.rtf", RandomiseTwoGroups},
        {F::Random, 3, "r_block.rtf", RandomiseBlocks},
    };
    return rows;
}

// Looks the design up in the layout table, so Size with index 6 gives 2207. A pair that is not in
// the table gives 0.
int32_t FormulaHelpContext(FormulaFamily family, int32_t index) {
    for (const FormulaLayout& l : FormulaLayouts())
        if (l.family == family && l.index == index) return l.helpContext;
    return 0;
}

// Creates the controls for all designs once; later changes only relabel, move, show or hide them.
// The order matters: fonts are set before the option widths are measured, the widths give shift_,
// and shift_ must be known before the percent lists are placed and the window is sized.
FormulaWindow::FormulaWindow()
    : ResultBoxWindow(QStringLiteral("formula"), QStringLiteral("Clear")) {
    testSize_ = new QGroupBox(QStringLiteral("Sample Size"), this);
    testSize_->setObjectName(QStringLiteral("Test_Size"));
    testSize_->setGeometry(Px(105), Px(405), Px(2300), Px(3330));
    const char* sizeCaptions[] = {
        "Paired or 1 sample t test", "Unpaired t test",        "Independent case control",
        "Independent cohort",        "Matched case control",   "Paired cohort",
        "Population survey",         "Compare survival times", "Correlation"};
    auto* means = new QLabel(QStringLiteral("Compare means:"), testSize_);
    means->setObjectName(QStringLiteral("Label2(0)"));
    means->setGeometry(Px(90), Px(240), Px(2100), Px(240));
    auto* props = new QLabel(QStringLiteral("Compare proportions:"), testSize_);
    props->setObjectName(QStringLiteral("Label2(1)"));
    props->setGeometry(Px(90), Px(1080), Px(2100), Px(240));
    const int sizeTops[] = {480, 750, 1320, 1590, 1860, 2130, 2520, 2790, 3060};
    for (int i = 0; i < 9; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(sizeCaptions[i]), testSize_);
        b->setObjectName(QStringLiteral("sel_size(%1)").arg(i));
        b->setGeometry(Px(120), Px(sizeTops[i]) - 4, Px(2150), Px(270));
        // The clicked signal comes from the user and not from setChecked, so code that selects a
        // button must call ApplyLayout itself, as FirstActivation does.
        connect(b, &QRadioButton::clicked, this,
                [this, i] { ApplyLayout(FormulaFamily::Size, i); });
        selSize_[size_t(i)] = b;
    }
    for (int line : {1040, 2440}) {
        auto* l = new QFrame(testSize_);
        l->setObjectName(QStringLiteral("Line%1").arg(line));
        l->setFrameShape(QFrame::HLine);
        l->setGeometry(Px(90), Px(line), Px(2100), 2);
    }
    // The captions fit the frames' width only in the regular weight.
    QFont regular = font();
    regular.setBold(false);
    regular.setPointSizeF(8);
    // Must come before the frames are measured below, because a button's size hint depends on its
    // font.
    for (QRadioButton* b : selSize_) b->setFont(regular);
    testSize_->hide();
    testRandom_ = new QGroupBox(QStringLiteral("Randomizations"), this);
    testRandom_->setObjectName(QStringLiteral("Test_Random"));
    testRandom_->setGeometry(Px(105), Px(405), Px(2300), Px(1500));
    const char* randomCaptions[] = {"Series x to y", "Intervention-control pairs",
                                    "Two independent groups", "Blocks"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(randomCaptions[i]), testRandom_);
        b->setObjectName(QStringLiteral("sel_random(%1)").arg(i));
        b->setGeometry(Px(120), Px(300 + 280 * i), Px(2150), Px(270));
        connect(b, &QRadioButton::clicked, this,
                [this, i] { ApplyLayout(FormulaFamily::Random, i); });
        selRandom_[size_t(i)] = b;
    }
    for (QRadioButton* b : selRandom_) b->setFont(regular);
    testRandom_->hide();
    const int tops[] = {510, 900, 1290, 1665, 2040};
    for (int i = 0; i < 5; ++i) {
        auto* v = new QLineEdit(this);
        v->setObjectName(QStringLiteral("Value(%1)").arg(i));
        v->setGeometry(Px(2505), Px(tops[i]), Px(1500), Px(330));
        v->setProperty("TabIndex", 1 + i);
        // Lets eventFilter see Enter in the box before the line edit handles it.
        v->installEventFilter(this);
        values_[size_t(i)] = v;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label(%1)").arg(i));
        l->setWordWrap(true);
        l->setGeometry(Px(4140), Px(tops[i]) - 4, Px(5000), Px(390));
        labels_[size_t(i)] = l;
    }
    for (int i = 0; i < 2; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("pc(%1)").arg(i));
        // Levels that are not in the list can be typed, which is why Percent reads the current
        // text and not the selected index.
        c->setEditable(true);
        // Room for a typed level as long as 99.999 beside the drop-down button.
        c->setMinimumContentsLength(6);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setProperty("TabIndex", 6 + i);
        pc_[size_t(i)] = c;
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("pclab(%1)").arg(i));
        l->setWordWrap(true);
        pcLabels_[size_t(i)] = l;
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Opt(%1)").arg(i));
        o->setGeometry(Px(2505 + 2700 * i), Px(2460), Px(i == 0 ? 2600 : 4000), Px(270));
        o->setProperty("TabIndex", 8 + i);
        o->hide();
        // Switching the pair toggles both buttons, one off and one on. Reacting to the one turned
        // on runs OptChanged once per switch.
        connect(o, &QRadioButton::toggled, this, [this](bool on) {
            if (on) OptChanged();
        });
        opt_[size_t(i)] = o;
    }
    // The two option pairs are separate groups: the Opt pair has no frame of its own.
    auto* optGroup = new QButtonGroup(this);
    optGroup->addButton(opt_[0]);
    optGroup->addButton(opt_[1]);
    opt_[0]->setChecked(true);
    // The frames grow to their widest option in the regular weight; the inputs and their
    // labels move right by as much.
    int frameWidth = Px(2300);
    // Each option needs its left offset of 8 pixels, its own hint and 8 pixels to spare. If the
    // widest hint is 160, the frame becomes 176 wide and shift_ is 176 - 153 = 23.
    for (QGroupBox* f : {testSize_, testRandom_})
        for (const QRadioButton* b : f->findChildren<QRadioButton*>())
            frameWidth = std::max(frameWidth, Px(120) + b->sizeHint().width() + Px(120));
    shift_ = frameWidth - Px(2300);
    for (QGroupBox* f : {testSize_, testRandom_}) {
        f->resize(frameWidth, f->height());
        for (QRadioButton* b : f->findChildren<QRadioButton*>())
            b->resize(frameWidth - Px(150), b->height());
        // The group labels and divider lines follow the new frame width too. Just direct children
        // are resized, so nothing inside another control is touched.
        for (QWidget* w : f->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QRadioButton*>(w)) w->resize(frameWidth - 2 * Px(100), w->height());
    }
    // The percent lists and options are left out here because PlacePercentLists adds shift_ to
    // their positions itself. Moving them here as well would count the shift twice.
    for (int i = 0; i < 5; ++i)
        for (QWidget* w :
             {static_cast<QWidget*>(values_[size_t(i)]), static_cast<QWidget*>(labels_[size_t(i)])})
            w->move(w->x() + shift_, w->y());
    // No placement with both set hides the two lists until a design is applied, and gives the
    // window its first minimum size.
    PlacePercentLists(-1, true);
    // The numbers continue those set above: 1 to 5 for the boxes, 6 and 7 for the lists, 8 and 9
    // for the options.
    CalcButton()->setProperty("TabIndex", 10);
    HelpButton()->setProperty("TabIndex", 11);
    CloseButton()->setProperty("TabIndex", 12);
    ClearButton()->setProperty("TabIndex", 13);
    resize(Px(9330) + shift_, Px(7290));
}

// Does the setup that depends on Tag and SubItem: it fills the alpha list, shows the frame of the
// tagged family and applies the starting design. The alpha list is filled here once because it is
// the same for every design, while ApplyLayout refills the first list.
void FormulaWindow::FirstActivation() {
    pcLabels_[1]->setText(QString::fromUtf8(kAlphaCaption));
    QComboBox* alpha = pc_[1];
    alpha->clear();
    const QString d = platform::runtime::DecimalSymbol();
    // Tenths of a percent built from whole numbers, which avoids rounding in the text: k = 5 gives
    // ".5", k = 10 gives "1.0" and k = 50 gives "5.0", with the regional decimal symbol. Index 49
    // thus preselects 5.0.
    for (int k = 1; k <= 50; ++k)
        alpha->addItem(k < 10 ? d + QString::number(k)
                              : QString::number(k / 10) + d + QString::number(k % 10));
    alpha->setCurrentIndex(49);
    const int32_t k = SubItem();
    const QString tag = Tag();
    // The range check protects the index into selSize_. With an unknown tag or an index out of
    // range, both frames stay hidden and no design is applied.
    if (tag.compare(QStringLiteral("Size"), Qt::CaseInsensitive) == 0 && k >= 0 && k < 9) {
        testSize_->show();
        selSize_[size_t(k)]->setChecked(true);
        ApplyLayout(FormulaFamily::Size, k);
    } else if (tag.compare(QStringLiteral("Random"), Qt::CaseInsensitive) == 0 && k >= 0 && k < 4) {
        testRandom_->show();
        selRandom_[size_t(k)]->setChecked(true);
        ApplyLayout(FormulaFamily::Random, k);
    }
    LayOut();
}

// Switches the window to one design. Texts and flags are set first, then visibility, then
// placement, because the placement measures the option captions and checks whether the options are
// shown. An unknown family and index return before anything changes.
void FormulaWindow::ApplyLayout(FormulaFamily family, int32_t index) {
    const FormulaLayout* layout = nullptr;
    for (const FormulaLayout& l : FormulaLayouts())
        if (l.family == family && l.index == index) layout = &l;
    if (layout == nullptr) return;
    applying_ = true;
    boxFlags_.fill(false);
    labelFlags_.fill(false);
    // Set before the options are reset further down, since OptChanged uses it to choose the
    // wording for the second box.
    methodIndex_ = index;
    setWindowTitle(QString::fromUtf8(layout->caption));
    const bool size = family == FormulaFamily::Size;
    if (size) {
        pcLabels_[0]->setText(QString::fromUtf8(layout->powerCaption));
        QComboBox* list = pc_[0];
        list->clear();
        // Confidence levels run from 90 to 99, and index 5 preselects 95. Power runs from 70 to 95
        // in steps of 5, and index 2 preselects 80.
        if (layout->confidenceList) {
            for (int v = 90; v <= 99; ++v) list->addItem(QString::number(v));
            list->setCurrentIndex(5);
        } else {
            for (int v = 70; v <= 95; v += 5) list->addItem(QString::number(v));
            list->setCurrentIndex(2);
        }
    }
    const int k = int(layout->labels.size());
    for (int i = 0; i < k; ++i)
        labels_[size_t(i)]->setText(QString::fromUtf8(layout->labels[size_t(i)]));
    if (layout->opt0 != nullptr) {
        opt_[0]->setText(QString::fromUtf8(layout->opt0));
        opt_[1]->setText(QString::fromUtf8(layout->opt1));
    }
    // Each scheme keeps what was typed into its boxes while another is shown.
    if (!size) {
        // The outgoing texts must be saved before the incoming ones overwrite the boxes. Choosing
        // the scheme already shown saves and restores the same texts. A negative shownScheme_
        // means that no scheme has been shown yet, so there is nothing to save.
        if (shownScheme_ >= 0)
            for (int i = 0; i < 5; ++i)
                schemeTexts_[size_t(shownScheme_)][size_t(i)] = values_[size_t(i)]->text();
        for (int i = 0; i < 5; ++i)
            values_[size_t(i)]->setText(schemeTexts_[size_t(index)][size_t(i)]);
        shownScheme_ = index;
    }
    // Sample-size designs share the box texts, so a null default carries the previous design's
    // entry over. Going from design 4 to design 5 clears the first two boxes and puts 0.2 in the
    // third. The randomisation rows have no defaults, so the texts restored above stand.
    for (int i = 0; i < 5; ++i) {
        const char* d = layout->defaults[size_t(i)];
        if (d == nullptr) continue;
        // This compares pointers, not text: a row must use kPointTwo itself to have 0.2 formatted
        // at run time. Any other default is shown exactly as written.
        values_[size_t(i)]->setText(d == kPointTwo ? platform::runtime::FormatGeneral(0.2)
                                                   : QString::fromUtf8(d));
    }
    for (int i = 0; i < k; ++i) boxFlags_[size_t(i)] = labelFlags_[size_t(i)] = true;
    applying_ = false;
    ApplyInputVisibility(layout->opt0 != nullptr);
    // Randomisation schemes use no percentages; placement -1 hides both lists for them.
    PlacePercentLists(size ? layout->placement : -1, layout->bothLists);
    // Index of the last box shown, where Enter calculates instead of moving on. The survival
    // design has five labels, so this is 4.
    lastInput_ = k - 1;
    // Design 8 starts with 0 in the first box, and a design with a null default there would
    // inherit it. Design 8 itself keeps its 0.
    if (size && index != 8 && values_[0]->text() == QStringLiteral("0")) values_[0]->clear();
    // Overrides any focus change made by OptChanged while the options were reset. Design 8 starts
    // in its second box, as the first already holds its default.
    values_[size_t(layout->focusBox)]->setFocus();
    QApplication::processEvents();
    SetHelpContextID(layout->helpContext);
    platform::help::SetCurrentHelpContext(layout->helpContext);
}

void FormulaWindow::ApplyInputVisibility(bool showOpt) {
    for (int i = 0; i < 5; ++i) {
        labels_[size_t(i)]->setVisible(labelFlags_[size_t(i)]);
        values_[size_t(i)]->setVisible(boxFlags_[size_t(i)]);
    }
    opt_[0]->setVisible(showOpt);
    opt_[1]->setVisible(showOpt);
    // Each design starts on its first option. If the second was checked, this fires OptChanged,
    // which puts the first wording back on the second label, so methodIndex_ must already name the
    // new design.
    opt_[0]->setChecked(true);
}

// Places the percent lists below the boxes in use: placement 0 suits two boxes, 1 suits three, and
// 2 suits four or five. With three boxes the last one ends at 1290 + 330 = 1620 twips, and
// placement 1 starts the first list at 2040. A placement outside 0 to 2 moves no list. It also
// positions the options and sets the window's minimum size.
void FormulaWindow::PlacePercentLists(int32_t placement, bool both) {
    static const int tops[3][2] = {{1645, 2060}, {2040, 2500}, {2430, 2850}};
    const bool placed = placement >= 0 && placement <= 2;
    if (placed)
        for (int i = 0; i < 2; ++i) {
            const int top = Px(tops[placement][i]);
            QComboBox* list = pc_[size_t(i)];
            list->setGeometry(Px(2505) + shift_, top,
                              std::max(Px(900), list->minimumSizeHint().width()), Px(330));
            QLabel* l = pcLabels_[size_t(i)];
            // The label starts clear of a list that its font made wider than designed. QRect's
            // right edge is the last pixel inside, hence the added 1. The next line takes the
            // extra offset off the width, which keeps the label's right edge fixed.
            const int left = std::max(Px(3500) + shift_, list->geometry().right() + 1 + Px(90));
            l->setGeometry(left, top - 4, Px(3500) + shift_ + Px(5600) - left, Px(420));
            // A long caption shown alone takes the lines it wraps to.
            if (!both) l->resize(l->width(), std::max(l->height(), l->heightForWidth(l->width())));
        }
    // When both are wanted, they show only if they were given a place. Otherwise the first list
    // shows alone, as for the population survey, which asks for a confidence level but no alpha.
    if (both) {
        for (int i = 0; i < 2; ++i) {
            pc_[size_t(i)]->setVisible(placed);
            pcLabels_[size_t(i)]->setVisible(placed);
        }
    } else {
        pc_[1]->hide();
        pcLabels_[1]->hide();
        pc_[0]->show();
        pcLabels_[0]->show();
    }
    // The option pair sits below the lists it follows.
    const int optTop = placed ? Px(tops[placement][1]) + Px(450) : Px(2460);
    // Each option as wide as its caption, the second clear of the first.
    opt_[0]->setGeometry(Px(2505) + shift_, optTop, std::max(Px(2600), opt_[0]->sizeHint().width()),
                         Px(270));
    opt_[1]->setGeometry(std::max(Px(5205) + shift_, opt_[0]->geometry().right() + Px(150)), optTop,
                         std::max(Px(2600), opt_[1]->sizeHint().width()), Px(270));
    // Never narrower than the inputs and the options shown, nor shorter than the result box's
    // first lines.
    int minWidth = Px(9300) + shift_;
    // isVisibleTo gives the right answer even before the window itself is on screen, but the
    // options must have been shown or hidden first. ApplyLayout therefore calls
    // ApplyInputVisibility before this method.
    if (opt_[1]->isVisibleTo(this))
        minWidth = std::max(minWidth, opt_[1]->geometry().right() + 1 + Px(105));
    // Nor narrower than the title bar needs for the design's title.
    minWidth = std::max(minWidth, platform::dialogs::TitleBarWidth(this));
    setMinimumSize(minWidth, Px(5500));
}

// Switches the meaning of the second box between a second rate or time and a ratio. The rules
// cover designs 2, 3, 5 and 7, the ones whose layouts have option captions; a new design with
// options needs a row here too.
void FormulaWindow::OptChanged() {
    if (Tag().compare(QStringLiteral("Size"), Qt::CaseInsensitive) != 0) return;
    const bool second = opt_[1]->isChecked();
    struct Rule {
        int32_t design;
        const char* second;
        const char* first;
    };
    static const Rule rules[] = {
        {2, "Ratio of exposures between cases and controls", "Probability of exposure in subjects"},
        {3, "Relative risk of events between subjects and controls",
         "Probability of event in experimental subjects"},
        {5, "Relative risk of failure for experimental subjects vs. controls",
         "Event rate in experimental group"},
        {7, "Hazard ratio (relative risk) for experimental subjects vs. controls",
         "Median survival time in experimental group"},
    };
    for (const Rule& r : rules)
        if (r.design == methodIndex_) {
            // A rate of 0.3 typed for the first option would make no sense as a ratio, so the box
            // starts empty.
            if (second) values_[1]->clear();
            labels_[1]->setText(QString::fromUtf8(second ? r.second : r.first));
        }
    if (!applying_) values_[0]->setFocus();
}

double FormulaWindow::Number(int box) const {
    return launch::ParseNumberInput(values_.at(size_t(box))->text());
}
// Turns the percentage into a fraction: 80 becomes 0.8 and 5.0 becomes 0.05. The list index is 0
// for power or confidence and 1 for alpha; at() throws for any other.
double FormulaWindow::Percent(int list) const {
    return launch::ParseNumberInput(pc_.at(size_t(list))->currentText()) / 100;
}
// False for designs without options, because each design change checks the first button again.
bool FormulaWindow::SecondOption() const { return opt_[1]->isChecked(); }
void FormulaWindow::SetBoxText(int box, const QString& text) {
    values_.at(size_t(box))->setText(text);
}
// Changes the edit field without adding an entry to the list, so a value that is not listed can be
// shown.
void FormulaWindow::SetListText(int list, const QString& text) {
    pc_.at(size_t(list))->setEditText(text);
}

// Finds the method by the family from the tag and the design in methodIndex_. The template is
// loaded first, and the method runs only if that succeeds, as its results have to go into the
// loaded template. Any other tag does nothing.
void FormulaWindow::RunCalculation() {
    FormulaFamily family;
    if (Tag().compare(QStringLiteral("Size"), Qt::CaseInsensitive) == 0)
        family = FormulaFamily::Size;
    else if (Tag().compare(QStringLiteral("Random"), Qt::CaseInsensitive) == 0)
        family = FormulaFamily::Random;
    else
        return;
    for (const FormulaMethod& m : FormulaMethods())
        if (m.family == family && m.index == methodIndex_) {
            if (report::LoadReportTemplate(QString::fromLatin1(m.templateFile))) m.run(*this);
            return;
        }
}

// Makes Enter step through the boxes and calculate from the last one shown. Returning true
// consumes the key so that it is not handled a second time; all other events go to the base class.
bool FormulaWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            for (int i = 0; i < 5; ++i)
                if (watched == values_[size_t(i)]) {
                    if (i == lastInput_)
                        Calculate();
                    else
                        launch::FocusNextControl(this);
                    return true;
                }
    }
    return ResultBoxWindow::eventFilter(watched, event);
}

void FormulaWindow::resizeEvent(QResizeEvent* event) {
    ResultBoxWindow::resizeEvent(event);
    if (isMinimized()) return;
    const int minWidth = minimumWidth();
    const int minHeight = minimumHeight();
    // The new size sends another resize event, and that one does the layout. Returning here avoids
    // placing controls for a size about to change, and it cannot repeat endlessly because the new
    // size meets both minimums.
    if (width() < minWidth || height() < minHeight) {
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
        return;
    }
    LayOut();
}

// Sets the vertical positions of the result area for the family: pixel 266 for sample sizes and
// 152 for randomisation, whose frame is shorter. With any other tag the current positions are
// kept, with 266 as the fallback when the box has no position yet.
void FormulaWindow::LayOut() {
    const QString tag = Tag();
    if (tag.compare(QStringLiteral("Size"), Qt::CaseInsensitive) == 0)
        PlaceResultBox(Px(3990), Px(3690));
    else if (tag.compare(QStringLiteral("Random"), Qt::CaseInsensitive) == 0)
        PlaceResultBox(Px(2285), Px(2000));
    else
        PlaceResultBox(Out()->y() > 0 ? Out()->y() : Px(3990), ClearButton()->y());
}

}  // namespace korvane::analyses::design

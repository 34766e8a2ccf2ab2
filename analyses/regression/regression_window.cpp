// regression_window.cpp: the "Regression and Correlation" window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/regression_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>

#include "analyses/glm/glm_report.h"
#include "analyses/regression/glm_diagnostic_plots_window.h"
#include "analyses/regression/polynomial_computation.h"
#include "analyses/regression/probit_window.h"
#include "analyses/regression/regression_plots_window.h"
#include "analyses/regression/regression_report.h"
#include "launch/confidence_options.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::regression {

namespace {

// What the logistic and Poisson analyses see of the window.
glm::GlmPanel GlmPanelOf(RegressionWindow& w) {
    // The panel is a snapshot, so it is built again for each click: captions, confidence text,
    // cut-off and list lines are read at that moment. The exception is stopRequested, which points
    // at the window's own flag, so a Stop click during a run is seen by the analysis.
    glm::GlmPanel p;
    p.owner = &w;
    p.out = w.Out();
    p.caption = w.windowTitle();
    p.confText = w.Conf()->currentText();
    p.cutoffText = w.Value(0)->text();
    // These lines carry the values the user has edited, because ValueChanged writes each edit back
    // into the text of the current item.
    for (int i = 0; i < w.List2()->count(); ++i)
        p.predictionLines.push_back(w.List2()->item(i)->text());
    p.predictionDefaults = w.PredictionDefaults();
    p.label1 = w.Label1();
    p.label2 = w.Label2();
    p.stop = w.Stp();
    p.stopRequested = &w.StopRequested();
    p.locked = {w.CloseButton(), w.ClearButton(), w.CalcButton()};
    // The seven logistic options are listed for Poisson too. None of the pointers is null, since
    // the constructor builds the Sel_Log frame whatever the mode, and its rows run from 0 to 6.
    for (int32_t i = 0; i < 7; ++i) p.locked.push_back(w.Option(QStringLiteral("Sel_Log"), i));
    return p;
}

// Turns a report that takes a model and a panel into the plain function of a window that the
// option table stores. When the window holds no GlmModelState, the click does nothing.
template <void (*Report)(GlmModelState&, const glm::GlmPanel&)>
void GlmOption(RegressionWindow& w) {
    if (GlmModelState* s = w.ModelAs<GlmModelState>()) Report(*s, GlmPanelOf(w));
}

// The same adapter for reports that only read the fit. Keeping the two apart lets the signature
// show which options may change the kept model.
template <void (*Report)(const GlmModelState&, const glm::GlmPanel&)>
void GlmReading(RegressionWindow& w) {
    if (const GlmModelState* s = w.ModelAs<GlmModelState>()) Report(*s, GlmPanelOf(w));
}

// A fit error leaves the window inert: no mode matches "Close".
template <bool (*Base)(GlmModelState&, const glm::GlmPanel&)>
void GlmBase(RegressionWindow& w) {
    // A fresh state replaces the kept model before the fit, so results of an earlier run cannot
    // show through. It also makes the std::get below valid, as the variant now holds this type.
    w.Model() = GlmModelState{};
    if (!Base(std::get<GlmModelState>(w.Model()), GlmPanelOf(w)))
        w.setProperty("Tag", QStringLiteral("Close"));
}

}  // namespace

// The table drives the whole window: the constructor takes the captions from it, ClickOption the
// input controls, and RunCalculation the function to run. AddFrame numbers buttons by position
// while the lookups use the index field, so the rows of one menu must stand in index order from 0
// without gaps.
const std::vector<RegressionOption>& RegressionOptions() {
    using A = AfterOption;
    using C = ConfList;
    // Built once, on the first call, and not changed afterwards, so pointers to its rows stay
    // valid. A row with a null run function only switches menus, and Calculate ignores it.
    static const std::vector<RegressionOption> rows = {
        {"Simple", "Sel_Simple", 0, "Interpolate X to Y", InterpolateXToY, A::Value, true,
         "Interpolate X to Y|Type value for X and press Enter to calculate", 1, "", true, C::None,
         nullptr, "&Calculate"},
        {"Simple", "Sel_Simple", 1, "Interpolate Y to X", InterpolateYToX, A::Value, true,
         "Interpolate Y to X|Type value for Y and press Enter to calculate", 0, "", true, C::None,
         nullptr, "&Calculate"},
        {"Simple", "Sel_Simple", 2, "Analysis of variance", ReportSimpleRegressionAnova, A::Out,
         true, "", -1, "", false, C::None, nullptr, "&Calculate"},
        {"Simple", "Sel_Simple", 3, "Confidence intervals", nullptr, A::Unchanged, true},
        {"Simple", "Sel_Simple", 4, "Plot regression", PlotSimpleRegression, A::Out, true, "", -1,
         "", false, C::None, nullptr, "&Plot"},
        {"Simple", "Sel_Simple", 5, "Plot residuals", PlotSimpleRegressionResiduals, A::Out, true,
         "", -1, "", false, C::None, nullptr, "&Plot"},
        {"Simple", "Sel_SimpleCI", 0, "CI for mean value of Y for a given X", ReportMeanYConfidence,
         A::Out, true, "Type value for X and press Enter to calculate", 1, "", true, C::Confidence,
         nullptr, "Calculate"},
        {"Simple", "Sel_SimpleCI", 1, "Plot SE and CI for population mean", PlotMeanConfidenceBand,
         A::Out, true, "", -1, "", false, C::None, nullptr, "Plot"},
        {"Simple", "Sel_SimpleCI", 2, "Plot Prediction Interval", PlotPredictionBand, A::Out, true,
         "", -1, "", false, C::None, nullptr, "Plot"},
        {"Simple", "Sel_SimpleCI", 3, "Save regression and CI to worksheet", SaveRegressionAndCi,
         A::Out, true, "", -1, "", false, C::None, nullptr, "Save"},
        {"Simple", "Sel_SimpleCI", 4, "Back to regression menu", nullptr, A::Unchanged, true},
        {"Multi", "Sel_Multi", 0, "Analysis of variance", ReportMultipleAnova, A::Unchanged},
        {"Multi", "Sel_Multi", 1, "Prediction", PredictFromLinearModel, A::Unchanged, true,
         "Type values for each column|Enter to calculate", -1, "", true, C::Confidence, nullptr,
         "Calculate"},
        {"Multi", "Sel_Multi", 2, "Best sub-set", RunBestSubset, A::Unchanged, true,
         "Select data for forced inclusion|Enter to calculate", -1, "", false, C::None, nullptr,
         "Calculate"},
        {"Multi", "Sel_Multi", 3, "Influential data", ReportInfluentialData, A::Unchanged},
        {"Multi", "Sel_Multi", 4, "XXi (hat) and (co)variance matrix", ReportModelMatrices,
         A::Unchanged},
        {"Multi", "Sel_Multi", 5, "Collinearity and parameter detail", ReportParameterDetail,
         A::Unchanged, true, "", -1, "", false, C::Confidence},
        {"Multi", "Sel_Multi", 6, "Residual plots", PlotMultipleRegressionResiduals, A::Unchanged},
        {"Lin", "Sel_LinFunc", 0, "Analysis", ReportSimpleRegressionAnova, A::Unchanged, true, "",
         -1, "", false, C::None, nullptr, "Calculate"},
        {"Lin", "Sel_LinFunc", 1, "Plot function", PlotLinearisedFunction, A::Unchanged, true, "",
         -1, "", false, C::None, nullptr, "Plot"},
        {"Lin", "Sel_LinFunc", 2, "Interpolation", InterpolateLinearisedFunction, A::Unchanged,
         true, "", 1, "", true, C::Confidence, "Confidence interval (%)", "Calculate"},
        {"Corral", "Sel_Principal", 0, "Principal component co-efficients",
         ReportComponentCoefficients, A::Unchanged, true, "", -1, "", false, C::None, nullptr,
         "Calculate"},
        {"Corral", "Sel_Principal", 1, "Principal component scores", ReportComponentScores,
         A::Unchanged, true, "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Corral", "Sel_Principal", 2, "Correlation matrix", ReportCorrelationMatrix, A::Unchanged,
         true, "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Corral", "Sel_Principal", 3, "Cronbach's alpha", ReportCronbachAlpha, A::Unchanged, true,
         "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Poly", "Sel_Poly", 0, "Analysis of variance", ReportPolynomialAnova, A::Out, true, "", -1,
         "", false, C::None, nullptr, "Calculate"},
        {"Poly", "Sel_Poly", 1, "Prediction", PredictFromPolynomial, A::Out, true, "", 1, "", true,
         C::Confidence, "Confidence interval (%)", "Calculate"},
        {"Poly", "Sel_Poly", 2, "Change degree", ChangePolynomialDegree, A::Out, true, "", -1, "",
         false, C::Degree, "Please select a coefficient", "Calculate"},
        {"Poly", "Sel_Poly", 3, "Plot function", PlotPolynomialFunction, A::Out, true, "", -1, "",
         false, C::Confidence, "Confidence interval (%)", "Plot"},
        {"Poly", "Sel_Poly", 4, "Area under curve", ReportAreaUnderCurve, A::Out, true, "", -1, "",
         false, C::None, nullptr, "Calculate"},
        {"Poly", "Sel_Poly", 5, "Save confidence for fitted Y", SaveFittedValues, A::Unchanged,
         true, "", -1, "", false, C::Confidence, "Confidence interval (%)", "Save"},
        {"Poly", "Sel_Poly", 6, "Back interpolation", BackInterpolatePolynomial, A::Unchanged, true,
         "", -1, "Y from which to predict X", true, C::None, nullptr, "Calculate"},
        {"Probit", "Sel_Probit", 0, "Plot", PlotProbit, A::Unchanged, true, "", -1, "", false,
         C::None, nullptr, "Plot"},
        {"Probit", "Sel_Probit", 1, "Interpolate", InterpolateProbit, A::Unchanged, true, "", -1,
         "", true, C::None, nullptr, "Calculate"},
        {"Probit", "Sel_Probit", 2, "Further statistics", ReportProbitFurtherStatistics, A::Out,
         true, "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Logistic", "Sel_Log", 0, "Fits and residuals",
         GlmReading<glm::ReportLogisticFitsResiduals>, A::Out, true, "", -1, "", false, C::None,
         nullptr, "Calculate"},
        {"Logistic", "Sel_Log", 1, "Diagnostic plots", RunLogisticDiagnosticPlots, A::Out, true, "",
         -1, "", false, C::None, nullptr, "Plot"},
        {"Logistic", "Sel_Log", 2, "Model analysis", GlmOption<glm::ReportLogisticModelAnalysis>,
         A::Out, true, "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Logistic", "Sel_Log", 3, "Odds ratio", GlmReading<glm::ReportLogisticOddsRatios>, A::Out,
         true, "", -1, "", false, C::Confidence, "Confidence interval (%)", "Calculate"},
        {"Logistic", "Sel_Log", 4, "Classification", GlmReading<glm::ReportLogisticClassification>,
         A::Out, true, "", -1, "Rounding cut off", true, C::Confidence, "Confidence interval (%)",
         "Calculate"},
        {"Logistic", "Sel_Log", 5, "Bootstrap", GlmReading<glm::BootstrapLogisticRegression>,
         A::Out, true, "", -1, "", false, C::Confidence, "Confidence interval (%)", "Calculate"},
        {"Logistic", "Sel_Log", 6, "Predict", GlmReading<glm::PredictLogisticResponse>,
         A::Unchanged, true, "Type values for each column|Enter to calculate", -1, "", true,
         C::Confidence, nullptr, "Calculate"},
        {"Poisson", "Sel_Pois", 0, "Fits and residuals",
         GlmReading<glm::ReportPoissonFitsResiduals>, A::Out, true, "", -1, "", false, C::None,
         nullptr, "Calculate"},
        {"Poisson", "Sel_Pois", 1, "Model analysis", GlmOption<glm::ReportPoissonModelAnalysis>,
         A::Out, true, "", -1, "", false, C::None, nullptr, "Calculate"},
        {"Poisson", "Sel_Pois", 2, "Incidence rate ratio (relative risk)",
         GlmReading<glm::ReportIncidenceRateRatios>, A::Out, true, "", -1, "", false, C::Confidence,
         "Confidence interval (%)", "Calculate"},
        {"Poisson", "Sel_Pois", 3, "Residual plots", RunPoissonResidualPlots, A::Out, true, "", -1,
         "", false, C::None, nullptr, "Plot"},
    };
    return rows;
}

// The window's Tag selects one of these rows. Corral and Covar share a menu and a base analysis
// and differ only by tag. Poly alone has a separate activation step, so its base function is left
// for the reruns made by ClearResults.
const std::vector<RegressionMode>& RegressionModes() {
    static const std::vector<RegressionMode> modes = {
        {"Simple", "Simple linear regression", "Sel_Simple", 0, nullptr, RunSimpleRegression},
        {"Multi", "Multiple linear regression", "Sel_Multi", 0, nullptr, RunMultipleRegression},
        {"Poly", "Polynomial Regression", "Sel_Poly", 2, ActivatePolynomialRegression,
         RefitPolynomial},
        {"Lin", "Functions", "Sel_LinFunc", 0, nullptr, RunLinearisedRegression},
        {"Corral", "Principal components", "Sel_Principal", 0, nullptr, RunPrincipalComponents},
        {"Covar", "Principal components", "Sel_Principal", 0, nullptr, RunPrincipalComponents},
        {"Probit", "Probit analysis", "Sel_Probit", 0, nullptr, RunProbitAnalysis},
        {"Logistic", "Logistic regression", "Sel_Log", 0, nullptr,
         GlmBase<glm::RunLogisticRegression>},
        {"Poisson", "Poisson regression", "Sel_Pois", 0, nullptr,
         GlmBase<glm::RunPoissonRegression>},
    };
    return modes;
}

// Builds the frames of all modes and one shared set of input controls, all hidden, because the
// mode is not read from the Tag here. FirstActivation later shows the frame that belongs to the
// mode, and ClickOption shows the controls its option needs.
RegressionWindow::RegressionWindow()
    : ResultBoxWindow(QStringLiteral("Regress"), QStringLiteral("Clearb")) {
    setWindowTitle(QStringLiteral("Regression and Correlation"));
    resize(700, 560);
    // Sel_SimpleCI is a second menu of the Simple mode and no mode names it as its menu, so it is
    // the one that gets the fallback caption.
    auto frameOf = [](const char* menu) {
        for (const RegressionMode& m : RegressionModes())
            if (qstrcmp(m.menu, menu) == 0) return m.frame;
        return "CI - Simple linear regression";
    };
    for (const char* menu :
         {"Sel_Simple", "Sel_SimpleCI", "Sel_Multi", "Sel_Poly", "Sel_LinFunc", "Sel_Principal"}) {
        std::vector<const char*> captions;
        for (const RegressionOption& o : RegressionOptions())
            if (qstrcmp(o.menu, menu) == 0) captions.push_back(o.caption);
        AddFrame(menu, frameOf(menu), captions);
    }
    {
        // The frame's Tag names the model: "Probit" or "Logit".
        std::vector<const char*> captions;
        for (const RegressionOption& o : RegressionOptions())
            if (qstrcmp(o.menu, "Sel_Probit") == 0) captions.push_back(o.caption);
        AddFrame("Sel_Probit", "Probit analysis", captions);
    }
    for (const char* menu : {"Sel_Log", "Sel_Pois"}) {
        std::vector<const char*> captions;
        for (const RegressionOption& o : RegressionOptions())
            if (qstrcmp(o.menu, menu) == 0) captions.push_back(o.caption);
        AddFrame(menu, frameOf(menu), captions);
    }
    // The model of mode Lin: a click fits and reports it at once.
    QGroupBox* models = AddFrame("Sel_Lin", "Linearised estimates",
                                 {"Exponential", "Geometric (power)", "Hyperbolic"});
    // Lin shows two frames at once, so they split the space of one: the model frame ends at 40 +
    // 85 = 125 and the function frame starts at 128. Three buttons fit, the last ending at 20 + 2
    // * 21 + 20 = 82.
    models->setGeometry(7, 40, 300, 85);
    Frame(QStringLiteral("Sel_LinFunc"))->setGeometry(7, 128, 300, 85);
    // Checking a button in code does not emit clicked, so choosing the default model here starts
    // no fit.
    Option(QStringLiteral("Sel_Lin"), 0)->setChecked(true);
    label1_ = new QLabel(this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setGeometry(315, 40, 370, 30);
    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("Value"));
    value_->setGeometry(315, 75, 120, 22);
    label2_ = new QLabel(this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(445, 75, 240, 22);
    conf_ = new QComboBox(this);
    conf_->setObjectName(QStringLiteral("Conf"));
    // Being editable, the box can hold text that is not in its list, so readers of Conf must check
    // the level rather than rely on the list.
    conf_->setEditable(true);
    conf_->setGeometry(315, 105, 80, 22);
    conflab_ = new QLabel(QStringLiteral("Confidence (%)"), this);
    conflab_->setObjectName(QStringLiteral("Conflab"));
    conflab_->setGeometry(405, 105, 280, 22);
    saves_ = new QGroupBox(QStringLiteral("Save values to worksheet"), this);
    saves_->setObjectName(QStringLiteral("Saves"));
    saves_->setGeometry(315, 40, 370, 90);
    const char* saveCaptions[3] = {"Fitted Y, SD of fitted Y and residual",
                                   "Studentised residual, leverage and Cook's distance",
                                   "Jackknife residual and DFIT"};
    for (int i = 0; i < 3; ++i) {
        check1_[size_t(i)] = new QCheckBox(QString::fromLatin1(saveCaptions[i]), saves_);
        check1_[size_t(i)]->setObjectName(QStringLiteral("Check1_%1").arg(i));
        check1_[size_t(i)]->setGeometry(8, 20 + 22 * i, 350, 20);
    }
    for (QWidget* c :
         std::initializer_list<QWidget*>{label1_, value_, label2_, conf_, conflab_, saves_})
        c->hide();
    // The list occupies the same spot as label2_, so the two must not be visible together. This is
    // why ClickOption keeps label2_ hidden in the Multi mode.
    list2_ = new QListWidget(this);
    list2_->setObjectName(QStringLiteral("List2"));
    list2_->setGeometry(445, 75, 240, 120);
    list2_->hide();
    connect(list2_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Setting the entry text below fires textChanged, and ValueChanged would then write the
        // value straight back into the list. The flag blocks that, so picking a line leaves its
        // text as it was.
        listPickInProgress_ = true;
        const QString line = item->text();
        // The last equals sign is used because a column title may contain one itself: "a=b = 4"
        // gives "4". A line without the sign is copied whole.
        const qsizetype eq = line.lastIndexOf(u'=');
        value_->setText(eq < 0 ? line : line.mid(eq + 1).trimmed());
        value_->setFocus();
        listPickInProgress_ = false;
    });
    connect(value_, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
    list1_ = new QListWidget(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setSelectionMode(QAbstractItemView::MultiSelection);
    list1_->setGeometry(315, 75, 200, 120);
    list1_->hide();
    // The two buttons serve both the best sub-set criterion and the direction of the probit
    // interpolation; ClickOption gives them their texts and shows them.
    for (int i = 0; i < 2; ++i) {
        opt_[size_t(i)] = new QRadioButton(this);
        opt_[size_t(i)]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        opt_[size_t(i)]->setGeometry(525, 75 + 24 * i, 170, 22);
        opt_[size_t(i)]->hide();
    }
    opt_[0]->setChecked(true);
    // One of the two stays chosen: a click on the chosen one keeps it.
    auto* optGroup = new QButtonGroup(this);
    for (QRadioButton* o : opt_) optGroup->addButton(o);
    // The captions of the probit interpolation entry: a dose or a response.
    for (int i = 0; i < 2; ++i)
        connect(opt_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            // This also runs for a click in the best sub-set option, where it has no visible
            // effect because label2_ is hidden throughout the Multi mode.
            label2_->setText(i == 0 ? QStringLiteral("X value")
                                    : QStringLiteral("Proportional Response (0-1)"));
        });
    stp_ = new QPushButton(QStringLiteral("&Stop"), this);
    stp_->setObjectName(QStringLiteral("stp"));
    stp_->setGeometry(525, 130, 75, 24);
    stp_->hide();
    // Stop only raises a flag. A running analysis ends early only if it polls that flag and lets
    // the click event be delivered in the meantime.
    connect(stp_, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    // Calculate stays off until ClickOption has found a table row for the chosen option.
    CalcButton()->setEnabled(false);
    // Enter in the entry box calculates.
    connect(value_, &QLineEdit::returnPressed, this, [this] { Calculate(); });
    // The frame empties the box first; then the base analysis runs again.
    connect(ClearButton(), &QPushButton::clicked, this, [this] { ClearResults(); });
    // Never narrower than the controls right of the frames, nor shorter than the result
    // box's first lines.
    setMinimumSize(700, 245 + 100 + 39);
    // The same two values are passed again in resizeEvent, so a change here has to be made there
    // as well, or the box jumps at the first resize.
    PlaceResultBox(245, 215);
}

// Creates a hidden frame with one radio button per caption and records it in frames_, where
// Option, Frame and SelectedOption find it. The menu name becomes the frame's object name and each
// button gets it with its position, such as Sel_Poly_2. The window owns the widgets as their Qt
// parent.
QGroupBox* RegressionWindow::AddFrame(const char* menu, const char* caption,
                                      std::vector<const char*> options) {
    OptionFrame f;
    f.menu = QString::fromLatin1(menu);
    f.frame = new QGroupBox(QString::fromLatin1(caption), this);
    f.frame->setObjectName(f.menu);
    f.frame->setGeometry(7, 40, 300, 170);
    // Buttons are 21 apart, so seven of them end at 20 + 6 * 21 + 20 = 166, just inside the frame
    // height of 170. An eighth would need a taller frame.
    int top = 20;
    for (size_t i = 0; i < options.size(); ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(options[i]), f.frame);
        b->setObjectName(f.menu + u'_' + QString::number(i));
        b->setGeometry(8, top, 287, 20);
        top += 21;
        const int32_t index = int32_t(i);
        // The lambda outlives this call, so it captures copies of the menu name and index and not
        // the local frame record.
        const QString m = f.menu;
        connect(b, &QRadioButton::clicked, this, [this, m, index] {
            // The model choice has no rows in the option table, so ClickOption would do nothing
            // for it. The result box is emptied here because ClearResults only reruns the base
            // analysis and does not clear the text itself.
            if (m == QLatin1String("Sel_Lin")) {
                Out()->clear();
                ClearResults();
            } else {
                ClickOption(m, index);
            }
        });
        // An option not marked as built is shown but disabled. Buttons without a table row, such
        // as those of Sel_Lin, stay enabled.
        for (const RegressionOption& o : RegressionOptions())
            if (f.menu == QLatin1String(o.menu) && o.index == index) b->setEnabled(o.built);
        f.buttons.push_back(b);
    }
    f.frame->hide();
    frames_.push_back(f);
    return f.frame;
}

// Returns null for an unknown menu or an index outside the frame. The sign is tested before the
// cast to size_t, where a negative index would turn into a huge one.
QRadioButton* RegressionWindow::Option(const QString& menu, int32_t index) const {
    for (const OptionFrame& f : frames_)
        if (f.menu == menu && index >= 0 && size_t(index) < f.buttons.size())
            return f.buttons[size_t(index)];
    return nullptr;
}

QGroupBox* RegressionWindow::Frame(const QString& menu) const {
    for (const OptionFrame& f : frames_)
        if (f.menu == menu) return f.frame;
    return nullptr;
}

// The Tag is looked up afresh on each call, ignoring case, so changing it takes effect at once.
// With a Tag that fits no row the result is null, and then ClearResults runs no analysis and
// RunCalculation returns. The pointer refers to the static table and need not be freed.
const RegressionMode* RegressionWindow::Mode() const {
    for (const RegressionMode& m : RegressionModes())
        if (Tag().compare(QLatin1String(m.tag), Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// The Simple mode has two menus, and simpleMenuTag_ tells which one is open: "ci" means the
// confidence-interval menu. All other modes use the menu named in their row. The result is empty
// when there is no mode.
QString RegressionWindow::CurrentMenu() const {
    const RegressionMode* m = Mode();
    if (m == nullptr) return QString();
    if (QLatin1String(m->menu) == QLatin1String("Sel_Simple") &&
        simpleMenuTag_.compare(QLatin1String("ci"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sel_SimpleCI");
    return QString::fromLatin1(m->menu);
}

// Gives -1 when nothing is checked or the menu is unknown. No table row has that index, so
// RunCalculation then runs nothing.
int32_t RegressionWindow::SelectedOption(const QString& menu) const {
    for (const OptionFrame& f : frames_)
        if (f.menu == menu)
            for (size_t i = 0; i < f.buttons.size(); ++i)
                if (f.buttons[i]->isChecked()) return int32_t(i);
    return -1;
}

// Lifts the lock that FirstActivation puts on the polynomial mode, where only "Change degree" is
// usable at first. Each button goes back to its built state rather than simply on, and Clear
// becomes available again.
void RegressionWindow::EnableAllPolynomialOptions() {
    for (int32_t i = 0; i < 7; ++i)
        if (QRadioButton* b = Option(QStringLiteral("Sel_Poly"), i))
            for (const RegressionOption& o : RegressionOptions())
                if (QLatin1String(o.menu) == QLatin1String("Sel_Poly") && o.index == i)
                    b->setEnabled(o.built);
    ClearButton()->setEnabled(true);
}

namespace {

// Exactly one frame stays visible; with a null front all of them are hidden.
void BringToFront(std::vector<QGroupBox*> all, QGroupBox* front) {
    for (QGroupBox* g : all) g->setVisible(g == front);
    if (front) front->raise();
}

}  // namespace

// Selects an option and sets up the shared input controls for it, but does not calculate; that
// waits for RunCalculation. Calls from code and real clicks both end here, and since setChecked
// does not emit clicked, the first line cannot cause a second round.
void RegressionWindow::ClickOption(const QString& menu, int32_t index) {
    if (QRadioButton* b = Option(menu, index)) b->setChecked(true);
    std::vector<QGroupBox*> all;
    for (const OptionFrame& f : frames_) all.push_back(f.frame);
    // "Confidence intervals" opens the second menu instead of an analysis. The tag is set so that
    // CurrentMenu answers with the new menu. The inner call has to come before the level is read,
    // because it fills the confidence list. The returned status can be ignored here, as
    // RunCalculation checks the level again.
    if (menu == QLatin1String("Sel_Simple") && index == 3) {
        BringToFront(all, Frame(QStringLiteral("Sel_SimpleCI")));
        simpleMenuTag_ = QStringLiteral("ci");
        ClickOption(QStringLiteral("Sel_SimpleCI"), 0);
        ReadRegressionConfidence(*this);
        return;
    }
    // The way back: clearing the tag makes CurrentMenu answer Sel_Simple again, and the first
    // option is selected so that the controls fit the menu now shown.
    if (menu == QLatin1String("Sel_SimpleCI") && index == 4) {
        BringToFront(all, Frame(QStringLiteral("Sel_Simple")));
        simpleMenuTag_.clear();
        ClickOption(QStringLiteral("Sel_Simple"), 0);
        return;
    }
    const RegressionOption* row = nullptr;
    for (const RegressionOption& o : RegressionOptions())
        if (menu == QLatin1String(o.menu) && o.index == index) row = &o;
    if (row == nullptr) return;
    CalcButton()->setEnabled(true);
    // A row without a button text keeps the caption left by the option chosen before.
    if (row->calc != nullptr) CalcButton()->setText(QString::fromLatin1(row->calc));
    const QString l1 = QString::fromLatin1(row->label1);
    // The table marks line breaks with a bar, so one string can give a heading and an instruction
    // on separate lines.
    label1_->setText(QString(l1).replace(u'|', QStringLiteral("\r\n")));
    label1_->setVisible(!l1.isEmpty());
    const auto& records = worksheet::analysisData().ColumnRecords;
    QString l2 = QString::fromLatin1(row->label2Text);
    // An entry number of 0 or more labels the input with the title of that data column:
    // "Interpolate X to Y" uses entry 1 and "Interpolate Y to X" entry 0. With -1, or when the
    // column does not exist, the fixed text of the row is used.
    if (row->label2Entry >= 0 && size_t(row->label2Entry) < records.size())
        l2 = records[size_t(row->label2Entry)].Title;
    label2_->setText(l2);
    label2_->setVisible(!l2.isEmpty() && QLatin1String(row->mode) != QLatin1String("Multi"));
    value_->setVisible(row->value);
    saves_->setVisible(menu == QLatin1String("Sel_Multi") && index == 3);
    // The list is hidden first for every option; the two prediction options show it again further
    // down, when they build their lines.
    list2_->setVisible(false);
    const bool subset = menu == QLatin1String("Sel_Multi") && index == 2;
    list1_->setVisible(subset);
    for (QRadioButton* o : opt_) o->setVisible(subset);
    if (subset) {
        opt_[0]->setText(QStringLiteral("Minimum Mallows' CP"));
        opt_[1]->setText(QStringLiteral("Maximum overall F"));
        list1_->clear();
        // Parameters count from 1 and the intercept, if present, is the first, so it is left out
        // of the choice. With an intercept and three predictors ParameterCount is 4 and the list
        // gets titles 2, 3 and 4.
        if (const LinearModelFit* fit = ModelAs<LinearModelFit>())
            for (int32_t j = fit->HasIntercept ? 2 : 1; j <= fit->ParameterCount; ++j)
                list1_->addItem(fit->DesignTitle(j));
        // NoUpdate makes the first line current without selecting it. A selected line stands for
        // forced inclusion, so a plain setCurrentRow would force in the first predictor without
        // the user asking.
        if (list1_->count() > 0) list1_->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    // This must follow the general set-up above, which has just hidden the two buttons and, as the
    // row has no label text, label2_ too. The caption follows the button already checked, so an
    // earlier choice of direction survives a change of option.
    if (menu == QLatin1String("Sel_Probit") && index == 1) {
        opt_[0]->setText(QStringLiteral("Predict Y value"));
        opt_[1]->setText(QStringLiteral("Predict X value"));
        for (QRadioButton* o : opt_) o->show();
        label2_->setText(opt_[0]->isChecked() ? QStringLiteral("X value")
                                              : QStringLiteral("Proportional Response (0-1)"));
        label2_->show();
    }
    if (menu == QLatin1String("Sel_Multi") && index == 1) {
        label2_->hide();
        BuildPredictionList();
    }
    // The cut-off goes back to one half each time the option is chosen, written with the decimal
    // symbol of the regional settings so that it matches what the user would type.
    if (menu == QLatin1String("Sel_Log") && index == 4)
        value_->setText(QStringLiteral(".5").replace(u'.', platform::runtime::DecimalSymbol()));
    if (menu == QLatin1String("Sel_Log") && index == 6) BuildLogisticPredictionList();
    conf_->setVisible(row->conf != ConfList::None);
    conflab_->setVisible(row->conf != ConfList::None);
    // One combo box holds either confidence levels or polynomial degrees, so its list is filled
    // again at each choice and a level cannot be left standing as a degree.
    if (row->conf == ConfList::Confidence) launch::FillConfidenceList(conf_);
    if (row->conf == ConfList::Degree) launch::FillNumberList(conf_, 2, 9, 1, QString(), 0, true);
    if (row->conflab != nullptr) conflab_->setText(QString::fromLatin1(row->conflab));
    // The entry box takes the focus when the option uses it, otherwise the combo box does; an
    // option with neither leaves the focus where it is.
    if (row->value)
        value_->setFocus();
    else if (row->conf != ConfList::None)
        conf_->setFocus();
}

// Lists one "title = number" line per predictor column, taking the columns from entry 2 onwards.
// The numbers start as the entry index, so four records give "= 2" and "= 3", and are replaced by
// the defaults of the fit when there is a usable one.
void RegressionWindow::BuildPredictionList() {
    list2_->show();
    list2_->clear();
    const auto& records = worksheet::analysisData().ColumnRecords;
    for (size_t e = 2; e < records.size(); ++e)
        list2_->addItem(records[e].Title + QStringLiteral(" = ") + QString::number(e));
    // The first line must be current before value_ is filled below, because ValueChanged copies
    // the entry text into whichever line is current.
    if (list2_->count() > 0) list2_->setCurrentRow(0);
    const LinearModelFit* fit = ModelAs<LinearModelFit>();
    // Emptied before the early return, so defaults of an earlier fit are not kept when there is no
    // fit or it failed.
    predictionDefaults_.clear();
    if (fit == nullptr || fit->FitFault != 0) return;
    std::vector<QString> lines;
    for (int i = 0; i < list2_->count(); ++i) lines.push_back(list2_->item(i)->text());
    const std::vector<double> d = LinearPredictionDefaults(*fit, lines);
    // Each default is written to the line of the same position, so LinearPredictionDefaults must
    // not return more values than the lines it was given; item() would then be null.
    for (size_t l = 0; l < d.size(); ++l) {
        const QString text = platform::runtime::FormatGeneral(d[l]);
        QListWidgetItem* item = list2_->item(int(l));
        item->setText(item->text().left(item->text().lastIndexOf(u'=') + 1) + u' ' + text);
        if (l == 0) value_->setText(text);
        // The shown text is parsed back instead of keeping d[l], so the stored default equals the
        // number read from an untouched line, even where formatting has rounded it.
        predictionDefaults_.push_back(platform::runtime::ParseNumberInput(text));
    }
}

// Does for the logistic model what BuildPredictionList does for the linear one, but takes the
// titles from the kept fit and not from the worksheet columns. Without such a fit the list is
// shown empty.
void RegressionWindow::BuildLogisticPredictionList() {
    list2_->show();
    list2_->clear();
    predictionDefaults_.clear();
    const GlmModelState* s = ModelAs<GlmModelState>();
    if (s == nullptr) return;
    const int32_t m = s->PredictorCount, n = s->ObservationCount;
    std::vector<QString> lines;
    // Predictor labels are read from index 1 to PredictorCount, unlike the design values below,
    // whose columns count from 0.
    for (int32_t c = 1; c <= m; ++c) {
        lines.push_back(s->Labels[size_t(c)] + QStringLiteral(" = ") + QString::number(c));
        list2_->addItem(lines.back());
    }
    if (list2_->count() > 0) list2_->setCurrentRow(0);
    // The defaults are those of a linear model on the same predictors.
    LinearModelFit columns;
    // The copied matrix holds the predictors alone, so the helper model has no intercept and
    // exactly as many parameters as there are list lines.
    columns.HasIntercept = false;
    columns.RowCount = n;
    columns.ParameterCount = m;
    columns.Design.resize(size_t(n) * size_t(m));
    // The logistic design is stored row by row and the linear one column by column, so the copy
    // transposes it. With 3 observations and 2 predictors, row 1 of column 1 moves from 1 * 2 + 1
    // = 3 to 1 * 3 + 1 = 4.
    for (int32_t j = 0; j < n; ++j)
        for (int32_t c = 0; c < m; ++c)
            columns.Design[size_t(c) * size_t(n) + size_t(j)] =
                s->Design[size_t(j) * size_t(m) + size_t(c)];
    const std::vector<double> d = LinearPredictionDefaults(columns, lines);
    for (size_t l = 0; l < d.size(); ++l) {
        const QString text = platform::runtime::FormatGeneral(d[l]);
        QListWidgetItem* item = list2_->item(int(l));
        item->setText(item->text().left(item->text().lastIndexOf(u'=') + 1) + u' ' + text);
        if (l == 0) value_->setText(text);
        predictionDefaults_.push_back(platform::runtime::ParseNumberInput(text));
    }
}

// Keeps the current prediction line in step with the entry box: typing 35 on "Age = 2" makes it
// "Age = 35". It does nothing while a line is being picked, nor for options that use the entry box
// without the list.
void RegressionWindow::ValueChanged() {
    if (listPickInProgress_ || !list2_->isVisible()) return;
    QListWidgetItem* item = list2_->currentItem();
    if (item == nullptr || !item->text().contains(u'=')) return;
    const QString line = item->text();
    item->setText(
        line.left(line.lastIndexOf(u'=') + 1) + u' ' +
        platform::runtime::FormatGeneral(platform::runtime::ParseNumberInput(value_->text())));
}

// Sets the window up for its mode and runs the first analysis. The menu and its controls come
// first, so that the analysis finds the input boxes already filled.
void RegressionWindow::FirstActivation() {
    const RegressionMode* m = Mode();
    if (m != nullptr) {
        std::vector<QGroupBox*> all;
        for (const OptionFrame& f : frames_) all.push_back(f.frame);
        BringToFront(all, Frame(QString::fromLatin1(m->menu)));
        // BringToFront has just hidden every frame but one, so the model frame of Lin can only be
        // shown after it.
        if (QLatin1String(m->tag) == QLatin1String("Lin")) Frame(QStringLiteral("Sel_Lin"))->show();
        if (QLatin1String(m->tag) == QLatin1String("Covar"))
            Option(QStringLiteral("Sel_Principal"), 2)
                ->setText(QStringLiteral("Variance-covariance matrix"));
        ClickOption(QString::fromLatin1(m->menu), m->firstOption);
        if (QLatin1String(m->tag) == QLatin1String("Poly")) {
            // Only option 2, the choice of degree, is left on, until EnableAllPolynomialOptions is
            // called. Clear is off as well, since it would run RefitPolynomial.
            for (int32_t i = 0; i < 7; ++i)
                if (QRadioButton* b = Option(QStringLiteral("Sel_Poly"), i)) b->setEnabled(i == 2);
            ClearButton()->setEnabled(false);
        }
        // repaint draws the window at once. An ordinary update would wait for the event loop and
        // so appear only after the analysis had finished.
        repaint();
        try {
            // An activation function takes the place of the base analysis, so in the Poly mode
            // RefitPolynomial is not run from here.
            if (m->activate != nullptr)
                m->activate(*this);
            else if (m->base != nullptr)
                m->base(*this);
        } catch (...) {
            // A failed base analysis leaves the box as it stood.
        }
    }
    Out()->setFocus();
}

// Runs the base analysis of the mode again, for the Clear button and for a new linearised model.
// It relies on the caller to have emptied the box. Exceptions stop here because Qt does not
// support them passing out of a slot.
void RegressionWindow::ClearResults() {
    const RegressionMode* m = Mode();
    try {
        if (m != nullptr && m->base != nullptr) m->base(*this);
    } catch (...) {
    }
    Out()->setFocus();
}

// Finds the table row of the checked option in the open menu and runs its function. Nothing
// happens without a mode, a checked option or a function in the row.
void RegressionWindow::RunCalculation() {
    const RegressionMode* m = Mode();
    if (m == nullptr) return;
    const QString menu = CurrentMenu();
    // The level is read again before each option of this menu, the plots and the save included,
    // because the user may have changed it since the menu was opened. A refused level ends the
    // calculation.
    if (menu == QLatin1String("Sel_SimpleCI") && !ReadRegressionConfidence(*this)) return;
    const int32_t index = SelectedOption(menu);
    for (const RegressionOption& o : RegressionOptions()) {
        if (menu != QLatin1String(o.menu) || o.index != index) continue;
        if (o.run == nullptr || !o.built) return;
        o.run(*this);
        // The focus is set once control is back in the event loop, so it is not lost to focus
        // changes made during the current event, and the next value can be typed directly. With
        // value_ as the context object, the call is dropped if the box is destroyed first.
        if (o.then == AfterOption::Value)
            QTimer::singleShot(0, value_, [v = value_] { v->setFocus(); });
        return;
    }
}

// The base class handles the event first, then the result box is placed for the new size. A
// minimised window is skipped, as its size says nothing about the layout to return to.
void RegressionWindow::resizeEvent(QResizeEvent* event) {
    ResultBoxWindow::resizeEvent(event);
    if (!isMinimized()) PlaceResultBox(245, 215);
}

}  // namespace korvane::analyses::regression

// cox_regression_window.cpp: the Cox regression command's front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_regression_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <exception>

#include "analyses/cox/cox_fit_computation.h"
#include "analyses/cox/cox_report.h"
#include "launch/categorical_check.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/numeric_services.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "services/busy_state.h"
#include "services/window_placement.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::cox {

namespace {

namespace dlg = platform::dialogs;

constexpr int kTwips = 15;
// Layout figures are in twips, 15 to a pixel. The division drops the remainder: 4590 becomes 306,
// and 852 becomes 56.
int Px(int twips) { return twips / kTwips; }

const QString kCaption = QStringLiteral("Cox Regression");
constexpr int32_t kOkExclamationHelp = dlg::kStyleOkExclamation | dlg::kHelpButton;
constexpr int32_t kOkCancelExclamationHelp = 1 | dlg::kStyleOkExclamation | dlg::kHelpButton;

void Place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(Px(x), Px(y), Px(width), Px(height));
}

// Turns a fault code of the fit into the text shown to the user. A singularity code carries the
// predictor's number above 100: 103 gives "predictor 3: " and the title at index 2. This holds
// only while predictors is in the order the columns were given to the fit.
QString FaultMessage(int32_t K, const std::vector<worksheet::ColumnRecord>& predictors) {
    if (K == int32_t(CoxFault::NotConverged))
        return QStringLiteral(
            "Calculation failed to converge, try again with a lower precision or fewer "
            "predictors.");
    if (K >= int32_t(CoxFault::Singular)) {
        // Held at 0 or above before it becomes an unsigned index, where a negative value would
        // turn into a huge one. An index past the end gives an empty title.
        const size_t at = size_t(launch::MaxLong(K - 101, 0));
        const QString title = at < predictors.size() ? predictors[at].Title : QString();
        return QStringLiteral("Singularity in Hessian: try dropping predictor ") +
               QString::number(K - 100) + QStringLiteral(": ") + title;
    }
    return QStringLiteral("Error in calculation (") + QString::number(K) + u')';
}

}  // namespace

// ---- Options ------------------------------------------------------------------------------

CoxOptionsDialog::CoxOptionsDialog() {
    setObjectName(QStringLiteral("coxopt"));
    setWindowTitle(QStringLiteral("Cox Regression Options"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Px(4590), Px(3450));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("btn_OK"));
    ok->setDefault(true);
    Place(ok, 1155, 75, 1005, 390);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("btn_help"));
    help->setAutoDefault(false);
    Place(help, 2310, 75, 1005, 390);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("btn_cancel"));
    cancel->setAutoDefault(false);
    Place(cancel, 3480, 75, 1005, 390);
    // Written with a decimal point here; showEvent puts in the regional symbol.
    acc_ = new QLineEdit(QStringLiteral("0.0000001"), this);
    acc_->setObjectName(QStringLiteral("acc"));
    Place(acc_, 135, 675, 1335, 315);
    auto* accLabel = new QLabel(QStringLiteral("Accuracy"), this);
    Place(accLabel, 1575, 720, 1335, 255);
    auto* line1 = new QFrame(this);
    line1->setFrameShape(QFrame::HLine);
    Place(line1, 150, 1170, 4170, 15);
    auto* ratioLabel = new QLabel(
        QStringLiteral("SPLITTING RATIO:  At any event time x, if the ratio of the "
                       "proportionality constant at all times before x is more than R times that "
                       "for all times after x then Korvane splits the data into another stratum.  "
                       "R is the ratio to enter below:"),
        this);
    ratioLabel->setWordWrap(true);
    Place(ratioLabel, 135, 1335, 4350, 1035);
    strata_ = new QComboBox(this);
    strata_->setObjectName(QStringLiteral("strata"));
    strata_->setEditable(true);
    // The text "no split" is what SplittingRatio compares with, so the two must change together.
    strata_->addItems({QStringLiteral("1000"), QStringLiteral("no split")});
    strata_->setCurrentIndex(0);
    Place(strata_, 135, 2370, 1950, 315);
    auto* line2 = new QFrame(this);
    line2->setFrameShape(QFrame::HLine);
    Place(line2, 135, 2850, 4170, 15);
    centre_ = new QCheckBox(QStringLiteral("Centre continuous covariates"), this);
    centre_->setObjectName(QStringLiteral("optcentre"));
    centre_->setChecked(true);
    Place(centre_, 135, 3015, 4155, 300);
    // The command reads Tag() and not the result of exec(), so OK has to empty the tag for the fit
    // to go ahead.
    connect(ok, &QPushButton::clicked, this, [this] {
        tag_.clear();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        tag_ = QStringLiteral("Cancel");
        reject();
    });
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, property("HelpContextID").toInt()); });
    tag_ = QStringLiteral("Cancel");  // closing by the title bar cancels
}

// Rewrites the accuracy text for the user's region each time the dialog is shown: with a comma as
// the symbol, 0.0000001 becomes 0,0000001. Showing it again finds no point left and changes
// nothing.
void CoxOptionsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QString symbol = platform::runtime::DecimalSymbol();
    if (symbol.compare(QStringLiteral("."), Qt::CaseInsensitive) != 0) {
        QString text = acc_->text();
        acc_->setText(text.replace(u'.', symbol));
    }
    services::ClearBusyCursor();
}

double CoxOptionsDialog::Tolerance() const { return launch::ParseNumberInput(acc_->text()); }

// The list is editable, so any text other than "no split", in either case, is parsed as a number.
// -1 tells the fit not to split.
double CoxOptionsDialog::SplittingRatio() const {
    const QString text = strata_->currentText();
    if (text.compare(QStringLiteral("no split"), Qt::CaseInsensitive) == 0) return -1;
    return launch::ParseNumberInput(text);
}

// ---- Results window -----------------------------------------------------------------------

CoxRegressionWindow::CoxRegressionWindow(const CoxModelState& model)
    : ResultBoxWindow(QStringLiteral("CoxRegress"), QStringLiteral("Clearb")), model_(model) {
    setWindowTitle(kCaption);
    resize(Px(9330), Px(7050));
    frame_ = new QGroupBox(QStringLiteral("Further analysis"), this);
    frame_->setObjectName(QStringLiteral("Frame10"));
    Place(frame_, 105, 120, 3195, 2340);
    const char* captions[5] = {"Baseline survival and hazard", "Residuals and diagnostics",
                               "Hazard ratios", "Model analysis", "Survival and hazard plots"};
    const int tops[5] = {330, 720, 1080, 1455, 1920};
    // The index is the contract between the captions, ChoiceClicked and RunCalculation: a choice
    // moved or added here must be moved or added there too.
    for (int i = 0; i < 5; ++i) {
        auto* b = new QRadioButton(QString::fromLatin1(captions[i]), frame_);
        b->setObjectName(QStringLiteral("Sel_Cox(%1)").arg(i));
        Place(b, 120, tops[i], 2970, 315);
        // Qt emits clicked for the user's clicks but not for setChecked, so selecting a choice in
        // code does not update the controls; FirstActivation calls ChoiceClicked itself for that
        // reason.
        connect(b, &QRadioButton::clicked, this, [this, i] { ChoiceClicked(i); });
        choices_[size_t(i)] = b;
    }
    choices_[0]->setChecked(true);
    bgroupLabel_ = new QLabel(QStringLiteral("Split plots into the following sub-groups:"), this);
    bgroupLabel_->setObjectName(QStringLiteral("bgroupLabel"));
    Place(bgroupLabel_, 3420, 870, 4800, 255);  // wide enough for the bold caption
    bgroup_ = new QComboBox(this);
    bgroup_->setObjectName(QStringLiteral("bgroup"));
    bgroup_->setEditable(true);
    Place(bgroup_, 3420, 1155, 3600, 315);
    ticopt_ = new QCheckBox(QStringLiteral("Use tics for censored times"), this);
    ticopt_->setObjectName(QStringLiteral("ticopt"));
    ticopt_->setChecked(true);
    Place(ticopt_, 3420, 1530, 4200, 315);
    optmarker_ = new QCheckBox(QStringLiteral("Use markers for all observed times"), this);
    optmarker_->setObjectName(QStringLiteral("optmarker"));
    optmarker_->setChecked(true);
    Place(optmarker_, 3420, 1845, 4200, 315);
    conf_ = new QComboBox(this);
    conf_->setObjectName(QStringLiteral("Conf"));
    conf_->setEditable(true);
    Place(conf_, 3420, 2145, 852, 315);
    confLabel_ = new QLabel(QStringLiteral("Confidence (%)"), this);
    confLabel_->setObjectName(QStringLiteral("Conflab"));
    Place(confLabel_, 4320, 2205, 2895, 255);
    // Hidden by hand, as the first choice needs none of the plot controls. The confidence controls
    // are hidden later, by the ChoiceClicked(0) in FirstActivation.
    for (QWidget* w : {static_cast<QWidget*>(bgroupLabel_), static_cast<QWidget*>(bgroup_),
                       static_cast<QWidget*>(ticopt_), static_cast<QWidget*>(optmarker_)})
        w->hide();
    CalcButton()->setDefault(true);
    // After the frame has emptied the box: the main report again.
    connect(ClearButton(), &QPushButton::clicked, this, [this] {
        // Qt runs slots in the order they were connected, so anything the base class connected in
        // its constructor has already run when the report is written.
        WriteCoxMainReport();
        Out()->setFocus();
    });
    // Sub-groups: "Strata" alone with strata, else the two-valued predictors, then "None".
    if (model_.hasStrata) {
        // The item's text, not its index, goes to the plots, where "strata" and "none" are
        // recognised in either case and anything else is looked up as a predictor's title.
        bgroup_->addItem(QStringLiteral("Strata"));
    } else {
        for (const CoxTermRecord& t : model_.terms)
            if (t.categoryCount == 2) bgroup_->addItem(t.title);
        bgroup_->addItem(QStringLiteral("None"));
    }
    bgroup_->setCurrentIndex(0);
}

void CoxRegressionWindow::resizeEvent(QResizeEvent* event) {
    // The base class handles the event first, so the placement below is the last one applied.
    ResultBoxWindow::resizeEvent(event);
    PlaceResultBox(Px(2865), Px(2544));
}

// Enter in the result box stays there; elsewhere it calculates.
bool CoxRegressionWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Out() && event->type() == QEvent::FocusIn) CalcButton()->setDefault(false);
    if (watched == Out() && event->type() == QEvent::FocusOut) CalcButton()->setDefault(true);
    // The focus events are only watched here; whether an event is consumed is left to the base
    // class.
    return ResultBoxWindow::eventFilter(watched, event);
}

// Fits the controls to the choice: the confidence list belongs to choice 2, the hazard ratios, and
// the sub-group, tick and marker controls to choice 4, the plots. The list is filled each time
// choice 2 is clicked, before it is shown.
void CoxRegressionWindow::ChoiceClicked(int32_t index) {
    CalcButton()->setText(index == 4 ? QStringLiteral("&Plot") : QStringLiteral("&Calculate"));
    const bool conf = index == 2;
    if (conf) launch::FillConfidenceList(conf_);
    conf_->setVisible(conf);
    confLabel_->setVisible(conf);
    const bool plots = index == 4;
    for (QWidget* w : {static_cast<QWidget*>(bgroupLabel_), static_cast<QWidget*>(bgroup_),
                       static_cast<QWidget*>(ticopt_), static_cast<QWidget*>(optmarker_)})
        w->setVisible(plots);
}

// The buttons share one parent, so Qt keeps at most one of them checked. With none checked the
// answer is 0, the baseline analysis.
int32_t CoxRegressionWindow::SelectedAnalysis() const {
    for (int i = 0; i < 5; ++i)
        if (choices_[size_t(i)]->isChecked()) return i;
    return 0;
}

// The namespace is needed: inside the class the bare name finds this member, which takes no
// arguments.
void CoxRegressionWindow::WriteCoxMainReport() { cox::WriteCoxMainReport(Out(), model_); }

// Brings the window to its starting state: the first choice selected, its controls shown and the
// main report written. Focus goes to the result box last, so it is the box that keeps it.
void CoxRegressionWindow::FirstActivation() {
    update();
    choices_[0]->setChecked(true);
    choices_[0]->setFocus();
    ChoiceClicked(0);
    WriteCoxMainReport();
    Out()->setFocus();
}

// Runs the chosen analysis on the fitted model, without fitting again. Baseline and plots share
// one computation: the flag asks for the graphs, and only then do the sub-group, tick and marker
// settings matter.
void CoxRegressionWindow::RunCalculation() {
    switch (SelectedAnalysis()) {
        case 0:
            ComputeCoxBaselineSurvival(Out(), model_, false, QString());
            break;
        case 1:
            ComputeCoxResiduals(Out(), model_);
            break;
        case 2:
            WriteCoxHazardRatioReport(Out(), model_, conf_->currentText());
            break;
        case 3:
            WriteCoxModelReport(Out(), model_);
            break;
        // Reached only for choice 4, as SelectedAnalysis returns 0 to 4.
        default:
            ComputeCoxBaselineSurvival(Out(), model_, true, bgroup_->currentText().trimmed(),
                                       ticopt_->isChecked(), optmarker_->isChecked());
            break;
    }
}

// ---- The command --------------------------------------------------------------------------

void RunCoxRegression(int32_t helpContext) {
    // One shared store receives every fetch, and each column is read from its first place again,
    // so what is needed later must be moved or copied out before the next fetch. Every way out of
    // the command releases the store.
    worksheet::AnalysisData& data = worksheet::analysisData();
    try {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("select data for TIMES"),
                                           false)) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        // The number of rows for the whole command; the later columns are checked against it.
        const int32_t n = data.ColumnRecords[0].N;
        // The fetched columns are moved, not copied: the fit uses them up.
        CoxFetchedColumns columns;
        columns.time = std::move(data.DataMatrix[0]);
        CoxWindowOptions fitOptions;
        // Only worked out here; the fit adds it to the times. Times 0, -2 and 5 give 1 + 2 = 3 and
        // become 3, 1 and 8. The user is asked only when a shift is needed, and any answer but OK
        // ends the command.
        fitOptions.timeShift = CoxTimeShift(columns.time, n);
        if (fitOptions.timeShift != 0 &&
            dlg::ShowCenteredMessage(QStringLiteral("Times must be >0: ") +
                                         platform::runtime::FormatGeneral(fitOptions.timeShift) +
                                         QStringLiteral(" will be added to all of your times."),
                                     kOkCancelExclamationHelp, kCaption) != dlg::kResultOk) {
            worksheet::CollapseSelectionToActiveCell();
            worksheet::ReleaseAnalysisData();
            return;
        }

        // The event column is required. Its values are checked as whole counts only once the
        // column has been fetched, since the second test is skipped when the first fails.
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                n, 2, 1, 1, QStringLiteral("select data for DEATHS/EVENTS or CENSORED{0}"),
                false) ||
            !worksheet::CheckWholeCounts(QStringLiteral("event value"), kCaption)) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        columns.events = std::move(data.DataMatrix[0]);
        // Copied now because the next fetch replaces the column records. The fit does not set the
        // title, so it is put in the model afterwards.
        const QString eventTitle = data.ColumnRecords[0].Title;

        worksheet::CollapseSelectionToActiveCell();
        std::vector<worksheet::ColumnRecord> predictors;
        if (worksheet::CheckEqualColumns(
                n, 2, 1, 200, QStringLiteral("Select data for PREDICTORS (Cancel if none)"),
                false)) {
            // DataLastColumn counts from 0: a value of 2 means three columns.
            const int32_t p = data.Bounds.DataLastColumn + 1;
            bool proceed = true;
            // Must run while the columns are still in the store, before the loop below moves them
            // out. It can clear proceed, which ends the command.
            launch::CheckCategoricalPredictors(data.DataMatrix, data.ColumnRecords, 0, p - 1, n,
                                               proceed);
            if (!proceed) {
                worksheet::ReleaseAnalysisData();
                return;
            }
            // The data is moved but the record is copied, both in the same order, so that a fault
            // code can still be matched to its title after the fit has used up the columns.
            for (int32_t k = 0; k < p; ++k) {
                columns.predictors.push_back(std::move(data.DataMatrix[size_t(k)]));
                predictors.push_back(data.ColumnRecords[size_t(k)]);
            }
        }
        const int32_t p = int32_t(columns.predictors.size());
        std::vector<QString> titles;
        for (const worksheet::ColumnRecord& r : predictors) titles.push_back(r.Title);
        // Must come before the fit, because the classification reads rows 1 to n, and the fit
        // moves the predictors to 0 to n - 1 and centres them.
        std::vector<CoxTermRecord> terms = CoxTerms(columns.predictors, titles, n);

        worksheet::CollapseSelectionToActiveCell();
        // Strata are optional: when this fetch fails or is cancelled the column stays empty, which
        // the fit takes as one stratum, and the command goes on.
        if (worksheet::CheckEqualColumns(
                n, 4, 1, 1, QStringLiteral("select data for STRATA (Cancel if all one stratum)"),
                false))
            columns.stratum = std::move(data.DataMatrix[0]);
        worksheet::CollapseSelectionToActiveCell();
        // Without a predictor there is no model to fit, so the command ends before the options are
        // asked for.
        if (p < 1) {
            worksheet::ReleaseAnalysisData();
            return;
        }

        CoxOptionsDialog options;
        platform::dialogs::CenterFormOnParent(&options, nullptr);
        // The busy cursor is taken off while the user works in the dialog and set again for the
        // fit.
        services::ClearBusyCursor();
        QCoreApplication::processEvents();
        options.exec();
        if (options.Tag().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0) {
            worksheet::ReleaseAnalysisData();
            return;
        }
        services::SetBusyCursor();
        fitOptions.tolerance = options.Tolerance();
        fitOptions.splittingRatio = options.SplittingRatio();
        fitOptions.centre = options.Centre()->isChecked();

        CoxModelState model;
        // Takes over the columns and terms, which must not be read afterwards; n and the predictor
        // records remain usable.
        const int32_t fault =
            FitCoxWindowModel(std::move(columns), n, std::move(terms), fitOptions, model);
        // After a fault the model is not complete, so the command leaves before a window can read
        // it.
        if (fault != 0) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(FaultMessage(fault, predictors), kOkExclamationHelp, kCaption);
            worksheet::ReleaseAnalysisData();
            return;
        }
        model.eventTitle = eventTitle;
        services::ClearBusyCursor();

        // The window works from the model, which is declared before it and therefore outlives it.
        // exec() returns only when the window is closed.
        CoxRegressionWindow window(model);
        services::RestoreFormPlacement(&window, false);
        window.SetHelpContextID(helpContext);
        QCoreApplication::processEvents();
        window.exec();
    } catch (const std::exception& e) {
        // An exception may come from any step above, even with the busy cursor set. After the
        // message, control goes on to the same clean-up as a normal end.
        dlg::ShowCenteredMessage(QStringLiteral("Error: ") + QString::fromLocal8Bit(e.what()),
                                 dlg::kStyleOkExclamation);
    }
    services::ClearBusyCursor();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::cox

// goodness_of_fit_window.cpp: the goodness-of-fit command and its ChiGF window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/goodness_of_fit_window.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/goodness_of_fit_computation.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::tables {

namespace {
namespace dialogs = platform::dialogs;
namespace rt = platform::runtime;
// Lets the user adjust the expected frequencies and degrees of freedom for a column, then tests it
// and fills the report. RunChiSquareGoodnessOfFit gives an AnalysisFrame two callbacks: the first
// builds the categories, runs the dialog and computes the fit, the second writes the results. They
// share cats and fit by reference, so the second depends on the first having succeeded. In the
// dialog, the list selection sets row_, ShowSelected fills the edit box from expected_, and Enter
// stores an accepted entry and moves on. The edited values are read after the dialog closes.
const QString kTitle = QStringLiteral("Chi-square goodness of fit test");
QString Plain(double x) { return rt::CStr(x); }

void ShowRefusal(const QString& prompt, QWidget* owner) {
    dialogs::ClearBusyCursor();
    dialogs::ShowCenteredMessage(prompt, dialogs::kExclamation | dialogs::kHelpButton, kTitle,
                                 std::nullopt, std::nullopt, owner);
}

using launch::BoxHolding;
}  // namespace

ChiGF::ChiGF(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      list1_(new QListWidget(this)),
      text1_(new QLineEdit(this)),
      text2_(new QLineEdit(this)),
      option1_(new QRadioButton(QStringLiteral("Expected Frequency"), this)),
      option2_(new QRadioButton(QStringLiteral("Proportion of n"), this)) {
    setObjectName(QStringLiteral("ChiGF"));
    setWindowTitle(QStringLiteral("Chi-Square Goodness of Fit Test"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Degrees of freedom:"), this), 0, 0);
    text2_->setObjectName(QStringLiteral("Text2"));
    grid->addWidget(text2_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Frequencies:  Value / Observed / Expected"), this),
                    1, 0, 1, 2);
    list1_->setObjectName(QStringLiteral("List1"));
    grid->addWidget(list1_, 2, 0, 1, 2);
    auto* frame = new QGroupBox(QStringLiteral("Value below is"), this);
    auto* v = new QVBoxLayout(frame);
    v->addWidget(option1_);
    v->addWidget(option2_);
    // Checked before the signals are connected, so ShowSelected does not run until Load has
    // supplied data.
    option1_->setChecked(true);
    grid->addWidget(frame, 3, 0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("Enter a value here and press the enter key to change "
                                  "the selection above:"),
                   this),
        4, 0, 1, 2);
    text1_->setObjectName(QStringLiteral("Text1"));
    grid->addWidget(text1_, 5, 0, 1, 2);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one.
    // Here Enter has to commit an expected value instead of closing the window.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    cancel->setAutoDefault(false);
    grid->addWidget(ok, 6, 0);
    grid->addWidget(cancel, 6, 1);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Degrees of freedom the test cannot take are refused, never taken as 1.
        const QString fault = DegreesOfFreedomFault(text2_->text());
        // A refused text leaves the dialog open with the entry selected for retyping, so the
        // window closes through OK only with degrees of freedom that passed the check.
        if (!fault.isEmpty()) {
            ShowRefusal(fault, this);
            text2_->setFocus();
            text2_->selectAll();
            return;
        }
        // tag_ starts as "Cancel" and becomes "OK" only here, so closing by the close box or
        // Escape still reads as a cancel.
        tag_ = QStringLiteral("OK");
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        tag_ = QStringLiteral("Cancel");
        reject();
    });
    connect(list1_, &QListWidget::currentRowChanged, this, [this](int r) {
        // Qt reports row -1 when the list has no current item, as after clear(). row_ then keeps
        // its last value, and ShowSelected checks it against expected_.
        if (r >= 0) row_ = r;
        ShowSelected();
    });
    // The two buttons share a group box and exclude each other, so choosing either one toggles
    // option1_ and this single connection covers both directions.
    connect(option1_, &QRadioButton::toggled, this, [this] { ShowSelected(); });
    text1_->installEventFilter(this);
}

// The three vectors must have equal length, since value.size() bounds the loop that indexes all of
// them. They are stored before the list is touched because clearing it or selecting a row can call
// ShowSelected, which reads expected_ and n_.
void ChiGF::Load(const std::vector<double>& value, const std::vector<double>& observed,
                 const std::vector<double>& expected, double n) {
    value_ = value, observed_ = observed, expected_ = expected, n_ = n;
    list1_->clear();
    for (size_t i = 0; i < value.size(); ++i)
        list1_->addItem(Plain(value[i]) + u'\t' + Plain(observed[i]) + u'\t' + Plain(expected[i]));
    // The starting degrees of freedom are categories less one, so 5 categories offer 4; the user
    // may overwrite this.
    text2_->setText(QString::number(int32_t(value.size()) - 1));
    row_ = 0;
    list1_->setCurrentRow(0);
}

QString ChiGF::DegreesOfFreedomText() const { return text2_->text(); }

void ChiGF::ShowSelected() {
    if (row_ < 0 || size_t(row_) >= expected_.size()) return;
    const double e = expected_[size_t(row_)];
    // expected_ holds frequencies in both modes and only the display is scaled: with n = 80, an
    // expected 20 shows as 20 or as 0.25.
    text1_->setText(Plain(option2_->isChecked() ? e / n_ : e));
    text1_->selectAll();
}

// Commits the edit box to the selected row. The other rows are not rescaled, so the expected total
// can drift from n; ComputeGoodnessOfFit compares the totals afterwards.
void ChiGF::Enter() {
    if (size_t(row_) >= expected_.size()) return;
    const QString text = text1_->text();
    // typed only decides whether the text is a number and which message fits; the value stored
    // comes from ParseNumberInput.
    const std::optional<double> typed = rt::CDbl(text);
    double v = launch::ParseNumberInput(text);
    // An entry the test cannot take is refused with its reason; the row keeps its value, which
    // the box shows again.
    if (!typed || !std::isfinite(v) || !(v > 0)) {
        // A finite number of 0 or less gets the short message; text that does not convert, or is
        // not finite, gets the one quoting the entry.
        ShowRefusal(typed && std::isfinite(v)
                        ? QStringLiteral("Can not have expected value < = 0.")
                        : QStringLiteral("Error: invalid data input: %1: an expected value must "
                                         "be a number above 0.")
                              .arg(BoxHolding(QStringLiteral("expected value"), text)),
                    this);
        ShowSelected();
        return;
    }
    // Turns a proportion back into a frequency before storing: 0.25 with n = 80 becomes 20, which
    // is also what the list shows.
    if (option2_->isChecked()) v *= n_;
    expected_[size_t(row_)] = v;
    list1_->item(row_)->setText(Plain(value_[size_t(row_)]) + u'\t' +
                                Plain(observed_[size_t(row_)]) + u'\t' + Plain(v));
    // Changing the row fires currentRowChanged, which loads the next expected value into the box,
    // so a column can be entered with one Enter per row. The last row stays selected.
    if (row_ + 1 < list1_->count()) list1_->setCurrentRow(row_ + 1);
}

QString DegreesOfFreedomFault(const QString& text) {
    const std::optional<double> df = rt::CDbl(text);
    // The upper bound is the largest int32_t, the type the degrees of freedom are later held in.
    // The floor comparison turns away fractions such as 2.5, and NaN fails the range tests.
    if (df && *df >= 1 && *df <= 2147483647.0 && *df == std::floor(*df)) return {};
    return QStringLiteral(
               "Error: invalid data input: %1: the degrees of freedom must be a whole "
               "number of 1 or more.")
        .arg(BoxHolding(QStringLiteral("degrees of freedom"), text));
}

bool ChiGF::eventFilter(QObject* watched, QEvent* e) {
    if (watched == text1_ && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Enter();
            // Returning true consumes the key, so neither the line edit nor the dialog acts on it
            // as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

namespace {

// "the cell B7 holds "NA"" (or "is empty") for the index-th (from 0) row of the fetched column.
QString InvalidFrequencyCell(int32_t index) {
    // The index counts from 0 but the row passed on counts from 1, so index 6 asks for row 7.
    return worksheet::FetchedValueHolding(worksheet::FetchedCells(0, 2), index + 1);
}

}  // namespace

void RunChiSquareGoodnessOfFit(int32_t helpContext) {
    // Both lambdas capture these locals by reference; they stay alive because RunAnalysisFrame is
    // called before this function returns.
    GoodnessCategories cats;
    GoodnessOfFit fit;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("chigood.rtf");
    frame.helpContext = helpContext;
    frame.selection =
        ColumnSelection(2, 1, 1, QStringLiteral("Select data for CHI-SQUARE GOODNESS OF FIT TEST"));
    auto refuse = [&](const QString& prompt) {
        dialogs::ClearBusyCursor();
        dialogs::ShowCenteredMessage(prompt, dialogs::kExclamation | dialogs::kHelpButton, kTitle);
        return false;
    };
    frame.afterSelection = [&] {
        launch::OptForm& opt = launch::TheOptForm();
        opt.Label(0)->setText(QString());
        opt.Label(1)->setText(QString());
        if (!launch::RunOptionsDialog(
                QStringLiteral("^Individual observations|^Grouped frequencies"),
                QStringLiteral("What do your selected rows represent?")))
            return false;
        // Option 0 is the first entry of the list passed above, the individual observations.
        const bool individual = opt.Opt(0)->isChecked();
        const worksheet::AnalysisData& d = worksheet::analysisData();
        const int32_t N = d.ColumnRecords[0].N;
        // Records count from 1 while rows counts from 0. Where the matrix column is shorter than
        // N, the rest is filled with MissingValue, which forms a category of its own for
        // individual observations and is invalid as a grouped frequency.
        std::vector<double> rows;
        for (int32_t i = 1; i <= N; ++i)
            rows.push_back(size_t(i) < d.DataMatrix[0].size() ? d.DataMatrix[0][size_t(i)]
                                                              : rt::MissingValue);
        cats = individual ? IndividualCategories(rows) : GroupedCategories(rows);
        // This has to precede the category count checks, because GroupedCategories still adds a
        // category for an invalid cell.
        if (cats.invalid) {
            dialogs::ClearBusyCursor();
            dialogs::ShowCenteredMessage(
                QStringLiteral("Error: invalid data input: ") +
                    InvalidFrequencyCell(int32_t(cats.firstInvalid)) +
                    QStringLiteral(": each frequency must be a number of 0 or more."),
                dialogs::kExclamation | dialogs::kHelpButton);
            return false;
        }
        const size_t k = cats.value.size();
        // At least three categories are needed to go on. Grouped data count every row, even one
        // with frequency 0, while individual data count distinct values.
        if (k < 2) return refuse(QStringLiteral("Too few categories."));
        if (k == 2)
            return refuse(QStringLiteral(
                "Only two categories, use binomial methods such as the single proportion test."));
        dialogs::ClearBusyCursor();
        ChiGF window(dialogs::MainWindow());
        window.Load(cats.value, cats.observed, cats.expected, cats.n);
        if (QWidget* main = dialogs::MainWindow()) dialogs::CenterFormOnParent(&window, main);
        QCoreApplication::processEvents();
        window.exec();
        // The tag decides, not the result of exec(), and returning false here leaves fit
        // uncomputed.
        if (window.Tag().compare(QStringLiteral("Cancel"), Qt::CaseInsensitive) == 0) return false;
        // OK has already passed this text through DegreesOfFreedomFault, so a whole number of 1 or
        // more is expected here.
        int32_t df = launch::ParseLongInput(window.DegreesOfFreedomText());
        cats.expected = window.Expected();
        fit = ComputeGoodnessOfFit(cats, df);
        // Checked again although Enter refuses such entries, because the initial n / k values
        // never pass through Enter: grouped frequencies that are all 0 give an expected 0.
        if (fit.nonPositiveExpected)
            return refuse(QStringLiteral("Can not have expected value < = 0."));
        // Unequal totals are only announced; the analysis continues, and the same sentence reaches
        // the report inside fit.warning.
        if (!fit.totalsWarning.isEmpty()) {
            dialogs::ClearBusyCursor();
            dialogs::ShowCenteredMessage(fit.totalsWarning,
                                         dialogs::kExclamation | dialogs::kHelpButton, kTitle);
        }
        return true;
    };
    frame.compute = [&] {
        const worksheet::AnalysisData& d = worksheet::analysisData();
        // The title is worksheet text, and an unescaped brace or backslash in it would be read as
        // RTF markup.
        report::FillTemplateField(QStringLiteral("ti"),
                                  report::RtfEscape(d.ColumnRecords[0].Title));
        report::FillTemplateField(QStringLiteral("n"), Plain(cats.n));
        for (size_t c = 0; c < cats.value.size(); ++c) {
            // Each category gets its own copy of the row block before x, o and e are filled; the
            // spare block is dropped after the loop, ahead of the summary fields.
            report::RepeatTemplateBlock();
            report::FillTemplateField(QStringLiteral("x"), cats.value[c] == rt::MissingValue
                                                               ? QStringLiteral("missing or text")
                                                               : Plain(cats.value[c]));
            report::FillTemplateField(QStringLiteral("o"), Plain(cats.observed[c]));
            report::FillTemplateField(QStringLiteral("e"),
                                      report::FormatStatDefault(cats.expected[c]));
        }
        report::DropTemplateBlock();
        report::FillTemplateField(QStringLiteral("chi2"), report::FormatStatDefault(fit.X2));
        report::FillTemplateField(QStringLiteral("df"), QString::number(fit.df));
        report::FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(fit.P));
        // The warning block is settled either way: dropped when there is nothing to say, otherwise
        // emitted before its field is filled.
        if (fit.warning.isEmpty()) {
            report::DropTemplateBlock();
        } else {
            report::EmitTemplateBlock();
            report::FillTemplateField(QStringLiteral("warn"), fit.warning);
        }
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::tables

// categorise_window.cpp: Categorise and its Grouper dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/categorise_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/axis_scaling.h"
#include "numeric/expression_evaluator.h"
#include "numeric/summary.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/tools/categorise_computation.h"
#include "worksheet/tools/column_transform_computation.h"
#include "worksheet/tools/table_clipboard_keys.h"
#include "worksheet/tools/tool_road.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

// Kept for the program run only.
struct GrouperSettings {
    int32_t option = 0;
    double start = 0;
    double step = 0;
    // Stays 0 until a first form has been destroyed; describeColumn then shows 10 instead.
    int32_t count = 0;
    bool saveKey = false;
};

// The one copy shared by successive forms: the destructor of a form writes it, and the next form
// reads it when first shown.
GrouperSettings& Remembered() {
    static GrouperSettings settings;
    return settings;
}

// The position in this list is the scheme number passed to SchemeCutoffs and the index of the
// radio button, so the order must match the switch there. Entry 7 is also the one that the
// interval boxes select.
const char* const kSchemes[8] = {
    "Quartiles (4 groups)",
    "Quintiles (5 groups)",
    "Deciles (10 groups)",
    "Ages <15... 5 yearly to 85+",
    "Ages <15... 10 yearly to 85+",
    "Ages < 1... 5 yearly to 85+",
    "Ages <1, 1-4, 5-14, 15-34, 35-64, 75+",
    "User-defined interval:",
};

QString Rounded(double x) { return numeric::NumberText(rt::RoundTo14Places(x)); }

}  // namespace

// Builds the widgets and connections; the column is analysed on the first show. Data in values
// starts at index 1, and the codes keep the same indexing.
GrouperForm::GrouperForm(const std::vector<double>& values, const QString& columnTitle,
                         QWidget* owner)
    : QDialog(owner), values_(values), columnTitle_(columnTitle) {
    setWindowTitle(tr("Categorise data into groups"));
    setObjectName(QStringLiteral("Grouper"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* cut = new QLabel(
        tr("A cut-off of x means that values up to and including x, but greater than any "
           "cut-off below, will be a category for grouping your data:"),
        this);
    cut->setWordWrap(true);
    left->addWidget(cut);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("inp"));
    grid_->setHorizontalHeaderLabels({tr("Category"), tr("Count")});
    grid_->horizontalHeader()->setStretchLastSection(true);
    InstallClipboardKeys(grid_);
    left->addWidget(grid_, 1);
    key_ = new QCheckBox(tr("Save key and counts"), this);
    left->addWidget(key_);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(tr("Title:"), this));
    title_ = new QLineEdit(this);
    titleRow->addWidget(title_, 1);
    recalc_ = new QPushButton(tr("Re-Calculate"), this);
    titleRow->addWidget(recalc_);
    left->addLayout(titleRow);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(help);
    right->addLayout(buttons);
    describe_ = new QPlainTextEdit(this);
    describe_->setReadOnly(true);
    describe_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    describe_->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(describe_, 1);
    auto* frame = new QGroupBox(tr("Automatic Grouping"), this);
    auto* frameLayout = new QGridLayout(frame);
    for (int i = 0; i < 8; ++i) {
        options_.push_back(new QRadioButton(tr(kSchemes[i]), frame));
        frameLayout->addWidget(options_.back(), i, 0, 1, 2);
    }
    options_[0]->setChecked(true);
    start_ = new QLineEdit(QStringLiteral("0"), frame);
    step_ = new QLineEdit(QStringLiteral("0"), frame);
    count_ = new QLineEdit(QStringLiteral("10"), frame);
    frameLayout->addWidget(new QLabel(tr("Minimum:"), frame), 8, 0);
    frameLayout->addWidget(start_, 8, 1);
    frameLayout->addWidget(new QLabel(tr("Step size (interval):"), frame), 9, 0);
    frameLayout->addWidget(step_, 9, 1);
    frameLayout->addWidget(new QLabel(tr("Number of intervals:"), frame), 10, 0);
    frameLayout->addWidget(count_, 10, 1);
    groupit_ = new QPushButton(tr("Re-Group"), frame);
    frameLayout->addWidget(groupit_, 11, 0, 1, 2);
    right->addWidget(frame);
    layout->addLayout(right);

    // Connected after the boxes got their starting texts, so construction leaves quartiles chosen.
    // Later changes made by code fire this too, which is why showEvent restores the remembered
    // option after describeColumn.
    for (QLineEdit* box : {start_, step_, count_})
        connect(box, &QLineEdit::textChanged, this, [this] { options_[7]->setChecked(true); });
    connect(groupit_, &QPushButton::clicked, this, &GrouperForm::regroup);
    connect(recalc_, &QPushButton::clicked, this, &GrouperForm::recalculate);
    // The signal also fires while fillTable writes cells, hence the filling_ test. An edit in the
    // count column marks the table too, so that OK recalculates and puts the true count back.
    connect(grid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_) edited_ = true;
    });
    // When a label holds no number, recalculate reports it and the dialog stays open with the
    // table as typed.
    connect(ok_, &QPushButton::clicked, this, [this] {
        // A cell still being typed counts: taking the focus ends its editor.
        ok_->setFocus();
        // The codes written are those of the table the user sees.
        if (edited_ && !recalculate()) return;
        finish(QStringLiteral("OK"), Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, &GrouperForm::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, help_); });
}

// Runs however the dialog was ended, so the settings are remembered after Cancel as well. The
// child widgets can still be read here, because the base class deletes them after this body.
GrouperForm::~GrouperForm() {
    GrouperSettings& s = Remembered();
    s.option = 0;
    for (int i = 0; i < 8; ++i)
        if (options_[size_t(i)]->isChecked()) s.option = i;
    s.start = rt::ParseNumberInput(start_->text());
    s.count = rt::ParseLongInput(count_->text());
    s.step = rt::ParseNumberInput(step_->text());
    s.saveKey = key_->isChecked();
}

// The tag is set before done ends the event loop, so RunCategorise finds it as soon as exec
// returns.
void GrouperForm::finish(const QString& tag, int result) {
    tag_ = tag;
    done(result);
}

// Escape arrives here too, through QDialog, and so counts as Cancel.
void GrouperForm::reject() { finish(QStringLiteral("Cancel"), Rejected); }

void GrouperForm::closeEvent(QCloseEvent* event) {
    tag_.clear();
    event->accept();
    // Calls the base done directly, because going through reject would set the tag to "Cancel";
    // closing the window leaves it empty. RunCategorise treats both as no result.
    QDialog::done(Rejected);
}

// The order matters: describeColumn fills sorted_ and the interval boxes, the remembered option is
// then restored over the one those boxes may have selected, and regroup needs both.
void GrouperForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show of the same form must not analyse again, as regroup would overwrite labels the
    // user has edited.
    if (activated_) return;
    activated_ = true;
    describeColumn();
    const GrouperSettings& s = Remembered();
    if (s.option >= 0 && s.option <= 7) options_[size_t(s.option)]->setChecked(true);
    key_->setChecked(s.saveKey);
    regroup();
    services::ClearBusyCursor();
}

// Fills sorted_ with the non-missing values, which every later grouping uses, then writes the
// statistics text and proposes intervals for the user-defined scheme.
void GrouperForm::describeColumn() {
    const int32_t n = int32_t(values_.size()) - 1;
    sorted_.clear();
    for (int32_t r = 1; r <= n; ++r)
        if (values_[size_t(r)] != rt::MissingValue) sorted_.push_back(values_[size_t(r)]);
    // The interval boxes keep their starting texts here. The regroup that follows still works on
    // the empty list: quartiles then give three cut-offs of 0 and four rows that count nothing.
    if (sorted_.empty()) {
        describe_->setPlainText(tr("Not enough numeric data in this column to analyse."));
        return;
    }
    services::SetBusyCursor();
    numeric::Summary summary;
    // Takes the column from index 1 with its missing values left in, as the summary reports their
    // number. There is at least one element, since sorted_ is not empty.
    std::vector<double> x(values_.begin() + 1, values_.end());
    std::vector<double> xs;
    summary.FullSummaryFromXSort(x, xs, columnTitle_, 0.95, 5, 95, 1);
    // QuantileCutoffs and CategoryCounts both depend on this ascending order.
    std::sort(sorted_.begin(), sorted_.end());
    const auto stat = [](double v) { return report::FormatStatOrGeneral(v, 6); };
    // The level in the label is a separate constant from the one passed to the summary, so the two
    // must be changed together.
    const QString cl = report::FormatStat(0.95 * 100, 1);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Valid data"), QString::number(summary.ValidData)},
        {QStringLiteral("Missing"), QString::number(summary.MissingData)},
        {QStringLiteral("Sum"), stat(summary.sum)},
        {QStringLiteral("Mean"), stat(summary.mean)},
        {QStringLiteral("Variance"), stat(summary.Variance)},
        {QStringLiteral("Std. dev."), stat(summary.sd)},
        {QStringLiteral("Variation coef."), stat(summary.VarianceCoefficient)},
        {QStringLiteral("Std. err."), stat(summary.sem)},
        {cl + QStringLiteral("% Upper CL"), stat(summary.MeanUCL)},
        {cl + QStringLiteral("% Lower CL"), stat(summary.MeanLCL)},
        {QStringLiteral("Geometric mean"), stat(summary.GeometricMean)},
        {QStringLiteral("Skewness"), stat(summary.Skewness)},
        {QStringLiteral("Kurtosis"), stat(summary.Kurtosis)},
        {QStringLiteral("Maximum"), stat(summary.Maximum)},
        {QStringLiteral("95th percentile"), stat(summary.UserCentileU)},
        {QStringLiteral("Upper quartile"), stat(summary.UpperQuartile)},
        {QStringLiteral("Median"), stat(summary.median)},
        {QStringLiteral("Lower quartile"), stat(summary.LowerQuartile)},
        {QStringLiteral("5th percentile"), stat(summary.UserCentileL)},
        {QStringLiteral("Minimum"), stat(summary.Minimum)},
        {QStringLiteral("Range"), stat(summary.Range)},
    };
    QString text = QStringLiteral("Title: ") + columnTitle_ + QStringLiteral("\r\n\r\n");
    // Labels right-aligned to one column and the values after a gap, so that no value runs
    // into its label.
    for (const auto& [label, value] : rows)
        text += report::FitTextToWidth(label, 19) + QStringLiteral("  ") + value +
                QStringLiteral("\r\n");
    describe_->setPlainText(text);

    // The intervals of the last use when they still cover the column, else a new scale.
    const GrouperSettings& s = Remembered();
    // A remembered count of 1 or less would give no cut-off at all, so 10 is used.
    count_->setText(QString::number(s.count > 1 ? s.count : 10));
    int32_t n2 = rt::ParseLongInput(count_->text());
    double lo = summary.Minimum, hi = summary.Maximum;
    // With start 0, step 5 and count 10, a column is covered when its minimum is at least 0 and
    // its maximum is above 5 and at most 55: 3 to 52 keeps the intervals, 3 to 60 gets new ones.
    // On first use start and step are 0, which cannot meet both tests on the maximum, so a scale
    // is computed.
    if (lo >= s.start && (s.count + 1) * s.step + s.start >= hi && s.start + s.step < hi) {
        start_->setText(Rounded(s.start));
        step_->setText(Rounded(s.step));
    } else {
        double start = 0, step = 0;
        numeric::ComputeIntervalScale(lo, hi, n2, start, step);
        // The count is written back with the start and step, so that the three boxes describe the
        // same scale.
        count_->setText(QString::number(n2));
        start_->setText(Rounded(start));
        step_->setText(Rounded(step));
    }
    services::ClearBusyCursor();
}

// Replaces the whole table from the chosen scheme, discarding labels edited by hand. The three
// boxes are read each time but matter only for scheme 7.
void GrouperForm::regroup() {
    int32_t scheme = 0;
    for (int32_t i = 7; i >= 0; --i)
        if (options_[size_t(i)]->isChecked()) scheme = i;
    const double start = rt::ParseNumberInput(start_->text());
    const double count = std::nearbyint(rt::ParseNumberInput(count_->text()));
    const double step = rt::ParseNumberInput(step_->text());
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    // A count below 2 yields no cut-offs and so an empty table.
    fillTable(SchemeCutoffs(scheme, sorted_, start, step, int32_t(std::clamp(count, -1e6, 1e6))));
}

// Rebuilds the cut-offs from the label column alone; typed counts are ignored. Clearing "<= 15"
// above "> 15; <= 20" merges the two categories, since 20 becomes the lowest cut-off. False means
// that a row could not be read and the table is unchanged.
bool GrouperForm::recalculate() {
    const int32_t rows = lastUsedRow();
    // Leaves the table and codes as they are but still lets OK close the dialog; RunCategorise
    // makes the same test on the rows and then writes nothing.
    if (rows < 2) return true;
    std::vector<QString> labels;
    for (int r = 0; r < rows; ++r) {
        const QTableWidgetItem* item = grid_->item(r, 0);
        labels.push_back(item != nullptr ? item->text() : QString());
    }
    const LabelCutoffs read = CutoffsFromLabels(labels);
    if (read.textRow > 0) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QStringLiteral("Error: the category in row %1, \"%2\", holds no number: each row "
                           "must hold a cut-off.")
                .arg(read.textRow)
                .arg(read.text),
            dlg::kExclamation, windowTitle(), std::nullopt, help_, this);
        grid_->setFocus();
        // textRow counts from 1, grid rows from 0.
        grid_->setCurrentCell(read.textRow - 1, 0);
        return false;
    }
    fillTable(read.cutoffs);
    grid_->setFocus();
    grid_->setCurrentCell(0, 0);
    return true;
}

// The number of rows up to the last one with text in either column, 0 for an empty table. The row
// count of the grid cannot serve, as fillTable adds blank rows; untouched cells have no item,
// hence the null test.
int32_t GrouperForm::lastUsedRow() const {
    for (int r = grid_->rowCount() - 1; r >= 0; --r)
        for (int c = 0; c < 2; ++c)
            if (const QTableWidgetItem* item = grid_->item(r, c); item && !item->text().isEmpty())
                return r + 1;
    return 0;
}

// The one place where labels, counts and codes_ are set, all from the same cut-offs, so that they
// agree once it returns.
void GrouperForm::fillTable(const std::vector<double>& cutoffs) {
    services::SetBusyCursor();
    // Must be set before the grid is touched: the changes below raise itemChanged and would mark
    // the table as edited by the user.
    filling_ = true;
    const std::vector<int32_t> counts = CategoryCounts(sorted_, cutoffs);
    // CategoryCounts returns one total even without cut-offs; the table then stays empty instead.
    const int32_t categories = cutoffs.empty() ? 0 : int32_t(cutoffs.size()) + 1;
    grid_->clearContents();
    // Leaves blank rows for typing further cut-offs: 5 categories give 40 rows, 30 give 50.
    grid_->setRowCount(std::max(categories + 20, 40));
    for (int32_t v = 1; v <= categories; ++v) {
        grid_->setItem(v - 1, 0, new QTableWidgetItem(CategoryLabel(cutoffs, v)));
        grid_->setItem(v - 1, 1, new QTableWidgetItem(QString::number(counts[size_t(v - 1)])));
    }
    // Element 0 is a placeholder that keeps codes_ aligned with values_.
    codes_.assign(values_.size(), 0);
    for (size_t r = 1; r < values_.size(); ++r) codes_[r] = CategoryCode(cutoffs, values_[r]);
    filling_ = false;
    edited_ = false;
    services::ClearBusyCursor();
}

// Fetches one column, lets the user group it, then writes the codes and, if asked, the key. Each
// way out calls ReleaseAnalysisData.
void RunCategorise() {
    FetchedColumn source;
    if (!FetchColumn(QStringLiteral("Select data to CATEGORISE into groups"), source))
        return ReleaseAnalysisData();
    std::vector<ResultColumn> results;
    std::vector<EntryColumn> key;
    {
        // The form lives in this block only, so everything needed from it is copied out before the
        // target is chosen; its destructor stores the settings at the end of the block.
        GrouperForm form(source.values, source.title, dlg::MainWindow());
        form.setHelpContext(platform::help::CurrentHelpContext());
        form.title()->setText(QStringLiteral("Categorised: ") + source.title);
        dlg::CenterFormOnParent(&form, dlg::MainWindow());
        QApplication::processEvents();
        form.exec();
        const int32_t rows = form.lastUsedRow();
        // One cut-off already makes two rows, so a table with fewer holds no grouping to write.
        if (form.Tag().compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0 || rows <= 1)
            return ReleaseAnalysisData();
        ResultColumn coded{form.title()->text(), form.codes()};
        // CategoryCode passes missing values through as MissingValue; they are turned into the
        // marker for an empty result before writing.
        for (size_t r = 1; r < coded.values.size(); ++r)
            if (coded.values[r] == rt::MissingValue) coded.values[r] = kEmptyResult;
        results.push_back(std::move(coded));
        if (form.key()->isChecked()) {
            key = {EntryColumn{QStringLiteral("category")}, EntryColumn{QStringLiteral("count")}};
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < 2; ++c) {
                    const QTableWidgetItem* item = form.inp()->item(r, c);
                    // A cell without an item adds an empty string, so both key columns keep the
                    // same length and their rows stay paired.
                    key[size_t(c)].entries.push_back(item != nullptr ? item->text() : QString());
                }
        }
    }
    services::SetBusyCursor();
    ResultTarget target;
    // The target must hold one column, or three with the key. If none is chosen, nothing is
    // written.
    if (ChooseResultTarget(int32_t(results.size() + key.size()), source.rows(), target))
        WriteResultColumnsAt(target, results, key, source.firstRow);
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools

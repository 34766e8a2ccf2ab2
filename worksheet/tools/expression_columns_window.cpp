// expression_columns_window.cpp: Apply Function and Fill Series.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/expression_columns_window.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "numeric/expression_evaluator.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/tools/expression_column_computation.h"
#include "worksheet/tools/tool_road.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;

// Runs two tools that make a column from a formula. Apply Function fetches up to nine columns,
// asks for an expression in V1 to V9, computes the result and only then asks where to put it and
// what to call it. Fill Series fetches nothing: it reads length, start, formula and title from a
// modal form and writes the recurrence. Both upper-case the formula and refuse digit grouping
// symbols before evaluating it.
constexpr int32_t kApplyFunctionHelp = 140710;
constexpr int32_t kFillSeriesHelp = 140711;
// The hint beside the length box in FillSeriesForm spells out this limit as text, so the two must
// be changed together.
constexpr int32_t kMaxSeriesLength = 65000;

// Holds the form between runs. A cancelled form stays here with its entries, while OK empties the
// pointer.
QPointer<FillSeriesForm>& FillSeriesInstance() {
    static QPointer<FillSeriesForm> form;
    return form;
}

// An empty caption is passed on as no caption at all. Only the message is handled here; the caller
// still has to release the analysis data and return.
void RefuseGrouping(const QString& what, const QString& caption) {
    QApplication::beep();
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(
        QStringLiteral("You must not use digit grouping symbols in the ") + what,
        dlg::kExclamation | dlg::kHelpButton,
        caption.isEmpty() ? std::nullopt : std::optional<QString>(caption));
}

}  // namespace

// Returned by reference so that callers can assign to it. Empty until a first expression is
// stored.
QString& LastExpressionText() {
    static QString text;
    return text;
}

FillSeriesForm::FillSeriesForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Fill Series"));
    setObjectName(QStringLiteral("FillSeries"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    length_ = new QLineEdit(QStringLiteral("100"), this);
    start_ = new QLineEdit(QStringLiteral("1"), this);
    formula_ = new QLineEdit(QStringLiteral("VX+1"), this);
    title_ = new QLineEdit(this);
    fields->addRow(tr("Length"), length_);
    // What the tool makes of a length it cannot use is said beside the box, not done silently.
    fields->addRow(QString(), new QLabel(tr("1 to 65000 (more gives 65000; less, or text that "
                                            "is not a number, gives 100)"),
                                         this));
    fields->addRow(tr("Start Value"), start_);
    fields->addRow(QString(), new QLabel(tr("(text that is not a number gives 0)"), this));
    fields->addRow(tr("Formula"), formula_);
    fields->addRow(tr("Title"), title_);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    cancel_ = new QPushButton(tr("&Cancel"), this);
    ok_->setDefault(true);
    buttons->addWidget(ok_);
    buttons->addWidget(help);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The tag has to be set before hide(), because hiding a dialog that runs modally ends its
        // event loop. RunFillSeries goes by the tag, not by the result of exec().
        tag_ = QStringLiteral("OK");
        hide();
        done(Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, &FillSeriesForm::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, kFillSeriesHelp); });
}

// Sets the tag on each run because a reused form could still carry an older one.
void FillSeriesForm::reject() {
    tag_ = QStringLiteral("Cancel");
    QDialog::reject();
}

// Works in the order fetch, expression, computation, target, name, write. A cancel at one of the
// prompts releases the fetched data and writes no column.
void RunApplyFunction() {
    services::SetBusyCursor();
    std::vector<FetchedColumn> columns;
    if (!FetchColumns(QStringLiteral("Select data for FUNCTION"), 1, 9, columns)) {
        ReleaseAnalysisData();
        return;
    }
    // The numbering shown to the user is the one ApplyExpression uses: entry i of the fetched
    // columns is V(i + 1).
    QString list;
    for (size_t i = 0; i < columns.size(); ++i)
        list += u'V' + QString::number(i + 1) + QStringLiteral(": ") + columns[i].title +
                QStringLiteral("\r\n");
    const QString answer =
        dlg::AskValue(list + QStringLiteral("Enter an expression using V1 etc."),
                      LastExpressionText(), QStringLiteral("Apply function to data"),
                      kApplyFunctionHelp)
            .toUpper();
    // The answer is already upper-cased here, so the cancel marker is compared in capitals. An
    // empty expression also ends the run, whereas for the column name below only the cancel answer
    // does.
    if (answer.isEmpty() || answer == QStringLiteral("~~CANCEL")) return ReleaseAnalysisData();
    if (!numeric::IsFreeOfDigitGrouping(answer)) {
        RefuseGrouping(QStringLiteral("expression"), QString());
        return ReleaseAnalysisData();
    }
    // Stored after the grouping check, so a refused expression doesn't become the next default. It
    // is kept even if the target or the name is cancelled later.
    LastExpressionText() = answer;
    QString title = answer;
    // Suggests a readable heading: with V1 titled Height, the expression V1*2 gives "Height*2".
    for (size_t i = columns.size(); i-- > 0;)
        title.replace(u'V' + QString::number(i + 1), columns[i].title, Qt::CaseInsensitive);
    std::vector<std::vector<double>> values;
    for (const FetchedColumn& c : columns) values.push_back(c.values);
    ResultColumn result{QString(), ApplyExpression(answer, values)};
    ResultTarget target;
    // Slot 0 of the values is not a row, hence one less than the size.
    if (!ChooseResultTarget(1, int32_t(result.values.size()) - 1, target))
        return ReleaseAnalysisData();
    // A cancelled name writes nothing; a workbook or sheet the target choice made stays.
    const QString name = dlg::AskValue(QStringLiteral("New column name"), title,
                                       QStringLiteral("Apply function to data"));
    if (name == dlg::kCancelAnswer) return ReleaseAnalysisData();
    result.title = name;
    // The result starts at the first row of the V1 column, so it lines up with that source.
    WriteResultColumnsAt(target, {result}, columns[0].firstRow);
    ReleaseAnalysisData();
}

// A refused formula is reported only after the form has been discarded, so the next run starts
// from the default entries again.
void RunFillSeries() {
    QPointer<FillSeriesForm>& instance = FillSeriesInstance();
    if (!instance) instance = new FillSeriesForm(dlg::MainWindow());
    FillSeriesForm* form = instance;
    dlg::CenterFormOnParent(form, dlg::MainWindow());
    QApplication::processEvents();
    form->exec();
    // Nothing has been fetched at this point, so there is no analysis data to release.
    if (form->Tag() != QStringLiteral("OK")) {
        services::ClearBusyCursor();
        return;
    }
    int32_t length = platform::runtime::ParseLongInput(form->length()->text());
    // 0 or -5 becomes 100 and 70000 becomes 65000. The lower bound is handled first because it
    // gives a default, not the nearest allowed value.
    if (length < 1) length = 100;
    length = std::min(length, kMaxSeriesLength);
    const double start = platform::runtime::ParseNumberInput(form->startval()->text());
    const QString formula = form->formula()->text().toUpper();
    QString title = form->title()->text();
    // All fields have been copied by now; the form must not be used after this.
    form->deleteLater();
    instance = nullptr;
    // "VX" alone has two characters and is refused. Blanks around the formula don't count.
    if (formula.trimmed().size() < 3) {
        QApplication::beep();
        dlg::ShowCenteredMessage(
            QStringLiteral("The formula must have at least 3 characters, for example VX+1"),
            dlg::kExclamation | dlg::kHelpButton, QStringLiteral("Fill Series"));
        return ReleaseAnalysisData();
    }
    if (!numeric::IsFreeOfDigitGrouping(formula)) {
        RefuseGrouping(QStringLiteral("formula"), QStringLiteral("Fill Series"));
        return ReleaseAnalysisData();
    }
    // An empty title box gives, for example, "series=VX+1".
    if (title.isEmpty()) title = QStringLiteral("series=") + formula;
    // The title always takes row 1, the series rows 2 on.
    WriteResultColumns({ResultColumn{title, FillSeriesValues(start, formula, length)}}, 2);
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools

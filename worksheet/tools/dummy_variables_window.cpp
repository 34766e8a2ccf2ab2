// dummy_variables_window.cpp: Dummy Variables.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/dummy_variables_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/categorical_fetch.h"
#include "worksheet/tools/grouping_computation.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;

// Turns one categorical column into indicator columns, one for each category except the one the
// user drops. RunDummyVariables copies the codes and labels out of the shared analysis data, has
// the categories sorted, asks in a modal DummyForm which to leave out, and writes the rest as
// titled result columns. The form answers through its Tag and the current row of its list, so both
// must be read before it is discarded. Each way out of the run releases the analysis data.
const QString kCaption = QStringLiteral("Dummy Variables");

// The one form shared by successive runs. QPointer becomes null by itself when the form is
// destroyed, for instance together with its parent window, so the test before reuse never sees a
// dangling pointer.
QPointer<DummyForm>& Instance() {
    static QPointer<DummyForm> form;
    return form;
}

}  // namespace

DummyForm::DummyForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(tr("Dummy (indicator) variable generation"));
    setObjectName(QStringLiteral("dummy"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(tr("&OK"), this);
    auto* help = new QPushButton(tr("&Help"), this);
    auto* cancel = new QPushButton(tr("&Cancel"), this);
    ok_->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(help);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    layout->addWidget(text_);
    list_ = new QListWidget(this);
    layout->addWidget(list_);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // A form cancelled in an earlier run is used again and still carries "Cancel"; without
        // clearing it, OK would be taken for a cancel.
        tag_.clear();
        done(Accepted);
    });
    connect(cancel, &QPushButton::clicked, this, &DummyForm::reject);
    connect(help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, help_); });
}

// Esc and the close box end up here too, through QDialog, so each way of leaving without OK sets
// the tag.
void DummyForm::reject() {
    tag_ = QStringLiteral("Cancel");
    QDialog::reject();
}

void RunDummyVariables() {
    services::SetBusyCursor();
    if (!FetchWorksheetData(4, 1, 1, QStringLiteral("Select CATEGORICAL DATA column"), false))
        return ReleaseAnalysisData();
    const AnalysisData& data = analysisData();
    const ColumnRecord& record = data.ColumnRecords.at(0);
    const int32_t rows = data.Bounds.DataMinRows;
    // Slot 0 stays empty so that a label's index is its category code, which starts at 1.
    std::vector<QString> labels(1);
    int32_t missingCode = -1;
    for (int32_t i = 1; i <= record.CategoryCount && size_t(i) < record.CategoryLabels.size();
         ++i) {
        labels.push_back(record.CategoryLabels[size_t(i)]);
        // Stays -1 when no label marks missing data.
        if (labels.back().compare(kMissingCategoryLabel, Qt::CaseInsensitive) == 0) missingCode = i;
    }
    // Row r is at index r. Rows past the end of the matrix column keep code 0.
    std::vector<double> codes(size_t(std::max(rows, 0)) + 1, 0);
    for (int32_t r = 1; r <= rows && size_t(r) < data.DataMatrix.at(0).size(); ++r)
        codes[size_t(r)] = data.DataMatrix[0][size_t(r)];
    const int32_t firstRow =
        LastFetchSpans().empty() ? record.FirstRow : LastFetchSpans()[0].firstRow;
    const QString title = record.Title;
    const std::vector<CategoryEntry> categories = SortedCategories(codes, labels, missingCode);
    // An empty category list counts as one category, so the test below refuses it in the same way.
    const int32_t k = std::max<int32_t>(int32_t(categories.size()), 1);
    services::ClearBusyCursor();
    if (k - 1 < 1) {
        dlg::ShowCenteredMessage(
            QStringLiteral("You must have more than one category in your data"),
            dlg::kExclamation | dlg::kHelpButton, kCaption);
        return ReleaseAnalysisData();
    }
    QPointer<DummyForm>& instance = Instance();
    if (!instance) instance = new DummyForm(dlg::MainWindow());
    DummyForm* form = instance;
    form->setHelpContext(platform::help::CurrentHelpContext());
    dlg::CenterFormOnParent(form, dlg::MainWindow());
    std::vector<int32_t> counts(record.CategoryCounts.begin(), record.CategoryCounts.end());
    form->text()->setText(
        QStringLiteral("You are about to create %1, or %2 if you select <none>, dummy (indicator) "
                       "variables to represent the %2 categories in your data.\r\n\r\nBy "
                       "convention, the smallest value category is dropped. Alternatively, you "
                       "might choose to drop the most prevalent category, which is %3.\r\n\r\n"
                       "Choose the category to drop from the list below:")
            .arg(k - 1)
            .arg(k)
            .arg(MostPrevalentLabel(counts, labels, missingCode)));
    // The form may still hold the list of a cancelled run.
    form->list()->clear();
    for (const CategoryEntry& e : categories) form->list()->addItem(e.label);
    form->list()->addItem(QStringLiteral("<none>"));
    form->list()->setCurrentRow(0);
    QApplication::processEvents();
    form->exec();
    if (form->Tag() == QStringLiteral("Cancel")) return ReleaseAnalysisData();
    const int32_t dropped = form->list()->currentRow() >= k ? -1 : form->list()->currentRow();
    // Deletion waits for the event loop, so the shared pointer is cleared at once and the next run
    // builds a new form.
    form->deleteLater();
    instance = nullptr;
    const std::vector<std::vector<double>> dummies =
        DummyColumns(codes, categories, dropped, missingCode);
    std::vector<ResultColumn> results;
    // j walks all categories, c only the kept ones. With three categories and the first dropped, j
    // = 1 takes dummies[0] and j = 2 takes dummies[1]; advancing c for the dropped one would put
    // titles on the wrong columns.
    for (size_t j = 0, c = 0; j < categories.size(); ++j) {
        if (int32_t(j) == dropped) continue;
        results.push_back(
            {title + QStringLiteral(" (") + categories[j].label + u')', dummies[c++]});
    }
    services::SetBusyCursor();
    WriteResultColumns(results, firstRow);
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools

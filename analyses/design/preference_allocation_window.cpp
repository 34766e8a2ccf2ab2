// preference_allocation_window.cpp: the preference allocation command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/preference_allocation_window.h"

#include <QRegularExpression>
#include <QVariant>

#include "analyses/design/preference_allocation_computation.h"
#include "launch/input_parsing.h"
#include "numeric/generator_seed.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/number_format.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::design {

namespace {

namespace dlg = platform::dialogs;

// The number the answer starts with; 0 when it starts with none.
int32_t LeadingSeed(const QString& answer) {
    // Built once, on the first call. The pattern is anchored at the start, so "12abc" gives 12 and
    // "abc" gives no match, hence 0; a sign, a bare fraction such as ".5" and an exponent are
    // accepted.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch m = number.match(answer);
    return m.hasMatch() ? launch::ParseLongInput(m.captured(0).trimmed()) : 0;
}

// Copies column j of the fetched data into a list that starts at 0. Cells are read from index 1 to
// N, so with N = 3 cells 1, 2 and 3 become entries 0, 1 and 2. An index past the fetched columns
// gives an empty list.
std::vector<double> Column(int32_t j) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<double> values;
    if (j >= int32_t(d.DataMatrix.size()) || j >= int32_t(d.ColumnRecords.size())) return values;
    const int32_t n = d.ColumnRecords[size_t(j)].N;
    for (int32_t i = 1; i <= n && i < int32_t(d.DataMatrix[size_t(j)].size()); ++i)
        values.push_back(d.DataMatrix[size_t(j)][size_t(i)]);
    return values;
}

}  // namespace

// Runs from seed to selections, allocation and report. Once the first selection has been asked
// for, every exit releases the analysis data.
void RunPreferenceAllocation(int32_t helpContext) {
    const QString answer =
        dlg::AskValue(QStringLiteral("Seed for random number generator"),
                      QString::number(numeric::MakeDefaultSeed()), QStringLiteral("Randomization"));
    // Cancelling is told by this text, not by an empty answer, and leaves before the stream is
    // reseeded or data fetched; an empty answer goes on with seed 0.
    if (answer.compare(QStringLiteral("~~Cancel"), Qt::CaseInsensitive) == 0) return;
    int32_t seed = LeadingSeed(answer);
    // AllocatePreferences draws from this stream without seeding it, so the seed must be set
    // first. The same variable is printed in the report.
    numeric::lib::INITMTRND(&seed);

    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::FetchWorksheetData(1, 1, 1,
                                       QStringLiteral("Select column for group capacities"), false))
        return worksheet::ReleaseAnalysisData();
    // Copied out now, because the preferences are later read from the same shared analysis data.
    const std::vector<double> capacities = Column(0);
    worksheet::CollapseSelectionToActiveCell();
    if (!worksheet::CheckEqualColumns(0, 1, 1, 200,
                                      QStringLiteral("Select columns for preferences"), false))
        return worksheet::ReleaseAnalysisData();
    std::vector<std::vector<double>> preferences;
    // DataLastColumn counts from 0: a value of 2 means three columns, which become ranks 1 to 3 in
    // column order.
    const int32_t P = worksheet::analysisData().Bounds.DataLastColumn + 1;
    for (int32_t r = 0; r < P; ++r) preferences.push_back(Column(r));

    const PreferenceAllocationResult result = AllocatePreferences(capacities, preferences);
    // Must come before the report: on a fault the group list is still empty although the subject
    // count is already set.
    if (result.fault != 0) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(QStringLiteral("Error: ") + result.message,
                                 dlg::kExclamation | dlg::kHelpButton,
                                 QStringLiteral("Preference Groups"), std::nullopt, helpContext);
        return worksheet::ReleaseAnalysisData();
    }
    services::SetBusyCursor();
    if (!report::LoadReportTemplate(QStringLiteral("prefer.rtf")))
        return worksheet::ReleaseAnalysisData();
    // From here each way out calls EndCalculation before the data is released.
    services::BeginCalculation();
    if (!report::ChooseReportWindow()) {
        services::EndCalculation();
        return worksheet::ReleaseAnalysisData();
    }
    using report::FillTemplateField;
    FillTemplateField(QStringLiteral("groups"), QString::number(result.groups));
    FillTemplateField(QStringLiteral("capacity"),
                      platform::runtime::FormatGeneral(result.capacity));
    FillTemplateField(QStringLiteral("subjects"), QString::number(result.subjects));
    FillTemplateField(QStringLiteral("seed"), QString::number(seed));
    // One copy of the block per subject, made before its two fields are filled; subjects are
    // numbered from 1 but stored from 0.
    for (int32_t s = 0; s < result.subjects; ++s) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("sub"), QString::number(s + 1));
        FillTemplateField(QStringLiteral("grp"), QString::number(result.group[size_t(s)]));
    }
    report::DropTemplateBlock();
    report::CloseReportText();
    // Without an editor nothing is flushed, but the calculation is still ended and the data
    // released.
    if (reporteditor::RichTextEditor* editor = report::OutputReportEditor()) {
        editor->setProperty("HelpContextID", helpContext);
        report::FlushReportText(editor);
    }
    services::EndCalculation();
    worksheet::ReleaseAnalysisData();
}

}  // namespace korvane::analyses::design

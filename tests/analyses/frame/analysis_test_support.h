// analysis_test_support.h: end-to-end runs of worksheet analyses without a display: an
// in-memory workbook with given columns, scripted selections, message answers and report
// choices, a report window that receives the fragment, and the report's text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

#include "numeric/p_value_text.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_numbers.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"
#include "tests/support/program_state.h"
#include "tests/support/workbook_windows.h"
#include "worksheet/analysis_data.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

// Readable QString values in failure output.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace korvane::analyses::testing {

using Action = worksheet::ScriptedSelection::Action;

// The shell as the selection step sees it: the grouping setting and its saves.
class AnalysisWorksheetHost : public worksheet::WorksheetHost {
public:
    void SaveSettings() override { ++settingsSaves; }
    int settingsSaves = 0;
};

// One worksheet column: its title cell and the entries below it, typed from row 1. An empty
// entry leaves its cell empty.
struct SheetColumn {
    QString title;
    std::vector<QString> entries;
};

// Its helpers are public, so that table-driven tests can script a run from a case lambda.
class AnalysisTest : public ::testing::Test {
public:
    void SetUp() override {
        korvane::testing::EnsureApp();
        korvane::testing::ResetProgramState();
        ASSERT_TRUE(settings.isValid());
        qputenv("KORVANE_SETTINGS_DIR", settings.path().toLocal8Bit());
        services::SetSettingsFolder(settings.path());
        services::SetMeasureUnitTwips(567);
        services::ResetSettings();
        report::SetDecimalPlaces(6);
        numeric::SetDecimalPlacesP(4);
        worksheet::SetWorksheetHost(&worksheetHost);
        report::SetReportHost(&reportHost);
        reportChooser = std::make_shared<report::ScriptedListChooser>();
        report::SetListChooser(reportChooser);
        resultChooser = std::make_shared<worksheet::ScriptedOutputChooser>();
        worksheet::SetOutputChooser(resultChooser);
        worksheet::selectionScript().active = true;
    }

    void TearDown() override {
        report::ReportTable& reports = report::reportTable();
        for (auto& f : reports.ReportForms)
            if (f) {
                f->Unload();
                delete f.data();
            }
        korvane::testing::CloseAllWorkbooks();
        worksheet::ReleaseAnalysisData();
        korvane::testing::ResetProgramState();
    }

    // A new workbook, made current, holding the columns from column 1 on.
    platform::grid::Workbook& NewBook(const std::vector<SheetColumn>& columns) {
        EXPECT_TRUE(worksheet::worksheetHost().NewDocumentWindow(0));
        worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
        platform::grid::Workbook& book = form->book();
        for (size_t c = 0; c < columns.size(); ++c) {
            const int32_t column = int32_t(c) + 1;
            if (!columns[c].title.isEmpty()) book.setEntry(1, column, columns[c].title);
            for (size_t i = 0; i < columns[c].entries.size(); ++i)
                if (!columns[c].entries[i].isEmpty())
                    book.setEntry(int32_t(i) + 2, column, columns[c].entries[i]);
        }
        book.setActiveCell(200, 60);
        bookSlot = worksheet::workbookTable().CurrentWindowIndex;
        return book;
    }

    // Readies the workbook of NewBook for the next run, as batch mode does: current again (a
    // finished analysis leaves its report current), the selection collapsed to the active
    // cell so that the next run asks afresh.
    void ActivateBook() {
        worksheet::WorkbookTable& books = worksheet::workbookTable();
        books.CurrentWindowIndex = bookSlot;
        books.CurrentWindowKind = 0;
        worksheet::CollapseSelectionToActiveCell();
    }

    // Rows 1 to lastRow (title included) of the given worksheet columns, one range each.
    static std::vector<platform::grid::CellRange> Columns(std::initializer_list<int32_t> columns,
                                                          int32_t lastRow) {
        std::vector<platform::grid::CellRange> ranges;
        for (int32_t c : columns) ranges.push_back(platform::grid::CellRange{1, c, lastRow, c});
        return ranges;
    }

    // The next selection the user makes and how it ends (confirmed with OK by default).
    void Select(std::vector<platform::grid::CellRange> ranges, Action action = Action::Ok) {
        worksheet::selectionScript().steps.push_back(
            worksheet::ScriptedSelection{std::move(ranges), action});
    }
    void CancelSelection() { Select({}, Action::Cancel); }
    // The user switches between "Groups by column" and "Groups by identifier".
    void SwitchGrouping() { Select({}, Action::SwitchGrouping); }
    const std::vector<QString>& SelectionPrompts() const {
        return worksheet::selectionScript().prompts;
    }

    // The answer to the next message box (button result, e.g. kResultYes).
    void AnswerMessage(int32_t result) { messages->Queue(result); }
    // The prompts of every message shown, in order.
    std::vector<QString> MessagePrompts() {
        std::vector<QString> prompts;
        for (const auto& m : messages->Shown()) prompts.push_back(m.prompt);
        return prompts;
    }
    // The next answer to "Select report for output": a row text such as "New Report" or
    // "Report 1"; an empty text cancels.
    void ChooseReport(const QString& row) { reportChooser->answers.push_back(row); }

    int32_t OpenReports() const { return report::reportTable().OpenReportCount; }
    // The report window in table slot `slot` (0 for "Report 1"), or null.
    report::ReportForm* Report(int32_t slot = 0) const { return report::reportTable().form(slot); }
    // The plain text of that report, paragraphs ending in CR; empty when there is none.
    QString ReportText(int32_t slot = 0) const {
        report::ReportForm* f = Report(slot);
        return f && f->Out ? f->Out->TextString() : QString();
    }
    QString ReportRtf(int32_t slot = 0) const {
        report::ReportForm* f = Report(slot);
        return f && f->Out ? f->Out->RTFString() : QString();
    }
    // Each line stands somewhere in text; a miss names the line and prints the text.
    static void ExpectTextHolds(const QString& text, const std::vector<QString>& lines) {
        for (const QString& line : lines)
            EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }

    QTemporaryDir settings;
    AnalysisWorksheetHost worksheetHost;
    report::ReportHost reportHost;
    std::shared_ptr<report::ScriptedListChooser> reportChooser;
    std::shared_ptr<worksheet::ScriptedOutputChooser> resultChooser;
    platform::dialogs::ScopedScriptedMessages messages;
    int32_t bookSlot = -1;
};

}  // namespace korvane::analyses::testing

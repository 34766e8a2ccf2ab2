// document_windows_test.cpp: slots, captions and table size of the document windows, their
// tabs, the template workbook and the recent-file menus of every window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>

#include "platform/grid/grid_files.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "tests/shell/shell_test_support.h"
#include "worksheet/worksheet_form.h"

namespace korvane::shell {
namespace {

using testing::Flush;
using worksheet::WorksheetForm;

WorksheetForm* Book(int slot) { return worksheet::workbookTable().form(slot); }

void CloseBook(int slot) {
    ASSERT_NE(Book(slot), nullptr);
    Book(slot)->Unload();
    Flush();
}

class DocumentWindowsTest : public testing::ShellTest {};

TEST_F(DocumentWindowsTest, WorkbookSlotsAreReusedAndTheTableGrowsAndShrinks) {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_EQ(Book(0)->Caption(), QStringLiteral("Book 1"));
    EXPECT_EQ(Book(1)->Caption(), QStringLiteral("Book 2"));
    EXPECT_EQ(table.CurrentWindowIndex, 2);
    EXPECT_EQ(table.CurrentWindowKind, 0);
    EXPECT_EQ(table.OpenWorkbookCount, 3);

    // Slots 0..2 in use: a new window takes slot 3 and the table holds 4 slots; closing slot
    // 3 shrinks it to 3.
    ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_EQ(table.WorkbookRecords.size(), 4u);
    EXPECT_EQ(Book(3)->Tag, QStringLiteral("3"));
    CloseBook(3);
    EXPECT_EQ(table.WorkbookRecords.size(), 3u);

    // Closing slot 1 first and then slot 2 keeps the slots: the first free slot is not last.
    ASSERT_TRUE(NewDocumentWindow(0));
    CloseBook(1);
    CloseBook(3);
    EXPECT_EQ(table.WorkbookRecords.size(), 4u);
    // The lowest free slot comes back with its old number.
    ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_EQ(Book(1)->Caption(), QStringLiteral("Book 2"));
    EXPECT_EQ(table.OpenWorkbookCount, 3);
    EXPECT_EQ(WindowTabs().Count(), 3);
}

TEST_F(DocumentWindowsTest, ACandidateContainedInAnOpenCaptionIsSkipped) {
    ASSERT_TRUE(NewDocumentWindow(0));
    ASSERT_TRUE(NewDocumentWindow(0));
    Book(1)->SetCaption(QStringLiteral("Book 1.kvw"));
    CloseBook(0);
    ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_EQ(Book(0)->Caption(), QStringLiteral("Book 2"));
}

TEST_F(DocumentWindowsTest, ReportsAreNumberedBySlotAndReleaseTheirSlot) {
    ASSERT_TRUE(NewDocumentWindow(1));
    ASSERT_TRUE(NewDocumentWindow(1));
    report::ReportTable& reports = report::reportTable();
    EXPECT_EQ(reports.form(0)->Caption(), QStringLiteral("Report 1"));
    EXPECT_EQ(reports.form(1)->Caption(), QStringLiteral("Report 2"));
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    reports.form(0)->Unload();
    Flush();
    EXPECT_EQ(reports.OpenReportCount, 1);
    EXPECT_EQ(WindowTabs().Find(QStringLiteral("Report 1")), -1);
    ASSERT_TRUE(NewDocumentWindow(1));
    EXPECT_EQ(reports.form(0)->Caption(), QStringLiteral("Report 1"));
    EXPECT_EQ(reports.ReportRecords.size(), 2u);

    // The last window closing leaves no current document.
    reports.form(0)->Unload();
    reports.form(1)->Unload();
    Flush();
    // The first free slot (0) is not the last, so the table keeps both slots.
    EXPECT_EQ(reports.ReportRecords.size(), 2u);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowIndex, -1);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, -1);
    EXPECT_EQ(WindowTabs().Count(), 0);
}

TEST_F(DocumentWindowsTest, NewReportTakesThePageSettingsInTheCurrentUnit) {
    const double savedUnit = services::MeasureUnitTwips();
    services::ReportPageSettings& page = services::Settings().Page;
    page.PrintMarginTop = 0.5f;
    page.PrintMarginLeft = 0.75f;
    page.PageIndentLeft = 0.25f;
    page.PageIndentHanging = 0.5f;
    services::SetMeasureUnitTwips(1440);
    ASSERT_TRUE(NewDocumentWindow(1));
    reporteditor::RichTextEditor* out = report::reportTable().form(0)->Out;
    EXPECT_TRUE(out->MeasureInches());
    EXPECT_FLOAT_EQ(out->TopMargin(), 0.5f);
    EXPECT_FLOAT_EQ(out->LeftMargin(), 0.75f);
    // The hanging indent given to the control is the hanging setting less the left indent:
    // 0.25 inch, 360 twips.
    EXPECT_EQ(out->RTFObj()->selIndent().value_or(-1), 360);
    EXPECT_EQ(out->RTFObj()->selHangingIndent().value_or(-1), 360);
    EXPECT_FALSE(report::HasUnsavedResults(report::reportTable().form(0)->Out));
    services::SetMeasureUnitTwips(567);
    ASSERT_TRUE(NewDocumentWindow(1));
    EXPECT_FALSE(report::reportTable().form(1)->Out->MeasureInches());
    services::SetMeasureUnitTwips(savedUnit);
}

TEST_F(DocumentWindowsTest, NewWorkbookStartsFromTheTemplateUnchanged) {
    // No template: an empty workbook, no message.
    ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_TRUE(messages_->Shown().empty());
    CloseBook(0);

    platform::grid::Workbook templ;
    templ.setText(1, 1, QStringLiteral("Treatment"));
    ASSERT_TRUE(platform::grid::saveWorkbookFile(templ, Path(QStringLiteral("Korvane.kvw"))).ok);
    ASSERT_TRUE(NewDocumentWindow(0));
    EXPECT_EQ(Book(0)->book().text(1, 1), QStringLiteral("Treatment"));
    EXPECT_FALSE(Book(0)->record()->Changed);
    EXPECT_TRUE(Book(0)->record()->FileFolder.isEmpty());
}

TEST_F(DocumentWindowsTest, RecentFileMenusOfEveryWindowFollowTheList) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(NewDocumentWindow(0));
    ASSERT_TRUE(NewDocumentWindow(1));
    AddRecentFile(Path(QStringLiteral("trial.kvw")));
    AddRecentFile(Path(QStringLiteral("second.kvw")));
    auto recentCaptions = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->property("korvaneRecentFile").toInt() > 0) out << a->text();
        return out;
    };
    const QStringList expected{"&1 trial.kvw", "&2 second.kvw"};
    // Slot 2 lies beyond the first two slots and still gets the new list.
    EXPECT_EQ(recentCaptions(Book(0)->H_File), expected);
    EXPECT_EQ(recentCaptions(Book(2)->H_File), expected);
    EXPECT_EQ(recentCaptions(report::reportTable().form(0)->H_File), expected);
    BringRecentFileToTop(2);
    EXPECT_EQ(recentCaptions(Book(2)->H_File), QStringList({"&1 second.kvw", "&2 trial.kvw"}));
}

TEST_F(DocumentWindowsTest, RecentFileThatIsGoneIsReportedAndKept) {
    AddRecentFile(Path(QStringLiteral("gone.kvw")));
    OpenRecentFile(1);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt, NotAvailableText(Path(QStringLiteral("gone.kvw"))));
    EXPECT_EQ(messages_->Shown()[0].caption, QStringLiteral("Loading File"));
    EXPECT_EQ(RecentFileCount(services::Settings().RecentFiles), 1);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 0);

    // A bare name opens from the data folder, and the entry keeps its bare name.
    platform::grid::Workbook data;
    data.setNumber(2, 1, 42);
    ASSERT_TRUE(platform::grid::saveWorkbookFile(data, Path(QStringLiteral("bare.kvw"))).ok);
    services::Settings().RecentFiles = {{QStringLiteral("&1 bare.kvw"), QStringLiteral("bare.kvw")},
                                        {QStringLiteral("-"), QString()}};
    OpenRecentFile(1);
    ASSERT_NE(Book(0), nullptr);
    EXPECT_EQ(Book(0)->book().number(2, 1), 42);
    EXPECT_EQ(Book(0)->Caption(), QStringLiteral("bare.kvw"));
    EXPECT_EQ(WindowTabs().Target(0), Path(QStringLiteral("bare.kvw")));
    EXPECT_EQ(services::Settings().RecentFiles[0].Path, QStringLiteral("bare.kvw"));
}

}  // namespace
}  // namespace korvane::shell

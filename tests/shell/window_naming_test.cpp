// window_naming_test.cpp: captions, paths and tabs after naming a window, the numbered
// variants and the tables they are chosen from.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/window_naming.h"

#include "tests/shell/document_test_support.h"

namespace dlg = korvane::platform::dialogs;

namespace korvane::shell::testing {
namespace {

// Checks how naming a window turns a chosen path into its caption, stored path, folder and tab
// text, and how a clash is settled with a ~n suffix. The naming tests work on the current record,
// so the window made last is the one that gets the name. The recorded renames and the window's own
// caption are compared with that record, since they have to agree after a suffix was added.
TEST(NumberedVariantNameTest, SuffixGoesBeforeTheFirstDotOrAtTheEnd) {
    EXPECT_EQ(NumberedVariantName("trial.kvw", 2), "trial~2.kvw");
    // The first dot counts, not the one before the extension, so the number lands after "a" and
    // ".b.kvw" follows unchanged.
    EXPECT_EQ(NumberedVariantName("a.b.kvw", 2), "a~2.b.kvw");
    EXPECT_EQ(NumberedVariantName("notes", 3), "notes~3");
}

class WindowNamingTest : public DocumentTest {
protected:
    // The path travels through shared state, not arguments: it must be stored, then split, before
    // SetWindowFileName uses the result.
    void name(const QString& path) {
        dlg::CurrentFilePath() = path;
        dlg::SplitChosenPath();
        SetWindowFileName();
    }
};

TEST_F(WindowNamingTest, NamesTheRecordTheWindowAndItsTabAndMarksItUnchanged) {
    worksheet::WorksheetForm* form = newWorkbook();
    ASSERT_NE(form, nullptr);
    // Set beforehand so that the false expected below is the work of the naming.
    currentRecord()->Changed = true;
    name(folder() + "trial.kvw");
    const worksheet::WindowRecord& rec = *currentRecord();
    EXPECT_EQ(rec.Caption, "trial.kvw");
    EXPECT_EQ(rec.FilePath, folder() + "trial.kvw");
    EXPECT_EQ(rec.FileFolder, folder());
    EXPECT_FALSE(rec.Changed);
    EXPECT_EQ(form->Caption(), "trial.kvw");
    ASSERT_EQ(shell_.renames.size(), 1u);
    EXPECT_EQ(shell_.renames[0].oldCaption, "Book 1");
    EXPECT_EQ(shell_.renames[0].newCaption, "trial.kvw");
    EXPECT_EQ(shell_.renames[0].target, folder() + "trial.kvw");
}

TEST_F(WindowNamingTest, DuplicatesOfTheSameKindGetNumberedVariantsIgnoringCase) {
    newWorkbook();
    name(folder() + "trial.kvw");
    newWorkbook();
    // Differs from the first name in letter case alone and still counts as taken; the suffix is
    // added to the name as typed.
    name(folder() + "TRIAL.KVW");
    EXPECT_EQ(currentRecord()->Caption, "TRIAL~2.KVW");
    EXPECT_EQ(currentRecord()->FilePath, folder() + "TRIAL~2.KVW");
    worksheet::WorksheetForm* third = newWorkbook();
    name(folder() + "trial.kvw");
    // Number 2 is held by TRIAL~2.KVW, again regardless of case, so the search goes on to 3.
    EXPECT_EQ(currentRecord()->Caption, "trial~3.kvw");
    EXPECT_EQ(third->Caption(), "trial~3.kvw");
    EXPECT_EQ(shell_.renames.back().target, folder() + "trial~3.kvw");

    // A report of the same name is compared with the reports only.
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    name(folder() + "trial.kvw");
    EXPECT_EQ(currentRecord()->Caption, "trial.kvw");
    EXPECT_EQ(shell_.ReportCaption(0), "trial.kvw");
}

TEST_F(WindowNamingTest, RenamingUnderItsOwnNameGivesNoSuffix) {
    newWorkbook();
    name(folder() + "trial.kvw");
    // The window already bears this name, so its own record must not count as a duplicate.
    name(folder() + "trial.kvw");
    EXPECT_EQ(currentRecord()->Caption, "trial.kvw");
}

TEST_F(WindowNamingTest, AVariantNeverTakesTheNameOfAFileOnDisk) {
    newWorkbook();
    name(folder() + "trial.kvw");
    // No window has this name; the file on disk alone makes number 2 unavailable, so the second
    // workbook becomes trial~3.kvw.
    const QString existing = write("trial~2.kvw", "KVWB keep me");
    newWorkbook();
    name(folder() + "trial.kvw");
    EXPECT_EQ(currentRecord()->Caption, "trial~3.kvw");
    EXPECT_EQ(currentRecord()->FilePath, folder() + "trial~3.kvw");
}

TEST_F(WindowNamingTest, AReportIsMarkedUnchangedInItsControl) {
    ASSERT_TRUE(shell_.NewBasicReportWindow());
    bool changed = true;
    currentReport()->setChanged(changed);
    name(folder() + "notes.rtf");
    // For a report the flag is read from its control, not from the window record as for a
    // workbook.
    EXPECT_FALSE(currentReport()->Changed());
    EXPECT_EQ(shell_.ReportCaption(0), "notes.rtf");
    EXPECT_EQ(currentRecord()->FileFolder, folder());
}

}  // namespace
}  // namespace korvane::shell::testing

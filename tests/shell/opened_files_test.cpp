// opened_files_test.cpp: files through the program as main() starts it: an opened file shows its
// own cells and layout whatever the workbook template holds, Export Data writes texts that read
// back as themselves, and text files say how they were read.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTemporaryDir>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;
using korvane::testing::FlushEvents;

class OpenedFiles : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(data_.isValid());
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(data_.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return data_.filePath(name);
    }
    // File > Open File with the file chosen in its dialog.
    worksheet::WorksheetForm* OpenThroughDialog(const QString& path) {
        files->QueueChoice(path);
        main->MenuAction(QStringLiteral("&Open File"))->trigger();
        FlushEvents();
        return worksheet::workbookTable().currentWorkbook();
    }
    static void Command(worksheet::WorksheetForm* form, const char* name) {
        form->menuAction(QString::fromLatin1(name))->trigger();
        FlushEvents();
    }

    QTemporaryDir data_;
};

// A template saved from a 768-row workbook with column B hidden: a 3 x 2 CSV opened after it
// holds its own six cells, no hidden column; New Workbook still starts from the template.
TEST_F(OpenedFiles, AnOpenedFileHoldsItsOwnCellsAndLayoutNotTheTemplates) {
    QByteArray big = "a,b,c,d,e,f,g,h,i\r\n";
    for (int r = 1; r <= 768; ++r) {
        for (int c = 1; c <= 9; ++c) big += QByteArray::number(r * 10 + c) + (c < 9 ? "," : "");
        big += "\r\n";
    }
    worksheet::WorksheetForm* large = OpenThroughDialog(Write(QStringLiteral("large.csv"), big));
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(large->book().lastUsedRow(), 769);
    large->book().setColumnsHidden(2, 2, true);
    messages->Queue(dlg::kResultYes);
    Command(large, "M_Save_Template");
    ASSERT_TRUE(QFile::exists(SettingsPath(QStringLiteral("Korvane.kvw"))));

    worksheet::WorksheetForm* small =
        OpenThroughDialog(Write(QStringLiteral("small.csv"), "id,val\r\n1,10\r\n2,20\r\n"));
    ASSERT_NE(small, nullptr);
    ASSERT_NE(small, large);
    const grid::Workbook& book = small->book();
    EXPECT_EQ(book.lastUsedRow(), 3);
    EXPECT_EQ(book.lastUsedColumn(), 2);
    EXPECT_EQ(book.entry(1, 2), QStringLiteral("val"));
    EXPECT_EQ(book.number(3, 2), 20);
    EXPECT_FALSE(book.isColumnHidden(2));
    EXPECT_EQ(book.cellType(4, 1), grid::kTypeEmpty);
    EXPECT_EQ(book.cellType(1, 3), grid::kTypeEmpty);

    // A .kvw opened after it keeps its own layout too.
    grid::Workbook plain;
    plain.setEntry(1, 1, QStringLiteral("x"));
    const QString kvw = data_.filePath(QStringLiteral("plain.kvw"));
    ASSERT_TRUE(grid::saveWorkbookFile(plain, kvw).ok);
    worksheet::WorksheetForm* native = OpenThroughDialog(kvw);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->book().lastUsedRow(), 1);
    EXPECT_FALSE(native->book().isColumnHidden(2));

    worksheet::WorksheetForm* fresh = NewWorkbook();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->book().lastUsedRow(), 769);
    EXPECT_TRUE(fresh->book().isColumnHidden(2));
}

// Texts that typing would read as something else, through File > Export Data (comma and tab)
// and File > Open: each comes back as the same text, where the bare field would have given 7, a
// formula, TRUE, 0, 5, 100000, 0.12, #N/A and a date. Numbers and formulas stay what they were.
TEST_F(OpenedFiles, ExportedTextsReadBackAsThemselves) {
    const QStringList texts = {
        // The texts of the report.
        QStringLiteral("007"), QStringLiteral("=1+1"), QStringLiteral("TRUE"),
        QStringLiteral("1/2"), QStringLiteral("12:30"), QStringLiteral("-0"), QStringLiteral(" 5"),
        QStringLiteral("1e5"), QStringLiteral("12%"), QStringLiteral("#N/A"),
        QStringLiteral("2020-01-02"),
        // Others: an apostrophe of its own, blanks around a word, a comma and a quote, a tab,
        // false in small letters, a date of words.
        QStringLiteral("'quoted"), QStringLiteral("  name "), QStringLiteral("1,5"),
        QStringLiteral("say \"5\""), QStringLiteral("a\tb"), QStringLiteral("false"),
        QStringLiteral("3 March 2021")};
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    grid::Workbook& book = form->book();
    for (int k = 0; k < texts.size(); ++k) book.setText(k + 1, 1, texts[k]);
    book.setNumber(1, 2, -1234.5678);
    book.setEntry(2, 2, QStringLiteral("=B1*2"));
    for (const char* name : {"texts.csv", "texts.tab"}) {
        SCOPED_TRACE(name);
        const QString path = data_.filePath(QString::fromLatin1(name));
        files->QueueChoice(path);
        Command(form, "M_Export");
        ASSERT_TRUE(QFile::exists(path));
        worksheet::WorksheetForm* opened = OpenThroughDialog(path);
        ASSERT_NE(opened, nullptr);
        ASSERT_NE(opened, form);
        const grid::Workbook& back = opened->book();
        for (int k = 0; k < texts.size(); ++k) {
            SCOPED_TRACE(texts[k].toStdString());
            EXPECT_EQ(back.cellType(k + 1, 1), grid::kTypeText);
            EXPECT_EQ(back.content(k + 1, 1).text, texts[k]);
        }
        EXPECT_EQ(back.number(1, 2), -1234.5678);
        EXPECT_EQ(back.entry(2, 2), QStringLiteral("=B1*2"));
        EXPECT_EQ(back.number(2, 2), -2469.1356);
    }
}

// Read through File > Open, a tab file with decimal commas gives its numbers, and a CSV of UTF-8
// with one Windows-1252 byte its accented texts; each says what it found.
TEST_F(OpenedFiles, OpenedTextFilesSayHowTheyWereRead) {
    QFile tsv(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/text/tab_decimal_comma.tsv"));
    ASSERT_TRUE(tsv.open(QIODevice::ReadOnly));
    worksheet::WorksheetForm* form =
        OpenThroughDialog(Write(QStringLiteral("doses.tab"), tsv.readAll()));
    ASSERT_NE(form, nullptr);
    // R 4.2: read.delim("tab-decimal-comma.tsv", dec = ",")$val: 3.5 4.25 10 (mean 5.916667)
    EXPECT_EQ(form->book().number(2, 2), 3.5);
    EXPECT_EQ(form->book().number(3, 2), 4.25);
    EXPECT_EQ(form->book().number(4, 2), 10);
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_TRUE(messages->Shown().back().prompt.contains(
        QStringLiteral("are written with the comma as their decimal mark")));

    messages->ClearShown();
    form = OpenThroughDialog(QStringLiteral(KORVANE_TEST_SOURCE_DIR
                                            "/tests/fixtures/text/utf8_with_one_latin1_byte.csv"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->book().text(2, 2), QString::fromUtf8("Köln"));
    EXPECT_EQ(form->book().text(1002, 1), QString::fromUtf8("René"));
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_TRUE(messages->Shown().back().prompt.contains(
        QStringLiteral("Line 1002 holds bytes that are not UTF-8")));
}

// Save Workbook As with Excel 8/97 showing in the type list and "survey.kvw" typed: the file is a
// workbook of the program's own under the name typed, and the window takes that type; ".tab"
// typed under the same list gives Tabbed Text.
TEST_F(OpenedFiles, ATypedExtensionOfAnOfferedTypeWinsInSaveWorkbookAs) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    form->book().setEntry(1, 1, QStringLiteral("x"));
    form->book().setEntry(2, 1, QStringLiteral("1.5"));
    const QString kvw = data_.filePath(QStringLiteral("survey.kvw"));
    files->QueueChoice(kvw, 2);
    Command(form, "M_SaveAs");
    ASSERT_TRUE(QFile::exists(kvw));
    EXPECT_FALSE(QFile::exists(data_.filePath(QStringLiteral("survey.xls"))));
    QFile written(kvw);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "KVWB");
    EXPECT_EQ(form->record()->FileType, grid::kFileWorkbook);
    EXPECT_EQ(form->Caption(), QStringLiteral("survey.kvw"));

    const QString tab = data_.filePath(QStringLiteral("survey.tab"));
    files->QueueChoice(tab, 2);
    Command(form, "M_SaveAs");
    EXPECT_EQ(form->record()->FileType, grid::kFileTabText);
    QFile text(tab);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), QByteArray("x\r\n1.5\r\n"));
}

}  // namespace
}  // namespace korvane::shell

// foreign_files_test.cpp: a user's files through a day with the program as main() starts it:
// .xlsx workbooks opened without a question and never saved over under their name, HTML
// exports that leave the workbook's own file alone, Excel 5 texts the type cannot hold, the
// dates of other programs kept as dates, and a damaged .xls read in part with a message. The
// office suite reads what the program wrote where that is the question.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <memory>

#include "platform/grid/grid_files.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "shell/command_line.h"
#include "shell/document_open.h"
#include "tests/support/drawn_texts.h"
#include "tests/support/office_suite.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

namespace dlg = platform::dialogs;
namespace grid = platform::grid;
using korvane::testing::FlushEvents;

QString Fixture(const QString& name) {
    return QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/") + name;
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ForeignFiles : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(data_.isValid());
    }
    QString Data(const QString& name) const { return data_.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(Data(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Data(name);
    }
    // The "Select file type" question, when it comes, is counted and cancelled.
    void WatchFileTypeQuestion() {
        std::shared_ptr<int> asked = fileTypeQuestions_;
        korvane::testing::WhenModalShown(
            [asked](QWidget* w) {
                if (w->windowTitle() != QLatin1String("Select file type")) return;
                ++*asked;
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            },
            3000);
    }
    int FileTypeQuestions() const { return *fileTypeQuestions_; }
    // File > Open File with the file chosen in its dialog.
    worksheet::WorksheetForm* OpenThroughDialog(const QString& path) {
        files->QueueChoice(path);
        WatchFileTypeQuestion();
        main->MenuAction(QStringLiteral("&Open File"))->trigger();
        FlushEvents();
        return worksheet::workbookTable().currentWorkbook();
    }
    static void Command(worksheet::WorksheetForm* form, const char* name) {
        form->menuAction(QString::fromLatin1(name))->trigger();
        FlushEvents();
    }

    QTemporaryDir data_;
    std::shared_ptr<int> fileTypeQuestions_ = std::make_shared<int>(0);
};

// An .xlsx workbook opens from the Open dialog and the command line without the file-type
// question; Save never writes over it: it asks for a name and type, and the .xlsx file stays
// as it was.
TEST_F(ForeignFiles, XlsxOpensWithoutAQuestionAndIsNeverSavedOverUnderItsName) {
    const QString path = Write(QStringLiteral("survey.xlsx"),
                               Bytes(Fixture(QStringLiteral("xlsx/two_sheets.xlsx"))));
    const QByteArray original = Bytes(path);
    ASSERT_FALSE(original.isEmpty());
    worksheet::WorksheetForm* form = OpenThroughDialog(path);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(FileTypeQuestions(), 0);
    EXPECT_EQ(form->Caption(), QStringLiteral("survey.xlsx"));
    EXPECT_EQ(form->record()->FileType, grid::kFileXlsx);
    form->book().setEntry(2, 1, QStringLiteral("5"));
    EXPECT_TRUE(form->record()->Changed);

    files->QueueCancel();
    Command(form, "M_Save");
    ASSERT_EQ(files->Shown().size(), 2u);
    EXPECT_EQ(files->Shown()[1].title, QStringLiteral("Save Workbook As"));
    EXPECT_EQ(files->Shown()[1].fileName, QStringLiteral("survey.kvw"));
    EXPECT_EQ(Bytes(path), original);
    EXPECT_TRUE(form->record()->Changed);

    // Kept as an .xls file beside it: the window is that file from now on.
    files->QueueChoice(Data(QStringLiteral("survey.xls")), 2);
    Command(form, "M_Save");
    EXPECT_EQ(form->Caption(), QStringLiteral("survey.xls"));
    EXPECT_FALSE(form->record()->Changed);
    EXPECT_EQ(Bytes(path), original);
    grid::Workbook saved;
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(saved, Data(QStringLiteral("survey.xls")), type).ok);
    EXPECT_EQ(type, grid::kFileXls8);
    saved.setCurrentSheet(2);  // the sheet the file had open, where the user typed
    EXPECT_EQ(saved.number(2, 1), 5);

    const QString second = Write(QStringLiteral("second.xlsx"), original);
    WatchFileTypeQuestion();
    ExecuteCommand(second);
    FlushEvents();
    EXPECT_EQ(FileTypeQuestions(), 0);
    ASSERT_NE(worksheet::workbookTable().currentWorkbook(), nullptr);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->Caption(),
              QStringLiteral("second.xlsx"));
    // Each open says what the file holds beyond the grid's columns, and asks nothing.
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              path + QStringLiteral("\r\nOnly the first 256 columns of the file were read."));
    EXPECT_EQ(messages->Shown()[1].prompt,
              second + QStringLiteral("\r\nOnly the first 256 columns of the file were read."));
}

// Saving as either HTML type is an export: the workbook's own file and type stay the window's,
// so after more typing, Exit and Yes write the workbook, not HTML.
TEST_F(ForeignFiles, HtmlExportsLeaveTheWorkbooksOwnFileAsTheSaveTarget) {
    for (const int32_t filterIndex : {6, 7}) {
        SCOPED_TRACE(filterIndex);
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        const QString book = Data(QStringLiteral("trial%1.kvw").arg(filterIndex));
        form->book().setEntry(1, 1, QStringLiteral("first"));
        files->QueueChoice(book, 1);
        Command(form, "M_SaveAs");
        const QString page = Data(QStringLiteral("trial%1.htm").arg(filterIndex));
        files->QueueChoice(page, filterIndex);
        Command(form, "M_SaveAs");
        const QByteArray exported = Bytes(page);
        EXPECT_TRUE(exported.contains("first"));
        EXPECT_EQ(form->Caption(), QFileInfo(book).fileName());
        EXPECT_EQ(form->record()->FileType, grid::kFileWorkbook);

        form->book().setEntry(2, 1, QStringLiteral("typed after the export"));
        messages->Queue(dlg::kResultYes);
        EXPECT_FALSE(QueryCloseDown());
        FlushEvents();
        grid::Workbook back;
        ASSERT_TRUE(grid::loadWorkbookFile(back, book).ok);
        EXPECT_EQ(back.entry(2, 1), QStringLiteral("typed after the export"));
        EXPECT_EQ(Bytes(page), exported);
    }
}

// The Excel 5 and 7/95 type cannot hold "Łukasz": the cells are named before the file is
// written, No writes nothing, Yes writes them as the type holds them.
TEST_F(ForeignFiles, Excel5NamesTheCellsItCannotHoldAndTheUserMayKeepTheFile) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    form->book().setEntry(1, 1, QString::fromUtf8("Łukasz"));
    form->book().setEntry(1, 2, QString::fromUtf8("Zoë"));
    form->book().setEntry(3, 2, QString::fromUtf8("Ωmega"));
    const QString path = Data(QStringLiteral("names.xls"));
    messages->Queue(dlg::kResultNo);
    files->QueueChoice(path, 3);
    Command(form, "M_SaveAs");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QStringLiteral("These cells cannot be stored in the Excel 5 and 7/95 type: A1, "
                             "B3.\r\nIts texts hold only Western European characters, any other "
                             "is written as \"?\", and at most 255 characters.\r\n\r\nSave in "
                             "this type anyway?"));
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Saving Workbook"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(form->Caption(), QStringLiteral("Book 1"));

    messages->Queue(dlg::kResultYes);
    files->QueueChoice(path, 3);
    Command(form, "M_SaveAs");
    EXPECT_EQ(form->Caption(), QStringLiteral("names.xls"));
    grid::Workbook back;
    int16_t type = 0;
    ASSERT_TRUE(grid::readGridFile(back, path, type).ok);
    EXPECT_EQ(type, grid::kFileXls5);
    EXPECT_EQ(back.entry(1, 1), QStringLiteral("?ukasz"));
    EXPECT_EQ(back.entry(1, 2), QString::fromUtf8("Zoë"));

    // Each Save asks again; No leaves the file and the changed mark as they were.
    const QByteArray written = Bytes(path);
    form->book().setEntry(4, 1, QStringLiteral("more"));
    messages->ClearShown();
    messages->Queue(dlg::kResultNo);
    Command(form, "M_Save");
    EXPECT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(Bytes(path), written);
    EXPECT_TRUE(form->record()->Changed);
}

// A partly damaged .xls opens with what could be read and a message naming the rows that may
// be missing; its first Save asks for a name, and the damaged file stays as it was.
TEST_F(ForeignFiles, DamagedXlsOpensInPartWithAMessageAndIsNotSavedOver) {
    const QString path = Write(QStringLiteral("visits.xls"),
                               Bytes(Fixture(QStringLiteral("xls/damaged_300_rows.xls"))));
    const QByteArray original = Bytes(path);
    ASSERT_FALSE(original.isEmpty());
    worksheet::WorksheetForm* form = OpenThroughDialog(path);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), QStringLiteral("visits.xls"));
    EXPECT_EQ(form->book().entry(71, 1), QStringLiteral("P70"));
    ASSERT_EQ(messages->Shown().size(), 1u);
    const QString prompt = messages->Shown()[0].prompt;
    EXPECT_TRUE(prompt.startsWith(path + " is damaged and was read only in part.\r\nThe "
                                         "spreadsheet workbook is damaged: "))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.contains(" of the sheet \"Sheet1\" may be missing."))
        << prompt.toStdString();
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Reading Workbook File"));

    form->book().setEntry(1, 5, QStringLiteral("note"));
    files->QueueCancel();
    Command(form, "M_Save");
    ASSERT_EQ(files->Shown().size(), 2u);
    EXPECT_EQ(files->Shown()[1].title, QStringLiteral("Save Workbook As"));
    EXPECT_EQ(Bytes(path), original);
}

// A workbook another program made opens with the formulas the program evaluates as formulas,
// which follow the cells they read; the others keep their values, and the open names them.
TEST_F(ForeignFiles, XlsxFormulasArriveAsFormulasAndTheOthersAreNamed) {
    const QString path = Write(QStringLiteral("made.xlsx"),
                               Bytes(Fixture(QStringLiteral("xlsx/libreoffice_formulas.xlsx"))));
    worksheet::WorksheetForm* form = OpenThroughDialog(path);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              path + QStringLiteral("\r\nThe formulas of these cells cannot be read and arrived "
                                    "as their values: C2, C3, C4, C5, C6 and 1 more."));
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Reading Workbook File"));
    grid::Workbook& book = form->book();
    EXPECT_EQ(book.entry(2, 2), QStringLiteral("=A2*2"));
    EXPECT_EQ(book.number(2, 2), 2);
    EXPECT_EQ(book.number(3, 2), 36);
    ASSERT_TRUE(book.userEdit(2, 1, QStringLiteral("10")));
    EXPECT_EQ(book.number(2, 2), 20);
    EXPECT_EQ(book.number(3, 2), 45);  // 10 + 2 + 3 + ... + 8
}

// The program's formulas reach the office suite as formulas from both .xls types; one the
// types have no tokens for is named before the Save, and Yes writes it as its value.
TEST_F(ForeignFiles, FormulasSavedAsXlsReachTheOfficeSuiteAsFormulas) {
    const std::string missing = korvane::testing::MissingOfficePrograms({"soffice"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    QStringList saved;
    for (const int type : {2, 3}) {
        SCOPED_TRACE(type);
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        grid::Workbook& book = form->book();
        for (int r = 2; r <= 9; ++r) book.setNumber(r, 1, r - 1);
        book.setEntry(2, 2, QStringLiteral("=A2*2"));
        book.setEntry(3, 2, QStringLiteral("=SUM(A2:A9)"));
        book.setEntry(4, 2, QStringLiteral("=IF(A4>2,\"big\",\"small\")"));
        book.setEntry(5, 2, QStringLiteral("=ROUND($A$5/3,2)"));
        book.setEntry(6, 2, QStringLiteral("=FOO(1)"));
        const QString path = Data(QStringLiteral("formulas%1.xls").arg(type));
        messages->ClearShown();
        messages->Queue(dlg::kResultYes);
        files->QueueChoice(path, type);
        Command(form, "M_SaveAs");
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(
            messages->Shown()[0].prompt,
            QStringLiteral("The formulas of these cells cannot be stored in the ") +
                (type == 2 ? QStringLiteral("Excel 8/97") : QStringLiteral("Excel 5 and 7/95")) +
                QStringLiteral(" type: B6.\r\nThey are written as their values.\r\n\r\n"
                               "Save in this type anyway?"));
        ASSERT_TRUE(QFile::exists(path));
        saved << path;
    }
    QTemporaryDir out;
    const auto run = korvane::testing::ConvertWithOffice(saved, QStringLiteral("fods"), out.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    for (const QString& file : saved) {
        SCOPED_TRACE(file.toStdString());
        const QString text = QString::fromUtf8(
            Bytes(out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".fods"))));
        ASSERT_FALSE(text.isEmpty());
        for (const char* formula :
             {"of:=[.A2]*2", "of:=SUM([.A2:.A9])",
              "of:=IF([.A4]&gt;2;&quot;big&quot;;&quot;small&quot;)", "of:=ROUND([.$A$5]/3;2)"})
            EXPECT_TRUE(text.contains(QStringLiteral("table:formula=\"") + formula + u'"'))
                << formula;
        EXPECT_FALSE(text.contains(QLatin1String("FOO")));
        // The results are there before the office suite calculates anything.
        EXPECT_TRUE(text.contains(QLatin1String("office:value=\"36\"")));
    }
}

// A column deleted under formulas leaves #REF! in them: both .xls types hold such a formula as
// a formula (its error token), and the office suite reads it as one, with its #REF! result.
TEST_F(ForeignFiles, FormulasHoldingRefReachTheOfficeSuiteAsFormulas) {
    const std::string missing = korvane::testing::MissingOfficePrograms({"soffice"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    QStringList saved;
    for (const int type : {2, 3}) {
        SCOPED_TRACE(type);
        worksheet::WorksheetForm* form = NewWorkbook();
        ASSERT_NE(form, nullptr);
        grid::Workbook& book = form->book();
        book.setNumber(2, 1, 8);
        book.setNumber(2, 2, 3);
        book.setEntry(2, 3, QStringLiteral("=A2/2"));
        book.setEntry(2, 4, QStringLiteral("=-A2+B2"));
        book.setEntry(2, 5, QStringLiteral("=SUM(A2:A2)"));
        ASSERT_TRUE(book.deleteRange(grid::CellRange{1, 1, grid::kMaxRows, 1},
                                     grid::ShiftKind::WholeColumns));
        ASSERT_EQ(book.entry(2, 2), QStringLiteral("=#REF!/2"));
        const QString path = Data(QStringLiteral("deleted%1.xls").arg(type));
        messages->ClearShown();
        files->QueueChoice(path, type);
        Command(form, "M_SaveAs");
        // Nothing to name before the Save: every formula has its tokens.
        EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
        ASSERT_TRUE(QFile::exists(path));
        saved << path;
    }
    QTemporaryDir out;
    const auto run = korvane::testing::ConvertWithOffice(saved, QStringLiteral("fods"), out.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    for (const QString& file : saved) {
        SCOPED_TRACE(file.toStdString());
        const QString text = QString::fromUtf8(
            Bytes(out.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".fods"))));
        ASSERT_FALSE(text.isEmpty());
        // LibreOffice 7.4 writes a reference that is gone as [#REF!], and shows #REF!.
        for (const char* formula : {"of:=[#REF!]/2", "of:=-[#REF!]+[.A2]", "of:=SUM([#REF!])"}) {
            const qsizetype at = text.indexOf(QStringLiteral("table:formula=\"") + formula + u'"');
            ASSERT_GE(at, 0) << formula;
            const qsizetype shown = text.indexOf(QStringLiteral("<text:p>"), at);
            EXPECT_EQ(text.mid(shown, 18), QStringLiteral("<text:p>#REF!</tex")) << formula;
        }
    }
}

// Dates read from another program's file are drawn in full: their column is widened to them
// when the file is read, whatever width (or none) the file gave it.
TEST_F(ForeignFiles, DateColumnsOfOtherProgramsFilesAreWideEnoughForTheirDates) {
    QStringList paths{Write(QStringLiteral("seen.csv"),
                            "id,seen\n1,2019-02-01 13:45:10\n2,2020-12-31 08:00:00\n")};
    // The office suite's own .xlsx of dates, with the width it chose for them in its font.
    if (korvane::testing::MissingOfficePrograms({"soffice"}).empty()) {
        const QString csv =
            Write(QStringLiteral("visits.csv"), "id,seen\n1,2019-02-01\n2,2020-12-31\n");
        QTemporaryDir made;
        ASSERT_TRUE(made.isValid());
        const auto run = korvane::testing::ConvertWithOffice({csv}, "xlsx", made.path());
        ASSERT_TRUE(run.finished) << run.output.toStdString();
        ASSERT_TRUE(QFile::copy(made.filePath("visits.xlsx"), Data("visits.xlsx")));
        paths << Data("visits.xlsx");
    }
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(files::OpenDocumentPath(path));
        FlushEvents();
        worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
        ASSERT_NE(form, nullptr);
        form->show();
        FlushEvents();
        // 43497 is 2019-02-01: R 4.2 as.numeric(as.Date("2019-02-01") - as.Date("1899-12-30")).
        EXPECT_EQ(std::floor(form->book().number(2, 2)), 43497);
        const QString date = form->book().formattedText(2, 2);
        ASSERT_TRUE(date.startsWith(QLatin1String("2019-02-01"))) << date.toStdString();
        platform::grid::GridTableView* view = form->inp()->table();
        EXPECT_EQ(korvane::testing::DrawnCellText(view, view->model()->index(1, 1)), date);
        EXPECT_EQ(korvane::testing::DrawnCellText(view, view->model()->index(2, 0)), "2");
        EXPECT_TRUE(messages->Shown().empty());
    }
}

// The columns of an .xlsx the office suite saved (LibreOffice 7.4, from
// tests/fixtures/xlsx/libreoffice_widths.fods) hold in the grid's font what they held in the
// file's: four-digit times and three-digit counts are drawn whole, never as "##".
TEST_F(ForeignFiles, XlsxColumnWidthsHoldWhatTheyHeldInTheWritersFont) {
    ASSERT_TRUE(files::OpenDocumentPath(Fixture(QStringLiteral("xlsx/libreoffice_widths.xlsx"))));
    FlushEvents();
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    ASSERT_NE(form, nullptr);
    form->show();
    FlushEvents();
    platform::grid::GridTableView* view = form->inp()->table();
    for (int row = 2; row <= 6; ++row) {
        SCOPED_TRACE(row);
        for (int column = 1; column <= 2; ++column) {
            const QString shown = form->book().formattedText(row, column);
            EXPECT_EQ(
                korvane::testing::DrawnCellText(view, view->model()->index(row - 1, column - 1)),
                shown);
        }
    }
    EXPECT_EQ(form->book().formattedText(3, 1), QStringLiteral("4500"));
    EXPECT_TRUE(messages->Shown().empty());
}

// Dates in files the office suite made arrive as dates, and the office suite reads them back as
// dates from the file the program saved (the .xlsx one saved as .xls, as the user chooses).
TEST_F(ForeignFiles, OfficeSuiteDatesStayDatesThroughOpenAndSave) {
    const std::string missing = korvane::testing::MissingOfficePrograms({"soffice"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    const QString csv =
        Write(QStringLiteral("visits.csv"), "a,b,seen\n1,2.5,2019-02-01\n3,4.5,2020-12-31\n");
    QTemporaryDir made;
    for (const char* format : {"xlsx", "xls"}) {
        const auto run =
            korvane::testing::ConvertWithOffice({csv}, QString::fromLatin1(format), made.path());
        ASSERT_TRUE(run.finished) << run.output.toStdString();
    }
    QStringList saved;
    for (const char* name : {"visits.xlsx", "visits.xls"}) {
        SCOPED_TRACE(name);
        const QString source = made.filePath(QString::fromLatin1(name));
        worksheet::WorksheetForm* form = OpenThroughDialog(source);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(FileTypeQuestions(), 0);
        // 43497 is 2019-02-01: R 4.2 as.numeric(as.Date("2019-02-01") - as.Date("1899-12-30")).
        EXPECT_EQ(form->book().number(2, 3), 43497);
        EXPECT_EQ(form->book().formattedText(2, 3), QStringLiteral("2019-02-01"));
        EXPECT_EQ(form->book().number(2, 2), 2.5);
        EXPECT_TRUE(messages->Shown().empty());
        const QString target =
            Data(QStringLiteral("saved_") + QString::fromLatin1(name).replace(u'.', u'_') +
                 QStringLiteral(".xls"));
        if (QString::fromLatin1(name).endsWith(QLatin1String(".xlsx"))) {
            files->QueueChoice(target, 2);
            Command(form, "M_Save");
        } else {
            // Saved in its own type to its own file, then copied aside for the check.
            Command(form, "M_Save");
            ASSERT_TRUE(QFile::copy(source, target));
        }
        ASSERT_TRUE(QFile::exists(target));
        saved << target;
    }
    QTemporaryDir out;
    const auto run = korvane::testing::ConvertWithOffice(saved, QStringLiteral("csv"), out.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    for (const QString& file : saved) {
        SCOPED_TRACE(file.toStdString());
        const QString csvOut = out.filePath(QFileInfo(file).completeBaseName() + ".csv");
        const QStringList lines =
            QString::fromUtf8(Bytes(csvOut)).split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 3) << Bytes(csvOut).toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("1,2.5,2019-02-01"));
        EXPECT_EQ(lines[2], QStringLiteral("3,4.5,2020-12-31"));
    }
}

}  // namespace
}  // namespace korvane::shell

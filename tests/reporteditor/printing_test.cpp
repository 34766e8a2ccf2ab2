// printing_test.cpp: page geometry and page files, and printing to a PDF printer offscreen.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/printing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "pdf_printer_fixture.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;
namespace dlg = platform::dialogs;

TEST(PageGeometry, TextRectangleCountsMarginsFromThePaperEdges) {
    // A4 in twips with a 0.25 inch printer offset.
    const PrintPageMetrics m{360, 360, 11186, 16118, 11906, 16838};
    struct Case {
        PageMargins margins;
        TwipsRect expected;
    };
    const Case cases[] = {
        {{720, 720, 720, 720}, {360, 360, 10826, 15758}},
        {{1440, 567, 0, 2000},
         {1080, -360, 10979, 14478}},  // a margin inside the offset stays negative
        {{0, 0, 0, 0}, {-360, -360, 11546, 16478}},
    };
    for (const Case& c : cases) EXPECT_EQ(TextRectangle(m, c.margins), c.expected);
}

// Margins must leave at least 1 cm of paper across and down for the text; on A4 (21.0 x
// 29.7 cm, 11906 x 16838 twips) 15 cm left and right and 20 cm top and bottom leave none.
TEST(PageGeometry, MarginsThatLeaveNoRoomForTextAreNamed) {
    const PrintPageMetrics a4{360, 360, 11186, 16118, 11906, 16838};
    struct Case {
        PageMargins margins;
        const char* across;  // nullptr: room across; else a part of the message
        const char* down;
    };
    const Case cases[] = {
        {{1418, 1418, 1418, 1418}, nullptr, nullptr},
        {{8505, 8505, 11340, 11340},
         "The left and right margins (15.0 cm and 15.0 cm) leave no room for text across the "
         "page, which is 21.0 cm wide: together they must be at least 1.0 cm less than that.",
         "The top and bottom margins (20.0 cm and 20.0 cm) leave no room for text down the "
         "page, which is 29.7 cm high"},
        // 11906 - 567 leaves exactly the least room; one twip more leaves too little.
        {{5670, 11906 - 567 - 5670, 0, 0}, nullptr, nullptr},
        {{5671, 11906 - 567 - 5670, 0, 0}, "left and right margins", nullptr},
        {{0, 0, 16838 - 566, 0}, nullptr, "top and bottom margins (28.7 cm and 0.0 cm)"},
        {{0, 0, 0, 0, true}, nullptr, nullptr},
        {{0, 0, 8000, 9000, true}, nullptr, "(5.56 inch and 6.25 inch)"},
    };
    for (const Case& c : cases) {
        const QString problem = PageRoomProblem(a4, c.margins);
        SCOPED_TRACE(problem.toStdString());
        EXPECT_EQ(problem.contains(QStringLiteral("across")), c.across != nullptr);
        EXPECT_EQ(problem.contains(QStringLiteral("down the page")), c.down != nullptr);
        if (c.across) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.across)));
        }
        if (c.down) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.down)));
        }
    }
}

TEST(PageGeometry, DeviceUnitsAndPageFileNames) {
    EXPECT_EQ(DeviceToTwips(1200, 1200), 1440);
    EXPECT_EQ(DeviceToTwips(1, 96), 15);
    EXPECT_EQ(DeviceToTwips(100, 0), 0);
    EXPECT_EQ(PageFileNameIn(QStringLiteral("/t/"), 1), QStringLiteral("/t/~qep001.tmp"));
    EXPECT_EQ(PageFileNameIn(QStringLiteral("/t/"), 12), QStringLiteral("/t/~qep012.tmp"));
    EXPECT_EQ(PageFileNameIn(QStringLiteral("/t/"), 1000), QStringLiteral("/t/~qep1000.tmp"));
    // Page files live in the process's private temporary folder.
    EXPECT_EQ(PageFileName(3), platform::runtime::PrivateTempDir() + QStringLiteral("~qep003.tmp"));
}

QByteArray readFile(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class PrintingTest : public testing::PdfPrinterTest {
protected:
    int32_t preview(int32_t start = 0, int32_t end = 0) {
        PrintPageMetrics m;
        const PageMargins margins{720, 720, 720, 720};
        return RenderPages(*box, printer.get(), margins, start, end, true, m);
    }
};

TEST_F(PrintingTest, MetricsOfThePrinter) {
    PrintPageMetrics m;
    RenderPages(*box, printer.get(), PageMargins{}, 0, 0, true, m);
    // The toolkit's A4 is 595 x 842 points, 11900 x 16840 twips; no printer margins here.
    EXPECT_EQ(m.PaperWidth, 11900);
    EXPECT_EQ(m.PaperHeight, 16840);
    EXPECT_EQ(m.PrintOffsetX, 0);
    EXPECT_EQ(m.PrintableWidth, m.PaperWidth);
    EXPECT_TRUE(messages->Shown().empty());
}

TEST_F(PrintingTest, ShortAndLongDocumentsPrintTheirPagesAndLeaveTheDocumentAlone) {
    struct Case {
        int paragraphs;
        bool onePage;
    };
    for (const Case c : {Case{3, true}, Case{0, true}, Case{400, false}}) {
        SCOPED_TRACE(c.paragraphs);
        fill(c.paragraphs);
        box->setSelStart(5);
        box->setSelLength(0);
        const QByteArray before = box->textRtf();
        const int32_t pages = preview();
        EXPECT_TRUE(QFile::exists(PageFileName(pages)));
        if (c.onePage)
            EXPECT_EQ(pages, 1);
        else
            EXPECT_GE(pages, 5);
        DeletePageFiles(pages);

        printDialog->QueuePrint();
        ed.ShowPrintDialog();
        EXPECT_EQ(testing::PdfPages(pdf), pages);
        EXPECT_FALSE(QFile::exists(PageFileName(1)));  // removed right after printing
        EXPECT_EQ(box->textRtf(), before);
        EXPECT_EQ(box->selStart(), c.paragraphs > 0 ? 5 : 0);
        EXPECT_EQ(box->selLength(), 0);
        QFile::remove(pdf);
    }
    EXPECT_TRUE(messages->Shown().empty());
}

// At the printer's resolution the text is many times taller than on screen: a document the
// screen shows whole can pass the height Qt lays out there. It is not printed; the user is told
// once, and the document stays as it is.
TEST_F(PrintingTest, DocumentTooTallForThePrinterIsReportedAndNotPrinted) {
    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs3168 ";
    for (int i = 0; i < 300; ++i) tall += "x\\par ";
    tall += "}";
    ASSERT_TRUE(box->setTextRtf(tall).ok());
    const QByteArray before = box->textRtf();
    EXPECT_EQ(preview(), 0);
    EXPECT_FALSE(QFile::exists(PageFileName(1)));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QString::fromLatin1(platform::richtext::kRtfTooLongMessage));
    EXPECT_EQ(box->textRtf(), before);
}

// Printing to a file is a save: a file that cannot be written, or a link another user planted
// in a folder open to everyone, is said so naming the file, and nothing is written through it.
TEST_F(PrintingTest, PrintingToAFileThatCannotBeWrittenSaysSoNamingIt) {
    fill(3);
    const QString missing = dir.filePath(QStringLiteral("none/out.pdf"));
    printer->setOutputFileName(missing);
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Cannot write ") + missing +
                                               QStringLiteral(": No such file or directory"));
    EXPECT_EQ(printer->outputFileName(), missing);
    EXPECT_TRUE(QDir(platform::runtime::PrivateTempDir())
                    .entryList({QStringLiteral("*.pdf")}, QDir::Files)
                    .isEmpty());

    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    const QString own = dir.filePath(QStringLiteral("private.pdf"));
    {
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    const QString link = shared.filePath(QStringLiteral("out.pdf"));
    ASSERT_TRUE(QFile::link(own, link));
    if (::lchown(QFile::encodeName(link).constData(), 54321, gid_t(-1)) != 0)
        GTEST_SKIP() << "a link of another user needs root";
    printer->setOutputFileName(link);
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_TRUE(messages->Shown()[1].prompt.startsWith(QStringLiteral("Cannot write ") + link));
    EXPECT_TRUE(messages->Shown()[1].prompt.contains(QStringLiteral("symbolic link")));
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the user's own file");
}

TEST_F(PrintingTest, HelpMarkersStayOutOfThePagesButInTheDocument) {
    box->setText(QStringLiteral("Result "));
    ed.CursorEnd();
    QString marker = QStringLiteral("/h/12345/"), none;
    ed.InsertStringHidden(marker, none);
    QString after = QStringLiteral(" table");
    ed.InsertStringText(after, none);
    const int32_t pages = preview();
    ASSERT_EQ(pages, 1);
    const QByteArray page = readFile(PageFileName(1));
    EXPECT_TRUE(page.contains(testing::Utf16("Result")));
    EXPECT_FALSE(page.contains(testing::Utf16("12345")));
    DeletePageFiles(pages);
    EXPECT_TRUE(box->text().contains(QStringLiteral("/h/12345/")));
}

TEST_F(PrintingTest, PrintingTheSelection) {
    box->setText(QStringLiteral("alpha beta gamma"));
    box->setSelStart(6);
    box->setSelLength(4);
    ASSERT_EQ(preview(6, 10), 1);
    const QByteArray page = readFile(PageFileName(1));
    EXPECT_TRUE(page.contains(testing::Utf16("beta")));
    EXPECT_FALSE(page.contains(testing::Utf16("alpha")));
    DeletePageFiles(1);

    printDialog->QueuePrint();  // "Selection" is preset and kept
    ed.ShowPrintDialog();
    EXPECT_EQ(testing::PdfPages(pdf), 1);
    EXPECT_EQ(box->selStart(), 6);
    EXPECT_EQ(box->selLength(), 4);
    EXPECT_EQ(box->text(), QStringLiteral("alpha beta gamma"));
    ASSERT_EQ(printDialog->Shown().size(), 1u);
    EXPECT_TRUE(printDialog->Shown()[0].offerSelection);
    EXPECT_TRUE(printDialog->Shown()[0].selectionPreset);
    EXPECT_FALSE(printDialog->Shown()[0].offerPageRange);
}

TEST_F(PrintingTest, ChoosingAllOverAPresetSelectionPrintsTheWholeDocument) {
    fill(400);
    box->setSelStart(0);
    box->setSelLength(9);
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    EXPECT_EQ(testing::PdfPages(pdf), 1);
    QFile::remove(pdf);
    printDialog->QueuePrintAll();
    ed.ShowPrintDialog();
    EXPECT_GE(testing::PdfPages(pdf), 5);
    // Nothing selected: "All" is preset, and "Selection" can still be picked.
    box->setSelLength(0);
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    EXPECT_TRUE(printDialog->Shown().back().offerSelection);
    EXPECT_FALSE(printDialog->Shown().back().selectionPreset);
    EXPECT_TRUE(messages->Shown().empty());
}

// A dialog in which the user picks "Selection".
class SelectionChooser final : public dlg::PrintDialogService {
public:
    dlg::PrintAnswer Run(QPrinter& p, const dlg::PrintRequest&) override {
        p.setPrintRange(QPrinter::Selection);
        return {true, true};
    }
};

TEST_F(PrintingTest, DialogOutcomes) {
    box->setText(QStringLiteral("alpha"));
    printDialog->QueueCancel();
    ed.ShowPrintDialog();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(messages->Shown().empty());

    // No printer: the dialog still opens; confirming it asks for a PDF file to print to, and a
    // name without the extension gets it.
    ed.SetPrinter(nullptr);
    dlg::ScopedScriptedFileDialogs files;
    const QString chosen = dir.filePath(QStringLiteral("no printer"));
    files->QueueChoice(chosen);
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_EQ(files->Shown().size(), 1u);
    EXPECT_EQ(files->Shown()[0].action, dlg::kFileDialogSave);
    EXPECT_EQ(files->Shown()[0].nameFilters, QStringList{QStringLiteral("PDF Files (*.pdf)")});
    EXPECT_EQ(testing::PdfPages(chosen + QStringLiteral(".pdf")), 1);
    EXPECT_FALSE(QFile::exists(pdf));
    // Cancelling the file prints nothing.
    files->QueueCancel();
    printDialog->QueuePrint();
    ed.ShowPrintDialog();
    EXPECT_EQ(files->Shown().size(), 2u);
    EXPECT_TRUE(messages->Shown().empty());
    ed.SetPrinter(printer);

    dlg::SetPrintDialogService(std::make_shared<SelectionChooser>());
    ed.ShowPrintDialog();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Nothing selected to print"));
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Report Editor"));
    EXPECT_FALSE(QFile::exists(pdf));
    messages->ClearShown();
}

}  // namespace
}  // namespace korvane::reporteditor

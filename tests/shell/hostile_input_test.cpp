// hostile_input_test.cpp: files a user receives from someone else, opened through the program as
// main() starts it: damaged workbooks refused at once with their reader's reason, a conversion
// by the office suite that yields nothing, and a report whose spacing no page holds.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTimer>

#include "platform/grid/grid_files.h"
#include "platform/grid/workbook.h"
#include "platform/grid/xls_writer.h"
#include "services/busy_state.h"
#include "shell/document_open.h"
#include "tests/support/hang_guard.h"
#include "tests/support/started_program.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;
using korvane::testing::HangGuard;

// Sets PATH for one test and puts it back afterwards.
class OfficePathGuard {
public:
    explicit OfficePathGuard(const QString& path) : old_(qgetenv("PATH")) {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~OfficePathGuard() { qputenv("PATH", old_); }
    OfficePathGuard(const OfficePathGuard&) = delete;
    OfficePathGuard& operator=(const OfficePathGuard&) = delete;

private:
    QByteArray old_;
};

class HostileInput : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(data_.isValid() && bin_.isValid());
        // A stand-in for the office suite's converter: it notes each call, takes a moment, and
        // gives the prepared result (when there is one) as the converted file.
        QFile script(bin_.filePath(QStringLiteral("soffice")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo called >> \"%1/calls\"\n"
                                    "touch \"%1/running\"\n"
                                    "sleep 1\n"
                                    "rm -f \"%1/running\"\n"
                                    "out=\"\"; prev=\"\"; for a in \"$@\"; do [ \"$prev\" = "
                                    "--outdir ] && out=\"$a\"; prev=\"$a\"; src=\"$a\"; done\n"
                                    "[ -f \"%1/result.xls\" ] || exit 1\n"
                                    "name=$(basename \"$src\"); cp \"%1/result.xls\" "
                                    "\"$out/${name%.*}.xls\"\n")
                         .arg(bin_.path())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path_ = std::make_unique<OfficePathGuard>(bin_.path() + QStringLiteral(":/usr/bin:/bin"));
    }
    void TearDown() override {
        path_.reset();
        StartedProgramTest::TearDown();
    }
    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = data_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    int OfficeCalls() const {
        QFile calls(bin_.filePath(QStringLiteral("calls")));
        if (!calls.open(QIODevice::ReadOnly)) return 0;
        return int(calls.readAll().count('\n'));
    }
    static int OpenWorkbooks() { return worksheet::workbookTable().OpenWorkbookCount; }

    QTemporaryDir data_, bin_;
    std::unique_ptr<OfficePathGuard> path_;
};

QByteArray NativeWorkbook() {
    platform::grid::Workbook book;
    book.setNumber(1, 1, 1);
    QByteArray bytes;
    EXPECT_TRUE(platform::grid::saveWorkbookBytes(book, bytes).ok);
    return bytes;
}

// A spreadsheet 8/97 file whose first record, the start of the workbook, is broken.
QByteArray DamagedXls() {
    platform::grid::Workbook book;
    book.setNumber(1, 1, 1);
    QByteArray bytes;
    EXPECT_TRUE(platform::grid::xlsWorkbookFile(book, 8, bytes).ok);
    const qsizetype start = bytes.indexOf(QByteArray("\x09\x08\x10\x00\x00\x06", 6), 512);
    EXPECT_GT(start, 0);
    bytes[start + 4] = '\x7F';
    bytes[start + 5] = '\x7F';
    return bytes;
}

TEST_F(HostileInput, DamagedWorkbooksAreRefusedWithTheirReadersReasonAndNotConverted) {
    QByteArray badSignature = NativeWorkbook();
    badSignature[0] = 'X';
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"empty.kvw", QByteArray(), "The file is empty."},
        {"one.kvw", "K", "The workbook file is damaged: its signature is wrong or cut short."},
        {"signature.kvw", badSignature,
         "The workbook file is damaged: its signature is wrong or cut short."},
        {"cut.kvw", NativeWorkbook().chopped(6),
         "The workbook file is damaged: the file is cut short."},
        {"records.xls", DamagedXls(),
         "The spreadsheet workbook is damaged: its records are malformed."},
        {"empty.xls", QByteArray(), "The file is empty."},
        {"empty.csv", QByteArray(), "Error - empty.csv is empty. reading\r\n"},
    };
    const HangGuard guard("opening damaged workbooks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages->ClearShown();
        const QString path = Write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(files::OpenDocumentPath(path));
        FlushEvents();
        EXPECT_EQ(OpenWorkbooks(), 0);
        ASSERT_EQ(messages->Shown().size(), 1u);
        const QString prompt = messages->Shown()[0].prompt;
        if (QString::fromLatin1(c.name).endsWith(QLatin1String(".csv")))
            EXPECT_EQ(prompt, c.reason + path);
        else
            EXPECT_EQ(prompt, path + " could not be read.\r\n" + c.reason);
    }
    EXPECT_EQ(OfficeCalls(), 0);
}

// A workbook crafted against spreadsheet readers (its container once made a library free a block
// twice) is read by the program's own reader: it opens with what could be read and a message
// naming the rows that may be missing, and the work already open stays.
TEST_F(HostileInput, ACraftedXlsOpensInPartWithAMessageAndTheOpenWorkStays) {
    worksheet::WorksheetForm* work = NewWorkbook();
    ASSERT_NE(work, nullptr);
    work->book().setNumber(1, 1, 42);
    QFile fixture(
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/xls/crafted_double_free.xls"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QString path = Write(QStringLiteral("received.xls"), fixture.readAll());
    const HangGuard guard("opening a crafted workbook");
    messages->ClearShown();
    ASSERT_TRUE(files::OpenDocumentPath(path));
    FlushEvents();
    EXPECT_EQ(OpenWorkbooks(), 2);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(
        path + " is damaged and was read only in part.\r\nThe spreadsheet workbook is damaged: "))
        << messages->Shown()[0].prompt.toStdString();
    EXPECT_EQ(work->book().number(1, 1), 42);
    EXPECT_EQ(OfficeCalls(), 0);
}

// A quote that never closes takes the rest of the file into its cell (as R's read.csv reads
// it, warning "EOF within quoted string"); the user is told where it began, and a cell holds
// no more than 32,767 characters of it however much follows.
TEST_F(HostileInput, AnUnclosedQuoteIsReportedWithItsLineAndItsCellIsBounded) {
    const HangGuard guard("opening files whose quote never closes");
    const QString fixture =
        QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/shell/unclosed_quote.csv");
    ASSERT_TRUE(files::OpenDocumentPath(fixture));
    FlushEvents();
    ASSERT_EQ(OpenWorkbooks(), 1);
    const platform::grid::Workbook& book = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(book.text(1, 2), "b");
    EXPECT_EQ(book.number(2, 1), 1);
    EXPECT_EQ(book.text(2, 2), "2\r\n3,4\r\n5,6\r\n");
    EXPECT_EQ(book.lastUsedRow(), 2);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, "File Import");
    EXPECT_EQ(messages->Shown()[0].prompt,
              fixture +
                  "\r\nThe quotation mark that opens a field on line 2 is never closed: the rest "
                  "of the file, lines 2 to 4, was read into that one cell.");

    // Megabytes after the quote: one cell of 32,767 characters, and both things said.
    messages->ClearShown();
    QByteArray big = "x,y\r\n\"";
    for (int k = 0; k < 200000; ++k) big += "1,22,333\r\n";
    const QString path = Write(QStringLiteral("long_quote.csv"), big);
    ASSERT_TRUE(files::OpenDocumentPath(path));
    FlushEvents();
    const platform::grid::Workbook& longBook = worksheet::workbookTable().currentWorkbook()->book();
    EXPECT_EQ(longBook.text(2, 1).size(), 32767);
    EXPECT_EQ(longBook.lastUsedRow(), 2);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              path +
                  "\r\nThe quotation mark that opens a field on line 2 is never closed: the rest "
                  "of the file, lines 2 to 200001, was read into that one cell. A field on line 2 "
                  "is longer than the 32,767 characters a cell holds and was cut short.");
}

TEST_F(HostileInput, AConversionThatGivesNoCellsIsAFailureAndTheProgramStaysAwake) {
    // The office suite reads the file but finds nothing in it: an empty workbook comes back.
    ASSERT_TRUE(platform::grid::writeGridFile(platform::grid::Workbook{},
                                              bin_.filePath(QStringLiteral("result.xls")),
                                              platform::grid::kFileXls8)
                    .ok);
    const QString path =
        Write(QStringLiteral("foreign.kvw"), "a workbook of a type only the office suite reads");
    // While the converter works, the program goes on handling its events (a repaint is one),
    // with its progress window showing.
    int ticks = 0, busyTicks = 0;
    QTimer watch;
    const QString running = bin_.filePath(QStringLiteral("running"));
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!QFile::exists(running)) return;
        ++ticks;
        if (services::ProgressShown()) ++busyTicks;
    });
    watch.start(50);
    {
        const HangGuard guard("a conversion that gives no cells");
        EXPECT_FALSE(files::OpenDocumentPath(path));
    }
    watch.stop();
    EXPECT_EQ(OfficeCalls(), 1);
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(busyTicks, ticks);
    EXPECT_FALSE(services::ProgressShown());
    FlushEvents();
    EXPECT_EQ(OpenWorkbooks(), 0);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              path + " could not be read.\r\nThe spreadsheet application found no cells in it.");

    // What the office suite does read opens as before.
    platform::grid::Workbook converted;
    converted.setNumber(2, 2, 42);
    ASSERT_TRUE(platform::grid::writeGridFile(converted,
                                              bin_.filePath(QStringLiteral("result.xls")),
                                              platform::grid::kFileXls8)
                    .ok);
    messages->ClearShown();
    ASSERT_TRUE(files::OpenDocumentPath(path));
    EXPECT_EQ(OfficeCalls(), 2);
    ASSERT_EQ(OpenWorkbooks(), 1);
    EXPECT_EQ(worksheet::workbookTable().currentWorkbook()->book().number(2, 2), 42);
    EXPECT_TRUE(messages->Shown().empty());
}

TEST_F(HostileInput, AReportWithSpacingNoPageHoldsOpensAndIsDrawn) {
    const QString path =
        Write(QStringLiteral("spacing.rtf"),
              "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs28360\\sl278804\\slmult1 first "
              "item\\par second\\par}");
    const HangGuard guard("opening and drawing a report with outsized spacing");
    ASSERT_TRUE(files::OpenDocumentPath(path));
    FlushEvents();
    report::ReportForm* form = report::reportTable().currentReport();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->grab().isNull());
    EXPECT_TRUE(form->Out->TextString().contains("second"));
}

}  // namespace
}  // namespace korvane::shell

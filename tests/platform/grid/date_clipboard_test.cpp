// date_clipboard_test.cpp: dates copied from the grid as another program reads them: the grid on
// an X display of its own (Xvfb), the clipboard read by xclip, and its text read by LibreOffice
// in a month-first locale. Every process the test starts is ended before it returns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QXmlStreamReader>
#include <memory>

#include "platform/grid/cell_clip.h"
#include "platform/grid/date_cells.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/office_suite.h"

namespace {

using namespace korvane::platform::grid;

// Ends a started program when it goes out of scope, whatever the test's outcome.
struct EndedProcess {
    QProcess process;
    ~EndedProcess() {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
};

// What xclip reads of the clipboard as the given target; the application answers the request
// from its event loop meanwhile.
QByteArray ReadClipboardWithXclip(const QString& target) {
    EndedProcess xclip;
    xclip.process.start(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"),
                         QStringLiteral("clipboard"), QStringLiteral("-t"), target});
    QElapsedTimer clock;
    clock.start();
    while (!xclip.process.waitForFinished(5) && clock.elapsed() < 20000)
        QCoreApplication::processEvents();
    return xclip.process.readAllStandardOutput();
}

// The office value of each cell of a flat spreadsheet document, row by row: a date as
// "date 2024-03-05", a number as "float 1.5".
std::vector<QStringList> OfficeCellValues(const QString& path) {
    std::vector<QStringList> rows;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return rows;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("table-row")) rows.emplace_back();
        if (xml.name() != QLatin1String("table-cell") || rows.empty()) continue;
        const QXmlStreamAttributes a = xml.attributes();
        const QString type = a.value(QLatin1String("office:value-type")).toString();
        if (type.isEmpty()) continue;
        const QString value = type == QLatin1String("date")
                                  ? a.value(QLatin1String("office:date-value")).toString()
                                  : a.value(QLatin1String("office:value")).toString();
        rows.back() << type + u' ' + value;
    }
    return rows;
}

TEST(DateClipboard, ACopiedDateReadsBackInTheOfficeSuiteAsTheSameDate) {
    const std::string missing = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("Xvfb"), QStringLiteral("xclip"), QStringLiteral("soffice")});
    if (!missing.empty()) GTEST_SKIP() << missing;

    // An X server of the test's own; -displayfd writes the number of the free display it chose.
    EndedProcess server;
    server.process.setStandardInputFile(QProcess::nullDevice());
    server.process.setStandardErrorFile(QProcess::nullDevice());
    server.process.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
         QStringLiteral("tcp")});
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < 30000 &&
           server.process.state() != QProcess::NotRunning) {
        server.process.waitForReadyRead(100);
        number += server.process.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb did not start";
    qputenv("DISPLAY", ":" + number.trimmed());

    QByteArray text;
    QList<QByteArray> targets;
    {
        // The application leaves the display before the server is ended.
        int argc = 3;
        char name[] = "korvane_date_clipboard", option[] = "-platform", platform[] = "xcb";
        char* argv[] = {name, option, platform, nullptr};
        QApplication application(argc, argv);
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        Workbook book;
        GridWidget grid(&book);
        // 5 March 2024 shown day first, the same with its time, and a plain number.
        book.setNumberFormat(CellRange{1, 1, 1, 1}, QStringLiteral("dd/mm/yyyy"));
        book.setNumber(1, 1, dateSerial(QDate(2024, 3, 5)));
        book.setNumberFormat(CellRange{1, 2, 1, 2}, QStringLiteral("dd/mm/yyyy hh:mm"));
        book.setNumber(1, 2, dateSerial(QDate(2024, 3, 5), QTime(8, 30)));
        book.setNumber(1, 3, 1.5);
        ASSERT_EQ(book.formattedText(1, 1), QStringLiteral("05/03/2024"));
        book.setSelection(1, 1, 1, 3);
        grid.copy();
        clock.restart();
        while (!QGuiApplication::clipboard()->ownsClipboard() && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        targets = ReadClipboardWithXclip(QStringLiteral("TARGETS")).split('\n');
        text = ReadClipboardWithXclip(QStringLiteral("UTF8_STRING"));
    }
    server.process.terminate();
    EXPECT_TRUE(server.process.waitForFinished(10000));

    // The cells for the program's own paste beside the text for the others.
    EXPECT_TRUE(targets.contains(kCellClipMimeType)) << targets.join(' ').toStdString();
    EXPECT_TRUE(targets.contains("text/plain")) << targets.join(' ').toStdString();
    EXPECT_EQ(text, "2024-03-05\t2024-03-05 08:30:00\t1.5\r\n");

    // The office suite runs here without a display of its own, so it is handed the clipboard's
    // text as its paste of text reads it: a text import in a month-first locale (en-US) that
    // recognises dates. The second line is the date as the cell shows it, which it reads as
    // 3 May: the form that went to the clipboard before.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copied = QDir(folder.path()).filePath(QStringLiteral("copied.txt"));
    QFile file(copied);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text + "05/03/2024\r\n");
    file.close();
    const auto run = korvane::testing::ConvertWithOffice(
        {copied}, QStringLiteral("fods"), folder.path(), 180000,
        {QStringLiteral("--infilter=Text - txt - csv (StarCalc):9,34,76,1,,1033,false,true")});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const std::vector<QStringList> rows =
        OfficeCellValues(QDir(folder.path()).filePath(QStringLiteral("copied.fods")));
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"date 2024-03-05", "date 2024-03-05T08:30:00", "float 1.5"}));
    EXPECT_EQ(rows[1], (QStringList{"date 2024-05-03"}));
}

}  // namespace

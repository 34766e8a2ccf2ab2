// office_interchange_test.cpp: a saved report opens in an office suite that reads RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/metafile/wmf_recorder.h"
#include "reporteditor/rich_text_editor.h"
#include "tests/support/office_suite.h"

namespace korvane::reporteditor {
namespace {

TEST(OfficeInterchange, SavedReportWithTableAndGraphConvertsToPdf) {
    const std::string missing = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("soffice"), QStringLiteral("pdftotext")});
    // Both programs are needed, soffice to convert and pdftotext to read the result, so without
    // them the test is skipped and doesn't fail.
    if (!missing.empty()) GTEST_SKIP() << missing;
    QTemporaryDir dir;
    platform::metafile::WmfRecorder rec(1000, 750);
    rec.rectangle(10, 10, 990, 740);
    QFile wmf(dir.filePath(QStringLiteral("graph.wmf")));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write(platform::metafile::placeableMetafile(rec.bytes(), 0, 0, 1000, 750, 210));
    // Closing writes out what is still buffered; the editor opens the file by its name further
    // down and needs it complete.
    wmf.close();

    RichTextEditor ed;
    QString none, name = wmf.fileName();
    // A hidden help marker, a heading and a table row of two cells. The paragraphs after the row
    // end the table, so the picture added later falls outside it.
    QString fragment = QStringLiteral(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20\\v/h/7/\\v0 Kaplan survival summary\\par "
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Treated\\cell 48\\cell\\row\\pard\\par \\par "
        "}");
    ed.CursorEnd();
    ed.InsertStringRTF(fragment, none);
    // Text and pictures go in at the caret, so it is moved to the end again to put the graph after
    // the table.
    ed.CursorEnd();
    ASSERT_GT(ed.InsertPictureFile(name, none), 0);
    QString report = dir.filePath(QStringLiteral("report.rtf"));
    // The two calls report success differently: inserting a picture gives a number above 0, saving
    // gives 0.
    ASSERT_EQ(ed.SaveFileRTF(report), 0);

    const auto run =
        korvane::testing::ConvertWithOffice({report}, QStringLiteral("pdf"), dir.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << run.output.toStdString();
    QProcess text;
    // The "-" makes pdftotext write to standard output, where the test reads it.
    text.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
               {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    // The heading and both cells must come through as text, which shows that the suite read past
    // the hidden marker and through the table.
    EXPECT_TRUE(out.contains(QStringLiteral("Kaplan survival summary"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Treated")));
    EXPECT_TRUE(out.contains(QStringLiteral("48")));
}

}  // namespace
}  // namespace korvane::reporteditor

// graph_report_test.cpp: a graph sent to a report shows there and survives saving and
// reading back the report's RTF; the saved report opens in an office suite when one is
// installed.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>  // qt_test_app.h needs the complete type

#include "graph_test_support.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_drawing.h"
#include "graphics/graph_to_report.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "report/graph_picture.h"
#include "reporteditor/rich_text_editor.h"
#include "tests/qt_test_app.h"
#include "tests/support/office_suite.h"

namespace korvane::graphics {
namespace {

using reporteditor::RichTextEditor;
using testing::GraphTest;

// The report side as the program wires it: a new report when none is open, the graph
// appended as a placeable metafile picture, three line breaks and the hidden help marker.
struct EditorSink : GraphReportSink {
    std::unique_ptr<RichTextEditor> editor;
    int32_t helpContext = 0;
    bool ChooseReportWindow() override {
        if (!editor) editor = std::make_unique<RichTextEditor>();
        return true;
    }
    void SetReportHelpContext(int32_t c) override { helpContext = c; }
    QString InsertGraphInReport(bool withMarker) override {
        const GraphState& g = Graph();
        if (!report::WritePlaceableMetafile(g.CanvasWidth, g.CanvasHeight))
            return QStringLiteral("cannot write the picture");
        QString none;
        QString picture = QStringLiteral("{\\rtf1 ") + report::MetafileToRtfPicture() +
                          QStringLiteral("\\par \\par \\par }");
        editor->CursorEnd();
        if (editor->InsertStringRTF(picture, none) < 0) return QStringLiteral("picture refused");
        if (withMarker) {
            QString marker = report::HelpMarkerText(helpContext), lf;
            editor->CursorEnd();
            editor->InsertStringHidden(marker, lf);
        }
        return {};
    }
};

std::vector<platform::richtext::RtfPicture> picturesOf(const QTextDocument& doc) {
    std::vector<platform::richtext::RtfPicture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            platform::richtext::RtfPicture p;
            if (platform::richtext::pictureOf(it.fragment().charFormat(), &p)) out.push_back(p);
        }
    return out;
}

class GraphReportTest : public GraphTest {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        GraphTest::SetUp();
        SetGraphCanvasFactory({});
        SetGraphReportSink(&sink);
        ASSERT_TRUE(testing::DrawAxesOnlyGraph());
    }
    void TearDown() override {
        SetGraphReportSink(nullptr);
        GraphTest::TearDown();
    }
    QString saveReport() {
        QString path = dir.filePath(QStringLiteral("report.rtf"));
        EXPECT_EQ(sink.editor->SaveFileRTF(path), 0);
        return path;
    }
    EditorSink sink;
    QTemporaryDir dir;
};

TEST_F(GraphReportTest, GraphShowsInTheReportAndSurvivesSaveAndReload) {
    // The report builds its picture from the file the kit draws into.
    EXPECT_EQ(GraphMetafilePath(), report::TempMetafilePath());
    SendGraphToReport(2104);
    ASSERT_TRUE(sink.editor);
    QString path = saveReport();
    RichTextEditor reread;
    ASSERT_EQ(reread.OpenFileRTF(path), 0);
    QTextDocument* doc = reread.RTFObj()->document();
    const auto pictures = picturesOf(*doc);
    ASSERT_EQ(pictures.size(), 1u);
    const auto picture = platform::metafile::WmfPicture::fromBytes(pictures[0].data);
    ASSERT_TRUE(picture.isValid()) << picture.error().toStdString();
    // The title of the graph is still at its place in the picture read back.
    bool title = false;
    for (const auto& p : picture.primitives())
        if (p.kind == WmfPrimitive::Kind::Text && p.text == QStringLiteral("Weight by age"))
            title = p.points[0] == QPoint(600, 800 - 780);
    EXPECT_TRUE(title);
    EXPECT_TRUE(reread.TextString().contains(QStringLiteral("/h/2104/")));

    // It shows: drawn to an image, the document has the X axis as one unbroken line (the
    // picture is scaled down, so the thin line is grey rather than black).
    doc->setTextWidth(900);
    QImage image(doc->size().toSize().expandedTo(QSize(100, 100)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        doc->drawContents(&painter);
    }
    image.save(QDir::tempPath() + QStringLiteral("/graphkit_report.png"));
    int longestRun = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 200 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, 300);
}

TEST_F(GraphReportTest, SavedReportOpensInAnOfficeSuite) {
    const std::string missing = korvane::testing::MissingOfficePrograms(
        {QStringLiteral("soffice"), QStringLiteral("pdftoppm")});
    if (!missing.empty()) GTEST_SKIP() << missing;
    SendGraphToReport(7);
    const QString path = saveReport();
    // The office suite without its GUI has no picture export: print to PDF, then render the
    // page.
    const auto run = korvane::testing::ConvertWithOffice({path}, QStringLiteral("pdf"), dir.path());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << run.output.toStdString();
    QProcess render;
    render.start(
        QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull()) << render.readAllStandardError().toStdString();
    // The axes are long dark lines that no text makes.
    int longestRun = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 160 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, page.width() / 5);
}

}  // namespace
}  // namespace korvane::graphics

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
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) GTEST_SKIP() << "soffice is not installed: the office check is skipped";
    SendGraphToReport(7);
    const QString path = saveReport();
    QProcess office;
    office.start(soffice, {QStringLiteral("-env:UserInstallation=file://") +
                               dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("png"), QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(office.waitForFinished(180000));
    QImage page(dir.filePath(QStringLiteral("report.png")));
    ASSERT_FALSE(page.isNull()) << office.readAllStandardError().toStdString();
    // The axes are long dark lines that no text makes.
    int longestRun = 0;
    for (int y = 0; y < page.height(); ++y) {
        int run = 0;
        for (int x = 0; x < page.width(); ++x) {
            run = qGray(page.pixel(x, y)) < 100 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, page.width() / 5);
}

}  // namespace
}  // namespace korvane::graphics

// report_window_graph_test.cpp: a graph sent to the program's report windows: a new report
// when none is open, the picture with the command's help marker, and the report saved and
// read back with the picture intact.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_state.h"
#include "graphics/report_graph_sink.h"
#include "graphics/text_metrics.h"
#include "platform/metafile/wmf_player.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "report/report_table.h"
#include "tests/graphics/graph_test_support.h"
#include "tests/report/window/report_window_fixture.h"

namespace korvane::graphics {
namespace {

// Pictures are counted by object replacement characters, not by fragments, because Qt joins
// neighbouring characters of one format into a single fragment. Two identical pictures side by
// side form one fragment of two such characters and give two entries here.
std::vector<platform::richtext::RtfPicture> picturesInText(const QTextDocument& doc) {
    std::vector<platform::richtext::RtfPicture> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            platform::richtext::RtfPicture p;
            if (platform::richtext::pictureOf(it.fragment().charFormat(), &p))
                for (const QChar ch : it.fragment().text())
                    if (ch == QChar::ObjectReplacementCharacter) out.push_back(p);
        }
    return out;
}

// Joins the report window fixture to the graph state, so that SendGraphToReport has both a graph
// to send and a sink to receive it.
class ReportWindowGraphTest : public report::testing::ReportWindowTest {
protected:
    // The metrics and the sink are put in place before the graph is drawn, and the graph state is
    // reset before either, so nothing left by an earlier test reaches the drawing.
    void SetUp() override {
        ReportWindowTest::SetUp();
        ResetGraphState();
        SetMeasuringSurface(std::make_unique<FixedTextMetrics>());
        SetGraphReportSink(&sink);
        ASSERT_TRUE(testing::DrawAxesOnlyGraph());
    }
    // The sink registered in SetUp is a member of this fixture, so its pointer has to be withdrawn
    // before the fixture is destroyed.
    void TearDown() override {
        SetGraphReportSink(nullptr);
        SetMeasuringSurface(nullptr);
        ResetGraphState();
        ReportWindowTest::TearDown();
    }
    ReportWindowGraphSink sink;
};

TEST_F(ReportWindowGraphTest, NewReportReceivesTheGraphAndKeepsItThroughSaveAndReload) {
    // No report has been opened at this point, so the count of 1 below can only come from the send
    // itself.
    SendGraphToReport(2104);
    ASSERT_EQ(report::reportTable().OpenReportCount, 1);
    reporteditor::RichTextEditor* editor = report::CurrentReportEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->TextString().contains(QStringLiteral("/h/2104/")));
    ASSERT_EQ(picturesInText(*editor->RTFObj()->document()).size(), 1u);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("report.rtf"));
    ASSERT_EQ(editor->SaveFileRTF(path), 0);
    // A second editor reads the file, so the picture it finds comes from disk and not from the
    // first editor's document.
    reporteditor::RichTextEditor reread;
    ASSERT_EQ(reread.OpenFileRTF(path), 0);
    const auto pictures = picturesInText(*reread.RTFObj()->document());
    ASSERT_EQ(pictures.size(), 1u);
    QFile tmp(GraphMetafilePath());
    ASSERT_TRUE(tmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(pictures[0].data, tmp.readAll());  // the metafile comes back unchanged
    const auto picture = platform::metafile::WmfPicture::fromBytes(pictures[0].data);
    ASSERT_TRUE(picture.isValid());
}

TEST_F(ReportWindowGraphTest, CancellingTheChoiceInsertsNothing) {
    NewReport();
    reporteditor::RichTextEditor* editor = report::CurrentReportEditor();
    ASSERT_NE(editor, nullptr);
    // No answer has been queued in the chooser, which stands for a cancel; the open report must
    // stay without a picture.
    SendGraphToReport(7);  // the chooser is shown and cancelled
    ASSERT_EQ(chooser->shown.size(), 1u);
    EXPECT_TRUE(picturesInText(*editor->RTFObj()->document()).empty());
}

TEST_F(ReportWindowGraphTest, MarkerCarriesTheCommandsContextNotTheReportsEarlierOne) {
    NewReport();
    reporteditor::RichTextEditor* editor = report::CurrentReportEditor();
    ASSERT_NE(editor, nullptr);
    // The report gets a context of its own, 11, that differs from the command's 2204. A marker
    // built from the report's property would then show up as /h/11/.
    editor->setProperty("HelpContextID", 11);
    chooser->answers = {QStringLiteral("Report 1")};
    SendGraphToReport(2204);
    ASSERT_EQ(chooser->shown.size(), 1u);
    EXPECT_TRUE(editor->TextString().contains(QStringLiteral("/h/2204/")));
    EXPECT_FALSE(editor->TextString().contains(QStringLiteral("/h/11/")));
}

}  // namespace
}  // namespace korvane::graphics

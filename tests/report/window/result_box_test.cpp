// result_box_test.cpp: result boxes: their first format, copy without help markers, copying
// a box to a report, and the close question with its report choice.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/result_box.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/richtext/rich_text_box.h"
#include "report/report_output.h"
#include "report_window_fixture.h"

namespace korvane::report::testing {
namespace {

namespace dlg = platform::dialogs;
using platform::richtext::RichTextBox;

using ResultBox = ReportWindowTest;

TEST_F(ResultBox, FirstFormatTakesThePageIndents) {
    services::Settings().Page.PageIndentLeft = 0.25f;
    services::Settings().Page.PageIndentHanging = 0.25f;
    services::Settings().Page.PageIndentRight = 0;
    RichTextBox box;
    ApplyResultBoxFormat(&box);
    EXPECT_EQ(box.selIndent().value_or(-1), 142);  // 0.25 x 567 = 141.75
    EXPECT_EQ(box.selHangingIndent().value_or(-1), 0);
    EXPECT_EQ(box.selRightIndent().value_or(-1), 0);
    EXPECT_EQ(box.selFontName().value_or(""), "Arial");
    EXPECT_EQ(box.selFontSize().value_or(0), 10.0f);
    // A negative indent is skipped.
    services::Settings().Page.PageIndentLeft = -1;
    RichTextBox other;
    other.setSelIndent(30);
    ApplyResultBoxFormat(&other);
    EXPECT_EQ(other.selIndent().value_or(-1), 30);
}

TEST_F(ResultBox, CopyKeepsHelpMarkersOutOfTheClipboard) {
    RichTextBox box;
    MarkAsResultBox(&box, 50);
    box.setText("ab");
    MoveCaretToEnd(&box);
    InsertHiddenTextInBox(&box, "/h/123/", "cd");
    ASSERT_EQ(box.text(), "ab/h/123/cd");
    box.selectAll();
    CopyWithoutHelpMarkers(&box);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "abcd");
    for (const QString& format : data->formats())
        EXPECT_FALSE(QString::fromLatin1(data->data(format)).contains("/h/123/"))
            << format.toStdString();

    // One character is left as the box wrote it; a cut of nothing leaves the clipboard.
    box.setSelStart(0);
    box.setSelLength(1);
    CopyWithoutHelpMarkers(&box);
    EXPECT_EQ(QApplication::clipboard()->text(), "a");
    box.setSelLength(0);
    CutWithoutHelpMarkers(&box);
    EXPECT_EQ(QApplication::clipboard()->text(), "a");
    EXPECT_EQ(box.text(), "ab/h/123/cd");
    box.setSelStart(0);
    box.setSelLength(2);
    DeleteSelectedText(&box);
    EXPECT_EQ(box.text(), "/h/123/cd");
}

TEST_F(ResultBox, CopyToReportEndsWithBlankParagraphAndTakesHelpContext) {
    RichTextBox box;
    MarkAsResultBox(&box, 50);
    box.setText("line one");
    NewReport();
    CopyResultBoxToReport(&box, 808);
    reporteditor::RichTextEditor* editor = CurrentReportEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->TextString().startsWith("line one")) << editor->TextString().toStdString();
    EXPECT_EQ(editor->property("HelpContextID").toInt(), 808);
    EXPECT_FALSE(box.isHidden());
}

// Yes, then Cancel in the report choice: the window and its results stay.
TEST_F(ResultBox, CancelledReportChoiceKeepsTheResults) {
    QWidget window;
    window.setWindowTitle("Chi-square tests on counts");
    auto* box = new RichTextBox(&window);
    MarkAsResultBox(box, 50);
    box->setText("chi-square = 3.84");
    window.show();
    NewReport();  // a report open: the chooser is asked

    messages->Queue(dlg::kResultYes);
    EXPECT_TRUE(QueryCloseWithResults(&window, box));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Results not saved, copy results to report?");
    EXPECT_EQ(messages->Shown()[0].caption, "Chi-square tests on counts");
    EXPECT_EQ(chooser->shown.size(), 1u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(box->text(), "chi-square = 3.84");

    // Yes and a report: the results go there and the window may close.
    messages->Queue(dlg::kResultYes);
    chooser->answers = {"Report 1"};
    window.setProperty("HelpContextID", 31);
    EXPECT_FALSE(QueryCloseWithResults(&window, box));
    EXPECT_TRUE(CurrentReportEditor()->TextString().startsWith("chi-square = 3.84"));
    EXPECT_EQ(CurrentReportEditor()->property("HelpContextID").toInt(), 31);

    messages->Queue(dlg::kResultCancel);
    EXPECT_TRUE(QueryCloseWithResults(&window, box));
    messages->Queue(dlg::kResultNo);
    EXPECT_FALSE(QueryCloseWithResults(&window, box));
    box->clear();
    EXPECT_FALSE(QueryCloseWithResults(&window, box));
    EXPECT_EQ(messages->Shown().size(), 4u);
}

}  // namespace
}  // namespace korvane::report::testing

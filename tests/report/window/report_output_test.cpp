// report_output_test.cpp: choosing the output report, a fragment and a graph appended to a
// new report, the chooser's rows and answers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_output.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "report/graph_picture.h"
#include "report/report_text.h"
#include "report/result_box.h"
#include "report_window_fixture.h"

namespace korvane::report::testing {
namespace {

using platform::richtext::RichTextBox;

void WriteTemplate(const QTemporaryDir& dir, const char* name, const QByteArray& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// The metafile pictures of a document, in order.
std::vector<platform::richtext::RtfPicture> Pictures(const QTextDocument* doc) {
    std::vector<platform::richtext::RtfPicture> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            platform::richtext::RtfPicture p;
            if (platform::richtext::pictureOf(it.fragment().charFormat(), &p))
                for (const QChar ch : it.fragment().text())
                    if (ch == QChar::ObjectReplacementCharacter) out.push_back(p);
        }
    return out;
}

void WriteGraph() {
    platform::metafile::WmfRecorder rec(1000, 750);
    rec.rectangle(10, 10, 990, 740);
    rec.drawLine(0, 0, 1000, 750);
    QFile f(TempMetafilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rec.bytes());
}

using ReportOutput = ReportWindowTest;

TEST_F(ReportOutput, NoReportOpenMakesOneWithoutAsking) {
    ASSERT_TRUE(ChooseReportWindow());
    EXPECT_TRUE(chooser->shown.empty());
    EXPECT_EQ(reportTable().OpenReportCount, 1);
    ReportForm* f = reportTable().currentReport();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "Report 1");
    EXPECT_EQ(reportOutputState().OutputReportCaption, "Report 1");
    EXPECT_EQ(reportOutputState().CurrentEditorHandle, f->Out->hWnd());
}

TEST_F(ReportOutput, WhenTheChooserIsShown) {
    ReportForm* first = NewReport();
    ASSERT_NE(first, nullptr);
    // A report current and no question: that report, no chooser.
    ASSERT_TRUE(ChooseReportWindow(false));
    EXPECT_TRUE(chooser->shown.empty());
    // The same with a workbook current shows the chooser; cancelling gives false.
    worksheet::workbookTable().CurrentWindowKind = 0;
    EXPECT_FALSE(ChooseReportWindow(false));
    ASSERT_EQ(chooser->shown.size(), 1u);
    EXPECT_EQ(chooser->shown[0].caption, "Select report for output");
    EXPECT_EQ(chooser->shown[0].label, "Output destination:");
    // newReport counts only without the question.
    chooser->answers = {"New Report"};
    ASSERT_TRUE(ChooseReportWindow(true, true));
    EXPECT_EQ(chooser->shown.size(), 2u);
    EXPECT_EQ(reportTable().OpenReportCount, 2);
    EXPECT_EQ(reportTable().currentReport()->Caption(), "Report 2");
    // Choosing the first report makes it current.
    chooser->answers = {"Report 1"};
    ASSERT_TRUE(ChooseReportWindow());
    EXPECT_EQ(reportTable().currentReport(), first);
    EXPECT_EQ(reportOutputState().OutputReportCaption, "Report 1");
    // Without the question and with newReport: a new one, no chooser.
    ASSERT_TRUE(ChooseReportWindow(false, true));
    EXPECT_EQ(chooser->shown.size(), 3u);
    EXPECT_EQ(reportTable().OpenReportCount, 3);
    // A locked choice keeps the current report.
    reportOutputState().ReportChoiceLocked = true;
    worksheet::workbookTable().CurrentWindowKind = 0;
    EXPECT_TRUE(ChooseReportWindow());
    EXPECT_EQ(chooser->shown.size(), 3u);
}

TEST_F(ReportOutput, ChooserRowsAndPreselection) {
    NewReport();
    NewReport();
    ReportForm* third = NewReport();
    reportTable().form(1)->Unload();  // slot 1 closed
    ListRequest r = ReportChoiceList();
    ASSERT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(r.rows[0].text, "Report 1");
    EXPECT_EQ(r.rows[0].item, 0);
    EXPECT_EQ(r.rows[1].text, "Report 3");
    EXPECT_EQ(r.rows[1].item, 2);
    EXPECT_EQ(r.rows[2].text, "New Report");
    EXPECT_EQ(r.rows[2].item, -1);
    // Without a last caption, the current report's row.
    EXPECT_EQ(r.preselected, 1);
    reportOutputState().OutputReportCaption = "report 3";
    worksheet::workbookTable().CurrentWindowIndex = 0;
    EXPECT_EQ(ReportChoiceList().preselected, 1);
    reportOutputState().OutputReportCaption = "Report 2";  // closed
    EXPECT_EQ(ReportChoiceList().preselected, 2);

    chooser->answers = {"Report 3"};
    EXPECT_EQ(ChooseFromList(ReportChoiceList()), "2");
    EXPECT_EQ(ChooseFromList(ReportChoiceList()), "-2");  // cancel
    (void)third;

    const ListRequest files = FileTypeList();
    EXPECT_EQ(files.caption, "Select file type");
    EXPECT_EQ(files.label, "Valid file formats:");
    ASSERT_EQ(files.rows.size(), 7u);
    chooser->answers = {"Rich Text Report", "Plain (ASCII) Text Report", "Korvane Workbook"};
    EXPECT_EQ(ChooseFromList(files), "5");
    EXPECT_EQ(ChooseFromList(files), "6");
    EXPECT_EQ(ChooseFromList(files), "0");
}

TEST_F(ReportOutput, FragmentAppendedToNewReportWithHiddenHelpMarker) {
    QTemporaryDir dir;
    WriteTemplate(dir, "section.rtf", "{\\rtf1\\ansi {\\b Mean} = /*mean/\\par/h//}");
    SetTemplateFolder(dir.path());
    ASSERT_TRUE(LoadReportTemplate("section.rtf"));
    ASSERT_TRUE(ChooseReportWindow());
    FillTemplateField("mean", "2.5");
    CloseReportText();
    ReportForm* f = reportTable().currentReport();
    f->Out->setProperty("HelpContextID", 2310);
    FlushReportText(f->Out);
    EXPECT_EQ(reportBuffers().ReportOutputBuffer,
              "{\\rtf1\\ansi {\\b Mean} = 2.5\\par\\v/h/2310/\\v0\\par \\par }");
    const QString text = f->Out->TextString();
    EXPECT_TRUE(text.startsWith("Mean = 2.5")) << text.toStdString();
    EXPECT_TRUE(text.contains("/h/2310/"));
    EXPECT_TRUE(f->Out->RTFString().contains("\\v")) << "the marker is hidden text";
    EXPECT_TRUE(HasUnsavedResults(f->Out));
}

TEST_F(ReportOutput, GraphAppendedToNewReport) {
    WriteGraph();
    ReportForm* f = NewReport();
    f->Out->setProperty("HelpContextID", 77);
    InsertGraphInReport(f->Out, true, 1000, 750);
    const auto pictures = Pictures(f->Out->RTFObj()->document());
    ASSERT_EQ(pictures.size(), 1u);
    QFile tmp(TempMetafilePath());
    ASSERT_TRUE(tmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(pictures[0].data, tmp.readAll());  // the picture keeps the metafile unchanged
    EXPECT_EQ(pictures[0].picw, 12095);
    EXPECT_EQ(pictures[0].pich, 9071);
    EXPECT_TRUE(f->Out->TextString().contains("/h/77/"));
    // The marker is written with the report, so it survives saving and reopening.
    EXPECT_TRUE(f->Out->RTFString().contains("/h/77/")) << f->Out->RTFString().toStdString();

    // Without the marker the line breaks still follow.
    const int before = f->Out->TextString().count('\r');
    InsertGraphInReport(f->Out, false, 1000, 750);
    EXPECT_EQ(Pictures(f->Out->RTFObj()->document()).size(), 2u);
    EXPECT_EQ(f->Out->TextString().count("/h/"), 1);
    EXPECT_GE(f->Out->TextString().count('\r') - before, 3);
}

TEST_F(ReportOutput, FragmentAndGraphInAResultBox) {
    RichTextBox box;
    box.setProperty("Tag", "rtf");
    box.setProperty("HelpContextID", 12);
    EXPECT_TRUE(IsResultBox(&box));
    EXPECT_FALSE(HasUnsavedResults(&box));
    MoveCaretToEnd(&box);
    EXPECT_EQ(box.selStart(), 0);
    reportBuffers().ReportOutputBuffer = "{\\rtf1 Result/h// }";
    FlushReportText(&box);
    EXPECT_TRUE(box.text().startsWith("Result/h/12/")) << box.text().toStdString();
    EXPECT_TRUE(HasUnsavedResults(&box));
    WriteGraph();
    InsertGraphInReport(&box, true, 1000, 750);
    EXPECT_EQ(Pictures(box.document()).size(), 1u);
    EXPECT_EQ(box.text().count("/h/12/"), 2);
}

TEST_F(ReportOutput, PlainTextToTheChosenReport) {
    AppendTextToChosenReport("{\\b not rtf}");
    ReportForm* f = reportTable().currentReport();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Out->TextString().contains("{\\b not rtf}"));
}

// A result after text the user typed at the end of the report starts a paragraph of its own;
// after an empty paragraph it adds none.
TEST_F(ReportOutput, AResultStartsItsOwnParagraphAfterTheUsersText) {
    // How the second result arrives: an analysis's fragment, a graph, or the result box of an
    // analysis window copied into the report as the window closes.
    enum class Result { Fragment, Graph, ResultBox };
    struct Case {
        const char* typed;
        Result result;
        const char* expected;  // the report's text from its second result on
    };
    const Case cases[] = {
        {"note added", Result::Fragment, "note added\rMann-Whitney U test\r"},
        {"note added", Result::Graph, "note added\r\xEF\xBF\xBC"},
        {"note added", Result::ResultBox, "note added\rRandom order of a series\r"},
        {"", Result::Fragment, "Mann-Whitney U test\r"},
        {"", Result::Graph, "\xEF\xBF\xBC"},
        {"", Result::ResultBox, "Random order of a series\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " then result kind " +
                     std::to_string(static_cast<int>(c.result)));
        ReportForm* f = NewReport();
        f->show();
        reportBuffers().ReportOutputBuffer = "{\\rtf1\\ansi First result\\par/h//}";
        FlushReportText(f->Out);
        RichTextBox* box = f->Out->RTFObj();
        const int32_t firstEnd = box->textLength();
        // The user clicks at the end and types.
        f->Out->CursorEnd();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.result == Result::Graph) {
            WriteGraph();
            InsertGraphInReport(f->Out, false, 1000, 750);
        } else if (c.result == Result::Fragment) {
            reportBuffers().ReportOutputBuffer =
                "{\\rtf1\\ansi {\\b Mann-Whitney U test}\\par/h//}";
            FlushReportText(f->Out);
        } else {
            RichTextBox results;
            MarkAsResultBox(&results, 5);
            ApplyResultBoxFormat(&results);
            reportBuffers().ReportOutputBuffer =
                "{\\rtf1\\ansi {\\b Random order of a series}\\par/h//}";
            FlushReportText(&results);
            CopyResultBoxToReport(&results, 5);
        }
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_TRUE(box->text().mid(firstEnd).startsWith(expected))
            << box->text().mid(firstEnd).toStdString();
        // Saved and read again, the result keeps its paragraph.
        QTemporaryDir dir;
        QString file = dir.filePath(QStringLiteral("r.rtf"));
        ASSERT_EQ(f->Out->SaveFileRTF(file), 0);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        RichTextBox reread;
        reread.setTextRtf(saved.readAll());
        EXPECT_TRUE(reread.text().mid(firstEnd).startsWith(expected))
            << reread.text().mid(firstEnd).toStdString();
        f->Unload();
        delete f;
    }
}

// A table written into a report: read and fitted to the page in one edit, it is what a read
// followed by a fit of its own makes, laid out as a fresh layout lays it out; one Undo takes
// the whole result back. Into a result box whose scroll bar is up, the same.
TEST_F(ReportOutput, ATableReadAndFittedInOneEditIsWhatAReadThenAFitMake) {
    // Labels wider than the template's first column, and a heading wide enough to break at
    // the page: the fit moves the stops and breaks cells.
    QByteArray rows;
    for (int i = 0; i < 60; ++i)
        rows += "Group " + QByteArray::number(i) + " against the pooled remainder of the sample" +
                "\\tab " + QByteArray::number(1.25 * i) + "\\tab 0.00" + QByteArray::number(i) +
                "\\par ";
    const QString fragment = QString::fromLatin1(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 \\pard\\tx1400\\tx2800 Comparison of "
        "the groups two at a time\\tab Mean difference of the ranks\\tab Adjusted P value "
        "(Dwass-Steel-Critchlow-Fligner)\\par " +
        rows + "}");
    // What a read and then a fit, each an edit of its own, make of the fragment at `from`.
    const auto readThenFit = [&](QWidget* target, RichTextBox* box, int from) {
        QString rtf = FinishReportFragment(fragment, target->property("HelpContextID").toInt());
        if (auto* editor = qobject_cast<reporteditor::RichTextEditor*>(target)) {
            QString none;
            editor->InsertStringRTF(rtf, none);
        } else {
            InsertRtfAtSelection(box, rtf);
        }
        FitReportTables(box, from);
    };
    const auto laidOutAfresh = [](const QTextDocument* doc) {
        std::unique_ptr<QTextDocument> fresh(doc->clone());
        return fresh->documentLayout()->documentSize();
    };

    ReportForm* expected = NewReport();
    expected->show();
    expected->Out->CursorEnd();
    readThenFit(expected->Out, expected->Out->RTFObj(), 0);
    ReportForm* f = NewReport();
    f->show();
    f->Out->CursorEnd();
    RichTextBox* box = f->Out->RTFObj();
    reportBuffers().ReportOutputBuffer = fragment;
    FlushReportText(f->Out);
    EXPECT_EQ(f->Out->RTFString(), expected->Out->RTFString());
    EXPECT_TRUE(box->text().contains("Adjusted P value"));
    EXPECT_EQ(box->document()->documentLayout()->documentSize(), laidOutAfresh(box->document()));
    EXPECT_TRUE(box->verticalScrollBar()->isVisible()) << "the text needs the bar";
    box->document()->undo();
    EXPECT_EQ(box->text(), QString()) << "one Undo takes the whole result back";

    // A result box that wraps at its window, its bar already up.
    QWidget window;
    window.resize(700, 300);
    auto* results = new RichTextBox(&window);
    results->resize(700, 300);
    MarkAsResultBox(results, 5);
    ApplyResultBoxFormat(results);
    window.show();
    reportBuffers().ReportOutputBuffer = fragment;
    FlushReportText(results);
    ASSERT_TRUE(results->verticalScrollBar()->isVisible());
    RichTextBox twoSteps(&window);
    twoSteps.resize(700, 300);
    MarkAsResultBox(&twoSteps, 5);
    ApplyResultBoxFormat(&twoSteps);
    twoSteps.show();
    reportBuffers().ReportOutputBuffer = fragment;
    FlushReportText(&twoSteps);
    ASSERT_TRUE(twoSteps.verticalScrollBar()->isVisible());
    // The second table: read and fitted in one edit into the box whose bar is up, against a
    // read and a fit of their own.
    reportBuffers().ReportOutputBuffer = fragment;
    FlushReportText(results);
    MoveCaretToEnd(&twoSteps);
    StartResultParagraph(&twoSteps);
    readThenFit(&twoSteps, &twoSteps, twoSteps.textCursor().position());
    EXPECT_EQ(QString::fromLatin1(platform::richtext::writeRtf(*results->document())),
              QString::fromLatin1(platform::richtext::writeRtf(*twoSteps.document())));
    EXPECT_EQ(results->document()->documentLayout()->documentSize(),
              laidOutAfresh(results->document()));
}

// A result too tall to lay out, read into a report in the edit that would fit it: refused
// whole, said once, the report as it was and its Undo still its own.
TEST_F(ReportOutput, AResultTooTallToLayOutLeavesTheReportAsItWas) {
    ReportForm* f = NewReport();
    f->show();
    reportBuffers().ReportOutputBuffer =
        "{\\rtf1\\ansi \\pard\\tx1400 Group\\tab Mean\\par A\\tab 1.5\\par }";
    FlushReportText(f->Out);
    const QString before = f->Out->RTFString();
    QString tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs3168 \\pard\\tx1400 ";
    for (int i = 0; i < 4000; ++i) tall += "x\\tab y\\par ";
    tall += "}";
    reportBuffers().ReportOutputBuffer = tall;
    FlushReportText(f->Out);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QString::fromLatin1(platform::richtext::kRtfTooLongMessage));
    EXPECT_EQ(f->Out->RTFString(), before);
    RichTextBox* box = f->Out->RTFObj();
    EXPECT_EQ(box->document()->documentLayout()->documentSize().height(),
              std::unique_ptr<QTextDocument>(box->document()->clone())
                  ->documentLayout()
                  ->documentSize()
                  .height());
    while (box->document()->isUndoAvailable()) box->document()->undo();
    EXPECT_EQ(box->text(), QString());
}

// --- a graph in the report window, as the user selects and copies it -------------------------

class ReportGraph : public ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        form = NewReport();
        ASSERT_NE(form, nullptr);
        form->resize(1000, 800);
        form->show();
        form->Out->setProperty("HelpContextID", 150600);
        WriteGraph();
        InsertGraphInReport(form->Out, true, 1000, 750);
        box = form->Out->RTFObj();
        box->verticalScrollBar()->setValue(0);
        ASSERT_EQ(box->text().left(11),
                  QString(QChar::ObjectReplacementCharacter) + QStringLiteral("/h/150600/"));
    }
    // The width the marker takes on the picture's line, which it follows.
    qreal markerWidth() const {
        const QTextLine line = box->document()->begin().layout()->lineAt(0);
        return line.cursorToX(11) - line.cursorToX(1);
    }
    // The room a drawn marker would take after the picture, on the picture's line.
    QRect markerRect() const {
        const QTextBlock block = box->document()->begin();
        const QTextLine line = block.layout()->lineAt(0);
        const QPointF origin =
            box->document()->documentLayout()->blockBoundingRect(block).topLeft();
        return QRectF(line.cursorToX(1), line.y(), 60, line.height())
            .translated(origin)
            .toRect()
            .adjusted(1, 1, -1, -1);
    }
    // Pixels of the marker's place that are not the page's white.
    int inkOverMarker() {
        const QImage shot = box->viewport()->grab().toImage();
        const QRect r = markerRect() & shot.rect();
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (shot.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
        return ink;
    }
    bool exportEnabled() {
        form->H_Edit->aboutToShow();
        return form->M_ExportPic->isEnabled();
    }

    ReportForm* form = nullptr;
    RichTextBox* box = nullptr;
};

TEST_F(ReportGraph, OneClickSelectsTheGraphAndEnablesExportGraphic) {
    const QPoint onGraph(60, 60);  // the graph starts the report
    EXPECT_FALSE(exportEnabled());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, onGraph);
    EXPECT_EQ(box->selStart(), 0);
    EXPECT_EQ(box->selLength(), 1);
    EXPECT_TRUE(exportEnabled());
    // A click on the text leaves a caret and Export Graphic grey again.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, markerRect().center() + QPoint(200, 0));
    EXPECT_EQ(box->selLength(), 0);
    EXPECT_FALSE(exportEnabled());
    // A double click takes the graph, not the marker word beside it.
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, onGraph);
    EXPECT_EQ(box->selStart(), 0);
    EXPECT_EQ(box->selLength(), 1);
    EXPECT_TRUE(exportEnabled());
    // The marker's first character, as a double click beside the graph selects it, is text,
    // not the graph.
    box->setSelStart(1);
    box->setSelLength(1);
    EXPECT_FALSE(exportEnabled());
}

TEST_F(ReportGraph, TheHelpMarkerStaysInvisibleWhenSelectedAndIsNotCopied) {
    // The marker takes no room beside the graph.
    EXPECT_LT(markerWidth(), 1);
    EXPECT_EQ(inkOverMarker(), 0);
    // Selected alone, the marker's highlight has no width: the line after the graph stays
    // white. (Selected with the lines after it, the line's end is highlighted as any is.)
    box->setSelStart(1);
    box->setSelLength(10);
    EXPECT_EQ(inkOverMarker(), 0);
    QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_EQ(inkOverMarker(), 0);

    box->setSelStart(0);
    box->setSelLength(box->textLength());
    QApplication::clipboard()->clear();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_FALSE(copied->text().contains(QStringLiteral("/h/")));
    const QByteArray rtf = copied->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.contains("\\pict")) << "the graph is copied";
    EXPECT_FALSE(rtf.contains("/h/")) << rtf.left(200).constData();
}

}  // namespace
}  // namespace korvane::report::testing

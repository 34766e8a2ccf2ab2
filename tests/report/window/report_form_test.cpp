// report_form_test.cpp: the report window's save question, its table upkeep, text export,
// the graphic check and the Analysis menu.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include "platform/help/help_service.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "report/graph_picture.h"
#include "report/report_output.h"
#include "report_window_fixture.h"
#include "reporteditor/find_replace.h"
#include "reporteditor/page_setup.h"
#include "reporteditor/paragraph_dialog.h"

namespace korvane::report::testing {
namespace {

namespace dlg = platform::dialogs;

void Type(ReportForm* f, const QString& text) {
    QString t = text;
    QString none;
    f->Out->InsertStringText(t, none);  // marks the report changed
}

using ReportWindow = ReportWindowTest;

TEST_F(ReportWindow, ChangedReportAsksOnClose) {
    ReportForm* f = NewReport();
    Type(f, "results");
    ASSERT_TRUE(f->Out->Changed());

    messages->Queue(dlg::kResultCancel);
    EXPECT_TRUE(f->QueryUnload());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Save changes to Report 1?");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Close-Down");
    EXPECT_EQ(messages->Shown()[0].style, 35);

    // Yes with a save that fails keeps the window.
    messages->Queue(dlg::kResultYes);
    EXPECT_FALSE(f->closeWithQuestion());
    EXPECT_EQ(reportTable().OpenReportCount, 1);

    messages->Queue(dlg::kResultNo);
    EXPECT_TRUE(f->closeWithQuestion());
    EXPECT_EQ(reportTable().OpenReportCount, 0);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, -1);
}

TEST_F(ReportWindow, SavedReportClosesWithoutQuestion) {
    ReportForm* f = NewReport();
    Type(f, "results");
    bool saved = false;
    f->Out->setChanged(saved);
    EXPECT_FALSE(HasUnsavedResults(f->Out));
    EXPECT_FALSE(f->QueryUnload());
    EXPECT_TRUE(messages->Shown().empty());
}

// The question comes while another report is current (close-down, the tab bar): the save
// must act on the report that asked, and the current document must come back afterwards.
TEST_F(ReportWindow, SaveQuestionSavesTheReportThatAsked) {
    ReportForm* first = NewReport();
    NewReport();
    Type(first, "first results");
    ASSERT_EQ(worksheet::workbookTable().CurrentWindowIndex, 1);
    host.saveSucceeds = true;
    messages->Queue(dlg::kResultYes);
    EXPECT_FALSE(first->QueryUnload());
    ASSERT_EQ(host.savedIndex.size(), 1u);
    EXPECT_EQ(host.savedIndex[0], 0);
    EXPECT_EQ(host.savedKind[0], 1);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowIndex, 1);
}

TEST_F(ReportWindow, TableShrinksOnlyFromItsLastSlot) {
    NewReport();
    ReportForm* second = NewReport();
    ReportForm* third = NewReport();
    ASSERT_EQ(reportTable().ReportRecords.size(), 3u);
    second->Unload();
    EXPECT_EQ(reportTable().ReportRecords.size(), 3u);
    EXPECT_FALSE(reportTable().ReportRecords[1].InUse);
    EXPECT_EQ(reportTable().OpenReportCount, 2);
    // The next report takes the free slot.
    ReportForm* again = NewReport();
    EXPECT_EQ(again->Tag, "1");
    EXPECT_EQ(again->Caption(), "Report 2");
    // The last slot closed with every earlier one in use: the table shrinks by one.
    third->Unload();
    EXPECT_EQ(reportTable().ReportRecords.size(), 2u);
    EXPECT_EQ(reportTable().ReportForms.size(), 2u);
}

TEST_F(ReportWindow, ExportTextProposesNameAndWritesWithoutMarkers) {
    ReportForm* f = NewReport();
    QString rtf = "{\\rtf1 Table\\par\\v/h/5/\\v0 end\\par}";
    QString none;
    f->Out->InsertStringRTF(rtf, none);
    QTemporaryDir out;
    const QString txt = out.filePath("r.txt");
    const QString rtfPath = out.filePath("r.RTF");
    files->QueueChoice(txt);
    files->QueueChoice(rtfPath);
    f->ExportText();
    f->ExportText();
    ASSERT_EQ(files->Shown().size(), 2u);
    EXPECT_EQ(files->Shown()[0].fileName, "Report 1.txt");
    EXPECT_EQ(files->Shown()[0].title, "Export Text");
    QFile a(txt);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    const QByteArray plain = a.readAll();
    EXPECT_TRUE(plain.contains("Table\nend\n")) << plain.constData();
    EXPECT_FALSE(plain.contains('\r'));  // lines end with LF, as text files here do
    EXPECT_FALSE(plain.contains("/h/"));
    QFile b(rtfPath);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray written = b.readAll();
    EXPECT_TRUE(written.startsWith("{\\rtf")) << written.left(40).constData();
    EXPECT_FALSE(written.contains("/h/5/"));
}

// Export Text writes UTF-8, the encoding of the system's locales, whatever the characters,
// and each table row on a line of its own with the cells separated by tabs.
TEST_F(ReportWindow, ExportTextWritesUtf8AndEachTableRowOnALine) {
    ReportForm* f = NewReport();
    QString rtf =
        "{\\rtf1\\ansi\\uc1 Zeichen: \\u26085? \\'9c \\'80 \\u945? \\u8804?\\par "
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl Mean\\cell 4.957\\cell\\row "
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl SD{\\v/h/7/}\\cell 0.407\\line n = 7\\cell"
        "\\row\\pard end\\par}";
    QString none;
    f->Out->InsertStringRTF(rtf, none);
    QTemporaryDir out;
    const QString txt = out.filePath("r.txt");
    files->QueueChoice(txt);
    f->ExportText();
    QFile file(txt);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The UTF-8 forms of U+65E5, U+0153, U+20AC, U+03B1 and U+2264 (The Unicode Standard, 3.9).
    const QByteArray expected =
        "Zeichen: \xE6\x97\xA5 \xC5\x93 \xE2\x82\xAC \xCE\xB1 \xE2\x89\xA4\n"
        "Mean\t4.957\n"
        "SD\t0.407 n = 7\n"
        "end\n";
    EXPECT_EQ(file.readAll(), expected);
}

TEST_F(ReportWindow, GraphicCheckLeavesTheClipboardAlone) {
    ReportForm* f = NewReport();
    Type(f, "text ");
    platform::metafile::WmfRecorder rec(100, 100);
    rec.drawLine(0, 0, 100, 100);
    platform::richtext::RtfPicture pic;
    pic.kind = platform::richtext::RtfPicture::Kind::WindowsMetafile;
    pic.data = rec.bytes();
    pic.picw = 1209;
    pic.pich = 1209;
    QString none;
    f->Out->CursorEnd();
    f->Out->InsertPictureObject(pic, none);

    QApplication::clipboard()->setText("the user's text");
    auto* box = f->Out->RTFObj();
    box->setSelStart(0);
    box->setSelLength(4);
    EXPECT_FALSE(f->MetaOnClipBoard());
    f->H_Edit->aboutToShow();
    EXPECT_FALSE(f->M_ExportPic->isEnabled());
    box->setSelStart(box->textLength() - 1);
    box->setSelLength(1);
    EXPECT_TRUE(f->MetaOnClipBoard());
    f->H_Edit->aboutToShow();
    EXPECT_TRUE(f->M_ExportPic->isEnabled());
    EXPECT_EQ(QApplication::clipboard()->text(), "the user's text");
}

// A graph as an analysis leaves it at the start of a report: the picture, its hidden help
// marker, the line breaks. Selected from the keyboard (Ctrl+Home, Shift+Right), which takes
// the marker too, Export Graphic is offered; a right click keeps the selection, in the popup
// menu and after it.
TEST_F(ReportWindow, ExportGraphicForAPictureSelectedFromTheKeyboard) {
    ReportForm* f = NewReport();
    f->resize(800, 600);
    f->show();
    platform::metafile::WmfRecorder rec(100, 100);
    rec.drawLine(0, 0, 100, 100);
    platform::richtext::RtfPicture pic;
    pic.kind = platform::richtext::RtfPicture::Kind::WindowsMetafile;
    pic.data = rec.bytes();
    pic.picw = 1209;
    pic.pich = 1209;
    QString none;
    f->Out->InsertPictureObject(pic, none);
    QString marker = HelpMarkerText(150200);
    QString breaks = QStringLiteral("\r\n\r\n\r\n");
    f->Out->InsertStringHidden(marker, breaks);
    QString text = QStringLiteral("Box and whisker plot");
    f->Out->InsertStringText(text, none);

    platform::richtext::RichTextBox* box = f->Out->RTFObj();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(box->textCursor().selectionStart(), 0);
    EXPECT_TRUE(f->MetaOnClipBoard());
    f->H_Edit->aboutToShow();
    EXPECT_TRUE(f->M_ExportPic->isEnabled());

    // The right click, on the picture, with the popup recorded rather than shown.
    bool offered = false;
    int popups = 0;
    f->showPopup = [&](QMenu&, QPoint) {
        ++popups;
        offered = f->M_ExportPic->isEnabled();
    };
    const int start = box->textCursor().selectionStart(), end = box->textCursor().selectionEnd();
    QTextCursor at(box->document());
    at.setPosition(0);
    const QPoint onPicture = box->cursorRect(at).center() + QPoint(4, 0);
    QTest::mouseClick(box->viewport(), Qt::RightButton, Qt::NoModifier, onPicture);
    EXPECT_EQ(popups, 1);
    EXPECT_TRUE(offered);
    EXPECT_EQ(box->textCursor().selectionStart(), start);
    EXPECT_EQ(box->textCursor().selectionEnd(), end);
    EXPECT_TRUE(f->MetaOnClipBoard());

    // Text with the picture is more than the picture: nothing to export.
    box->setSelStart(0);
    box->setSelLength(box->textLength());
    EXPECT_FALSE(f->MetaOnClipBoard());
}

TEST_F(ReportWindow, AnalysisItemsLeaveTheirHelpContext) {
    ReportForm* f = NewReport();
    QAction* fisher = f->item("M_Exact(2)");
    ASSERT_NE(fisher, nullptr);
    EXPECT_EQ(fisher->text(), "&Fisher");
    fisher->setProperty("HelpContextID", 4321);
    fisher->trigger();
    ASSERT_EQ(host.runs.size(), 1u);
    EXPECT_EQ(host.runs[0].routine, "LaunchExactTestsCalculator");
    EXPECT_EQ(host.runs[0].subItem, 1);
    EXPECT_EQ(platform::help::CurrentHelpContext(), 4321);

    QAction* maxwell = f->item("M_Chi_Maxwell");
    ASSERT_NE(maxwell, nullptr);
    maxwell->trigger();
    EXPECT_EQ(host.runs[1].routine, "LaunchClinicalEpiCalculator");
    EXPECT_EQ(host.runs[1].subItem, 5);

    // The summary-data t tests get the context without it becoming current.
    platform::help::SetCurrentHelpContext(1);
    QAction* single = f->item("M_summss");
    single->setProperty("HelpContextID", 99);
    single->trigger();
    EXPECT_EQ(host.runs[2].routine, "RunSingleSampleTFromSummary");
    EXPECT_EQ(host.runs[2].helpContext, 99);
    EXPECT_EQ(platform::help::CurrentHelpContext(), 1);
}

// The Edit and Format items run the editor's own dialogs on the active report.
TEST_F(ReportWindow, EditorDialogItemsReachTheEditor) {
    using reporteditor::FindDlg;
    using reporteditor::PageDlg;
    using reporteditor::ParaDlg;
    ReportForm* f = NewReport();
    QStringList opened;
    FindDlg::SetPassHook([&](FindDlg& d) {
        if (d.Tag != QLatin1String("open")) return;
        opened << d.windowTitle();
        d.Command2->click();
    });
    ParaDlg::SetShowHook([&](ParaDlg& d) {
        opened << d.windowTitle();
        d.Command1[1]->click();
    });
    PageDlg::SetShowHook([&](PageDlg& d) {
        opened << d.windowTitle();
        d.CancelButton->click();
    });
    for (const char* name : {"M_Search", "M_Replace", "M_Paragraph", "M_Page"}) {
        QAction* a = f->item(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }
    FindDlg::SetPassHook(nullptr);
    ParaDlg::SetShowHook(nullptr);
    PageDlg::SetShowHook(nullptr);
    EXPECT_EQ(opened, (QStringList{"Find and Replace", "Find and Replace", "Paragraph Format",
                                   "Page Setup"}));
}

// The status bar's date and time follow the clock while the window stays open.
TEST_F(ReportWindow, StatusBarClockTicks) {
    ReportForm* f = NewReport();
    f->show();
    auto* status = f->Out->findChild<QStatusBar*>();
    ASSERT_NE(status, nullptr);
    const QList<QLabel*> panels = status->findChildren<QLabel*>();
    ASSERT_GE(panels.size(), 2);
    QLabel* date = panels[0];
    QLabel* time = panels[1];
    auto* clock = status->findChild<QTimer*>();
    ASSERT_NE(clock, nullptr);
    // Due again within the minute.
    EXPECT_TRUE(clock->isActive());
    EXPECT_LE(clock->remainingTime(), 60100);
    // The panels as they stood a while ago; the tick, brought forward, sets them right.
    date->setText(QStringLiteral("2000-01-01"));
    time->setText(QStringLiteral("--:--"));
    clock->start(0);
    for (int pass = 0; pass < 100 && time->text() == QLatin1String("--:--"); ++pass)
        QCoreApplication::processEvents();
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(date->text(), now.date().toString(Qt::ISODate));
    // The minute may turn between the tick and the reading.
    EXPECT_TRUE(time->text() == now.time().toString(QStringLiteral("HH:mm")) ||
                time->text() == now.addSecs(-60).time().toString(QStringLiteral("HH:mm")))
        << time->text().toStdString();
    EXPECT_TRUE(clock->isActive()) << "and it keeps ticking";
}

TEST_F(ReportWindow, PopUpCloseIsTheCloseRequest) {
    ReportForm* f = NewReport();
    f->P_Close->trigger();
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, -2);
}

}  // namespace
}  // namespace korvane::report::testing

namespace korvane::report::testing {
namespace {

using ReportCommands = ReportWindowTest;

TEST_F(ReportCommands, PictureInsertAndItsFailure) {
    ReportForm* f = NewReport();
    QTemporaryDir dir;
    platform::metafile::WmfRecorder rec(210, 105);
    rec.rectangle(0, 0, 210, 105);
    const QString good = dir.filePath("g.wmf");
    const QString bad = dir.filePath("bad.wmf");
    for (const auto& [path, bytes] :
         {std::pair{good, rec.bytes()}, std::pair{bad, QByteArray("not a picture")}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    files->QueueChoice(good);
    f->InsertPicture();
    ASSERT_EQ(files->Shown().size(), 1u);
    EXPECT_EQ(files->Shown()[0].title, "Insert picture file");
    EXPECT_EQ(files->Shown()[0].helpContext, 23400);
    EXPECT_TRUE(messages->Shown().empty());
    files->QueueChoice(bad);
    f->InsertPicture();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Could not insert picture");
    EXPECT_EQ(messages->Shown()[0].style, 48);
    files->QueueCancel();
    f->InsertPicture();
    EXPECT_EQ(messages->Shown().size(), 1u);
}

TEST_F(ReportCommands, MissingTemplateMessage) {
    QTemporaryDir dir;
    SetTemplateFolder(dir.path());
    EXPECT_FALSE(LoadReportTemplate("simple.rtf"));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Report Generator");
    EXPECT_EQ(messages->Shown()[0].style, 48);
    EXPECT_EQ(messages->Shown()[0].prompt, MissingTemplatePrompt("simple.rtf"));
}

TEST_F(ReportCommands, DateAndTimeGoInAsPlainLines) {
    ReportForm* f = NewReport();
    f->InsertDateTime();
    const QString text = f->Out->TextString();
    EXPECT_TRUE(text.contains(", ")) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year() % 100)))
        << text.toStdString();
}

}  // namespace
}  // namespace korvane::report::testing

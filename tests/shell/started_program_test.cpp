// started_program_test.cpp: the program as main() starts it: the hosts and hooks it installs,
// the document a command acts on, the window that comes to the front, one owner per shortcut,
// the report windows' bars, the Tools and recent-file items, and one read of the settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/started_program.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <csignal>
#include <map>

#include "graphics/axis_scaling.h"
#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "numeric/computation_hooks.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_files.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/profile/profile_file.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_reader.h"
#include "reporteditor/page_setup.h"
#include "reporteditor/print_preview.h"
#include "reporteditor/printing.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "shell/document_open.h"
#include "shell/termination_close.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;

class StartedProgram : public korvane::testing::StartedProgramTest {
protected:
    // A workbook holding x and y in columns 1 and 2 (titles in row 1), saved to path.
    worksheet::WorksheetForm* SavedWorkbook(const QString& path) {
        worksheet::WorksheetForm* book = NewWorkbook();
        if (book == nullptr) return nullptr;
        const char* const x[] = {"4.2", "5.1", "4.8", "5.5", "4.9", "5.3", "4.9"};
        const char* const y[] = {"6.1", "6.8", "6.5", "7.0", "6.2", "6.6", "6.9", "6.4", "6.5"};
        book->book().setEntry(1, 1, QStringLiteral("x"));
        book->book().setEntry(1, 2, QStringLiteral("y"));
        for (int i = 0; i < 7; ++i) book->book().setEntry(i + 2, 1, QString::fromLatin1(x[i]));
        for (int i = 0; i < 9; ++i) book->book().setEntry(i + 2, 2, QString::fromLatin1(y[i]));
        files->QueueChoice(path, 1);
        book->menuAction(QStringLiteral("M_SaveAs"))->trigger();
        FlushEvents();
        return book;
    }
    // The unpaired t test through the workbook's Analysis menu, on columns 1 and 2.
    void RunUnpairedT(worksheet::WorksheetForm* book) {
        worksheet::selectionScript().steps.push_back(worksheet::ScriptedSelection{
            {platform::grid::CellRange{1, 1, 10, 1}, platform::grid::CellRange{1, 2, 10, 2}},
            worksheet::ScriptedSelection::Action::Ok});
        // The menus enable their items as they open.
        for (QMenu* m : book->menuBar()->findChildren<QMenu*>()) emit m->aboutToShow();
        QAction* unpaired = book->menuAction(QStringLiteral("M_t_Unpaired"));
        ASSERT_NE(unpaired, nullptr);
        unpaired->trigger();
        FlushEvents();
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Save Report acts on the report whose window the command came from, whichever document
// the table held as current: the report is written, the workbook file stays as it was.
TEST_F(StartedProgram, SaveReportFromTheReportWindowWritesTheReportNotTheWorkbook) {
    const QString bookPath = SettingsPath(QStringLiteral("data.kvw"));
    worksheet::WorksheetForm* book = SavedWorkbook(bookPath);
    ASSERT_NE(book, nullptr);
    const QByteArray savedBook = Bytes(bookPath);
    ASSERT_FALSE(savedBook.isEmpty());
    RunUnpairedT(book);
    report::ReportForm* report = report::reportTable().form(0);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->Out->TextString().contains(QStringLiteral("Mean of x")))
        << report->Out->TextString().toStdString();
    // The user goes back to the workbook, then uses the report window's own menu.
    ActivateDocumentWindow(book);
    ASSERT_EQ(worksheet::workbookTable().CurrentWindowKind, 0);

    const QString reportPath = SettingsPath(QStringLiteral("results.rtf"));
    files->QueueChoice(reportPath, 1);
    report->item(QStringLiteral("M_Save"))->trigger();
    FlushEvents();
    EXPECT_TRUE(Bytes(reportPath).startsWith("{\\rtf"));
    EXPECT_TRUE(QString::fromLatin1(Bytes(reportPath)).contains(QStringLiteral("Mean of x")));
    EXPECT_EQ(Bytes(bookPath), savedBook);
    EXPECT_EQ(report->Caption(), QStringLiteral("results.rtf"));
    EXPECT_EQ(book->Caption(), QStringLiteral("data.kvw"));
}

// SIGTERM closes the program as File > Exit does but asks nothing: the changed workbook and
// the report with unsaved results are first copied into the settings folder's "Recovered"
// folder, and the user's own file is left as it was.
TEST_F(StartedProgram, TerminationSignalKeepsUnsavedWorkAndClosesWithoutAQuestion) {
    const QString bookPath = SettingsPath(QStringLiteral("data.kvw"));
    worksheet::WorksheetForm* book = SavedWorkbook(bookPath);
    ASSERT_NE(book, nullptr);
    const QByteArray savedBook = Bytes(bookPath);
    RunUnpairedT(book);
    book->book().setEntry(1, 3, QStringLiteral("typed after the save"));
    book->record()->Changed = true;
    ASSERT_EQ(report::reportTable().OpenReportCount, 1);

    ::raise(SIGTERM);
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(Bytes(bookPath), savedBook);
    const QDir kept(RecoveredDocumentsFolder());
    const QStringList books = kept.entryList({QStringLiteral("data.kvw *.kvw")}, QDir::Files);
    const QStringList reports = kept.entryList({QStringLiteral("Report 1 *.rtf")}, QDir::Files);
    ASSERT_EQ(books.size(), 1) << kept.entryList().join(u',').toStdString();
    ASSERT_EQ(reports.size(), 1) << kept.entryList().join(u',').toStdString();
    platform::grid::Workbook copy;
    ASSERT_TRUE(platform::grid::loadWorkbookFile(copy, kept.filePath(books[0])).ok);
    EXPECT_EQ(copy.entry(1, 3), QStringLiteral("typed after the save"));
    EXPECT_TRUE(QString::fromLatin1(Bytes(kept.filePath(reports[0])))
                    .contains(QStringLiteral("Mean of x")));
}

// SIGTERM as a CSV file is imported: the import stops, and the copy kept of the workbook it was
// filling is named as a partial import of that file, not as an untitled workbook.
TEST_F(StartedProgram, TerminationSignalKeepsAnImportCutShortAsAPartialImport) {
    const QString path = SettingsPath(QStringLiteral("visits.csv"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray csv = "id,dose,weight\n";
        for (int r = 1; r <= 400000; ++r)
            csv += QByteArray::number(r) + ',' + QByteArray::number(r % 7) + ",61.5\n";
        f.write(csv);
    }
    // The handler runs at once; the close comes as the import lets events run.
    ::raise(SIGTERM);
    files::OpenDocumentPath(path);
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    EXPECT_FALSE(main->isVisible());
    const QDir kept(RecoveredDocumentsFolder());
    const QStringList copies = kept.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
    EXPECT_TRUE(copies[0].startsWith(QStringLiteral("visits.csv (partial import) ")))
        << copies[0].toStdString();
    platform::grid::Workbook copy;
    ASSERT_TRUE(platform::grid::loadWorkbookFile(copy, kept.filePath(copies[0])).ok);
    EXPECT_EQ(copy.entry(1, 2), QStringLiteral("dose"));
    EXPECT_LT(copy.lastUsedRow(), 400001);
}

// A locked sheet refuses every change to its cells, through the real menu items: Clear
// Selection (Del) answered "All", Paste (Ctrl+V), Delete Row, Insert Row and Fill Down each
// leave the cells as they were and say why; unlocked again, the same Clear clears.
TEST_F(StartedProgram, ALockedSheetRefusesClearPasteAndRowStepsWithAMessage) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& book = form->book();
    for (int32_t r = 1; r <= 4; ++r) {
        book.setNumber(r, 1, r * 10);
        book.setEntry(r, 2, QStringLiteral("=A%1*2").arg(r));
    }
    const auto cells = [&] {
        QStringList out;
        for (int32_t r = 1; r <= 6; ++r)
            for (int32_t c = 1; c <= 3; ++c) out << book.entry(r, c);
        return out.join(u'|');
    };
    const QString before = cells();
    const auto action = [&](const char* name) {
        QAction* a = form->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        if (a) a->trigger();
        FlushEvents();
    };
    action("M_Lock");
    ASSERT_TRUE(book.isProtected());
    platform::grid::ScopedScriptedGridDialogs dialogs;
    QGuiApplication::clipboard()->setText(QStringLiteral("7\t8\r\n9\t10\r\n"));
    const struct {
        const char* item;
        bool dialog;
    } steps[] = {{"M_Delete_1", true},  {"M_Edit_3", false}, {"M_Delete_3", false},
                 {"M_Insert_2", false}, {"M_Edit_5", false}, {"M_Import", false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.item);
        book.setSelection(2, 1, 3, 2);
        if (step.dialog)
            dialogs->Queue([](platform::grid::GridDialogData& d) {
                d.clear = platform::grid::ClearKind::All;
            });
        const size_t shown = messages->Shown().size();
        action(step.item);
        EXPECT_EQ(cells(), before);
        ASSERT_EQ(messages->Shown().size(), shown + 1);
        EXPECT_TRUE(messages->Shown().back().prompt.contains(QStringLiteral("locked")))
            << messages->Shown().back().prompt.toStdString();
    }
    action("M_Lock");
    ASSERT_FALSE(book.isProtected());
    book.setSelection(2, 1, 3, 2);
    dialogs->Queue(
        [](platform::grid::GridDialogData& d) { d.clear = platform::grid::ClearKind::All; });
    action("M_Delete_1");
    EXPECT_TRUE(book.entry(2, 1).isEmpty());
}

// SIGTERM as a long edit of a large sheet runs (two million cells cleared, sorted, filled): each
// gives up at once and changes nothing, the program closes as File > Exit does, and the copy
// kept of the workbook holds its cells as they were.
TEST_F(StartedProgram, TerminationSignalGivesALongEditUpAndKeepsTheCells) {
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    constexpr int32_t kRows = 200000, kColumns = 10;
    auto sheet = std::make_unique<platform::grid::Sheet>(QStringLiteral("Sheet1"));
    {
        platform::grid::Sheet::CellWriter writer(*sheet);
        for (int32_t r = 1; r <= kRows; ++r)
            for (int32_t c = 1; c <= kColumns; ++c) writer.setNumber(r, c, (r * 31 + c) % 997);
    }
    std::vector<std::unique_ptr<platform::grid::Sheet>> sheets;
    sheets.push_back(std::move(sheet));
    platform::grid::Workbook& book = form->book();
    book.resetContents(std::move(sheets), platform::grid::StyleTable{}, 1);
    form->record()->Changed = true;
    const platform::grid::CellRange block{1, 1, kRows, kColumns};

    ::raise(SIGTERM);
    ASSERT_TRUE(TerminationRequested());
    EXPECT_FALSE(book.clearRange(block, platform::grid::ClearKind::All));
    EXPECT_FALSE(book.sortRange(block, {platform::grid::SortKey{1, true}}));
    EXPECT_FALSE(book.fillDown(block));
    EXPECT_EQ(book.number(kRows, kColumns), (kRows * 31 + kColumns) % 997);
    EXPECT_EQ(book.number(2, 1), (2 * 31 + 1) % 997);
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    EXPECT_FALSE(main->isVisible());
    const QDir kept(RecoveredDocumentsFolder());
    const QStringList copies = kept.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1) << copies.join(u',').toStdString();
    platform::grid::Workbook copy;
    ASSERT_TRUE(platform::grid::loadWorkbookFile(copy, kept.filePath(copies[0])).ok);
    EXPECT_EQ(copy.lastUsedRow(), kRows);
    EXPECT_EQ(copy.number(kRows, kColumns), (kRows * 31 + kColumns) % 997);
    EXPECT_EQ(copy.number(2, 1), (2 * 31 + 1) % 997);
}

// The system asks the program to end (SIGTERM) as a long report is read: the read gives up at
// once, nobody is told of a file that could not be read, no window is left half loaded, and
// the program closes as File > Exit does.
TEST_F(StartedProgram, TerminationSignalGivesALongReportReadUpAndCloses) {
    QByteArray rtf = "{\\rtf1\\ansi\\pard Results\\par\r\n";
    // 48,000 cells: as many as a report may hold (50,000) take a while to read.
    for (int r = 0; r < 16000; ++r) {
        rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
        for (int c = 0; c < 3; ++c)
            rtf += "\\pard\\intbl " + QByteArray::number(r * 3 + c) + "\\cell";
        rtf += "\\row\r\n";
    }
    rtf += "\\pard\\par}";
    const QString path = SettingsPath(QStringLiteral("long.rtf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rtf);
    }
    // The handler runs at once; the close waits for the loop, the read does not.
    ::raise(SIGTERM);
    ASSERT_TRUE(TerminationRequested());
    EXPECT_FALSE(files::OpenDocumentPath(path));
    EXPECT_TRUE(messages->Shown().empty()) << messages->Shown()[0].prompt.toStdString();
    EXPECT_EQ(report::reportTable().OpenReportCount, 0);
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(TerminationRequested());
    // Read again once the program is no longer closing, the report opens whole.
    QTextDocument doc;
    ASSERT_TRUE(platform::richtext::readRtf(doc, rtf).ok());
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("47999")));
}

// The copies kept at a SIGTERM are the user's alone whatever the umask: a workbook kept at
// 0600 in a private folder is not copied where another user can read it.
TEST_F(StartedProgram, TerminationSignalKeepsCopiesReadableByTheUserAlone) {
    const mode_t umaskBefore = ::umask(022);
    const QString privateFolder = SettingsPath(QStringLiteral("private"));
    ASSERT_TRUE(
        QDir().mkdir(privateFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString bookPath = privateFolder + QStringLiteral("/data.kvw");
    worksheet::WorksheetForm* book = SavedWorkbook(bookPath);
    ASSERT_NE(book, nullptr);
    QFile::setPermissions(bookPath, QFile::ReadOwner | QFile::WriteOwner);
    RunUnpairedT(book);
    book->book().setEntry(1, 3, QStringLiteral("typed after the save"));
    book->record()->Changed = true;
    ::raise(SIGTERM);
    for (int i = 0; i < 500 && main->isVisible(); ++i) {
        FlushEvents();
        if (main->isVisible()) QTest::qWait(10);
    }
    ::umask(umaskBefore);
    EXPECT_FALSE(main->isVisible());
    const auto mode = [](const QString& path) {
        struct stat s = {};
        return ::stat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0u;
    };
    const QDir kept(RecoveredDocumentsFolder());
    EXPECT_EQ(mode(kept.path()), 0700u);
    const QStringList copies = kept.entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 2) << copies.join(u',').toStdString();  // the workbook, the report
    for (const QString& copy : copies)
        EXPECT_EQ(mode(kept.filePath(copy)), 0600u) << copy.toStdString();
}

// Margins that leave no room for text (15 cm left and right, 20 cm top and bottom): a page
// set up so in the settings, as an earlier version let it be, is refused by Print Preview
// before a page file is written; Page Setup refuses the same margins, saying why, and stays
// open; with margins that leave room the preview shows its pages, and its page files go when
// it closes.
TEST_F(StartedProgram, MarginsWithoutRoomForTextAreRefusedAndPreviewFilesGo) {
    services::SetMeasureUnitTwips(567);
    services::ReportPageSettings& page = services::Settings().Page;
    page.PrintMarginLeft = page.PrintMarginRight = 15;
    page.PrintMarginTop = page.PrintMarginBottom = 20;
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    report->Out->RTFObj()->setText(QStringLiteral("Results of the trial\nSecond line"));
    const auto refusal = [this] {
        return messages->Shown().empty() ? QString() : messages->Shown().back().prompt;
    };
    report->item(QStringLiteral("M_PrintPreview"))->trigger();
    FlushEvents();
    EXPECT_EQ(reporteditor::ViewFrm::Current(), nullptr);
    EXPECT_TRUE(refusal().contains(
        QStringLiteral("The left and right margins (15.0 cm and 15.0 cm) leave no room for text "
                       "across the page")))
        << refusal().toStdString();
    EXPECT_TRUE(refusal().contains(
        QStringLiteral("The top and bottom margins (20.0 cm and 20.0 cm) leave no room for text "
                       "down the page")));
    EXPECT_FALSE(QFileInfo::exists(reporteditor::PageFileName(1)));
    messages->ClearShown();

    QStringList outcomes;
    reporteditor::PageDlg::SetShowHook([&](reporteditor::PageDlg& d) {
        for (int i = 0; i < 4; ++i) d.margin[i]->setText(i < 2 ? "15" : "20");
        d.OkButton->click();
        outcomes << (d.Tag.isEmpty() ? QStringLiteral("stays open") : d.Tag) << refusal();
        for (int i = 0; i < 4; ++i) d.margin[i]->setText(QStringLiteral("2.5"));
        d.OkButton->click();
        outcomes << d.Tag;
    });
    report->item(QStringLiteral("M_Page"))->trigger();
    FlushEvents();
    reporteditor::PageDlg::SetShowHook(nullptr);
    ASSERT_EQ(outcomes.size(), 3);
    EXPECT_EQ(outcomes[0], QStringLiteral("stays open"));
    EXPECT_TRUE(outcomes[1].contains(QStringLiteral("leave no room for text across the page")));
    EXPECT_EQ(outcomes[2], QStringLiteral("finish"));
    EXPECT_NEAR(report->Out->LeftMargin(), 2.5, 0.01);
    EXPECT_NEAR(report->Out->BottomMargin(), 2.5, 0.01);

    messages->ClearShown();
    bool pageWritten = false;
    reporteditor::ViewFrm::SetPassHook([&](reporteditor::ViewFrm& v) {
        pageWritten = QFileInfo::exists(reporteditor::PageFileName(1));
        v.Tag.clear();  // Close
    });
    report->item(QStringLiteral("M_PrintPreview"))->trigger();
    FlushEvents();
    reporteditor::ViewFrm::SetPassHook(nullptr);
    services::SetMeasureUnitTwips(0);
    EXPECT_TRUE(pageWritten);
    EXPECT_TRUE(messages->Shown().empty()) << refusal().toStdString();
    EXPECT_FALSE(QFileInfo::exists(reporteditor::PageFileName(1)));
}

// A report chosen for results comes to the front and becomes the current document.
TEST_F(StartedProgram, AReportThatReceivesResultsComesToTheFront) {
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    worksheet::WorksheetForm* book = SavedWorkbook(SettingsPath(QStringLiteral("data.kvw")));
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(main->MdiArea()->activeSubWindow()->widget(), book);
    listChooser->answers.push_back(QStringLiteral("Report 1"));
    RunUnpairedT(book);
    EXPECT_TRUE(report->Out->TextString().contains(QStringLiteral("Mean of x")));
    ASSERT_NE(main->MdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget(), report);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
}

// The keyboard in a document window that is already the active one makes it current.
TEST_F(StartedProgram, TheCurrentDocumentFollowsTheWindowTheUserWorksIn) {
    worksheet::WorksheetForm* book = NewWorkbook();
    report::ReportForm* report = NewReport();
    ASSERT_TRUE(book && report);
    QApplication::setActiveWindow(main);
    ActivateDocumentWindow(report);
    FlushEvents();
    ASSERT_EQ(main->MdiArea()->activeSubWindow()->widget(), report);
    // Some code made the workbook current; the keyboard went to the toolbar, and the user
    // clicks back into the report, whose window never stopped being the active one.
    worksheet::workbookTable().CurrentWindowKind = 0;
    worksheet::workbookTable().CurrentWindowIndex = book->Tag.toInt();
    main->Toolbar()->setFocus();
    FlushEvents();
    report->Out->RTFObj()->setFocus();
    FlushEvents();
    EXPECT_EQ(main->MdiArea()->activeSubWindow()->widget(), report);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowKind, 1);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowIndex, report->Slot());
}

// Each key belongs to one item wherever the keyboard is: the main window's items and each
// document window's own items, with two workbooks and a report open.
TEST_F(StartedProgram, EveryShortcutHasOneOwner) {
    worksheet::WorksheetForm* first = NewWorkbook();
    worksheet::WorksheetForm* second = NewWorkbook();
    report::ReportForm* report = NewReport();
    ASSERT_TRUE(first && second && report);
    auto owners = [&](QWidget* focus) {
        std::map<QString, QStringList> keys;
        // The items of the windows' menus and the main window's toolbar.
        QList<QAction*> actions = main->menuBar()->findChildren<QAction*>();
        actions += main->Toolbar()->actions();
        for (QWidget* w : OpenDocumentWindows())
            if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w))
                actions += form->menuBar()->findChildren<QAction*>();
            else if (auto* r = qobject_cast<report::ReportForm*>(w))
                actions += r->menuBar()->findChildren<QAction*>();
        for (QAction* a : actions) {
            if (a->shortcut().isEmpty()) continue;
            // Actions of another document window apply only while the keyboard is in it.
            bool applies = a->shortcutContext() == Qt::WindowShortcut ||
                           a->shortcutContext() == Qt::ApplicationShortcut;
            if (a->shortcutContext() == Qt::WidgetWithChildrenShortcut)
                for (QObject* w : a->associatedObjects())
                    if (auto* widget = qobject_cast<QWidget*>(w);
                        widget && !qobject_cast<QMenu*>(widget) && widget->isAncestorOf(focus))
                        applies = true;
            if (applies)
                keys[a->shortcut().toString()] << a->text() + QStringLiteral(" (") +
                                                      a->parent()->objectName() +
                                                      QStringLiteral(")");
        }
        return keys;
    };
    for (QWidget* focus :
         {static_cast<QWidget*>(first->inp()), static_cast<QWidget*>(second->inp()),
          static_cast<QWidget*>(report->Out->RTFObj())})
        for (const auto& [key, items] : owners(focus))
            EXPECT_EQ(items.size(), 1)
                << key.toStdString() << ": " << items.join(QStringLiteral(", ")).toStdString();

    // Ctrl+O in a workbook opens the Open File dialog; Ctrl+S saves the workbook the keyboard
    // is in (it has no file yet, so Save As asks for one).
    ActivateDocumentWindow(second);
    QApplication::setActiveWindow(main);
    FlushEvents();
    QTest::keyClick(second->inp(), Qt::Key_O, Qt::ControlModifier);
    FlushEvents();
    ASSERT_FALSE(files->Shown().empty());
    EXPECT_EQ(files->Shown().back().title, QStringLiteral("Open File"));
    const size_t shown = files->Shown().size();
    QTest::keyClick(second->inp(), Qt::Key_S, Qt::ControlModifier);
    FlushEvents();
    ASSERT_EQ(files->Shown().size(), shown + 1);
    EXPECT_EQ(worksheet::workbookTable().CurrentWindowIndex, second->Tag.toInt());
}

// A report window shows its editor's toolbar, ruler and status bar.
TEST_F(StartedProgram, AReportWindowShowsItsEditorsBars) {
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->Out->Toolbar());
    EXPECT_TRUE(report->Out->Ruler());
    EXPECT_TRUE(report->Out->Statusbar());
    QVariantMap bag;
    report->Out->WriteProperties(bag);
    EXPECT_EQ(bag.value(QStringLiteral("LeftMargin")).toInt(), 567);
    EXPECT_EQ(bag.value(QStringLiteral("BottomMargin")).toInt(), 567);
}

// Window > Cascade leaves each window most of the work area, each a title bar below and right
// of the one before, the front window in front, at the sizes of a full-HD and an SXGA screen:
// the report keeps room for its text and the workbook all its menus.
TEST_F(StartedProgram, CascadedWindowsKeepMostOfTheWorkArea) {
    worksheet::WorksheetForm* book = NewWorkbook();
    report::ReportForm* report = NewReport();
    ASSERT_TRUE(book && report);
    for (const QSize screen : {QSize(1920, 1080), QSize(1280, 1024)}) {
        main->showNormal();
        main->resize(screen);
        FlushEvents();
        ActivateDocumentWindow(book);
        FlushEvents();
        book->menuAction(QStringLiteral("M_Arrange_0"))->trigger();
        FlushEvents();
        QMdiArea* mdi = main->MdiArea();
        const QRect area = mdi->viewport()->rect();
        const QList<QMdiSubWindow*> subs = mdi->subWindowList(QMdiArea::StackingOrder);
        ASSERT_EQ(subs.size(), 2);
        EXPECT_EQ(subs.back()->widget(), book) << "the window in front stays in front";
        // One step is the height of a window's title bar with the frame above it.
        const int step = subs[0]->widget()->y();
        EXPECT_GT(step, 10);
        EXPECT_EQ(subs[1]->pos() - subs[0]->pos(), QPoint(step, step));
        for (const QMdiSubWindow* sub : subs) {
            EXPECT_TRUE(area.contains(sub->geometry()))
                << screen.width() << ": " << sub->geometry().x() << ',' << sub->geometry().y()
                << ' ' << sub->width() << 'x' << sub->height();
            EXPECT_GE(sub->width(), area.width() - step);
            EXPECT_GE(sub->height(), area.height() - step);
        }
        EXPECT_GT(report->Out->RTFObj()->height(), area.height() / 2);
        const auto* more =
            book->menuBar()->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(more == nullptr || !more->isVisible()) << "the workbook's menus fold away";
    }
}

// The Tools menu holds the stored tools and no blank item; in every window's File menu the
// recent files stand between a separator and Exit.
TEST_F(StartedProgram, ToolsAndRecentFilesStandWhereTheyBelong) {
    auto texts = [](QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions())
            if (a->isVisible()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    QMenu* tools = nullptr;
    for (QAction* a : main->menuBar()->actions())
        if (a->text() == QStringLiteral("&Tools")) tools = a->menu();
    ASSERT_NE(tools, nullptr);
    EXPECT_FALSE(texts(tools).contains(QString())) << texts(tools).join(u'|').toStdString();
    EXPECT_GT(ToolsTable().size(), 1u);

    worksheet::WorksheetForm* book = NewWorkbook();
    report::ReportForm* report = NewReport();
    ASSERT_TRUE(book && report);
    ASSERT_GE(services::Settings().RecentFiles.size(), 1u);
    const QString first = services::Settings().RecentFiles[0].Caption;
    ASSERT_FALSE(first.isEmpty());
    for (QMenu* file : {main->FileMenu(), book->H_File, report->H_File}) {
        const QStringList items = texts(file);
        const qsizetype at = items.indexOf(first);
        ASSERT_GT(at, 0) << items.join(u'|').toStdString();
        EXPECT_EQ(items[at - 1], QStringLiteral("-")) << items.join(u'|').toStdString();
        EXPECT_EQ(items.last(), QStringLiteral("E&xit")) << items.join(u'|').toStdString();
        EXPECT_EQ(items[items.size() - 2], QStringLiteral("-")) << items.join(u'|').toStdString();
        EXPECT_LT(at, items.size() - 2);
    }
}

// SendGraphToReport, as the Graphics menu calls it, puts the picture in a report; a metafile
// that cannot be made is reported; category axes take the selected columns' titles.
TEST_F(StartedProgram, TheGraphHostAndTheReportSideOfGraphsAreInstalled) {
    graphics::Scale() = graphics::AxisScale{0, 1, 0, 10};
    ASSERT_TRUE(graphics::OpenCloseGraphMetafile(true));
    graphics::ResetPlotArea();
    graphics::OpenCloseGraphMetafile(false);
    worksheet::CallMenuRoutine(worksheet::kSendGraphToReport, {150600, 0});
    FlushEvents();
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->Out->RTFString().contains(QStringLiteral("\\pict")));

    graphics::SetGraphCanvasFactory([](const QString&, int, int) { return nullptr; });
    EXPECT_FALSE(graphics::OpenCloseGraphMetafile(true));
    graphics::SetGraphCanvasFactory({});
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt, QStringLiteral("Error creating metafile."));

    worksheet::AnalysisData& data = worksheet::analysisData();
    data.ColumnRecords.resize(3);
    data.ColumnRecords[0].Title = QStringLiteral("Before");
    data.ColumnRecords[1].Title = QStringLiteral("After");
    data.Bounds.DataLastColumn = 1;
    EXPECT_EQ(graphics::CurrentGraphHost().CategoryTitles(), QStringList({"Before", "After"}));
}

// The long computations reach the progress window, whose Cancel stops them, and their error
// messages reach the user.
TEST_F(StartedProgram, LongComputationsShowProgressAndCanBeCancelled) {
    NewWorkbook();
    numeric::ComputationHooks& hooks = numeric::computationHooks();
    hooks.ShowProgress(QStringLiteral("Multiplying polynomials"));
    services::ProgressWindow* progress = services::CurrentProgressWindow();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_FALSE(hooks.UpdateProgress(0.5));
    EXPECT_GT(progress->Bar()->value(), progress->Bar()->minimum());
    QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(hooks.UpdateProgress(0.6));
    FlushEvents();
    EXPECT_FALSE(services::ProgressShown());

    hooks.ShowInvalidInputError();
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt, QStringLiteral("Error: invalid data input."));
}

// The start reads the settings file once (a later start of the same settings; the first run
// reads it again after copying the shipped one in).
TEST_F(StartedProgram, TheSettingsFileIsReadOnceAtStartUp) {
    const QString ini = services::SettingsFile();
    ASSERT_TRUE(QFile::exists(ini));
    EXPECT_LE(platform::profile::ProfileFileReads(ini), 2);
    QueryCloseDown();
    FinishCloseDown();
    delete main;
    main = nullptr;
    FlushEvents();

    const int before = platform::profile::ProfileFileReads(ini);
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* d = qobject_cast<OpeningDialog*>(w)) d->done(0);
    });
    int code = 0;
    main = StartProgram(*qApp, {}, code);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(platform::profile::ProfileFileReads(ini) - before, 1);
    // The settings read are in use: the tools list came from them.
    EXPECT_GT(ToolsTable().size(), 1u);
}

// Deleting the main window with documents open runs none of its slots on a half-destroyed
// window (the MDI area reports activations while its windows go).
TEST_F(StartedProgram, TheMainWindowGoesWithItsDocumentsOpen) {
    NewWorkbook();
    NewReport();
    NewWorkbook();
    for (QWidget* w : OpenDocumentWindows())
        if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w))
            if (worksheet::WindowRecord* r = form->record()) r->Changed = false;
    delete main;
    main = nullptr;
    FlushEvents();
    EXPECT_EQ(CurrentShellFrame(), nullptr);
}

}  // namespace
}  // namespace korvane::shell

// document_test_support.h: a fresh workbook table, a basic shell that records tabs, recent
// files and file-type answers, scripted dialogs and a temporary folder, for the document tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <deque>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "shell/document_shell.h"
#include "tests/qt_test_app.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::shell::testing {

// One entry per RenameWindowTab call, its fields in the order of the call's arguments, so a test
// can check which caption was replaced and by what.
struct TabRename {
    QString oldCaption, newCaption, target;
};

// Stands in for the tab, recent-file and file-type parts of DocumentShell and leaves the rest to
// the base class. The recordings are public and are not cleared here; each test starts with empty
// ones because the fixture holds a new shell.
class RecordingShell : public DocumentShell {
public:
    void RenameWindowTab(const QString& o, const QString& n, const QString& t) override {
        renames.push_back({o, n, t});
    }
    void AddRecentFile(const QString& path) override { recent.push_back(path); }
    // Takes the answers from the front of the queue, one per call, and falls back to "-2" when the
    // queue is empty. With "1" queued, two calls return "1" and then "-2", and fileTypeAsked ends
    // at 2.
    QString ChooseFileType() override {
        ++fileTypeAsked;
        if (fileTypeAnswers.empty()) return QStringLiteral("-2");
        const QString a = fileTypeAnswers.front();
        fileTypeAnswers.pop_front();
        return a;
    }
    std::vector<TabRename> renames;
    std::vector<QString> recent;
    std::deque<QString> fileTypeAnswers;
    int fileTypeAsked = 0;
};

// Creates report windows in the recording shell, workbooks as the basic host does.
class ReportingHost : public worksheet::WorksheetHost {
public:
    explicit ReportingHost(RecordingShell& shell) : shell_(shell) {}
    bool NewDocumentWindow(int16_t kind) override {
        if (kind == 1) return shell_.NewBasicReportWindow();
        return WorksheetHost::NewDocumentWindow(kind);
    }

private:
    RecordingShell& shell_;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
        settings_.reset(new QTemporaryDir);
        // Set before the windows are touched and the shell is installed, so that settings read
        // from here on come from a new folder of this test.
        qputenv("KORVANE_SETTINGS_DIR", settings_->path().toLocal8Bit());
        // Clears windows left by an earlier test while this test's shell and host are not yet
        // installed, so their closing is not recorded here.
        closeAll();
        SetDocumentShell(&shell_);
        worksheet::SetWorksheetHost(&host_);
        platform::dialogs::FileDialogRequest() = {};
        platform::dialogs::SetDataFolder(folder());
        services::SetProgressCancelled(false);
    }
    void TearDown() override {
        // The windows close while the shell and host are still installed; the two pointers are
        // cleared afterwards, because both objects are members that die with the fixture.
        closeAll();
        worksheet::SetWorksheetHost(nullptr);
        SetDocumentShell(nullptr);
    }
    static void closeAll() {
        worksheet::WorkbookTable& table = worksheet::workbookTable();
        for (auto& form : table.Forms)
            if (form) form->Unload();
        // Carries out deletions posted by deleteLater at once, as no event loop runs here to do
        // it, and before the table is replaced by an empty one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        table = worksheet::WorkbookTable{};
    }
    QString folder() const { return dir_.path() + QStringLiteral("/"); }
    // The file is closed when f goes out of scope, so its bytes are on disk by the time the caller
    // has the path. A failed open is reported with EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = folder() + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    static QString fixture(const QString& name) {
        return QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/shell/") + name;
    }
    worksheet::WorksheetForm* newWorkbook() {
        EXPECT_TRUE(host_.NewDocumentWindow(0));
        return worksheet::workbookTable().currentWorkbook();
    }
    worksheet::WindowRecord* currentRecord() { return CurrentDocumentRecord(); }
    // Looks up by index alone, without reading CurrentWindowKind, so the caller must know that a
    // report is current.
    RichTextEditor* currentReport() {
        return shell_.ReportControl(worksheet::workbookTable().CurrentWindowIndex);
    }
    // Sets the two table fields and nothing else; no window is activated or created.
    void makeCurrent(int16_t kind, int32_t index) {
        worksheet::workbookTable().CurrentWindowKind = kind;
        worksheet::workbookTable().CurrentWindowIndex = index;
    }

    QTemporaryDir dir_;
    std::unique_ptr<QTemporaryDir> settings_;
    RecordingShell shell_;
    // Keeps a reference to shell_, so it must stay declared after it: members are built in this
    // order and destroyed in reverse.
    ReportingHost host_{shell_};
    platform::dialogs::ScopedScriptedMessages messages_;
    platform::dialogs::ScopedScriptedFileDialogs dialogs_;
};

}  // namespace korvane::shell::testing

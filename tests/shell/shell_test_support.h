// shell_test_support.h: a clean shell for window tests: a fresh settings folder, no documents,
// scripted messages and file dialogs; and the main window shown offscreen on top of it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "shell/document_windows.h"
#include "shell/main_window.h"
#include "tests/qt_test_app.h"
#include "tests/support/program_state.h"

namespace korvane::shell::testing {

inline void Flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        korvane::testing::ResetProgramState();
        ASSERT_TRUE(dir_.isValid());
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toUtf8());
        services::SetSettingsFolder(dir_.path());
        services::ResetSettings();
        services::Settings().RecentFiles = {{QStringLiteral("-"), QString()}};
        platform::dialogs::SetDataFolder(dir_.path() + u'/');
        InstallShellHost();
        ResetDocumentTables();
        Flush();
    }
    void TearDown() override {
        ResetDocumentTables();
        Flush();
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    platform::dialogs::ScopedScriptedMessages messages_;
    platform::dialogs::ScopedScriptedFileDialogs files_;
};

// A shell with its main window as frame and dialog parent. Fixtures that bind routines call
// ShowMainWindow themselves after binding, since the window builds its menus from them.
class MainWindowShellTest : public ShellTest {
protected:
    void ShowMainWindow() {
        main_ = std::make_unique<MainWindow>();
        SetShellFrame(main_.get());
        platform::dialogs::SetMainWindow(main_.get());
        main_->resize(1200, 700);
        main_->show();
        Flush();
    }
    void CloseMainWindow() {
        ResetDocumentTables();
        Flush();
        SetShellFrame(nullptr);
        platform::dialogs::SetMainWindow(nullptr);
        main_.reset();
    }
    std::unique_ptr<MainWindow> main_;
};

}  // namespace korvane::shell::testing

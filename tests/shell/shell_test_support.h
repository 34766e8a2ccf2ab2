// shell_test_support.h: a clean shell for window tests: a fresh settings folder, no documents,
// scripted messages and file dialogs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "shell/document_windows.h"
#include "shell/settings.h"
#include "shell/settings_file.h"
#include "tests/qt_test_app.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
        ASSERT_TRUE(dir_.isValid());
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toUtf8());
        SetSettingsFolder(dir_.path());
        ResetSettings();
        Settings().RecentFiles = {{QStringLiteral("-"), QString()}};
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

}  // namespace korvane::shell::testing

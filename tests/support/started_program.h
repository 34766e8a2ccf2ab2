// started_program.h: the program as main() starts it, offscreen, with every dialog scripted: a
// fresh settings and runtime folder, the "Open or Create File" dialog closed without a choice,
// and a close-down that asks nothing at the end.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_STARTED_PROGRAM_H
#define KORVANE_TESTS_SUPPORT_STARTED_PROGRAM_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "launch/calculator_launchers.h"
#include "launch/option_form.h"
#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/help/help_service.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/close_down.h"
#include "shell/document_windows.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "shell/startup.h"
#include "shell/tools_menu.h"
#include "tests/qt_test_app.h"
#include "tests/support/program_state.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::testing {

inline void FlushEvents() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

class StartedProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        ASSERT_TRUE(settings_.isValid());
        ASSERT_TRUE(runtime_.isValid());
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        savedSettings_ = qgetenv("KORVANE_SETTINGS_DIR");
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("KORVANE_SETTINGS_DIR", settings_.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ResetProgramState();
        shell::ToolLaunchers tools;
        tools.startProgram = [this](const QString& program, const QStringList&) {
            toolsStarted << program;
            return true;
        };
        tools.openDocument = [this](const QString& path) {
            toolsStarted << path;
            return true;
        };
        tools.showCalculator = [this] { toolsStarted << QStringLiteral("calculator"); };
        shell::SetToolLaunchers(tools);
        listChooser = std::make_shared<report::ScriptedListChooser>();
        report::SetListChooser(listChooser);
        outputChooser = std::make_shared<worksheet::ScriptedOutputChooser>();
        worksheet::SetOutputChooser(outputChooser);
        worksheet::selectionScript() = worksheet::SelectionScript{};
        worksheet::selectionScript().active = true;
        // An interactive start ends with the opening dialog: closed without a choice.
        WhenModalShown([](QWidget* w) {
            if (auto* d = qobject_cast<shell::OpeningDialog*>(w)) d->done(0);
        });
        int code = 0;
        main = shell::StartProgram(*qApp, {}, code);
        ASSERT_NE(main, nullptr) << "the start ended with code " << code;
        FlushEvents();
    }

    void TearDown() override {
        if (main != nullptr) {
            // Nothing is kept: no question about changed documents.
            for (QWidget* w : shell::OpenDocumentWindows()) {
                if (auto* form = qobject_cast<worksheet::WorksheetForm*>(w)) {
                    if (worksheet::WindowRecord* r = form->record()) r->Changed = false;
                } else if (auto* r = qobject_cast<report::ReportForm*>(w)) {
                    bool unchanged = false;
                    r->Out->setChanged(unchanged);
                    if (worksheet::WindowRecord* rec = r->record()) rec->Changed = false;
                }
            }
            if (!main->isHidden()) {
                shell::QueryCloseDown();
                shell::FinishCloseDown();
            }
            delete main;
            main = nullptr;
        }
        platform::dialogs::SetMainWindow(nullptr);
        shell::SetToolLaunchers({});
        report::SetListChooser(nullptr);
        worksheet::SetOutputChooser(nullptr);
        worksheet::selectionScript() = worksheet::SelectionScript{};
        qputenv("KORVANE_SETTINGS_DIR", savedSettings_);
        qputenv("XDG_RUNTIME_DIR", savedRuntime_);
        FlushEvents();
        ResetProgramState();
        ClearApplicationExit();
    }

    // A program that closed down asked the application to exit; with no loop running in the
    // test, Qt keeps that request and every later modal loop would return at once. The
    // application's own loop clears it when it ends.
    static void ClearApplicationExit() {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    // A new workbook or report through the main window's File menu, made current.
    worksheet::WorksheetForm* NewWorkbook() {
        main->MenuAction(QStringLiteral("New &Workbook"))->trigger();
        FlushEvents();
        return worksheet::workbookTable().currentWorkbook();
    }
    report::ReportForm* NewReport() {
        main->MenuAction(QStringLiteral("New &Report"))->trigger();
        FlushEvents();
        return report::reportTable().currentReport();
    }
    QString SettingsPath(const QString& name) const { return settings_.filePath(name); }

    QTemporaryDir settings_;
    QTemporaryDir runtime_;
    QByteArray savedSettings_, savedRuntime_;

public:
    platform::dialogs::ScopedScriptedMessages messages;
    platform::dialogs::ScopedScriptedFileDialogs files;
    platform::dialogs::ScopedScriptedInput inputs;
    platform::dialogs::ScopedScriptedPrintDialog prints;
    platform::dialogs::ScopedScriptedColourFont fonts;
    launch::ScopedScriptedCalculatorShow calculators;
    launch::ScopedScriptedOptions options;
    std::shared_ptr<platform::help::RecordingHelpService> help =
        std::make_shared<platform::help::RecordingHelpService>();
    platform::help::ScopedHelpService helpScope{help};
    std::shared_ptr<report::ScriptedListChooser> listChooser;
    std::shared_ptr<worksheet::ScriptedOutputChooser> outputChooser;
    QStringList toolsStarted;
    shell::MainWindow* main = nullptr;
};

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_STARTED_PROGRAM_H

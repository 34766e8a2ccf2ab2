// report_window_fixture.h: an offscreen application, a fresh settings folder, scripted
// messages, file dialogs and list choices, and empty window tables for every test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "reporteditor/rich_text_editor.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"
#include "tests/support/program_state.h"
#include "worksheet/workbook_table.h"

namespace korvane::report::testing {

// Records what the shell is asked; saving succeeds or fails as told.
class RecordingReportHost : public ReportHost {
public:
    // The current window is read at the moment of the call, so a test can tell which window was
    // current when the save was asked for. Both lists grow together: entry n of each belongs to
    // the same call.
    bool SaveDocument() override {
        savedIndex.push_back(worksheet::workbookTable().CurrentWindowIndex);
        savedKind.push_back(worksheet::workbookTable().CurrentWindowKind);
        return saveSucceeds;
    }
    void RunAnalysis(const QString& routine, int32_t helpContext, int32_t subItem) override {
        runs.push_back({routine, helpContext, subItem});
    }
    struct Run {
        QString routine;
        int32_t helpContext;
        int32_t subItem;
    };
    // Saving is refused until a test sets this to true; the calls are recorded either way.
    bool saveSucceeds = false;
    std::vector<int32_t> savedIndex;
    std::vector<int32_t> savedKind;
    std::vector<Run> runs;
};

class ReportWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        korvane::testing::ResetProgramState();
        ASSERT_TRUE(settings_.isValid());
        qputenv("KORVANE_SETTINGS_DIR", settings_.path().toLocal8Bit());
        services::SetSettingsFolder(settings_.path());
        // With 567 to the unit, a page indent of 0.25 comes to 141.75, which the result box test
        // expects as 142.
        services::SetMeasureUnitTwips(567);
        services::ResetSettings();
        SetReportHost(&host);
        chooser = std::make_shared<ScriptedListChooser>();
        SetListChooser(chooser);
    }
    void TearDown() override {
        ReportTable& table = reportTable();
        // Each form is unloaded before it is deleted, and entries without a form are passed over.
        // The state is reset only after this loop, which still needs the table's entries to reach
        // the forms.
        for (auto& f : table.ReportForms)
            if (f) {
                f->Unload();
                delete f.data();
            }
        korvane::testing::ResetProgramState();
    }
    // A report window made current, as NewDocumentWindow(1) makes it.
    ReportForm* NewReport() {
        // ASSERT_TRUE can't be used in a function that returns a value, so a failure here is
        // recorded and the current report is returned all the same.
        EXPECT_TRUE(reportHost().NewDocumentWindow(1));
        return reportTable().currentReport();
    }

    QTemporaryDir settings_;
    RecordingReportHost host;
    // Shared with SetListChooser, so a test can script answers and read what was shown after the
    // chooser is installed.
    std::shared_ptr<ScriptedListChooser> chooser;
    platform::dialogs::ScopedScriptedMessages messages;
    platform::dialogs::ScopedScriptedFileDialogs files;
};

}  // namespace korvane::report::testing

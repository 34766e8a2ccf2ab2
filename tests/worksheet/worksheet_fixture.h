// Shared set-up of the worksheet tests: an offscreen application, a fresh settings folder,
// scripted messages and an empty workbook table for every test.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "tests/support/program_state.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/workbook_windows.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet::testing {

inline QApplication& app() {
    static int argc = 1;
    static char name[] = "worksheet_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *instance;
}

// A host that records what the shell would be asked.
class RecordingHost : public WorksheetHost {
public:
    bool ProgressShown() const override { return progressShown; }
    void CancelProgress() override { ++progressCancels; }
    void SaveSettings() override { ++settingsSaves; }
    void SetUiEnabled(bool enabled) override { uiEnabled.push_back(enabled); }
    bool SaveDocumentAs() override { return false; }
    bool progressShown = false;
    int progressCancels = 0;
    int settingsSaves = 0;
    std::vector<bool> uiEnabled;
};

class WorksheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        app();
        qputenv("KORVANE_SETTINGS_DIR", settings.path().toUtf8());
        korvane::testing::ResetProgramState();
        SetWorksheetHost(&host);
        chooser = std::make_shared<ScriptedOutputChooser>();
        SetOutputChooser(chooser);
        selectionScript().active = true;
    }
    void TearDown() override {
        korvane::testing::CloseAllWorkbooks();
        korvane::testing::ResetProgramState();
    }
    WorksheetForm* newBook() {
        EXPECT_TRUE(worksheetHost().NewDocumentWindow(0));
        return workbookTable().currentWorkbook();
    }

    QTemporaryDir settings;
    RecordingHost host;
    platform::dialogs::ScopedScriptedMessages messages;
    std::shared_ptr<ScriptedOutputChooser> chooser;
};

// Enters a column of cells from firstRow down as typed; an empty text leaves the cell empty.
inline void putColumn(platform::grid::Workbook& book, int32_t column, int32_t firstRow,
                      const std::vector<QString>& entries) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].isEmpty()) book.setEntry(firstRow + int32_t(i), column, entries[i]);
}

inline platform::grid::CellRange cells(int32_t column, int32_t row1, int32_t row2,
                                       int32_t column2 = 0) {
    return platform::grid::CellRange{row1, column, row2, column2 ? column2 : column};
}

// A selection the user makes on the grid and confirms with OK.
inline ScriptedSelection pick(std::vector<platform::grid::CellRange> ranges,
                              ScriptedSelection::Action action = ScriptedSelection::Action::Ok) {
    return ScriptedSelection{std::move(ranges), action};
}

}  // namespace korvane::worksheet::testing

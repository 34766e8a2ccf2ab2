// main_window_fixture.h: a fixture whose main window owns the dialogs under test.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_PLATFORM_DIALOGS_MAIN_WINDOW_FIXTURE_H
#define KORVANE_TESTS_PLATFORM_DIALOGS_MAIN_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "tests/qt_test_app.h"

namespace korvane::testing {

// The main window is placed at `geometry` and `helpContext` is the current help context when
// each test starts.
class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest(QRect geometry, int32_t helpContext)
        : geometry_(geometry), helpContext_(helpContext) {}
    void SetUp() override {
        EnsureApp();
        main_.setGeometry(geometry_);
        platform::dialogs::SetMainWindow(&main_);
        platform::help::SetCurrentHelpContext(helpContext_);
    }
    void TearDown() override { platform::dialogs::SetMainWindow(nullptr); }

    AppGuard app_;  // before main_: the application exists first
    QWidget main_;

private:
    QRect geometry_;
    int32_t helpContext_;
};

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_PLATFORM_DIALOGS_MAIN_WINDOW_FIXTURE_H

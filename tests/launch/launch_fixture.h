// launch_fixture.h: the shared set-up of the launch tests: an application, a main window, a
// fresh settings folder, a fixed locale and a recording help service.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"

namespace korvane::launch::testing {

// Puts shared state back to a known start before each test and detaches the main window
// afterwards. SetUp points the settings at a temporary folder before resetting them, then resets
// the help context, the pointer, the options window and the confidence choice, so what one test
// leaves there does not reach the next. Members are built before SetUp and destroyed after
// TearDown, in reverse order of declaration.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toLocal8Bit());
        services::SetSettingsFolder(dir_.path());
        services::ResetSettings();
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        main_.setGeometry(100, 80, 800, 600);
        platform::dialogs::SetMainWindow(&main_);
        platform::help::SetCurrentHelpContext(0);
        platform::dialogs::SetScreenPointer(0);
        UnloadOptForm();
        ResetConfidenceChoice();
    }
    void TearDown() override {
        UnloadOptForm();
        // main_ dies with the fixture, so the pointer to it is dropped while it still exists.
        platform::dialogs::SetMainWindow(nullptr);
    }
    // Comes first because main_ is a QWidget and needs an application.
    korvane::testing::AppGuard app_;
    std::unique_ptr<platform::runtime::ScopedLocaleProvider> locale_ =
        std::make_unique<platform::runtime::ScopedLocaleProvider>(
            platform::runtime::PointDecimalSymbols());
    std::shared_ptr<platform::help::RecordingHelpService> help_ =
        std::make_shared<platform::help::RecordingHelpService>();
    // Declared after help_, which its initialiser reads.
    platform::help::ScopedHelpService helpScope_{help_};
    QTemporaryDir dir_;
    QWidget main_;
};

}  // namespace korvane::launch::testing

// gui_application_test.cpp: the application object that the control's widgets need.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include "tests/support/application_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    korvane::testing::addApplicationEnvironment<QApplication>("reporteditor_tests");

}  // namespace

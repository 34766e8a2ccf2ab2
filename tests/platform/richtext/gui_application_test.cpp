// gui_application_test.cpp: the application object that painting and fonts need.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>

#include "tests/support/application_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    korvane::testing::addApplicationEnvironment<QGuiApplication>("richtext_tests");

}  // namespace

// application_environment.h: a test environment that holds the Qt application object.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_APPLICATION_ENVIRONMENT_H
#define KORVANE_TESTS_SUPPORT_APPLICATION_ENVIRONMENT_H

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace korvane::testing {

// App is QGuiApplication where painting and fonts are enough, QApplication where widgets are
// made. The application keeps argc and argv for its lifetime, so they live here, not on a stack.
template <class App>
class ApplicationEnvironment : public ::testing::Environment {
public:
    explicit ApplicationEnvironment(std::string programName) : name_(std::move(programName)) {}

    void SetUp() override {
        argv_[0] = name_.data();
        if (!App::instance()) app_ = new App(argc_, argv_);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    std::string name_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    App* app_ = nullptr;
};

// Registers the environment; a test program assigns the result to a namespace-scope constant.
template <class App>
::testing::Environment* addApplicationEnvironment(const char* programName) {
    return ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment<App>(programName));
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_APPLICATION_ENVIRONMENT_H

// busy_state_test.cpp: calculation flags, progress window and its Cancel, interface enabling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/busy_state.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "tests/qt_test_app.h"

namespace sv = korvane::services;
namespace dlg = korvane::platform::dialogs;

namespace {

// Runs the calculation flag, the progress window and the disabling of windows against a fake set
// of documents. The fixture registers a main window and the fake before each test. Tests set the
// fake's fields to choose what the services see, then read back what the services told it. A
// non-empty text to ShowProgress opens the progress window, and an empty one closes it and
// restores the windows.
class FakeDocuments : public sv::DocumentWindows {
public:
    int kind = -1;
    QWidget* workbook = nullptr;
    bool bar = true;
    // Stays -1 until a call arrives, so a 0 or 1 proves that the menus were really switched.
    int menusEnabled = -1;
    bool tagCleared = false;
    int CurrentWindowKind() const override { return kind; }
    QWidget* CurrentWorkbookWindow() const override { return workbook; }
    QWidget* CurrentDocumentWindow() const override { return workbook; }
    QWidget* CurrentDocumentControl() const override { return workbook; }
    void SetWorkbookMenusEnabled(QWidget*, bool enabled) override {
        menusEnabled = enabled ? 1 : 0;
    }
    bool DocumentBarVisible() const override { return bar; }
    void ClearMainWindowTag() override { tagCleared = true; }
};

class BusyTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_.setGeometry(0, 0, 800, 600);
        dlg::SetMainWindow(&main_);
        docs_ = std::make_shared<FakeDocuments>();
        sv::SetDocumentWindows(docs_);
    }
    // The empty text closes a progress window that a failed test left up, while the fake is still
    // registered. The main window is withdrawn here because main_ is destroyed after this body.
    void TearDown() override {
        sv::ShowProgress("");
        sv::SetDocumentWindows(nullptr);
        dlg::SetMainWindow(nullptr);
        dlg::SetScreenPointer(0);
    }
    korvane::testing::AppGuard app_;
    QWidget main_;
    std::shared_ptr<FakeDocuments> docs_;
};

TEST_F(BusyTest, CalculationFlag) {
    // A non-zero pointer to start with, so the 0 read at the end must come from the calls between.
    dlg::SetScreenPointer(11);
    sv::BeginCalculation();
    EXPECT_TRUE(sv::CalculationRunning());
    sv::EndCalculation();
    EXPECT_FALSE(sv::CalculationRunning());
    EXPECT_EQ(dlg::ScreenPointer(), 0);
}

TEST_F(BusyTest, FractionsAreClampedAndWrittenBack) {
    sv::ShowProgress("Importing data");
    ASSERT_NE(sv::CurrentProgressWindow(), nullptr);
    EXPECT_EQ(sv::CurrentProgressWindow()->windowTitle(), "Korvane: Importing data");
    EXPECT_TRUE(sv::ProgressShown());
    EXPECT_TRUE(docs_->tagCleared);
    // The fraction is passed by reference and corrected in place: 1.5 comes back as 1.0 with the
    // bar full, -0.2 as 0.0.
    double f = 1.5;
    EXPECT_FALSE(sv::UpdateProgress(f));
    EXPECT_EQ(f, 1.0);
    EXPECT_EQ(sv::CurrentProgressWindow()->Bar()->value(),
              sv::CurrentProgressWindow()->Bar()->maximum());
    f = -0.2;
    sv::UpdateProgress(f);
    EXPECT_EQ(f, 0.0);
    // NaN compares false with every bound, so it needs its own check to end as 0.
    f = std::nan("");
    sv::UpdateProgress(f);
    EXPECT_EQ(f, 0.0);
    sv::ShowProgress("");
    EXPECT_FALSE(sv::ProgressShown());
    EXPECT_EQ(sv::CurrentProgressWindow(), nullptr);
}

TEST_F(BusyTest, CancelIsSeenByTheRunningComputation) {
    sv::ShowProgress("Exact test");
    // The user presses Cancel while the loop runs; the click arrives through the yield.
    QTimer::singleShot(20, [] {
        if (auto* p = sv::CurrentProgressWindow()) p->CancelButton()->click();
    });
    int steps = 0;
    bool cancelled = false;
    // At 1 ms or more a step the limit lies over 100 seconds away, far past the click at 20 ms. It
    // only ends the loop if Cancel is never seen.
    for (; steps < 100000 && !cancelled; ++steps) {
        double f = steps / 100000.0;
        cancelled = sv::UpdateProgress(f);
        if (!cancelled) QThread::msleep(1);
    }
    EXPECT_TRUE(cancelled);
    EXPECT_LT(steps, 100000);
    EXPECT_FALSE(sv::ProgressShown());  // the cancelled update closed the window
    double f = 0.5;
    EXPECT_TRUE(sv::UpdateProgress(f));  // and every further call says so again
    sv::ShowProgress("Next");
    EXPECT_FALSE(sv::ProgressCancelled());  // a new progress starts uncancelled
}

TEST_F(BusyTest, DisablingKeepsTheCurrentWorkbookAndTheProgressUsable) {
    QWidget other;
    other.show();
    QWidget workbook;
    workbook.setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    workbook.show();
    docs_->kind = 0;
    // Being the current workbook is what spares this window, while other is disabled. It still
    // loses its close button and its menus.
    docs_->workbook = &workbook;
    sv::ShowProgress("Sorting");
    EXPECT_TRUE(main_.isEnabled());
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(workbook.isEnabled());
    EXPECT_FALSE(sv::SystemMenuEnabled(&workbook));
    EXPECT_FALSE(workbook.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(docs_->menusEnabled, 0);
    // A second progress text while the window is up: Cancel must stay usable.
    sv::ShowProgress("Sorting again");
    EXPECT_TRUE(sv::CurrentProgressWindow()->isEnabled());
    sv::ShowProgress("");
    EXPECT_TRUE(other.isEnabled());
    EXPECT_TRUE(sv::SystemMenuEnabled(&workbook));
    EXPECT_TRUE(workbook.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(docs_->menusEnabled, 1);
    docs_->kind = -1;
    // The workbook is a local, so the fake must drop its pointer before TearDown calls the
    // services again.
    docs_->workbook = nullptr;
}

TEST_F(BusyTest, WithoutDocumentsTheWindowsKeepTheirState) {
    // Without the document bar, showing progress disables nothing, but the direct SetUiEnabled
    // call does so even then.
    docs_->bar = false;
    QWidget other;
    other.show();
    sv::ShowProgress("Working");
    EXPECT_TRUE(other.isEnabled());
    sv::SetUiEnabled(false);  // with a report current: every window but the main one
    EXPECT_FALSE(other.isEnabled());
    EXPECT_TRUE(main_.isEnabled());
    sv::SetUiEnabled(true);
}

}  // namespace

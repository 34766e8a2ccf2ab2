// input_box_test.cpp: AskValue, interactive and scripted.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/input_box.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "tests/platform/dialogs/main_window_fixture.h"
#include "tests/qt_test_app.h"

namespace dlg = korvane::platform::dialogs;
namespace help = korvane::platform::help;
using korvane::testing::WhenModalShown;

namespace {

// Exercises AskValue in two ways. While a ScopedScriptedInput is alive, answers come from its
// queue and each prompt is recorded; otherwise a callback given to WhenModalShown acts on the real
// box. That callback has to be registered before AskValue, which returns only once the box is
// closed. The fixture supplies the main window and the help context 77, which applies when a call
// passes none.
class InputBoxTest : public korvane::testing::MainWindowTest {
protected:
    InputBoxTest() : MainWindowTest(QRect(50, 50, 900, 700), 77) {}
};

TEST_F(InputBoxTest, ScriptedAnswersAndRecordedPrompts) {
    dlg::ScopedScriptedInput script;
    script->Queue("12");
    script->Queue(dlg::kCancelAnswer);
    EXPECT_EQ(dlg::AskValue("Number of series:", "3", ""), "12");
    EXPECT_EQ(dlg::AskValue("Seed:", "1", "Randomisation", 5), dlg::kCancelAnswer);
    EXPECT_EQ(dlg::AskValue("Title:", "Plot", ""), "Plot");  // queue empty: OK on the proposal
    // An ASSERT, because the entries are indexed next; the prompt answered from the empty queue is
    // recorded as well.
    ASSERT_EQ(script->Shown().size(), 3u);
    EXPECT_EQ(script->Shown()[0].title, "Korvane");
    EXPECT_EQ(script->Shown()[0].helpContext, 77);
    EXPECT_EQ(script->Shown()[1].title, "Randomisation");
    EXPECT_EQ(script->Shown()[1].helpContext, 5);
}

TEST_F(InputBoxTest, CloseBoxAnswersCancel) {
    WhenModalShown([](QWidget* box) { box->close(); });
    EXPECT_EQ(dlg::AskValue("Mean:", "0", ""), dlg::kCancelAnswer);
}

TEST_F(InputBoxTest, OwnerClosingWhileTheBoxIsUpAnswersCancel) {
    // A bare pointer, since the callback deletes the widget while AskValue is still running.
    // Deleting a QWidget deletes its children, so a box parented to it is gone when AskValue
    // resumes.
    auto* owner = new QWidget;
    owner->show();
    WhenModalShown([owner](QWidget*) { delete owner; });
    EXPECT_EQ(dlg::AskValue("Mean:", "0", "", std::nullopt, owner), dlg::kCancelAnswer);
}

TEST_F(InputBoxTest, OkWithAnEmptyBoxIsTheEmptyText) {
    QString selected;
    WhenModalShown([&](QWidget* w) {
        auto* box = static_cast<dlg::InputBox*>(w);
        // Read before clear(), which would remove the selection.
        selected = box->Edit()->selectedText();
        box->Edit()->clear();
        QTest::keyClick(box->Edit(), Qt::Key_Return);  // Enter is OK
    });
    EXPECT_EQ(dlg::AskValue("Mean:", "2.5", ""), "");
    EXPECT_EQ(selected, "2.5");  // the proposal is shown selected
}

TEST_F(InputBoxTest, EscapeOpensHelpAndLeavesTheBoxOpen) {
    auto recorder = std::make_shared<help::RecordingHelpService>();
    // The recorder stands in for the help service until the test ends, so the request can be
    // inspected afterwards.
    help::ScopedHelpService scope(recorder);
    bool open = false;
    WhenModalShown([&](QWidget* w) {
        auto* box = static_cast<dlg::InputBox*>(w);
        QTest::keyClick(box, Qt::Key_Escape);
        open = box->isVisible();
        // Escape must not close the box, so Cancel is clicked to let AskValue return.
        box->CancelButton()->click();
    });
    EXPECT_EQ(dlg::AskValue("Mean:", "0", ""), dlg::kCancelAnswer);
    EXPECT_TRUE(open);
    ASSERT_EQ(recorder->Calls().size(), 1u);
    EXPECT_EQ(recorder->Calls()[0].context, 77);
}

TEST_F(InputBoxTest, AmpersandShownAndLongPromptGrowsTheBox) {
    QString shortLabel;
    int shortEditTop = 0, shortHeight = 0, shortButtonTop = 0;
    WhenModalShown([&](QWidget* w) {
        auto* box = static_cast<dlg::InputBox*>(w);
        shortLabel = box->PromptLabel()->text();
        // Positions are copied out here because the box is up only during the call.
        shortEditTop = box->Edit()->y();
        shortHeight = box->height();
        shortButtonTop = box->OkButton()->y();
        box->OkButton()->click();
    });
    dlg::AskValue("Salt & pepper", "", "First");
    // The text must come through unchanged, with the ampersand neither dropped nor doubled.
    EXPECT_EQ(shortLabel, "Salt & pepper");

    int longEditTop = 0, longHeight = 0, longButtonTop = 0;
    QString caption;
    WhenModalShown([&](QWidget* w) {
        auto* box = static_cast<dlg::InputBox*>(w);
        longEditTop = box->Edit()->y();
        longHeight = box->height();
        longButtonTop = box->OkButton()->y();
        caption = box->windowTitle();
        box->OkButton()->click();
    });
    const QString longPrompt =
        QString("Enter the number of bootstrap iterations to run. ").repeated(6);
    dlg::AskValue(longPrompt, "", "");
    EXPECT_GT(longEditTop, shortEditTop);
    // The box grows by exactly the distance the edit field moves down, so the space below the
    // field stays the same.
    EXPECT_EQ(longHeight - shortHeight, longEditTop - shortEditTop);
    EXPECT_EQ(longButtonTop, shortButtonTop);
    EXPECT_EQ(caption, "Korvane");  // the first call's caption does not survive
}

TEST_F(InputBoxTest, BusyPointerIsNormalDuringAndRestoredAfter) {
    dlg::SetScreenPointer(11);
    // Starts at -1 so that a callback that never ran cannot pass for the expected 0.
    int during = -1;
    WhenModalShown([&](QWidget* w) {
        during = dlg::ScreenPointer();
        static_cast<dlg::InputBox*>(w)->OkButton()->click();
    });
    dlg::AskValue("x", "1", "");
    EXPECT_EQ(during, 0);
    EXPECT_EQ(dlg::ScreenPointer(), 11);
    // The pointer setting outlives the test, so it is put back to 0 for those that follow.
    dlg::SetScreenPointer(0);
}

}  // namespace

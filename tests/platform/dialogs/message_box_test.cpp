// message_box_test.cpp: style words, results, defaults and centring of the message service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/message_box.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "tests/platform/dialogs/main_window_fixture.h"
#include "tests/qt_test_app.h"

namespace dlg = korvane::platform::dialogs;
namespace help = korvane::platform::help;

namespace {

// MainWindowTest supplies main_, placed at 100,80 and 800 by 600. It is not on screen until a test
// shows it, so tests that measure or compare windows call show() themselves and the scripted ones
// leave it hidden.
class MessageBoxTest : public korvane::testing::MainWindowTest {
protected:
    MessageBoxTest() : MainWindowTest(QRect(100, 80, 800, 600), 0) {}
};

TEST_F(MessageBoxTest, ButtonSetsDefaultsAndEscape) {
    // The style words the program uses, with their buttons, default and Esc result.
    const struct {
        // The style is a sum: 292 is 4 for Yes and No, 32 for the question icon and 256 for the
        // second button as default. Adding 16384 asks for a Help button, so 16419 is 35 with Help;
        // its results stay those of 35, because Help gives no answer.
        int32_t style;
        // The order matters, since the default is counted along this list: 2 + 512 asks for the
        // third of {3, 4, 5} and gives 5.
        std::vector<int32_t> buttons;
        int32_t def;
        // Empty where Esc must not answer, as in sets with neither Cancel (2) nor a lone OK. With
        // OK alone, Esc gives 1.
        std::optional<int32_t> escape;
    } rows[] = {
        {48, {1}, 1, 1},
        {35, {6, 7, 2}, 6, 2},
        {292, {6, 7}, 7, std::nullopt},
        {16419, {6, 7, 2}, 6, 2},
        {1, {1, 2}, 1, 2},
        {2 + 512, {3, 4, 5}, 5, std::nullopt},
        {5 + 256, {4, 2}, 2, 2},
        {4 + 768, {6, 7}, 6, std::nullopt},  // no fourth button: the first is the default
    };
    for (const auto& r : rows) {
        EXPECT_EQ(dlg::ButtonResults(r.style), r.buttons) << r.style;
        EXPECT_EQ(dlg::DefaultResult(r.style), r.def) << r.style;
        EXPECT_EQ(dlg::EscapeResult(r.style), r.escape) << r.style;
    }
}

TEST_F(MessageBoxTest, ScriptedServiceReturnsQueuedAnswersAndRecordsPrompts) {
    // While this object lives, prompts are recorded and answered from the queue instead of opening
    // a modal box that would wait for a user.
    dlg::ScopedScriptedMessages script;
    // Set before the first prompt, which passes no context and so must record 4711. The fourth
    // passes 99, which takes precedence.
    help::SetCurrentHelpContext(4711);
    script->Queue(dlg::kResultOk);
    script->Queue(dlg::kResultCancel);
    script->Queue(dlg::kResultNo);
    script->Queue(dlg::kResultYes);
    EXPECT_EQ(dlg::ShowCenteredMessage("File saved", 48), 1);
    EXPECT_EQ(dlg::ShowCenteredMessage("Save changes to Book 1?", 35,
                                       QStringLiteral("Korvane Close-Down")),
              2);
    EXPECT_EQ(dlg::ShowCenteredMessage("Replace?", 292), 7);
    EXPECT_EQ(dlg::ShowCenteredMessage("Continue?", 16419, std::nullopt, std::nullopt, 99), 6);
    // With the queue empty, the default button answers.
    EXPECT_EQ(dlg::ShowCenteredMessage("Replace?", 292), 7);
    EXPECT_EQ(dlg::ShowCenteredMessage("Continue?", 16419), 6);

    const auto& shown = script->Shown();
    // Four queued answers and two defaults make six records. This is an ASSERT because the lines
    // below index into the list.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].prompt, "File saved");
    EXPECT_EQ(shown[0].caption, "Korvane");
    EXPECT_EQ(shown[0].helpContext, 4711);
    EXPECT_EQ(shown[0].helpFile, help::ApplicationHelpFile());
    // No owner was passed and no window is active, so the main window is taken.
    EXPECT_EQ(shown[0].owner.data(), &main_);
    EXPECT_EQ(shown[1].caption, "Korvane Close-Down");
    EXPECT_EQ(shown[1].style, 35);
    EXPECT_EQ(shown[3].helpContext, 99);
}

TEST_F(MessageBoxTest, OwnerThatCannotBeHadKeepsThePreviousOwner) {
    dlg::ScopedScriptedMessages script;
    QWidget other;
    dlg::ShowCenteredMessage("a", 48, std::nullopt, std::nullopt, std::nullopt, &other);
    // With the main window gone and no owner passed, the second prompt has nothing to choose from
    // and must fall back on the owner of the first.
    dlg::SetMainWindow(nullptr);
    dlg::ShowCenteredMessage("b", 48);
    EXPECT_EQ(script->Shown()[1].owner.data(), &other);
}

TEST_F(MessageBoxTest, InteractiveBoxCentresOnItsOwnerAndAnswersTheButton) {
    main_.show();
    QRect boxFrame;
    QString prompt;
    // The callback has to be registered before the message is shown, because that call returns
    // only once the box is answered. Frame and text are copied out while the box is still up.
    korvane::testing::WhenModalShown([&](QWidget* box) {
        boxFrame = box->frameGeometry();
        // The label is found by its object name, so renaming it in the dialog breaks this lookup.
        prompt = box->findChild<QLabel*>("prompt")->text();
        // Button texts carry their mnemonic mark, hence "&No", while "OK" and "Help" have none.
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == "&No") b->click();
    });
    const int32_t r =
        dlg::ShowCenteredMessage("Save & close?", 35, QStringLiteral("Korvane Close-Down"));
    EXPECT_EQ(r, dlg::kResultNo);
    // The ampersand in a prompt is plain text and must be neither dropped nor doubled.
    EXPECT_EQ(prompt, "Save & close?");
    const QPoint centre = main_.frameGeometry().center();
    // QRect centres are whole numbers: a frame at 100 and 800 wide has its centre at (100 + 899) /
    // 2 = 499. One pixel of tolerance absorbs that rounding.
    EXPECT_NEAR(boxFrame.center().x(), centre.x(), 1);
    EXPECT_NEAR(boxFrame.center().y(), centre.y(), 1);
}

// A message raised without an owner stands over the window the user works in (a calculator
// window), not over the main window, which would come to the front and hide the cells it is
// about; inside a modal dialog, over that dialog.
TEST_F(MessageBoxTest, MessageWithoutOwnerStandsOverTheActiveWindow) {
    main_.show();
    QWidget calculator;
    calculator.setWindowTitle("Counts");
    calculator.setGeometry(QRect(500, 300, 360, 240));
    calculator.show();
    calculator.activateWindow();
    // Activation arrives through the event loop, so the test waits for it; otherwise the message
    // could still find another window active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calculator));
    QWidget* parent = nullptr;
    QRect boxFrame;
    korvane::testing::WhenModalShown([&](QWidget* box) {
        parent = box->parentWidget();
        boxFrame = box->frameGeometry();
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == "OK") b->click();
    });
    EXPECT_EQ(dlg::ShowCenteredMessage("Error: invalid data input.", 16432), dlg::kResultOk);
    EXPECT_EQ(parent, &calculator);
    EXPECT_NEAR(boxFrame.center().x(), calculator.frameGeometry().center().x(), 1);
    EXPECT_NEAR(boxFrame.center().y(), calculator.frameGeometry().center().y(), 1);

    // From here on prompts are only recorded, so the owner is checked without a box opening.
    dlg::ScopedScriptedMessages script;
    // The box that just closed had been the active window, so the calculator is made active again.
    calculator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&calculator));
    dlg::ShowCenteredMessage("a", 48);
    QDialog options(&calculator);
    // Queued before exec(), which blocks; the timer fires inside the dialog's own event loop,
    // where the dialog is the modal window. reject() then lets exec() return.
    QTimer::singleShot(0, &options, [&] {
        dlg::ShowCenteredMessage("b", 48);
        options.reject();
    });
    options.exec();
    ASSERT_EQ(script->Shown().size(), 2u);
    EXPECT_EQ(script->Shown()[0].owner.data(), &calculator);
    EXPECT_EQ(script->Shown()[1].owner.data(), &options);
}

TEST_F(MessageBoxTest, HelpButtonOpensTheTopicAndKeepsTheBox) {
    auto recorder = std::make_shared<help::RecordingHelpService>();
    help::ScopedHelpService scope(recorder);
    help::SetCurrentHelpContext(321);
    bool stillOpenAfterHelp = false;
    korvane::testing::WhenModalShown([&](QWidget* box) {
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == "Help") b->click();
        // click() runs its handlers before returning, so this reads the state after Help and
        // before Esc closes the box.
        stillOpenAfterHelp = box->isVisible();
        QTest::keyClick(box, Qt::Key_Escape);  // Cancel exists: Esc answers it
    });
    EXPECT_EQ(dlg::ShowCenteredMessage("Go on?", 16419), dlg::kResultCancel);
    EXPECT_TRUE(stillOpenAfterHelp);
    ASSERT_EQ(recorder->Calls().size(), 1u);
    EXPECT_EQ(recorder->Calls()[0].context, 321);
}

// A prompt wider or taller than the screen: the import's note after the path of a file with a
// name longer than any screen is wide, wrapped at a width the screen has room for with the
// name cut in the middle; thousands of lines scroll in the box. Either way the box and its OK
// button stand on the screen.
TEST_F(MessageBoxTest, ALongPromptFitsTheScreenWithItsButtonOnIt) {
    main_.show();
    const QString note = QStringLiteral(
        "The quotation mark that opens a field on line 3 is never closed: the rest of the file, "
        "lines 3 to 412345, was read into that one cell. A field on line 3 is longer than the "
        "32,767 characters a cell holds and was cut short.");
    // 415 characters without a space, so word wrapping alone cannot make it fit.
    const QString path = QStringLiteral("/home/user/") + QString(400, u'x') + ".csv";
    QStringList many;
    for (int i = 1; i <= 3000; ++i) many << QStringLiteral("line %1 of the message").arg(i);
    const struct {
        QString prompt;
        bool scrolled;
    } cases[] = {{path + "\r\n" + note, false}, {note + "\r\n" + many.join("\r\n"), true}};
    for (const auto& c : cases) {
        QRect screen, frame, ok, label;
        QString shown;
        bool scrolled = false;
        korvane::testing::WhenModalShown([&](QWidget* box) {
            screen = dlg::AvailableScreenArea(box);
            frame = box->frameGeometry();
            const auto* prompt = box->findChild<QLabel*>("prompt");
            shown = prompt->text();
            // Mapped to global coordinates, because a child's own geometry is relative to its
            // parent and the screen area is not.
            label = QRect(prompt->mapToGlobal(QPoint(0, 0)), prompt->size());
            scrolled = box->findChild<QWidget*>("promptArea") != nullptr;
            for (auto* b : box->findChildren<QPushButton*>())
                if (b->text() == "OK") {
                    ok = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                    b->click();
                }
        });
        EXPECT_EQ(dlg::ShowCenteredMessage(c.prompt, dlg::kOkOnly | dlg::kExclamation,
                                           QStringLiteral("File Import")),
                  dlg::kResultOk);
        SCOPED_TRACE(c.scrolled ? "tall" : "wide");
        EXPECT_TRUE(screen.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        EXPECT_TRUE(screen.contains(ok));
        // Only the width is limited: in the scrolled case the label may be taller than the screen.
        EXPECT_LE(label.width(), screen.width());
        EXPECT_EQ(scrolled, c.scrolled);
        // The note must survive unbroken in both cases, so wrapping may not insert line breaks
        // into the label's text.
        EXPECT_TRUE(shown.contains(note));
        if (!c.scrolled) {
            EXPECT_TRUE(shown.startsWith("/home/user/xxx"));
            // The ellipsis marks the cut in the file name.
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
            EXPECT_FALSE(shown.contains(path));
        }
    }
}

TEST_F(MessageBoxTest, OwnerClosingWhileTheBoxIsUpDoesNotCrash) {
    // Allocated on the heap because the callback deletes it while the message call is still
    // running.
    auto* owner = new QWidget;
    owner->show();
    korvane::testing::WhenModalShown([owner](QWidget*) { delete owner; });
    // The box goes with its owner; the answer is what Esc would give.
    EXPECT_EQ(
        dlg::ShowCenteredMessage("Save?", 35, std::nullopt, std::nullopt, std::nullopt, owner),
        dlg::kResultCancel);
}

TEST_F(MessageBoxTest, EscapeDoesNotCloseAYesNoBox) {
    korvane::testing::WhenModalShown([&](QWidget* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        // Registered after Esc was sent, so it finds the box only if it is still up. Yes is not
        // the default of 292, so the result 6 can come only from this click.
        korvane::testing::WhenModalShown([](QWidget* stillThere) {
            for (auto* b : stillThere->findChildren<QPushButton*>())
                if (b->text() == "&Yes") b->click();
        });
    });
    EXPECT_EQ(dlg::ShowCenteredMessage("Replace?", 292), dlg::kResultYes);
}

// Enter gives the default button's answer, the second one here, even where the focus stands on
// the first.
TEST_F(MessageBoxTest, EnterAnswersTheDefaultButton) {
    korvane::testing::WhenModalShown([&](QWidget* box) {
        for (auto* b : box->findChildren<QPushButton*>())
            if (b->text() == "&Yes") b->setFocus();
        // The key goes to the focused button, which would normally take Enter as its own click;
        // the box is used when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box,
                        Qt::Key_Return);
    });
    EXPECT_EQ(
        dlg::ShowCenteredMessage("Replace?", dlg::kYesNo | dlg::kQuestion | dlg::kDefaultButton2),
        dlg::kResultNo);
}

}  // namespace

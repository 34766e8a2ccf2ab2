// window_services_test.cpp: moving the focus on Enter, selecting an entry, and the two
// standard messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/window_services.h"

#include <QLabel>
#include <QLineEdit>

#include "launch/standard_messages.h"
#include "platform/dialogs/message_box.h"
#include "tests/launch/launch_fixture.h"

namespace dlg = korvane::platform::dialogs;
namespace hlp = korvane::platform::help;
using namespace korvane::launch;

namespace {

class WindowServicesTest : public korvane::launch::testing::LaunchTest {};

TEST_F(WindowServicesTest, FocusMovesToTheNextVisibleControl) {
    QWidget window;
    auto* a = new QLineEdit(&window);
    auto* line = new QLineEdit(&window);
    line->setObjectName("Line1");  // lines are never chosen
    auto* b = new QLineEdit(&window);
    auto* c = new QLineEdit(&window);
    auto* caption = new QLabel("last", &window);  // the collection's last control
    (void)caption;
    window.show();
    QApplication::setActiveWindow(&window);

    a->setFocus();
    FocusNextControl(&window);
    EXPECT_EQ(window.focusWidget(), b);
    b->hide();
    a->setFocus();
    FocusNextControl(&window);
    EXPECT_EQ(window.focusWidget(), c);
    // Nothing after c: the last control is chosen, a label, so the focus stays.
    FocusNextControl(&window);
    EXPECT_EQ(window.focusWidget(), c);
    // An explicit tab index wins over the chain order.
    a->setProperty("TabIndex", 10);
    c->setProperty("TabIndex", 5);
    c->setFocus();
    FocusNextControl(&window);
    EXPECT_EQ(window.focusWidget(), a);

    a->setText("12.5");
    SelectAllText(a);
    EXPECT_EQ(a->selectedText(), "12.5");
}

TEST_F(WindowServicesTest, StandardMessages) {
    dlg::ScopedScriptedMessages messages;
    hlp::SetCurrentHelpContext(4040);
    dlg::SetScreenPointer(11);
    ShowInvalidInputError();
    EXPECT_EQ(dlg::ScreenPointer(), 0);
    ShowCalculationError();
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Error: invalid data input.");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane");
    EXPECT_EQ(messages->Shown()[0].helpContext, 4040);
    EXPECT_EQ(messages->Shown()[0].owner, &main_);
    EXPECT_EQ(messages->Shown()[1].prompt, "Error in calculation, report invalid.");
    EXPECT_EQ(messages->Shown()[1].style, 48);
}

}  // namespace

// lock_keys_test.cpp: the Caps Lock and Num Lock states as an X server holds them, and off where
// nothing can tell them.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard/lock_keys.h"

#include <gtest/gtest.h>

#include "tests/support/office_suite.h"
#include "tests/support/x_display.h"

#if defined(KORVANE_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace korvane::platform::keyboard {
namespace {

// The locks set on a server of the test's own are the ones read back, each alone and both.
TEST(LockKeys, TheLocksOfTheXServerAreRead) {
#if defined(KORVANE_HAVE_X11)
    korvane::testing::TestXServer server;
    if (!server.missing().empty()) {
        if (korvane::testing::RunningInCi())
            FAIL() << server.missing() << ": CI runs the X server checks (./test.sh installs it)";
        GTEST_SKIP() << server.missing();
    }
    Display* display = XOpenDisplay(server.name().toLatin1().constData());
    ASSERT_NE(display, nullptr) << server.name().toStdString();
    EXPECT_EQ(LockKeyStatesOfDisplay(display), LockKeyStates{});
    const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(numLock, 0u) << "the server's keyboard has no Num Lock key";
    const struct {
        unsigned locked;
        LockKeyStates read;
    } cases[] = {{LockMask, {true, false}},
                 {numLock, {false, true}},
                 {LockMask | numLock, {true, true}},
                 {0, {false, false}}};
    for (const auto& c : cases) {
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask | numLock, c.locked);
        XSync(display, False);
        const LockKeyStates read = LockKeyStatesOfDisplay(display);
        EXPECT_EQ(read.capsLock, c.read.capsLock) << "locked " << c.locked;
        EXPECT_EQ(read.numLock, c.read.numLock) << "locked " << c.locked;
    }
    XCloseDisplay(display);
#else
    GTEST_SKIP() << "built without X11";
#endif
}

// Without a display nothing tells the locks: both read off, never a guess. A reader stands in
// for the desktop until it is taken away.
TEST(LockKeys, WithoutADisplayBothAreOff) {
    EXPECT_EQ(LockKeyStatesOfDisplay(nullptr), LockKeyStates{});
    EXPECT_EQ(CurrentLockKeyStates(), LockKeyStates{});
    SetLockKeyReader([] { return LockKeyStates{true, false}; });
    EXPECT_EQ(CurrentLockKeyStates(), (LockKeyStates{true, false}));
    SetLockKeyReader({});
    EXPECT_EQ(CurrentLockKeyStates(), LockKeyStates{});
}

}  // namespace
}  // namespace korvane::platform::keyboard

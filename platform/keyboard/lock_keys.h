// lock_keys.h: the states of the keyboard's Caps Lock and Num Lock as the desktop knows them.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_PLATFORM_KEYBOARD_LOCK_KEYS_H
#define KORVANE_PLATFORM_KEYBOARD_LOCK_KEYS_H

#include <functional>

struct _XDisplay;

namespace korvane::platform::keyboard {

struct LockKeyStates {
    bool capsLock = false;
    bool numLock = false;
    bool operator==(const LockKeyStates&) const = default;
};

// The locks of the keyboard of the application's display: read from the X server when the
// application runs on X11; both off where the platform gives no way of knowing them
// (offscreen, Wayland), rather than a state that may not be true.
LockKeyStates CurrentLockKeyStates();

// A reader in place of the desktop's, for tests; an empty one gives the desktop's back.
void SetLockKeyReader(std::function<LockKeyStates()> reader);

// The locks as the X server of the display holds them (its core keyboard's locked modifiers);
// both off for no display or a server without the keyboard extension.
LockKeyStates LockKeyStatesOfDisplay(_XDisplay* display);

}  // namespace korvane::platform::keyboard

#endif  // KORVANE_PLATFORM_KEYBOARD_LOCK_KEYS_H

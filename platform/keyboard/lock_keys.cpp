// lock_keys.cpp: the lock states, from the X server's keyboard extension where there is one.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keyboard/lock_keys.h"

#include <QGuiApplication>
#include <utility>

#if defined(KORVANE_HAVE_X11)
#if QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#endif
// Last: Xlib's macros (None, Bool, KeyPress ...) would clash with names in Qt's headers.
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#endif

namespace korvane::platform::keyboard {

namespace {

std::function<LockKeyStates()>& reader() {
    static std::function<LockKeyStates()> r;
    return r;
}

}  // namespace

LockKeyStates LockKeyStatesOfDisplay(_XDisplay* display) {
#if defined(KORVANE_HAVE_X11)
    if (display == nullptr) return {};
    XkbStateRec state{};
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return {};
    // Caps Lock locks the Lock modifier; Num Lock whichever modifier its key is bound to
    // (Mod2 on most keyboards), none when no key of the keyboard is Num Lock.
    const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
    return {(state.locked_mods & LockMask) != 0,
            numLock != 0 && (state.locked_mods & numLock) != 0};
#else
    (void)display;
    return {};
#endif
}

LockKeyStates CurrentLockKeyStates() {
    if (reader()) return reader()();
#if defined(KORVANE_HAVE_X11) && QT_CONFIG(xcb)
    if (qGuiApp != nullptr)
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            return LockKeyStatesOfDisplay(x11->display());
#endif
    return {};
}

void SetLockKeyReader(std::function<LockKeyStates()> reader) {
    ::korvane::platform::keyboard::reader() = std::move(reader);
}

}  // namespace korvane::platform::keyboard

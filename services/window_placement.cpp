// window_placement.cpp: placement arithmetic and the widget moves.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/window_placement.h"

#include <QWidget>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/vb_conversions.h"
#include "services/settings_file.h"

namespace korvane::services {

namespace rt = platform::runtime;
namespace dlg = platform::dialogs;

namespace {

// Puts a window back where its section of the settings file says, and stores that place again on
// saving. A restore reads the section with the window's present values as defaults, lets
// PlaceFromStored do the arithmetic in twips without touching a widget, then converts to pixels
// and moves the window. Saving and the first-run defaults gather their keys in a batch, so a
// section goes out in one rewrite. Sections are named by objectName, so two windows with the same
// name share one place.
int32_t Whole(double v) { return rt::CLng(v).value_or(0); }

// One axis of the fit: position and length against the screen extent.
void FitAxis(int32_t& pos, int32_t& len, int32_t currentLen, int32_t screen, bool keepSize) {
    // With a screen of 10000, position 8000 and length 3000 end at 11000, so the window is centred
    // at 3500. A length of 12000 first shrinks to 8000 and then starts at 1000. An axis that fits
    // is left as stored.
    if (pos + len <= screen && pos >= 0) return;
    // A window that keeps its size will not be resized, so centring must reckon with its real
    // length, not the stored one.
    if (keepSize)
        len = currentLen;
    else if (len > screen)
        len = Whole(0.8 * screen);
    pos = Whole(screen / 2.0 - len / 2.0);
}

// A stored value that does not convert counts as 0.
int32_t ReadWhole(const QString& section, const QString& key, int32_t def) {
    return IniToLong(ReadIniKey(section, key, def)).value_or(0);
}

// The window's place in twips: where its frame stands, and the size of the window itself. A
// window's frame is known only once it is shown, after the restore, so the stored size is the
// window's own: restored, a window comes back at the size it was saved with.
QRect PlaceTwips(const QWidget* window) {
    const QRect frame = dlg::FrameTwips(window);
    const QSize size = window->size();
    return {frame.topLeft(), QSize(int(std::nearbyint(dlg::PixelsToTwips(size.width()))),
                                   int(std::nearbyint(dlg::PixelsToTwips(size.height()))))};
}

}  // namespace

PlacementResult PlaceFromStored(const StoredPlacement& s, const QRect& current, QSize screen,
                                bool keepSize) {
    PlacementResult r;
    // Only the maximised state is brought back; a window stored as minimised opens in the normal
    // state. This is set before the early return, so a section that holds nothing but WindowState
    // 2 still maximises.
    r.maximise = s.WindowState == 2;
    // Missing keys come back as the current values, so four equal numbers count as nothing stored.
    if (s.Top == current.top() && s.Left == current.left() && s.Width == current.width() &&
        s.Height == current.height()) {
        r.centreOnMain = true;
        return r;
    }
    int32_t top = s.Top, height = s.Height, left = s.Left, width = s.Width;
    FitAxis(top, height, current.height(), screen.height(), keepSize);
    FitAxis(left, width, current.width(), screen.width(), keepSize);
    // FitAxis leaves the stored length in place on an axis that fits, so the window's own size is
    // put back here.
    if (keepSize) {
        width = current.width();
        height = current.height();
    }
    r.rect = QRect(left, top, width, height);
    return r;
}

void RestoreFormPlacement(QWidget* window, bool keepSize) {
    dlg::SetBusyCursor();
    if (window == nullptr) return;
    const QString section = window->objectName();
    // The same rectangle must serve as the defaults below and as the comparison in
    // PlaceFromStored, whose test for nothing stored relies on the defaults coming back unchanged.
    const QRect current = PlaceTwips(window);
    const Qt::WindowStates ws = window->windowState();
    const int32_t currentState = (ws & Qt::WindowMinimized)   ? 1
                                 : (ws & Qt::WindowMaximized) ? 2
                                                              : 0;
    StoredPlacement s;
    s.Top = ReadWhole(section, QStringLiteral("Top"), current.top());
    s.Left = ReadWhole(section, QStringLiteral("Left"), current.left());
    s.Width = ReadWhole(section, QStringLiteral("Width"), current.width());
    s.Height = ReadWhole(section, QStringLiteral("Height"), current.height());
    s.WindowState = ReadWhole(section, QStringLiteral("WindowState"), currentState);
    const PlacementResult r = PlaceFromStored(s, current, dlg::ScreenSizeTwips(), keepSize);
    if (r.centreOnMain) {
        dlg::CenterFormOnParent(window, nullptr);
    } else {
        window->move(dlg::TwipsToPixels(r.rect.left()), dlg::TwipsToPixels(r.rect.top()));
        // A stored length of 0, or one that did not convert, still leaves the window one pixel.
        if (!keepSize)
            window->resize(std::max(1, dlg::TwipsToPixels(r.rect.width())),
                           std::max(1, dlg::TwipsToPixels(r.rect.height())));
    }
    // Set after the move and resize, so a maximised window has the restored place to go back to
    // when the user un-maximises it.
    window->setWindowState(r.maximise ? Qt::WindowMaximized : Qt::WindowNoState);
}

void SaveFormPlacement(QWidget* window) {
    if (window == nullptr) return;
    const QString section = window->objectName();
    const Qt::WindowStates ws = window->windowState();
    const int16_t state = (ws & Qt::WindowMinimized) ? 1 : (ws & Qt::WindowMaximized) ? 2 : 0;
    IniKeyBatch keys;
    // The rectangle of a minimised or maximised window is not its normal place, so only the state
    // is written then and the four earlier keys stay in the file.
    if (state == 0) {
        const QRect f = PlaceTwips(window);
        keys.Add(section, QStringLiteral("Top"), static_cast<float>(f.top()));
        keys.Add(section, QStringLiteral("Left"), static_cast<float>(f.left()));
        keys.Add(section, QStringLiteral("Width"), static_cast<float>(f.width()));
        keys.Add(section, QStringLiteral("Height"), static_cast<float>(f.height()));
    }
    keys.Add(section, QStringLiteral("WindowState"), state);
    keys.Write();
}

void WriteWindowDefaults(const QString& section) {
    const QSize screen = dlg::ScreenSizeTwips();
    IniKeyBatch keys;
    // A tenth of the screen stays free on each side: a width of 20000 twips gives Left 2000 and
    // Width 16000.
    keys.Add(section, QStringLiteral("Top"), 0.1 * screen.height());
    keys.Add(section, QStringLiteral("Left"), 0.1 * screen.width());
    keys.Add(section, QStringLiteral("Width"), 0.8 * screen.width());
    keys.Add(section, QStringLiteral("Height"), 0.8 * screen.height());
    keys.Add(section, QStringLiteral("WindowState"), int16_t{0});
    keys.Write();
}

}  // namespace korvane::services

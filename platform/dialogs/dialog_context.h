// dialog_context.h: what every dialog service shares: the main window (the default owner),
// twips conversions and the screen size, and the screen's busy pointer.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

namespace korvane::platform::dialogs {

// The program title, the default caption of messages and the input box.
inline const QString kProgramTitle = QStringLiteral("Korvane");

// The main window: default owner of message boxes, centring parent of dialogs.
void SetMainWindow(QWidget* window);
// The dialogs' program state back to its start: no main window, an empty file request.
void ResetState();
QWidget* MainWindow();

// Twips (1/1440 inch) against the primary screen's logical pixels.
double TwipsPerPixel();
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);
// The primary screen's size in twips (a 1920 x 1080 default without a screen).
QSize ScreenSizeTwips();
// A widget's outer frame in twips (Left, Top, Width, Height).
QRect FrameTwips(const QWidget* w);

// The screen's mouse pointer: 11 the hourglass, 0 the default. The pointer of the current
// workbook grid is not this module's: callers that own one hook it in.
int ScreenPointer();
void SetScreenPointer(int pointer);

// Busy state of the screen and of the current grid (through the hook, when installed).
void SetBusyCursor();
void ClearBusyCursor();
// The shell installs these to reach the current workbook's grid pointer: get returns the
// grid's pointer or -1 when no workbook is current, set changes it.
void SetGridPointerHooks(std::function<int()> get, std::function<void(int)> set);

}  // namespace korvane::platform::dialogs

// window_centering.h: placing a dialog over its parent and a message box over its owner.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace korvane::platform::dialogs {

// Top-left (twips) of a form of formSize centred over parent, kept 100 twips off the bottom
// and right screen edges (top and left are not tested). Integer halves round toward zero.
QPoint CenteredFormPosition(QSize formSize, QRect parent, QSize screen);

// Sets the busy cursor, puts the form in the normal state and moves it over the centre of
// the parent (or of the main window when parent is null), size unchanged.
void CenterFormOnParent(QWidget* form, QWidget* parent);
// The same over a rectangle in twips.
void CenterFormOnParent(QWidget* form, QRect parentTwips);

// Top-left of a box centred on an owner rectangle, halves to even, not kept on the screen.
QPoint CenteredBoxPosition(QRect owner, QSize box);

// The width a window needs for its title bar to show its whole title: the title in the bold
// form of the window's font, of the system's title font or of the desktop's sans face, the
// widest, with room for the window's icon and buttons.
int TitleBarWidth(const QWidget* window);
// Makes a window that sizes itself by its layout at least as wide as its title needs (at
// most the screen's width).
void WidenToTitle(QWidget* window);

// The available area of the screen the widget is on (the primary screen's when it has none).
QRect AvailableScreenArea(const QWidget* widget);
// The tallest a dialog may be: 90% of the available screen height.
int TallestDialogHeight(const QWidget* widget);
// Moves a window whose frame reaches out of the available screen area back inside it (its
// top-left corner first, when it is larger than the area).
void KeepOnScreen(QWidget* window);

}  // namespace korvane::platform::dialogs

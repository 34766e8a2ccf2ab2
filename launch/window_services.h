// window_services.h: selecting a text box's whole entry and moving the focus on Enter.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QWidget;

namespace korvane::launch {

// Above every tab index a control may be chosen for.
inline constexpr int kTabIndexLimit = 3000;

// Selects the whole entry, so the next key press replaces it.
void SelectAllText(QLineEdit* textBox);

// Moves the focus to the visible control with the next higher tab index (below 3000) of the
// window; with none, to the window's last control. Menus, pop-ups and lines ("popup", names
// holding "p_" or "line") are never chosen. A chosen control that takes no focus leaves the
// focus where it was. A control's tab index is its "TabIndex" property when it has one, else
// its place in the window's tab order.
void FocusNextControl(QWidget* window);

}  // namespace korvane::launch

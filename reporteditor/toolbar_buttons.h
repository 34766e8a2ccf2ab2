// toolbar_buttons.h: the report editor toolbar's fixed button set and the rules that tie its
// buttons to the selection's formats, its clicks to actions and its presses to drop-downs.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_TOOLBAR_BUTTONS_H
#define KORVANE_REPORTEDITOR_TOOLBAR_BUTTONS_H

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "reporteditor/korvane_ed_export.h"

namespace korvane::reporteditor {

enum class ButtonKind { Plain, Check, Group, Separator, Placeholder };

struct ToolbarButtonSpec {
    const char* key;  // empty for separators
    ButtonKind kind;
    bool shown;
    const char* imageKey;  // empty when the button has no image
    const char* tooltip;
    const char* description;
    int32_t widthTwips;  // placeholders only
};

// The 41 buttons, from the left.
KORVANE_ED_EXPORT std::span<const ToolbarButtonSpec> ToolbarButtons();
// The 31 image keys of the toolbar's image list, index 1 to 31 in order.
KORVANE_ED_EXPORT std::span<const char* const> ToolMapKeys();
// Index (from 0) of the button with that key, ignoring case; -1 when there is none.
KORVANE_ED_EXPORT int FindToolbarButton(const QString& key);

// Geometry, twips.
inline constexpr int32_t kToolbarButtonWidth = 345;
inline constexpr int32_t kToolbarButtonHeight = 330;
inline constexpr int32_t kToolbarSeparatorWidth = 120;
inline constexpr int32_t kDropDownHitWidth = 360;
inline constexpr int32_t kDropDownHitHeight = 330;
inline constexpr int32_t kDropDownFrameDx = 180;
inline constexpr int32_t kDropDownFrameDy = 375;
inline constexpr int32_t kFontFrameWidth = 2895, kFontFrameHeight = 435;
inline constexpr int32_t kSizeFrameWidth = 855, kSizeFrameHeight = 435;
inline constexpr int32_t kColFrameWidth = 1155, kColFrameHeight = 2235;

// Left edges (twips from the toolbar's left) of the buttons laid out from the given start:
// shown buttons in order, hidden ones taking no room and reporting no place.
KORVANE_ED_EXPORT std::array<std::optional<int32_t>, 41> ToolbarButtonLefts(int32_t start);

// A button's pressed and mixed (indeterminate) flags.
struct ButtonState {
    bool pressed = false;
    bool mixed = false;
    bool operator==(const ButtonState&) const = default;
};
// A tri-state format shown on a button: true pressed, false released, nullopt (the selection
// is mixed) mixed with the pressed state kept.
KORVANE_ED_EXPORT void ApplyTriState(ButtonState& button, std::optional<bool> state);
// Character offset (twips): raised presses "super", lowered "sub", 0 releases both, mixed
// marks both mixed.
KORVANE_ED_EXPORT void ApplyOffsetState(ButtonState& super, ButtonState& sub,
                                        std::optional<int32_t> offset);
// Alignment 0 left, 1 right, 2 centre presses the matching button; anything else marks all three
// mixed.
KORVANE_ED_EXPORT void ApplyAlignmentState(ButtonState& left, ButtonState& right,
                                           ButtonState& centre, std::optional<int> alignment);

// What a click on the button with this key does (keys compared ignoring case).
enum class ToolbarAction {
    None,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    Delete,
    Search,
    Bold,
    Italic,
    Underline,
    Strike,
    Super,
    Sub,
    AlignLeft,
    AlignRight,
    AlignCentre,
    Bullet
};
KORVANE_ED_EXPORT ToolbarAction ActionForKey(const QString& key);

// The hit box of a drop-down button whose top-left corner is (left, top): 360 x 330 twips,
// every edge excluded.
KORVANE_ED_EXPORT bool IsOverToolbarButton(double left, double top, int32_t x, int32_t y);

enum class DropDown { None, Font, Size, Colour };
struct DropDownHit {
    DropDown frame = DropDown::None;
    int button = -1;  // index of the button that opens it
};
// The walk of a press at (x, y) twips over the toolbar: "font" and "size" open their frames when
// hit; the first "colour" button ends the walk, opening its frame only when hit. Only the left
// mouse button (1) opens anything. place(i) gives button i's top-left, nullopt when it has none.
KORVANE_ED_EXPORT DropDownHit
FindDropDown(int mouseButton, double x, double y,
             const std::function<std::optional<std::pair<double, double>>(int)>& place);

// Text of a font size for the size boxes: empty when the sizes are mixed, else the plain number
// (10, or 10.5 with the user's decimal separator).
KORVANE_ED_EXPORT QString FontSizeText(std::optional<float> size);
// The entry a font list shows for the selection's font: -1 when the fonts are mixed, the first
// entry equal to the name ignoring case, or the current entry when none is.
KORVANE_ED_EXPORT int FontEntryIndex(const QStringList& entries, const std::optional<QString>& name,
                                     int current);

// The border of an opened drop-down frame of w x h twips: three connected lines down the right
// edge, along the bottom and up the left edge; no line on top.
struct BorderLine {
    int32_t x1, y1, x2, y2;
    bool shadow;  // button-shadow colour; otherwise the 3-D light colour
};
KORVANE_ED_EXPORT std::array<BorderLine, 3> DropDownBorderLines(int32_t w, int32_t h);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_TOOLBAR_BUTTONS_H

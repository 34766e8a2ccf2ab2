// toolbar_buttons.cpp: the toolbar's button table and its state, action and drop-down rules.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/toolbar_buttons.h"

#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::reporteditor {

namespace {

using K = ButtonKind;

// A row's position is the button index that FindToolbarButton, ToolbarButtonLefts and FindDropDown
// work with, so moving a row renumbers the buttons after it. The count 41 is repeated in the
// loops, in the result of ToolbarButtonLefts and in EditorToolbar::kButtonCount; a new row means
// raising them together. Separators have an empty key, and a nonzero last column gives the width
// of a placeholder.
constexpr ToolbarButtonSpec kButtons[41] = {
    {"cFont", K::Placeholder, true, "", "Font Name", "Font Dropdown", 2295},
    {"", K::Separator, true, "", "", "", 0},
    {"cSize", K::Placeholder, true, "", "Font Size (Points)", "Size Dropdown", 735},
    {"", K::Separator, true, "", "", "", 0},
    {"new", K::Plain, false, "new", "", "New Document", 0},
    {"open", K::Plain, false, "open", "", "Open document", 0},
    {"save", K::Plain, false, "save", "", "Save document", 0},
    {"", K::Separator, false, "", "", "", 0},
    {"print", K::Plain, false, "print", "", "Print document", 0},
    {"preview", K::Plain, false, "preview", "", "Print preview", 0},
    {"", K::Separator, false, "", "", "", 0},
    {"cut", K::Plain, false, "cut", "", "Cut to clipboard", 0},
    {"copy", K::Plain, false, "copy", "", "Copy to clipboard", 0},
    {"paste", K::Plain, false, "paste", "", "Paste from clipboard", 0},
    {"delete", K::Plain, false, "delete", "", "Delete selection", 0},
    {"", K::Separator, false, "", "", "", 0},
    {"undo", K::Plain, false, "undo", "", "Undo typing", 0},
    {"redo", K::Plain, false, "redo", "", "Redo typing", 0},
    {"", K::Separator, false, "", "", "", 0},
    {"font", K::Plain, false, "font", "", "Font PopUp", 0},
    {"size", K::Plain, false, "size", "", "Size Popup", 0},
    {"colour", K::Plain, true, "colour", "Font Colour", "Colour Popup", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"bold", K::Check, true, "bold", "Bold", "Bold text", 0},
    {"italic", K::Check, true, "italic", "Italic", "Italic text", 0},
    {"uline", K::Check, true, "underline", "Underline", "Underline text", 0},
    {"strike", K::Check, false, "strike", "Strikeout", "Strikeout text", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"sub", K::Check, true, "subscript", "Subscript", "Subscript", 0},
    {"super", K::Check, true, "superscript", "Superscript", "Superscript", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"left", K::Group, true, "left", "Align Left", "Left align", 0},
    {"centre", K::Group, true, "centre", "Align Centre", "Centre align", 0},
    {"right", K::Group, true, "right", "Align Right", "Right align", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"bullet", K::Check, true, "bullets", "Bullets", "bulleted text", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"search", K::Plain, true, "search", "Find and Replace", "Search and replace", 0},
    {"spell", K::Plain, false, "spell", "", "Spell check", 0},
    {"", K::Separator, true, "", "", "", 0},
    {"help", K::Plain, false, "help", "", "help", 0},
};

// These names match the fourth column of kButtons, not its keys: the row keyed "uline" uses
// "underline", "sub" uses "subscript" and "bullet" uses "bullets". Four entries, "justify",
// "picture", "separator" and "combo", belong to no row there.
constexpr const char* kToolMapKeys[31] = {
    "new",     "open",   "save",      "cut",     "copy",      "paste",   "delete",      "undo",
    "redo",    "font",   "size",      "colour",  "print",     "bold",    "italic",      "underline",
    "left",    "centre", "right",     "justify", "spell",     "search",  "help",        "picture",
    "preview", "strike", "separator", "combo",   "subscript", "bullets", "superscript",
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run and the
// caller has nothing to free.
std::span<const ToolbarButtonSpec> ToolbarButtons() { return kButtons; }

std::span<const char* const> ToolMapKeys() { return kToolMapKeys; }

int FindToolbarButton(const QString& key) {
    // Without this test an empty key would match the first separator, index 1, whose key is empty
    // too.
    if (key.isEmpty()) return -1;
    for (int i = 0; i < 41; ++i)
        if (key.compare(QLatin1String(kButtons[i].key), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Walks the table once with a running x in twips. With start 0, "cFont" lies at 0, the separator
// after it at 2295, and "cSize" at 2295 plus one separator width.
std::array<std::optional<int32_t>, 41> ToolbarButtonLefts(int32_t start) {
    std::array<std::optional<int32_t>, 41> lefts{};
    int32_t x = start;
    for (int i = 0; i < 41; ++i) {
        const ToolbarButtonSpec& b = kButtons[i];
        // A hidden button keeps its nullopt and leaves x alone, so the next shown one closes the
        // gap.
        if (!b.shown) continue;
        lefts[i] = x;
        x += b.kind == K::Separator     ? kToolbarSeparatorWidth
             : b.kind == K::Placeholder ? b.widthTwips
                                        : kToolbarButtonWidth;
    }
    return lefts;
}

void ApplyTriState(ButtonState& button, std::optional<bool> state) {
    if (!state) {
        // Only the mixed flag changes; pressed keeps its last value until a definite state
        // arrives.
        button.mixed = true;
        return;
    }
    button.mixed = false;
    button.pressed = *state;
}

// One offset drives both buttons, so they can't end up pressed together: 3 presses super, -3
// presses sub, and 0 releases both.
void ApplyOffsetState(ButtonState& super, ButtonState& sub, std::optional<int32_t> offset) {
    if (!offset) {
        super.mixed = sub.mixed = true;
        return;
    }
    super.mixed = sub.mixed = false;
    super.pressed = *offset > 0;
    sub.pressed = *offset < 0;
}

// The codes are 0 left, 1 right, 2 centre, which is the parameter order here but not the order of
// the buttons in the table, where centre comes second.
void ApplyAlignmentState(ButtonState& left, ButtonState& right, ButtonState& centre,
                         std::optional<int> alignment) {
    // A missing alignment becomes -1 and so shares the out-of-range path, where all three buttons
    // turn mixed.
    const int a = alignment.value_or(-1);
    if (a < 0 || a > 2) {
        ApplyTriState(left, std::nullopt);
        ApplyTriState(right, std::nullopt);
        ApplyTriState(centre, std::nullopt);
        return;
    }
    ApplyTriState(left, a == 0);
    ApplyTriState(right, a == 1);
    ApplyTriState(centre, a == 2);
}

// Matches the table's button keys ignoring case. Keys without an entry, such as "new", "font",
// "colour" or the empty key of a separator, give None.
ToolbarAction ActionForKey(const QString& key) {
    static const std::pair<const char*, ToolbarAction> table[] = {
        {"undo", ToolbarAction::Undo},        {"redo", ToolbarAction::Redo},
        {"cut", ToolbarAction::Cut},          {"copy", ToolbarAction::Copy},
        {"paste", ToolbarAction::Paste},      {"delete", ToolbarAction::Delete},
        {"search", ToolbarAction::Search},    {"bold", ToolbarAction::Bold},
        {"italic", ToolbarAction::Italic},    {"uline", ToolbarAction::Underline},
        {"strike", ToolbarAction::Strike},    {"super", ToolbarAction::Super},
        {"sub", ToolbarAction::Sub},          {"left", ToolbarAction::AlignLeft},
        {"right", ToolbarAction::AlignRight}, {"centre", ToolbarAction::AlignCentre},
        {"bullet", ToolbarAction::Bullet},
    };
    for (const auto& [k, action] : table)
        if (key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return action;
    return ToolbarAction::None;
}

bool IsOverToolbarButton(double left, double top, int32_t x, int32_t y) {
    // Both edges are excluded: with left at 100, x = 100 misses and 101 is the first hit.
    if (!(left < x && x < left + kDropDownHitWidth)) return false;
    return top < y && y < top + kDropDownHitHeight;
}

// Place supplies a button's top-left corner in twips, or nullopt when it has none, which counts as
// a miss. "font" and "size" are hidden in the table, so with a place that gives nullopt for hidden
// buttons only the colour drop-down can be found.
DropDownHit FindDropDown(
    int mouseButton, double x, double y,
    const std::function<std::optional<std::pair<double, double>>(int)>& place) {
    if (mouseButton != 1) return {};
    // The pointer in whole twips, halves to the even neighbour.
    const auto xi = platform::runtime::CLng(x), yi = platform::runtime::CLng(y);
    // A coordinate that doesn't convert to a whole number opens nothing.
    if (!xi || !yi) return {};
    const auto hit = [&](int i) {
        const auto p = place(i);
        return p && IsOverToolbarButton(p->first, p->second, *xi, *yi);
    };
    for (int i = 0; i < 41; ++i) {
        const QLatin1String key(kButtons[i].key);
        if (key == QLatin1String("font") && hit(i)) return {DropDown::Font, i};
        if (key == QLatin1String("size") && hit(i)) return {DropDown::Size, i};
        // The search ends at "colour", hit or not. That skips nothing only because "font" and
        // "size" stand before it in the table; moved behind it, they would never be tested.
        if (key == QLatin1String("colour"))
            return hit(i) ? DropDownHit{DropDown::Colour, i} : DropDownHit{};
    }
    return {};
}

QString FontSizeText(std::optional<float> size) {
    // No size gives an empty text rather than a zero.
    if (!size) return QString();
    // A single-precision size reads with its own seven digits (10.3, not 10.3000001907349).
    const double shown = QString::number(static_cast<double>(*size), 'g', 7).toDouble();
    return platform::runtime::FormatGeneral(shown);
}

// Gives the first entry equal to the name ignoring case. No name at all yields -1, while a name
// absent from the list leaves the current index as it was.
int FontEntryIndex(const QStringList& entries, const std::optional<QString>& name, int current) {
    if (!name) return -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(*name, Qt::CaseInsensitive) == 0) return i;
    return current;
}

// The lines run right, bottom, left, each starting where the one before ended. For w = 2295 and h
// = 1000 the right one goes down x = 2280 to y = 985, the bottom one back to x = 0, and the left
// one up to y = -15, past the top edge. Only the left one carries false in its last field.
std::array<BorderLine, 3> DropDownBorderLines(int32_t w, int32_t h) {
    return {{{w - 15, 0, w - 15, h - 15, true},
             {w - 15, h - 15, 0, h - 15, true},
             {0, h - 15, 0, -15, false}}};
}

}  // namespace korvane::reporteditor

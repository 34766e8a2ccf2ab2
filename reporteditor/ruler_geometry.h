// ruler_geometry.h: the ruler's state and arithmetic: paragraph reading, scale ticks and
// numbers, hit zones, drag snapping and what a released drag writes to the paragraphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_RULER_GEOMETRY_H
#define KORVANE_REPORTEDITOR_RULER_GEOMETRY_H

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "reporteditor/korvane_ed_export.h"
#include "reporteditor/paragraph_indents.h"

namespace korvane::reporteditor {

// All lengths are twips from the ruler's left edge, which is the text's left edge.
inline constexpr int32_t kRulerHeight = 330;

enum RulerDrag : int32_t {
    DragNone = 0,
    DragTab = 1,
    DragHanging = 2,
    DragFirstLine = 3,
    DragRight = 4,
    DragBoth = 5
};

// The paragraph settings of the text box's selection: its indents, tab stops and wrap width;
// nullopt reads mean the selected paragraphs differ.
class ParagraphAccess : public IndentAccess {
public:
    virtual std::optional<int> tabCount() const = 0;
    virtual void setTabCount(int count) = 0;
    virtual std::optional<int32_t> tab(int index) const = 0;
    virtual void setTab(int index, int32_t twips) = 0;
    virtual int32_t wrapWidth() const = 0;
};

struct RulerState {
    double TwipsPerUnit = 0;  // 0 until the first reading
    int32_t TickSpacing = 0;
    int32_t RulerFirstIndent = 0;
    int32_t RulerHangingIndent = 0;
    int32_t RulerRightPosition = 0;
    std::vector<int32_t> RulerTabs = std::vector<int32_t>(1);  // always a slot more than in use
    int32_t RulerTabCount = 0;
    RulerDrag RulerDragState = DragNone;
    int32_t RulerDragPosition = 0;  // last snapped pointer position; only pointer moves write it
};

// Reads the selection's indents and tabs, and the unit factor and tick spacing.
KORVANE_ED_EXPORT void ReadParagraphState(RulerState& s, const ParagraphAccess& box,
                                          bool measureInches);

struct RulerTick {
    int32_t x;
    bool isLong;
    bool operator==(const RulerTick&) const = default;
};
struct RulerNumber {
    int32_t x;  // the number's left edge
    QString text;
    bool operator==(const RulerNumber&) const = default;
};
// Ticks from 0 to scaleWidth; every sixth (inches) or second (centimetres) after 0 is long.
KORVANE_ED_EXPORT std::vector<RulerTick> RulerTicks(int32_t scaleWidth, int32_t tickSpacing,
                                                    bool measureInches);
// 0, 1, 2 ... centred on each unit; halfDigit is half the width of "1" in twips.
KORVANE_ED_EXPORT std::vector<RulerNumber> RulerNumbers(int32_t scaleWidth, double twipsPerUnit,
                                                        int32_t halfDigit);

// The ruler's left edge relative to the control, for a horizontal scroll of the text.
KORVANE_ED_EXPORT int32_t RulerLeftEdge(int32_t scrollPixels, int32_t screenTwipsPerPixelX);

// Decides the drag a left press at (x, y) starts; a tab drag lifts the pressed tabs out of the
// working list.
KORVANE_ED_EXPORT void HitTestRuler(RulerState& s, const ParagraphAccess& box, int32_t x,
                                    int32_t y);

// The pointer position of a move, held to the ruler and snapped down to 20 twips.
KORVANE_ED_EXPORT int32_t SnapRulerPosition(double x, int32_t scaleWidth);
// A tab mark is drawn only while the pointer is on the ruler (0 < y < height).
KORVANE_ED_EXPORT bool OnRuler(double y);

// Carries out the release of the current drag at RulerDragPosition and ends it. ApplyTabStops
// for a tab drag goes through applyTabs, so the caller can bracket it for undo.
template <typename ApplyTabs>
void ReleaseRulerDrag(RulerState& s, ParagraphAccess& box, double y, ApplyTabs&& applyTabs);
KORVANE_ED_EXPORT void ReleaseIndentDrag(RulerState& s, ParagraphAccess& box);

// Writes the working tab list, ascending, to the selection.
KORVANE_ED_EXPORT void ApplyTabStops(RulerState& s, ParagraphAccess& box);

// Marker outlines in pixels: x the marker's position in twips, tpp the screen's twips per
// pixel. The first-line marker points down, the hanging and right markers up.
struct MarkerShape {
    std::array<QPoint, 5> body;
    std::array<QPoint, 3> highlight, shadow;
};
KORVANE_ED_EXPORT MarkerShape DownMarkerShape(int32_t x, int32_t tppX, int32_t tppY);
KORVANE_ED_EXPORT MarkerShape UpMarkerShape(int32_t x, int32_t tppX, int32_t tppY);
struct IndentBoxShape {
    int left, top, right, bottom;  // right and bottom excluded
    std::array<QPoint, 3> highlight;
    std::array<QPoint, 3> shadow;  // continues from the highlight's end
};
KORVANE_ED_EXPORT IndentBoxShape IndentBox(int32_t x, int32_t tppX, int32_t tppY);

template <typename ApplyTabs>
void ReleaseRulerDrag(RulerState& s, ParagraphAccess& box, double y, ApplyTabs&& applyTabs) {
    if (s.RulerDragState == DragTab) {
        if (OnRuler(y)) {
            if (s.RulerTabs.size() <= static_cast<size_t>(s.RulerTabCount))
                s.RulerTabs.resize(s.RulerTabCount + 1);
            s.RulerTabs[s.RulerTabCount] = s.RulerDragPosition;
            ++s.RulerTabCount;
        }
        applyTabs();
    } else {
        ReleaseIndentDrag(s, box);
    }
    s.RulerDragState = DragNone;
}

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_RULER_GEOMETRY_H

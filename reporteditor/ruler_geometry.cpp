// ruler_geometry.cpp: the ruler's state and arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/ruler_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane::reporteditor {

namespace {

// Computes what the ruler shows and what a drag on it means, without touching a widget.
// ReadParagraphState fills a RulerState from the selection, and the tick, number and marker
// functions turn its values into positions to draw. HitTestRuler picks the drag for a press and
// prepares the tab list, pointer moves store a snapped position in the state, and the release ends
// in ReleaseIndentDrag or ApplyTabStops. The caller must have stored a position before a release.
// Indent and right markers are caught from 90 twips before their position up to, but not
// including, 90 after it.
bool inZone(int32_t x, int32_t c) { return c - 90 <= x && x < c + 90; }

}  // namespace

void ReadParagraphState(RulerState& s, const ParagraphAccess& box, bool measureInches) {
    if (const auto count = box.tabCount()) {
        s.RulerTabCount = std::max(0, *count);
        // The extra slot is where a released tab goes.
        s.RulerTabs.resize(static_cast<size_t>(s.RulerTabCount) + 1);
        for (int i = 0; i < s.RulerTabCount; ++i)
            if (const auto t = box.tab(i)) s.RulerTabs[static_cast<size_t>(i)] = *t;
    } else {
        // The selected paragraphs have different numbers of tabs, so none is shown.
        s.RulerTabCount = 0;
    }
    const IndentMarkers m = ReadIndentMarkers(box, box.wrapWidth());
    s.RulerFirstIndent = m.first;
    s.RulerHangingIndent = m.hanging;
    s.RulerRightPosition = m.rightPosition;
    // 567 / 4 = 141.75 rounds to 142, so centimetre ticks drift slowly from the numbers.
    s.TwipsPerUnit = measureInches ? 1440 : 567;
    // Twelve ticks to the inch and four to the centimetre.
    s.TickSpacing = measureInches ? 120 : 142;
}

std::vector<RulerTick> RulerTicks(int32_t scaleWidth, int32_t tickSpacing, bool measureInches) {
    std::vector<RulerTick> ticks;
    // No spacing yet (nothing read): no scale, rather than a loop that never ends.
    if (tickSpacing <= 0) return ticks;
    const int n = measureInches ? 6 : 2;
    int k = 0;
    // k counts the ticks since the last long one. With 120 twips and n = 6, the ticks at 0 to 600
    // are short and the one at 720 finds k at 6 and is long; the next long one is at 1440, the
    // full inch.
    for (float x = 0; x <= static_cast<float>(scaleWidth); x += static_cast<float>(tickSpacing)) {
        if (k == n) {
            ticks.push_back({static_cast<int32_t>(x), true});
            k = 0;
        } else {
            ticks.push_back({static_cast<int32_t>(x), false});
        }
        ++k;
    }
    return ticks;
}

std::vector<RulerNumber> RulerNumbers(int32_t scaleWidth, double twipsPerUnit, int32_t halfDigit) {
    std::vector<RulerNumber> numbers;
    // Written as a negation so that NaN is refused along with 0, the value before the first
    // reading.
    if (!(twipsPerUnit > 0)) return numbers;
    int label = 0;
    for (float x = 0; x <= static_cast<float>(scaleWidth); x += static_cast<float>(twipsPerUnit)) {
        const QString text = QString::number(label++);
        // Each digit moves the text left by half a digit's width, which centres it. With halfDigit
        // 52 the "10" at 14400 twips starts at 14400 - 104 = 14296.
        numbers.push_back(
            {static_cast<int32_t>(std::lround(x - static_cast<double>(halfDigit) * text.size())),
             text});
    }
    return numbers;
}

int32_t RulerLeftEdge(int32_t scrollPixels, int32_t screenTwipsPerPixelX) {
    // Unscrolled text leaves the edge at 45 twips, 3 pixels at 15 twips each.
    return -scrollPixels * screenTwipsPerPixelX + 45;
}

void HitTestRuler(RulerState& s, const ParagraphAccess& box, int32_t x, int32_t y) {
    // Height picks the group of markers first, then x picks within it. The indents are read from
    // the box again, not taken from the state.
    const IndentMarkers m = ReadIndentMarkers(box, box.wrapWidth());
    const int32_t F = m.first, H = m.followingLines(), R = m.rightPosition;
    // y compares with 112.5: whole twips up to 112 are the upper part.
    if (y <= 112) {
        s.RulerDragState = inZone(x, F) ? DragFirstLine : DragNone;
        return;
    }
    if (y >= 225) {
        s.RulerDragState = inZone(x, H) ? DragBoth : DragNone;
        return;
    }
    // Tested before the right marker, so where the two zones overlap the hanging indent is the one
    // caught.
    if (inZone(x, H)) {
        s.RulerDragState = DragHanging;
    } else if (inZone(x, R)) {
        s.RulerDragState = DragRight;
    } else if (x >= 90 || x < R - 90) {
        s.RulerDragState = DragTab;
        const auto count = box.tabCount();
        if (!count) {
            // With differing tab counts the drag starts from an empty list, so a tab dropped on
            // the ruler becomes the only one written to all the selected paragraphs.
            s.RulerTabCount = 0;
            return;
        }
        s.RulerTabs.assign(static_cast<size_t>(std::max(0, *count)) + 1, 0);
        int32_t kept = 0;
        for (int i = 0; i < *count; ++i) {
            const int32_t t = box.tab(i).value_or(0);
            // A press on a tab's mark lifts that tab: it is the one being dragged.
            if (t <= x && x <= t + 60) continue;
            // Tabs at 500 and 1000 pressed at 1030 leave just 500 in the list, as 1030 lies within
            // 1000 to 1060. Marks close enough to share the pressed point are lifted together. The
            // box keeps its tabs until the release.
            s.RulerTabs[static_cast<size_t>(kept++)] = t;
        }
        s.RulerTabCount = kept;
    } else {
        s.RulerDragState = DragNone;
    }
}

int32_t SnapRulerPosition(double x, int32_t scaleWidth) {
    if (x < 0) x = 0;
    if (x > scaleWidth) x = scaleWidth;
    // Rounds to a whole twip, then cuts down to a multiple of 20: 1234.6 becomes 1235 and then
    // 1220.
    return static_cast<int32_t>(std::nearbyint(x)) / 20 * 20;
}

bool OnRuler(double y) { return 0 < y && y < kRulerHeight; }

void ReleaseIndentDrag(RulerState& s, ParagraphAccess& box) {
    const int32_t p = s.RulerDragPosition;
    // These are the markers as last read into the state, so the move is worked out from the
    // positions the ruler was showing.
    const IndentMarkers m{s.RulerFirstIndent, s.RulerHangingIndent, s.RulerRightPosition};
    switch (s.RulerDragState) {
        case DragHanging:
            MoveHangingIndent(box, m, p);
            break;
        case DragFirstLine:
            MoveFirstLineIndent(box, m, p);
            break;
        case DragRight:
            MoveRightIndent(box, box.wrapWidth(), p);
            break;
        case DragBoth:
            MoveBothIndents(box, m, p);
            break;
        default:
            break;
    }
    s.RulerDragState = DragNone;
}

void ApplyTabStops(RulerState& s, ParagraphAccess& box) {
    const int32_t n = s.RulerTabCount;
    box.setTabCount(n);
    auto& t = s.RulerTabs;
    // A tab just dropped stands last in the list, so the list is sorted while it is written. After
    // the inner loop slot i holds the smallest remaining value and can go to the box at once: 500,
    // 2000, 1200 is written as 500, 1200, 2000.
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j)
            if (t[static_cast<size_t>(j)] < t[static_cast<size_t>(i)])
                std::swap(t[static_cast<size_t>(i)], t[static_cast<size_t>(j)]);
        box.setTab(i, t[static_cast<size_t>(i)]);
    }
}

MarkerShape DownMarkerShape(int32_t x, int32_t tppX, int32_t tppY) {
    // A factor that is not positive leaves the value undivided, which avoids a division by zero.
    const int X = tppX > 0 ? x / tppX : x, Y = tppY > 0 ? 112 / tppY : 112;
    return MarkerShape{{QPoint(X, Y), QPoint(X + 5, Y - 5), QPoint(X + 5, Y - 8),
                        QPoint(X - 5, Y - 8), QPoint(X - 5, Y - 5)},
                       {QPoint(X, Y - 1), QPoint(X - 4, Y - 5), QPoint(X - 4, Y - 7)},
                       {QPoint(X, Y - 1), QPoint(X + 4, Y - 5), QPoint(X + 4, Y - 7)}};
}

MarkerShape UpMarkerShape(int32_t x, int32_t tppX, int32_t tppY) {
    // At 15 twips per pixel the tip is at row 7 and the base at row 15, where the box of IndentBox
    // begins.
    const int X = tppX > 0 ? x / tppX : x, Y = tppY > 0 ? 112 / tppY : 112;
    return MarkerShape{{QPoint(X, Y), QPoint(X + 5, Y + 5), QPoint(X + 5, Y + 8),
                        QPoint(X - 5, Y + 8), QPoint(X - 5, Y + 5)},
                       {QPoint(X, Y + 1), QPoint(X - 4, Y + 5), QPoint(X - 4, Y + 7)},
                       {QPoint(X, Y + 1), QPoint(X + 4, Y + 5), QPoint(X + 4, Y + 7)}};
}

IndentBoxShape IndentBox(int32_t x, int32_t tppX, int32_t tppY) {
    // Measured up from the ruler's foot: at 15 twips per pixel Yb is 22 and the box fills rows 15
    // to 21.
    const int X = tppX > 0 ? x / tppX : x, Yb = tppY > 0 ? kRulerHeight / tppY : kRulerHeight;
    return IndentBoxShape{X - 5,
                          Yb - 7,
                          X + 6,
                          Yb,
                          {QPoint(X - 4, Yb - 2), QPoint(X - 4, Yb - 6), QPoint(X + 4, Yb - 6)},
                          {QPoint(X + 4, Yb - 6), QPoint(X + 4, Yb - 2), QPoint(X - 4, Yb - 2)}};
}

}  // namespace korvane::reporteditor

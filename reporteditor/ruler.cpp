// ruler.cpp: the report editor's ruler.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/ruler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::reporteditor {

using platform::richtext::RichTextBox;

// Draws a scale with tab marks and indent markers for the selected paragraphs and turns mouse
// drags on it into changes to the text box. RichTextBoxParagraphs adapts the box to the interface
// that the geometry functions read and write. A reload copies the box's settings into state_,
// which painting and dragging then share. A press picks the item to drag, moves change the snapped
// position and the overlay, and the release writes to the box and reloads. Lengths stay in twips
// until something is drawn or placed.
RichTextBoxParagraphs::RichTextBoxParagraphs(RichTextBox* box) : box_(box) {}

// box_ becomes null when the box is destroyed. Reads then give nullopt, just as they do for a
// selection whose paragraphs differ, writes do nothing, and the wrap width is 0.
std::optional<int32_t> RichTextBoxParagraphs::LeftIndent() const {
    return box_ ? box_->selIndent() : std::nullopt;
}
void RichTextBoxParagraphs::SetLeftIndent(int32_t twips) {
    if (box_) box_->setSelIndent(twips);
}
std::optional<int32_t> RichTextBoxParagraphs::HangingIndent() const {
    return box_ ? box_->selHangingIndent() : std::nullopt;
}
void RichTextBoxParagraphs::SetHangingIndent(int32_t twips) {
    if (box_) box_->setSelHangingIndent(twips);
}
std::optional<int32_t> RichTextBoxParagraphs::RightIndent() const {
    return box_ ? box_->selRightIndent() : std::nullopt;
}
void RichTextBoxParagraphs::SetRightIndent(int32_t twips) {
    if (box_) box_->setSelRightIndent(twips);
}
std::optional<int> RichTextBoxParagraphs::tabCount() const {
    return box_ ? box_->selTabCount() : std::nullopt;
}
void RichTextBoxParagraphs::setTabCount(int count) {
    if (box_) box_->setSelTabCount(count);
}
std::optional<int32_t> RichTextBoxParagraphs::tab(int index) const {
    return box_ ? box_->selTab(index) : std::nullopt;
}
void RichTextBoxParagraphs::setTab(int index, int32_t twips) {
    if (box_) box_->setSelTab(index, twips);
}
int32_t RichTextBoxParagraphs::wrapWidth() const { return box_ ? box_->rightMargin() : 0; }

Ruler::Ruler(QWidget* parent) : QWidget(parent) {
    setToolTip(QStringLiteral("Ruler (tabs: click and move to set tab, drag off to remove)"));
    setAutoFillBackground(false);
}

// Stores the box without reading it. The new box's paragraphs appear after the next
// DrawRuler(true).
void Ruler::setBox(RichTextBox* box) { box_ = box; }

// A factor that is not positive falls back to 15, because the factors are divided by throughout.
// At 15 the 330 twips of kRulerHeight make a widget 22 pixels high.
void Ruler::setScreenTwipsPerPixel(int32_t x, int32_t y) {
    tppX_ = x > 0 ? x : 15;
    tppY_ = y > 0 ? y : 15;
    setFixedHeight(static_cast<int>(std::lround(static_cast<double>(kRulerHeight) / tppY_)));
}

int32_t Ruler::ScaleWidth() const { return width() * tppX_; }

void Ruler::ReadParagraphState() {
    const RichTextBoxParagraphs access(box_);
    // The qualification is needed: inside the class the plain name finds this member, not the free
    // function in ruler_geometry.
    reporteditor::ReadParagraphState(state_, access, measureInches_);
}

void Ruler::DrawRuler(bool reload) {
    if (reload) ReadParagraphState();
    const int32_t scroll = box_ ? box_->horizontalScrollBar()->value() : 0;
    // Keeps the scale over the text it measures. A scroll of 10 pixels at 15 twips each gives -10
    // * 15 + 45 = -105 twips, so the ruler moves to x = -7.
    move(static_cast<int>(std::lround(static_cast<double>(RulerLeftEdge(scroll, tppX_)) / tppX_)),
         y());
    update();
}

void Ruler::FitToWrapWidth() {
    const int32_t wrap = box_ ? box_->rightMargin() : 0;
    // 9000 twips at 15 per pixel give 600 pixels. With no box or a zero wrap width the ruler
    // shrinks to one pixel, not to nothing.
    resize(std::max(1, static_cast<int>(std::lround(static_cast<double>(wrap) / tppX_))), height());
}

// --- painting --------------------------------------------------------------------------------

void Ruler::drawTabMark(QPainter& p, int32_t x) const {
    // A position beyond the 16-bit range gets no mark.
    if (!platform::runtime::CInt(x)) return;
    p.setPen(QPen(palette().buttonText().color(), 2));
    const double px = static_cast<double>(x) / tppX_;
    // An L shape, 60 twips high with a 60 twip foot to the right of the position. HitTestRuler
    // accepts a press from the position to 60 twips beyond it, so the foot's length and that range
    // belong together.
    const double top = 150.0 / tppY_, foot = 210.0 / tppY_;
    p.drawLine(QPointF(px, foot), QPointF(px, top));
    p.drawLine(QPointF(px, foot), QPointF(px + 60.0 / tppX_, foot));
}

namespace {

void drawShape(QPainter& p, const QPalette& pal, const MarkerShape& m, bool shadowFirst) {
    p.setPen(QPen(pal.buttonText().color(), 1));
    p.setBrush(pal.button());
    p.drawPolygon(m.body.data(), static_cast<int>(m.body.size()));
    const QPen light(pal.light().color(), 1), dark(pal.dark().color(), 1);
    // Both lines start at the pixel just inside the tip, so the one drawn last owns it: the shadow
    // on the down marker, the highlight on the up markers.
    if (shadowFirst) {
        p.setPen(dark);
        p.drawPolyline(m.shadow.data(), 3);
        p.setPen(light);
        p.drawPolyline(m.highlight.data(), 3);
    } else {
        p.setPen(light);
        p.drawPolyline(m.highlight.data(), 3);
        p.setPen(dark);
        p.drawPolyline(m.shadow.data(), 3);
    }
}

}  // namespace

void Ruler::drawDown(QPainter& p, int32_t x) const {
    drawShape(p, palette(), DownMarkerShape(x, tppX_, tppY_), false);
}
void Ruler::drawUp(QPainter& p, int32_t x) const {
    drawShape(p, palette(), UpMarkerShape(x, tppX_, tppY_), true);
}

void Ruler::drawHanging(QPainter& p, int32_t x) const {
    drawUp(p, x);
    const IndentBoxShape b = IndentBox(x, tppX_, tppY_);
    p.setPen(QPen(palette().buttonText().color(), 1));
    p.setBrush(palette().button());
    // drawRect with a one pixel pen covers one pixel more than the size it is given. The box spans
    // 11 pixels, X - 5 to X + 5, so it is asked for 10.
    p.drawRect(b.left, b.top, b.right - b.left - 1, b.bottom - b.top - 1);
    p.setPen(QPen(palette().light().color(), 1));
    p.drawPolyline(b.highlight.data(), 3);
    p.setPen(QPen(palette().dark().color(), 1));
    p.drawPolyline(b.shadow.data(), 3);
}

void Ruler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int32_t W = ScaleWidth();
    const auto py = [this](int32_t twips) { return static_cast<double>(twips) / tppY_; };
    const auto px = [this](double twips) { return twips / tppX_; };
    const QPalette& pal = palette();
    p.fillRect(QRectF(0, 0, width(), 1), pal.button());
    p.fillRect(QRectF(0, py(30), width(), py(225) - py(30)), pal.base());
    // This band starts at the same 225 twips from which HitTestRuler takes a press as moving both
    // indents.
    p.fillRect(QRectF(0, py(225), width(), height() - py(225)), pal.button());

    p.setPen(QPen(pal.buttonText().color(), 1));
    for (const RulerTick& t : RulerTicks(W, state_.TickSpacing, measureInches_)) {
        const double x = px(t.x);
        if (t.isLong)
            p.drawLine(QPointF(x, py(75)), QPointF(x, py(165)));
        else
            p.drawLine(QPointF(x, py(90)), QPointF(x, py(150)));
    }
    const QFontMetrics fm(font());
    // Half a digit in twips: a digit 7 pixels wide at 15 twips each is 105, and the integer
    // division leaves 52.
    const auto halfDigit =
        static_cast<int32_t>(std::nearbyint(fm.horizontalAdvance(QLatin1Char('1')) * tppX_)) / 2;
    for (const RulerNumber& n : RulerNumbers(W, state_.TwipsPerUnit, halfDigit))
        p.drawText(QPointF(px(n.x), py(30) + fm.ascent()), n.text);

    for (int32_t i = 0;
         i < state_.RulerTabCount && i < static_cast<int32_t>(state_.RulerTabs.size()); ++i)
        drawTabMark(p, state_.RulerTabs[static_cast<size_t>(i)]);

    const RulerDrag drag = state_.RulerDragState;
    // The item being dragged is left out of the fixed drawing, since the overlay below draws it at
    // the pointer. A tab needs no test here: the press already took it out of RulerTabs.
    if (drag != DragBoth) {
        if (drag != DragFirstLine) drawDown(p, state_.RulerFirstIndent);
        if (drag != DragHanging)
            drawHanging(p, state_.RulerFirstIndent + state_.RulerHangingIndent);
    }
    if (drag != DragRight) drawUp(p, state_.RulerRightPosition);

    // With the overlay off the dragged item is not drawn anywhere, which is how a tab pulled off
    // the ruler disappears.
    if (!dragging_ || !overlay_) return;
    const auto x = static_cast<int32_t>(std::nearbyint(overlayX_));
    switch (drag) {
        case DragTab:
            drawTabMark(p, x);
            break;
        case DragHanging:
        case DragRight:
            drawUp(p, x);
            break;
        case DragFirstLine:
            drawDown(p, x);
            break;
        case DragBoth:
            drawHanging(p, x);
            // The pointer holds the following lines' marker, and the first line keeps its distance
            // from it. With a hanging indent of 400 and the pointer at 1000, the first-line marker
            // is drawn at 600.
            drawDown(p, x - state_.RulerHangingIndent);
            break;
        default:
            break;
    }
}

// --- mouse -----------------------------------------------------------------------------------

void Ruler::showDragged(double x) {
    overlay_ = true;
    overlayX_ = x;
    update();
}

void Ruler::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Any button but the left opens the paragraph dialog and starts no drag.
        if (showParagraphDialog) showParagraphDialog();
        return;
    }
    const double x = event->position().x() * tppX_, y = event->position().y() * tppY_;
    const RichTextBoxParagraphs access(box_);
    HitTestRuler(state_, access, static_cast<int32_t>(std::nearbyint(x)),
                 static_cast<int32_t>(std::nearbyint(y)));
    dragging_ = true;
    // moved_ must be cleared at each press, because the release writes to the paragraphs only when
    // it is set.
    moved_ = false;
    overlay_ = false;
    if (state_.RulerDragState != DragNone) showDragged(x);
    update();
}

void Ruler::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // Set before the comparison below: RulerDragPosition may still hold this very value from an
    // earlier drag, and the release must act on it all the same.
    moved_ = true;
    const double y = event->position().y() * tppY_;
    const int32_t p = SnapRulerPosition(event->position().x() * tppX_, ScaleWidth());
    if (p == state_.RulerDragPosition) return;
    state_.RulerDragPosition = p;
    overlay_ = false;
    // Off the ruler a dragged tab shows no mark: releasing it there removes it.
    if (state_.RulerDragState != DragTab || OnRuler(y)) showDragged(p);
    update();
}

void Ruler::mouseReleaseEvent(QMouseEvent* event) {
    const double y = event->position().y() * tppY_;
    RichTextBoxParagraphs access(box_);
    if (dragging_ && moved_) {
        // For a tab dropped off the ruler the list is still applied, without the lifted tab, which
        // removes it from the paragraphs. The setRedraw calls enclose the whole series of tab
        // writes.
        ReleaseRulerDrag(state_, access, y, [&] {
            if (setRedraw) setRedraw(false);
            ApplyTabStops(state_, access);
            if (setRedraw) setRedraw(true);
        });
    }
    // A press and release with no move between them changes nothing: there is no position
    // of this drag to act on.
    state_.RulerDragState = DragNone;
    dragging_ = moved_ = overlay_ = false;
    // Rereading the box restores a tab that a press lifted from the working list without a move
    // following, and shows the values the box now holds.
    DrawRuler(true);
    if (box_) box_->setFocus();
}

}  // namespace korvane::reporteditor

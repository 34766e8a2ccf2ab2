// ruler_test.cpp: the ruler's arithmetic against a scripted paragraph, and the ruler in the
// control following the caret and changing indents and tabs with the mouse.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/ruler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <functional>

#include "platform/richtext/rich_text_box.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {
namespace {

// A selection's paragraph settings; nullopt stands for paragraphs that differ. Writes are
// recorded, and a write may be rounded as a text box rounds it.
class FakeParagraphs final : public ParagraphAccess {
public:
    std::optional<int32_t> left = 0, hanging = 0, right = 0;
    std::optional<std::vector<int32_t>> tabs = std::vector<int32_t>{};
    int32_t wrap = 10466;
    std::function<int32_t(int32_t)> round = [](int32_t v) { return v; };
    std::vector<int32_t> indentWrites, hangingWrites;

    std::optional<int32_t> LeftIndent() const override { return left; }
    void SetLeftIndent(int32_t v) override {
        indentWrites.push_back(v);
        left = round(v);
    }
    std::optional<int32_t> HangingIndent() const override { return hanging; }
    void SetHangingIndent(int32_t v) override {
        hangingWrites.push_back(v);
        hanging = round(v);
    }
    std::optional<int32_t> RightIndent() const override { return right; }
    void SetRightIndent(int32_t v) override { right = v; }
    std::optional<int> tabCount() const override {
        return tabs ? std::optional<int>(static_cast<int>(tabs->size())) : std::nullopt;
    }
    void setTabCount(int n) override { tabs = std::vector<int32_t>(static_cast<size_t>(n), 0); }
    std::optional<int32_t> tab(int i) const override {
        return tabs ? std::optional<int32_t>(tabs->at(i)) : std::nullopt;
    }
    void setTab(int i, int32_t v) override { tabs->at(static_cast<size_t>(i)) = v; }
    int32_t wrapWidth() const override { return wrap; }
};

TEST(RulerGeometry, ReadingTheSelectionsParagraphs) {
    RulerState s;
    FakeParagraphs p;
    p.left = 360;
    p.hanging = 180;
    p.right = 100;
    p.tabs = std::vector<int32_t>{720, 1440};
    ReadParagraphState(s, p, true);
    EXPECT_EQ(s.RulerFirstIndent, 360);
    EXPECT_EQ(s.RulerHangingIndent, 180);
    EXPECT_EQ(s.RulerRightPosition, 10366);
    EXPECT_EQ(s.RulerTabCount, 2);
    EXPECT_EQ(s.RulerTabs, (std::vector<int32_t>{720, 1440, 0}));  // a slot more than in use
    EXPECT_EQ(s.TwipsPerUnit, 1440);
    EXPECT_EQ(s.TickSpacing, 120);

    // Paragraphs that differ: markers at 0, the right marker at the wrap width, no tab marks.
    p.left = p.hanging = p.right = std::nullopt;
    p.tabs = std::nullopt;
    ReadParagraphState(s, p, false);
    EXPECT_EQ(s.RulerFirstIndent, 0);
    EXPECT_EQ(s.RulerHangingIndent, 0);
    EXPECT_EQ(s.RulerRightPosition, 10466);
    EXPECT_EQ(s.RulerTabCount, 0);
    EXPECT_EQ(s.TwipsPerUnit, 567);
    EXPECT_EQ(s.TickSpacing, 142);  // 567 / 4 = 141.75
}

TEST(RulerGeometry, ScaleTicksAndNumbers) {
    // Inches: a tick every 120 twips, the sixth after 0 long.
    const auto inch = RulerTicks(1440, 120, true);
    ASSERT_EQ(inch.size(), 13u);
    for (const RulerTick& t : inch) EXPECT_EQ(t.isLong, t.x == 720 || t.x == 1440) << t.x;
    // Centimetres: every 142, every second after 0 long.
    const auto cm = RulerTicks(1000, 142, false);
    ASSERT_EQ(cm.size(), 8u);
    EXPECT_EQ(cm.back(), (RulerTick{994, false}));
    EXPECT_EQ(cm[2], (RulerTick{284, true}));
    EXPECT_EQ(cm[4], (RulerTick{568, true}));
    EXPECT_FALSE(cm[0].isLong);
    // Before the first reading there is no spacing: no scale, and no endless loop.
    EXPECT_TRUE(RulerTicks(1000, 0, true).empty());
    EXPECT_TRUE(RulerNumbers(1000, 0, 45).empty());

    EXPECT_EQ(RulerNumbers(3000, 1440, 45),
              (std::vector<RulerNumber>{{-45, "0"}, {1395, "1"}, {2835, "2"}}));
    const auto cmNumbers = RulerNumbers(5670, 567, 45);
    ASSERT_EQ(cmNumbers.size(), 11u);
    EXPECT_EQ(cmNumbers.back(), (RulerNumber{5670 - 90, "10"}));  // two digits, twice the shift

    EXPECT_EQ(RulerLeftEdge(0, 15), 45);
    EXPECT_EQ(RulerLeftEdge(10, 15), -105);  // scrolled 10 pixels: 150 twips to the left
}

TEST(RulerGeometry, HitZones) {
    struct Case {
        int32_t x, y;
        RulerDrag drag;
        int32_t tabsLeft;
    };
    // First-line marker at 360, hanging marker at 720, right marker at 10466, tabs 2000, 3000.
    const Case cases[] = {
        {270, 112, DragFirstLine, 2},  // c - 90 is inside the zone
        {449, 0, DragFirstLine, 2},
        {450, 112, DragNone, 2},  // c + 90 is outside
        {360, 113, DragTab, 2},   // the middle part has no first-line zone: a new tab
        {720, 113, DragHanging, 2},
        {720, 224, DragHanging, 2},
        {720, 225, DragBoth, 2},
        {500, 300, DragNone, 2},
        {10376, 150, DragRight, 2},
        {2000, 150, DragTab, 1},  // on the tab's mark: that tab is lifted
        {2060, 150, DragTab, 1},
        {2061, 150, DragTab, 2},  // just past the mark: a new tab
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        FakeParagraphs p;
        p.left = 360;
        p.hanging = 360;
        p.right = 0;
        p.tabs = std::vector<int32_t>{2000, 3000};
        RulerState s;
        ReadParagraphState(s, p, true);
        HitTestRuler(s, p, c.x, c.y);
        EXPECT_EQ(s.RulerDragState, c.drag);
        EXPECT_EQ(s.RulerTabCount, c.tabsLeft);
        if (c.tabsLeft == 1) {
            EXPECT_EQ(s.RulerTabs[0], 3000);
        }
    }
    // A right marker left of the text leaves a strip near 0 where a press starts nothing.
    FakeParagraphs p;
    p.left = 1000;
    p.wrap = 100;
    p.right = 300;
    RulerState s;
    HitTestRuler(s, p, 0, 150);
    EXPECT_EQ(s.RulerDragState, DragNone);
    // Different tab stops: a tab drag starts with an empty list.
    p.tabs = std::nullopt;
    HitTestRuler(s, p, 500, 150);
    EXPECT_EQ(s.RulerDragState, DragTab);
    EXPECT_EQ(s.RulerTabCount, 0);
}

TEST(RulerGeometry, DragPositionsSnapDownToTwentyTwipsWithinTheRuler) {
    const struct {
        double x;
        int32_t expected;
    } cases[] = {{39, 20}, {40, 40},       {19.4, 0},     {19.6, 20},
                 {-5, 0},  {10566, 10460}, {10466, 10460}};
    for (const auto& c : cases) EXPECT_EQ(SnapRulerPosition(c.x, 10466), c.expected) << c.x;
    EXPECT_FALSE(OnRuler(0));
    EXPECT_TRUE(OnRuler(1));
    EXPECT_TRUE(OnRuler(329));
    EXPECT_FALSE(OnRuler(330));
}

TEST(RulerGeometry, ReleasingAnIndentDrag) {
    struct Case {
        RulerDrag drag;
        int32_t p;
        int32_t left, hanging, right;
    };
    // First line at 360, following lines at 720, right indent 0 of a 10466 wrap.
    const Case cases[] = {
        {DragHanging, 1000, 360, 640, 0},   // only the following lines move
        {DragFirstLine, 100, 100, 620, 0},  // only the first line moves
        {DragBoth, 1000, 640, 360, 0},      // both move together
        {DragRight, 9000, 360, 360, 1466}, {DragNone, 5000, 360, 360, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        FakeParagraphs box;
        box.left = 360;
        box.hanging = 360;
        RulerState s;
        ReadParagraphState(s, box, true);
        s.RulerDragState = c.drag;
        s.RulerDragPosition = c.p;
        ReleaseIndentDrag(s, box);
        EXPECT_EQ(box.left, c.left);
        EXPECT_EQ(box.hanging, c.hanging);
        EXPECT_EQ(box.right, c.right);
        EXPECT_EQ(s.RulerDragState, DragNone);
    }
}

TEST(RulerGeometry, ReadBackCorrectionWorksAgainstTheBoxsRounding) {
    // A box that keeps indents in whole pixels of 15 twips.
    FakeParagraphs box;
    box.round = [](int32_t v) { return (v + 7) / 15 * 15; };
    box.left = 0;
    box.hanging = 0;
    RulerState s;
    ReadParagraphState(s, box, true);
    s.RulerDragState = DragHanging;
    s.RulerDragPosition = 640;
    ReleaseIndentDrag(s, box);
    // 640 came back as 645: the second write asks 5 less.
    EXPECT_EQ(box.hangingWrites, (std::vector<int32_t>{640, 635}));

    box.indentWrites.clear();
    box.hangingWrites.clear();
    ReadParagraphState(s, box, true);  // left 0, hanging 630
    s.RulerDragState = DragBoth;
    s.RulerDragPosition = 1000;
    ReleaseIndentDrag(s, box);
    // f = 1000 - 630 = 370 comes back 375, e = 5; then the hanging indent (1000 - 360) - 5.
    EXPECT_EQ(box.indentWrites, (std::vector<int32_t>{370, 365}));
    EXPECT_EQ(box.hangingWrites, (std::vector<int32_t>{635}));
}

TEST(RulerGeometry, TabDragsPlaceMoveAndRemoveTabs) {
    struct Case {
        int32_t pressX, drop;
        double releaseY;
        std::vector<int32_t> after;
    };
    const Case cases[] = {
        {1000, 2000, 150, {2000, 2000, 3000}},  // a new tab on an existing position: both kept
        {2030, 3500, 150, {3000, 3500}},        // the pressed tab moved
        {2000, 2500, 0, {3000}},                // released above the ruler: removed
        {2000, 2500, 330, {3000}},              // and below it
        {1000, 2500, -40, {2000, 3000}},        // a new tab released off the ruler is never made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pressX << "," << c.releaseY);
        FakeParagraphs box;
        box.tabs = std::vector<int32_t>{3000, 2000};
        RulerState s;
        ReadParagraphState(s, box, true);
        HitTestRuler(s, box, c.pressX, 150);
        ASSERT_EQ(s.RulerDragState, DragTab);
        s.RulerDragPosition = c.drop;
        int applied = 0;
        ReleaseRulerDrag(s, box, c.releaseY, [&] {
            ++applied;
            ApplyTabStops(s, box);
        });
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(*box.tabs, c.after);  // ascending
        EXPECT_EQ(s.RulerDragState, DragNone);
    }
}

TEST(RulerGeometry, MarkerShapesInPixels) {
    const MarkerShape down = DownMarkerShape(150, 15, 15);  // X = 10, row 112 \ 15 = 7
    EXPECT_EQ(down.body[0], QPoint(10, 7));
    EXPECT_EQ(down.body[2], QPoint(15, -1));
    EXPECT_EQ(down.highlight[2], QPoint(6, 0));
    const MarkerShape up = UpMarkerShape(160, 15, 15);  // 160 \ 15 = 10
    EXPECT_EQ(up.body[3], QPoint(5, 15));
    EXPECT_EQ(up.shadow[1], QPoint(14, 12));
    const IndentBoxShape b = IndentBox(150, 15, 15);  // bottom on 330 \ 15 = 22
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 15);
    EXPECT_EQ(b.right, 16);
    EXPECT_EQ(b.bottom, 22);
    EXPECT_EQ(b.shadow[2], QPoint(6, 20));
}

// --- the ruler in the control ----------------------------------------------------------------

class RulerInEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.ReadProperties({});
        ed.resize(600, 400);
        ed.show();
        box = ed.RTFObj();
        ruler = ed.findChild<Ruler*>();
        ASSERT_NE(ruler, nullptr);
    }
    // The caret's move as the user makes it: the key's release brings the tools up to date.
    void caretTo(int32_t start, int32_t length = 0) {
        box->setSelStart(start);
        box->setSelLength(length);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
        QApplication::sendEvent(box, &release);
    }
    void mouse(QEvent::Type type, Qt::MouseButton button, QPointF pos) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, ruler->mapToGlobal(pos),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QApplication::sendEvent(ruler, &e);
    }
    // A left drag in ruler pixels (15 twips each).
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
        mouse(QEvent::MouseMove, Qt::LeftButton, to);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }
    RichTextEditor ed;
    platform::richtext::RichTextBox* box = nullptr;
    Ruler* ruler = nullptr;
};

TEST_F(RulerInEditorTest, FollowsTheCaretsParagraph) {
    box->setText(QStringLiteral("first\rsecond"));
    caretTo(0);
    box->setSelIndent(567);
    box->setSelRightIndent(1134);
    caretTo(7);
    EXPECT_EQ(ruler->state().RulerFirstIndent, 0);
    caretTo(2);
    EXPECT_EQ(ruler->state().RulerFirstIndent, 567);
    EXPECT_EQ(ruler->state().RulerRightPosition, box->rightMargin() - 1134);
    caretTo(0, 9);  // both paragraphs: they differ
    EXPECT_EQ(ruler->state().RulerFirstIndent, 0);
    EXPECT_EQ(ruler->state().RulerRightPosition, box->rightMargin());
    // The ruler is as wide as the text's wrap width, which has the page's width less margins.
    EXPECT_GT(box->rightMargin(), 0);
    EXPECT_NEAR(ruler->ScaleWidth(), box->rightMargin(), 15);
    EXPECT_FALSE(ruler->grab().isNull());  // the painting runs through
}

TEST_F(RulerInEditorTest, DraggingMarkersChangesTheIndents) {
    box->setText(QStringLiteral("a paragraph"));
    caretTo(3);
    // The hanging marker at 0, dragged 40 pixels (600 twips) in the middle band.
    drag(QPointF(0, 10), QPointF(40, 10));
    EXPECT_EQ(box->selIndent(), 0);
    EXPECT_EQ(box->selHangingIndent(), 600);
    EXPECT_EQ(ruler->state().RulerHangingIndent, 600);
    // The first-line marker (upper band) to 300 twips: the following lines stay at 600.
    drag(QPointF(0, 3), QPointF(20, 3));
    EXPECT_EQ(box->selIndent(), 300);
    EXPECT_EQ(box->selHangingIndent(), 300);
    // The box under the hanging marker moves both, keeping their distance.
    drag(QPointF(40, 20), QPointF(80, 20));
    EXPECT_EQ(box->selIndent(), 900);
    EXPECT_EQ(box->selHangingIndent(), 300);
    EXPECT_EQ(ruler->state().RulerDragState, DragNone);
    // A click with no move changes nothing.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPointF(80, 20));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(80, 20));
    EXPECT_EQ(box->selIndent(), 900);
    EXPECT_EQ(box->selHangingIndent(), 300);
}

TEST_F(RulerInEditorTest, TabsPlacedAndDraggedOffAreUndoable) {
    box->setText(QStringLiteral("a\tb\rlast"));
    caretTo(1);
    drag(QPointF(100, 10), QPointF(101, 10));  // 1515 twips snaps to 1500
    ASSERT_EQ(box->selTabCount(), 1);
    EXPECT_EQ(box->selTab(0), 1500);
    EXPECT_EQ(ruler->state().RulerTabCount, 1);
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPointF(100, 10));
    mouse(QEvent::MouseMove, Qt::LeftButton, QPointF(120, 10));
    EXPECT_FALSE(ruler->grab().isNull());  // the fixed ruler with the dragged mark over it
    mouse(QEvent::MouseMove, Qt::LeftButton, QPointF(100, -5));
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPointF(100, -5));  // off the ruler: removed
    EXPECT_EQ(box->selTabCount(), 0);
    ed.Undo();
    caretTo(1);
    EXPECT_EQ(box->selTabCount(), 1);
}

TEST_F(RulerInEditorTest, RightPressOpensTheParagraphDialogAndScrollingMovesTheRuler) {
    int opened = 0;
    ruler->showParagraphDialog = [&] { ++opened; };
    mouse(QEvent::MouseButtonPress, Qt::RightButton, QPointF(0, 10));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(ruler->state().RulerDragState, DragNone);
    mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPointF(0, 10));

    EXPECT_EQ(ruler->x(), 3);  // 45 twips
    QScrollBar* bar = box->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 10);  // the wrap width is wider than the window
    bar->setValue(10);
    QApplication::processEvents();
    EXPECT_EQ(ruler->x(), -7);  // (45 - 10 * 15) twips
}

}  // namespace
}  // namespace korvane::reporteditor

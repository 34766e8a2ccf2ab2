// toolbar.cpp: the toolbar and drop-down frame widgets, and the control's toolbar routines:
// button clicks, drop-down opening, and button states that follow the selection.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/toolbar.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <functional>

#include "platform/richtext/rich_text_box.h"
#include "reporteditor/character_formatting.h"
#include "reporteditor/font_dialog.h"
#include "reporteditor/rich_text_editor.h"
#include "reporteditor/rich_text_editor_p.h"

namespace korvane::reporteditor {

namespace {

// Builds the editor's toolbar and its font, size and colour drop-downs, and links both to the text
// box. A click first updates the toolbar's stored button state, then goes out as a signal that
// HandleToolbarButton turns into an edit, after which the tools are refreshed from the selection.
// Mouse presses travel separately, as positions in twips, and decide whether a drop-down opens.
// The drop-downs are child frames that close when they lose the focus, so opening one ends by
// giving it the focus. SetupToolbar must run before any of this, as it creates the frames and
// makes the connections.
constexpr int32_t kButtonTop = 30;   // twips below the toolbar's top edge
constexpr int32_t kToolbarPad = 30;  // twips before the first button and below the last row

// Other buttons give 0, which OpenToolbarDropDown ignores like everything but 1.
int mouseButtonCode(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

// The values are bits and add up: Shift with Ctrl gives 3.
int shiftCode(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// The button's pressed look comes from the checked state; mixed is drawn as a screen over it.
class ToolbarButtonWidget : public QToolButton {
public:
    using QToolButton::QToolButton;
    // Setting this does not repaint the button; SetState calls update() when it changes.
    bool mixed = false;

protected:
    void paintEvent(QPaintEvent* e) override {
        QToolButton::paintEvent(e);
        if (!mixed) return;
        QPainter p(this);
        // A translucent colour in a pattern with gaps, so that the icon stays readable beneath it.
        // The one pixel inset leaves the button's edge free.
        QColor c = palette().color(QPalette::Highlight);
        c.setAlpha(110);
        p.fillRect(rect().adjusted(1, 1, -1, -1), QBrush(c, Qt::Dense5Pattern));
    }
};

// A picture of the image list, 16 x 16.
QIcon drawToolMapImage(const QString& key) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined contents, so it must be cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(0, 0, 0);
    p.setPen(ink);
    auto glyph = [&](const QString& text, bool bold, bool italic, bool underline, bool strike,
                     int px = 12) {
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(px);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        f.setStrikeOut(strike);
        p.setFont(f);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    };
    auto lines = [&](int align) {  // 0 left, 1 centre, 2 right, 3 justify
        // Five lines, three pixels apart. The second, 10 wide, starts at x = 1 for left, 3 for
        // centre and 5 for right, where it ends in column 14 like the others.
        const int widths[5] = {14, 10, 14, 8, 14};
        for (int i = 0; i < 5; ++i) {
            const int w = align == 3 ? 14 : widths[i];
            const int x = align == 0 || align == 3 ? 1 : align == 1 ? (16 - w) / 2 : 15 - w;
            p.drawLine(x, 2 + 3 * i, x + w - 1, 2 + 3 * i);
        }
    };
    if (key == QLatin1String("bold"))
        glyph(QStringLiteral("B"), true, false, false, false);
    else if (key == QLatin1String("italic"))
        glyph(QStringLiteral("I"), true, true, false, false);
    else if (key == QLatin1String("underline"))
        glyph(QStringLiteral("U"), true, false, true, false);
    else if (key == QLatin1String("strike"))
        glyph(QStringLiteral("S"), true, false, false, true);
    else if (key == QLatin1String("left"))
        lines(0);
    else if (key == QLatin1String("centre"))
        lines(1);
    else if (key == QLatin1String("right"))
        lines(2);
    else if (key == QLatin1String("justify"))
        lines(3);
    else if (key == QLatin1String("subscript") || key == QLatin1String("superscript")) {
        const bool sup = key == QLatin1String("superscript");
        QFont f(QStringLiteral("Liberation Serif"));
        f.setPixelSize(11);
        p.setFont(f);
        p.drawText(QRect(0, 2, 10, 13), Qt::AlignCenter, QStringLiteral("x"));
        f.setPixelSize(8);
        p.setFont(f);
        // The small 2 starts at the top for a superscript and 7 pixels lower for a subscript; the
        // rest of the picture is the same.
        p.drawText(QRect(9, sup ? 0 : 7, 7, 9), Qt::AlignCenter, QStringLiteral("2"));
    } else if (key == QLatin1String("bullets")) {
        for (int i = 0; i < 3; ++i) {
            p.fillRect(1, 2 + 5 * i, 2, 2, ink);
            p.drawLine(5, 3 + 5 * i, 14, 3 + 5 * i);
        }
    } else if (key == QLatin1String("colour")) {
        glyph(QStringLiteral("A"), true, false, false, false, 11);
        p.fillRect(2, 13, 12, 3, QColor(255, 0, 0));
    } else if (key == QLatin1String("search")) {
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.5));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.drawLine(QPointF(9, 9), QPointF(14, 14));
    } else {
        // A key without a picture of its own shows its first letter, so its button is not left
        // blank.
        glyph(key.left(1).toUpper(), false, false, false, false, 11);
    }
    return QIcon(pm);
}

// Each picture is drawn once for the program's life and shared by every toolbar: the toolkit
// keeps the pixmaps it derives from an icon (the disabled and pressed looks) by the icon, so an
// icon drawn anew for each window would leave its pixmaps behind when the window goes. Held
// until the application ends, whose end the pixmaps may not outlive.
QIcon toolMapImage(const QString& key) {
    static QHash<QString, QIcon>* pictures = nullptr;
    if (!pictures) {
        pictures = new QHash<QString, QIcon>;
        // Runs when the application object is destroyed. Clearing the pointer as well makes a
        // later call build a new table instead of using the deleted one.
        qAddPostRoutine([] {
            delete pictures;
            pictures = nullptr;
        });
    }
    auto it = pictures->find(key);
    if (it == pictures->end()) it = pictures->insert(key, drawToolMapImage(key));
    return *it;
}

// An event filter that calls a function.
class FunctionFilter : public QObject {
public:
    // The parent owns the filter, so it needs no deletion elsewhere.
    FunctionFilter(QObject* parent, std::function<bool(QEvent*)> f)
        : QObject(parent), f_(std::move(f)) {}
    // The function's result decides what happens next: true stops the event, false lets the
    // watched object have it.
    bool eventFilter(QObject*, QEvent* e) override { return f_(e); }

private:
    std::function<bool(QEvent*)> f_;
};

}  // namespace

// --- the toolbar widget ----------------------------------------------------------------------

EditorToolbar::EditorToolbar(QWidget* parent, int32_t twipsPerPixelX, int32_t twipsPerPixelY)
    : QWidget(parent),
      tppX_(twipsPerPixelX > 0 ? twipsPerPixelX : 15),
      tppY_(twipsPerPixelY > 0 ? twipsPerPixelY : 15) {
    // Left edges in twips, worked out once for the whole row. An entry may have no value, and
    // sizeHint, Place and paintEvent pass over such entries.
    lefts_ = ToolbarButtonLefts(kToolbarPad);
    const auto specs = ToolbarButtons();
    for (int i = 0; i < kButtonCount; ++i) {
        const ToolbarButtonSpec& s = specs[i];
        // These keep a null entry in buttons_, which is why its users test the pointer. Separators
        // are painted by paintEvent, and a placeholder just keeps its width free.
        if (s.kind == ButtonKind::Separator || s.kind == ButtonKind::Placeholder) continue;
        auto* b = new ToolbarButtonWidget(this);
        b->setObjectName(QLatin1String(s.key));
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, so the user can go on typing in the
        // text.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(toolMapImage(QLatin1String(s.imageKey)));
        b->setIconSize(QSize(16, 16));
        if (*s.tooltip) b->setToolTip(QLatin1String(s.tooltip));
        b->setStatusTip(QLatin1String(s.description));
        b->setCheckable(s.kind == ButtonKind::Check || s.kind == ButtonKind::Group);
        b->setVisible(s.shown);
        // A press on a button goes to the button and not to the toolbar, so the filter is what
        // lets MouseDown report it.
        b->installEventFilter(this);
        // clicked comes from the user's action, not from setChecked, so showing a new state
        // through SetState does not carry out the button's command.
        connect(b, &QToolButton::clicked, this, [this, i] { onClicked(i); });
        buttons_[i] = b;
    }
    for (int i = 0; i < kButtonCount; ++i)
        if (buttons_[i]) buttons_[i]->setGeometry(ButtonRect(i));
    setFixedHeight(sizeHint().height());
}

QSize EditorToolbar::sizeHint() const {
    int32_t right = 0;
    // The rightmost edge is searched for in twips, and the division to pixels comes once, at the
    // end, so rounding does not add up over the buttons.
    for (int i = 0; i < kButtonCount; ++i)
        if (lefts_[i]) right = std::max(right, *lefts_[i] + kToolbarButtonWidth);
    return QSize((right + kToolbarPad) / tppX_,
                 (kButtonTop + kToolbarButtonHeight + kToolbarPad) / tppY_);
}

QString EditorToolbar::Key(int index) const {
    if (index < 0 || index >= kButtonCount) return QString();
    return QLatin1String(ToolbarButtons()[index].key);
}

bool EditorToolbar::IsButtonShown(int index) const {
    return index >= 0 && index < kButtonCount && ToolbarButtons()[index].shown;
}

ButtonState EditorToolbar::State(int index) const {
    // An index outside the table gives the default state, and SetState ignores one.
    // UpdateOffsetButtons and UpdateParagraphButtons rely on this, passing on FindButton's result
    // without a test.
    if (index < 0 || index >= kButtonCount) return {};
    return states_[index];
}

void EditorToolbar::SetState(int index, ButtonState state) {
    if (index < 0 || index >= kButtonCount) return;
    // Stored even when the entry has no widget, so State returns it either way.
    states_[index] = state;
    if (auto* b = static_cast<ToolbarButtonWidget*>(buttons_[index])) {
        if (b->isCheckable()) {
            // setChecked would otherwise emit toggled, as if the user had changed the button.
            const QSignalBlocker block(b);
            b->setChecked(state.pressed);
        }
        if (b->mixed != state.mixed) {
            b->mixed = state.mixed;
            b->update();
        }
    }
}

std::optional<std::pair<double, double>> EditorToolbar::Place(int index) const {
    if (index < 0 || index >= kButtonCount || !lefts_[index]) return std::nullopt;
    const QRect r = ButtonRect(index);
    // Converted back from the pixel rectangle, so the result matches what is on screen and the
    // coordinates MouseDown reports. A left edge of 100 twips at 15 per pixel is drawn at pixel 6
    // and returned as 90.
    return std::make_pair(static_cast<double>(r.left()) * tppX_,
                          static_cast<double>(r.top()) * tppY_);
}

QRect EditorToolbar::ButtonRect(int index) const {
    if (index < 0 || index >= kButtonCount) return {};
    const ToolbarButtonSpec& s = ToolbarButtons()[index];
    // A placeholder brings its own width from the table; separators and buttons have fixed ones.
    const int32_t width = s.kind == ButtonKind::Placeholder ? s.widthTwips
                          : s.kind == ButtonKind::Separator ? kToolbarSeparatorWidth
                                                            : kToolbarButtonWidth;
    const int32_t left = lefts_[index].value_or(0);
    return QRect(left / tppX_, kButtonTop / tppY_, width / tppX_, kToolbarButtonHeight / tppY_);
}

QToolButton* EditorToolbar::Button(int index) const {
    return index >= 0 && index < kButtonCount ? buttons_[index] : nullptr;
}

void EditorToolbar::onClicked(int index) {
    const ToolbarButtonSpec& s = ToolbarButtons()[index];
    // The run is the unbroken stretch of Group entries around the clicked one; any other kind, a
    // separator for instance, ends it. With group buttons at 5, 6 and 7, a click on 6 finds first
    // = 5 and last = 7.
    if (s.kind == ButtonKind::Group) {
        // Pressing a group button releases the other buttons of its run; it stays pressed.
        int first = index, last = index;
        while (first > 0 && ToolbarButtons()[first - 1].kind == ButtonKind::Group) --first;
        while (last + 1 < kButtonCount && ToolbarButtons()[last + 1].kind == ButtonKind::Group)
            ++last;
        // The clicked button loses its mixed look and the others keep theirs. SetState also checks
        // the clicked button again if the click had just unchecked it.
        for (int i = first; i <= last; ++i)
            SetState(i, {i == index, states_[i].mixed && i != index});
    } else if (s.kind == ButtonKind::Check) {
        // The button has already toggled itself by the time clicked arrives, so its new state is
        // simply copied.
        states_[index].pressed = buttons_[index]->isChecked();
    }
    // Comes last, because HandleToolbarButton reads the pressed state updated above.
    emit ButtonClick(index);
}

void EditorToolbar::emitMouseDown(QMouseEvent* event, QPoint toolbarPos) {
    emit MouseDown(mouseButtonCode(event->button()), shiftCode(event->modifiers()),
                   static_cast<double>(toolbarPos.x()) * tppX_,
                   static_cast<double>(toolbarPos.y()) * tppY_);
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* w = static_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        // The event's position is relative to the button, while MouseDown reports positions on the
        // toolbar.
        emitMouseDown(me, w->mapTo(this, me->position().toPoint()));
    }
    // The base class lets the event through, so the button still gets its press after the signal.
    return QWidget::eventFilter(watched, event);
}

void EditorToolbar::mousePressEvent(QMouseEvent* event) {
    // Covers presses on the toolbar's own surface, such as separators and placeholders, which have
    // no button widget to filter.
    emitMouseDown(event, event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void EditorToolbar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    for (int i = 0; i < kButtonCount; ++i) {
        if (!lefts_[i] || ToolbarButtons()[i].kind != ButtonKind::Separator) continue;
        const QRect r = ButtonRect(i);
        const int x = r.center().x();
        // A dark line with a light one to its right looks like a groove.
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(x, r.top() + 1, x, r.bottom() - 1);
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(x + 1, r.top() + 1, x + 1, r.bottom() - 1);
    }
}

// --- drop-down frames ------------------------------------------------------------------------

DropDownFrame::DropDownFrame(QWidget* parent, int32_t widthTwips, int32_t heightTwips)
    : QFrame(parent) {
    // The frames use a fixed 15 twips per pixel for size, border, swatches and mouse positions
    // alike; changing it in one place alone would move clicks away from what is drawn.
    setFixedSize(widthTwips / 15, heightTwips / 15);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    // A child made before its parent is shown would otherwise appear along with it.
    hide();
}

void DropDownFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    // The border is worked out in twips from the actual pixel size, then brought back to pixels
    // for drawing.
    const auto lines = DropDownBorderLines(width() * 15, height() * 15);
    for (const BorderLine& l : lines) {
        p.setPen(palette().color(l.shadow ? QPalette::Dark : QPalette::Light));
        p.drawLine(l.x1 / 15, l.y1 / 15, l.x2 / 15, l.y2 / 15);
    }
}

void DropDownFrame::focusOutEvent(QFocusEvent* event) {
    QFrame::focusOutEvent(event);
    // SetupToolbar connects this to HideDropDownFrames for the colour frame. The font and size
    // frames depend on the same signal from the lists inside them.
    emit focusLost();
}

ColourFrame::ColourFrame(QWidget* parent)
    : DropDownFrame(parent, kColFrameWidth, kColFrameHeight) {}

void ColourFrame::paintEvent(QPaintEvent* event) {
    DropDownFrame::paintEvent(event);
    QPainter p(this);
    // Three columns of nine swatches, 315 x 195 twips each.
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 3; ++col) {
            const int left = 60 + 360 * col, top = 60 + 240 * row;
            // The index comes from the function that also decides clicks, asked at a point inside
            // the swatch, so the colour shown is the colour a click applies. Row 2, column 1
            // starts at 420, 540 and is asked for at 570, 630.
            const int index = PaletteSwatchAt(left + 150, top + 90);
            if (index < 0) continue;
            const QRect r(left / 15, top / 15, 315 / 15, 195 / 15);
            p.fillRect(r, platform::richtext::RichTextBox::fromRgb(PaletteSwatchColour(index)));
            p.setPen(palette().color(QPalette::Dark));
            // The one pixel pen draws past the given size, so the outline is made one pixel
            // smaller to stay on the swatch.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
}

void ColourFrame::mouseReleaseEvent(QMouseEvent* event) {
    DropDownFrame::mouseReleaseEvent(event);
    const QPointF pos = event->position();
    // The release may fall outside any swatch; the receiver tests for that and leaves the palette
    // open.
    emit released(static_cast<int32_t>(pos.x() * 15), static_cast<int32_t>(pos.y() * 15));
}

void DropDownList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Must be cleared before the signal, because the connected handlers apply nothing while
        // Tag is "Key". Return is not passed on to the combo box.
        Tag.clear();
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escapePressed();
        return;
    }
    // Marks a change made by keyboard, so that stepping through the entries with the arrow keys
    // does not format the text at each step. Enter then applies the entry reached.
    Tag = QStringLiteral("Key");
    QComboBox::keyPressEvent(event);
}

void DropDownList::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    emit focusLost();
}

// --- the control's toolbar routines ----------------------------------------------------------

namespace {

// Shows a font in a font list: its entry, or for a font the machine lacks an entry of the
// font's own name at the top, which the next such font reuses. A mixed selection shows none.
void ShowFontName(QComboBox* list, const std::optional<QString>& name) {
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    // -2 stands for a font that is not in the list, since -1 already means no current entry, which
    // is what a mixed selection shows.
    int index = FontEntryIndex(entries, name, -2);
    if (index == -2) {
        // The value true in the item data marks the entry added for a missing font. Reusing it
        // means that a series of missing fonts adds one entry, not one each.
        const int extra = list->findData(true, Qt::UserRole);
        if (extra >= 0) {
            list->setItemText(extra, *name);
            index = extra;
        } else {
            list->insertItem(0, *name, true);
            index = 0;
        }
    }
    list->setCurrentIndex(index);
}

}  // namespace

void RichTextEditorPrivate::SetupToolbar() {
    // The font boxes are as high as the buttons they lie over.
    const int boxHeight = kToolbarButtonHeight / std::max<int32_t>(1, screenTwipsPerPixelY);
    cfName->resize(cfName->width(), boxHeight);
    cfSize->resize(cfSize->width(), boxHeight);
    // The frames are children of the control itself, not of the toolbar, so they can extend down
    // over the text.
    fontFrame = new DropDownFrame(q, kFontFrameWidth, kFontFrameHeight);
    fName = new DropDownList(fontFrame);
    fName->setGeometry(60 / 15, 60 / 15, 2775 / 15, 315 / 15);
    FillFontFamilies(fName);
    fName->model()->sort(0);
    sizeFrame = new DropDownFrame(q, kSizeFrameWidth, kSizeFrameHeight);
    fSize = new DropDownList(sizeFrame);
    fSize->setEditable(true);
    fSize->setGeometry(60 / 15, 60 / 15, 735 / 15, 315 / 15);
    // Copies the sizes from the toolbar's own size box, which must therefore be filled before this
    // runs.
    for (int i = 0; i < cfSize->count(); ++i) fSize->addItem(cfSize->itemText(i));
    colFrame = new ColourFrame(q);

    QObject::connect(toolbar, &EditorToolbar::ButtonClick, &context,
                     [this](int i) { HandleToolbarButton(i); });
    QObject::connect(toolbar, &EditorToolbar::MouseDown, &context,
                     [this](int b, int s, double x, double y) { OpenToolbarDropDown(b, s, x, y); });

    // Shared by a choice from the list and by Enter. Tag tells a choice that should take effect
    // from one merely passed over with the keys.
    const auto applyName = [this] {
        if (fName->Tag != QLatin1String("Key")) ApplyFontName(fName->currentText());
    };
    const auto applySize = [this] {
        if (fSize->Tag != QLatin1String("Key")) ApplySizeText(fSize->currentText());
    };
    // activated is emitted for the user's choices and not for setCurrentIndex, so showing the
    // selection's font in the list does not trigger it.
    QObject::connect(fName, &QComboBox::activated, &context, applyName);
    QObject::connect(fName, &DropDownList::enterPressed, &context, applyName);
    QObject::connect(fSize, &QComboBox::activated, &context, applySize);
    QObject::connect(fSize, &DropDownList::enterPressed, &context, applySize);
    for (DropDownList* list : {fName, fSize}) {
        // Moving the focus to the text is enough to close the frame: the list loses the focus and
        // its focusLost signal hides it.
        QObject::connect(list, &DropDownList::escapePressed, &context, [this] { rtf->setFocus(); });
        QObject::connect(list, &DropDownList::focusLost, &context,
                         [this] { HideDropDownFrames(); });
    }
    QObject::connect(colFrame, &DropDownFrame::focusLost, &context,
                     [this] { HideDropDownFrames(); });
    QObject::connect(colFrame, &ColourFrame::released, &context, [this](int32_t x, int32_t y) {
        const int index = PaletteSwatchAt(x, y);
        if (index < 0) return;  // on an edge or between swatches: the palette stays open
        rtf->setSelColor(PaletteSwatchColour(index));
        rtf->setFocus();
        // Taking the focus closes the frame; without an active window no focus moves, so close it
        // here.
        HideDropDownFrames();
    });
    // A press on the status bar closes the frames directly, without depending on a change of
    // focus. Returning false leaves the press to the status bar.
    status->installEventFilter(new FunctionFilter(status, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonPress) HideDropDownFrames();
        return false;
    }));
}

void RichTextEditorPrivate::HandleToolbarButton(int index) {
    const QString key = toolbar->Key(index);
    // For Check and Group buttons this is the state after the click, so it can be passed on
    // directly as the wanted format.
    const bool pressed = toolbar->State(index).pressed;
    // Some actions can end with the control deleted. This pointer then turns null, whereas q would
    // dangle.
    const QPointer<RichTextEditor> alive(q);
    // Encloses a character format change between two calls of WrapEmptySelection, the first with
    // true and the second with false. Every format that goes through here must get both calls.
    const auto formatSelection = [this](auto apply) {
        bool begin = true;
        q->WrapEmptySelection(begin);
        apply();
        begin = false;
        q->WrapEmptySelection(begin);
    };
    switch (ActionForKey(key)) {
        case ToolbarAction::Undo:
            q->Undo();
            break;
        case ToolbarAction::Redo:
            break;  // the box keeps no redo
        case ToolbarAction::Cut:
            q->Cut();
            break;
        case ToolbarAction::Copy:
            q->Copy();
            break;
        case ToolbarAction::Paste:
            q->Paste();
            break;
        case ToolbarAction::Delete:
            q->Delete();
            break;
        case ToolbarAction::Search:
            q->ShowSearchDialog();
            break;
        case ToolbarAction::Bold:
            formatSelection([&] { rtf->setSelBold(pressed); });
            break;
        case ToolbarAction::Italic:
            formatSelection([&] { rtf->setSelItalic(pressed); });
            break;
        case ToolbarAction::Underline:
            formatSelection([&] { rtf->setSelUnderline(pressed); });
            break;
        case ToolbarAction::Strike:
            formatSelection([&] { rtf->setSelStrikeThru(pressed); });
            break;
        case ToolbarAction::Super:
            // Super and Sub share one routine and differ in the offset they pass, 8 against -4;
            // pressed says whether the script is being turned on or off.
            q->SetScriptOffset(pressed, 8);
            break;
        case ToolbarAction::Sub:
            q->SetScriptOffset(pressed, -4);
            break;
        case ToolbarAction::AlignLeft:
            // The box's alignment codes are 0 for left, 1 for right and 2 for centre, so right
            // comes before centre.
            rtf->setSelAlignment(0);
            break;
        case ToolbarAction::AlignRight:
            rtf->setSelAlignment(1);
            break;
        case ToolbarAction::AlignCentre:
            rtf->setSelAlignment(2);
            break;
        case ToolbarAction::Bullet: {
            // A hanging indent that differs across the selection counts as 0.
            const int32_t hanging = rtf->selHangingIndent().value_or(0);
            // The hanging indent is read before the bullet is set and written back after it, so
            // the indent stays the same whatever the bullet setting does to it.
            rtf->setSelBullet(pressed);
            rtf->setSelHangingIndent(hanging);
            break;
        }
        case ToolbarAction::None:
            break;
    }
    if (!alive) return;  // the search run may have ended the control
    emit q->ToolbarClick(toolbar->Key(index));
    // Reads the button states back from the selection, so the toolbar shows what the action really
    // did.
    UpdateTools();
}

void RichTextEditorPrivate::OpenToolbarDropDown(int button, int, double x, double y) {
    if (button != 1) return;  // frames already open stay open
    const DropDownHit hit = FindDropDown(button, x, y, [this](int i) { return toolbar->Place(i); });
    // Comes before the test for a hit, so a left press anywhere on the toolbar closes an open
    // frame.
    HideDropDownFrames();
    if (hit.frame == DropDown::None) return;
    const auto place = toolbar->Place(hit.button);
    if (!place) return;
    // The button's place and the frame's distance from it are added in twips and then converted,
    // with the vertical factor for y. The result is relative to the toolbar, so mapTo below
    // carries it over to the control.
    const QPoint at(twipsToPixels(static_cast<int32_t>(place->first) + kDropDownFrameDx),
                    twipsToPixels(static_cast<int32_t>(place->second) + kDropDownFrameDy, true));
    QWidget* frame = hit.frame == DropDown::Font   ? static_cast<QWidget*>(fontFrame)
                     : hit.frame == DropDown::Size ? static_cast<QWidget*>(sizeFrame)
                                                   : static_cast<QWidget*>(colFrame);
    frame->move(toolbar->mapTo(q, at));
    // The frame has to be lifted above the control's other children, or the text could cover it.
    frame->raise();
    frame->show();
    if (hit.frame == DropDown::Font) {
        ShowFontName(fName, rtf->selFontName());
        // Forgets keys from an earlier opening, which would otherwise keep a choice made now from
        // being applied.
        fName->Tag.clear();
        // Opening applies the shown entry as if the user had chosen it.
        ApplyFontName(fName->currentText());
        // The focus must end up in the frame, as losing it is what closes the frame later.
        fName->setFocus();
    } else if (hit.frame == DropDown::Size) {
        fSize->setEditText(FontSizeText(rtf->selFontSize()));
        fSize->Tag.clear();
        fSize->setFocus();
    } else {
        colFrame->setFocus();
    }
}

void RichTextEditorPrivate::HideDropDownFrames() {
    if (hidingFrames) return;  // hiding moves the focus, whose handlers come back here
    hidingFrames = true;
    for (QWidget* f : {static_cast<QWidget*>(fontFrame), static_cast<QWidget*>(sizeFrame),
                       static_cast<QWidget*>(colFrame)})
        if (f) f->hide();
    // Lets pending focus events run while hidingFrames is still set, so they return at the test
    // above. Other waiting handlers run here too, so callers must not count on everything being
    // unchanged afterwards.
    QCoreApplication::processEvents();
    hidingFrames = false;
}

void RichTextEditorPrivate::SetToolbarButtonState(std::optional<bool> state, const QString& key) {
    // A key without a button is passed over.
    const int i = toolbar->FindButton(key);
    if (i < 0) return;
    ButtonState s = toolbar->State(i);
    // Changes a copy of the button's present state. An empty state means the selection is mixed.
    ApplyTriState(s, state);
    toolbar->SetState(i, s);
}

void RichTextEditorPrivate::UpdateCharacterButtons() {
    SetToolbarButtonState(rtf->selBold(), QStringLiteral("bold"));
    SetToolbarButtonState(rtf->selItalic(), QStringLiteral("italic"));
    // Button keys are not the picture keys that drawToolMapImage compares: this one is "uline"
    // where the picture is "underline", and likewise "super" and "bullet" against "superscript"
    // and "bullets".
    SetToolbarButtonState(rtf->selUnderline(), QStringLiteral("uline"));
    SetToolbarButtonState(rtf->selStrikeThru(), QStringLiteral("strike"));
    // isHidden is true just for a box hidden on purpose, so the boxes are also filled while the
    // window has yet to be shown.
    if (!cfName->isHidden()) ShowFontName(cfName, rtf->selFontName());
    if (!cfSize->isHidden()) {
        // The list's current entry follows the text shown: the box compares the two when its
        // editing ends, as it does after Enter has applied a size and moved the focus to the
        // text, and a difference would apply the size shown again.
        const QString size = FontSizeText(rtf->selFontSize());
        // A size missing from the list gives -1, no current entry. setCurrentIndex also replaces
        // the edit text, so the size has to be written after it.
        cfSize->setCurrentIndex(cfSize->findText(size));
        cfSize->setEditText(size);
    }
    UpdateOffsetButtons();
}

void RichTextEditorPrivate::UpdateOffsetButtons() {
    const int sup = toolbar->FindButton(QStringLiteral("super")),
              sub = toolbar->FindButton(QStringLiteral("sub"));
    ButtonState a = toolbar->State(sup), b = toolbar->State(sub);
    // One offset decides both buttons, so they are worked out together and stored afterwards.
    ApplyOffsetState(a, b, rtf->selCharOffset());
    toolbar->SetState(sup, a);
    toolbar->SetState(sub, b);
}

void RichTextEditorPrivate::UpdateParagraphButtons() {
    const int left = toolbar->FindButton(QStringLiteral("left")),
              right = toolbar->FindButton(QStringLiteral("right")),
              centre = toolbar->FindButton(QStringLiteral("centre"));
    ButtonState l = toolbar->State(left), r = toolbar->State(right), c = toolbar->State(centre);
    // The three buttons are set from a single alignment value, so they cannot show different
    // readings of the selection.
    ApplyAlignmentState(l, r, c, rtf->selAlignment());
    toolbar->SetState(left, l);
    toolbar->SetState(right, r);
    toolbar->SetState(centre, c);
    SetToolbarButtonState(rtf->selBullet(), QStringLiteral("bullet"));
}

}  // namespace korvane::reporteditor

// toolbar.h: the report editor's toolbar widget with its fixed buttons, and the drop-down
// frames (font names, font sizes, colour swatches) that open under it.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_TOOLBAR_H
#define KORVANE_REPORTEDITOR_TOOLBAR_H

#include <QComboBox>
#include <QFrame>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "reporteditor/korvane_ed_export.h"
#include "reporteditor/toolbar_buttons.h"

namespace korvane::reporteditor {

// The toolbar's buttons, laid out in twips from the left; hidden buttons take no room.
class KORVANE_ED_EXPORT EditorToolbar : public QWidget {
    Q_OBJECT
public:
    EditorToolbar(QWidget* parent, int32_t twipsPerPixelX, int32_t twipsPerPixelY);

    static constexpr int kButtonCount = 41;
    // Keys are compared ignoring case; -1 when no button has the key.
    int FindButton(const QString& key) const { return FindToolbarButton(key); }
    QString Key(int index) const;
    bool IsButtonShown(int index) const;
    ButtonState State(int index) const;
    void SetState(int index, ButtonState state);
    // The button's top-left corner in twips, toolbar coordinates; nullopt for a hidden button.
    std::optional<std::pair<double, double>> Place(int index) const;
    // The area of a button in pixels (placeholders carry the font boxes).
    QRect ButtonRect(int index) const;
    // The pressable widget of a plain, check or group button, else nullptr.
    QToolButton* Button(int index) const;

    QSize sizeHint() const override;

signals:
    // After a click; a check button has toggled already.
    void ButtonClick(int index);
    // A mouse button pressed anywhere over the toolbar: button 1 left, 2 right, 4 middle; shift
    // 1 Shift, 2 Ctrl, 4 Alt; the position in twips.
    void MouseDown(int button, int shift, double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onClicked(int index);
    void emitMouseDown(QMouseEvent* event, QPoint toolbarPos);

    int32_t tppX_, tppY_;
    std::array<ButtonState, kButtonCount> states_{};
    std::array<QToolButton*, kButtonCount> buttons_{};
    std::array<std::optional<int32_t>, kButtonCount> lefts_{};
};

// A drop-down frame of fixed twips size with the sunken border on its right, bottom and left.
class KORVANE_ED_EXPORT DropDownFrame : public QFrame {
    Q_OBJECT
public:
    DropDownFrame(QWidget* parent, int32_t widthTwips, int32_t heightTwips);

signals:
    void focusLost();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The colour drop-down: the 27 swatches; a release reports its place in twips.
class KORVANE_ED_EXPORT ColourFrame : public DropDownFrame {
    Q_OBJECT
public:
    explicit ColourFrame(QWidget* parent);

signals:
    void released(int32_t x, int32_t y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The font-name and font-size lists of the drop-down frames. Tag holds "Key" while the user
// moves through the entries with the keyboard; a click is then not applied.
class KORVANE_ED_EXPORT DropDownList : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    QString Tag;

signals:
    // Enter (after the tag is cleared), Esc, and the list losing the focus.
    void enterPressed();
    void escapePressed();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_TOOLBAR_H

// ruler.h: the report editor's ruler: scale, tab stops and indent markers of the selected
// paragraphs, changed with the mouse.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_RULER_H
#define KORVANE_REPORTEDITOR_RULER_H

#include <QPointer>
#include <QWidget>
#include <functional>

#include "reporteditor/korvane_ed_export.h"
#include "reporteditor/ruler_geometry.h"

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::reporteditor {

// The paragraph settings of a rich-text box's selection, as the ruler reads and writes them.
class KORVANE_ED_EXPORT RichTextBoxParagraphs final : public ParagraphAccess {
public:
    explicit RichTextBoxParagraphs(platform::richtext::RichTextBox* box);
    std::optional<int32_t> LeftIndent() const override;
    std::optional<int32_t> HangingIndent() const override;
    std::optional<int32_t> RightIndent() const override;
    void SetLeftIndent(int32_t twips) override;
    void SetHangingIndent(int32_t twips) override;
    void SetRightIndent(int32_t twips) override;
    std::optional<int> tabCount() const override;
    void setTabCount(int count) override;
    std::optional<int32_t> tab(int index) const override;
    void setTab(int index, int32_t twips) override;
    int32_t wrapWidth() const override;

private:
    QPointer<platform::richtext::RichTextBox> box_;
};

class KORVANE_ED_EXPORT Ruler final : public QWidget {
    Q_OBJECT
public:
    explicit Ruler(QWidget* parent = nullptr);

    void setBox(platform::richtext::RichTextBox* box);
    void setScreenTwipsPerPixel(int32_t x, int32_t y);
    void setMeasureInches(bool inches) { measureInches_ = inches; }
    // The control's Redraw member, which brackets tab changes for undo; the paragraph dialog.
    std::function<void(bool)> setRedraw;
    std::function<void()> showParagraphDialog;

    const RulerState& state() const { return state_; }
    void ReadParagraphState();
    // Rereads (reload), places the ruler after the text's horizontal scroll and repaints.
    void DrawRuler(bool reload);
    // The ruler is as wide as the text's wrap width.
    void FitToWrapWidth();
    int32_t ScaleWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawTabMark(class QPainter& p, int32_t x) const;
    void drawDown(QPainter& p, int32_t x) const;
    void drawUp(QPainter& p, int32_t x) const;
    void drawHanging(QPainter& p, int32_t x) const;
    void showDragged(double x);

    QPointer<platform::richtext::RichTextBox> box_;
    RulerState state_;
    bool measureInches_ = false;
    int32_t tppX_ = 15, tppY_ = 15;
    // While a drag runs the fixed ruler stays as it was drawn at the press and the dragged item
    // is drawn over it at overlayX_.
    bool dragging_ = false, moved_ = false, overlay_ = false;
    double overlayX_ = 0;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_RULER_H

// dialog_controls.h: small pieces shared by the editor's dialogs: their twip layout and the
// text box that selects its whole text on focus.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_DIALOG_CONTROLS_H
#define KORVANE_REPORTEDITOR_DIALOG_CONTROLS_H

#include <QLineEdit>
#include <QRect>
#include <QTimer>

namespace korvane::reporteditor {

// A dialog's layout in twips, at the screen's 15 twips per pixel.
inline QRect DialogRect(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Stretches a dialog laid out in twips, with every control in it, as far as its captions need:
// the layout was drawn for a smaller font than the screen's may be, and a caption too wide for
// its place would lose its first or last letters. Nothing moves when every caption fits.
void FitTwipLayoutToCaptions(QWidget* dialog);

// Typing into a box that just got the focus replaces its whole text.
class SelectAllLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        QTimer::singleShot(0, this, [this] { selectAll(); });
    }
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_DIALOG_CONTROLS_H

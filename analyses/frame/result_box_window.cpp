// result_box_window.cpp: the frame of a window whose results collect in a result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/frame/result_box_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVariant>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "report/result_box.h"
#include "services/busy_state.h"
#include "services/help_calls.h"
#include "services/window_placement.h"

namespace korvane::analyses {

using platform::richtext::RichTextBox;

// The box and the buttons get this window as parent, so Qt deletes them with it. They have no
// useful geometry until PlaceResultBox runs.
ResultBoxWindow::ResultBoxWindow(const QString& formName, const QString& clearButtonName) {
    setObjectName(formName);
    setWindowTitle(QStringLiteral(" "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    out_ = new RichTextBox(this);
    out_->setObjectName(QStringLiteral("Out"));
    report::MarkAsResultBox(out_, 0);
    report::ApplyResultBoxFormat(out_);
    // Lets eventFilter see the box's keys first, so ResultBoxKey can replace the box's own
    // clipboard handling.
    out_->installEventFilter(this);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    calc_ = button("Calc", "&Calculate");
    help_ = button("btHelp", "&Help");
    close_ = button("btcancelitb", "C&lose");
    clear_ = new QPushButton(QStringLiteral("Clear &Results"), this);
    clear_->setObjectName(clearButtonName);
    clear_->setAutoDefault(false);
    connect(calc_, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(help_, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, HelpContextID()); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
    connect(clear_, &QPushButton::clicked, this, [this] {
        out_->clear();
        out_->setFocus();
    });
    BuildContextMenu();
}

ResultBoxWindow::~ResultBoxWindow() = default;

QString ResultBoxWindow::Tag() const { return property("Tag").toString(); }
// An unset property reads as 0.
int32_t ResultBoxWindow::HelpContextID() const { return property("HelpContextID").toInt(); }
void ResultBoxWindow::SetHelpContextID(int32_t context) {
    setProperty("HelpContextID", context);
    out_->setProperty("HelpContextID", context);
}
// The tag goes through text: "12" gives 12, while an unset or non-numeric tag gives 0.
int32_t ResultBoxWindow::SubItem() const { return clear_->property("Tag").toString().toInt(); }

// Every exception ends here, so the pointer is put back and the focus moves to the box after a
// failed method too.
void ResultBoxWindow::Calculate() {
    services::SetBusyCursor();
    try {
        RunCalculation();
    } catch (...) {
        // A failing method leaves the box as it stood.
    }
    services::ClearBusyCursor();
    out_->setFocus();
}

// The flag is set before the hook runs, so a nested call, or the show event after an explicit
// call, does not repeat the set-up. Unload resets it for the next opening.
void ResultBoxWindow::Activate() {
    if (activated_) return;
    activated_ = true;
    FirstActivation();
}

void ResultBoxWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Activate();
}

// A busy pointer still set when the window opens ends with its first painting.
void ResultBoxWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    services::ClearBusyCursor();
}

// The base reject() would hide the dialog without a close event and so skip the question.
// closeEvent in turn never calls its base version, which would come back here.
void ResultBoxWindow::reject() { close(); }

// show() and hide() both arrive here, so the flag stops either while the question runs.
void ResultBoxWindow::setVisible(bool visible) {
    if (questionRunning_) return;
    QDialog::setVisible(visible);
}

// If the question throws, keep stays false and the window closes.
void ResultBoxWindow::closeEvent(QCloseEvent* event) {
    questionRunning_ = true;
    bool keep = false;
    try {
        keep = report::QueryCloseWithResults(this, out_);
    } catch (...) {
    }
    questionRunning_ = false;
    if (keep) {
        event->ignore();
        return;
    }
    event->accept();
    Unload();
}

// Hides the window through the base class, past the check in setVisible. The text in the box is
// not cleared here, and resetting activated_ makes the next showing run FirstActivation again.
void ResultBoxWindow::Unload() {
    QDialog::setVisible(false);
    services::SaveFormPlacement(this);
    services::FocusCurrentDocument();
    services::ClearBusyCursor();
    activated_ = false;
}

void ResultBoxWindow::PlaceResultBox(int top, int clearTop) {
    // Twips at 15 a pixel: margin 105, buttons right-aligned along the top.
    const int m = 7;
    const int w = width();
    const int h = height();
    clear_->setGeometry(m, clearTop, 100, 22);
    const int outHeight = h - top - int(5.5 * m);
    const int outWidth = w - 3 * m;
    // A window too small for the box leaves that dimension as it was. At 600 by 400 with top 40
    // the box becomes 579 by 322; at width 28 the result is 7, which is not above the limit, so
    // the old width stays.
    out_->setGeometry(m, top, outWidth > 7 ? outWidth : out_->width(),
                      outHeight > 7 ? outHeight : out_->height());
    const int bw = 75;
    // Placed from the right edge inwards: at width 600 Close starts at 504, Help at 419 and
    // Calculate at 333, leaving gaps of 10 and 11 pixels.
    close_->setGeometry(w - (bw + 3 * m), m, bw, 24);
    help_->setGeometry(w - (bw + int(4.5 * m) + bw), m, bw, 24);
    calc_->setGeometry(w - (bw + 6 * m + bw + bw), m, bw, 24);
}

void ResultBoxWindow::BuildContextMenu() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopUp"));
    auto add = [this](const char* name, const char* caption, const QKeySequence& keys,
                      std::function<void()> run) {
        QAction* a = popup_->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        // Limits the shortcut to the menu itself, so it does not compete with the same keys typed
        // in the box, which go through ResultBoxKey.
        a->setShortcutContext(Qt::WidgetShortcut);
        connect(a, &QAction::triggered, this, std::move(run));
    };
    add("P_Undo", "Undo Last", QKeySequence(QStringLiteral("Ctrl+Z")),
        [this] { services::UndoInControl(out_); });
    popup_->addSeparator();
    add("P_Cut", "Cut", QKeySequence(QStringLiteral("Ctrl+X")),
        [this] { report::CutWithoutHelpMarkers(out_); });
    add("P_Copy", "Copy", QKeySequence(QStringLiteral("Ctrl+C")),
        [this] { report::CopyWithoutHelpMarkers(out_); });
    add("P_Paste", "Paste", QKeySequence(QStringLiteral("Ctrl+V")),
        [this] { services::PasteIntoControl(out_); });
    add("P_Delete", "Delete", QKeySequence(QStringLiteral("Del")),
        [this] { report::DeleteSelectedText(out_); });
    out_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the box's coordinates, while popup() expects screen coordinates.
    connect(out_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(out_->mapToGlobal(at)); });
}

// True means the key is used up and the box never sees it; other keys, such as Ctrl+Z and Del, go
// on to the box.
bool ResultBoxWindow::ResultBoxKey(QKeyEvent* key) {
    // Masking drops the keypad flag, so Insert on the keypad matches too. The comparisons are
    // exact: Ctrl+Shift+V is not taken as a paste.
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key->key();
    if ((mods == Qt::ControlModifier && k == Qt::Key_V) ||
        (mods == Qt::ShiftModifier && k == Qt::Key_Insert)) {
        services::PasteIntoControl(out_);
        return true;
    }
    // Ctrl+Insert copies too: every copy path leaves the help markers out.
    if (mods == Qt::ControlModifier && (k == Qt::Key_C || k == Qt::Key_Insert)) {
        report::CopyWithoutHelpMarkers(out_);
        return true;
    }
    if (mods == Qt::ControlModifier && k == Qt::Key_X) {
        report::CutWithoutHelpMarkers(out_);
        return true;
    }
    return false;
}

bool ResultBoxWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == out_ && event->type() == QEvent::KeyPress &&
        ResultBoxKey(static_cast<QKeyEvent*>(event)))
        return true;
    // Qt sends this event before it looks for a matching shortcut. Accepting it makes a Ctrl
    // combination arrive as an ordinary key press, which the branch above then handles; returning
    // false still lets the box see the event.
    if (watched == out_ && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            key->accept();
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace korvane::analyses

// busy_state.cpp: calculation flags, interface enabling and the progress window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/busy_state.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"

namespace korvane::services {

namespace dlg = platform::dialogs;

namespace {

// Keeps one shared busy state and drives the interface from it. ShowProgress with a text opens the
// progress window and, while a document bar is up, disables the other windows; the computation
// then calls UpdateProgress at intervals, and ShowProgress with an empty text undoes both. Cancel
// only sets a flag, which the computation learns of at its next UpdateProgress. Events are pumped
// between steps, so clicks are handled in the middle of a computation, and that is why the windows
// are disabled meanwhile. The document windows are reached through an installed interface that may
// be absent.
constexpr int kBarSteps = 1000;  // the bar's 0..1 range in steps a progress bar can show

struct BusyState {
    bool calculationRunning = false;
    bool progressShown = false;
    bool progressCancelled = false;
    std::shared_ptr<DocumentWindows> windows;
    // Turns null by itself when the window is destroyed elsewhere, so the null tests below hold.
    QPointer<ProgressWindow> progress;
};

BusyState& State() {
    static BusyState s;
    return s;
}

const char* const kSystemMenuProperty = "korvaneSystemMenuDisabled";

// Slots run inside this call, so the shared state may have changed when it returns.
void Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void UnloadProgress() {
    if (ProgressWindow* p = State().progress.data()) {
        p->hide();
        // The object lives on until the event loop deletes it, while the pointer is cleared below
        // at once, so the next ShowProgress builds a new window.
        p->deleteLater();
    }
    State().progress = nullptr;
}

}  // namespace

void SetDocumentWindows(std::shared_ptr<DocumentWindows> windows) {
    State().windows = std::move(windows);
}
const DocumentWindows* CurrentDocumentWindows() { return State().windows.get(); }

bool CalculationRunning() { return State().calculationRunning; }
bool ProgressShown() { return State().progressShown; }
bool ProgressCancelled() { return State().progressCancelled; }
void SetProgressCancelled(bool cancelled) { State().progressCancelled = cancelled; }

void BeginCalculation() { State().calculationRunning = true; }

void EndCalculation() {
    State().calculationRunning = false;
    // BeginCalculation does not set the pointer; it is only the end that clears it.
    ClearBusyCursor();
}

void SetBusyCursor() { dlg::SetBusyCursor(); }
void ClearBusyCursor() { dlg::ClearBusyCursor(); }

void SetUiEnabled(bool enabled) {
    QWidget* main = dlg::MainWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Disabling the main window would disable all its child widgets with it, so only its bar
        // is switched, further down.
        if (w == main || w == State().progress.data()) continue;
        // Qt lists pop-up menus among the top-level widgets too.
        if (qobject_cast<QMenu*>(w) != nullptr) continue;
        w->setEnabled(enabled);
    }
    const auto& docs = State().windows;
    if (docs) docs->SetMainBarEnabled(enabled);
    if (!docs || docs->CurrentWindowKind() != 0) return;
    QWidget* workbook = docs->CurrentWorkbookWindow();
    if (workbook == nullptr) return;
    // Enabled even when the argument is false: the loop above disables the workbook too if it is a
    // top-level window. Its window commands and menus follow the argument instead.
    workbook->setEnabled(true);
    SetSystemMenuEnabled(workbook, enabled);
    docs->SetWorkbookMenusEnabled(workbook, enabled);
}

void SetSystemMenuEnabled(QWidget* window, bool enabled) {
    if (window == nullptr) return;
    // Recorded before the flags are looked at, so SystemMenuEnabled also answers for a child
    // window, whose flags stay as they are.
    window->setProperty(kSystemMenuProperty, !enabled);
    const bool visible = window->isVisible();
    const Qt::WindowFlags before = window->windowFlags();
    Qt::WindowFlags after = before;
    after.setFlag(Qt::WindowMinimizeButtonHint, enabled);
    after.setFlag(Qt::WindowCloseButtonHint, enabled);
    // Unchanged flags are not set again, as that would hide and show the window for nothing.
    if (after != before && window->isWindow()) {
        window->setWindowFlags(after);
        if (visible) window->show();  // changing the flags hides a window
    }
}

bool SystemMenuEnabled(const QWidget* window) {
    // A window that never had the property gives an invalid variant, which reads as false, so it
    // counts as enabled.
    return window == nullptr || !window->property(kSystemMenuProperty).toBool();
}

ProgressWindow::ProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint |
                           Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("Progress"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Korvane Calculation Progress"));
    // The layout is in twips: the bar runs from 120 to 7080 in a window 7230 wide.
    auto px = [](int twips) { return dlg::TwipsToPixels(twips); };
    setFixedSize(px(7230), px(1245));
    auto* from = new QLabel(QStringLiteral("0%"), this);
    auto* to = new QLabel(QStringLiteral("100%"), this);
    to->setAlignment(Qt::AlignRight);
    auto* hint = new QLabel(
        QStringLiteral("Click cancel if you want to quit, otherwise please wait..."), this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, kBarSteps);
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    from->setGeometry(px(120), px(60), px(1000), px(240));
    to->setGeometry(px(6000), px(60), px(1000), px(240));
    bar_->setGeometry(px(120), px(300), px(6960), px(300));
    hint->setGeometry(px(120), px(720), px(5600), px(300));
    cancel_->setGeometry(px(5880), px(660), px(1200), px(375));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // The other windows stay disabled until UpdateProgress sees the flag.
        State().progressCancelled = true;
        hide();
    });
}

ProgressWindow* CurrentProgressWindow() { return State().progress.data(); }

void ShowProgress(const QString& text) {
    BusyState& st = State();
    const bool bar = st.windows && st.windows->DocumentBarVisible();
    if (!text.isEmpty()) {
        ClearBusyCursor();
        // A cancel left from an earlier run would end this one at its first UpdateProgress.
        st.progressCancelled = false;
        if (bar) {
            SetUiEnabled(false);
            st.windows->ClearMainWindowTag();
        }
        st.progressShown = true;
        // A further call with a text reuses the open window and changes its caption.
        if (!st.progress) st.progress = new ProgressWindow;
        ProgressWindow* p = st.progress.data();
        p->setWindowTitle(QStringLiteral("Korvane: ") + text);
        p->setEnabled(true);
        dlg::CenterFormOnParent(p, nullptr);
        p->show();
        p->raise();
        Yield();
    } else {
        UnloadProgress();
        // The cancelled flag is kept, so callers can still ask for it after the window has closed.
        st.progressShown = false;
        if (bar) SetUiEnabled(true);
        Yield();
    }
}

bool UpdateProgress(double& fraction) {
    // Events come first, so a Cancel click waiting in the queue is seen by the check below in this
    // same call.
    Yield();
    if (fraction > 1) fraction = 1;
    if (!(fraction >= 0)) fraction = 0;  // negatives and NaN
    if (State().progressCancelled) {
        ShowProgress(QString());
        return true;
    }
    // A fraction of 0.4567 sets the bar to step 457 of 1000.
    if (ProgressWindow* p = State().progress.data())
        p->Bar()->setValue(static_cast<int>(std::lround(static_cast<float>(fraction) * kBarSteps)));
    return false;
}

void FocusCurrentDocument() {
    const auto& docs = State().windows;
    if (!docs || docs->CurrentWindowKind() < 0) return;
    if (QWidget* w = docs->CurrentDocumentWindow()) w->setFocus();
}

void FocusDocumentControl() {
    const auto& docs = State().windows;
    if (!docs || docs->CurrentWindowKind() < 0) return;
    if (QWidget* c = docs->CurrentDocumentControl()) c->setFocus();
}

}  // namespace korvane::services

// busy_state.h: the busy pointer, the calculation flag, disabling the user interface around a
// computation or a selection, the progress window with its Cancel, and the focus hand-back.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvane::services {

// What these routines need to know of the document windows; the main window installs it.
class DocumentWindows {
public:
    virtual ~DocumentWindows() = default;
    // 0 workbook, 1 report, -1 none.
    virtual int CurrentWindowKind() const = 0;
    // The current workbook's window, or null when none (or the index is outside the table).
    virtual QWidget* CurrentWorkbookWindow() const = 0;
    // The current document window and its control (grid or report editor), or null.
    virtual QWidget* CurrentDocumentWindow() const = 0;
    virtual QWidget* CurrentDocumentControl() const = 0;
    // The File, Data, Analysis, Graphics, Tools and Window menus of a workbook window.
    virtual void SetWorkbookMenusEnabled(QWidget* workbook, bool enabled) = 0;
    // The main window's document bar is up (at least one document window open).
    virtual bool DocumentBarVisible() const = 0;
    // Ends the "Sel" marker a running worksheet selection keeps on the main window.
    virtual void ClearMainWindowTag() = 0;
    // The main window's toolbar and tabs, which must not start anything while the interface
    // is disabled.
    virtual void SetMainBarEnabled(bool enabled) { (void)enabled; }
};

void SetDocumentWindows(std::shared_ptr<DocumentWindows> windows);
// The installed document windows, or null.
const DocumentWindows* CurrentDocumentWindows();

bool CalculationRunning();
bool ProgressShown();
bool ProgressCancelled();
// The close-down and the workbook's close handler set it when the user confirms closing.
void SetProgressCancelled(bool cancelled);

void BeginCalculation();
void EndCalculation();
void SetBusyCursor();
void ClearBusyCursor();

// Every window but the main window (and the progress window, whose Cancel must stay usable)
// is enabled or disabled; a current workbook stays usable with its window commands and six
// of its menus following enabled.
void SetUiEnabled(bool enabled);
// Minimise, close and next-window of a window: off while a computation runs.
void SetSystemMenuEnabled(QWidget* window, bool enabled);
// False while SetSystemMenuEnabled(window, false) holds; close handlers refuse then.
bool SystemMenuEnabled(const QWidget* window);

// A non-empty text opens the progress window captioned "Korvane: " + text; empty closes it.
void ShowProgress(const QString& text);
// Shows the fraction (clamped into 0..1 and written back); True once the user cancelled.
bool UpdateProgress(double& fraction);

void FocusCurrentDocument();
void FocusDocumentControl();

// The progress window, one instance while shown.
class ProgressWindow final : public QWidget {
    Q_OBJECT
public:
    ProgressWindow();
    QProgressBar* Bar() const { return bar_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QProgressBar* bar_;
    QPushButton* cancel_;
};

// The progress window while it is loaded, else null.
ProgressWindow* CurrentProgressWindow();

}  // namespace korvane::services

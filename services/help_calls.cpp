// help_calls.cpp: help calls and the owner rule.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/help_calls.h"

#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"
#include "services/busy_state.h"

namespace korvane::services {

namespace help = platform::help;
namespace dlg = platform::dialogs;

namespace {

// Passes help requests to the help service with an owner widget chosen from the current state, and
// forwards paste and undo to controls by slot name. ShowHelpForControl picks the context: a marker
// before the cursor wins over the control's property, and zero leads to the contents. The owner
// depends on a flag that SetLastReportWindowHandle raises and ResetHelpCalls lowers, then on the
// document windows installed in busy_state.
struct HelpCallState {
    QPointer<QWidget> lastReport;
    bool reportOpened = false;
};

HelpCallState& State() {
    static HelpCallState s;
    return s;
}

// The plain text and cursor of the control's text editor, if it has one.
bool TextAndCursor(QWidget* control, QString& text, int& position) {
    auto* edit = qobject_cast<QTextEdit*>(control);
    // The control itself is tried first, then its descendants, so a container with an editor
    // inside works too.
    if (edit == nullptr && control != nullptr) edit = control->findChild<QTextEdit*>();
    if (edit != nullptr) {
        text = edit->document()->toPlainText();
        position = edit->textCursor().position();
        return true;
    }
    auto* plain = qobject_cast<QPlainTextEdit*>(control);
    if (plain == nullptr && control != nullptr) plain = control->findChild<QPlainTextEdit*>();
    if (plain != nullptr) {
        text = plain->document()->toPlainText();
        position = plain->textCursor().position();
        return true;
    }
    return false;
}

}  // namespace

void SetLastReportWindowHandle(QWidget* editor) {
    State().lastReport = editor;
    // Passing null replaces the handle but leaves the flag raised.
    if (editor != nullptr) State().reportOpened = true;
}

bool ReportWindowOpened() { return State().reportOpened; }
void ResetHelpCalls() { State() = HelpCallState{}; }

QWidget* HelpOwner() {
    if (!State().reportOpened) return dlg::MainWindow();
    const DocumentWindows* docs = CurrentDocumentWindows();
    if (docs == nullptr || docs->CurrentWindowKind() < 0) return nullptr;
    return docs->CurrentDocumentControl();
}

void ShowHelpTopic(int32_t context) {
    help::CurrentHelpService().ShowTopic(HelpOwner(), help::ApplicationHelpFile(), context);
}

void ShowHelpContents() {
    help::CurrentHelpService().ShowIndex(HelpOwner(), help::ApplicationHelpFile());
}

int32_t HelpMarkerBefore(const QString& text, int position) {
    const QString prefix = QStringLiteral("/h/");
    const int pos = std::clamp(position, 0, static_cast<int>(text.size()));
    // Needed because lastIndexOf takes -1 as the last character: a cursor at the very start would
    // otherwise find the last marker of the text.
    if (pos == 0) return 0;
    // The marker has to start before the cursor but may reach past it. In "ab/h/12/cd" with
    // position 3 the search from index 2 finds the marker there, and the digits between 5 and 7
    // give 12.
    const qsizetype start = text.lastIndexOf(prefix, pos - 1);
    if (start < 0) return 0;
    const qsizetype from = start + prefix.size();
    const qsizetype end = text.indexOf(u'/', from);
    if (end < 0) return 0;
    bool ok = false;
    const int value = text.mid(from, end - from).trimmed().toInt(&ok);
    // A nearest marker with an unusable number gives 0; the search does not go on to an earlier
    // one.
    return ok && value > 0 ? value : 0;
}

void ShowHelpForControl(QWidget* control) {
    int32_t context = 0;
    // A missing property converts to 0, which ends in the contents below.
    if (control != nullptr) context = control->property("HelpContextID").toInt();
    QString text;
    int position = 0;
    if (TextAndCursor(control, text, position)) {
        const int32_t marker = HelpMarkerBefore(text, position);
        if (marker > 0) context = marker;
    }
    if (context != 0)
        ShowHelpTopic(context);
    else
        ShowHelpContents();
}

void CloseAllHelpWindows() { help::CurrentHelpService().CloseAll(); }

void PasteIntoControl(QWidget* control) {
    if (control == nullptr) return;
    control->setFocus();
    // The slot is looked up by name at run time, and the result is ignored, so a control without a
    // "paste" slot gets the focus and nothing more.
    QMetaObject::invokeMethod(control, "paste", Qt::QueuedConnection);
}

void UndoInControl(QWidget* control) {
    if (control == nullptr) return;
    QMetaObject::invokeMethod(control, "undo", Qt::DirectConnection);
}

}  // namespace korvane::services

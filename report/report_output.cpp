// report_output.cpp: choosing the output report and appending fragments, text and graphs.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_output.h"

#include <QApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/tab_columns.h"
#include "report/graph_picture.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/report_text.h"
#include "report/result_box.h"
#include "reporteditor/rich_text_editor.h"
#include "services/help_calls.h"
#include "services/regional_check.h"

namespace korvane::report {

namespace {

using platform::richtext::RichTextBox;
using reporteditor::RichTextEditor;

// RTF text for the box: one byte a character, anything beyond Latin-1 as \uN?.
QByteArray rtfBytes(const QString& rtf) {
    // The text must already be RTF: backslashes and braces pass through as they stand and keep
    // their meaning as control characters. The reserve is only a lower bound, since an escaped
    // character takes several bytes.
    QByteArray out;
    out.reserve(rtf.size());
    for (const QChar ch : rtf) {
        if (ch.unicode() < 0x100)
            out.append(static_cast<char>(ch.unicode()));
        else
            out.append("\\u" + QByteArray::number(static_cast<int16_t>(ch.unicode())) + '?');
    }
    return out;
}

// The focus moves to the target without a repaint in between.
void focusQuietly(QWidget* target) {
    QWidget* window = target->window();
    window->setUpdatesEnabled(false);
    target->setFocus();
    window->setUpdatesEnabled(true);
}

// Keeps the workbook table, the editor handle and the last report window in step on one slot. A
// slot without a form returns false before anything is changed.
bool makeCurrent(int32_t slot) {
    ReportForm* f = reportTable().form(slot);
    if (!f) return false;
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    books.CurrentWindowKind = 1;
    books.CurrentWindowIndex = slot;
    reportOutputState().CurrentEditorHandle = f->Out->hWnd();
    services::SetLastReportWindowHandle(f->Out);
    return true;
}

// A box whose tables can be fitted within the read that brings them, as one edit laid out
// once: one that wraps at its page, or whose scroll bar stays as it is. A box that wraps at
// its window, its bar not yet shown, is fitted after the read, to the width the read leaves it
// once it has shown the bar the text needs.
bool FitsWithinRead(const RichTextBox* box) {
    return box->rightMargin() > 0 || box->verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded ||
           box->verticalScrollBar()->isVisible();
}

// The box's selection replaced by rtf; a refused read leaves it as it was.
platform::richtext::RtfReadResult readAtSelection(RichTextBox* box, const QString& rtf) {
    box->setFocus();
    platform::richtext::RtfReadResult read = box->setSelRtf(rtfBytes(rtf));
    if (read.ok()) box->setFontCharSet(0);  // the ANSI character set
    return read;
}

// Kept apart from readAtSelection so that a caller with an open edit block can close it before the
// message box lets events run.
void tellRefusal(const platform::richtext::RtfReadResult& read) {
    platform::dialogs::ShowCenteredMessage(read.error, platform::dialogs::kStyleOkExclamation);
}

}  // namespace

// A block's length counts its paragraph separator, so an empty paragraph has length 1 and "abc"
// has 4. Only the caret's paragraph is looked at, so the caret must be moved to the end first.
void StartResultParagraph(RichTextBox* box) {
    if (!box || box->textCursor().block().length() <= 1) return;
    box->setSelText(QStringLiteral("\r"));
}

void StartResultParagraph(RichTextEditor* editor) {
    RichTextBox* box = editor ? editor->RTFObj() : nullptr;
    if (!box || box->textCursor().block().length() <= 1) return;
    QString brk = QStringLiteral("\r");
    QString none;
    editor->InsertStringText(brk, none);
}

// A null target or one without the "Tag" property gives false, as the missing property reads as an
// empty string.
bool IsResultBox(const QWidget* target) {
    return target && target->property("Tag").toString().compare(QStringLiteral("RTF"),
                                                                Qt::CaseInsensitive) == 0;
}

// 0 stands for a null target as well as for a property that is missing or not a number.
int32_t TargetHelpContext(const QWidget* target) {
    return target ? target->property("HelpContextID").toInt() : 0;
}

bool ChooseReportWindow(bool ask, bool newReport, QWidget* owner) {
    ReportOutputState& state = reportOutputState();
    // While the choice is locked, nothing is asked or made current, and true is returned without
    // checking that a report is open; OutputReport can still give null then.
    if (state.ReportChoiceLocked) return true;
    services::CheckRegionalSettings();
    // Asking overrides a request for a new report, because the chooser offers a new one itself.
    if (ask) newReport = false;
    ReportTable& table = reportTable();
    worksheet::WorkbookTable& books = worksheet::workbookTable();
    bool ok = false;
    // With no report open there is nothing to choose from, so a new one is made without showing
    // the chooser, even when ask is set.
    if (table.OpenReportCount < 1 || newReport) {
        ok = reportHost().NewDocumentWindow(1);
    } else if (!ask && books.CurrentWindowKind != 0 && table.currentReport()) {
        ok = true;
    } else {
        QApplication::processEvents();
        const QString tag = ChooseFromList(ReportChoiceList(), owner);
        // Cancelling returns before the output state is touched, so the report chosen earlier
        // remains the output.
        if (tag == QStringLiteral("-2")) return false;
        if (tag == QStringLiteral("-1"))
            ok = reportHost().NewDocumentWindow(1);
        else
            ok = makeCurrent(tag.toInt());
    }
    // Guarded because the events processed below can close and delete the form; the pointer then
    // turns null and the function returns false.
    QPointer<ReportForm> f = table.currentReport();
    if (!ok || !f) return false;
    if (f->isMinimized()) f->showNormal();
    reportHost().BringReportToFront(*f);
    QApplication::processEvents();
    if (!f) return false;
    // An activation among those events must not take the choice back.
    if (table.currentReport() != f && makeCurrent(f->Slot())) reportHost().BringReportToFront(*f);
    state.OutputReportCaption = f->Caption();
    state.OutputReport = f;
    return true;
}

ReportForm* OutputReport() {
    const ReportTable& table = reportTable();
    ReportForm* chosen = reportOutputState().OutputReport.data();
    // The pointer alone is not enough: the table must still hold this very form in its slot, or
    // the current report is used instead.
    if (chosen && table.form(chosen->Slot()) == chosen) return chosen;
    return table.currentReport();
}

RichTextEditor* OutputReportEditor() {
    ReportForm* f = OutputReport();
    return f ? f->Out : nullptr;
}

void FlushReportText(QWidget* target) {
    if (!target) return;
    QString& buffer = reportBuffers().ReportOutputBuffer;
    // The finished fragment replaces the raw one in the shared buffer, and the buffer is not
    // emptied here.
    buffer = FinishReportFragment(buffer, TargetHelpContext(target));
    if (IsResultBox(target)) {
        auto* box = qobject_cast<RichTextBox*>(target);
        if (!box) return;
        MoveCaretToEnd(box);
        StartResultParagraph(box);
        // Taken after any new paragraph and before the read, so that fitting starts at this
        // fragment and leaves the tables above it alone.
        const int from = box->textCursor().position();
        if (FitsWithinRead(box)) {
            // Declared outside the edit's scope so that a refusal is told only after the edit
            // block has ended.
            platform::richtext::RtfReadResult read;
            {
                QTextCursor edit(box->document());
                edit.beginEditBlock();
                read = readAtSelection(box, buffer);
                if (read.ok()) FitReportTables(box, from);
                edit.endEditBlock();
            }
            if (!read.ok()) tellRefusal(read);
        } else {
            // The fitting has to wait here, since the inserted text may bring up the scroll bar
            // and narrow the width; InsertRtfAtSelection tells of a refusal itself.
            InsertRtfAtSelection(box, buffer);
            FitReportTables(box, from);
        }
        MoveCaretToEnd(box);
    } else if (auto* editor = qobject_cast<RichTextEditor*>(target)) {
        QString text = buffer;
        QString none;
        editor->CursorEnd();
        StartResultParagraph(editor);
        const int from = editor->RTFObj()->textCursor().position();
        InsertAndFitRtf(editor, text, from);
        editor->CursorEnd();
    }
    focusQuietly(target);
}

// The editor must not be null, and from must be the position where the insertion starts, taken
// before the call.
void InsertAndFitRtf(RichTextEditor* editor, QString& rtf, int from) {
    RichTextBox* box = editor->RTFObj();
    QString none;
    if (FitsWithinRead(box)) {
        // The fitting is handed over as a callback to run within the read; box and from are
        // captured by value.
        editor->InsertStringRTF(rtf, none, [box, from] { FitReportTables(box, from); });
        return;
    }
    editor->InsertStringRTF(rtf, none);
    FitReportTables(box, from);
}

namespace {

// The width a box that wraps at its window lays its text out in; 0 while it is not shown, when
// its window has no width of its own yet.
int windowWidth(const RichTextBox* box) { return box->isVisible() ? box->viewport()->width() : 0; }

// Fits the tables of a box that wraps at its window again whenever that width changes, so that
// they stand as tables at the width the user gives the window.
class RefitAtWindowWidth final : public QObject {
public:
    // Being a child of the box, it is deleted with it, and the object name is how FitReportTables
    // finds it again instead of adding a second one.
    explicit RefitAtWindowWidth(RichTextBox* box) : QObject(box), box_(box) {
        setObjectName(QStringLiteral("RefitAtWindowWidth"));
        box->viewport()->installEventFilter(this);
    }
    // Records a width the caller fits itself, so that a later event at the same width does no
    // work.
    void fitted(int width) { width_ = width; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        (void)watched;
        // Resizes that arrive while a refit is queued are merged: going from 600 to 580 to 560
        // before the queue runs gives one fit, at 560.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && !pending_) {
            pending_ = true;
            // After the box has laid its text out at the new width.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before fitting, so that a resize caused by the fitting itself can
                    // queue another pass; the width comparison below ends the repetition.
                    pending_ = false;
                    const int width = windowWidth(box_);
                    if (width <= 0 || width == width_) return;
                    width_ = width;
                    // Starts at 0 because every table in the box was laid out for the old width,
                    // not just the latest result.
                    platform::richtext::FitTabColumns(box_->document(), 0,
                                                      box_->document()->characterCount(), width);
                },
                Qt::QueuedConnection);
        }
        // The event is only observed; returning true would keep the viewport from handling its own
        // resize.
        return false;
    }

private:
    RichTextBox* box_;
    int width_ = 0;
    bool pending_ = false;
};

}  // namespace

void FitReportTables(RichTextBox* box, int from) {
    if (!box) return;
    // A fixed right margin does not depend on the window, so this branch needs no watcher for
    // width changes.
    if (box->rightMargin() > 0) {
        platform::richtext::FitTabColumns(box->document(), from, box->document()->characterCount(),
                                          platform::richtext::twipsToUnits(box->rightMargin()));
        return;
    }
    auto* refit = box->findChild<RefitAtWindowWidth*>(QStringLiteral("RefitAtWindowWidth"),
                                                      Qt::FindDirectChildrenOnly);
    if (refit == nullptr) refit = new RefitAtWindowWidth(box);
    // For a hidden box this is 0, and recording 0 ensures that the first real width, once the box
    // is shown, differs and triggers a full fit.
    const int width = windowWidth(box);
    refit->fitted(width);
    platform::richtext::FitTabColumns(box->document(), from, box->document()->characterCount(),
                                      width);
}

void AppendTextToChosenReport(const QString& text) {
    if (QWidget* main = reportHost().MainWindow(); main && main->isMinimized())
        main->showMaximized();
    // Cancelling the chooser leaves every report as it was.
    if (!ChooseReportWindow(true, false)) return;
    RichTextEditor* editor = OutputReportEditor();
    if (!editor) return;
    QString plain = text;
    QString none;
    editor->CursorEnd();
    editor->InsertStringText(plain, none);
    editor->CursorEnd();
}

// A result box has no changed flag consulted here, so any text in it counts as unsaved. A target
// of neither kind gives false.
bool HasUnsavedResults(QWidget* target) {
    if (IsResultBox(target)) {
        auto* box = qobject_cast<RichTextBox*>(target);
        return box && !box->text().isEmpty();
    }
    auto* editor = qobject_cast<RichTextEditor*>(target);
    return editor && editor->Changed() && !editor->TextString().isEmpty();
}

void MoveCaretToEnd(RichTextBox* box) {
    if (!box) return;
    box->setFocus();
    // A position beyond any real text, which relies on the box limiting it to the end of its text.
    box->setSelStart(2000000000);
    box->setSelLength(0);
}

int32_t InsertRtfAtSelection(RichTextBox* box, const QString& rtf) {
    if (!box) return 0;
    if (const platform::richtext::RtfReadResult read = readAtSelection(box, rtf); !read.ok())
        tellRefusal(read);
    // The caret position is returned after a refused read too, so it does not tell success from
    // failure; 0 is also the result for a null box.
    return box->selStart();
}

void InsertGraphInReport(QWidget* target, bool withMarker, int32_t canvasWidth,
                         int32_t canvasHeight) {
    if (!target) return;
    const QString marker = withMarker ? HelpMarkerText(TargetHelpContext(target)) : QString();
    const QString breaks = QStringLiteral("\r\n\r\n\r\n");
    platform::dialogs::SetBusyCursor();
    // Must come before MetafileToRtfPicture, which turns the written metafile into the RTF picture
    // inserted below.
    WritePlaceableMetafile(canvasWidth, canvasHeight);
    if (IsResultBox(target)) {
        if (auto* box = qobject_cast<RichTextBox*>(target)) {
            MoveCaretToEnd(box);
            StartResultParagraph(box);
            InsertRtfAtSelection(box, MetafileToRtfPicture());
            // Called even without a marker: the hidden text is then empty, but the three line
            // breaks are still wanted after the picture.
            InsertHiddenTextInBox(box, marker, breaks);
            MoveCaretToEnd(box);
        }
    } else if (auto* editor = qobject_cast<RichTextEditor*>(target)) {
        QString picture = MetafileToRtfPicture();
        QString hidden = marker;
        QString after = breaks;
        QString none;
        // Redrawing stays off until the picture, marker and breaks are all in and the caret is at
        // the end, so the steps between are not painted.
        editor->setRedraw(false);
        editor->CursorEnd();
        StartResultParagraph(editor);
        editor->InsertStringRTF(picture, none);
        editor->InsertStringHidden(hidden, after);
        editor->CursorEnd();
        editor->setRedraw(true);
    }
    platform::dialogs::ClearBusyCursor();
    QApplication::processEvents();
    focusQuietly(target);
}

}  // namespace korvane::report

// result_box.cpp: result boxes of the analysis windows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/result_box.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <memory>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/richtext/tab_columns.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_text.h"
#include "reporteditor/help_markers.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "services/signal_close.h"

namespace korvane::report {

namespace {

namespace rt = platform::runtime;

int32_t twips(double value) { return rt::CInt(value).value_or(0); }

// The layout of a copy that is fitted and written out, never shown: it lays nothing out, where
// the document's own would lay the whole copy out once made and again at every change.
class UnshownLayout final : public QAbstractTextDocumentLayout {
public:
    explicit UnshownLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {}
    void draw(QPainter*, const PaintContext&) override {}
    int hitTest(const QPointF&, Qt::HitTestAccuracy) const override { return -1; }
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return {}; }
    QRectF frameBoundingRect(QTextFrame*) const override { return {}; }
    QRectF blockBoundingRect(const QTextBlock&) const override { return {}; }

protected:
    void documentChanged(int, int, int) override {}
};

// Copy or cut through the box's own clipboard path with the help markers filtered out of
// what leaves it; more than one character selected, else the clipboard is left as the box
// writes it.
template <typename F>
void withoutMarkers(RichTextBox* box, F transfer) {
    const bool clean = box->selLength() > 1;
    if (clean)
        box->setOutgoingTextFilter([](QString& text) { reporteditor::StripHelpMarkers(text); });
    transfer();
    if (clean) box->setOutgoingTextFilter(nullptr);
}

}  // namespace

void MarkAsResultBox(RichTextBox* box, int32_t helpContext) {
    box->setProperty("Tag", QStringLiteral("RTF"));
    box->setProperty("HelpContextID", helpContext);
}

int32_t InsertHiddenTextInBox(RichTextBox* box, const QString& hidden, const QString& text) {
    if (!box) return 0;
    box->setFocus();
    const auto colour = box->selColor();
    const int32_t s = box->selStart();
    const int32_t length = box->selLength();
    box->setSelText(hidden);
    if (!hidden.isEmpty()) {
        box->setSelStart(s);
        box->setSelLength(int32_t(hidden.size()));
        box->setSelHidden(true);
        box->setSelColor(box->backColor());
        box->setSelLength(length);
    }
    box->setSelStart(s + int32_t(hidden.size()));
    // What follows the marker is ordinary text in the colour the caret had.
    box->setSelHidden(false);
    if (colour) box->setSelColor(*colour);
    box->setSelText(text);
    return box->selStart();
}

void ApplyResultBoxFormat(RichTextBox* box) {
    if (!box) return;
    box->setSelStart(0);
    box->setSelLength(2);
    box->setSelFontName(QStringLiteral("Arial"));
    box->setSelFontSize(10);
    box->setSelTabCount(0);
    box->setSelLength(0);
    box->setFontCharSet(0);
    const double t = services::MeasureUnitTwips() == 1440.0 ? 1440.0 : 567.0;
    const services::ReportPageSettings& page = services::Settings().Page;
    if (page.PageIndentLeft >= 0) box->setSelIndent(twips(page.PageIndentLeft * t));
    if (page.PageIndentRight >= 0) box->setSelRightIndent(twips(page.PageIndentRight * t));
    if (page.PageIndentHanging - page.PageIndentLeft >= 0)
        box->setSelHangingIndent(twips((page.PageIndentHanging - page.PageIndentLeft) * t));
}

void CopyWithoutHelpMarkers(RichTextBox* box) {
    if (!box) return;
    box->setFocus();
    withoutMarkers(box, [box] { box->copy(); });
}

void CutWithoutHelpMarkers(RichTextBox* box) {
    if (!box) return;
    box->setFocus();
    withoutMarkers(box, [box] { box->cut(); });
}

void DeleteSelectedText(RichTextBox* box) {
    if (!box) return;
    QTextCursor c = box->textCursor();
    c.removeSelectedText();
    box->setTextCursor(c);
}

void CopyResultBoxToReport(RichTextBox* box, int32_t helpContext) {
    reporteditor::RichTextEditor* editor = OutputReportEditor();
    if (!box || !editor) return;
    platform::dialogs::SetBusyCursor();
    box->hide();
    box->selectAll();
    editor->CursorEnd();
    StartResultParagraph(editor);
    const int from = editor->RTFObj()->textCursor().position();
    // The tables go as the template wrote them, not as the box's window width broke them:
    // the report fits them to its own page.
    const std::unique_ptr<QTextDocument> unfitted(box->document()->clone());
    auto* layout = new UnshownLayout(unfitted.get());
    layout->setPaintDevice(
        box->document()->documentLayout()->paintDevice());  // as the box measures
    unfitted->setDocumentLayout(layout);
    platform::richtext::FitTabColumns(unfitted.get(), 0, unfitted->characterCount(), 0);
    QString rtf = EndWithBlankParagraph(QString::fromLatin1(
        platform::richtext::writeRtf(*unfitted, 0, unfitted->characterCount() - 1)));
    // The tables now have the report's width to keep within.
    InsertAndFitRtf(editor, rtf, from);
    editor->CursorEnd();
    editor->setProperty("HelpContextID", helpContext);
    box->setSelLength(0);
    box->show();
    platform::dialogs::ClearBusyCursor();
}

bool QueryCloseWithResults(QWidget* window, RichTextBox* box) {
    if (!HasUnsavedResults(box)) return false;
    platform::dialogs::ClearBusyCursor();
    if (services::ClosingOnSignal()) {
        // Unasked, the results go to the report they would go to, which is then kept with
        // the other unsaved work; a new report when there is none.
        if (OutputReport() || reportHost().NewDocumentWindow(1))
            CopyResultBoxToReport(box, window->property("HelpContextID").toInt());
        return false;
    }
    const int32_t answer = platform::dialogs::ShowCenteredMessage(
        QStringLiteral("Results not saved, copy results to report?"),
        platform::dialogs::kStyleYesNoCancelQuestion, window->windowTitle(), std::nullopt,
        platform::help::CurrentHelpContext(), window);
    if (answer == platform::dialogs::kResultCancel) return true;
    if (answer != platform::dialogs::kResultYes) return false;
    window->hide();
    services::BeginCalculation();
    const bool chosen = ChooseReportWindow(true, false, window);
    if (chosen) CopyResultBoxToReport(box, window->property("HelpContextID").toInt());
    services::EndCalculation();
    // A cancelled report choice keeps the window and its results.
    if (!chosen) window->show();
    return !chosen;
}

}  // namespace korvane::report

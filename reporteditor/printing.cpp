// printing.cpp: page geometry, page picture files and the page renderer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/page_room.h"
#include "platform/richtext/picture_object.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/safe_file_write.h"
#include "reporteditor/help_markers.h"
#include "reporteditor/paragraph_indents.h"

namespace korvane::reporteditor {

namespace dlg = platform::dialogs;

TwipsRect TextRectangle(const PrintPageMetrics& m, const PageMargins& margins) {
    return TwipsRect{margins.left - m.PrintOffsetX, margins.top - m.PrintOffsetY,
                     m.PaperWidth - margins.right - m.PrintOffsetX,
                     m.PaperHeight - margins.bottom - m.PrintOffsetY};
}

QString PageRoomProblem(const PrintPageMetrics& m, const PageMargins& margins) {
    return dlg::PageRoomProblem(m.PaperWidth, m.PaperHeight, margins.left, margins.right,
                                margins.top, margins.bottom, margins.inches);
}

int32_t DeviceToTwips(double pixels, int dpi) {
    if (dpi <= 0) return 0;
    return static_cast<int32_t>(std::lround(pixels * 1440.0 / dpi));
}

PrintPageMetrics ReadPageMetrics(const QPrinter& printer) {
    const int dpi = printer.resolution();
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    PrintPageMetrics m;
    m.PrintOffsetX = DeviceToTwips(page.left() - paper.left(), dpi);
    m.PrintOffsetY = DeviceToTwips(page.top() - paper.top(), dpi);
    m.PrintableWidth = DeviceToTwips(page.width(), dpi);
    m.PrintableHeight = DeviceToTwips(page.height(), dpi);
    m.PaperWidth = DeviceToTwips(paper.width(), dpi);
    m.PaperHeight = DeviceToTwips(paper.height(), dpi);
    return m;
}

QString PageFileNameIn(const QString& folder, int32_t pageNumber) {
    return folder + QStringLiteral("~qep") +
           QString::number(pageNumber).rightJustified(3, QLatin1Char('0')) + QStringLiteral(".tmp");
}

QString PageFileName(int32_t pageNumber) {
    const QString folder = platform::runtime::PrivateTempDir();
    // Without the private folder there is no safe place for the pages.
    return folder.isEmpty() ? QString() : PageFileNameIn(folder, pageNumber);
}

void DeletePageFiles(int32_t count) {
    for (int32_t i = 1; i <= count; ++i) {
        const QString name = PageFileName(i);
        if (!name.isEmpty()) QFile::remove(name);
    }
}

void ShowNoPrinterMessage() {
    QApplication::beep();
    dlg::ShowCenteredMessage(
        QStringLiteral(
            "You can not print unless you add a printer in the system's printer settings."),
        dlg::kExclamation | dlg::kOkOnly, QStringLiteral("Korvane Report"));
}

namespace {

int toDevice(int32_t twips, int dpi) {
    return static_cast<int>(std::lround(twips * static_cast<double>(dpi) / 1440.0));
}

// A stretch of the laid-out document that a page break must not cut: a line, or a table row
// with every line of its cells.
struct Span {
    qreal top = 0, bottom = 0;
};

void AddLines(const QTextBlock& block, const QAbstractTextDocumentLayout& layout,
              std::vector<Span>& spans, Span* row) {
    const QTextLayout* lines = block.layout();
    if (lines == nullptr) return;
    const qreal y = layout.blockBoundingRect(block).top();
    for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine line = lines->lineAt(i);
        const Span s{y + line.y(), y + line.y() + line.height()};
        spans.push_back(s);
        if (row != nullptr) {
            row->top = std::min(row->top, s.top);
            row->bottom = std::max(row->bottom, s.bottom);
        }
    }
}

void AddFrame(const QTextFrame* frame, const QAbstractTextDocumentLayout& layout,
              std::vector<Span>& spans, Span* row);

void AddTable(const QTextTable* table, const QAbstractTextDocumentLayout& layout,
              std::vector<Span>& spans, Span* outer) {
    for (int r = 0; r < table->rows(); ++r) {
        Span span{std::numeric_limits<qreal>::max(), std::numeric_limits<qreal>::lowest()};
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell is walked once, at its first row and column.
            if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                if (const QTextFrame* inner = it.currentFrame())
                    AddFrame(inner, layout, spans, &span);
                else
                    AddLines(it.currentBlock(), layout, spans, &span);
            }
        }
        if (span.top > span.bottom) continue;
        spans.push_back(span);
        if (outer != nullptr) {
            outer->top = std::min(outer->top, span.top);
            outer->bottom = std::max(outer->bottom, span.bottom);
        }
    }
}

void AddFrame(const QTextFrame* frame, const QAbstractTextDocumentLayout& layout,
              std::vector<Span>& spans, Span* row) {
    if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
        AddTable(table, layout, spans, row);
        return;
    }
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame* inner = it.currentFrame())
            AddFrame(inner, layout, spans, row);
        else
            AddLines(it.currentBlock(), layout, spans, row);
    }
}

// A little less than a device pixel: spans that only touch do not overlap.
constexpr qreal kTouch = 0.5;

// Where the paragraphs and tables of the document's body that start a page begin, in order.
std::vector<qreal> ForcedBreaks(const QTextDocument& doc,
                                const QAbstractTextDocumentLayout& layout) {
    std::vector<qreal> tops;
    for (QTextFrame::iterator it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (frame->format().boolProperty(platform::richtext::prop::kPageBreakBefore))
                tops.push_back(layout.frameBoundingRect(frame).top());
        } else if (it.currentBlock().blockFormat().boolProperty(
                       platform::richtext::prop::kPageBreakBefore)) {
            tops.push_back(layout.blockBoundingRect(it.currentBlock()).top());
        }
    }
    return tops;
}

class OverrideCursor {
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

std::vector<PageBreak> PageBreaks(const QTextDocument& doc, qreal pageHeight) {
    std::vector<PageBreak> breaks{PageBreak{}};
    const QAbstractTextDocumentLayout* layout = doc.documentLayout();
    if (layout == nullptr || !(pageHeight > kTouch)) return breaks;
    std::vector<Span> spans;
    AddFrame(doc.rootFrame(), *layout, spans, nullptr);
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.top < b.top; });
    // Overlapping spans make one that no break may cut.
    std::vector<Span> whole;
    for (const Span& s : spans) {
        if (!whole.empty() && s.top < whole.back().bottom - kTouch)
            whole.back().bottom = std::max(whole.back().bottom, s.bottom);
        else
            whole.push_back(s);
    }
    const std::vector<qreal> forced = ForcedBreaks(doc, *layout);
    qreal top = 0;
    size_t next = 0, nextForced = 0;
    for (;;) {
        while (nextForced < forced.size() && forced[nextForced] <= top + kTouch) ++nextForced;
        const qreal limit = top + pageHeight;
        if (nextForced < forced.size() && forced[nextForced] <= limit + kTouch) {
            // A page break of the text's own, before the page is full.
            top = std::max(forced[nextForced], top + kTouch);
            while (next < whole.size() && whole[next].top < top - kTouch) ++next;
            breaks.push_back(PageBreak{top, false, false});
            continue;
        }
        while (next < whole.size() && whole[next].bottom <= limit + kTouch) ++next;
        if (next == whole.size()) break;
        const Span& s = whole[next];
        PageBreak b;
        if (s.top > top + kTouch) {
            // The page ends before the first line that would not end on it.
            b.top = std::min(s.top, limit);
        } else {
            // A line or row taller than a page is cut where the page ends.
            b.top = limit;
            b.cut = true;
            breaks.back().cutBelow = true;
        }
        top = b.top;
        breaks.push_back(b);
    }
    return breaks;
}

int32_t RenderPages(platform::richtext::RichTextBox& box, QPrinter* printer,
                    const PageMargins& margins, int32_t rangeStart, int32_t rangeEnd,
                    bool previewOnly, PrintPageMetrics& metrics) {
    if (printer == nullptr) {
        ShowNoPrinterMessage();
        return 0;
    }
    OverrideCursor busy;

    // The pages come from a copy, so the live document, its selection and its undo stay as
    // they are whatever happens below.
    QString code =
        QString::fromLatin1(rangeStart != 0 || rangeEnd != 0 ? box.selRtf() : box.textRtf());
    StripHelpMarkers(code);
    QTextDocument doc;
    doc.setDefaultFont(box.document()->defaultFont());
    doc.setDocumentMargin(0);
    platform::richtext::registerPictureHandler(&doc);

    metrics = ReadPageMetrics(*printer);
    if (const QString problem = PageRoomProblem(metrics, margins); !problem.isEmpty()) {
        dlg::ShowCenteredMessage(problem, dlg::kExclamation | dlg::kOkOnly,
                                 QStringLiteral("Korvane Report"));
        return 0;
    }
    const TwipsRect text = TextRectangle(metrics, margins);
    const int dpi = printer->resolution();
    const int width = std::max(1, toDevice(text.right - text.left, dpi));
    const int height = std::max(1, toDevice(text.bottom - text.top, dpi));
    // The printer lays the text out many times taller than the screen does, so a document the
    // screen shows may pass the height Qt can lay out there. It is read and paged at the
    // screen's resolution first, which the reader keeps within that height, and printed only
    // when its height scaled to the printer's stays clear of it too: being the layout's own
    // rather than an estimate, that height is off only by the rounding of fonts at the finer
    // resolution, and so may take a larger share.
    const double scale = dpi / 96.0;
    const platform::richtext::RtfReadResult read =
        platform::richtext::readRtf(doc, code.toLatin1(), width / scale);
    QString refusal = read.error;
    if (refusal.isEmpty()) {
        doc.setPageSize(QSizeF(width / scale, height / scale));
        if (doc.pageCount() * static_cast<double>(height) >
            platform::richtext::kMaxLayoutHeight * 3 / 4)
            refusal = QString::fromLatin1(platform::richtext::kRtfTooLongMessage);
    }
    if (!refusal.isEmpty()) {
        dlg::ShowCenteredMessage(refusal, dlg::kOkOnly);
        return 0;
    }
    doc.documentLayout()->setPaintDevice(printer);
    const int left = toDevice(text.left, dpi), top = toDevice(text.top, dpi);
    // Laid out as one long page: the pages break between lines and table rows below, each
    // printed on one page only. The toolkit's own paging moves a line that would cross a page's
    // end, but does not always draw it where it says it moved it, and a line the page's
    // rectangle merely touched would go into the page too, clipped but still there to be found
    // and copied.
    doc.setPageSize(QSizeF(width, platform::richtext::kMaxLayoutHeight));
    const std::vector<PageBreak> breaks = PageBreaks(doc, height);
    const int pages = static_cast<int>(breaks.size());

    // Page pictures hold the toolkit's reference resolution, which every device they are played
    // on scales from: recorded at the printer's resolution as it is, they would print that many
    // times too large.
    const QPicture reference;
    const qreal toPictureX = reference.logicalDpiX() / static_cast<qreal>(printer->logicalDpiX());
    const qreal toPictureY = reference.logicalDpiY() / static_cast<qreal>(printer->logicalDpiY());

    QString failure;
    // A document printed to a file is made in the private folder and written to its name as
    // every save of the user's files is: whole or not at all, never through a link another user
    // planted, and a failure says so naming the file.
    const QString target = previewOnly || printer->outputFormat() != QPrinter::PdfFormat
                               ? QString()
                               : printer->outputFileName();
    QString spool;
    if (!target.isEmpty()) {
        const QString folder = platform::runtime::PrivateTempDir();
        if (folder.isEmpty())
            failure = QStringLiteral("Cannot write %1: there is no private folder to print in")
                          .arg(target);
        spool = folder + QStringLiteral("~qepprint.pdf");
        printer->setOutputFileName(spool);
    }
    QPainter out;
    if (!previewOnly && failure.isEmpty() && !out.begin(printer))
        failure = QStringLiteral("The printer could not start the document");

    int32_t page = 0;
    qint64 previewBytes = 0;
    for (int i = 0; i < pages && failure.isEmpty(); ++i) {
        page = i + 1;
        QPicture picture;
        {
            const PageBreak& from = breaks[static_cast<size_t>(i)];
            const qreal end =
                i + 1 < pages ? breaks[static_cast<size_t>(i) + 1].top : from.top + height;
            QPainter p(&picture);
            p.scale(toPictureX, toPictureY);
            p.translate(left, top - from.top);
            // The ink of a whole line may reach a little past its box, into the margins; only
            // a line cut at the page's edge is clipped there.
            const qreal above = from.cut ? 0 : std::max(0, top);
            const qreal below = from.cutBelow ? 0 : height;
            p.setClipRect(QRectF(0, from.top - above, width, end - from.top + above + below));
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, from.top + kTouch, width, end - from.top - 2 * kTouch);
            doc.documentLayout()->draw(&p, context);
        }
        if (previewOnly && previewBytes + picture.size() > kMaxPreviewBytes) {
            page = i;
            dlg::ShowCenteredMessage(
                QStringLiteral("The preview shows the first %1 of the %2 pages: the pages after "
                               "them would take more than %3 MB of disk. Print the report, or "
                               "select a part of it to preview.")
                    .arg(i)
                    .arg(pages)
                    .arg(kMaxPreviewBytes / (1024 * 1024)),
                dlg::kExclamation | dlg::kOkOnly, QStringLiteral("Korvane Report"));
            break;
        }
        previewBytes += picture.size();
        const QString file = PageFileName(page);
        if (file.isEmpty() || !picture.save(file)) {
            dlg::ShowCenteredMessage(QStringLiteral("Error creating print device"), dlg::kOkOnly);
            break;
        }
        if (previewOnly) continue;
        QPicture stored;
        const bool loaded = stored.load(file);
        // Printed pages need their files no longer: the disk holds one page at a time.
        QFile::remove(file);
        if (!loaded) {
            failure = QStringLiteral("The page file %1 could not be read").arg(file);
            break;
        }
        out.drawPicture(0, 0, stored);
        if (i + 1 < pages && !printer->newPage())
            failure = QStringLiteral("The printer could not start a new page");
    }
    if (out.isActive()) out.end();
    if (!target.isEmpty()) {
        printer->setOutputFileName(target);
        QFile printed(spool);
        if (failure.isEmpty()) {
            const platform::runtime::FileWriteOutcome written =
                printed.open(QIODevice::ReadOnly)
                    ? platform::runtime::WriteFileSafely(target, printed.readAll(),
                                                         platform::runtime::WriteTarget::Named)
                    : platform::runtime::FileWriteOutcome{false, 0, printed.errorString()};
            if (!written.ok)
                failure = QStringLiteral("Cannot write %1: %2").arg(target, written.reason);
        }
        printed.close();
        QFile::remove(spool);
    }
    if (!failure.isEmpty()) dlg::ShowCenteredMessage(failure, dlg::kOkOnly);
    return page;
}

}  // namespace korvane::reporteditor

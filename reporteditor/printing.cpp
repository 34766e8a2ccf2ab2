// printing.cpp: page geometry, page picture files and the page renderer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/printing.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/picture_object.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/app_folders.h"
#include "reporteditor/help_markers.h"

namespace korvane::reporteditor {

namespace dlg = platform::dialogs;

TwipsRect TextRectangle(const PrintPageMetrics& m, const PageMargins& margins) {
    return TwipsRect{margins.left - m.PrintOffsetX, margins.top - m.PrintOffsetY,
                     m.PaperWidth - margins.right - m.PrintOffsetX,
                     m.PaperHeight - margins.bottom - m.PrintOffsetY};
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

class OverrideCursor {
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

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
    const TwipsRect text = TextRectangle(metrics, margins);
    const int dpi = printer->resolution();
    // A page with no room left for text still gets one device pixel, so the layout stays finite.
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
    doc.setPageSize(QSizeF(width, height));
    const int pages = std::max(1, doc.pageCount());

    // Page pictures hold the toolkit's reference resolution, which every device they are played
    // on scales from: recorded at the printer's resolution as it is, they would print that many
    // times too large.
    const QPicture reference;
    const qreal toPictureX = reference.logicalDpiX() / static_cast<qreal>(printer->logicalDpiX());
    const qreal toPictureY = reference.logicalDpiY() / static_cast<qreal>(printer->logicalDpiY());

    QString failure;
    QPainter out;
    if (!previewOnly && !out.begin(printer))
        failure = QStringLiteral("The printer could not start the document");

    int32_t page = 0;
    for (int i = 0; i < pages && failure.isEmpty(); ++i) {
        page = i + 1;
        QPicture picture;
        {
            QPainter p(&picture);
            p.scale(toPictureX, toPictureY);
            p.translate(left, top - static_cast<qreal>(i) * height);
            doc.drawContents(&p, QRectF(0, static_cast<qreal>(i) * height, width, height));
        }
        const QString file = PageFileName(page);
        if (file.isEmpty() || !picture.save(file)) {
            dlg::ShowCenteredMessage(QStringLiteral("Error creating print device"), dlg::kOkOnly);
            break;
        }
        if (previewOnly) continue;
        QPicture stored;
        if (!stored.load(file)) {
            failure = QStringLiteral("The page file %1 could not be read").arg(file);
            break;
        }
        out.drawPicture(0, 0, stored);
        if (i + 1 < pages && !printer->newPage())
            failure = QStringLiteral("The printer could not start a new page");
    }
    if (out.isActive()) out.end();
    if (!failure.isEmpty()) dlg::ShowCenteredMessage(failure, dlg::kOkOnly);
    return page;
}

}  // namespace korvane::reporteditor

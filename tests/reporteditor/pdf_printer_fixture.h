// pdf_printer_fixture.h: a shown report editor printing to an A4 PDF file without printer
// margins, with scripted messages and print dialog; the helpers the print tests share.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_REPORTEDITOR_PDF_PRINTER_FIXTURE_H
#define KORVANE_TESTS_REPORTEDITOR_PDF_PRINTER_FIXTURE_H

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/richtext/rich_text_box.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor::testing {

// Text as a page file stores it (UTF-16, big-endian).
inline QByteArray Utf16(const char* text) {
    QByteArray out;
    for (const char* c = text; *c; ++c) out.append('\0').append(*c);
    return out;
}

// The number of pages of a PDF file, or -1 when it cannot be read.
inline int PdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = f.readAll();
    int n = 0;
    for (qsizetype at = pdf.indexOf("/Type /Page"); at >= 0;
         at = pdf.indexOf("/Type /Page", at + 1))
        if (at + 11 < pdf.size() && pdf[at + 11] != 's') ++n;
    return n;
}

class PdfPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.ReadProperties({});
        ed.resize(600, 400);
        ed.show();
        box = ed.RTFObj();
        pdf = dir.filePath(QStringLiteral("out.pdf"));
        printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        ed.SetPrinter(printer);
    }
    void fill(int paragraphs) {
        QString text;
        for (int i = 0; i < paragraphs; ++i)
            text += QStringLiteral("Paragraph %1 of the report.\r").arg(i);
        box->setText(text);
    }

    platform::dialogs::ScopedScriptedMessages messages;
    platform::dialogs::ScopedScriptedPrintDialog printDialog;
    QTemporaryDir dir;
    QString pdf;
    std::shared_ptr<QPrinter> printer;
    RichTextEditor ed;
    platform::richtext::RichTextBox* box = nullptr;
};

}  // namespace korvane::reporteditor::testing

#endif  // KORVANE_TESTS_REPORTEDITOR_PDF_PRINTER_FIXTURE_H

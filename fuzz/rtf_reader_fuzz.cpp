// rtf_reader_fuzz.cpp: fuzz target for the RTF reader and the writer behind it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "platform/richtext/picture_object.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument doc;
    korvane::platform::richtext::registerPictureHandler(&doc);
    // A document that could pass the height Qt lays out is refused and leaves nothing.
    const auto read = korvane::platform::richtext::readRtf(doc, input);
    if (!read.ok() && !doc.isEmpty()) std::abort();
    // What was read must write and read again, unless it is refused then: what the writer puts
    // out is estimated afresh, and a document at the edge may fall on the other side of it.
    const QByteArray out = korvane::platform::richtext::writeRtf(doc);
    QTextDocument again;
    if (korvane::platform::richtext::readRtf(again, out).ok() &&
        again.toPlainText() != doc.toPlainText())
        std::abort();
    // The report window lays the document out at its own width: a layout that does not end
    // is caught by the per-input time limit.
    doc.setTextWidth(600);
    if (!(doc.size().height() >= 0)) std::abort();
    if (size < 4000) {
        QImage img(64, 64, QImage::Format_RGB32);
        QPainter p(&img);
        doc.setTextWidth(64);
        doc.drawContents(&p, QRectF(0, 0, 64, 64));
    }
    return 0;
}

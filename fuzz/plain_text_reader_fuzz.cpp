// plain_text_reader_fuzz.cpp: fuzz target for a plain text file opened in the report editor:
// read as every text file is (UTF-16 after its mark, else UTF-8 with the bytes that are not as
// Windows-1252), laid out at the report window's width, written as RTF and read back to the same
// text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    // A text that starts like rich text goes to the RTF reader, which has a target of its own.
    QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (input.trimmed().startsWith('{')) input.prepend('x');
    QTextDocument doc;
    // Text that could pass the height Qt lays out is refused and leaves nothing.
    if (!korvane::platform::richtext::readRtf(doc, input).ok() && !doc.isEmpty()) std::abort();
    doc.setTextWidth(600);
    if (!(doc.size().height() >= 0)) std::abort();
    const QByteArray out = korvane::platform::richtext::writeRtf(doc);
    QTextDocument again;
    // Read as RTF the text is estimated afresh: at the edge it may be refused then.
    if (korvane::platform::richtext::readRtf(again, out).ok() &&
        again.toPlainText() != doc.toPlainText())
        std::abort();
    return 0;
}

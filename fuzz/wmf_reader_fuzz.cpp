// wmf_reader_fuzz.cpp: fuzz target for the metafile reader and player.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "platform/metafile/wmf_player.h"

// Parses each input as a metafile and plays whatever picture results into a small image, with no
// size limit or verdict of its own. The initializer selects the offscreen platform before
// constructing the application, since Qt reads that variable during construction.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto picture = korvane::platform::metafile::WmfPicture::fromBytes(input);
    QImage img(48, 48, QImage::Format_RGB32);
    QPainter p(&img);
    picture.play(p, QRectF(0, 0, 48, 48));
    return 0;
}

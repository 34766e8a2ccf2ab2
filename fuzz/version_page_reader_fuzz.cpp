// version_page_reader_fuzz.cpp: fuzz target for the updater's reading of the version page and
// the comparison of what it finds with an installed version, and for the instance socket's
// frame decoder that the main program and the updater read requests with.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "platform/instance/single_instance.h"
#include "updater/version_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    using namespace korvane::updater;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString page = QString::fromUtf8(bytes);
    const PublishedVersion published = ReadPublishedVersion(page);
    if (published.reading == PageReading::Found && !IsVersionNumber(published.version))
        __builtin_trap();
    OutcomeOfCheck(page, QStringLiteral("2.8.0"));
    CompareVersions(published.version, page.left(64));
    korvane::platform::instance::DecodeCommand(bytes);
    return 0;
}

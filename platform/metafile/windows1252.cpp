// windows1252.cpp: conversion between text and the Windows-1252 code page.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/metafile/windows1252.h"

namespace korvane::platform::metafile {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QChar windows1252ToChar(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return QChar(kHighTable[byte - 0x80]);
    return QChar(byte);
}

int charToWindows1252(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHighTable[i] == u) return 0x80 + i;
    return -1;
}

QString fromWindows1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) out.append(windows1252ToChar(static_cast<unsigned char>(c)));
    return out;
}

QByteArray toWindows1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = charToWindows1252(ch);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

}  // namespace korvane::platform::metafile

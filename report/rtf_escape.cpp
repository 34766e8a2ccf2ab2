// rtf_escape.cpp: escaping text for RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/rtf_escape.h"

#include <cstdint>

#include "platform/metafile/windows1252.h"

namespace korvane::report {

QString RtfEscape(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += u'\\';
            out += ch;
        } else if (u < 0x80) {
            out += ch;
        } else if (const int b = platform::metafile::charToWindows1252(ch); b >= 0x80) {
            out += QStringLiteral("\\'") + QString::number(b, 16).rightJustified(2, u'0');
        } else {
            out += QStringLiteral("\\u") + QString::number(static_cast<int16_t>(u)) + u'?';
        }
    }
    return out;
}

}  // namespace korvane::report

// help_markers.cpp: removal of the hidden help markers from text that leaves the report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/help_markers.h"

namespace korvane::reporteditor {

namespace {

bool MarkerStartsAt(const QString& text, qsizetype at) {
    return at + 3 <= text.size() && text[at] == u'/' && text[at + 2] == u'/' &&
           (text[at + 1] == u'h' || text[at + 1] == u'H');
}

}  // namespace

void StripHelpMarkers(QString& text) {
    // One pass that copies what stays: a whole report holds a marker per result, and removing
    // each in place would move the rest of the text once per marker.
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n && !MarkerStartsAt(text, at)) ++at;
    if (at == n) return;
    QString out;
    out.reserve(n);
    out.append(QStringView(text).first(at));
    while (at < n) {
        if (!MarkerStartsAt(text, at)) {
            out.append(text[at++]);
            continue;
        }
        qsizetype close = -1;
        for (qsizetype i = at + 3; i < n && i - at <= 20; ++i)
            if (text[i] == u'/') {
                close = i;
                break;
            }
        if (close >= 0) {
            at = close + 1;
        } else {
            out.append(QStringView(text).sliced(at, 3));
            at += 3;
        }
    }
    text = std::move(out);
}

}  // namespace korvane::reporteditor

// report_text.cpp: text rules of appending to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_text.h"

namespace korvane::report {

namespace {

// VB's Trim: blanks only, not tabs or line breaks.
QString trimBlanks(const QString& s) {
    qsizetype a = 0;
    qsizetype b = s.size();
    while (a < b && s[a] == u' ') ++a;
    while (b > a && s[b - 1] == u' ') --b;
    // For a text of blanks alone a meets b, and the result is empty.
    return s.mid(a, b - a);
}

}  // namespace

QString FinishReportFragment(QString fragment, int32_t helpContext) {
    const qsizetype slot = fragment.indexOf(QStringLiteral("/h//"), 0, Qt::CaseInsensitive);
    if (slot >= 0)
        fragment.replace(
            slot, 4,
            QStringLiteral("\\v/h/") + QString::number(helpContext) + QStringLiteral("/\\v0"));
    // Drops the last character before trimming, so the brace must come last: "{x }" becomes "{x"
    // plus the ending. An empty fragment yields the ending alone.
    if (!fragment.isEmpty()) fragment.chop(1);
    return trimBlanks(fragment) + kFragmentEnding;
}

// Not repeatable without effect: each further call adds another empty paragraph.
QString EndWithBlankParagraph(QString rtf) {
    const qsizetype at = rtf.lastIndexOf(QStringLiteral("\\par }"), -1, Qt::CaseInsensitive);
    if (at < 0) return rtf;
    rtf.truncate(at);
    return rtf + kFragmentEnding;
}

QString ProposedExportName(const QString& caption) {
    // "Data.rtf" gives "Data.txt". The lower bound of 0 matters for short captions, as left()
    // returns the whole text for a negative length.
    if (caption.contains(u'.'))
        return caption.left(qMax<qsizetype>(caption.size() - 4, 0)) + QStringLiteral(".txt");
    return caption + QStringLiteral(".txt");
}

}  // namespace korvane::report

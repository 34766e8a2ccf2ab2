// version_check.cpp: reading and comparing versions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/version_check.h"

#include <QRegularExpression>

namespace korvane::updater {

namespace {

// Matched without regard to letter case; its length also fixes where the version number must
// begin.
const QString kPhrase = QStringLiteral("Current version");

// Digits without their leading zeros, so that parts of any length compare without overflow.
QString Significant(const QString& digits) {
    // The loop stops before the last digit, so "007" becomes "7" and "000" becomes "0", not an
    // empty text.
    qsizetype k = 0;
    while (k < digits.size() - 1 && digits[k] == u'0') ++k;
    return digits.mid(k);
}

}  // namespace

QStringList InstalledVersionParts(const QString& commandLine) { return commandLine.split(u','); }

PublishedVersion ReadPublishedVersion(const QString& page) {
    PublishedVersion out;
    // Only the first occurrence counts: when no number follows it, a later one is not tried.
    const qsizetype p = page.indexOf(kPhrase, 0, Qt::CaseInsensitive);
    if (p < 0) return out;
    out.reading = PageReading::NoVersionNumber;
    static const QRegularExpression number(QStringLiteral("[0-9]+(?:\\.[0-9]+)*"));
    // The match is anchored one character past the phrase. With the phrase at 0, "Current version
    // 2.10." is matched from 16 and gives "2.10"; two characters before the digits give
    // NoVersionNumber.
    const QRegularExpressionMatch m =
        number.match(page, p + kPhrase.size() + 1, QRegularExpression::NormalMatch,
                     QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return out;
    out.reading = PageReading::Found;
    out.version = m.captured();
    return out;
}

bool IsVersionNumber(const QString& text) {
    // Every dot needs digits on both sides, so "2." and "2..8" fail and CompareVersions never
    // splits off an empty part. \z also refuses a trailing line break, which $ would let through.
    static const QRegularExpression whole(QStringLiteral("\\A[0-9]+(?:\\.[0-9]+)*\\z"));
    return whole.match(text).hasMatch();
}

std::optional<int> CompareVersions(const QString& a, const QString& b) {
    if (!IsVersionNumber(a) || !IsVersionNumber(b)) return std::nullopt;
    const QStringList pa = a.split(u'.');
    const QStringList pb = b.split(u'.');
    for (qsizetype k = 0; k < std::max(pa.size(), pb.size()); ++k) {
        const QString x = Significant(pa.value(k, QStringLiteral("0")));
        const QString y = Significant(pb.value(k, QStringLiteral("0")));
        // Without leading zeros the longer part is the larger number, as "10" against "9"; at
        // equal length, character order is numeric order.
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        const int c = x.compare(y);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

QUrl ServerRoot(const QString& serverAddress) {
    QUrl root(serverAddress.trimmed());
    // Without the final "/", resolving would replace the last path segment: "/tools" would give
    // "/update.htm" instead of "/tools/update.htm".
    if (!root.path().endsWith(u'/')) root.setPath(root.path() + u'/');
    return root;
}

QUrl VersionPageUrl(const QString& serverAddress) {
    return ServerRoot(serverAddress).resolved(QUrl(QStringLiteral("update.htm")));
}

QUrl DownloadPageUrl(const QString& serverAddress) {
    return ServerRoot(serverAddress).resolved(QUrl(QStringLiteral("download/")));
}

CheckOutcome OutcomeOfCheck(const std::optional<QString>& page, const QString& installedVersion) {
    CheckOutcome out;
    if (!page || page->isEmpty()) {
        out.status = kNoContactText;
        return out;
    }
    const PublishedVersion published = ReadPublishedVersion(*page);
    if (published.reading != PageReading::Found) {
        out.status = kNoVersionText;
        return out;
    }
    out.status = kLatestPrefix + published.version;
    // The published version comes first, so a positive result means it is newer. An installed text
    // that is not a version number gives no order: the latest version is still shown, but
    // installing stays disallowed.
    const std::optional<int> order = CompareVersions(published.version, installedVersion.trimmed());
    out.installAllowed = order && *order > 0;
    return out;
}

}  // namespace korvane::updater

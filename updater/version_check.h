// version_check.h: what the updater reads and compares: the installed version from its command
// line, the published version from the version page, the server's page addresses, and the
// status texts of a check.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

namespace korvane::updater {

// The command line split at ","; element 0 is the installed version text, the rest is unused.
QStringList InstalledVersionParts(const QString& commandLine);

// The published version on the version page: the first "Current version" (letter case
// ignored), one character after it, then digits separated by dots. What follows the digits
// (a blank, markup, a full stop) is not part of it.
enum class PageReading { Found, NoCurrentVersion, NoVersionNumber };
struct PublishedVersion {
    PageReading reading = PageReading::NoCurrentVersion;
    QString version;
};
PublishedVersion ReadPublishedVersion(const QString& page);

// True when text is digits separated by dots and nothing else.
bool IsVersionNumber(const QString& text);
// Compares two version numbers part by part as whole numbers of any length, a missing part
// counting as 0 ("2.8" equals "2.8.0", "2.10" is after "2.9"): negative, 0 or positive. No
// value when either is not a version number.
std::optional<int> CompareVersions(const QString& a, const QString& b);

// The server's address as a folder: a path that does not end in "/" gets one.
QUrl ServerRoot(const QString& serverAddress);
// "update.htm" and the download page "download/" under the server's root.
QUrl VersionPageUrl(const QString& serverAddress);
QUrl DownloadPageUrl(const QString& serverAddress);

// What a finished check shows and allows.
struct CheckOutcome {
    QString status;  // the status line
    bool installAllowed = false;
};
// page: the fetched page, or no value when the site could not be reached.
CheckOutcome OutcomeOfCheck(const std::optional<QString>& page, const QString& installedVersion);

inline const QString kCheckingText = QStringLiteral("Checking version...");
inline const QString kInstalledPrefix = QStringLiteral("installed version: ");
inline const QString kLatestPrefix = QStringLiteral("latest version: ");
inline const QString kNoContactText = QStringLiteral("unable to contact update site");
inline const QString kNoVersionText = QStringLiteral("unable to retrieve current version");

}  // namespace korvane::updater

// profile_file.h: private-profile (INI) files: sections in brackets, "key=value" lines,
// names matched without regard to case, defaults, values cut to 511 characters, writes that
// keep every other line, CR LF line ends and an atomic replace of the file by one readable by
// the user alone.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace korvane::platform::profile {

// A settings file is a few kilobytes. One larger than this is refused whole: reads give the
// defaults and writes fail, and the file stays as it is.
inline constexpr qint64 kMaxProfileFileBytes = 1024 * 1024;

// Longest value a read returns (the old 512-character buffer less its terminating NUL).
inline constexpr int kMaxValueLength = 511;

// The value of key in section, or def when the file, the section or the key is missing. A key
// present with an empty value gives the empty text. Blanks around the value are dropped, and
// one pair of matching quotes around it. The result is cut to 511 characters.
QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& def);

// Sets key in section to value, creating the file, the section (appended at the end) or the
// key (after the section's last entry) as needed; every other line, comments included, stays.
// The file is replaced atomically by one of mode 0600, and missing folders above it are made
// at 0700. False when the file cannot be written or is too large.
bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

// Several keys set as WriteProfileString sets each, in order, with one read and one replace of
// the file (and one fsync) for all of them: a window's close saves its place as five keys, the
// program's settings as thirty. False, with the file as it was, when it cannot be written.
struct ProfileEntry {
    QString section, key, value;
};
bool WriteProfileStrings(const QString& file, const std::vector<ProfileEntry>& entries);
// The same for keys of one section.
bool WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<std::pair<QString, QString>>& entries);

// Removes one key, or a whole section with its entries. False when the file cannot be written.
bool DeleteProfileKey(const QString& file, const QString& section, const QString& key);
bool DeleteProfileSection(const QString& file, const QString& section);

// Section names in file order, and the key names of one section.
QStringList ProfileSectionNames(const QString& file);
QStringList ProfileKeyNames(const QString& file, const QString& section);

// While one is alive, each file is read once and its parsed lines serve every later read and
// write through these routines (writes still reach the file); for start-up, which reads the
// settings file key by key.
class ScopedProfileCache {
public:
    ScopedProfileCache();
    ~ScopedProfileCache();
    ScopedProfileCache(const ScopedProfileCache&) = delete;
    ScopedProfileCache& operator=(const ScopedProfileCache&) = delete;
};

// While one is alive, every write through these routines still replaces the file whole at
// once (its content, and a failure, are seen at the write), but the forcing of the files to
// the disk (fsync) waits for the last scope's end, once a file: the first start writes its
// defaults key by key, and an fsync for each key cost it up to seconds on a busy disk before
// its first window was painted.
class ScopedDeferredSync {
public:
    ScopedDeferredSync();
    ~ScopedDeferredSync();
    ScopedDeferredSync(const ScopedDeferredSync&) = delete;
    ScopedDeferredSync& operator=(const ScopedDeferredSync&) = delete;
};

// True when the file exists and is larger than kMaxProfileFileBytes.
bool ProfileFileTooLarge(const QString& file);

// A file replaced by other means (a copy) is read afresh at its next use.
void ForgetCachedProfile(const QString& file);

// How many times the file has been read from disk by these routines in this process.
int ProfileFileReads(const QString& file);
// How many times it has been written (replaced) by them.
int ProfileFileWrites(const QString& file);

}  // namespace korvane::platform::profile

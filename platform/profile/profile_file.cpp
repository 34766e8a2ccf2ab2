// profile_file.cpp: reading and rewriting private-profile files.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/runtime/safe_file_write.h"
#include "platform/runtime/text_decoding.h"

namespace korvane::platform::profile {

namespace {

struct Lines {
    std::vector<QString> lines;
    bool exists = false;
    bool tooLarge = false;  // refused: neither read nor written
};

struct CacheState {
    int scopes = 0;
    std::map<QString, Lines> files;
    std::map<QString, int> reads;
    std::map<QString, int> writes;
    int deferredSyncScopes = 0;
    std::set<QByteArray> unsynced;  // files written since the deferral began
};

CacheState& Cache() {
    static CacheState c;
    return c;
}

Lines ReadFile(const QString& path) {
    Lines out;
    ++Cache().reads[path];
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    out.exists = true;
    // A file of another kind, or grown without bound: reading part of it and writing that part
    // back would lose the rest, so it is left alone.
    if (f.size() > kMaxProfileFileBytes) {
        out.tooLarge = true;
        return out;
    }
    // Read what the file holds, not a buffer of the limit's size for every read.
    QByteArray bytes = f.read(f.isSequential() ? kMaxProfileFileBytes + 1 : f.size() + 1);
    if (bytes.size() > kMaxProfileFileBytes) {
        out.tooLarge = true;
        return out;
    }
    // As every text file: a line an 8-bit editor added keeps the UTF-8 of the others.
    QString text = runtime::decodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    const QStringList parts = text.split(u'\n');
    for (const QString& p : parts) out.lines.push_back(p);
    // A final line end leaves an empty last piece that is no line.
    if (!out.lines.empty() && out.lines.back().isEmpty()) out.lines.pop_back();
    return out;
}

Lines Load(const QString& path) {
    CacheState& c = Cache();
    if (c.scopes == 0) return ReadFile(path);
    auto it = c.files.find(path);
    if (it == c.files.end()) it = c.files.emplace(path, ReadFile(path)).first;
    return it->second;
}

// The folders above a settings file that are missing, made for the user alone.
bool MakeFolders(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder && !MakeFolders(parent)) return false;
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return QFileInfo(folder).isDir();
}

// The settings name the user's files, folders and tools: the new file is made at 0600 beside
// the old one and renamed over it, so no moment leaves it readable by others, whatever the
// umask or the old file's mode. A linked settings file is rewritten where it lives and the link
// stays, unless another user planted the link in a folder open to everyone (on the way or at
// the name): then nothing is written.
bool Write(const QString& path, const std::vector<QString>& lines) {
    if (!runtime::SymlinkWriteRefusal(path).isEmpty()) return false;
    if (!MakeFolders(QFileInfo(path).absolutePath())) return false;
    QByteArray out;
    for (const QString& l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    ++Cache().writes[path];
    const bool deferred = Cache().deferredSyncScopes > 0;
    QString written;
    const bool ok = runtime::WritePrivateFile(path, out, !deferred, &written).ok;
    if (ok && deferred) Cache().unsynced.insert(QFile::encodeName(written));
    return ok;
}

// Writes the file and keeps the cached copy in step; a failed write drops the copy.
bool Save(const QString& path, const std::vector<QString>& lines) {
    const bool ok = Write(path, lines);
    CacheState& c = Cache();
    if (c.scopes > 0) {
        if (ok)
            c.files[path] = Lines{lines, true};
        else
            c.files.erase(path);
    }
    return ok;
}

// The section name of a "[name]" line, or nothing.
std::optional<QString> SectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0) return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

// The key of a "key=value" line (comments and other lines have none).
std::optional<QString> KeyOf(const QString& line) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';')) return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0) return std::nullopt;
    return t.left(eq).trimmed();
}

bool Same(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// [begin, end) of the first section of that name: begin is its header line.
struct Span {
    size_t begin = 0, end = 0;
    bool found = false;
};

Span FindSection(const std::vector<QString>& lines, const QString& section) {
    Span s;
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        if (!name) continue;
        if (s.found) {
            s.end = i;
            return s;
        }
        if (Same(*name, section)) {
            s.found = true;
            s.begin = i;
        }
    }
    if (s.found) s.end = lines.size();
    return s;
}

std::optional<size_t> FindKey(const std::vector<QString>& lines, const Span& s,
                              const QString& key) {
    for (size_t i = s.begin + 1; i < s.end; ++i) {
        const auto k = KeyOf(lines[i]);
        if (k && Same(*k, key)) return i;
    }
    return std::nullopt;
}

QString CleanValue(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v.left(kMaxValueLength);
}

QString OneLine(QString s) {
    // A line end inside a value would start a new line of the file.
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

}  // namespace

ScopedProfileCache::ScopedProfileCache() { ++Cache().scopes; }

ScopedProfileCache::~ScopedProfileCache() {
    if (--Cache().scopes == 0) Cache().files.clear();
}

ScopedDeferredSync::ScopedDeferredSync() { ++Cache().deferredSyncScopes; }

ScopedDeferredSync::~ScopedDeferredSync() {
    CacheState& c = Cache();
    if (--c.deferredSyncScopes > 0) return;
    for (const QByteArray& file : c.unsynced) {
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
    c.unsynced.clear();
}

void ForgetCachedProfile(const QString& file) { Cache().files.erase(file); }

bool ProfileFileTooLarge(const QString& file) { return Load(file).tooLarge; }

int ProfileFileReads(const QString& file) {
    const auto it = Cache().reads.find(file);
    return it == Cache().reads.end() ? 0 : it->second;
}

int ProfileFileWrites(const QString& file) {
    const auto it = Cache().writes.find(file);
    return it == Cache().writes.end() ? 0 : it->second;
}

QString ReadProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& def) {
    const Lines l = Load(file);
    const Span s = FindSection(l.lines, section);
    if (s.found) {
        if (const auto i = FindKey(l.lines, s, key)) {
            const QString& line = l.lines[*i];
            return CleanValue(line.mid(line.indexOf(u'=') + 1));
        }
    }
    return def.trimmed().left(kMaxValueLength);
}

namespace {

// Sets key in section within the lines, as WriteProfileString does in the file.
void SetEntry(std::vector<QString>& lines, const QString& section, const QString& key,
              const QString& value) {
    const QString entry = OneLine(key).trimmed() + u'=' + OneLine(value);
    const Span s = FindSection(lines, section);
    if (!s.found) {
        lines.push_back(u'[' + OneLine(section).trimmed() + u']');
        lines.push_back(entry);
    } else if (const auto i = FindKey(lines, s, key)) {
        lines[*i] = entry;
    } else {
        // After the section's last entry, before the blank lines that part it from the next.
        size_t at = s.end;
        while (at > s.begin + 1 && lines[at - 1].trimmed().isEmpty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
    }
}

}  // namespace

bool WriteProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value) {
    Lines l = Load(file);
    if (l.tooLarge) return false;
    SetEntry(l.lines, section, key, value);
    return Save(file, l.lines);
}

bool WriteProfileStrings(const QString& file, const std::vector<ProfileEntry>& entries) {
    Lines l = Load(file);
    if (l.tooLarge) return false;
    for (const ProfileEntry& e : entries) SetEntry(l.lines, e.section, e.key, e.value);
    return Save(file, l.lines);
}

bool WriteProfileStrings(const QString& file, const QString& section,
                         const std::vector<std::pair<QString, QString>>& entries) {
    std::vector<ProfileEntry> all;
    all.reserve(entries.size());
    for (const auto& [key, value] : entries) all.push_back({section, key, value});
    return WriteProfileStrings(file, all);
}

bool DeleteProfileKey(const QString& file, const QString& section, const QString& key) {
    Lines l = Load(file);
    if (l.tooLarge) return false;
    if (!l.exists) return true;
    const Span s = FindSection(l.lines, section);
    if (!s.found) return true;
    const auto i = FindKey(l.lines, s, key);
    if (!i) return true;
    l.lines.erase(l.lines.begin() + static_cast<std::ptrdiff_t>(*i));
    return Save(file, l.lines);
}

bool DeleteProfileSection(const QString& file, const QString& section) {
    Lines l = Load(file);
    if (l.tooLarge) return false;
    if (!l.exists) return true;
    const Span s = FindSection(l.lines, section);
    if (!s.found) return true;
    l.lines.erase(l.lines.begin() + static_cast<std::ptrdiff_t>(s.begin),
                  l.lines.begin() + static_cast<std::ptrdiff_t>(s.end));
    return Save(file, l.lines);
}

QStringList ProfileSectionNames(const QString& file) {
    QStringList out;
    for (const QString& line : Load(file).lines)
        if (const auto n = SectionOf(line)) out << *n;
    return out;
}

QStringList ProfileKeyNames(const QString& file, const QString& section) {
    QStringList out;
    const Lines l = Load(file);
    const Span s = FindSection(l.lines, section);
    if (!s.found) return out;
    for (size_t i = s.begin + 1; i < s.end; ++i)
        if (const auto k = KeyOf(l.lines[i])) out << *k;
    return out;
}

}  // namespace korvane::platform::profile

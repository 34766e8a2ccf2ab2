// help_map.cpp: reading the help content's context map.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/help_map.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace korvane::platform::help {

// Loads a tab-separated help map into a list of topics and answers lookups by context number or
// index word. A line holds context, page, title and optional comma-separated keywords; blank
// lines, comments and lines that do not fit are skipped without a message. FindTopic and
// IndexEntries return pointers into the map's topics, so the map must outlive them and its topics
// must stay unchanged meanwhile.
HelpMap LoadHelpMap(const QString& path) {
    HelpMap map;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return map;
    map.loaded = true;
    map.folder = QFileInfo(path).absolutePath() + u'/';
    // A help map is a few kilobytes; a huge file is not one. What the file holds is read, not
    // a buffer of the limit's size.
    constexpr qint64 kLimit = 4 * 1024 * 1024;
    const QString text =
        QString::fromUtf8(f.read(f.isSequential() ? kLimit : std::min(f.size(), kLimit)));
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() < 3) continue;
        bool ok = false;
        HelpTopic t;
        t.context = fields[0].trimmed().toInt(&ok);
        t.page = fields[1].trimmed();
        t.title = fields[2].trimmed();
        // Pages stay inside the help folder.
        if (!ok || t.page.isEmpty() || t.page.contains(QStringLiteral("..")) ||
            t.page.startsWith(u'/'))
            continue;
        if (fields.size() > 3)
            for (const QString& k : fields[3].split(u',', Qt::SkipEmptyParts))
                t.keywords << k.trimmed();
        map.topics.push_back(t);
    }
    return map;
}

// Context 0 means no topic, even if the file lists one. Of several topics with the same context
// the first wins.
const HelpTopic* FindTopic(const HelpMap& map, int32_t context) {
    if (context == 0) return nullptr;
    for (const HelpTopic& t : map.topics)
        if (t.context == context) return &t;
    return nullptr;
}

// For "print.html#margins" this gives "print.html", and PageSection gives "margins", or an empty
// string without a "#".
QString PageFile(const HelpTopic& topic) { return topic.page.section(u'#', 0, 0); }
QString PageSection(const HelpTopic& topic) { return topic.page.section(u'#', 1); }

std::vector<std::pair<QString, const HelpTopic*>> IndexEntries(const HelpMap& map) {
    std::vector<std::pair<QString, const HelpTopic*>> out;
    for (const HelpTopic& t : map.topics) {
        out.emplace_back(t.title, &t);
        for (const QString& k : t.keywords) out.emplace_back(k, &t);
    }
    // The stable sort keeps entries that differ only in case in file order.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    return out;
}

}  // namespace korvane::platform::help

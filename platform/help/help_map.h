// help_map.h: the context-number map of the help content: which page and title belong to a
// help context number, in contents order, with index keywords.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::platform::help {

struct HelpTopic {
    int32_t context = 0;  // 0: reached from the contents and index only
    // File name relative to the map's folder, with "#id" where the topic is a section of a
    // page that holds others.
    QString page;
    QString title;
    QStringList keywords;
};

struct HelpMap {
    QString folder;  // the map's folder, with a trailing "/"
    std::vector<HelpTopic> topics;
    bool loaded = false;
};

// Lines "context<TAB>page<TAB>title[<TAB>keyword, keyword...]"; "#" starts a comment line.
// Malformed lines are skipped. An unreadable file gives a map with loaded false.
HelpMap LoadHelpMap(const QString& path);

const HelpTopic* FindTopic(const HelpMap& map, int32_t context);

// The page's file, and the id of the topic's section in it (empty: the page's top).
QString PageFile(const HelpTopic& topic);
QString PageSection(const HelpTopic& topic);

// Index entries: titles and keywords, sorted without regard to case, each with its topic.
std::vector<std::pair<QString, const HelpTopic*>> IndexEntries(const HelpMap& map);

}  // namespace korvane::platform::help

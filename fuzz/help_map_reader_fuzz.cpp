// help_map_reader_fuzz.cpp: fuzz target for the help map reader and the lookups on what it
// read: every numbered topic is found under its number, and the index names only its topics.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "platform/help/help_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    namespace help = korvane::platform::help;
    const QString path = korvane::fuzz::WriteInput(
        QStringLiteral("help.map"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const help::HelpMap map = help::LoadHelpMap(path);
    if (!map.loaded) std::abort();
    for (const help::HelpTopic& topic : map.topics) {
        if (topic.context == 0) continue;
        const help::HelpTopic* found = help::FindTopic(map, topic.context);
        if (found == nullptr || found->context != topic.context) std::abort();
    }
    for (const auto& [text, topic] : help::IndexEntries(map)) {
        if (topic < map.topics.data() || topic >= map.topics.data() + map.topics.size())
            std::abort();
        (void)text;
    }
    return 0;
}

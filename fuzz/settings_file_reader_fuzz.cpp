// settings_file_reader_fuzz.cpp: fuzz target for the settings (profile) file reader and the
// rewrite of one key, which must keep every section it found.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_files.h"
#include "platform/profile/profile_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    namespace pf = korvane::platform::profile;
    const QString path = korvane::fuzz::WriteInput(
        QStringLiteral("Korvane.ini"),
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QStringList sections = pf::ProfileSectionNames(path);
    QStringList values;
    for (const QString& section : sections.mid(0, 16))
        for (const QString& key : pf::ProfileKeyNames(path, section).mid(0, 16))
            values << pf::ReadProfileString(path, section, key, QStringLiteral("<default>"));
    {
        // The cached reading gives what the file gives.
        const pf::ScopedProfileCache cache;
        QStringList cached;
        for (const QString& section : pf::ProfileSectionNames(path).mid(0, 16))
            for (const QString& key : pf::ProfileKeyNames(path, section).mid(0, 16))
                cached << pf::ReadProfileString(path, section, key, QStringLiteral("<default>"));
        if (cached != values) std::abort();
    }
    // A written key reads back, and the sections in front of it stay as they were.
    if (!pf::WriteProfileString(path, QStringLiteral("Fuzz Section"), QStringLiteral("Key"),
                                QStringLiteral("value 1")))
        std::abort();
    if (pf::ReadProfileString(path, QStringLiteral("Fuzz Section"), QStringLiteral("Key"),
                              QString()) != QLatin1String("value 1"))
        std::abort();
    if (pf::ProfileSectionNames(path).mid(0, sections.size()) != sections) std::abort();
    pf::DeleteProfileSection(path, QStringLiteral("Fuzz Section"));
    return 0;
}

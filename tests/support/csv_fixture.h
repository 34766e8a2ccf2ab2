// csv_fixture.h: reads a small data fixture written by R's write.csv (a header of quoted
// names, then numbers or quoted texts, no embedded commas) into its columns of cell texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <vector>

namespace korvane::testing {

struct CsvColumn {
    QString title;
    std::vector<QString> cells;
};

// The fixture under tests/fixtures/; empty when it cannot be read.
inline std::vector<CsvColumn> ReadCsvFixture(const QString& name) {
    QFile file(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/") + name);
    std::vector<CsvColumn> columns;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return columns;
    auto unquote = [](QString s) {
        s = s.trimmed();
        if (s.size() >= 2 && s.startsWith(u'"') && s.endsWith(u'"')) s = s.mid(1, s.size() - 2);
        return s;
    };
    bool header = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty()) continue;
        const QStringList fields = line.split(u',');
        if (header) {
            for (const QString& f : fields) columns.push_back({unquote(f), {}});
            header = false;
            continue;
        }
        for (qsizetype c = 0; c < fields.size() && size_t(c) < columns.size(); ++c)
            columns[size_t(c)].cells.push_back(unquote(fields[c]));
    }
    return columns;
}

}  // namespace korvane::testing

// large_csv.h: the study file the import benchmarks open, written once per benchmark.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <random>

namespace korvane::bench {

// A comma-separated file as study data come: a title line, an id, a group and columns - 2
// measurements with two decimals (about 64 MB at 1,000,000 x 10). The path, or empty when it
// cannot be written.
inline QString WriteLargeCsv(const QString& path, int32_t rows, int32_t columns) {
    std::mt19937_64 random(7);
    std::normal_distribution<double> normal(50, 10);
    const char* groups[] = {"control", "treated", "placebo"};
    QByteArray text = "id,group";
    for (int32_t c = 3; c <= columns; ++c) text += ",x" + QByteArray::number(c - 2);
    text += "\r\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    for (int32_t r = 1; r < rows; ++r) {
        text += QByteArray::number(r) + ',' + groups[r % 3];
        for (int32_t c = 3; c <= columns; ++c)
            text += ',' + QByteArray::number(normal(random), 'f', 2);
        text += "\r\n";
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return file.fileName();
}

}  // namespace korvane::bench

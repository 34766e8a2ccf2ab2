// Writing a compound file (the container of .xls workbooks) that holds one stream.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace korvane::platform::grid {

// A version 3 compound file with 512-byte sectors: the root storage and one stream of that
// name (at most 31 characters). Streams under 4096 bytes go to the mini stream, as readers
// expect.
QByteArray compoundFileWithStream(const QString& streamName, const QByteArray& stream);

}  // namespace korvane::platform::grid

// wei_lachin_window.h: the Wei-Lachin command: the group identifiers, the number of repeats,
// each repeat's times and censorship, and the report of the Gehan and log-rank tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::analyses::survival {

// Each repeat takes two columns of a 256-column sheet.
inline constexpr int32_t kMaxWeiLachinRepeats = 128;
inline const QString kTooManyRepeats =
    QStringLiteral("The number of repeat times must be at most 128.");

void RunWeiLachin(int32_t helpContext);

}  // namespace korvane::analyses::survival

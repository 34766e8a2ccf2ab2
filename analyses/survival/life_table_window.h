// life_table_window.h: the follow-up (actuarial) and abridged life-table commands.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::analyses::survival {

inline const QString kBlankInsideColumn =
    QStringLiteral("The columns must not have empty cells between their values.");
inline const QString kNoDeathsInOpenInterval = QStringLiteral(
    "The last (open) age interval must have deaths: without them its years lived are "
    "infinite.");

void RunFollowUpLifeTable(int32_t helpContext);
void RunAbridgedLifeTable(int32_t helpContext);

}  // namespace korvane::analyses::survival

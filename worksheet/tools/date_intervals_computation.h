// date_intervals_computation.h: the interval between two dates or times in calendar units.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::worksheet::tools {

enum class DateUnit { Days, Weeks, Months, Years, Hours, Minutes, Seconds };

// The unit of a unit code ("d", "w", "m", "yyyy", "h", "n", "s"); false for another code.
bool DateUnitOfCode(const QString& code, DateUnit& unit);
QString DateUnitName(DateUnit unit);

// From the reference to the value (both date serial numbers, day 0 being 30 December 1899):
// calendar boundaries crossed, not time elapsed; negative when the value is earlier. Years
// and months ignore the days, days ignore the times of day, weeks are days / 7 truncated.
int64_t DateInterval(double reference, double value, DateUnit unit);

}  // namespace korvane::worksheet::tools

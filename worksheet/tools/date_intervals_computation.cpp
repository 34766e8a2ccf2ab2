// date_intervals_computation.cpp: intervals between dates in calendar units.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/date_intervals_computation.h"

#include "platform/grid/date_cells.h"

namespace korvane::worksheet::tools {

namespace {

// One row ties a unit's code, its enumeration value and its display name together; both lookups
// below search the same table, so a new unit is added once here.
struct UnitEntry {
    const char* code;
    DateUnit unit;
    const char* name;
};

// "m" is months and "n" is minutes.
constexpr UnitEntry kUnits[] = {
    {"d", DateUnit::Days, "Days"},       {"w", DateUnit::Weeks, "Weeks"},
    {"m", DateUnit::Months, "Months"},   {"yyyy", DateUnit::Years, "Years"},
    {"h", DateUnit::Hours, "Hours"},     {"n", DateUnit::Minutes, "Minutes"},
    {"s", DateUnit::Seconds, "Seconds"},
};

}  // namespace

// The match is exact and case-sensitive. When no code fits, unit keeps the value the caller gave
// it.
bool DateUnitOfCode(const QString& code, DateUnit& unit) {
    for (const UnitEntry& e : kUnits)
        if (code == QLatin1String(e.code)) {
            unit = e.unit;
            return true;
        }
    return false;
}

QString DateUnitName(DateUnit unit) {
    for (const UnitEntry& e : kUnits)
        if (e.unit == unit) return QString::fromLatin1(e.name);
    return QString();
}

int64_t DateInterval(double reference, double value, DateUnit unit) {
    QDate d0, d1;
    QTime t0, t1;
    platform::grid::splitDateSerial(reference, d0, t0);
    platform::grid::splitDateSerial(value, d1, t1);
    const int64_t years = d1.year() - d0.year();
    const int64_t days = d0.daysTo(d1);
    const int64_t hours = 24 * days + (t1.hour() - t0.hour());
    // Each finer unit builds on the coarser difference and corrects it with a signed part. From
    // 10:59 to 11:01 the hours are 1 and the minutes 60 * 1 + (1 - 59) = 2.
    const int64_t minutes = 60 * hours + (t1.minute() - t0.minute());
    switch (unit) {
        case DateUnit::Years:
            return years;
        case DateUnit::Months:
            // From 31 December 2020 to 1 January 2021 this is 12 * 1 + (1 - 12) = 1 month, while
            // Years also gives 1.
            return 12 * years + (d1.month() - d0.month());
        case DateUnit::Weeks:
            // Integer division truncates towards zero, so -10 days are -1 week.
            return days / 7;
        case DateUnit::Days:
            return days;
        case DateUnit::Hours:
            return hours;
        case DateUnit::Minutes:
            return minutes;
        case DateUnit::Seconds:
            return 60 * minutes + (t1.second() - t0.second());
    }
    return 0;
}

}  // namespace korvane::worksheet::tools

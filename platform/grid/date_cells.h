// date_cells.h: dates and times in cells: a number under a date format is a date, its whole
// part the day (0 is 30 December 1899) and its fraction the time of day. Typed dates in the
// locale's short form or in ISO form become such numbers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

namespace korvane::platform::grid {

// The locale's short date pattern (Qt's letters) with a four-digit year.
QString shortDatePattern(const QLocale& locale);
// The format code of a date, a time or both as the locale writes them: the short date with a
// four-digit year, the time as hh:mm:ss.
QString dateEntryCode(const QLocale& locale, bool hasDate, bool hasTime);

double dateSerial(const QDate& date, const QTime& time = QTime(0, 0));
// The day and the time of day of a serial number (to the nearest millisecond).
void splitDateSerial(double serial, QDate& date, QTime& time);

struct DateEntry {
    double serial = 0;
    bool hasDate = false;
    bool hasTime = false;
    QString formatCode;  // the number format that shows it again (a four-digit year)
};

// A date in the locale's short form or as yyyy-mm-dd, optionally followed by a time (h:mm or
// h:mm:ss); with allowTimeOnly also a time alone. False for any other text.
bool readDateEntry(const QString& text, const QLocale& locale, DateEntry& out,
                   bool allowTimeOnly = false);

// Whether a number format code shows a date or a time (d, y, h or s outside quoted text, or
// an elapsed-time field such as [h]).
bool isDateFormat(const QString& code);

// Whether a number format code counts elapsed time ([h]:mm, [mm]:ss), which a time of day
// would show as 12:15:00 for 36:15.
bool isElapsedTimeFormat(const QString& code);

// The serial number under a format code that shows a date, written so that no program can read
// it as another date: yyyy-mm-dd, followed by hh:mm:ss where the format shows the time. Empty
// for a format that shows no date (a time alone is not ambiguous).
QString isoDateText(double serial, const QString& code);

// The serial number under a date format code: yyyy, yy, mmmm, mmm, mm, m, dddd, ddd, dd, d,
// hh, h, mm and m after h or before s as minutes, ss, s, AM/PM, the elapsed hours, minutes or
// seconds [h], [mm], [ss]; quoted text and \x literal.
QString formatDateSerial(double serial, const QString& code);

}  // namespace korvane::platform::grid

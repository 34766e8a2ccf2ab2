// date_cells.cpp: date and time serial numbers, typed dates and date formats.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/date_cells.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvane::platform::grid {

namespace {

const QDate kDayZero(1899, 12, 30);
// The serials from which no date is formed (QDate holds some 7.8e11 days either side of zero).
constexpr double kNoDateSerial = 1e15;
// The days whose milliseconds an elapsed time counts in a 64-bit integer (2^63 ms is 1.07e11
// days).
constexpr double kLongestElapsedDays = 1e11;

// The locale's short date pattern as a format code: Qt's M, d and y are the code's m, d, y.
QString CodeOfPattern(const QString& pattern) {
    QString code;
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'') {
            quoted = !quoted;
            code += u'"';
        } else if (!quoted && (c == u'M' || c == u'd' || c == u'y')) {
            code += c.toLower();
        } else {
            code += c;
        }
    }
    return code;
}

bool ReadTime(const QString& text, QTime& time, QString& code) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return false;
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), s);
    code = m.captured(3).isEmpty() ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss");
    return time.isValid();
}

bool ReadDate(const QString& text, const QLocale& locale, QDate& date, QString& code) {
    code = CodeOfPattern(shortDatePattern(locale));
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    if (iso.match(text).hasMatch()) {
        const QStringList parts = text.split(u'-');
        date = QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        code = QStringLiteral("yyyy-mm-dd");
        return date.isValid();
    }
    // A date has digits: a plain word is never tried.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) return false;
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    QStringList patterns{pattern};
    // Single-letter fields take one or two digits.
    QString loose = pattern;
    loose.replace(QStringLiteral("dd"), QStringLiteral("d"));
    loose.replace(QStringLiteral("MM"), QStringLiteral("M"));
    patterns << loose;
    if (!pattern.contains(QStringLiteral("yyyy"))) {
        QString wide = loose;
        wide.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
        patterns << wide;
    }
    for (const QString& p : patterns) {
        date = locale.toDate(text, p);
        if (!date.isValid()) continue;
        // Two-digit years: 30 to 99 are 1930 to 1999, 00 to 29 are 2000 to 2029.
        if (!p.contains(QStringLiteral("yyyy")) && date.year() < 1930) date = date.addYears(100);
        return true;
    }
    return false;
}

// "h", "mm", "ss" and the like: the inside of an elapsed-time field.
bool isElapsedField(const QString& inside) {
    if (inside.isEmpty()) return false;
    const QChar l = inside[0].toLower();
    if (l != u'h' && l != u'm' && l != u's') return false;
    return std::all_of(inside.begin(), inside.end(), [l](QChar c) { return c.toLower() == l; });
}

}  // namespace

QString shortDatePattern(const QLocale& locale) {
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QStringLiteral("yyyy")))
        pattern.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    return pattern;
}

QString dateEntryCode(const QLocale& locale, bool hasDate, bool hasTime) {
    const QString date = CodeOfPattern(shortDatePattern(locale));
    if (hasDate && hasTime) return date + QStringLiteral(" hh:mm:ss");
    return hasTime ? QStringLiteral("hh:mm:ss") : date;
}

double dateSerial(const QDate& date, const QTime& time) {
    return double(kDayZero.daysTo(date)) + double(QTime(0, 0).msecsTo(time)) / 86400000.0;
}

void splitDateSerial(double serial, QDate& date, QTime& time) {
    date = QDate();
    time = QTime(0, 0);
    // Far beyond the last day a date holds (some 780,000 million days on), the day would not
    // fit an integer: no date.
    if (!(std::fabs(serial) < kNoDateSerial)) return;
    double day = std::floor(serial);
    qint64 ms = std::llround((serial - day) * 86400000.0);
    if (ms >= 86400000) {
        day += 1;
        ms -= 86400000;
    }
    date = kDayZero.addDays(qint64(day));
    time = QTime(0, 0).addMSecs(int(ms));
}

bool readDateEntry(const QString& typed, const QLocale& locale, DateEntry& out,
                   bool allowTimeOnly) {
    const QString text = typed.trimmed().replace(u'T', u' ');
    if (text.isEmpty() || text.size() > 40) return false;
    // The whole text as a date (a short form may hold blanks), else a date and a time.
    QString datePart = text, timePart;
    QDate probe;
    QString probeCode;
    const qsizetype space = text.lastIndexOf(u' ');
    if (space >= 0 && !ReadDate(text, locale, probe, probeCode)) {
        datePart = text.left(space).trimmed();
        timePart = text.mid(space + 1);
    }
    QDate date;
    QTime time(0, 0);
    QString dateCode, timeCode;
    if (ReadDate(datePart, locale, date, dateCode)) {
        if (!timePart.isEmpty() && !ReadTime(timePart, time, timeCode)) return false;
        out.hasDate = true;
        out.hasTime = !timePart.isEmpty();
        out.formatCode = out.hasTime ? dateCode + u' ' + timeCode : dateCode;
    } else if (allowTimeOnly && timePart.isEmpty() && ReadTime(datePart, time, timeCode)) {
        date = kDayZero;
        out.hasDate = false;
        out.hasTime = true;
        out.formatCode = timeCode;
    } else {
        return false;
    }
    out.serial = dateSerial(date, time);
    return true;
}

namespace {

// Which parts of a date and time the first section of a format code shows.
struct DateParts {
    bool date = false;
    bool time = false;
    bool elapsed = false;  // an elapsed-time field such as [h]
};

DateParts dateParts(const QString& code) {
    DateParts parts;
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return parts;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            if (isElapsedField(code.mid(i + 1, end < 0 ? 0 : end - i - 1)))
                parts.time = parts.elapsed = true;
            while (i < code.size() && code[i] != u']') ++i;
        } else if (c == u';') {
            break;  // the first section decides
        } else {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'y') parts.date = true;
            if (l == u'h' || l == u's') parts.time = true;
        }
    }
    return parts;
}

}  // namespace

bool isDateFormat(const QString& code) {
    const DateParts parts = dateParts(code);
    return parts.date || parts.time;
}

bool isElapsedTimeFormat(const QString& code) { return dateParts(code).elapsed; }

QString isoDateText(double serial, const QString& code) {
    const DateParts parts = dateParts(code);
    if (!parts.date || !std::isfinite(serial)) return QString();
    QDate date;
    QTime time;
    splitDateSerial(serial, date, time);
    if (!date.isValid()) return QString();
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (parts.time) text += u' ' + time.toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString formatDateSerial(double serial, const QString& code) {
    if (!std::isfinite(serial)) return QStringLiteral("#NUM!");
    QDate date;
    QTime time;
    splitDateSerial(serial, date, time);
    // A serial with no date, or whose milliseconds an integer cannot count (some 1e11 days),
    // is shown as the infinite one is.
    if (!date.isValid() || !(std::fabs(serial) < kLongestElapsedDays))
        return QStringLiteral("#NUM!");
    const bool twelve = code.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    // Tokens first, so that an "m" can look at its neighbours.
    struct Token {
        QChar letter;  // 0 for a literal
        int length = 0;
        QString literal;
        bool elapsed = false;  // [h], [mm], [ss]: the whole count, not the part of a day
    };
    std::vector<Token> tokens;
    for (qsizetype i = 0; i < code.size();) {
        const QChar c = code[i];
        if (c == u';') break;
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? code.size() : end;
            tokens.push_back({QChar(), 0, code.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (c == u'\\' && i + 1 < code.size()) {
            tokens.push_back({QChar(), 0, QString(code[i + 1])});
            i += 2;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? 0 : end - i - 1);
            if (isElapsedField(inside))
                tokens.push_back({inside[0].toLower(), int(inside.size()), QString(), true});
            i = end < 0 ? code.size() : end + 1;
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            tokens.push_back({QChar(u'a'), 5, QString()});
            i += 5;
        } else {
            const QChar l = c.toLower();
            if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
                int n = 0;
                while (i + n < code.size() && code[i + n].toLower() == l) ++n;
                tokens.push_back({l, n, QString()});
                i += n;
            } else {
                tokens.push_back({QChar(), 0, QString(c)});
                ++i;
            }
        }
    }
    QString out;
    const QLocale c;
    const qint64 elapsedMs = std::llround(serial * 86400000.0);
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        const auto two = [](int v) { return QString::number(v).rightJustified(2, u'0'); };
        if (t.elapsed) {
            const qint64 unit = t.letter == u'h' ? 3600000 : t.letter == u'm' ? 60000 : 1000;
            out += QString::number(elapsedMs / unit).rightJustified(t.length, u'0');
            continue;
        }
        if (t.letter.isNull()) {
            out += t.literal;
        } else if (t.letter == u'y') {
            out += t.length <= 2 ? two(date.year() % 100) : QString::number(date.year());
        } else if (t.letter == u'd') {
            if (t.length == 1)
                out += QString::number(date.day());
            else if (t.length == 2)
                out += two(date.day());
            else
                out += c.dayName(date.dayOfWeek(),
                                 t.length == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.letter == u'm') {
            // Minutes right after an hour or right before a second.
            bool minutes = false;
            for (size_t j = k; j-- > 0;)
                if (!tokens[j].letter.isNull()) {
                    minutes = tokens[j].letter == u'h';
                    break;
                }
            for (size_t j = k + 1; !minutes && j < tokens.size(); ++j)
                if (!tokens[j].letter.isNull()) {
                    minutes = tokens[j].letter == u's';
                    break;
                }
            if (minutes && t.length <= 2)
                out += t.length == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (t.length == 1)
                out += QString::number(date.month());
            else if (t.length == 2)
                out += two(date.month());
            else
                out += c.monthName(date.month(),
                                   t.length == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        } else if (t.letter == u'h') {
            int h = time.hour();
            if (twelve) h = h % 12 == 0 ? 12 : h % 12;
            out += t.length == 1 ? QString::number(h) : two(h);
        } else if (t.letter == u's') {
            out += t.length == 1 ? QString::number(time.second()) : two(time.second());
        } else if (t.letter == u'a') {
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        }
    }
    return out;
}

}  // namespace korvane::platform::grid

// report_numbers.cpp: the texts of numbers in reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_numbers.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "report/report_template.h"

namespace korvane::report {

namespace {

namespace rt = platform::runtime;

std::atomic<int32_t> decimalPlaces{6};

// printf-style fixed or scientific text in the C locale. to_chars rounds the exact binary
// value, halves to even, whatever the process locale: 0.125 -> "0.12", 2.675 -> "2.67".
QString exactText(double x, std::chars_format format, int precision) {
    char buf[700];  // room for 1E+308 with 300 decimals
    const auto r = std::to_chars(buf, buf + sizeof buf, x, format, precision);
    if (r.ec != std::errc()) return QString();
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString withDecimalSymbol(QString text) {
    const QString symbol = rt::RegionalDecimalSymbol();
    if (symbol != QStringLiteral(".")) text.replace(u'.', symbol);
    return text;
}

// Mantissa with two decimals and a signed exponent of at least two digits.
QString scientific(double x) {
    return withDecimalSymbol(exactText(x, std::chars_format::scientific, 2).toUpper());
}

// Rules 1 to 3 of FormatStat; false when none applies.
bool specialText(double x, QString* text) {
    if (std::isnan(x) || x == rt::MissingValue || x == -rt::MissingValue) {
        *text = QStringLiteral("*");
    } else if (x == InfinityCode) {
        *text = QStringLiteral("infinity");
    } else if (x == -InfinityCode) {
        *text = QStringLiteral("-infinity");
    } else {
        return false;
    }
    return true;
}

}  // namespace

int32_t DecimalPlaces() { return decimalPlaces.load(); }
void SetDecimalPlaces(int32_t decimals) { decimalPlaces.store(decimals); }

QString FormatStat(double x, int32_t d) {
    QString special;
    if (specialText(x, &special)) return special;
    if (std::isinf(x)) return QStringLiteral("*");
    if (d < 0) d = 0;
    if (d > 300) d = 300;
    if (x == 0.0) return QStringLiteral("0");
    // Significant digits: at least d (so small figures keep their meaning), at most 15 (the
    // digits a double holds). The exponent form takes over below 0.001 and below 10^-d.
    const int significant = std::clamp(int(d), 1, 15);
    const double magnitude = std::fabs(x);
    if (magnitude < std::max(std::pow(10.0, -d), 1e-3)) {
        const int mantissaDecimals = std::max(2, significant - 1);
        return withDecimalSymbol(
            exactText(x, std::chars_format::scientific, mantissaDecimals).toUpper());
    }
    // Power of the leading digit, read from the text so that 9.9999996 rounding up to 10
    // keeps the decimals of 9.x: one digit more than needed, never one fewer.
    const QString lead = exactText(magnitude, std::chars_format::scientific, 14);
    const int power = lead.mid(lead.indexOf(u'e') + 1).toInt();
    const int decimals =
        std::max(0, std::min(std::max(int(d), significant - 1 - power), 14 - power));
    QString fixed = exactText(x, std::chars_format::fixed, decimals);
    if (fixed.contains(u'.')) {
        while (fixed.endsWith(u'0')) fixed.chop(1);
        if (fixed.endsWith(u'.')) fixed.chop(1);
    }
    // A fraction keeps the fixed text, all of whose digits are wanted (the general text would
    // turn 0.0416666666666667 into the exponent form); a whole number takes the general text.
    if (fixed.contains(u'.')) return withDecimalSymbol(fixed);
    double rounded = 0;
    const QByteArray latin = fixed.toLatin1();
    std::from_chars(latin.constData(), latin.constData() + latin.size(), rounded);
    if (rounded == 0.0) rounded = 0.0;  // no "-0"
    return rt::FormatGeneral(rounded);
}

QString FormatStatDefault(double x) { return FormatStat(x, DecimalPlaces()); }

std::pair<QString, QString> FormatStatLimits(double lower, double upper, int32_t d) {
    std::pair<QString, QString> texts{FormatStat(lower, d), FormatStat(upper, d)};
    for (int32_t more = d + 1; more <= 15 && lower != upper && texts.first == texts.second; ++more)
        texts = {FormatStat(lower, more), FormatStat(upper, more)};
    return texts;
}

std::pair<QString, QString> FormatStatLimitsDefault(double lower, double upper) {
    return FormatStatLimits(lower, upper, DecimalPlaces());
}

QString FormatStatOrGeneral(double x, int32_t d) {
    if (x == rt::MissingValue) return QStringLiteral("*");
    if (d < 7) return FormatStat(x, d);
    return rt::FormatGeneral(x);
}

QString FormatForestPlotValue(double x, double reference) {
    int k = 2;
    if (reference != 0.0 && std::fabs(reference) < 0.01) {
        k = 3;
        if (std::fabs(reference) < 0.001) k = 4;
    }
    QString special;
    if (specialText(x, &special)) return special;
    if (std::isinf(x)) return QStringLiteral("*");
    if (x != 0.0 && std::fabs(x) < std::pow(10.0, -k)) return scientific(x);
    QString text = exactText(x, std::chars_format::fixed, k);
    // A value that rounds to zero from below shows as 0.00, not -0.00.
    if (text.startsWith(u'-') && text.mid(1).count(u'0') == text.size() - 2) text.remove(0, 1);
    return withDecimalSymbol(text);
}

QString FormatValueOrStar(double x) {
    if (x == rt::MissingValue) return QStringLiteral("*");
    return rt::FormatGeneral(x);
}

QString FormatWholeRoundedUp(double x) {
    if (!std::isfinite(x)) return QStringLiteral("*");
    const double whole = std::trunc(x);
    if (std::fabs(x - whole) < std::pow(10.0, -DecimalPlaces()))
        return rt::FormatGeneral(std::nearbyint(x));
    return rt::FormatGeneral(x >= 0 ? whole + 1 : whole);
}

QString FormatOrdinal(int32_t n) {
    const char* suffix = "th";
    if (n < 11 || n > 19) {
        switch (n % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return QString::number(n) + QLatin1String(suffix);
}

QString FitTextToWidth(const QString& text, int32_t width) {
    if (width < 0) return QString();
    if (text.size() < width) return QString(width - text.size(), u' ') + text;
    return text.left(width);
}

QString PowerStatement(double power, double alpha) {
    QString s;
    if (power == rt::MissingValue)
        s = QStringLiteral("*");
    else if (power > 0.9999)
        s = QStringLiteral("> 99.99%");
    else if (power < 0.0001)
        s = QStringLiteral("< 0.01%");
    else
        s = QStringLiteral("= ") + FormatStat(power * 100, 2) + u'%';
    return QStringLiteral("(for ") + FormatStat(alpha * 100, 1) +
           QStringLiteral("% significance) ") + s;
}

void FillPowerField(double power, double alpha) {
    FillTemplateField(QStringLiteral("pwr"), PowerStatement(power, alpha));
}

}  // namespace korvane::report

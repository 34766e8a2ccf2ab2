// number_format.cpp: the general number format, format patterns and the short date.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/number_format.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/runtime/locale_provider.h"

namespace korvane::platform::runtime {

namespace {

// A finite non-zero magnitude as at most 15 significant digits: value = 0.d1d2... x 10^(point)
// read as d1 at the power point - 1. Trailing zeros are removed.
struct Digits {
    std::string digits;  // empty for zero
    int point = 0;       // power of ten just above the first digit
};

Digits Decompose15(double magnitude) {
    Digits d;
    if (magnitude == 0.0) return d;
    char buf[40];
    // Locale-free: "d.dddddddddddddde[+-]xx".
    const auto res =
        std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const auto epos = s.find('e');
    d.digits = s.substr(0, 1) + s.substr(2, epos - 2);
    d.point = std::stoi(s.substr(epos + 1)) + 1;
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Adds one unit at the last digit of a string of decimal digits; returns true on a carry out.
bool IncrementDigits(std::string& digits) {
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

// The value rounded (halves away from zero) to a fixed number of decimals, as whole and
// fraction digit strings. The whole part is "" for a magnitude below 1.
void RoundFixed(const Digits& d, int decimals, std::string& whole, std::string& fraction) {
    whole.clear();
    fraction.assign(static_cast<size_t>(decimals), '0');
    if (d.digits.empty()) return;
    // keep = digits whose power is at least 10^-decimals
    const int keep = d.point + decimals;
    if (keep < 0) return;
    std::string kept;
    bool roundUp = false;
    if (keep >= static_cast<int>(d.digits.size())) {
        kept = d.digits + std::string(static_cast<size_t>(keep) - d.digits.size(), '0');
    } else {
        kept = d.digits.substr(0, static_cast<size_t>(keep));
        roundUp = d.digits[static_cast<size_t>(keep)] >= '5';
    }
    int point = d.point;
    if (roundUp) {
        if (kept.empty() || IncrementDigits(kept)) {
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    // kept holds the digits from power point-1 down to -decimals.
    const int wholeCount = point;
    if (wholeCount > 0) {
        whole = kept.substr(0, static_cast<size_t>(wholeCount));
        fraction = kept.substr(static_cast<size_t>(wholeCount));
    } else {
        fraction = std::string(static_cast<size_t>(-wholeCount), '0') + kept;
    }
    if (static_cast<int>(fraction.size()) > decimals)
        fraction.resize(static_cast<size_t>(decimals));
    while (static_cast<int>(fraction.size()) < decimals) fraction.push_back('0');
    // strip leading zeros of the whole part
    const auto nz = whole.find_first_not_of('0');
    whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

QString Group(const QString& whole, const QString& groupingSymbol) {
    if (groupingSymbol.isEmpty() || whole.size() <= 3) return whole;
    QString out;
    const qsizetype n = whole.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += groupingSymbol;
        out += whole[i];
    }
    return out;
}

struct PatternParts {
    QString prefix, suffix;
    int minWhole = 0;
    bool grouping = false;
    bool hasPoint = false;
    int minFraction = 0, maxFraction = 0;
    bool exponent = false;
    bool exponentPlus = false;
    int exponentDigits = 0;
    bool percent = false;
};

bool IsPlaceholder(QChar c) { return c == u'0' || c == u'#'; }

PatternParts ParsePattern(const QString& f) {
    PatternParts p;
    qsizetype i = 0;
    const qsizetype n = f.size();
    auto literal = [&](QString& into) {
        while (i < n && !IsPlaceholder(f[i]) && f[i] != u'.') {
            if (f[i] == u'%') p.percent = true;
            into += f[i++];
        }
    };
    literal(p.prefix);
    for (; i < n && (IsPlaceholder(f[i]) || f[i] == u','); ++i) {
        if (f[i] == u'0') ++p.minWhole;
        if (f[i] == u',') p.grouping = true;
    }
    if (i < n && f[i] == u'.') {
        p.hasPoint = true;
        for (++i; i < n && IsPlaceholder(f[i]); ++i) {
            ++p.maxFraction;
            if (f[i] == u'0') p.minFraction = p.maxFraction;
        }
    }
    if (i + 1 < n && (f[i] == u'E' || f[i] == u'e') && (f[i + 1] == u'+' || f[i + 1] == u'-')) {
        p.exponent = true;
        p.exponentPlus = f[i + 1] == u'+';
        for (i += 2; i < n && IsPlaceholder(f[i]); ++i) ++p.exponentDigits;
    }
    for (; i < n; ++i) {
        if (f[i] == u'%') p.percent = true;
        p.suffix += f[i];
    }
    return p;
}

QString ExpandNamedFormat(const QString& format) {
    if (format.compare(u"Fixed", Qt::CaseInsensitive) == 0) return QStringLiteral("0.00");
    if (format.compare(u"Standard", Qt::CaseInsensitive) == 0) return QStringLiteral("#,##0.00");
    if (format.compare(u"Percent", Qt::CaseInsensitive) == 0) return QStringLiteral("0.00%");
    if (format.compare(u"Scientific", Qt::CaseInsensitive) == 0) return QStringLiteral("0.00E+00");
    return format;
}

}  // namespace

QString FormatGeneral(double value) { return FormatGeneral(value, RegionalDecimalSymbol()); }

QString FormatGeneral(double value, const QString& decimalSymbol) {
    if (!std::isfinite(value)) return QStringLiteral("*");
    if (value == 0.0) return QStringLiteral("0");
    const Digits d = Decompose15(std::fabs(value));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const int n = static_cast<int>(d.digits.size());
    const int e = d.point - 1;  // power of the first digit
    const QString digits = QString::fromStdString(d.digits);
    // Fixed form while it shows every digit within 15 places: 1E+15 and 1E-05 switch to the
    // exponent form, and so does 1/30 (16 places would be needed).
    const bool fixed = e < 15 && e > -5 && (e >= 0 || (-e - 1) + n <= 15);
    if (fixed) {
        if (e >= 0) {
            if (n <= e + 1) return sign + digits + QString(e + 1 - n, u'0');
            return sign + digits.left(e + 1) + decimalSymbol + digits.mid(e + 1);
        }
        return sign + QStringLiteral("0") + decimalSymbol + QString(-e - 1, u'0') + digits;
    }
    QString mantissa = digits.left(1);
    if (n > 1) mantissa += decimalSymbol + digits.mid(1);
    const QString expDigits = QString::number(std::abs(e)).rightJustified(2, u'0');
    return sign + mantissa + QStringLiteral("E") + (e < 0 ? u'-' : u'+') + expDigits;
}

QString FormatNumber(double value, const QString& format) {
    const LocaleSymbols s = CurrentLocaleSymbols();
    return FormatNumber(value, format, s.decimal.isEmpty() ? QStringLiteral(".") : s.decimal,
                        s.digitGrouping);
}

QString FormatNumber(double value, const QString& format, const QString& decimalSymbol,
                     const QString& groupingSymbol) {
    if (!std::isfinite(value)) return QStringLiteral("*");
    const QString pattern = ExpandNamedFormat(format);
    if (pattern.isEmpty() || pattern.compare(u"General Number", Qt::CaseInsensitive) == 0)
        return FormatGeneral(value, decimalSymbol);
    const PatternParts p = ParsePattern(pattern);
    double v = p.percent ? value * 100.0 : value;
    const bool negative = v < 0;
    Digits d = Decompose15(std::fabs(v));

    std::string whole, fraction;
    int exponentValue = 0;
    if (p.exponent) {
        // Round to the significant digits the mantissa shows, then place one whole digit.
        const int sig = std::max(1, p.minWhole) + p.maxFraction;
        if (!d.digits.empty()) {
            exponentValue = d.point - std::max(1, p.minWhole);
            Digits m = d;
            m.point = std::max(1, p.minWhole);
            RoundFixed(m, sig - m.point, whole, fraction);
            if (static_cast<int>(whole.size()) > m.point) {  // 9.995 -> 10.00: renormalise
                ++exponentValue;
                Digits again;
                again.digits = whole + fraction;
                while (!again.digits.empty() && again.digits.back() == '0') again.digits.pop_back();
                again.point = m.point;
                RoundFixed(again, sig - m.point, whole, fraction);
            }
        } else {
            fraction.assign(static_cast<size_t>(p.maxFraction), '0');
        }
    } else {
        RoundFixed(d, p.maxFraction, whole, fraction);
    }
    while (static_cast<int>(fraction.size()) > p.minFraction && !fraction.empty() &&
           fraction.back() == '0')
        fraction.pop_back();
    QString w = QString::fromStdString(whole);
    if (w.size() < p.minWhole) w = QString(p.minWhole - w.size(), u'0') + w;
    if (p.grouping) w = Group(w, groupingSymbol);

    const bool allZero = whole.find_first_not_of('0') == std::string::npos &&
                         fraction.find_first_not_of('0') == std::string::npos;
    QString out = (negative && !allZero) ? QStringLiteral("-") : QString();
    out += p.prefix + w;
    if (p.hasPoint) out += decimalSymbol + QString::fromStdString(fraction);
    if (p.exponent) {
        out += QStringLiteral("E");
        if (exponentValue < 0)
            out += u'-';
        else if (p.exponentPlus)
            out += u'+';
        out += QString::number(std::abs(exponentValue)).rightJustified(p.exponentDigits, u'0');
    }
    return out + p.suffix;
}

QString FormatShortDate(double serial) {
    return FormatShortDate(serial, CurrentLocaleSymbols().shortDateFormat);
}

QString FormatShortDate(double serial, const QString& dateFormat) {
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6) return QStringLiteral("*");
    const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serial)));
    return date.toString(dateFormat.isEmpty() ? QStringLiteral("yyyy-MM-dd") : dateFormat);
}

}  // namespace korvane::platform::runtime

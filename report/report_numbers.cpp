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

// The significant digits of a figure that is not whole: what the computations hold.
constexpr int32_t kFigureDigits = 12;
// Of an interval's texts told apart: the digits a double holds.
constexpr int32_t kIntervalDigits = 15;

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

// FormatStat with at most maxSignificant significant digits in a figure that is not whole (its
// whole part never rounded away); a figure that is not whole takes the decimals, up to that
// many digits, that show it is not.
QString figureText(double x, int32_t d, int32_t maxSignificant) {
    QString special;
    if (specialText(x, &special)) return special;
    if (std::isinf(x)) return QStringLiteral("*");
    if (d < 0) d = 0;
    if (d > 300) d = 300;
    if (x == 0.0) return QStringLiteral("0");
    // Significant digits: at least d (so small figures keep their meaning), at most
    // maxSignificant. The exponent form takes over below 0.001 and below 10^-d.
    const int significant = std::clamp(int(d), 1, int(maxSignificant));
    const double magnitude = std::fabs(x);
    if (magnitude < std::max(std::pow(10.0, -d), 1e-3)) {
        const int mantissaDecimals = std::max(2, significant - 1);
        return withDecimalSymbol(
            exactText(x, std::chars_format::scientific, mantissaDecimals).toUpper());
    }
    // Power of the leading digit, read from the text so that 9.9999996 rounding up to 10
    // keeps the decimals of 9.x: one digit more than needed, never one fewer.
    const QString lead = exactText(magnitude, std::chars_format::scientific, maxSignificant - 1);
    const int power = lead.mid(lead.indexOf(u'e') + 1).toInt();
    const int most = std::max(0, int(maxSignificant) - 1 - power);
    int decimals = std::max(0, std::min(std::max(int(d), significant - 1 - power), most));
    // No decimals asked for (d = 0) is a whole number asked for.
    const bool whole = d == 0 || x == std::trunc(x);
    QString fixed;
    for (;;) {
        fixed = exactText(x, std::chars_format::fixed, decimals);
        if (fixed.contains(u'.')) {
            while (fixed.endsWith(u'0')) fixed.chop(1);
            if (fixed.endsWith(u'.')) fixed.chop(1);
        }
        if (whole || fixed.contains(u'.') || decimals >= most) break;
        ++decimals;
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

// FormatStatIntervals, of the limits alone unless withEstimate: one step of decimals and
// digits for the estimate and every interval, the first that tells apart all they must.
IntervalsTexts intervalsTexts(bool withEstimate, double estimate,
                              const std::vector<std::pair<double, double>>& limits, int32_t d) {
    auto texts = [&](int32_t decimals, int32_t digits) {
        IntervalsTexts t;
        if (withEstimate) t.estimate = figureText(estimate, decimals, digits);
        for (const auto& [lower, upper] : limits)
            t.limits.emplace_back(figureText(lower, decimals, digits),
                                  figureText(upper, decimals, digits));
        return t;
    };
    // Texts alike of figures that differ; missing and unbounded figures take their own texts.
    auto alike = [](double a, double b, const QString& ta, const QString& tb) {
        return a != b && std::isfinite(a) && std::isfinite(b) && a != rt::MissingValue &&
               b != rt::MissingValue && a != -rt::MissingValue && b != -rt::MissingValue &&
               ta == tb;
    };
    auto merged = [&](const IntervalsTexts& t) {
        for (size_t k = 0; k < limits.size(); ++k) {
            const auto& [lower, upper] = limits[k];
            const auto& [tl, tu] = t.limits[k];
            if (alike(lower, upper, tl, tu)) return true;
            if (withEstimate &&
                (alike(estimate, lower, t.estimate, tl) || alike(estimate, upper, t.estimate, tu)))
                return true;
        }
        return false;
    };
    const int32_t first = std::clamp(d, kFigureDigits, kIntervalDigits);
    IntervalsTexts t = texts(d, first);
    // The fewest more decimals first, then the digits past those a figure alone prints, up to
    // those a double holds; beyond them the figures are neighbours no text tells apart.
    for (int32_t digits = first; digits <= kIntervalDigits && merged(t); ++digits)
        for (int32_t more = std::max(d, 0) + 1; more <= kIntervalDigits && merged(t); ++more)
            t = texts(more, digits);
    return t;
}

IntervalTexts intervalTexts(bool withEstimate, double estimate, double lower, double upper,
                            int32_t d) {
    IntervalsTexts t = intervalsTexts(withEstimate, estimate, {{lower, upper}}, d);
    return {std::move(t.estimate), std::move(t.limits[0].first), std::move(t.limits[0].second)};
}

}  // namespace

int32_t DecimalPlaces() { return decimalPlaces.load(); }
void SetDecimalPlaces(int32_t decimals) { decimalPlaces.store(decimals); }

// A caller that asks for more decimals than the setting allows (a calculator's full
// precision) takes up to those of a double.
QString FormatStat(double x, int32_t d) {
    return figureText(x, d, std::clamp(d, kFigureDigits, kIntervalDigits));
}

QString FormatStatDefault(double x) { return FormatStat(x, DecimalPlaces()); }

IntervalTexts FormatStatInterval(double estimate, double lower, double upper, int32_t d) {
    return intervalTexts(true, estimate, lower, upper, d);
}

IntervalTexts FormatStatIntervalDefault(double estimate, double lower, double upper) {
    return FormatStatInterval(estimate, lower, upper, DecimalPlaces());
}

IntervalsTexts FormatStatIntervals(double estimate,
                                   const std::vector<std::pair<double, double>>& limits,
                                   int32_t d) {
    return intervalsTexts(true, estimate, limits, d);
}

IntervalsTexts FormatStatIntervalsDefault(double estimate,
                                          const std::vector<std::pair<double, double>>& limits) {
    return FormatStatIntervals(estimate, limits, DecimalPlaces());
}

std::array<QString, 3> FormatStatIntervalArray(double estimate, double lower, double upper) {
    IntervalTexts t = FormatStatIntervalDefault(estimate, lower, upper);
    return {std::move(t.estimate), std::move(t.lower), std::move(t.upper)};
}

std::pair<QString, QString> FormatStatLimits(double lower, double upper, int32_t d) {
    const IntervalTexts t = intervalTexts(false, 0, lower, upper, d);
    return {t.lower, t.upper};
}

std::pair<QString, QString> FormatStatLimitsDefault(double lower, double upper) {
    return FormatStatLimits(lower, upper, DecimalPlaces());
}

QString FormatSignificant(double x, int32_t digits) {
    QString special;
    if (specialText(x, &special)) return special;
    if (std::isinf(x)) return QStringLiteral("*");
    if (x == 0.0) return QStringLiteral("0");
    digits = std::clamp(digits, 1, kFigureDigits);
    const double magnitude = std::fabs(x);
    // Below 1 FormatStat's texts already hold d significant digits; a figure whose whole part
    // holds more digits than wanted takes the E form rather than invented zeros.
    if (magnitude < 1) return figureText(x, digits, digits);
    const QString lead = exactText(magnitude, std::chars_format::scientific, digits - 1);
    const int power = lead.mid(lead.indexOf(u'e') + 1).toInt();
    if (power < digits) return figureText(x, digits - 1 - power, digits);
    return withDecimalSymbol(
        exactText(x, std::chars_format::scientific, std::max(2, digits - 1)).toUpper());
}

QString FormatSignificantDefault(double x) { return FormatSignificant(x, DecimalPlaces()); }

QString FormatStatOrGeneral(double x, int32_t d) {
    if (x == rt::MissingValue) return QStringLiteral("*");
    if (d < 7) return FormatStat(x, d);
    if (!std::isfinite(x) || x == std::trunc(x)) return rt::FormatGeneral(x);
    // A figure that is not whole: the general text of its first 12 significant digits, those
    // the computations hold, or of more where its whole part holds more (never rounded away).
    const QString lead = exactText(std::fabs(x), std::chars_format::scientific, kFigureDigits - 1);
    const int power = lead.mid(lead.indexOf(u'e') + 1).toInt();
    const QByteArray kept =
        exactText(x, std::chars_format::scientific, std::max(kFigureDigits, power + 1) - 1)
            .toLatin1();
    double rounded = x;
    std::from_chars(kept.constData(), kept.constData() + kept.size(), rounded);
    return rt::FormatGeneral(rounded);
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

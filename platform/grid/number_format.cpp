// Number format codes: sections, digit placeholders, grouping, percent, exponent and literals.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/grid/number_format.h"

#include <QStringList>
#include <cmath>

#include "platform/grid/date_cells.h"
#include "platform/runtime/number_format.h"

namespace korvane::platform::grid {

namespace {

// Splits on ";" outside quotes and escapes.
QStringList splitSections(const QString& code) {
    QStringList out;
    QString current;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < code.size()) {
            current += c;
            current += code[++i];
            continue;
        }
        if (!quoted && c == u';') {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

bool isPlaceholder(QChar c) { return c == u'0' || c == u'#' || c == u'?'; }

QString groupDigits(const QString& digits, QChar separator) {
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

QString formatSection(double value, const QString& section, QChar decimal, bool& general) {
    // Literals become plain text; placeholders stay in "pattern" with literal markers removed.
    QString prefix, suffix, pattern;
    bool seenNumber = false;
    bool quoted = false;
    QString pendingLiteral;
    int percent = 0;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                pendingLiteral += c;
            continue;
        }
        if (c == u'"') {
            quoted = true;
            continue;
        }
        if (c == u'[') {  // colour or condition: not shown
            const int close = int(section.indexOf(u']', i));
            if (close < 0) break;
            i = close;
            continue;
        }
        if (c == u'\\' && i + 1 < section.size()) {
            pendingLiteral += section[++i];
            continue;
        }
        if (c == u'_' && i + 1 < section.size()) {  // space the width of the next character
            pendingLiteral += u' ';
            ++i;
            continue;
        }
        if (c == u'*' && i + 1 < section.size()) {
            ++i;
            continue;
        }
        const bool numberChar = isPlaceholder(c) || ((c == u'.' || c == u',') && true) ||
                                ((c == u'E' || c == u'e') && i + 1 < section.size() &&
                                 (section[i + 1] == u'+' || section[i + 1] == u'-'));
        if (numberChar && (isPlaceholder(c) || seenNumber || c == u'.')) {
            if (!seenNumber) {
                prefix += pendingLiteral;
                seenNumber = true;
            } else {
                suffix += pendingLiteral;  // literal between digits goes after the number
            }
            pendingLiteral.clear();
            if (c == u'E' || c == u'e') {
                pattern += u'E';
                pattern += section[++i];
            } else {
                pattern += c;
            }
            continue;
        }
        if (c == u'%') ++percent;
        if (section.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            general = true;
            i += 6;
            if (!seenNumber) {
                prefix += pendingLiteral;
                pendingLiteral.clear();
                seenNumber = true;
            }
            continue;
        }
        pendingLiteral += c;
    }
    (seenNumber ? suffix : prefix) += pendingLiteral;
    for (int k = 0; k < percent; ++k) value *= 100;
    if (general || pattern.isEmpty()) {
        const QString body =
            pattern.isEmpty() && !general ? QString() : generalNumberText(value, decimal);
        return prefix + body + suffix;
    }

    const int ePos = int(pattern.indexOf(u'E'));
    QString mantissaPattern = ePos >= 0 ? pattern.left(ePos) : pattern;
    const QString expPattern = ePos >= 0 ? pattern.mid(ePos + 2) : QString();
    const bool expPlus = ePos >= 0 && pattern[ePos + 1] == u'+';
    // Trailing commas scale by thousands.
    while (mantissaPattern.endsWith(u',')) {
        mantissaPattern.chop(1);
        value /= 1000;
    }
    const int dot = int(mantissaPattern.indexOf(u'.'));
    const QString intPattern = dot >= 0 ? mantissaPattern.left(dot) : mantissaPattern;
    const QString fracPattern = dot >= 0 ? mantissaPattern.mid(dot + 1) : QString();
    const bool grouping = intPattern.contains(u',');
    int intMin = 0, decimals = 0, fracMin = 0;
    for (QChar c : intPattern)
        if (c == u'0') ++intMin;
    for (QChar c : fracPattern)
        if (isPlaceholder(c)) ++decimals;
    for (int i = 0; i < fracPattern.size(); ++i)
        if (fracPattern[i] == u'0') fracMin = i + 1;

    const bool negative = value < 0;
    double a = std::fabs(value);
    QString exponentText;
    if (ePos >= 0) {
        int intDigits = 0;
        for (QChar c : intPattern)
            if (isPlaceholder(c)) ++intDigits;
        intDigits = std::max(intDigits, 1);
        int exponent = 0;
        if (a != 0) {
            exponent = int(std::floor(std::log10(a))) - (intDigits - 1);
            double m = a / std::pow(10.0, exponent);
            // Rounding can carry the mantissa into one more digit: 9.99 with "0.0E+00" is 1.0E+01.
            const double rounded =
                std::round(m * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
            if (rounded >= std::pow(10.0, intDigits)) ++exponent;
            a = a / std::pow(10.0, exponent);
        }
        int expDigits = 0;
        for (QChar c : expPattern)
            if (c == u'0') ++expDigits;
        QString e =
            QString::number(std::abs(exponent)).rightJustified(std::max(expDigits, 1), u'0');
        exponentText =
            QStringLiteral("E") +
            (exponent < 0 ? QStringLiteral("-") : (expPlus ? QStringLiteral("+") : QString())) + e;
    }
    QString fixed = QString::number(a, 'f', decimals);
    QString intDigitsText = fixed, fracDigits;
    const int point = int(fixed.indexOf(u'.'));
    if (point >= 0) {
        intDigitsText = fixed.left(point);
        fracDigits = fixed.mid(point + 1);
    }
    while (fracDigits.size() > fracMin && fracDigits.endsWith(u'0')) fracDigits.chop(1);
    if (intDigitsText == u"0" && intMin == 0) intDigitsText.clear();
    while (intDigitsText.size() < intMin) intDigitsText.prepend(u'0');
    if (grouping) intDigitsText = groupDigits(intDigitsText, decimal == u',' ? u'.' : u',');
    QString body = intDigitsText;
    if (dot >= 0 && (!fracDigits.isEmpty() || fracPattern.isEmpty() || fracMin == 0)) {
        if (!fracDigits.isEmpty() || dot >= 0) body += decimal;
        body += fracDigits;
    }
    // A value that rounds to zero shows no minus sign.
    bool allZero = true;
    for (QChar c : intDigitsText + fracDigits)
        if (c.isDigit() && c != u'0') allZero = false;
    return (negative && !allZero ? QStringLiteral("-") : QString()) + prefix + body + exponentText +
           suffix;
}

}  // namespace

QString generalNumberText(double value, QChar decimalSeparator) {
    return runtime::FormatGeneral(value, QString(decimalSeparator));
}

QString formatNumber(double value, const QString& formatCode, QChar decimalSeparator) {
    if (formatCode.isEmpty() ||
        formatCode.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return generalNumberText(value, decimalSeparator);
    if (!std::isfinite(value)) return QStringLiteral("#NUM!");
    if (isDateFormat(formatCode)) return formatDateSerial(value, formatCode);
    const QStringList sections = splitSections(formatCode);
    QString section = sections[0];
    double shown = value;
    if (value < 0 && sections.size() >= 2) {
        section = sections[1];
        shown = -value;  // the negative section carries its own sign or brackets
    } else if (value == 0 && sections.size() >= 3) {
        section = sections[2];
    }
    bool general = false;
    return formatSection(shown, section, decimalSeparator, general);
}

}  // namespace korvane::platform::grid

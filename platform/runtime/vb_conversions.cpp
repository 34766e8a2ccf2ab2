// vb_conversions.cpp: whole-number rounding, regional number text, Val and text compares.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/vb_conversions.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "platform/runtime/locale_provider.h"
#include "platform/runtime/number_format.h"

namespace korvane::platform::runtime {

namespace {

// Half-to-even under the default rounding mode, whatever mode a caller left behind.
double RoundHalfEven(double v) {
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return r;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == QChar(0xA0); }

// "&H1F" / "&O17": a 16-bit value while the digits fit in 16 bits, else 32-bit, as the old
// runtime reads them ("&HFFFF" is -1).
std::optional<double> ParseRadix(const QString& digits, int radix) {
    if (digits.isEmpty()) return std::nullopt;
    bool ok = false;
    const qulonglong u = digits.toULongLong(&ok, radix);
    if (!ok || u > 0xFFFFFFFFull) return std::nullopt;
    if (u <= 0xFFFFull) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(u)));
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(u)));
}

// Locale-free reading of "[-+]digits[.digits][e[-+]digits]".
std::optional<double> ToDouble(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    if (*first == '+') ++first;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Tiny magnitudes underflow to zero; huge ones do not convert.
        const auto e = text.find('e');
        if (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') return 0.0;
        return std::nullopt;
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

}  // namespace

std::optional<int32_t> CLng(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = RoundHalfEven(value);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

std::optional<int16_t> CInt(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = RoundHalfEven(value);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> CLng(const QString& text) {
    const auto v = CDbl(text);
    return v ? CLng(*v) : std::nullopt;
}

std::optional<int16_t> CInt(const QString& text) {
    const auto v = CDbl(text);
    return v ? CInt(*v) : std::nullopt;
}

std::optional<double> CDbl(const QString& text) {
    const LocaleSymbols symbols = CurrentLocaleSymbols();
    const QString decimal = symbols.decimal.isEmpty() ? QStringLiteral(".") : symbols.decimal;
    QString grouping = symbols.digitGrouping;
    if (grouping == decimal) grouping.clear();

    QString t = text;
    qsizetype a = 0, b = t.size();
    while (a < b && IsBlank(t[a])) ++a;
    while (b > a && IsBlank(t[b - 1])) --b;
    t = t.mid(a, b - a);
    if (t.isEmpty()) return std::nullopt;
    if (t.startsWith(u"&H", Qt::CaseInsensitive)) return ParseRadix(t.mid(2), 16);
    if (t.startsWith(u"&O", Qt::CaseInsensitive)) return ParseRadix(t.mid(2), 8);

    std::string out;
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (t[i] == u'+' || t[i] == u'-') out.push_back(static_cast<char>(t[i++].unicode()));
    bool anyDigit = false;
    // Whole part, grouping symbols allowed between digits.
    while (i < n) {
        if (t[i].isDigit() && t[i].unicode() < 128) {
            out.push_back(static_cast<char>(t[i].unicode()));
            anyDigit = true;
            ++i;
        } else if (!grouping.isEmpty() && anyDigit && t.mid(i, grouping.size()) == grouping) {
            i += grouping.size();
        } else {
            break;
        }
    }
    if (i < n && t.mid(i, decimal.size()) == decimal) {
        out.push_back('.');
        i += decimal.size();
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            out.push_back(static_cast<char>(t[i++].unicode()));
            anyDigit = true;
        }
    }
    if (!anyDigit) return std::nullopt;
    if (i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        out.push_back('e');
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            out.push_back(static_cast<char>(t[i++].unicode()));
        bool expDigit = false;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            out.push_back(static_cast<char>(t[i++].unicode()));
            expDigit = true;
        }
        if (!expDigit) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    auto v = ToDouble(out);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

bool IsNumeric(const QString& text) { return CDbl(text).has_value(); }

std::optional<bool> CBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    const auto v = CDbl(t);
    if (!v) return std::nullopt;
    return *v != 0.0;
}

QString CStr(double value) { return FormatGeneral(value); }
QString CStr(int32_t value) { return QString::number(value); }
QString CStr(int64_t value) { return QString::number(value); }
QString CStr(int16_t value) { return QString::number(value); }
QString CStr(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

double Val(const QString& text) {
    // Blanks, tabs and line feeds do not end the number; drop them first.
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') t += c;
    if (t.startsWith(u"&H", Qt::CaseInsensitive) || t.startsWith(u"&O", Qt::CaseInsensitive)) {
        const int radix = (t[1] == u'H' || t[1] == u'h') ? 16 : 8;
        qsizetype j = 2;
        while (j < t.size()) {
            const char32_t c = t[j].toLower().unicode();
            const bool ok = radix == 16 ? ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))
                                        : (c >= '0' && c <= '7');
            if (!ok) break;
            ++j;
        }
        return ParseRadix(t.mid(2, j - 2), radix).value_or(0.0);
    }
    std::string out;
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto digit = [&](qsizetype k) {
        return k < n && t[k].unicode() >= '0' && t[k].unicode() <= '9';
    };
    if (i < n && (t[i] == u'+' || t[i] == u'-')) out.push_back(static_cast<char>(t[i++].unicode()));
    bool any = false;
    while (digit(i)) {
        out.push_back(static_cast<char>(t[i++].unicode()));
        any = true;
    }
    if (i < n && t[i] == u'.') {
        ++i;
        out.push_back('.');
        while (digit(i)) {
            out.push_back(static_cast<char>(t[i++].unicode()));
            any = true;
        }
    }
    if (!any) return 0.0;
    if (i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
        qsizetype k = i + 1;
        std::string exp = "e";
        if (k < n && (t[k] == u'+' || t[k] == u'-'))
            exp.push_back(static_cast<char>(t[k++].unicode()));
        if (digit(k)) {
            while (digit(k)) exp.push_back(static_cast<char>(t[k++].unicode()));
            out += exp;
        }
    }
    if (out == "-." || out == "+." || out == ".") return 0.0;
    const auto v = ToDouble(out);
    if (!v) return 0.0;
    return *v;
}

int TextCompare(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool TextEquals(const QString& a, const QString& b) { return TextCompare(a, b) == 0; }

int TextFind(const QString& haystack, const QString& needle, int from) {
    return static_cast<int>(haystack.indexOf(needle, from, Qt::CaseInsensitive));
}

}  // namespace korvane::platform::runtime

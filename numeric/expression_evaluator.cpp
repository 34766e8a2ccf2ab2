// expression_evaluator.cpp: the formula language: constants, parentheses, functions,
// factorials, arithmetic, comparisons and logic, each applied by rewriting the text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/expression_evaluator.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "numeric/computation_hooks.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/program_state.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::numeric {

namespace rt = korvane::platform::runtime;

namespace {

constexpr double kHalfPi = 1.5707963267948966;
const QString kDigits = QStringLiteral("1234567890");

// Working state of one evaluation; inner groups are evaluated completely before the outer
// level uses it again, so one instance serves the recursion.
struct EvaluatorState {
    QString ds = QStringLiteral(".");
    EvaluatorParameters params;
    bool error = false;
    QString leftPart;
    QString rest;
    double left = 0;
    double right = 0;
};

EvaluatorState g;

// The result "LR" recalls.
struct ResultMemory {
    double lastResult = 0;
    QString faultText;  // why the last evaluation failed
};

ResultMemory& resultMemory() {
    static ResultMemory m;
    return m;
}

// The numeric layer's reset also forgets the last result.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&ResetState);

bool Fault(double v) { return !std::isfinite(v); }

bool IsNumberChar(QChar c) { return kDigits.contains(c) || QString(c) == g.ds; }
bool IsSign(QChar c) { return c == u'-' || c == u'+'; }

QString Text(double v) {
    if (Fault(v)) {
        g.error = true;
        return QStringLiteral("0");
    }
    if (g.params.fullPrecision) {
        QString t = QString::number(v, 'g', QLocale::FloatingPointShortest).toUpper();
        if (g.ds != QStringLiteral(".")) t.replace(u'.', g.ds);
        return t;
    }
    return rt::FormatGeneral(v, g.ds);
}

// Every operator of arithmetic needs an operand on either side: "2+*3", "*5", "5*" and "5-"
// are malformed. A sign may follow an operator ("2*-3"). Quoted texts are not looked into.
bool OperatorsHaveOperands(const QString& formula) {
    QString t = formula;
    t.replace(QStringLiteral("**"), QStringLiteral("^"));
    const QString binary = QStringLiteral("*/\\^");
    bool quoted = false;
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t.at(i);
        if (c == u'"') quoted = !quoted;
        if (quoted || c == u'"') continue;
        const bool isBinary = binary.contains(c);
        if (!isBinary && !IsSign(c)) continue;
        const QChar next = i + 1 < n ? t.at(i + 1) : QChar();
        if (next.isNull() || binary.contains(next) || next == u')') return false;
        if (!isBinary) continue;
        const QChar prev = i > 0 ? t.at(i - 1) : QChar();
        if (prev.isNull() || binary.contains(prev) || IsSign(prev) || prev == u'(') return false;
    }
    return true;
}

double Val(const QString& text) {
    QString t = text;
    if (g.ds != QStringLiteral(".")) t.replace(g.ds, QStringLiteral("."));
    std::string s;
    int i = 0;
    const int n = static_cast<int>(t.size());
    auto digits = [&] {
        bool any = false;
        while (i < n && t.at(i).isDigit() && t.at(i).unicode() < 128) {
            s += static_cast<char>(t.at(i).unicode());
            ++i;
            any = true;
        }
        return any;
    };
    if (i < n && IsSign(t.at(i))) s += static_cast<char>(t.at(i++).unicode());
    bool mantissa = digits();
    if (i < n && t.at(i) == u'.') {
        s += '.';
        ++i;
        mantissa = digits() || mantissa;
    }
    if (!mantissa) return 0;
    if (i < n && (t.at(i) == u'E' || t.at(i) == u'D' || t.at(i) == u'e' || t.at(i) == u'd')) {
        std::string e = "e";
        int j = i + 1;
        if (j < n && IsSign(t.at(j))) e += static_cast<char>(t.at(j++).unicode());
        std::string d;
        while (j < n && t.at(j).isDigit() && t.at(j).unicode() < 128)
            d += static_cast<char>(t.at(j++).unicode());
        if (!d.empty()) s += e + d;
    }
    return std::strtod(s.c_str(), nullptr);
}

bool ReadsWhole(const QString& s) {
    const QString d = QRegularExpression::escape(g.ds);
    const QRegularExpression re(
        QStringLiteral("^[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([ED][+-]?[0-9]+)?$").arg(d));
    return re.match(s).hasMatch();
}

bool IsOneNumber(const QString& s) {
    const QString n = Text(Val(s));
    return s == n || s == QStringLiteral("+") + n;
}

// Reads the number ending just before the operator at 1-based position p.
void ScanLeftOperand(const QString& t, int p) {
    QString set = kDigits + g.ds + QStringLiteral("-+DE");
    int k = p;
    bool signTaken = false;
    int start = 1;
    while (true) {
        k = k - 1;
        if (k < 1) {
            start = 1;
            break;
        }
        const int i = static_cast<int>(set.indexOf(t.at(k - 1)));
        const int kind = i < 0 ? 0 : i + 1;
        if (kind == 0) {
            start = k + 1;
            break;
        }
        if ((kind == 12 || kind == 13) && !signTaken && k > 1) {
            if (IsNumberChar(t.at(k - 2))) {
                start = k + 1;
                break;
            }
            signTaken = true;
        } else if (kind == 14 || kind == 15) {
            if (k > 1 && !IsNumberChar(t.at(k - 2)) && !IsSign(t.at(k - 2))) {
                start = k + 1;
                break;
            }
            signTaken = false;
            set = kDigits + g.ds + QStringLiteral("-+");
        } else if (kind == 12 || kind == 13) {
            start = signTaken ? k + 1 : k;
            break;
        }
        if (k == 1) {
            start = 1;
            break;
        }
    }
    g.leftPart = t.left(start - 1);
    g.left = Val(t.mid(start - 1, p - start));
}

// Reads the number starting just after the operator at 1-based position p.
void ScanRightOperand(const QString& t, int p) {
    const QString rest = t.mid(p);
    const double v = Val(rest);
    g.right = v;
    if (!Fault(v) && rt::FormatGeneral(v, g.ds) == rest) {
        g.rest.clear();
        return;
    }
    bool decimalSeen = false, exponentSeen = false, lastWasExponent = false;
    int i = 0;
    const int n = static_cast<int>(rest.size());
    for (; i < n; ++i) {
        const QChar c = rest.at(i);
        if (i == 0 && IsSign(c)) {
            if ((c == u'+' && v > 0) || (c == u'-' && v < 0)) continue;
            break;
        }
        if (kDigits.contains(c)) {
            lastWasExponent = false;
            continue;
        }
        if (QString(c) == g.ds && !decimalSeen) {
            decimalSeen = true;
            lastWasExponent = false;
            continue;
        }
        if ((c == u'D' || c == u'E') && !exponentSeen) {
            exponentSeen = true;
            lastWasExponent = true;
            continue;
        }
        if (IsSign(c) && lastWasExponent) {
            lastWasExponent = false;
            continue;
        }
        break;
    }
    g.rest = rest.mid(i);
}

// Writes the result in place of the operation; true when the text is now that one number.
bool Splice(QString& t, double result) {
    const QString r = Text(result);
    t = g.leftPart + r + g.rest;
    if (rt::TextEquals(t, r)) {
        g.leftPart.clear();
        g.rest.clear();
        g.left = g.right = 0;
        return true;
    }
    return false;
}

std::optional<std::int32_t> Round32(double v) { return rt::CLng(v); }

int Pos(const QString& t, const QString& what, int from = 0) {
    const auto i = t.indexOf(what, from);
    return i < 0 ? 0 : static_cast<int>(i) + 1;
}

// Puts an operation's value in place; false when the scan stops: on a fault, an error, or
// when the text is down to one number (finished).
bool SpliceResult(QString& t, double v, bool& finished) {
    if (Fault(v)) {
        g.error = true;
        return false;
    }
    if (Splice(t, v)) {
        finished = true;
        return false;
    }
    return !g.error;
}

void ApplyArithmeticOperators(QString& t, bool& finished) {
    finished = false;
    // Powers, left to right.
    while (t.contains(u'^')) {
        const int p = Pos(t, QStringLiteral("^"));
        if (p == 1) {
            g.error = true;
            return;
        }
        ScanLeftOperand(t, p);
        ScanRightOperand(t, p);
        const double l = g.left, r = g.right;
        if ((l < 0 && r != std::trunc(r)) || (l == 0 && r < 0)) {
            g.error = true;
            return;
        }
        const double v = std::pow(l, r);
        if (!SpliceResult(t, v, finished)) return;
    }
    // Multiplicative operators, leftmost first.
    const QString ops[] = {QStringLiteral("*"), QStringLiteral("/"), QStringLiteral("\\"),
                           QStringLiteral("MOD")};
    while (true) {
        const int len = static_cast<int>(t.size());
        int p = len, which = -1;
        for (int o = 0; o < 4; ++o) {
            int q = Pos(t, ops[o]);
            if (q == 0) q = len;
            if (q < p) {
                p = q;
                which = o;
            }
        }
        if (p == len || which < 0) break;
        if (p == 1) {
            g.error = true;
            return;
        }
        ScanLeftOperand(t, p);
        ScanRightOperand(t, which == 3 ? p + 2 : p);
        const double l = g.left, r = g.right;
        double v = 0;
        if (which == 0) {
            v = l * r;
        } else if (which == 1) {
            if (r == 0) {
                g.error = true;
                return;
            }
            v = l / r;
        } else if (which == 2) {
            const auto a = Round32(l), b = Round32(r);
            if (r == 0 || !a || !b || *b == 0 || (*a == INT32_MIN && *b == -1)) {
                g.error = true;
                return;
            }
            v = static_cast<double>(*a / *b);
        } else {
            if (r == 0) {
                g.error = true;
                return;
            }
            v = l - std::trunc(l / r) * r;
            if (std::fabs(v) < 1E15) v = std::nearbyint(v * 1E14) / 1E14;
        }
        if (!SpliceResult(t, v, finished)) return;
    }
    // Additive operators, leftmost first.
    const QString copy = t;
    const QString plusSigns = QStringLiteral("DE=/\\^*><-");
    const QString minusSigns = QStringLiteral("TRDE=/\\^*><+");
    while (true) {
        const int len = static_cast<int>(t.size());
        int pPlus = len;
        for (int i = 2; i <= len; ++i)
            if (t.at(i - 1) == u'+' && !plusSigns.contains(t.at(i - 2))) {
                pPlus = i;
                break;
            }
        int from = 1;
        if (len > 0 && t.at(0) == u'-') {
            if (Text(Val(t)).size() == t.size()) {
                finished = true;
                return;
            }
            from = 2;
        }
        int pMinus = len;
        for (int i = from; i <= len; ++i)
            if (t.at(i - 1) == u'-' && (i == 1 || !minusSigns.contains(t.at(i - 2)))) {
                pMinus = i;
                break;
            }
        const int p = std::min(pPlus, pMinus);
        if (p >= len) return;
        ScanLeftOperand(t, p);
        ScanRightOperand(t, p);
        const double v = p == pPlus ? g.left + g.right : g.left - g.right;
        if (!SpliceResult(t, v, finished)) return;
        if (t == copy) {
            g.error = true;
            return;
        }
    }
}

void ApplyComparisonsAndLogic(QString& t, bool& finished) {
    finished = false;
    const QString ops[] = {QStringLiteral("<>"), QStringLiteral("><"), QStringLiteral("<="),
                           QStringLiteral("=<"), QStringLiteral(">="), QStringLiteral("=>"),
                           QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">")};
    while (true) {
        int p = 0, which = -1;
        for (int o = 0; o < 9; ++o) {
            const int q = Pos(t, ops[o]);
            if (q > 0 && (p == 0 || q < p)) {
                p = q;
                which = o;
            }
        }
        if (t.isEmpty()) {
            g.error = true;
            return;
        }
        if (which < 0 || p == 1 || p == t.size()) {
            for (const QString& word : {QStringLiteral("AND"), QStringLiteral("OR")}) {
                while (t.contains(word)) {
                    const int q = Pos(t, word);
                    ScanLeftOperand(t, q);
                    ScanRightOperand(t, q + static_cast<int>(word.size()) - 1);
                    const auto a = Round32(g.left), b = Round32(g.right);
                    if (!a || !b) {
                        g.error = true;
                        return;
                    }
                    const std::int32_t r = word == QStringLiteral("AND") ? (*a & *b) : (*a | *b);
                    Splice(t, static_cast<double>(r));
                }
            }
            return;
        }
        const int last = p + (which < 6 ? 1 : 0);
        int cmp = 0;  // sign of left - right
        if (p > 1 && t.at(p - 2) == u'"') {
            const int close = p - 1;
            const auto open = t.lastIndexOf(u'"', close - 2);
            if (close < 2 || open < 0 || last >= t.size() || t.at(last) != u'"') {
                g.error = true;
                return;
            }
            const auto rightClose = t.indexOf(u'"', last + 1);
            if (rightClose < 0) {
                g.error = true;
                return;
            }
            const QString ls = t.mid(open + 1, close - 1 - (open + 1));
            const QString rs = t.mid(last + 1, rightClose - (last + 1));
            g.leftPart = t.left(open);
            g.rest = t.mid(rightClose + 1);
            const int c = rt::TextCompare(ls, rs);
            cmp = c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else {
            ScanLeftOperand(t, p);
            ScanRightOperand(t, last);
            cmp = g.left < g.right ? -1 : (g.left > g.right ? 1 : 0);
        }
        bool holds = false;
        switch (which) {
            case 0:
            case 1:
                holds = cmp != 0;
                break;
            case 2:
            case 3:
                holds = cmp <= 0;
                break;
            case 4:
            case 5:
                holds = cmp >= 0;
                break;
            case 6:
                holds = cmp == 0;
                break;
            case 7:
                holds = cmp < 0;
                break;
            default:
                holds = cmp > 0;
                break;
        }
        if (!SpliceResult(t, holds ? -1 : 0, finished)) return;
    }
}

// Beyond |x| = 20, e^-|x| is below eps of e^|x|: sech and csch are 2 e^-|x| exactly, which
// holds where cosh and sinh themselves overflow (sech(720) = 2.9E-313).
constexpr double kOneExponential = 20;

double Sech(double x) {
    const double a = std::fabs(x);
    return a > kOneExponential ? 2 * std::exp(-a) : 1 / std::cosh(a);
}

double Csch(double x) {
    const double a = std::fabs(x);
    return std::copysign(a > kOneExponential ? 2 * std::exp(-a) : 1 / std::sinh(a), x);
}

// Below 1E-8, x^2/4 is below eps: asech(x) = log(2/x) and acsch(x) = log(2/|x|) with the sign of
// x, taken so for the 1/x that would overflow.
constexpr double kTinyInverse = 1e-8;
constexpr double kLn2 = 0.693147180559945309417232121458;

// asech(x) = log((1 + sqrt(1 - x^2)) / x) for 0 < x <= 1, as log1p of ((1 - x) + r) / x with
// r = sqrt((1 - x)(1 + x)): near 1 both 1 - x and the log1p keep the digits of the small result.
double InverseSech(double x) {
    if (x < kTinyInverse) return kLn2 - std::log(x);
    const double r = std::sqrt((1 - x) * (1 + x));
    return std::log1p(((1 - x) + r) / x);
}

double InverseCsch(double x) {
    const double a = std::fabs(x);
    return std::copysign(a < kTinyInverse ? kLn2 - std::log(a) : std::asinh(1 / a), x);
}

struct FunctionResult {
    bool fails = false;
    double value = 0;
};

FunctionResult Compute(int no, double x) {
    const double L = g.params.expLimit;
    auto fail = [] { return FunctionResult{true, 0}; };
    auto ok = [](double v) { return FunctionResult{false, v}; };
    switch (no) {
        // The inverse hyperbolic functions by forms that keep their digits near 0 and for
        // large arguments of either sign: log(x + sqrt(x^2 + 1)) is 0 at -1E8 and loses the
        // digits of a small x to the 1 it adds.
        case 1:
            return ok(std::asinh(x));
        case 2:
            return x < 1 ? fail() : ok(std::acosh(x));
        case 3:
            return std::fabs(x) >= 1 ? fail() : ok(std::atanh(x));
        case 4:
            return (x <= 0 || x > 1) ? fail() : ok(InverseSech(x));
        case 5:
            return x == 0 ? fail() : ok(InverseCsch(x));
        case 6:
            // acoth(x) = atanh(1/x) = log1p(2 / (|x| - 1)) / 2 with the sign of x; |x| - 1 is
            // exact near 1 and 2 / (|x| - 1) keeps the digits of a large x.
            return std::fabs(x) <= 1 ? fail()
                                     : ok(std::copysign(std::log1p(2 / (std::fabs(x) - 1)) / 2, x));
        case 7:
            return std::fabs(x) > 1 ? fail() : ok(std::asin(x));
        case 8:
            return (x < -1 || x >= 1) ? fail() : ok(ComputeArcCosine(x));
        case 9:
            return ok(std::atan(x));
        case 10:
            return std::fabs(x) < 1 ? fail() : ok(std::acos(1 / x));
        case 11:
            return std::fabs(x) < 1 ? fail() : ok(std::asin(1 / x));
        case 12:
            return ok(kHalfPi - std::atan(x));
        case 13:
            return ok(std::sinh(x));
        case 14:
            return ok(std::tanh(x));
        case 15:
            return ok(Sech(x));
        case 16:
            return x == 0 ? fail() : ok(Csch(x));
        case 17:
            return x == 0 ? fail() : ok(1 / std::tanh(x));
        case 18:
            return x <= 0 ? fail() : ok(std::log(x) / std::log(10.0));
        case 19:
            return x > L / std::log(10.0) ? fail() : ok(std::exp(x * std::log(10.0)));
        case 20: {
            const double v = LogFactorial(x);
            return v == rt::MissingValue ? fail() : ok(v);
        }
        case 21:
            return ok(1 / std::cos(x));
        case 22:
            return x == 0 ? fail() : ok(1 / std::sin(x));
        case 23:
            return x == 0 ? fail() : ok(1 / std::tan(x));
        case 24:
            return ok(std::sin(x));
        case 25:
            return ok(std::cos(x));
        case 26:
            return ok(std::tan(x));
        case 27: {
            // exp of the negative magnitude only: exp(1000) would overflow to inf / inf.
            const double e = std::exp(-std::fabs(x));
            const double r = x >= 0 ? 1 / (1 + e) : e / (1 + e);
            if (r <= g.params.alogitLow) return ok(0);
            if (r >= 1 - g.params.alogitLow) return ok(1);
            return ok(r);
        }
        case 28:
            return x > L ? fail() : ok(std::exp(x));
        case 29:
            return x < 0 ? fail() : ok(std::sqrt(x));
        case 30:
            return ok(std::fabs(x));
        case 31: {
            const auto i = Round32(x);
            return i ? ok(static_cast<double>(~*i)) : fail();
        }
        case 32:
            return ok(lib::ALNORM(&x));
        case 33:
            return ok(NormalTailP(x));
        case 34: {
            // The upper-tail quantile from the smaller tail: 1 - x would lose the digits of a
            // small x (and all of them below 1E-16).
            if (!(x > 0 && x < 1)) return fail();
            std::int32_t fault = 0;
            const double tail = x < 0.5 ? x : 1 - x;
            const double z = lib::GAUINV(&tail, &fault);
            return fault != 0 ? fail() : ok(x < 0.5 ? -z : z);
        }
        case 35:
            return ok(x * 0.0174532925199433);
        case 36:
            return ok(x * 57.2957795130824);
        case 37:
            // LOGIT(0) and LOGIT(1) are infinite: an error, as LN(0) is.
            if (!(x > 0 && x < 1)) return fail();
            return ok(std::log(x / (1 - x)));
        case 38:
        case 39:
            return x <= 0 ? fail() : ok(std::log(x));
        case 40: {
            const auto i = Round32(x);
            return i ? ok(static_cast<double>(*i)) : fail();
        }
        case 41:
            return ok(std::floor(x));
        case 42:
        case 43:
            return ok(std::trunc(x));
        default:
            return x < 0 ? fail() : ok(std::sqrt(x));
    }
}

const char* const kFunctionNames[] = {
    "ARCSINH", "ARCCOSH", "ARCTANH", "ARCSECH", "ARCCSCH", "ARCCOTH", "ARCSIN", "ARCCOS", "ARCTAN",
    "ARCSEC",  "ARCCSC",  "ARCCOT",  "SINH",    "TANH",    "SECH",    "CSCH",   "COTH",   "CLOG",
    "CEXP",    "LOG!",    "SEC",     "CSC",     "COT",     "SIN",     "COS",    "TAN",    "ALOGIT",
    "EXP",     "SQRT",    "ABS",     "NOT",     "LZ",      "UZ",      "IZ",     "DEG",    "RAD",
    "LOGIT",   "LOG",     "LN",      "CINT",    "INT",     "TRUNC",   "FIX",    "SQR"};

void ApplyFunction(QString& t) {
    for (int no = 1; no <= 44; ++no) {
        const QString name = QString::fromLatin1(kFunctionNames[no - 1]);
        while (t.contains(name, Qt::CaseInsensitive)) {
            const int q = static_cast<int>(t.indexOf(name, 0, Qt::CaseInsensitive)) + 1;
            const QString leftPart = t.left(q - 1);
            ScanRightOperand(t, q + static_cast<int>(name.size()) - 1);
            const FunctionResult r = Compute(no, g.right);
            if (r.fails || Fault(r.value)) {
                g.error = true;
                return;
            }
            t = leftPart + Text(r.value) + g.rest;
            if (g.error) return;
        }
    }
}

void ApplyFactorials(QString& t) {
    while (t.contains(u'!')) {
        const int p = static_cast<int>(t.indexOf(u'!'));  // 0-based
        const QString rest = t.mid(p + 1);
        int s = p;
        while (s > 0 && IsNumberChar(t.at(s - 1))) --s;
        if (s == p) {
            g.error = true;
            return;
        }
        const double f = FactorialValue(Val(t.mid(s, p - s)));
        if (f == rt::MissingValue) {
            g.error = true;
            return;
        }
        t = t.left(s) + Text(f) + rest;
        if (g.error) return;
    }
}

// "**" is a second power operator. A "--" stays when its number is raised to a power, so
// that '1-(-2)^2' keeps the sign with the base and gives -3 rather than 1+2^2.
void CollapseSignPairs(QString& t) {
    t.replace(QStringLiteral("++"), QStringLiteral("+"));
    t.replace(QStringLiteral("**"), QStringLiteral("^"));
    t.replace(QStringLiteral("-+"), QStringLiteral("-"));
    QString out;
    const int n = static_cast<int>(t.size());
    for (int i = 0; i < n; ++i) {
        if (i + 1 < n && t.at(i) == u'-' && t.at(i + 1) == u'-') {
            int j = i + 2;
            while (j < n && IsNumberChar(t.at(j))) ++j;
            const int mantissaEnd = j;
            if (j < n && (t.at(j) == u'E' || t.at(j) == u'D')) {
                int e = j + 1;
                if (e < n && IsSign(t.at(e))) ++e;
                const int digitsStart = e;
                while (e < n && kDigits.contains(t.at(e))) ++e;
                if (e > digitsStart) j = e;
            }
            if (mantissaEnd > i + 2 && j < n && t.at(j) == u'^') {
                out += QStringLiteral("--");
            } else {
                out += u'+';
            }
            ++i;
        } else {
            out += t.at(i);
        }
    }
    t = out;
}

bool CheckEvaluationStop(QString& t, bool& finished) {
    if (finished || g.error) {
        if (g.error) t.prepend(u'%');
        finished = true;
        return true;
    }
    return false;
}

// Position (1-based within text) of the bracket closing the one at start, 0 when none.
int FindMatchingBracket(const QString& t, int start) {
    if (start >= t.size() || start < 1) return 0;
    const QChar open = t.at(start - 1);
    QChar close;
    if (open == u'(')
        close = u')';
    else if (open == u'{')
        close = u'}';
    else if (open == u'[')
        close = u']';
    else
        return 0;
    int count = 0;
    for (int i = start; i <= t.size(); ++i) {
        if (t.at(i - 1) == open)
            ++count;
        else if (t.at(i - 1) == close)
            --count;
        if (count == 0) return i;
    }
    return 0;
}

// Deepest level of "(" groups; ResolveParentheses recurses once per level.
int NestingDepth(const QString& t) {
    int depth = 0, deepest = 0;
    for (const QChar c : t) {
        if (c == u'(')
            deepest = std::max(deepest, ++depth);
        else if (c == u')' && depth > 0)
            --depth;
    }
    return deepest;
}

void ResolveParentheses(QString& t) {
    bool finished = false;
    if (t.count(u'(') != t.count(u')')) g.error = true;
    if (t.startsWith(u'%')) g.error = true;
    if (CheckEvaluationStop(t, finished)) return;
    int from = 0;
    while (true) {
        const auto open = t.indexOf(u'(', from);
        if (open < 0) break;
        const int close = FindMatchingBracket(t.mid(open), 1);
        if (close == 0) {
            g.error = true;
            CheckEvaluationStop(t, finished);
            return;
        }
        QString inner = t.mid(open + 1, close - 2);
        const double v = Val(inner);
        const QString vText = Text(v);
        double value = v;
        if (inner != vText && inner != QStringLiteral("+") + vText) {
            ResolveParentheses(inner);
            value = Val(inner);
            if (inner.startsWith(u'%')) g.error = true;
        }
        const QString replacement = Text(value);
        const bool negativeFactorial =
            value < 0 && open + close < t.size() && t.at(open + close) == u'!';
        t = t.left(open) + replacement + t.mid(open + close);
        // A factorial of a negative group has no value.
        if (negativeFactorial) g.error = true;
        if (CheckEvaluationStop(t, finished)) return;
        from = static_cast<int>(open) + 1;
    }
    if (IsOneNumber(t)) return;
    ApplyFunction(t);
    if (CheckEvaluationStop(t, finished)) return;
    ApplyFactorials(t);
    if (CheckEvaluationStop(t, finished)) return;
    CollapseSignPairs(t);
    ApplyArithmeticOperators(t, finished);
    if (CheckEvaluationStop(t, finished)) return;
    ApplyComparisonsAndLogic(t, finished);
    CheckEvaluationStop(t, finished);
}

}  // namespace

EvaluatorParameters MainProgramParameters() { return {}; }

EvaluatorParameters CalculatorParameters() {
    EvaluatorParameters p;
    p.expLimit = 709.782712438161;
    p.alogitLow = 1.11048E-16;
    return p;
}

QString EvaluationFaultText() { return resultMemory().faultText; }

double LastResult() { return resultMemory().lastResult; }
void ResetLastResult() { resultMemory().lastResult = 0; }

QString NumberText(double value) {
    g.ds = rt::DecimalSymbol();
    return rt::FormatGeneral(value, g.ds);
}

double LocaleVal(const QString& text) {
    g.ds = rt::DecimalSymbol();
    return Val(text);
}

double FactorialValue(double x) {
    if (x < 0) return rt::MissingValue;
    if (x == 0) return 1;
    if (x <= 50 && x == std::trunc(x)) {
        double f = 1;
        for (double k = x; k >= 1; k -= 1) f *= k;
        return f;
    }
    const double a = x + 1;
    const double lg = lib::ALOGAM(&a);
    if (x > 50 && lg > g.params.expLimit) return rt::MissingValue;
    return std::exp(lg);
}

// A negative argument has no factorial; it fails rather than writing MissingValue into the
// formula as a number.
double LogFactorial(double x) {
    if (x < 0) return rt::MissingValue;
    const double a = x + 1;
    return lib::ALOGAM(&a);
}

double ComputeArcCosine(double x) {
    if (x >= 1) return 0;
    if (x <= -1) return 2 * kHalfPi;
    return 2 * std::atan(1.0) - std::atan(x / std::sqrt(1 - x * x));
}

bool IsFreeOfDigitGrouping(const QString& text) {
    if (text.isEmpty()) return false;
    const QString grouping = rt::GetDigitGroupingSymbol();
    return grouping.isEmpty() || !text.contains(grouping);
}

bool IsFormulaName(const QString& word) {
    for (const char* name : kFunctionNames)
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    for (const char* name : {"AND", "OR", "MOD", "PI", "EE", "LR"})
        if (word.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
    return false;
}

double EvaluateExpression(const QString& text) {
    return EvaluateExpression(text, MainProgramParameters());
}

double EvaluateExpression(const QString& text, const EvaluatorParameters& parameters) {
    g = EvaluatorState{};
    g.ds = rt::DecimalSymbol();
    g.params = parameters;
    g.error = false;
    QString s = text;
    s.remove(u' ');
    s = s.toUpper();
    if (s.startsWith(u'=') && s.size() > 1) s.remove(0, 1);
    s.replace(QStringLiteral("PI"),
              QStringLiteral("3") + g.ds + QStringLiteral("14159265358979323846D00"));
    s.replace(QStringLiteral("EE"),
              QStringLiteral("2") + g.ds + QStringLiteral("71828182845904523536D00"));
    s.replace(QStringLiteral("LR"), rt::FormatGeneral(resultMemory().lastResult, g.ds));
    resultMemory().faultText.clear();
    if (NestingDepth(s) > kMaxExpressionDepth) {
        resultMemory().faultText =
            QStringLiteral(" Expression nested too deeply, use fewer parentheses");
        return rt::MissingValue;
    }
    if (!OperatorsHaveOperands(s)) return rt::MissingValue;
    ResolveParentheses(s);
    if (g.error) return rt::MissingValue;
    double v = ReadsWhole(s) ? Val(s) : rt::MissingValue;
    if (!std::isfinite(v)) v = rt::MissingValue;
    resultMemory().lastResult = v;
    return v;
}

}  // namespace korvane::numeric

// expression_column_computation.cpp: expression columns and recurrence series.
//
// Computes: f(V1, .., V9) for each row, and x(1) = start, x(k + 1) = f(x(k)).
// Method: each value enters the formula text as its shortest round-trip decimal in
//   parentheses and the text goes to EvaluateExpression, so no digit is lost from one step of
//   a recurrence to the next.
// Special cases: a missing value in any column makes the row missing; results beyond the
//   double range are missing, subnormal ones 0.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/expression_column_computation.h"

#include <QLocale>
#include <cmath>

#include "numeric/expression_evaluator.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"

namespace korvane::worksheet::tools {

using platform::runtime::MissingValue;

namespace {

// Evaluates formulas by text substitution: each variable is replaced by the decimal text of its
// value and the finished text goes to the evaluator. SubstituteToken is the common step behind the
// column, series and rule functions, and UsesToken relies on it to detect a name. UnknownRuleWord
// only scans the text, so a rule can be checked before it is run. Row vectors start at index 1,
// with slot 0 as an unused filler. This character test decides where a name begins and ends.
bool IsNameCharacter(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

}  // namespace

// Infinity fails the magnitude test; NaN needs its own test because its comparisons are false.
// Negative zero comes back as plain 0.
double ClampToDoubleRange(double value) {
    const double magnitude = std::fabs(value);
    if (std::isnan(value) || magnitude > 1.79769313486231E+308) return MissingValue;
    if (magnitude < 2.2250738585072E-308) return 0;
    return value;
}

QString ExactValueText(double value) {
    QString digits = QString::number(value, 'g', QLocale::FloatingPointShortest).toUpper();
    const QString decimal = platform::runtime::DecimalSymbol();
    // QString::number writes a period in every locale. Where the decimal symbol is a comma, -2.5
    // becomes "(-2,5)".
    if (!decimal.isEmpty() && decimal != QStringLiteral(".")) digits.replace(u'.', decimal.at(0));
    return u'(' + digits + u')';
}

QString SubstituteToken(const QString& text, const QString& token, double value) {
    QString out;
    out.reserve(text.size() + 24);
    const QString exact = ExactValueText(value);
    const qsizetype n = token.size();
    qsizetype i = 0;
    while (i < text.size()) {
        // Both neighbours are looked up in the source text. In "V1+V12" the token V1 matches at
        // position 0 but not at 3, where the character after it is "2".
        const bool match = text.mid(i, n).compare(token, Qt::CaseInsensitive) == 0 &&
                           (i == 0 || !IsNameCharacter(text.at(i - 1))) &&
                           (i + n >= text.size() || !IsNameCharacter(text.at(i + n)));
        if (match) {
            out += exact;
            // The scan goes on behind the token in the source text, so the inserted digits are
            // never searched.
            i += n;
        } else {
            out += text.at(i++);
        }
    }
    return out;
}

std::vector<double> ApplyExpression(const QString& expression,
                                    const std::vector<std::vector<double>>& columns) {
    size_t rows = 0;
    for (const auto& c : columns) rows = std::max(rows, c.size());
    // At least one slot is returned, even without columns.
    std::vector<double> out(std::max<size_t>(rows, 1), 0);
    for (size_t r = 1; r < rows; ++r) {
        QString text = expression;
        bool missing = false;
        for (size_t i = 0; i < columns.size() && !missing; ++i) {
            // A column shorter than the longest one counts as missing in the rows it lacks. One
            // missing column empties the row even if the expression doesn't name it, unlike in
            // RuleMatches.
            const double v = r < columns[i].size() ? columns[i][r] : MissingValue;
            missing = v == MissingValue;
            if (!missing) text = SubstituteToken(text, u'V' + QString::number(i + 1), v);
        }
        out[r] = missing ? MissingValue : ClampToDoubleRange(numeric::EvaluateExpression(text));
    }
    return out;
}

// Start 1, "VX+1" and length 3 give 1, 2, 3 at indexes 1 to 3. A length of 0 or less leaves only
// slot 0.
std::vector<double> FillSeriesValues(double start, const QString& formula, int32_t length) {
    std::vector<double> out(size_t(std::max(length, 0)) + 1, 0);
    double x = start;
    for (size_t k = 1; k < out.size(); ++k) {
        out[k] = x;
        // No step is evaluated after the last value, since its result would not be stored.
        if (k + 1 < out.size())
            x = numeric::EvaluateExpression(SubstituteToken(formula, QStringLiteral("VX"), x));
    }
    return out;
}

bool UsesToken(const QString& text, const QString& token) {
    // The replacement "(0)" differs from a variable name, so the text changes exactly when the
    // token occurs.
    return SubstituteToken(text, token, 0) != text;
}

QString UnknownRuleWord(const QString& rule, int32_t variableCount) {
    const QString decimal = platform::runtime::DecimalSymbol();
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    // Trailing digits are cut off before the name is looked up, so SIN30 is tested as SIN. With
    // three variables, V4 is none of them and is tested as V.
    const auto known = [&](const QString& word) {
        for (int32_t i = 1; i <= variableCount; ++i)
            if (word.compare(u'V' + QString::number(i), Qt::CaseInsensitive) == 0) return true;
        qsizetype letters = word.size();
        while (letters > 0 && isDigit(word.at(letters - 1))) --letters;
        return letters > 0 && numeric::IsFormulaName(word.left(letters));
    };
    const qsizetype n = rule.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = rule.at(i);
        if (c == u'"') {
            const qsizetype close = rule.indexOf(u'"', i + 1);
            // A quote that is never closed hides the rest of the rule from the check.
            i = close < 0 ? n : close + 1;
        } else if (isDigit(c) || (!decimal.isEmpty() && c == decimal.at(0))) {
            while (i < n &&
                   (isDigit(rule.at(i)) || (!decimal.isEmpty() && rule.at(i) == decimal.at(0))))
                ++i;
            // An exponent belongs to its number: 1E5, 2.5D-3.
            if (i < n && QStringLiteral("EeDd").contains(rule.at(i))) {
                qsizetype j = i + 1;
                if (j < n && (rule.at(j) == u'+' || rule.at(j) == u'-')) ++j;
                // The letter is taken only when digits follow. In "3E+V1" the E is left for the
                // next pass, which tests it as a word.
                if (j < n && isDigit(rule.at(j))) {
                    while (j < n && isDigit(rule.at(j))) ++j;
                    i = j;
                }
            }
        } else if (IsNameCharacter(c)) {
            qsizetype j = i;
            while (j < n && IsNameCharacter(rule.at(j))) ++j;
            const QString word = rule.mid(i, j - i);
            if (!known(word)) return word;
            i = j;
        } else {
            ++i;
        }
    }
    return {};
}

std::vector<bool> RuleMatches(const QString& rule, const std::vector<double>& data,
                              const std::vector<std::vector<double>>& ids) {
    std::vector<bool> out(data.size(), false);
    std::vector<bool> used(ids.size());
    // Worked out once for all rows: an identifier that the rule doesn't name can't exclude a row
    // by being missing.
    for (size_t i = 0; i < ids.size(); ++i)
        used[i] = UsesToken(rule, u'V' + QString::number(i + 1));
    for (size_t r = 1; r < data.size(); ++r) {
        if (data[r] == MissingValue) continue;
        QString text = rule;
        bool missing = false;
        for (size_t i = 0; i < ids.size() && !missing; ++i) {
            if (!used[i]) continue;
            const double v = r < ids[i].size() ? ids[i][r] : MissingValue;
            missing = v == MissingValue;
            text = SubstituteToken(text, u'V' + QString::number(i + 1), v);
        }
        // Only -1 counts as true. For "V1=1" a row holding 1 is evaluated as "(1)=1"; a rule that
        // merely yields a number such as 5 picks no row.
        out[r] = !missing && numeric::EvaluateExpression(text) == -1;
    }
    return out;
}

}  // namespace korvane::worksheet::tools

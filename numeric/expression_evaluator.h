// expression_evaluator.h: the program's formula language, evaluated by rewriting the text
// until one number is left; shared by the main program, the data tools and the calculator.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_EXPRESSION_EVALUATOR_H
#define KORVANE_NUMERIC_EXPRESSION_EVALUATOR_H

#include <QString>

namespace korvane::numeric {

// Constants and limits that differ between the main program and the calculator program.
struct EvaluatorParameters {
    double expLimit = 709.782712893384;       // ln of the largest double; EXP fails above
    double alogitLow = 1.11022302462516E-16;  // ALOGIT gives 0 at or below
    // Each step's value goes back into the formula with every digit of its double (the
    // shortest text that reads back as the same double), not rounded to 15 digits, so that
    // sqrt(2)^2-2 gives what doubles give.
    bool fullPrecision = false;
};

EvaluatorParameters MainProgramParameters();
EvaluatorParameters CalculatorParameters();

// Value of the formula, MissingValue on any failure. Not re-entrant: the module keeps its
// working state and the last result ("LR") between calls.
double EvaluateExpression(const QString& text);
double EvaluateExpression(const QString& text, const EvaluatorParameters& parameters);

// Groups of parentheses nested deeper than this are refused: each level is evaluated by a
// recursive call, and a pasted text thousands of levels deep would exhaust the stack.
inline constexpr int kMaxExpressionDepth = 1000;

// Why the last evaluation was refused when plain "error" would not tell the user what to
// change (too deep a nesting); empty after any other outcome. Worded for the calculator's
// result line, with its leading blank.
QString EvaluationFaultText();

// The last result kept for "LR"; ResetLastResult sets it back to 0.
double LastResult();
void ResetLastResult();

// Number as the evaluator writes it into the text (15 significant digits, regional decimal
// symbol) and the number that starts a text.
QString NumberText(double value);
double LocaleVal(const QString& text);

// x! (MissingValue for x < 0 or overflow) and ln(x!) (MissingValue for x < 0).
double FactorialValue(double x);
double LogFactorial(double x);

// Arc cosine for -1 <= x <= 1.
double ComputeArcCosine(double x);

// False for an empty text or one holding the regional digit grouping symbol.
bool IsFreeOfDigitGrouping(const QString& text);

// True for a word the formula language knows by itself, in any letter case: a function name
// (NOT among them), AND, OR, MOD, and the constants PI, EE and LR.
bool IsFormulaName(const QString& word);

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_EXPRESSION_EVALUATOR_H

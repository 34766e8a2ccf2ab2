// expression_column_computation.h: columns computed by the expression evaluator: a formula in
// V1 .. V9 evaluated row by row, and a series whose every value is a recurrence in VX of the
// value before it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet::tools {

// Magnitudes above the largest double give MissingValue, below the smallest normal one 0.
double ClampToDoubleRange(double value);

// The value as the evaluator reads it back exactly: parenthesised, so that a negative value
// keeps its sign under powers and subtraction, with the digits that round-trip.
QString ExactValueText(double value);

// Every free-standing token (not part of a longer name, e.g. V1 but not V12 or LV1) replaced
// by the value's exact text; the token compared without regard to case.
QString SubstituteToken(const QString& text, const QString& token, double value);

// columns[i] holds V(i+1) from index 1. Row r is MissingValue when any column is missing in
// it, or the evaluation fails.
std::vector<double> ApplyExpression(const QString& expression,
                                    const std::vector<std::vector<double>>& columns);

// start, then each value the formula of the one before (VX); from index 1, length values. A
// failed step is MissingValue, which the next step reads as a number.
std::vector<double> FillSeriesValues(double start, const QString& formula, int32_t length);

// The rows (from 1) that a rule in V1 .. V9 picks: the data value is present, no identifier
// that the rule names is missing, and the rule evaluates to -1 (true). ids[i] holds V(i+1).
std::vector<bool> RuleMatches(const QString& rule, const std::vector<double>& data,
                              const std::vector<std::vector<double>>& ids);

// Whether the text names the token free-standing.
bool UsesToken(const QString& text, const QString& token);

// The first word of a rule that is neither a number, a text in quotes, one of V1 .. V(count)
// nor a name of the formula language, as the rule spells it; empty when every word is known. A
// function name may run into the digits of its operand (SIN30). So "V1=ABC" gives "ABC":
// a typing error that would match no row is named instead.
QString UnknownRuleWord(const QString& rule, int32_t variableCount);

}  // namespace korvane::worksheet::tools

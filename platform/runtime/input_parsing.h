// input_parsing.h: reading numbers typed into text boxes and lists, in the user's regional
// number form (decimal symbol, digit grouping, sign, exponent).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::platform::runtime {

// None of these shows a message. A text that is no number gives 0 (MissingValue for
// ParseDoubleOrMissing); a number its type cannot hold gives 0.

// The number rounded to 14 decimal places, halves to even.
double ParseNumberInput(const QString& text);
// The number rounded to a whole number, halves to even.
int32_t ParseLongInput(const QString& text);
float ParseSingleInput(const QString& text);
double ParseDoubleOrMissing(const QString& text);

// x rounded to 14 decimal places, halves to even; values too large to carry 14 decimals in
// a double come back unchanged.
double RoundTo14Places(double x);

}  // namespace korvane::platform::runtime

// report_numbers.h: the texts of numbers in reports: FormatStat and its family, the ordinal
// suffix, fixed-width columns and the power statement.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::report {

// The double the numeric routines return for an unbounded result; printed "infinity". Its
// positive counterpart prints "-infinity". Both are recognised by exact equality only.
inline constexpr double InfinityCode = -2147483647.0;

// Decimals of statistics in reports (2..12, default 6); the settings loader sets it.
int32_t DecimalPlaces();
void SetDecimalPlaces(int32_t decimals);

// "*" for +-3E+300 and NaN, "infinity"/"-infinity" for the two codes, "1.23E-05" form for a
// non-zero |x| < 10^-d, else x rounded to d decimals (halves to even on the exact binary
// value) as general text with the regional decimal symbol.
QString FormatStat(double x, int32_t d);
QString FormatStatDefault(double x);
// "*" for MissingValue; FormatStat below 7 decimals; the general text otherwise.
QString FormatStatOrGeneral(double x, int32_t d);
// 2, 3 or 4 fixed decimals (trailing zeros kept) chosen from the size of reference.
QString FormatForestPlotValue(double x, double reference);
// "*" for exactly MissingValue, else the general text.
QString FormatValueOrStar(double x);
// The next whole number upwards, unless x lies within 10^-DecimalPlaces of a whole number.
QString FormatWholeRoundedUp(double x);
// 1st, 2nd, 3rd, 4th, 11th ... 21st, 111st.
QString FormatOrdinal(int32_t n);
// Blanks in front up to width characters, or the first width characters.
QString FitTextToWidth(const QString& text, int32_t width);
// The statement of field "pwr": "(for 5% significance) = 80%".
QString PowerStatement(double power, double alpha);
// Fills template field "pwr" with PowerStatement.
void FillPowerField(double power, double alpha);

}  // namespace korvane::report

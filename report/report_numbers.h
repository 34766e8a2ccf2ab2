// report_numbers.h: the texts of numbers in reports: FormatStat and its family, the ordinal
// suffix, fixed-width columns and the power statement.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <utility>

namespace korvane::report {

// The double the numeric routines return for an unbounded result; printed "infinity". Its
// positive counterpart prints "-infinity". Both are recognised by exact equality only.
inline constexpr double InfinityCode = -2147483647.0;

// Decimals of statistics in reports (2..12, default 6); the settings loader sets it.
int32_t DecimalPlaces();
void SetDecimalPlaces(int32_t decimals);

// "*" for +-3E+300 and NaN, "infinity"/"-infinity" for the two codes, "0" for zero; else x
// with at least d significant digits (more for |x| >= 1: d decimals) and at most 15, rounded
// halves to even on the exact binary value: "1.23457E-05" form with d - 1 (at least 2)
// mantissa decimals for |x| below 0.001 and below 10^-d, else general text without trailing
// zeros ("0.0123457", "2.5") with the regional decimal symbol. Whole numbers print whole.
QString FormatStat(double x, int32_t d);
// The two limits of an interval: FormatStat with d, or with the fewest more decimals (up
// to 15 significant digits) that make the texts differ when the limits differ.
std::pair<QString, QString> FormatStatLimits(double lower, double upper, int32_t d);
std::pair<QString, QString> FormatStatLimitsDefault(double lower, double upper);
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

// report_numbers.h: the texts of numbers in reports: FormatStat and its family, the ordinal
// suffix, fixed-width columns and the power statement.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace korvane::report {

// The double the numeric routines return for an unbounded result; printed "infinity". Its
// positive counterpart prints "-infinity". Both are recognised by exact equality only.
inline constexpr double InfinityCode = -2147483647.0;

// Decimals of statistics in reports (2..12, default 6); the settings loader sets it.
int32_t DecimalPlaces();
void SetDecimalPlaces(int32_t decimals);

// "*" for +-3E+300 and NaN, "infinity"/"-infinity" for the two codes, "0" for zero; else x
// with at least d significant digits (more for |x| >= 1: d decimals) and at most 12, the
// digits the computations hold, or d up to 15 where a caller asks for more than the setting
// allows (a whole part of more is never rounded away), rounded halves
// to even on the exact binary value: "1.23457E-05" form with d - 1 (at least 2) mantissa
// decimals for |x| below 0.001 and below 10^-d, else general text without trailing zeros
// ("0.0123457", "2.5") with the regional decimal symbol. A whole number prints whole, and a
// figure that is not whole takes the decimals, within the 12 digits, that show it is not
// (0.99999995 "0.9999999", not "1").
QString FormatStat(double x, int32_t d);
QString FormatStatDefault(double x);
// The texts of an interval as one unit: its estimate and two limits,
// each FormatStat with d, or with the fewest more decimals, up to 15 significant digits, that
// make the limits' texts differ where the limits differ and the estimate's text differ from a
// limit's where they differ. Every interval a report prints goes through it.
struct IntervalTexts {
    QString estimate;
    QString lower;
    QString upper;
};
IntervalTexts FormatStatInterval(double estimate, double lower, double upper, int32_t d);
IntervalTexts FormatStatIntervalDefault(double estimate, double lower, double upper);
// An estimate with more than one interval (exact and mid-P limits, those of a bootstrap): one
// text of the estimate told apart from every limit that differs from it, and each interval's
// limits from each other, with the fewest more decimals that do all of it.
struct IntervalsTexts {
    QString estimate;
    std::vector<std::pair<QString, QString>> limits;
};
IntervalsTexts FormatStatIntervals(double estimate,
                                   const std::vector<std::pair<double, double>>& limits, int32_t d);
IntervalsTexts FormatStatIntervalsDefault(double estimate,
                                          const std::vector<std::pair<double, double>>& limits);
// FormatStatIntervalDefault as estimate, lower, upper: the form the numeric services take.
std::array<QString, 3> FormatStatIntervalArray(double estimate, double lower, double upper);
// The two limits of an interval with no estimate beside them: FormatStatInterval's limits.
std::pair<QString, QString> FormatStatLimits(double lower, double upper, int32_t d);
std::pair<QString, QString> FormatStatLimitsDefault(double lower, double upper);
// A diagnostic (a variance inflation factor, a condition number): the special texts of
// FormatStat, else x to digits significant digits (1 to 12), "4.85122E+10" where the whole
// part holds more.
QString FormatSignificant(double x, int32_t digits);
QString FormatSignificantDefault(double x);
// "*" for MissingValue; FormatStat below 7 decimals; the general text otherwise, of at most
// 12 significant digits for a figure that is not whole (its whole part never rounded).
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

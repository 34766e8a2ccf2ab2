// numeric_services.h: guarded exponent and square root, whole-number minimum and maximum,
// swaps, and sorting key/value pairs.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::launch {

// e^x, or MissingValue when the result would overflow or fall below the smallest normal
// double (so large negative arguments give MissingValue, not 0).
double ExpOrMissing(double x);
// The square root for x > 0; MissingValue for x <= 0, zero included.
double SqrtOrMissing(double x);

int32_t MaxLong(int32_t a, int32_t b);
int32_t MinLong(int32_t a, int32_t b);
// The same operation as MinLong, under the name the expression evaluator and the
// categorical-predictor check call.
int32_t GetSmallerLong(int32_t a, int32_t b);

void SwapDoubles(double& a, double& b);
void SwapLongs(int32_t& a, int32_t& b);
void SwapStrings(QString& a, QString& b);

// Sorts the pairs (keys[i], values[i]) for i = 1 .. keys.size() - 1 (element 0 is not used)
// by key ascending, ties by value ascending. Pairs beyond the end of values are not touched.
void SortDoublePairs(std::vector<double>& keys, std::vector<double>& values);

}  // namespace korvane::launch

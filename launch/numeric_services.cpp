// numeric_services.cpp: guarded exponent and square root, min/max, swaps, pair sort.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/numeric_services.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/runtime/missing_value.h"

namespace korvane::launch {

namespace rt = korvane::platform::runtime;

// Arithmetic helpers that return MissingValue where the plain function would give infinity, NaN or
// a number below the normal range, along with minimum, maximum and swaps, and an in-place pair
// sort for arrays whose data begin at element 1.
double ExpOrMissing(double x) {
    constexpr double kMaxDouble = 1.79769313486231E+308;
    constexpr double kMinNormal = 2.2250738585072E-308;
    static const double limit = std::log(kMaxDouble);       // about 709.7827
    if (!(std::fabs(x) <= limit)) return rt::MissingValue;  // NaN lands here too
    const double y = std::exp(x);
    // The check on x does not cover small results: -709 is within the limit, yet its exponential
    // is about 1.2E-308, below kMinNormal.
    if (!std::isfinite(y) || y > kMaxDouble || y < kMinNormal) return rt::MissingValue;
    return y;
}

double SqrtOrMissing(double x) {
    if (!(x > 0.0) || !std::isfinite(x)) return rt::MissingValue;
    return std::sqrt(x);
}

int32_t MaxLong(int32_t a, int32_t b) { return a > b ? a : b; }
int32_t MinLong(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t GetSmallerLong(int32_t a, int32_t b) { return MinLong(a, b); }

void SwapDoubles(double& a, double& b) { std::swap(a, b); }
void SwapLongs(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapStrings(QString& a, QString& b) { a.swap(b); }

void SortDoublePairs(std::vector<double>& keys, std::vector<double>& values) {
    // With 5 keys and 3 values n is 3, so pairs 1 and 2 are sorted and the other keys stay in
    // place.
    const size_t n = std::min(keys.size(), values.size());
    if (n < 2) return;
    std::vector<std::pair<double, double>> pairs;
    pairs.reserve(n - 1);
    for (size_t i = 1; i < n; ++i) pairs.emplace_back(keys[i], values[i]);
    std::sort(pairs.begin(), pairs.end());
    for (size_t i = 1; i < n; ++i) {
        keys[i] = pairs[i - 1].first;
        values[i] = pairs[i - 1].second;
    }
}

}  // namespace korvane::launch

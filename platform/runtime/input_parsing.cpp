// input_parsing.cpp: the typed-number parsers over the regional number conversion.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/input_parsing.h"

#include <cfloat>
#include <cmath>

#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::platform::runtime {

double RoundTo14Places(double x) {
    constexpr double kScale = 1e14;
    // Beyond 2^53 / 1e14 a double has fewer than 14 decimals to round, and the scaled value
    // would no longer be a whole number exactly.
    constexpr double kLimit = 9007199254740992.0 / kScale;
    if (!std::isfinite(x) || std::fabs(x) >= kLimit) return x;
    // The product's own rounding absorbs the binary error of a typed decimal, so "0.1" and
    // "2.675" come back as the doubles nearest what was typed.
    return std::nearbyint(x * kScale) / kScale;
}

double ParseNumberInput(const QString& text) {
    const auto v = CDbl(text);
    return v ? RoundTo14Places(*v) : 0.0;
}

int32_t ParseLongInput(const QString& text) {
    const auto v = CDbl(text);
    if (!v) return 0;
    return CLng(*v).value_or(0);
}

float ParseSingleInput(const QString& text) {
    const auto v = CDbl(text);
    if (!v || std::fabs(*v) > FLT_MAX) return 0.0f;
    return static_cast<float>(*v);
}

double ParseDoubleOrMissing(const QString& text) {
    const auto v = CDbl(text);
    return v ? *v : MissingValue;
}

}  // namespace korvane::platform::runtime

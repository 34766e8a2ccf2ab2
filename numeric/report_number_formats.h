// report_number_formats.h: the report's number formatters as the numeric services receive
// them, so that texts built here follow the report's decimal places without depending on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace korvane::numeric {

// The texts of an estimate and its two limits as one unit, at the report's decimal places or
// the more that tell them apart.
using IntervalFormat = std::function<std::array<QString, 3>(double, double, double)>;

struct ReportNumberFormats {
    std::function<QString(double)> FormatStatDefault;    // the report's decimal places
    std::function<QString(double, int32_t)> FormatStat;  // given decimals
    IntervalFormat FormatInterval;                       // empty: FormatStatDefault of each
};

// formats.FormatInterval, or FormatStatDefault of each figure without one.
inline std::array<QString, 3> IntervalTexts(const ReportNumberFormats& formats, double estimate,
                                            double lower, double upper) {
    if (formats.FormatInterval) return formats.FormatInterval(estimate, lower, upper);
    return {formats.FormatStatDefault(estimate), formats.FormatStatDefault(lower),
            formats.FormatStatDefault(upper)};
}

}  // namespace korvane::numeric

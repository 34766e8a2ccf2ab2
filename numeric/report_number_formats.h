// report_number_formats.h: the report's number formatters as the numeric services receive
// them, so that texts built here follow the report's decimal places without depending on it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::numeric {

struct ReportNumberFormats {
    std::function<QString(double)> FormatStatDefault;    // the report's decimal places
    std::function<QString(double, int32_t)> FormatStat;  // given decimals
};

}  // namespace korvane::numeric

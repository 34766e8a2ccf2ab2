// The two-factor selection: treatment and block identifiers and one data column into a
// treatments by blocks table of the analysis data.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::worksheet {

// equalSizes: 0 no check, -1 every treatment as large as the first, else that many rows each.
bool SelectTwoFactorData(int32_t minTreatments, int32_t maxTreatments, int32_t equalSizes,
                         const QString& analysisName);

}  // namespace korvane::worksheet

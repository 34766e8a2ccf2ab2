// latin_square_window.h: the Latin square analysis's front end: the observations and the
// column, row and treatment classifiers, each selected in turn.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::anova {

void RunLatinSquare(int32_t helpContext);

}  // namespace korvane::analyses::anova

// cox_routines.h: binds Cox regression to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::cox {

void RegisterCoxRoutines();

}  // namespace korvane::analyses::cox

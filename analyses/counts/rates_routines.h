// rates_routines.h: binds the rates analyses on worksheet columns to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::counts {

void RegisterRatesRoutines();

}  // namespace korvane::analyses::counts

// meta_routines.h: binds the meta-analysis routines to the menu table's names.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::meta {

void RegisterMetaRoutines();

}  // namespace korvane::analyses::meta

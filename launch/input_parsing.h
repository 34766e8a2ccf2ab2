// input_parsing.h: the typed-number parsers under the names the analysis dialogs call them by;
// they live in the runtime, so that the graph option rules read typed numbers the same way.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/runtime/input_parsing.h"

namespace korvane::launch {

using platform::runtime::ParseDoubleOrMissing;
using platform::runtime::ParseLongInput;
using platform::runtime::ParseNumberInput;
using platform::runtime::ParseSingleInput;
using platform::runtime::RoundTo14Places;

}  // namespace korvane::launch

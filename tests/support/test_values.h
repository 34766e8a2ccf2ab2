// test_values.h: the short names that tables of test cases share. A folder's test files are
// compiled together, so each such name is declared once here and brought in with a
// using-declaration, which may stand in several files of one unit.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_TEST_VALUES_H
#define KORVANE_TESTS_SUPPORT_TEST_VALUES_H

#include <limits>

#include "platform/runtime/missing_value.h"

namespace korvane::testing {

// The missing-value code, short enough for a row of a table.
inline constexpr double M = platform::runtime::MissingValue;
// R: qnorm(0.975)
inline constexpr double kZ95 = 1.959963984540054;
// The spacing of doubles at 1, the unit of relative tolerances.
inline constexpr double kEps = std::numeric_limits<double>::epsilon();

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_TEST_VALUES_H

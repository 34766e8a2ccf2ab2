// counts_input_checks.h: what each test of the counts calculator accepts in its boxes and its
// grid, as one table, and the one check that every test's input passes before it runs: a box or
// cell that holds no number, a count that is negative, fractional or beyond what the tests hold,
// a time that is not above 0, a part above its total, or a table of strata typed in part, is
// refused with a message that names the box, the cell or the table by its caption.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/counts/counts_report.h"

namespace korvane::analyses::counts {

// What one box or grid column takes. An empty box or cell reads 0 and is checked as 0.
enum class CountsEntry {
    Count,        // a whole number from 0 to kLargestCount
    Total,        // a whole number from 1 to kLargestCount
    NonNegative,  // a number of 0 or more
    Positive,     // a number above 0 (a time at risk, a person-time)
    Number,       // any number
};

// The largest count the tests take: several hand their counts on as 32-bit whole numbers.
inline constexpr double kLargestCount = 2147483647.0;

struct CountsBoxRule {
    int32_t box;
    CountsEntry entry;
};

// The parts, one box or several, may add up to the total box at the most.
struct CountsPartsRule {
    std::vector<int32_t> parts;
    int32_t total;
};

struct CountsGridRule {
    bool used = false;
    // The entry of each column from 1; the last stands for every further column.
    std::vector<CountsEntry> columns;
    // Tables of two count rows under a separator row every third row; a table typed in part
    // is refused.
    bool strata = false;
};

struct CountsInputRules {
    const char* section;
    int32_t index;
    std::vector<CountsBoxRule> boxes;
    std::vector<CountsPartsRule> parts;
    CountsGridRule grid;
};

const std::vector<CountsInputRules>& CountsInputRuleTable();
const CountsInputRules* FindCountsInputRules(const QString& section, int32_t index);

// The first fault of the input of the test at (section, index) as its message; empty when the
// input is accepted (and for a test without rules). Boxes are checked before the grid, in the
// order of the rules.
QString CheckCountsInput(const QString& section, int32_t index, const CountsInput& input);

// The name of a value box or grid cell in the messages, from the captions of the test's layout:
// the box "Number of events observed", the box in row "Cases", column "Exposed", the cell in
// row "Group 2", column "Index PT", the cell in Table 2, row 1, column 2.
QString CountsBoxName(const QString& section, int32_t index, int32_t box);
QString CountsCellName(const QString& section, int32_t index, int32_t row, int32_t column);

}  // namespace korvane::analyses::counts

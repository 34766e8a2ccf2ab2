// population_pyramid.h: the population pyramid command: one horizontal bar per age group, top
// down in worksheet order, the male count to the left of a centre line and the female count to
// the right (or half of each total on both sides), with optional group labels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

// The groups of the pyramid, one per worksheet row whose counts are complete. Rows are read as
// they stand: a row with a missing count is dropped together with its label, so a gap in one
// column never pairs the counts of different rows.
struct PyramidRows {
    std::vector<double> left, right;  // the counts of each row, MissingValue when absent
    bool totals = false;              // no right column: each total is split in half
};
struct PyramidGroups {
    std::vector<double> left, right;
    std::vector<int32_t> rows;  // the row (0-based within the rows read) each group came from
};
PyramidGroups FormPyramidGroups(const PyramidRows& rows);

// Labels for the groups from the label cells read top down (the last one not empty). With one
// cell more than the rows the first is a heading; with as many cells as rows they label the
// rows in turn; any other count labels nothing (an empty list). An empty cell gives "group "
// and the group's number; labels are trimmed and cut to 50 characters.
QStringList PyramidLabels(const QStringList& cells, int32_t rowCount, const PyramidGroups& groups);

// The Graphics menu command; true when the pyramid was drawn and its graph closed.
bool PlotPopulationPyramid();

}  // namespace korvane::graphics

// grouped_regression_plot.h: the plot of a grouped linear regression: each group's points and
// its fitted line over the group's own data range, with a left legend of the group labels.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace korvane::graphics {

// Usage: the caller opens the graph, sets Scale()'s X and Y data limits to the extremes of all
// the data, calls DrawGroupedRegressionLines, then closes the graph and inserts the picture.
//
// Every index counts from 1 (element 0 unused): groups 1..k, observations 1..nObs[i],
// replicates 1..nReps[i][j]. x[i][j] is an observation's X, y[i][j][r] its replicates' Y;
// MissingValue leaves a point out. slopes[i] and intercepts[i] give each group's fitted line,
// drawn from the group's smallest to its largest X and cut where it leaves the group's Y range
// (with slope 0 only its height is held). A group without a drawable point gets no line.
// labels[i] is the legend text (drawn only when k > 1; an empty label leaves its row empty),
// the widest label widening the left margin always. Group i draws in style (i - 1) % 10.
// The Y title is placed for one group or for several (DrawYAxisTitle's position k).
void DrawGroupedRegressionLines(const std::vector<std::vector<double>>& x,
                                const std::vector<std::vector<std::vector<double>>>& y, int32_t k,
                                const std::vector<int32_t>& nObs,
                                const std::vector<std::vector<int32_t>>& nReps,
                                const std::vector<double>& slopes,
                                const std::vector<double>& intercepts, const QString& xTitle,
                                const QString& yTitle, const QString& title,
                                const QStringList& labels);

}  // namespace korvane::graphics

// lorenz_plot_window.h: the Lorenz curve of a sample with the line of equality, drawn with
// the graph kit and inserted into a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace korvane::analyses::nonparametric {

// x: the positive values, ascending. Nothing is drawn when the metafile cannot be made.
void DrawLorenzCurve(const std::vector<double>& x, const QString& title, QWidget* report);

}  // namespace korvane::analyses::nonparametric

// agreement_plot_window.h: the plot of each pair's difference against the pair's mean, with the
// limits of agreement in red and the mean difference in black, drawn into the graph metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

namespace korvane::analyses::describe {

struct AgreementPlotData {
    std::vector<double> means;        // (x0 + x1) / 2, one per complete pair
    std::vector<double> differences;  // x0 - x1
    double meanDifference = 0;
    double lower = 0;  // limits of agreement
    double upper = 0;
    double confidence = 0;  // fraction
    QString title0;
    QString title1;
};

// Opens, draws and closes the graph metafile. False (nothing drawn) when the metafile cannot
// be made, or when there is no pair or no limit to draw.
bool DrawAgreementPlot(const AgreementPlotData& data);

}  // namespace korvane::analyses::describe

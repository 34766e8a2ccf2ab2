// labbe_plot.cpp: the L'Abbe plot.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/labbe_plot.h"

#include <cmath>
#include <vector>

#include "graphics/bubble_plot.h"
#include "graphics/forest_drawing.h"
#include "graphics/graph_state.h"
#include "graphics/xy_scatter_plot.h"

namespace korvane::graphics {

// Reduces each study's table to two proportions and a total, draws them as a bubble plot and
// inserts the picture into the target. The data check comes before the metafile is opened, so a
// table with nothing to plot returns without leaving one open.
bool DrawLabbePlot(const LabbePlotArgs& args) {
    using platform::runtime::MissingValue;
    const size_t n = args.table.size();
    // The bubble plot reads its values from index 1.
    std::vector<double> experimental(n + 1, MissingValue), control(n + 1, MissingValue),
        totals(n + 1, MissingValue);
    bool anyStudy = false;
    for (size_t i = 0; i < n; ++i) {
        const numeric::StratumCells& t = args.table[i];
        // With a = 10 and c = 30 this is 0.25. An empty group keeps MissingValue, which also
        // avoids dividing by zero.
        if (t.a + t.c > 0) experimental[i + 1] = t.a / (t.a + t.c);
        if (t.b + t.d > 0) control[i + 1] = t.b / (t.b + t.d);
        totals[i + 1] = t.a + t.b + t.c + t.d;
        anyStudy |= experimental[i + 1] != MissingValue && control[i + 1] != MissingValue;
    }
    if (!anyStudy) return false;
    if (!OpenCloseGraphMetafile(true)) return false;
    const double r = args.ratio;
    // A slope of 1 is the line of equality, used when the ratio is missing, infinite or not
    // positive.
    const double slope = r != MissingValue && std::isfinite(r) && r > 0 ? r : 1.0;
    DrawBubblePlot(control, experimental, totals, int32_t(n), QStringLiteral("control percent"),
                   QStringLiteral("experimental percent"),
                   QStringLiteral("L'Abbe plot (symbol size represents sample size)"), false,
                   kRangeFromData, slope, args.oddsRatio);
    OpenCloseGraphMetafile(false);
    return InsertAnalysisPlot(args.target);
}

}  // namespace korvane::graphics

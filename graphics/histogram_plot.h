// histogram_plot.h: the Graphics menu's histogram: one histogram per selected column over one
// bin setup, each sent to the same report, as a picture (optionally with a fitted normal curve)
// or as a text graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

#include "graphics/histogram_counts.h"

namespace korvane::graphics {

// What the window reads of the fetched columns before its bin dialog: their range into min and
// max, and the values of the longest column, in the order fetched and where they lie, which
// the dialog proposes its bins for (HistogramDataColumn).
std::span<const double> HistogramWindowValues(double& min, double& max);
// The counts of fetched column (from 0) in the chosen bins, read where the column lies.
HistogramCounts CountFetchedColumn(int32_t column, int32_t bins, double firstMid, double interval);

// "Outside the bins: n below, m above", empty when every value lies in a bin.
QString OutsideBinsNote(const HistogramCounts& h);

// The rows of the text histogram's bins, top down as they stand on the canvas (bin 1 on line
// 4): the count from column 1, the mid-point and "|" ending at column 19, the bar of "=" from
// column 20 scaled to 60 at scaleEnd (":" for a bar that rounds to nothing).
QStringList TextHistogramRows(const HistogramCounts& h, const QString& tickFormat, double scaleEnd);

// Sends every histogram itself; nothing to send after it returns.
void PlotHistogram(bool textMode);

}  // namespace korvane::graphics

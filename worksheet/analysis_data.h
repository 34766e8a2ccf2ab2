// The analysis data that the data-selection step fills and every analysis reads, and the
// routines that end an analysis or scan its data.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "numeric/axis_scaling.h"
#include "platform/runtime/checked_arithmetic.h"
#include "platform/runtime/missing_value.h"

namespace korvane::worksheet {

using platform::runtime::MissingValue;
inline constexpr double MissingMarkerValue = 3E+301;

struct ColumnRecord {
    QString Title;
    int32_t FirstRow = 0;
    int32_t N = 0;
    double Sum = 0;
    int32_t CategoryCount = 0;
    std::vector<int32_t> CategoryCounts;
    std::vector<QString> CategoryLabels;
};

// The plots' axis record: the data limits a selection leaves for the plot that follows, then
// the scale limits and tick steps the plot draws with (the graph kit's own record type).
using numeric::AxisScale;

// The row and column counters of the analysis data, saved and restored as one record.
struct DataBoundsRecord {
    int32_t DataMinRows = 0;
    int32_t DataMaxRows = 0;
    int32_t DataLastColumn = -1;
    int32_t CellRowCount = 0;  // rows per cell of the replicate layout
    AxisScale Axis;
};

// A three-dimensional block of Doubles, every index from 0; the filler sets the bounds for its
// design and the reader knows the layout.
struct DataCube {
    int32_t size0 = 0, size1 = 0, size2 = 0;
    std::vector<double> cells;

    void reset(int32_t n0, int32_t n1, int32_t n2, double fill) {
        size0 = n0;
        size1 = n1;
        size2 = n2;
        cells.assign(size_t(n0) * size_t(n1) * size_t(n2), fill);
    }
    double& at(int32_t i, int32_t j, int32_t k) {
        return cells[(size_t(i) * size_t(size1) + size_t(j)) * size_t(size2) + size_t(k)];
    }
    double at(int32_t i, int32_t j, int32_t k) const {
        return cells[(size_t(i) * size_t(size1) + size_t(j)) * size_t(size2) + size_t(k)];
    }
    bool empty() const { return cells.empty(); }
};

// The program-wide working data of one analysis.
struct AnalysisData {
    // Indexed [column][row]; rows used from 1, row 0 holds 0.
    std::vector<std::vector<double>> DataMatrix;
    std::vector<ColumnRecord> ColumnRecords;
    DataBoundsRecord Bounds;
    // The grouped layouts: the cube, one record per group and sub-group cell (indexed
    // [group][sub-group]) and one bounds record per group.
    DataCube GroupedDataCube;
    std::vector<std::vector<ColumnRecord>> GroupedColumnRecords;
    std::vector<DataBoundsRecord> GroupDataBounds;
};

AnalysisData& analysisData();

// Ends an analysis: clears the busy pointer, frees the matrix and the grouped cube and clears
// the pending fault, and gives what the analysis freed back to the system; the column records
// and counters keep their last contents.
void ReleaseAnalysisData();

// Ranges start at MissingValue and -MissingValue and skip MissingValue; ties keep the first.
void GetDataMatrixRange(double& outMin, double& outMax);
void GetArrayRange(const std::vector<double>& vector, double& outMin, double& outMax);
void GetColumnRange(int32_t column, double& outMin, double& outMax);
// Sorts rows 1..N of every column ascending; meant for data fetched with missing cells dropped.
void SortDataColumns(double& outMin, double& outMax);

// The first failed step of the running analysis, reported once when it ends.
platform::runtime::PendingFault& pendingAnalysisFault();

}  // namespace korvane::worksheet

// meta_input_computation.h: the checked input of the stratified 2 x 2 meta-analyses: the
// stratum table built from the four count columns and the study labels read from a label
// column.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "numeric/stratified_tables.h"

namespace korvane::analyses::meta {

inline constexpr int32_t kMaxStratumLabelLength = 50;

// What the stratified 2 x 2 selection hands to an analysis; strata count from 0.
struct StratumSelection {
    double conf = 0.95;
    double z = 1.959963984540054;
    int32_t k = 0;
    numeric::MetaStratumTable table;
    std::vector<QString> labels;  // always k of them
    bool labelsSelected = false;  // the reports print labels only when True
};

// "stratum " and the stratum's number from 1.
QString DefaultStratumLabel(int32_t i);

// The labels of k strata from the texts of the selected label cells, top to bottom (an empty
// cell as an empty text). Trailing empty cells do not count; k + 1 cells have a title in the
// first; k cells are all labels; any other count gives the default labels. An empty label
// becomes the default, a long one is cut to its first 50 characters.
std::vector<QString> StratumLabelsFromCells(const std::vector<QString>& cells, int32_t k);

// The table of k strata from the treated and control totals and events, in stratum order
// (a = eT, b = eC, c = nT - eT, d = nC - eC). False at the first stratum with a negative count
// or more events than subjects; counts need not be whole.
bool BuildStratumTable(const std::vector<double>& nT, const std::vector<double>& eT,
                       const std::vector<double>& nC, const std::vector<double>& eC,
                       numeric::MetaStratumTable& table);

}  // namespace korvane::analyses::meta

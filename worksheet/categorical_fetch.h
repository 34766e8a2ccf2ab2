// The categorical modes of the worksheet data fetch: the title-row decision, the text block
// and the coding of distinct texts in order of first appearance.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "worksheet/worksheet_fetch.h"

namespace korvane::worksheet {

inline const QString kMissingCategoryLabel = QStringLiteral("* (missing)");

// Modes 3 to 6 after the analysis data were re-created; false when the titles question was
// cancelled. spans receives each column's rows below the title row.
bool ReadCategoricalColumns(const platform::grid::Workbook& book, int32_t mode,
                            const ColumnSelection& selection, const FetchOptions& options,
                            std::vector<FetchedSpan>& spans);

}  // namespace korvane::worksheet

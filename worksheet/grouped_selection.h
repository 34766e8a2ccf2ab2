// Selections by group identifier: one data column split into groups (optionally with weights),
// the group by sub-group layout of the grouped data cube, and the pairing of identifier rows
// with data rows that every grouped selection shares.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::worksheet {

inline const QString kGroupedSelectionCaption = QStringLiteral("Korvane Data Selection");

// The worksheet rows of an identifier fetch: row firstRow + r - 1 is identifier row r.
struct IdentifierRows {
    int32_t firstRow = 0;
    int32_t n = 0;
};

// Fetches identifier columns with every row kept: a blank or "*" cell is a missing code in
// its row. False when cancelled.
bool FetchIdentifierColumns(int32_t mode, int32_t minColumns, int32_t maxColumns,
                            const QString& prompt, IdentifierRows& rows);
// Fetches numeric columns (rows in place) until each covers exactly the identifier rows; then
// rows 1..n of each column hold the cells of those worksheet rows. False when cancelled.
bool FetchPairedColumns(const IdentifierRows& rows, int32_t minColumns, int32_t maxColumns,
                        const QString& prompt);
// The same for one categorical identifier column.
bool FetchPairedIdentifier(const IdentifierRows& rows, const QString& prompt);

// "prompt for purpose", or the prompt alone for an empty purpose.
QString PromptFor(const QString& prompt, const QString& purpose);

// One column per group of the identifier categories. mode 1 leaves out missing values.
bool SelectGroupedData(int32_t mode, int32_t minGroups, int32_t maxGroups, int32_t equalSizes,
                       const QString& purpose);

// As SelectGroupedData, with a weights column: weights[g][i] is the weight of DataMatrix[g][i].
bool SelectWeightedGroupedData(int32_t mode, int32_t minGroups, int32_t maxGroups,
                               int32_t equalSizes, const QString& purpose,
                               std::vector<std::vector<double>>& weights, QString& weightsTitle,
                               double& weightScale);

// Group and sub-group identifiers and a data column into the grouped data cube: layout 1
// nested (group, sub-group, row), any other the replicate layout (row, group, sub-group).
bool SelectNestedGroupData(int32_t minGroups, int32_t maxGroups, int32_t& equalSizes,
                           QString& subGroupPrompt, int32_t layout);

}  // namespace korvane::worksheet

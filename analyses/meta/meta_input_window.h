// meta_input_window.h: the worksheet selections the meta-analyses share: the confidence level,
// count columns paired by worksheet row, the study label column, and the four count columns
// of stratified 2 x 2 tables.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "analyses/meta/meta_input_computation.h"

namespace korvane::analyses::meta {

// The confidence level asked for (95 % when the prompt is cancelled) and its normal deviate.
void AskMetaConfidence(double& conf, double& z);

// One column per prompt, each as long as the first (or as requiredRows when that is above 0),
// the values paired by worksheet row. False on Cancel; a blank or "*" inside a column is
// refused with the invalid-input message, since the studies would otherwise shift.
bool SelectRowPairedColumns(const QStringList& prompts, std::vector<std::vector<double>>& columns,
                            int32_t requiredRows = 0);
// "Study 3: the cell B4 holds "-2"", for the refusals of a value read by the last
// SelectRowPairedColumns: column from 0 in prompt order, study from 1.
QString PairedValueHolding(size_t column, size_t study);

// The labels of k studies from a label column; Cancel gives the default labels and
// selected = False.
std::vector<QString> SelectStratumLabels(
    int32_t k, bool& selected,
    const QString& prompt = QStringLiteral("Select stratum LABELS [cancel for default]"));

// The confidence level, the columns of treated subjects, treated events, control subjects and
// control events, and the labels; False (with the message shown where one is due) when the
// analysis cannot go on.
bool SelectMetaStratumData(StratumSelection& out);

}  // namespace korvane::analyses::meta

// sample_size_report.h: the nine sample-size methods of the calculator: each reads the form's
// boxes, computes, fills its loaded template and appends the fragment to the result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::design {

class FormulaWindow;

void CalculateSizePairedT(FormulaWindow& form);
void CalculateSizeUnpairedT(FormulaWindow& form);
void CalculateSizeIndependentCaseControl(FormulaWindow& form);
void CalculateSizeIndependentCohort(FormulaWindow& form);
void CalculateSizeMatchedCaseControl(FormulaWindow& form);
void CalculateSizePairedCohort(FormulaWindow& form);
void CalculateSizePopulationSurvey(FormulaWindow& form);
void CalculateSizeSurvivalTimes(FormulaWindow& form);
void CalculateSizeCorrelation(FormulaWindow& form);

// The power-range note's block and fields.
void WritePowerRangeNote(double noLess, double noGreater, double cases);

}  // namespace korvane::analyses::design

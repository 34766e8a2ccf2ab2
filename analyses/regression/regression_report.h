// regression_report.h: the base analyses and options of the regression window's least-squares
// modes: each fills its template from the kept fit and appends it to the result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::regression {

class RegressionWindow;

// The steps every report of the window's modes starts and ends with: the template loaded under
// the busy pointer (false, pointer cleared, when it is missing); the text closed and appended
// to the result box.
bool Begin(const char* file);
void Finish(RegressionWindow& w);

// Simple linear regression.
void RunSimpleRegression(RegressionWindow& w);
void ReportSimpleRegressionAnova(RegressionWindow& w);
void InterpolateXToY(RegressionWindow& w);
void InterpolateYToX(RegressionWindow& w);
// The level of Conf for the confidence-interval options; false when it is refused.
bool ReadRegressionConfidence(RegressionWindow& w);
void ReportMeanYConfidence(RegressionWindow& w);
void SaveRegressionAndCi(RegressionWindow& w);

// Linearised estimates.
void RunLinearisedRegression(RegressionWindow& w);
void InterpolateLinearisedFunction(RegressionWindow& w);

// Principal components and Cronbach's alpha.
void RunPrincipalComponents(RegressionWindow& w);
void ReportComponentCoefficients(RegressionWindow& w);
void ReportComponentScores(RegressionWindow& w);
void ReportCorrelationMatrix(RegressionWindow& w);
void ReportCronbachAlpha(RegressionWindow& w);

// Multiple and polynomial regression.
void RunMultipleRegression(RegressionWindow& w);
void ActivatePolynomialRegression(RegressionWindow& w);
void ChangePolynomialDegree(RegressionWindow& w);
void RefitPolynomial(RegressionWindow& w);
void ReportMultipleAnova(RegressionWindow& w);
void ReportPolynomialAnova(RegressionWindow& w);
void ReportParameterDetail(RegressionWindow& w);
void ReportInfluentialData(RegressionWindow& w);
void PredictFromPolynomial(RegressionWindow& w);
void PredictFromLinearModel(RegressionWindow& w);
void ReportModelMatrices(RegressionWindow& w);
void RunBestSubset(RegressionWindow& w);
void SaveFittedValues(RegressionWindow& w);
void BackInterpolatePolynomial(RegressionWindow& w);
void ReportAreaUnderCurve(RegressionWindow& w);

}  // namespace korvane::analyses::regression

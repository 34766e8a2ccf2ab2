// linear_model_computation.h: the least-squares engine of multiple and polynomial regression:
// the design from the selected columns, the weighted fit by plane rotations with dropping of
// dependent columns and a singular-value fallback, and the figures of its reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::regression {

using platform::runtime::MissingValue;

// FitFault codes of our own beside the numeric library's.
inline constexpr int32_t kFitNoRows = 97;          // no complete row to fit
inline constexpr int32_t kFitNegativeWeight = 98;  // a weight below 0
inline constexpr int32_t kFitNoMemory = 99;        // the work arrays could not be had

inline const QString kNoRowsNote = QStringLiteral("No complete observations to fit.");
inline const QString kNegativeWeightNote = QStringLiteral("Weights must not be negative.");
inline const QString kNoMemoryNote = QStringLiteral("Not enough memory for calculation.");
inline const QString kFallbackNote =
    QStringLiteral("QR solution failed and SVD used, extreme results may be invalid.");
inline const QString kExactFitNote =
    QStringLiteral("The fit is exact (residual sum of squares 0): t and F are unbounded.");
inline const QString kDroppedSentence = QStringLiteral(
    " dropped from the model due to very high correlation with other variable(s) included.");

// The refusal of a model with no residual degree of freedom: need rows of the kind what
// ("complete rows"), have of them in the data.
inline QString TooFewRowsText(int32_t need, int32_t have, const QString& what) {
    return QStringLiteral("At least %1 %2 are needed for this model; the selection has %3.")
        .arg(need)
        .arg(what)
        .arg(have);
}

// The multiple or polynomial fit the window keeps. Matrices are column-major and 0-based
// (element (i, j) of Design at i + j RowCount); coefficient j (0-based) belongs to design
// column j.
struct LinearModelFit {
    std::vector<double> Design;
    std::vector<double> Response;
    std::vector<double> Weights;
    bool HasIntercept = true;
    int32_t RowCount = 0;
    int32_t ParameterCount = 0;
    std::vector<double> Coefficients;
    std::vector<double> StandardErrors;
    std::vector<double> InflationFactors;
    double RegressionSumOfSquares = 0;
    double TotalSumOfSquares = 0;
    // Summed from the residuals (or the factorisation's own residual part), never as total -
    // regression, which keeps only the digits a close fit leaves.
    double ResidualSumOfSquares = 0;
    std::vector<double> InverseCrossProducts;  // (X'WX)^-1, p x p
    std::vector<double> Residuals;
    std::vector<double> FittedValues;
    int32_t FitFault = 0;
    bool ExactFit = false;  // residual sum of squares 0: standard errors 0, t and F unbounded
    QString ModelNote;
    // Titles as the column records hold them: 0 the outcome, 1 the weights, then the design
    // columns (see DesignTitle). They travel with their columns when columns are dropped.
    std::vector<QString> Titles;
    // The data row (from 1) each used row came from.
    std::vector<int32_t> SourceRows;
    // For each design column, its column (from 1) in the design as first prepared, so that a
    // subset or a drop can be rebuilt from the data.
    std::vector<int32_t> DesignSources;
    // Design column j (0-based) is x^j, x being column 1: the polynomial design.
    bool PolynomialTerms = false;
    // The fit is made on each column centred (not without an intercept) and scaled,
    // (x - Centres[j]) / Scales[j] with a power of 2 as the scale, so that an offset such as
    // calendar years or 1e6 + t costs the fit no digits; a polynomial's powers are those of the
    // centred x (Centres and Scales of column 1). The intercept column has centre 0, scale 1.
    // Coefficients and InverseCrossProducts are carried back from the centred fit exactly; the
    // centred ones are kept, for predictions and leverages that the raw form would cancel.
    std::vector<double> Centres, Scales;
    std::vector<double> CentredCoefficients;  // the intercept's with the outcome's level
    std::vector<double> CentredInverse;       // (Z'WZ)^-1 of the centred design Z, p x p

    // The title of design column j (from 1).
    QString DesignTitle(int32_t j) const;
    double ResidualMeanSquare() const;
    // The centred design row of a row of the design as given (1 first for an intercept; of a
    // polynomial only terms[1], the x, is read).
    std::vector<double> CentredTerms(const std::vector<double>& terms) const;
    // The fitted value and x'(X'WX)^-1 x at a row of the design as given, both from the
    // centred fit.
    double FittedAt(const std::vector<double>& terms) const;
    double InverseForm(const std::vector<double>& terms) const;
    // InverseForm at each observation's row, in row order.
    std::vector<double> RowInverseForms() const;
    // The design row of observation i (0-based) as given.
    std::vector<double> DesignRow(int32_t i) const;
};

// The selected columns: [0] outcome, [1] weights, [2..] predictors, each indexed by data row
// from 1 (element 0 unused), MissingValue for an empty cell.
struct LinearModelInput {
    std::vector<std::vector<double>> columns;
    std::vector<QString> titles;  // as the column records: outcome, weights, predictors
    int32_t rowCount = 0;         // rows 1..rowCount are read
    bool intercept = true;
};

// Keeps the complete rows; dropped counts those left out.
LinearModelFit PrepareLinearModelData(const LinearModelInput& in, int32_t& dropped);
// The design 1, x, ..., x^degree over the pairs (y, x) with the titles x, x^2, ...
LinearModelFit BuildPolynomialDesign(const std::vector<double>& y, const std::vector<double>& x,
                                     const QString& yTitle, const QString& xTitle, int32_t degree);
// Fits fit in place; the design may be compacted and ParameterCount lowered.
void FitLinearModel(LinearModelFit& fit);

// One row of the coefficient table.
struct CoefficientRow {
    QString label;
    int32_t number = 0;  // 0 for the intercept
    bool intercept = false;
    double b = 0, partialR = MissingValue, t = MissingValue, P = MissingValue;
};
std::vector<CoefficientRow> CoefficientTable(const LinearModelFit& fit);

struct LinearAnovaTable {
    double regressionSS = 0, residualSS = 0, totalSS = 0;
    int32_t regressionDf = 0, residualDf = 0, totalDf = 0;
    double regressionMS = MissingValue, residualMS = MissingValue, rootMse = MissingValue;
    double F = MissingValue, P = MissingValue;
    double r = MissingValue, rSquared = MissingValue, adjustedRSquared = MissingValue;
    double durbinWatson = MissingValue;
    bool oneSlope = false;  // one predictor with n >= 4: r carries an interval
    double rLower = MissingValue, rUpper = MissingValue;
};
// hasIntercept as the mode passes it; confidence the level of r's interval (used only when
// oneSlope).
LinearAnovaTable LinearModelAnova(const LinearModelFit& fit, bool hasIntercept, double confidence);
// Whether the table of this fit offers an interval for r (the window asks the level first).
bool AnovaHasCorrelationInterval(const LinearModelFit& fit, bool hasIntercept);
// The residuals in the order of the data rows they came from (SourceRows), which the
// Durbin-Watson statistic needs: a fit may hold its rows in another order (the polynomial fit
// sorts its pairs by x).
std::vector<double> ResidualsInRowOrder(const LinearModelFit& fit);

struct ParameterLimitRow {
    QString label;
    double b = 0, se = 0, lower = MissingValue, upper = MissingValue;
};
struct InflationRow {
    QString label;
    double vif = MissingValue;
};
struct ParameterDetail {
    double alpha = 0;
    std::vector<ParameterLimitRow> limits;
    bool inflationComputed = false;
    std::vector<InflationRow> inflation;  // largest first, the intercept left out
    double meanInflation = MissingValue;
};
ParameterDetail ComputeParameterDetail(const LinearModelFit& fit, double confidence);

}  // namespace korvane::analyses::regression

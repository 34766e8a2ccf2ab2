// principal_components_computation.h: principal components of the correlation or covariance
// matrix of complete rows, the check for variables scaled against the first component, the
// component scores and Cronbach's alpha of the variables as a scale.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "numeric/eigen_decomposition.h"
#include "platform/runtime/missing_value.h"

namespace korvane::analyses::regression {

using platform::runtime::MissingValue;

// The mean of a variable as shift + centred, shift its first value, and its standard
// deviation; a value's deviation from the mean is (x - shift) - centred.
struct VariableMoments {
    double shift = 0, centred = 0;
    double mean = MissingValue, sd = MissingValue;
    double Deviation(double x) const { return (x - shift) - centred; }
};

// Variables and rows are counted from 1, as the matrices (Matrix1) address them.
struct PrincipalComponentsResult {
    int32_t N = 0;                         // variables
    int32_t nx = 0;                        // complete rows
    std::vector<std::vector<double>> x;    // [variable 0..N][row 0..nx]; variable 0 is spare
    numeric::Matrix1 xc, XR, v;            // covariance, correlation, eigenvectors by column
    std::vector<double> eigenvalues;       // 1..N, descending
    int32_t irv = 1;                       // 1 correlation, 2 covariance
    int32_t fault = 0;                     // of the decomposition
    std::vector<QString> titles;           // 1..N (0 empty)
    std::vector<VariableMoments> moments;  // 1..N, of the last decomposition
};

// The complete rows 1..rowCount of the columns (each indexed by row from 1).
PrincipalComponentsResult PreparePrincipalComponents(
    const std::vector<std::vector<double>>& columns, const std::vector<QString>& titles,
    int32_t rowCount, int32_t irv);
// Covariance and correlation matrices and the decomposition of the chosen one.
void DecomposePrincipalComponents(PrincipalComponentsResult& r);
// The score of row i on component k: standardised values for the correlation matrix, raw
// ones for the covariance matrix.
double ComponentScore(const PrincipalComponentsResult& r, int32_t i, int32_t k);
// Flags (1..N) of the variables that correlate negatively with the first component's scores,
// the component being turned so that its coefficients sum to a positive number.
std::vector<bool> ReversedVariables(const PrincipalComponentsResult& r);
// Negates the flagged variables; returns "Sign was reversed for: " and their titles.
QString ReverseVariables(PrincipalComponentsResult& r, const std::vector<bool>& flags);

struct CronbachAlphaResult {
    double alpha = MissingValue, alphaLower = MissingValue;
    double standardised = MissingValue, standardisedLower = MissingValue;
    std::vector<double> deleted, standardisedDeleted;  // 1..N
};
// confidence outside (0, 1) stands as 0.95.
CronbachAlphaResult ComputeCronbachAlpha(const PrincipalComponentsResult& r, double confidence);

}  // namespace korvane::analyses::regression

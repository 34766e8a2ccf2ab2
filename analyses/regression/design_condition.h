// design_condition.h: how far the design of a linear fit is from singular, and the report's
// note when its estimates may have lost digits to that.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <vector>

#include "analyses/regression/linear_model_computation.h"

namespace korvane::analyses::regression {

// A design is ill-conditioned when a variance inflation factor exceeds this, or when the
// reciprocal condition number of its centred and scaled predictors falls below the other.
inline constexpr double kIllConditionedInflation = 1e10;
inline constexpr double kIllConditionedReciprocal = 1e-10;

// Smallest over largest singular value of the predictor columns the fit is made on (the
// intercept left out; a polynomial's powers of its centred x), weighted, centred when the fit
// has an intercept, each scaled to unit length; 1 for a single column, 0 when a column is
// constant or all zero, MissingValue when nothing can be said.
double ReciprocalConditionNumber(const LinearModelFit& fit);

// The variance inflation factors of those columns: InflationFactors, except of a polynomial,
// whose table shows those of the powers of x.
std::vector<double> FittedInflationFactors(const LinearModelFit& fit);

// The note for a fit whose design, as it is fitted, is ill-conditioned, naming the figure
// that shows it; empty otherwise.
QString LostDigitsNote(const LinearModelFit& fit);

}  // namespace korvane::analyses::regression

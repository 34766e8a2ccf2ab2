// probit_computation.h: the probit and logit dose-response fit with a natural response rate,
// the doses for 50% and a further centile with their fiducial limits, and the values the
// interpolation, further statistics and plot read from the kept fit.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace korvane::analyses::regression {

// Fault codes of the fit (1..7, 10) and of the limits (8, 9).
inline constexpr int32_t kProbitRespondersAboveSubjects = 1;
inline constexpr int32_t kProbitTooFewDoses = 2;
inline constexpr int32_t kProbitNegativeDose = 3;
inline constexpr int32_t kProbitDosesNotPositive = 4;
inline constexpr int32_t kProbitTooFewAfterControls = 6;
inline constexpr int32_t kProbitZeroWeights = 7;
inline constexpr int32_t kProbitLimitsNegative = 8;
inline constexpr int32_t kProbitSlopeInsignificant = 9;
inline constexpr int32_t kProbitNotConverged = 10;

enum class ProbitModel : int32_t { Probit = 1, Logit = 2 };

// One dose level as entered.
struct ProbitDoseRow {
    double Dose = 0, Subjects = 0, Responders = 0;
};

struct ProbitInput {
    ProbitModel Model = ProbitModel::Probit;
    bool LogDose = false;
    std::vector<ProbitDoseRow> Rows;  // the usable rows, in any order
    bool ControlGiven = false;
    int32_t ControlSubjects = 0, ControlResponders = 0;
    double Confidence = 0.95;  // fraction
    double Centile = 90;       // percent, the further dose
};

// A dose with its fiducial limits without and with the allowance for heterogeneity.
struct ProbitDose {
    double Dose = 0;
    double Lower = 0, Upper = 0;
    double LowerHet = 0, UpperHet = 0;
};

// The fit the probit options read. Rows are 0-based and sorted by ascending dose; a value the
// run did not reach stays 0.
struct ProbitFit {
    ProbitModel Model = ProbitModel::Probit;
    bool LogDose = false;
    int32_t Iterations = 0;
    int32_t DoseRowCount = 0;
    std::vector<double> Dose, Subjects, Responders;
    std::vector<double> AdjustedProportion;
    double Intercept = 0, Slope = 0, SlopeT = 0, SlopeVariance = 0, SumWeights = 0, Sxx = 0,
           Sxy = 0, Syy = 0, SlopeSeHet = 0, SlopeSe = 0, NaturalRateSe = 0, NaturalRateSeHet = 0,
           HeterogeneityP = 0, HeterogeneityDf = 0, MeanX = 0, ConfidenceFraction = 0,
           ControlRate = 0, NaturalRate = 0;
    // The dose scale x about its mean MeanX = XShift + XCentred (XShift a dose of the fit),
    // and the linear predictor at that mean: Y = CentredIntercept + Slope ((x - XShift) -
    // XCentred) keeps its digits beside a common offset of the doses, where Intercept +
    // Slope x cancels.
    double XShift = 0, XCentred = 0, CentredIntercept = 0;
    double LinearPredictor(double x) const {
        return CentredIntercept + Slope * ((x - XShift) - XCentred);
    }
    // The x at which the linear predictor is y.
    double AbscissaAt(double y) const {
        return XShift + (XCentred + (y - CentredIntercept) / Slope);
    }
    // The report's further figures.
    double Centile = 90;
    double ChiSquare = 0;
    double SlopeP = 0;
    ProbitDose Ed50, EdCentile;
    int32_t FitFault = 0, LimitsFault = 0;
    // False until a fit ran to its end without a fault; the options refuse to read it then.
    bool Fitted = false;

    bool Heterogeneous() const { return HeterogeneityP < 0.05; }
};

// Sorts the rows, fits, and (when the fit succeeded) computes the limits.
ProbitFit FitProbitAnalysis(const ProbitInput& input);

// The proportion of the model at linear predictor y, without the natural response rate.
double ProbitResponse(ProbitModel model, double y);
// The linear predictor of a model proportion p in (0, 1).
double ProbitPredictor(ProbitModel model, double p);
// x of a dose as the fit uses it: log10 with log doses, where 0 stands as 1E-30.
double ProbitAbscissa(const ProbitFit& fit, double dose);

// One row of the further statistics' table.
struct ProbitExpectedRow {
    double Dose = 0, Subjects = 0, Responders = 0, Expected = 0;
};
std::vector<ProbitExpectedRow> ProbitExpectedResponders(const ProbitFit& fit);

}  // namespace korvane::analyses::regression

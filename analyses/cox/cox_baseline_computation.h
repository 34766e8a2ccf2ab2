// cox_baseline_computation.h: the baseline survival (Kalbfleisch-Prentice) and cumulative
// hazard (Breslow) of a fitted Cox model at every observation's time, stratum by stratum, the
// table of event times, and the Cox-Snell, martingale and deviance residuals.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "analyses/cox/cox_model_state.h"

namespace korvane::analyses::cox {

struct CoxBaselineRecord {
    int32_t StratumNumber = 0;
    double Time = 0;
    int32_t SubGroupValue = 0;
    int32_t EventFlag = 0;
    double Survival = MissingValue;
    double CumulativeHazard = MissingValue;
    double RiskScore = 0;
    int32_t ObservationNumber = 0;  // from 1, the row of the observation
};

// One record per observation, in observation order, from the model's rows; the risk scores
// are relative to the model's baseline subject, the survival and hazard left to
// EstimateCoxBaseline.
std::vector<CoxBaselineRecord> MakeBaselineRecords(const CoxModelState& model);

// Sorts the records by stratum, time and risk score and estimates Survival and
// CumulativeHazard of every record of the fit; records the fit excluded get MissingValue and
// take no part. A time whose tied-event equation does not converge leaves that time and the
// rest of its stratum MissingValue. Returns the number of strata met.
int32_t EstimateCoxBaseline(std::vector<CoxBaselineRecord>& records);

// The conditional baseline survival factor alpha of a time with d tied events: the root of
// sum r/(1 - alpha^r) = R by Newton's method from exp(-d/R); MissingValue when 300 steps do
// not converge.
double SolveTiedEventSurvivalFactor(double eventCount, const std::vector<double>& riskScores,
                                    double riskSetTotal);

// The rows of the event-time table from records sorted as EstimateCoxBaseline leaves them:
// one per distinct event time of each stratum.
struct CoxBaselineRow {
    int32_t stratum = 0;
    double time = 0, survival = 0, hazard = 0, hazardRatio = 0;
};
std::vector<CoxBaselineRow> BaselineTableRows(const std::vector<CoxBaselineRecord>& sorted);

struct CoxResidual {
    double coxSnell = MissingValue;
    double martingale = MissingValue;
    double deviance = MissingValue;
};
// The residuals of one record; MissingValue for a record without estimates.
CoxResidual CoxResidualsOf(const CoxBaselineRecord& record);

}  // namespace korvane::analyses::cox

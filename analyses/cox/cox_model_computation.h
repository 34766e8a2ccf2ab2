// cox_model_computation.h: the Cox command's work between the fetched columns and the results
// window, with no window: the time shift, the terms and their classification, the centring,
// the fit and the model the window and its analyses read.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/cox/cox_model_state.h"

namespace korvane::analyses::cox {

// Category count of a predictor (1 constant, 2 two-valued, 99 more) and, when two-valued,
// its two values, the smaller first; missing cells take no part.
int32_t ClassifyBinaryPredictor(const std::vector<double>& values, int32_t rowCount,
                                std::vector<double>& pair);

// The columns the command fetched, rows 1..n (element 0 unused): the times, the event values
// (0 censored, above 0 an event, above 1 that many events), one column per predictor and,
// when given, the strata.
struct CoxFetchedColumns {
    std::vector<double> time, events;
    std::vector<std::vector<double>> predictors;
    std::vector<double> stratum;  // empty: one stratum
};

// What must be added to every present time of rows 1..n for all of them to be above 0: 0 when
// they are, else 1 + the largest magnitude of those at or below 0.
double CoxTimeShift(const std::vector<double>& time, int32_t n);

// The terms of the predictors, rows 1..n, titled as given.
std::vector<CoxTermRecord> CoxTerms(const std::vector<std::vector<double>>& predictors,
                                    const std::vector<QString>& titles, int32_t n);

struct CoxWindowOptions {
    double tolerance = 1e-7;
    double splittingRatio = 1000;  // -1: no splitting
    bool centre = true;            // continuous terms on the mean of their present cells
    double timeShift = 0;          // added to every present time
};

// The fit the window reports, from n rows of the fetched columns, into model (all but its
// event title): the model's figures, its rows and the covariates given to the fit. Returns
// the fit's fault (0 none); model is complete only without one. The columns are used up.
int32_t FitCoxWindowModel(CoxFetchedColumns columns, int32_t n, std::vector<CoxTermRecord> terms,
                          const CoxWindowOptions& options, CoxModelState& model);

}  // namespace korvane::analyses::cox

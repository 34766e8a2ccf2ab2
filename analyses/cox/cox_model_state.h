// cox_model_state.h: the fitted Cox model that the results window and its analyses read, from
// the end of the fit until the window closes; nothing in it is recomputed from the worksheet.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::cox {

using platform::runtime::MissingValue;

// One observation, in the order of the worksheet selection: what the analyses read of it. The
// baseline survival and hazard at its time are not kept: the baseline analyses estimate them
// again, for the model's baseline subject.
struct CoxObservationRow {
    double leverage = MissingValue;     // events only
    double coxSnell = MissingValue;     // r x H, H the fit's cumulative baseline hazard
    double risk = MissingValue;         // exp(b'(x - mean))
    double hazardRatio = MissingValue;  // exp(b'x)
    double time = 0;                    // after any shift
    int32_t event = 0;                  // 1 event, 0 censored
    int32_t stratum = -1;               // -1: excluded from the fit
};

// A model term: its predictor's title and, for a two-valued predictor, its two values.
struct CoxTermRecord {
    QString title;
    int32_t categoryCount = 0;    // 1 constant, 2 two-valued, 99 more
    std::vector<QString> labels;  // the smaller and the larger value as text
    std::vector<double> values;   // the same two values
};

struct CoxModelState {
    int32_t n = 0;         // the selected observations, the rows of every saved column
    int32_t analysed = 0;  // those the fit used
    int32_t m = 0;
    int32_t estimatedTerms = 0;  // the degrees of freedom of the likelihood-ratio test
    double logLikelihood = 0;
    double nullLogLikelihood = 0;
    double d = 0;  // the events of the observations used, weighted by their counts
    bool hasStrata = false;
    QString eventTitle;
    int32_t multipleEventRows = 0;  // rows whose event value counts several events
    std::vector<CoxObservationRow> rows;
    std::vector<double> b, se, z;
    std::vector<bool> estimated;
    std::vector<CoxTermRecord> terms;
    std::vector<std::vector<double>> covariates;  // per term, the values given to the fit
    // Per term: the mean taken off before the fit (0 uncentred), and the covariate value of
    // the subject the baseline describes, in the values given to the fit (0, or the mean of
    // the observations used when centring is on).
    std::vector<double> centres, baseline;
};

}  // namespace korvane::analyses::cox

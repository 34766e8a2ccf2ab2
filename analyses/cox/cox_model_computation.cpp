// cox_model_computation.cpp: the Cox command's work from the fetched columns to the model.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_model_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/cox/cox_baseline_computation.h"
#include "analyses/cox/cox_fit_computation.h"
#include "analyses/survival/event_count_note.h"
#include "platform/runtime/number_format.h"

namespace korvane::analyses::cox {

int32_t ClassifyBinaryPredictor(const std::vector<double>& values, int32_t rowCount,
                                std::vector<double>& pair) {
    pair.clear();
    std::vector<double> seen;
    for (int32_t i = 1; i <= rowCount && size_t(i) < values.size(); ++i) {
        const double v = values[size_t(i)];
        if (v == MissingValue) continue;
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
        seen.push_back(v);
        if (seen.size() > 2) return 99;
    }
    if (seen.size() < 2) return 1;
    pair = {std::min(seen[0], seen[1]), std::max(seen[0], seen[1])};
    return 2;
}

double CoxTimeShift(const std::vector<double>& time, int32_t n) {
    double worst = 0;
    bool shift = false;
    for (int32_t i = 1; i <= n && size_t(i) < time.size(); ++i) {
        const double t = time[size_t(i)];
        if (t != MissingValue && t <= 0) {
            shift = true;
            worst = std::max(worst, std::fabs(t));
        }
    }
    return shift ? 1 + worst : 0;
}

std::vector<CoxTermRecord> CoxTerms(const std::vector<std::vector<double>>& predictors,
                                    const std::vector<QString>& titles, int32_t n) {
    std::vector<CoxTermRecord> terms(predictors.size());
    for (size_t k = 0; k < predictors.size(); ++k) {
        CoxTermRecord& t = terms[k];
        t.title = k < titles.size() ? titles[k] : QString();
        t.categoryCount = ClassifyBinaryPredictor(predictors[k], n, t.values);
        for (double v : t.values) t.labels.push_back(platform::runtime::FormatGeneral(v));
    }
    return terms;
}

int32_t FitCoxWindowModel(CoxFetchedColumns columns, int32_t n, std::vector<CoxTermRecord> terms,
                          const CoxWindowOptions& options, CoxModelState& model) {
    std::vector<double> time(columns.time.begin() + 1, columns.time.begin() + 1 + n);
    if (options.timeShift != 0)
        for (double& t : time)
            if (t != MissingValue) t += options.timeShift;
    CoxFitInput in;
    in.time = time;
    std::vector<double> status(columns.events.begin() + 1, columns.events.begin() + 1 + n);
    const int32_t multipleEventRows =
        status.empty() ? 0 : survival::CountMultipleEventRows(status, 0, status.size() - 1);
    bool counts = false;
    for (double v : status) {
        in.censoring.push_back(v == MissingValue ? MissingValue : (v > 0 ? 0.0 : 1.0));
        counts = counts || (v != MissingValue && v > 1);
    }
    if (counts)
        for (double v : status) in.weight.push_back(v != MissingValue && v > 1 ? v : 1.0);
    if (!columns.stratum.empty())
        in.stratum.assign(columns.stratum.begin() + 1, columns.stratum.begin() + 1 + n);
    in.tolerance = options.tolerance;
    in.splittingRatio = options.splittingRatio;
    const size_t p = columns.predictors.size();
    in.terms.resize(p);
    std::vector<double> centres(p, 0.0);
    for (size_t k = 0; k < p; ++k) {
        std::vector<double> v(columns.predictors[k].begin() + 1,
                              columns.predictors[k].begin() + 1 + n);
        // Centred on the mean of the present cells; missing cells stay missing.
        if (options.centre && terms[k].categoryCount > 2) {
            double sum = 0;
            int32_t count = 0;
            for (double x : v)
                if (x != MissingValue) {
                    sum += x;
                    ++count;
                }
            const double mean = count > 0 ? sum / count : 0;
            centres[k] = mean;
            for (double& x : v)
                if (x != MissingValue) x -= mean;
        }
        in.terms[k] = std::move(v);
    }
    in.iterationLimit = 30;

    const CoxFitResult fit = FitCoxModel(in);
    if (fit.fault != 0) return fit.fault;

    model.n = n;
    model.m = fit.m;
    model.estimatedTerms = fit.estimatedTerms;
    model.logLikelihood = fit.logLikelihood;
    model.nullLogLikelihood = fit.nullLogLikelihood;
    model.hasStrata = !in.stratum.empty();
    model.multipleEventRows = multipleEventRows;
    model.b = fit.b;
    model.se = fit.se;
    model.z = fit.z;
    model.estimated = fit.estimated;
    model.terms = terms;
    model.covariates = in.terms;
    model.rows.resize(size_t(n));
    model.analysed = 0;
    model.d = 0;
    for (int32_t i = 0; i < n; ++i) {
        const CoxObservationResult& o = fit.observations[size_t(i)];
        CoxObservationRow& row = model.rows[size_t(i)];
        row.survival = o.survival;
        row.leverage = o.leverage;
        row.coxSnell = o.coxSnell;
        row.hazard = o.hazard;
        row.risk = o.risk;
        row.time = time[size_t(i)];
        row.event = in.censoring[size_t(i)] == 0 ? 1.0 : 0.0;
        row.stratum = fit.strata[size_t(i)];
        row.hazardRatio = o.hazardRatio;
        if (row.stratum >= 0) ++model.analysed;
        if (row.stratum >= 0 && row.event != 0)
            model.d += in.weight.empty() ? 1.0 : in.weight[size_t(i)];
    }
    model.centres = centres;
    model.baseline = BaselineSubject(model, options.centre);
    return 0;
}

}  // namespace korvane::analyses::cox

// cox_model_computation.cpp: the Cox command's work from the fetched columns to the model.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_model_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/cox/cox_fit_computation.h"
#include "analyses/survival/event_count_note.h"
#include "numeric/huge_pages.h"
#include "numeric/shifted_sums.h"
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
    // The fetched columns become the fit's input where they lie, rows 1..n; the predictors move
    // up a place, so that they become the model's covariates as they stand.
    double* time = columns.time.data() + 1;
    if (options.timeShift != 0)
        for (int32_t i = 0; i < n; ++i)
            if (time[i] != MissingValue) time[i] += options.timeShift;
    const int32_t multipleEventRows =
        n > 0 ? survival::CountMultipleEventRows(columns.events, 1, size_t(n)) : 0;
    // Event values above 1 count that many events: the fit weighs such an observation by its
    // count. The values then become censoring codes.
    double* events = columns.events.data() + 1;
    const bool counts = multipleEventRows > 0;
    std::vector<double> weight;
    if (counts) {
        numeric::ReserveOnHugePages(weight, size_t(n));
        for (int32_t i = 0; i < n; ++i)
            weight.push_back(events[i] != MissingValue && events[i] > 1 ? events[i] : 1.0);
    }
    for (int32_t i = 0; i < n; ++i)
        if (events[i] != MissingValue) events[i] = events[i] > 0 ? 0.0 : 1.0;

    const size_t p = columns.predictors.size();
    std::vector<double> centres(p, 0.0);
    for (size_t k = 0; k < p; ++k) {
        std::vector<double>& v = columns.predictors[k];
        // Centred on the mean of the present cells, by the corrected two-pass form taken less
        // the first of them; missing cells stay missing.
        if (options.centre && terms[k].categoryCount > 2) {
            auto present = [&](auto&& f) {
                for (int32_t i = 1; i <= n; ++i)
                    if (v[size_t(i)] != MissingValue) f(v[size_t(i)]);
            };
            double first = 0;
            for (int32_t i = 1; i <= n; ++i)
                if (v[size_t(i)] != MissingValue) {
                    first = v[size_t(i)];
                    break;
                }
            const double mean = first + numeric::ShiftedMean(present, first);
            centres[k] = mean;
            for (int32_t i = 0; i < n; ++i) {
                const double x = v[size_t(i) + 1];
                v[size_t(i)] = x != MissingValue ? x - mean : x;
            }
        } else {
            std::copy(v.begin() + 1, v.begin() + 1 + n, v.begin());
        }
        v.resize(size_t(n));
    }

    CoxFitData in;
    in.n = n;
    in.time = time;
    in.censoring = events;
    in.weight = counts ? weight.data() : nullptr;
    in.stratum = columns.stratum.empty() ? nullptr : columns.stratum.data() + 1;
    for (const std::vector<double>& v : columns.predictors) in.terms.push_back(v.data());
    in.tolerance = options.tolerance;
    in.splittingRatio = options.splittingRatio;
    in.iterationLimit = 30;
    CoxFitResult fit = FitCoxModel(in, model.rows);
    if (fit.fault != 0) return fit.fault;

    model.n = n;
    model.m = fit.m;
    model.estimatedTerms = fit.estimatedTerms;
    model.logLikelihood = fit.logLikelihood;
    model.nullLogLikelihood = fit.nullLogLikelihood;
    model.hasStrata = in.stratum != nullptr;
    model.multipleEventRows = multipleEventRows;
    model.b = std::move(fit.b);
    model.se = std::move(fit.se);
    model.z = std::move(fit.z);
    model.estimated = std::move(fit.estimated);
    model.terms = std::move(terms);
    model.covariates = std::move(columns.predictors);
    model.centres = std::move(centres);
    // One walk over the rows counts the observations used and their events and, when centring,
    // sums each term over them in row order for the baseline subject: every term's mean over
    // the observations used, the two-valued ones too; 0 uncentred.
    model.analysed = 0;
    model.d = 0;
    const size_t summed = options.centre ? std::min(size_t(model.m), p) : 0;
    std::vector<double> sum(summed, 0.0);
    std::vector<int32_t> present(summed, 0);
    for (int32_t i = 0; i < n; ++i) {
        const CoxObservationRow& row = model.rows[size_t(i)];
        if (row.stratum < 0) continue;
        ++model.analysed;
        if (row.event != 0) model.d += counts ? weight[size_t(i)] : 1.0;
        for (size_t k = 0; k < summed; ++k) {
            const double x = model.covariates[k][size_t(i)];
            if (x != MissingValue) {
                sum[k] += x;
                ++present[k];
            }
        }
    }
    model.baseline.assign(size_t(model.m), 0.0);
    for (size_t k = 0; k < summed; ++k)
        model.baseline[k] = present[k] > 0 ? sum[k] / present[k] : 0;
    return 0;
}

}  // namespace korvane::analyses::cox

// cox_baseline_computation.cpp: baseline survival and hazard of a fitted Cox model.
//
// Computes:  per stratum, the Kalbfleisch-Prentice product-limit baseline survival and the
//            Breslow cumulative baseline hazard at each observation's time, for the model's
//            baseline subject (Kalbfleisch and Prentice 2002, 4.3).
// Method:    one pass over the records sorted by stratum and time, the risk-set total kept
//            as a running suffix sum; at a single event alpha = (1 - r/R)^(1/r), at tied
//            events Newton's method on sum r/(1 - alpha^r) = R.
// Special cases: a time whose equation does not converge, and every later time of its
//            stratum, gets MissingValue; observations the fit excluded get MissingValue.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/cox/cox_baseline_computation.h"

#include <cmath>

#include "platform/sortlib/record_sort.h"

namespace korvane::analyses::cox {

namespace sl = platform::sortlib;

std::vector<CoxBaselineRecord> MakeBaselineRecords(const CoxModelState& model) {
    // exp(b'x) / exp(b'x0): the risk relative to the baseline subject x0.
    double shift = 0;
    for (size_t k = 0; k < model.baseline.size() && k < model.b.size(); ++k)
        if (k >= model.estimated.size() || model.estimated[k])
            shift += model.b[k] * model.baseline[k];
    const double scale = std::exp(-shift);
    std::vector<CoxBaselineRecord> records(size_t(model.n));
    for (int32_t i = 0; i < model.n; ++i) {
        const CoxObservationRow& row = model.rows[size_t(i)];
        CoxBaselineRecord& r = records[size_t(i)];
        r.StratumNumber = row.stratum;
        r.Time = row.time;
        r.EventFlag = row.event;
        r.RiskScore = row.stratum < 0 ? 0 : row.hazardRatio * scale;
        r.ObservationNumber = i + 1;
    }
    return records;
}

double SolveTiedEventSurvivalFactor(double eventCount, const std::vector<double>& r, double total) {
    double alpha = std::exp(-eventCount / total);
    const int32_t d = int32_t(std::nearbyint(eventCount));
    for (int32_t count = 0;; ++count) {
        double a = 0, b = 0;
        for (int32_t k = 0; k < d && size_t(k) < r.size(); ++k) {
            const double p = std::pow(alpha, r[size_t(k)]);
            a += r[size_t(k)] / (1 - p);
            b += r[size_t(k)] * r[size_t(k)] * p / ((1 - p) * (1 - p) * alpha);
        }
        const double delta = (a - total) / b;
        if (!std::isfinite(delta)) return MissingValue;
        alpha -= delta;
        // A root outside [0, 1] is no survival factor.
        if (std::fabs(delta) <= 1e-7) return alpha >= 0 && alpha <= 1 ? alpha : MissingValue;
        if (count + 1 >= 300) return MissingValue;
    }
}

int32_t EstimateCoxBaseline(std::vector<CoxBaselineRecord>& records) {
    using R = CoxBaselineRecord;
    const int32_t n = int32_t(records.size());
    sl::DxSortArrayMulti(records, 0, n - 1, sl::Ascending(&R::StratumNumber),
                         sl::Ascending(&R::Time), sl::Ascending(&R::RiskScore));
    // The risk-set total from each record to the end of its stratum.
    std::vector<double> suffix(size_t(n) + 1, 0.0);
    for (int32_t i = n - 1; i >= 0; --i) {
        const bool sameStratum =
            i + 1 < n && records[size_t(i + 1)].StratumNumber == records[size_t(i)].StratumNumber;
        suffix[size_t(i)] =
            records[size_t(i)].RiskScore + (sameStratum ? suffix[size_t(i + 1)] : 0);
    }
    int32_t strata = 0;
    int32_t current = 0;
    double S = 1, H = 0;
    bool failed = false;
    std::vector<double> scores;
    for (int32_t i = 0; i < n;) {
        const int32_t s = records[size_t(i)].StratumNumber;
        int32_t end = i + 1;
        while (end < n && records[size_t(end)].StratumNumber == s &&
               records[size_t(end)].Time == records[size_t(i)].Time)
            ++end;
        if (s < 0) {
            for (int32_t k = i; k < end; ++k) {
                records[size_t(k)].Survival = MissingValue;
                records[size_t(k)].CumulativeHazard = MissingValue;
            }
            i = end;
            continue;
        }
        if (strata == 0 || s != current) {
            current = s;
            ++strata;
            S = 1;
            H = 0;
            failed = false;
        }
        scores.clear();
        for (int32_t k = i; k < end; ++k)
            if (records[size_t(k)].EventFlag != 0) scores.push_back(records[size_t(k)].RiskScore);
        const double d = double(scores.size());
        const double total = suffix[size_t(i)];
        double alpha = 1;
        if (d == 1) {
            const double r = scores[0];
            alpha = std::pow(1 - r / total, 1 / r);
        } else if (d >= 2) {
            alpha = SolveTiedEventSurvivalFactor(d, scores, total);
        }
        if (d > 0) H += d / total;
        if (alpha == MissingValue || !std::isfinite(alpha)) failed = true;
        if (!failed) S *= alpha;
        for (int32_t k = i; k < end; ++k) {
            records[size_t(k)].Survival = failed ? MissingValue : S;
            records[size_t(k)].CumulativeHazard = failed ? MissingValue : H;
        }
        i = end;
    }
    return strata;
}

std::vector<CoxBaselineRow> BaselineTableRows(const std::vector<CoxBaselineRecord>& sorted) {
    std::vector<CoxBaselineRow> rows;
    bool listed = false;
    double lastTime = 0;
    int32_t lastStratum = 0;
    for (const CoxBaselineRecord& r : sorted) {
        if (r.StratumNumber < 0 || r.EventFlag == 0) continue;
        if (listed && r.StratumNumber == lastStratum && r.Time == lastTime) continue;
        rows.push_back({r.StratumNumber, r.Time, r.Survival, r.CumulativeHazard, r.RiskScore});
        listed = true;
        lastTime = r.Time;
        lastStratum = r.StratumNumber;
    }
    return rows;
}

CoxResidual CoxResidualsOf(const CoxBaselineRecord& rec) {
    CoxResidual out;
    if (rec.StratumNumber < 0 || rec.CumulativeHazard == MissingValue) return out;
    const double delta = rec.EventFlag != 0 ? 1 : 0;
    const double e = rec.RiskScore * rec.CumulativeHazard;
    const double M = delta - e;
    out.coxSnell = e;
    out.martingale = M;
    const double inner = M + (delta != 0 ? delta * std::log(delta - M) : 0);
    const double D = std::sqrt(std::max(0.0, -2 * inner));
    out.deviance = M < 0 ? -D : (M > 0 ? D : 0);
    return out;
}

}  // namespace korvane::analyses::cox

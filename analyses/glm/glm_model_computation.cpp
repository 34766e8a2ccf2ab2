// glm_model_computation.cpp: the figures of the logistic and Poisson reports that need no
// window: the observations prepared from the launcher's columns, log-likelihoods, the
// Hosmer-Lemeshow grouping, per-observation fits and residuals, classification counts,
// Koopman's score limits and the bootstrap's subject search.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_model_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/proportion_intervals.h"

namespace korvane::analyses::glm {

namespace {

constexpr double kEps = 1.11022302462516E-16;

double Cell(const GlmLaunchData& d, int32_t c, int32_t r) {
    const auto& cols = *d.columns;
    if (c < 0 || size_t(c) >= cols.size() || r < 0 || size_t(r) >= cols[size_t(c)].size())
        return MissingValue;
    return cols[size_t(c)][size_t(r)];
}

QString RecordTitle(const GlmLaunchData& d, int32_t c) {
    const auto& recs = *d.records;
    return c >= 0 && size_t(c) < recs.size() ? recs[size_t(c)].Title.trimmed() : QString();
}

// The observation fields both models share; complete(r) says whether row r is used and
// take(r) stores its response and trials.
template <class Complete, class Take>
bool PrepareRows(GlmModelState& s, const GlmLaunchData& d, const GlmLaunchOptions& o,
                 int32_t& dropped, Complete complete, Take take) {
    if (d.columns == nullptr || d.records == nullptr || d.records->empty()) return false;
    const int32_t n = std::max((*d.records)[0].N, 0);
    const int32_t m = std::max(d.lastColumn - 2, 0);
    s = GlmModelState{};
    s.PredictorCount = m;
    s.UseWeights = o.weights;
    s.HasIntercept = o.intercept;
    s.ParameterCount = s.HasIntercept ? m + 1 : m;
    s.Precision = o.precision;
    s.Labels.assign(size_t(m) + 1, QString());
    for (int32_t k = 1; k <= m; ++k) s.Labels[size_t(k)] = RecordTitle(d, k + 2);
    int32_t j = 0;
    for (int32_t r = 1; r <= n; ++r) {
        bool ok = complete(r);
        if (s.UseWeights && Cell(d, 2, r) == MissingValue) ok = false;
        for (int32_t c = 3; c <= m + 2 && ok; ++c) ok = Cell(d, c, r) != MissingValue;
        if (!ok) continue;
        ++j;
        take(r);
        s.PriorWeights.push_back(s.UseWeights ? Cell(d, 2, r) : 1.0);
        for (int32_t c = 3; c <= m + 2; ++c) s.Design.push_back(Cell(d, c, r));
        const double row = Cell(d, m + 3, r);
        s.SourceRows.push_back(row != MissingValue && row > 0 ? int32_t(std::nearbyint(row)) : r);
    }
    dropped = n - j;
    s.ObservationCount = j;
    return true;
}

}  // namespace

bool PrepareLogisticData(GlmModelState& s, const GlmLaunchData& d, const GlmLaunchOptions& o,
                         int32_t& dropped) {
    const bool ok = PrepareRows(
        s, d, o, dropped,
        [&](int32_t r) { return Cell(d, 0, r) != MissingValue && Cell(d, 1, r) != MissingValue; },
        [&](int32_t r) {
            const double trials = Cell(d, 0, r);
            double y = Cell(d, 1, r);
            // No observed proportion is exactly 0 or 1.
            if (y == 0) y = kEps;
            if (y == trials) y = trials - kEps;
            s.Trials.push_back(trials);
            s.Responses.push_back(y);
        });
    if (ok) s.Labels[0] = RecordTitle(d, 1);
    return ok;
}

bool PreparePoissonData(GlmModelState& s, const GlmLaunchData& d, const GlmLaunchOptions& o,
                        int32_t& dropped) {
    int32_t zeroExposures = 0;
    return PreparePoissonData(s, d, o, dropped, zeroExposures);
}

bool PreparePoissonData(GlmModelState& s, const GlmLaunchData& d, const GlmLaunchOptions& o,
                        int32_t& dropped, int32_t& zeroExposures) {
    const bool exposure = o.exposure;
    zeroExposures = 0;
    const bool ok = PrepareRows(
        s, d, o, dropped,
        [&](int32_t r) {
            if (Cell(d, 0, r) == MissingValue || Cell(d, 1, r) == MissingValue) return false;
            if (!exposure || Cell(d, 1, r) > 0) return true;
            // Counted as a zero exposure only when nothing else of the row is missing.
            bool complete = !(o.weights && Cell(d, 2, r) == MissingValue);
            for (int32_t c = 3; c <= std::max(d.lastColumn - 2, 0) + 2 && complete; ++c)
                complete = Cell(d, c, r) != MissingValue;
            if (complete) ++zeroExposures;
            return false;
        },
        [&](int32_t r) {
            s.Responses.push_back(Cell(d, 0, r));
            s.Trials.push_back(exposure ? Cell(d, 1, r) : 1.0);
        });
    if (ok) {
        s.Labels[0] = RecordTitle(d, 0);
        s.ExposureGiven = exposure;
    }
    return ok;
}

double LogisticLogLikelihood(const GlmModelState& s) {
    double sum = 0;
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        if (n == 0) continue;
        const double pi = s.Fitted[size_t(i)] / n;
        if (pi == 0) continue;
        const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
        const double y = s.Responses[size_t(i)];
        // A fitted proportion of 1 contributes nothing from its non-responders.
        const double rest = n - y == 0 || pi >= 1 ? 0 : (n - y) * std::log(1 - pi);
        sum += w * (y * std::log(pi) + rest);
    }
    return sum;
}

double PoissonLogLikelihood(const GlmModelState& s) {
    double sum = 0;
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
        const double y = s.Responses[size_t(i)];
        const double mu = s.Fitted[size_t(i)];
        const double y1 = y + 1;
        // A fitted count of 0 has log-likelihood 0 when nothing was observed.
        const double term = mu > 0 ? y * std::log(mu) - mu : (y == 0 ? 0 : -HUGE_VAL);
        sum += w * (term - numeric::lib::ALOGAM(&y1));
    }
    return sum;
}

GlmModelStatistics ModelStatistics(const GlmModelState& s, bool poisson) {
    GlmModelStatistics c;
    if (s.ResidualDf > 0) {
        for (int32_t i = 0; i < s.ObservationCount; ++i) {
            const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
            const double y = s.Responses[size_t(i)], mu = s.Fitted[size_t(i)];
            if (poisson) {
                c.x2 += std::pow((y - mu) * std::sqrt(w), 2) / std::max(mu, 1.11022302462516E-16);
            } else {
                const double n = s.Trials[size_t(i)];
                const double pi = n == 0 ? 0 : mu / n;
                if (pi != 0 && pi != 1)
                    c.x2 += std::pow((y - pi * n) * std::sqrt(w), 2) / (pi * n * (1 - pi));
            }
        }
    }
    const bool fitted = s.Fitted.size() >= size_t(s.ObservationCount) && s.ObservationCount > 0;
    if (fitted) {
        c.ll = poisson ? PoissonLogLikelihood(s) : LogisticLogLikelihood(s);
        if (!std::isfinite(c.ll)) c.ll = MissingValue;
    }
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        if (s.UseWeights && s.PriorWeights[size_t(i)] == 0) continue;
        c.subjects += poisson ? 1.0 : s.Trials[size_t(i)];
    }
    if (c.ll != MissingValue && c.subjects > 0) {
        const double p = s.Rank;
        c.aic = -2 * c.ll + 2 * p;
        c.schwarz = -2 * c.ll + p * std::log(c.subjects);
    }
    if (s.NullDeviance != MissingValue && s.Deviance != MissingValue) {
        c.lr = s.NullDeviance - s.Deviance;
        if (s.NullDeviance != 0) c.devianceRatio = c.lr / s.NullDeviance;
    }
    if (c.ll != MissingValue && s.NullLogLikelihood != MissingValue && s.NullLogLikelihood != 0)
        c.mcFadden = 1 - c.ll / s.NullLogLikelihood;
    return c;
}

QString CoefficientLabel(const std::vector<QString>& labels, int32_t k, bool hasIntercept) {
    if (hasIntercept && k == 1) return QStringLiteral("Intercept");
    const int32_t c = hasIntercept ? k - 1 : k;
    const QString title = c >= 0 && size_t(c) < labels.size() ? labels[size_t(c)] : QString();
    return title.isEmpty() ? QStringLiteral("b") + QString::number(k) : title;
}

HosmerLemeshowResult HosmerLemeshow(const GlmModelState& s) {
    struct Record {
        double pi, y, n;
    };
    std::vector<Record> recs;
    double total = 0;
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        total += std::nearbyint(n);
        recs.push_back({n == 0 ? 0 : s.Fitted[size_t(i)] / n, s.Responses[size_t(i)], n});
    }
    std::stable_sort(recs.begin(), recs.end(),
                     [](const Record& a, const Record& b) { return a.pi < b.pi; });
    const double size = total / 10;
    double bound = std::floor(size);
    int32_t g = 1;
    double c = 0;
    std::vector<double> ng(11, 0.0), og(11, 0.0), eg(11, 0.0);
    for (const Record& r : recs) {
        if (c >= total) break;
        if (c >= bound && g < 10) {
            ++g;
            bound = std::floor(std::max(c + size, g * size));
        }
        ng[size_t(g)] += r.n;
        og[size_t(g)] += r.y;
        eg[size_t(g)] += r.pi * r.n;
        c += r.n;
    }
    HosmerLemeshowResult h;
    h.groups = g;
    int32_t nonEmpty = 0;
    for (int32_t k = 1; k <= g; ++k) {
        if (ng[size_t(k)] <= 0) continue;
        ++nonEmpty;
        if (eg[size_t(k)] <= 0) continue;
        const double pbar = eg[size_t(k)] / ng[size_t(k)];
        const double v = ng[size_t(k)] * pbar * (1 - pbar);
        if (v > 0) h.statistic += std::pow(og[size_t(k)] - eg[size_t(k)], 2) / v;
    }
    h.df = nonEmpty - 2;
    return h;
}

namespace {

bool Missing(double x) { return x == MissingValue; }

// The leverage as the model holds it; without residual df there is none.
double LeverageOf(const GlmModelState& s, int32_t i) {
    if (s.ResidualDf < 1 || size_t(i) >= s.Leverages.size()) return MissingValue;
    return s.Leverages[size_t(i)];
}

}  // namespace

LogisticFitRow LogisticFitStatistics(const GlmModelState& s, int32_t i) {
    const double M = MissingValue;
    LogisticFitRow r{};
    const double n = s.Trials[size_t(i)], y = s.Responses[size_t(i)], mu = s.Fitted[size_t(i)];
    r.trials = n;
    r.shownResponders = y > kEps ? y : 0;
    r.proportion = n == 0 ? M : mu / n;
    r.deviance = s.DevianceResiduals[size_t(i)];
    r.leverage = LeverageOf(s, i);
    r.pearson = r.stdPearson = r.deltaBeta = r.stdDeltaBeta = r.deltaDeviance = r.deltaChi = M;
    const double pi = r.proportion;
    if (Missing(pi) || pi * (1 - pi) == 0) return r;
    const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
    r.pearson = (y - pi * n) * std::sqrt(w) / std::sqrt(pi * n * (1 - pi));
    const double h = r.leverage;
    if (Missing(h) || !(1 - h > 0)) return r;
    r.stdPearson = r.pearson / std::sqrt(1 - h);
    const double a = r.pearson * r.pearson * h / (1 - h);
    r.deltaBeta = a;
    r.stdDeltaBeta = a / (1 - h);
    r.deltaDeviance = Missing(r.deviance) ? M : r.deviance * r.deviance + a;
    r.deltaChi = r.pearson * r.pearson / (1 - h);
    return r;
}

PoissonFitRow PoissonFitStatistics(const GlmModelState& s, int32_t i) {
    const double M = MissingValue;
    PoissonFitRow r{};
    const double t = s.Trials[size_t(i)], y = s.Responses[size_t(i)], mu = s.Fitted[size_t(i)];
    const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
    const double sw = std::sqrt(w);
    r.observed = y;
    r.expected = mu;
    r.observedIncidence = t == 0 ? M : y / t;
    r.expectedIncidence = t == 0 ? M : mu / t;
    r.residual = y - mu;
    r.freemanTukey =
        mu > 0 ? sw * std::sqrt(y) + sw * std::sqrt(y + 1) - sw * std::sqrt(4 * mu + 1) : M;
    r.deviance = s.DevianceResiduals[size_t(i)];
    r.leverage = LeverageOf(s, i);
    r.pearson = mu == 0 ? M : (y - mu) * sw / std::sqrt(mu);
    const double h = r.leverage;
    r.stdPearson =
        Missing(r.pearson) || Missing(h) || !(1 - h > 0) ? M : r.pearson / std::sqrt(1 - h);
    return r;
}

ClassificationCounts TallyClassification(const GlmModelState& s, double cutoff) {
    ClassificationCounts c;
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        const int32_t m = int32_t(std::nearbyint(n));
        const int32_t r = int32_t(std::nearbyint(s.Responses[size_t(i)]));
        // An observation without subjects adds nothing, whatever its proportion.
        if (m == 0) continue;
        if (s.Fitted[size_t(i)] / n >= cutoff) {
            c.tp += r;
            c.fp += m - r;
        } else {
            c.fn += r;
            c.tn += m - r;
        }
    }
    return c;
}

void LikelihoodRatioLimits(double X2, double X1, double N2, double N1, double z, double& lower,
                           double& upper) {
    numeric::RatioOfProportionsCI(X2, X1, N2, N1, z, lower, upper);
}

int32_t DrawnObservation(const std::vector<double>& cumulative, double t) {
    // The first observation whose running total reaches t.
    const auto at = std::lower_bound(cumulative.begin(), cumulative.end(), t);
    return int32_t(std::min<ptrdiff_t>(at - cumulative.begin(), ptrdiff_t(cumulative.size()) - 1)) +
           1;
}

}  // namespace korvane::analyses::glm

// glm_model_computation.cpp: the figures of the logistic and Poisson reports that need no
// window: the observations prepared from the launcher's columns, log-likelihoods, the
// Hosmer-Lemeshow grouping, per-observation fits and residuals, classification counts,
// Koopman's score limits and the bootstrap's subject search.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/glm/glm_model_computation.h"

#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "numeric/graph_routines.h"
#include "numeric/huge_pages.h"
#include "numeric/numlib_routines.h"
#include "numeric/parallel_for.h"
#include "numeric/proportion_intervals.h"
#include "report/rtf_escape.h"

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

// Column c of the launcher's data read where it lies: a row past its end, or a column past the
// last, reads as missing.
struct Cells {
    const double* values = nullptr;
    size_t size = 0;
    Cells(const GlmLaunchData& d, int32_t c) {
        const auto& cols = *d.columns;
        if (c >= 0 && size_t(c) < cols.size()) {
            values = cols[size_t(c)].data();
            size = cols[size_t(c)].size();
        }
    }
    double operator[](int32_t r) const {
        return r >= 0 && size_t(r) < size ? values[size_t(r)] : MissingValue;
    }
};

// The observation fields both models share; complete(r) says whether row r is used and
// take(r, j) stores its response and trials as observation j (from 0).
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
    std::vector<Cells> predictors;
    for (int32_t c = 3; c <= m + 2; ++c) predictors.emplace_back(d, c);
    const Cells weights(d, 2), numbers(d, m + 3);
    // The rows in pieces side by side: each piece's used rows counted first, then written where
    // the pieces before it end, so that the observations keep the rows' order.
    constexpr int32_t kPieceRows = 4096;
    const int32_t pieces = (n + kPieceRows - 1) / kPieceRows;
    std::vector<char> used(size_t(n) + 1, 0);
    std::vector<int32_t> starts(size_t(pieces) + 1, 0);
    numeric::ParallelFor(pieces, [&](int32_t t) {
        const int32_t first = 1 + t * kPieceRows, last = std::min(n, first + kPieceRows - 1);
        int32_t count = 0;
        for (int32_t r = first; r <= last; ++r) {
            bool ok = complete(r);
            if (s.UseWeights && weights[r] == MissingValue) ok = false;
            for (size_t c = 0; c < predictors.size() && ok; ++c)
                ok = predictors[c][r] != MissingValue;
            used[size_t(r)] = ok;
            count += ok;
        }
        starts[size_t(t) + 1] = count;
    });
    for (int32_t t = 0; t < pieces; ++t) starts[size_t(t) + 1] += starts[size_t(t)];
    const int32_t j = starts[size_t(pieces)];
    numeric::ReserveOnHugePages(s.Trials, size_t(j));
    numeric::ReserveOnHugePages(s.Responses, size_t(j));
    numeric::ReserveOnHugePages(s.PriorWeights, size_t(j));
    numeric::ReserveOnHugePages(s.SourceRows, size_t(j));
    numeric::ReserveOnHugePages(s.Design, size_t(j) * size_t(m));
    s.Trials.resize(size_t(j));
    s.Responses.resize(size_t(j));
    s.PriorWeights.resize(size_t(j));
    s.SourceRows.resize(size_t(j));
    s.Design.resize(size_t(j) * size_t(m));
    numeric::ParallelFor(pieces, [&](int32_t t) {
        const int32_t first = 1 + t * kPieceRows, last = std::min(n, first + kPieceRows - 1);
        int32_t at = starts[size_t(t)];
        for (int32_t r = first; r <= last; ++r) {
            if (!used[size_t(r)]) continue;
            double* row = s.Design.data() + size_t(at) * size_t(m);
            for (size_t c = 0; c < predictors.size(); ++c) row[c] = predictors[c][r];
            take(r, at);
            s.PriorWeights[size_t(at)] = s.UseWeights ? weights[r] : 1.0;
            const double number = numbers[r];
            s.SourceRows[size_t(at)] =
                number != MissingValue && number > 0 ? int32_t(std::nearbyint(number)) : r;
            ++at;
        }
    });
    dropped = n - j;
    s.ObservationCount = j;
    return true;
}

}  // namespace

namespace {

// The bits that equal values share (0 and -0 alike).
uint64_t ValueBits(double v) { return std::bit_cast<uint64_t>(v == 0 ? 0.0 : v); }

// The SplitMix64 finaliser: every bit of a pattern's running hash moves the top bits, which
// pick its slot.
uint64_t Finalised(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

std::vector<int32_t> MergeCovariatePatterns(std::vector<double>& total,
                                            std::vector<double>& responders,
                                            const std::vector<double>& weight,
                                            const std::vector<std::vector<double>>& x, int32_t n) {
    n = std::max(n, 0);
    auto present = [](double v) { return v != MissingValue; };
    // Each row's hash, a block of rows and a column at a time: each value enters its row's
    // running hash by a multiply that is one-to-one, so that rows that differ keep different
    // hashes but for chance. A row that takes no part (incomplete, weighted otherwise, or with a
    // value that equals nothing, NaN, as a comparison would find) has none.
    constexpr int32_t kBlock = 4096;
    constexpr uint64_t kOdd = 0x9E3779B97F4A7C15ull;
    std::vector<uint64_t> hash = numeric::OnHugePages<uint64_t>(size_t(n) + 1, 0);
    std::vector<char> part = numeric::OnHugePages<char>(size_t(n) + 1, 0);
    numeric::ParallelFor((n + kBlock - 1) / kBlock, [&](int32_t b) {
        const int32_t from = 1 + b * kBlock;
        const int32_t to = std::min(n, from + kBlock - 1);
        for (int32_t r = from; r <= to; ++r)
            part[size_t(r)] = weight[size_t(r)] == 1 && present(total[size_t(r)]) &&
                              present(responders[size_t(r)]);
        for (const auto& col : x) {
            for (int32_t r = from; r <= to; ++r) {
                const double v = col[size_t(r)];
                part[size_t(r)] &= char(present(v) && v == v);
                hash[size_t(r)] = (hash[size_t(r)] ^ ValueBits(v)) * kOdd;
            }
        }
        for (int32_t r = from; r <= to; ++r) hash[size_t(r)] = Finalised(hash[size_t(r)]);
    });
    // The rows are dealt by the top bits of their hashes into groups of a few thousand, in row
    // order; a group's patterns are found in a table of its own, which stays in the cache where
    // one table of a million rows would not.
    int groupBits = 0;
    while ((int64_t(kBlock) << groupBits) < n) ++groupBits;
    const size_t groups = size_t(1) << groupBits;
    auto groupOf = [groupBits](uint64_t h) {
        return groupBits == 0 ? 0 : size_t(h >> (64 - groupBits));
    };
    std::vector<size_t> start(groups + 1, 0);
    for (int32_t r = 1; r <= n; ++r)
        if (part[size_t(r)]) ++start[groupOf(hash[size_t(r)]) + 1];
    for (size_t g = 0; g < groups; ++g) start[g + 1] += start[g];
    // A dealt row: its number and the 32 hash bits below those of its group.
    struct Dealt {
        int32_t row;
        uint32_t key;
    };
    std::vector<Dealt> dealt;
    numeric::ReserveOnHugePages(dealt, start[groups]);
    dealt.resize(start[groups]);
    {
        std::vector<size_t> next(start.begin(), start.end() - 1);
        for (int32_t r = 1; r <= n; ++r) {
            if (!part[size_t(r)]) continue;
            const uint64_t h = hash[size_t(r)];
            dealt[next[groupOf(h)]++] = {r, uint32_t((h << groupBits) >> 32)};
        }
    }
    // Open addressing within a group, at most half full, row 0 an empty slot; a slot keeps the
    // key, so that another pattern's values are seldom read. The groups share no row, so they
    // are worked side by side, each thread in a table of its own; a group's rows are still
    // added in row order.
    std::vector<char> merged = numeric::OnHugePages<char>(size_t(n) + 1, 0);
    numeric::ParallelFor(int32_t(groups), [&](int32_t group) {
        const size_t g = size_t(group);
        const size_t count = start[g + 1] - start[g];
        if (count < 2) return;
        int bits = 4;
        while ((size_t(1) << bits) < 2 * count) ++bits;
        const size_t mask = (size_t(1) << bits) - 1;
        thread_local std::vector<Dealt> table;
        if (table.size() < mask + 1) table.resize(mask + 1);
        std::fill(table.begin(), table.begin() + std::ptrdiff_t(mask + 1), Dealt{0, 0});
        for (size_t e = start[g]; e < start[g + 1]; ++e) {
            const auto [r, key] = dealt[e];
            size_t at = size_t(key >> (32 - bits));
            bool found = false;
            for (; table[at].row != 0; at = (at + 1) & mask) {
                if (table[at].key != key) continue;
                const int32_t a = table[at].row;
                bool same = true;
                for (const auto& col : x) same = same && col[size_t(a)] == col[size_t(r)];
                if (!same) continue;
                total[size_t(a)] += total[size_t(r)];
                responders[size_t(a)] += responders[size_t(r)];
                merged[size_t(r)] = 1;
                found = true;
                break;
            }
            if (!found) table[at] = {r, key};
        }
    });
    std::vector<int32_t> rows;
    numeric::ReserveOnHugePages(rows, size_t(n));
    for (int32_t r = 1; r <= n; ++r)
        if (!merged[size_t(r)]) rows.push_back(r);
    return rows;
}

std::vector<int32_t> CompletePoissonRows(const std::vector<std::vector<double>>& base,
                                         const std::vector<std::vector<double>>& x, bool exposure,
                                         bool weighted, int32_t n) {
    auto present = [](double v) { return v != MissingValue; };
    std::vector<int32_t> rows;
    numeric::ReserveOnHugePages(rows, size_t(std::max(n, 0)));
    for (int32_t r = 1; r <= n; ++r) {
        bool ok = present(base[0][size_t(r)]);
        if (exposure) ok = ok && present(base[1][size_t(r)]);
        if (weighted) ok = ok && present(base[2][size_t(r)]);
        for (const auto& col : x) ok = ok && present(col[size_t(r)]);
        if (ok) rows.push_back(r);
    }
    return rows;
}

std::vector<std::vector<double>> GlmWindowColumns(std::vector<std::vector<double>> base,
                                                  std::vector<std::vector<double>> x,
                                                  const std::vector<int32_t>& rows,
                                                  int32_t allRows) {
    const size_t height = size_t(std::max(allRows, int32_t(rows.size()))) + 1;
    std::vector<std::vector<double>> columns;
    columns.reserve(base.size() + x.size() + 1);
    // Each fetched column is compacted where it lies: kept row i comes from row rows[i] >= i + 1,
    // the rows before the first one left out staying where they are.
    size_t same = 0;
    while (same < rows.size() && size_t(rows[same]) == same + 1) ++same;
    auto take = [&](std::vector<double>& from) {
        std::vector<double> to;
        if (from.size() == height) {
            to = std::move(from);
            for (size_t i = same; i < rows.size(); ++i) to[i + 1] = to[size_t(rows[i])];
            std::fill(to.begin() + std::ptrdiff_t(rows.size()) + 1, to.end(), 0.0);
        } else {
            numeric::AssignOnHugePages(to, height, 0.0);
            for (size_t i = 0; i < rows.size(); ++i) to[i + 1] = from[size_t(rows[i])];
        }
        to[0] = 0;
        columns.push_back(std::move(to));
    };
    for (auto& c : base) take(c);
    for (auto& c : x) take(c);
    std::vector<double> number = numeric::OnHugePages(height, 0.0);
    for (size_t i = 0; i < rows.size(); ++i) number[i + 1] = double(rows[i]);
    columns.push_back(std::move(number));
    return columns;
}

bool PrepareLogisticData(GlmModelState& s, const GlmLaunchData& d, const GlmLaunchOptions& o,
                         int32_t& dropped) {
    const Cells totals(d, 0), responders(d, 1);
    const bool ok = PrepareRows(
        s, d, o, dropped,
        [&](int32_t r) { return totals[r] != MissingValue && responders[r] != MissingValue; },
        [&](int32_t r, int32_t j) {
            const double trials = totals[r];
            double y = responders[r];
            // No observed proportion is exactly 0 or 1.
            if (y == 0) y = kEps;
            if (y == trials) y = trials - kEps;
            s.Trials[size_t(j)] = trials;
            s.Responses[size_t(j)] = y;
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
    const Cells events(d, 0), exposures(d, 1);
    const bool ok = PrepareRows(
        s, d, o, dropped,
        [&](int32_t r) {
            if (events[r] == MissingValue || exposures[r] == MissingValue) return false;
            return !exposure || exposures[r] > 0;
        },
        [&](int32_t r, int32_t j) {
            s.Responses[size_t(j)] = events[r];
            s.Trials[size_t(j)] = exposure ? exposures[r] : 1.0;
        });
    if (ok && exposure) {
        // A row left out for its exposure counts as a zero exposure only when nothing else of
        // it is missing.
        const int32_t n = std::max((*d.records)[0].N, 0);
        for (int32_t r = 1; r <= n; ++r) {
            if (events[r] == MissingValue || exposures[r] == MissingValue || exposures[r] > 0)
                continue;
            bool complete = !(o.weights && Cell(d, 2, r) == MissingValue);
            for (int32_t c = 3; c <= std::max(d.lastColumn - 2, 0) + 2 && complete; ++c)
                complete = Cell(d, c, r) != MissingValue;
            if (complete) ++zeroExposures;
        }
    }
    if (ok) {
        s.Labels[0] = RecordTitle(d, 0);
        s.ExposureGiven = exposure;
    }
    return ok;
}

bool GlmFitAccepted(int32_t fault) {
    return fault == kGlmFitted || fault == kGlmRankChanged || fault == kGlmNoResidualDf;
}

namespace {

constexpr int32_t kGlmWindowIterationLimit = 200;

// A fit of s's observations read where they lie, on the given design (columns predictor
// columns, k parameters; nullptr the intercept alone).
GlmFitData FitData(const GlmModelState& s, bool intercept, const double* design,
                   const std::vector<int32_t>& include, int32_t k,
                   const std::vector<double>& offset, GlmFigures figures) {
    GlmFitData in;
    in.intercept = intercept;
    in.useWeights = s.UseWeights;
    in.useOffset = s.ExposureGiven;
    in.n = s.ObservationCount;
    in.p = int32_t(include.size());
    in.design = design;
    in.include = include.data();
    in.k = k;
    in.response = s.Responses.data();
    in.size = s.Trials.data();
    in.priorWeights = s.PriorWeights.data();
    in.offset = s.ExposureGiven && !offset.empty() ? offset.data() : nullptr;
    in.tolerance = s.Precision;
    in.iterationLimit = kGlmWindowIterationLimit;
    in.figures = figures;
    return in;
}

std::vector<double> Sized(std::vector<double>&& v, size_t size, double fill) {
    v.resize(size, fill);
    return std::move(v);
}

// The weights a fit used, when it gives them back: a drop for complete determination makes
// them the caller's, a 0 for the observation dropped.
void KeepWeights(GlmModelState& s, GlmFitResult& r) {
    if (r.priorWeights.size() != size_t(s.ObservationCount)) return;
    s.UseWeights = r.weightsUsed;
    s.PriorWeights = std::move(r.priorWeights);
}

// Writes a fit's figures into the fit fields of s, moving those of every observation.
void KeepFit(GlmModelState& s, GlmFitResult& r) {
    const size_t n = size_t(s.ObservationCount);
    const size_t k = std::max(r.coefficients.size(), size_t(1));
    s.Deviance = r.deviance;
    s.ResidualDf = r.residualDf;
    s.Rank = r.rank;
    s.Coefficients = Sized(std::vector<double>(r.coefficients), k, 0.0);
    s.StdErrors = Sized(std::vector<double>(r.standardErrors), k, 0.0);
    s.Covariance = Sized(std::vector<double>(r.covariance), k * (k + 1) / 2, 0.0);
    s.Fitted = Sized(std::move(r.fittedMeans), n, 0.0);
    s.DevianceResiduals = Sized(std::move(r.devianceResiduals), n, 0.0);
    s.Leverages = Sized(std::move(r.leverages), n, MissingValue);
    KeepWeights(s, r);
}

// A fitted probability within 1e-6 of 0 or 1: a fit that may be on its way to separation.
bool NearlyCertain(const GlmModelState& s, const GlmFitResult& r) {
    for (int32_t i = 0; i < s.ObservationCount && size_t(i) < r.fittedMeans.size(); ++i) {
        const double m = s.Trials[size_t(i)];
        if (!(m > 0)) continue;
        const double pi = r.fittedMeans[size_t(i)] / m;
        if (pi < 1e-6 || pi > 1 - 1e-6) return true;
    }
    return false;
}

QString EscapedTitle(const GlmModelState& s, int32_t c) {
    return c >= 0 && size_t(c) < s.Labels.size() ? report::RtfEscape(s.Labels[size_t(c)])
                                                 : QString();
}

QString SeparationText(const GlmModelState& s, const GlmSeparation& sep) {
    QStringList names;
    for (int32_t c : sep.columns) {
        const QString t = EscapedTitle(s, c + 1);
        names << (t.isEmpty() ? QStringLiteral("X") + QString::number(c + 1) : t);
    }
    QString who;
    if (names.isEmpty()) {
        QStringList all;
        for (int32_t c = 0; c < s.PredictorCount; ++c) {
            const QString t = EscapedTitle(s, c + 1);
            all << (t.isEmpty() ? QStringLiteral("X") + QString::number(c + 1) : t);
        }
        who = QStringLiteral("the predictors ") + all.join(QStringLiteral(", ")) +
              QStringLiteral(" together separate");
    } else {
        who = names.join(QStringLiteral(", ")) +
              (names.size() == 1 ? QStringLiteral(" separates") : QStringLiteral(" each separate"));
    }
    return QStringLiteral("Warning: ") +
           (sep.complete ? QStringLiteral("complete") : QStringLiteral("quasi-complete")) +
           QStringLiteral(" separation: ") + who +
           QStringLiteral(
               " the responders from the non-responders, so fitted probabilities "
               "reach 0 or 1 and the coefficients grow without bound: no estimate, z "
               "or P exists.");
}

}  // namespace

GlmFitResult FitGlmModels(GlmModelState& s, bool poisson, const std::vector<double>& offset) {
    auto fit = [&](const GlmFitData& in) {
        return poisson ? FitPoissonRegression(in) : FitLogisticRegression(in);
    };
    // The intercept-only fit needs its deviance and means alone, and no design.
    const std::vector<int32_t> one{1};
    GlmFitResult null = fit(FitData(s, false, nullptr, one, 1, offset, GlmFigures::Means));
    s.Fitted = Sized(std::move(null.fittedMeans), size_t(s.ObservationCount), 0.0);
    KeepWeights(s, null);
    s.NullDf = null.residualDf;
    // A failed intercept-only fit leaves nothing to compare with.
    if (s.HasIntercept && GlmFitAccepted(null.fault)) {
        s.NullDeviance = null.deviance;
        s.NullLogLikelihood = poisson ? PoissonLogLikelihood(s) : LogisticLogLikelihood(s);
    } else {
        s.NullDeviance = MissingValue;
        s.NullLogLikelihood = MissingValue;
    }
    std::vector<int32_t> include(size_t(s.PredictorCount));
    for (int32_t c = 0; c < s.PredictorCount; ++c) include[size_t(c)] = c + 1;
    GlmFitData in = FitData(s, s.HasIntercept, s.Design.data(), include, s.ParameterCount, offset,
                            GlmFigures::Diagnostics);
    GlmFitResult full = fit(in);
    s.Separated = false;
    s.SeparationNote.clear();
    if (!poisson && GlmFitAccepted(full.fault)) {
        GlmSeparation sep = FindLogisticSeparation(s.ObservationCount, s.PredictorCount, s.Design,
                                                   s.Responses, s.Trials, s.PriorWeights, full);
        if (!sep.found && NearlyCertain(s, full)) {
            // Stopped by the precision on its way up, a separating fit looks finite: carried on
            // to the rounding, its coefficients keep growing until probabilities reach 0 or 1.
            in.tolerance = 0;
            GlmFitResult probe = fit(in);
            sep = FindLogisticSeparation(s.ObservationCount, s.PredictorCount, s.Design,
                                         s.Responses, s.Trials, s.PriorWeights, probe);
            // Its deviance is nearer the limit than the first fit's.
            if (sep.found && GlmFitAccepted(probe.fault)) full = std::move(probe);
        }
        if (sep.found) {
            s.Separated = true;
            s.SeparationNote = SeparationText(s, sep);
            // Observations dropped as determined still count: the model was fitted to all.
            full.residualDf = full.activeCount + int32_t(full.dropped.size()) - s.ParameterCount;
            full.dropped.clear();
            full.droppedText.clear();
        }
    }
    KeepFit(s, full);
    return full;
}

namespace {

// f(x) for the x met last: the intercept-only model's fitted value is one for all, and the
// responses of a binary or count outcome repeat.
template <class F>
struct LastValue {
    F f;
    double x = 0, fx = 0;
    bool known = false;
    double operator()(double v) {
        if (!known || !(v == x)) {
            x = v;
            fx = f(v);
            known = true;
        }
        return fx;
    }
};
template <class F>
LastValue<F> RememberLast(F f) {
    return LastValue<F>{f};
}

}  // namespace

double LogisticLogLikelihood(const GlmModelState& s) {
    double sum = 0;
    auto logPi = RememberLast([](double pi) { return std::log(pi); });
    auto logRest = RememberLast([](double pi) { return std::log(1 - pi); });
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        if (n == 0) continue;
        const double pi = s.Fitted[size_t(i)] / n;
        if (pi == 0) continue;
        const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
        const double y = s.Responses[size_t(i)];
        // A fitted proportion of 1 contributes nothing from its non-responders.
        const double rest = n - y == 0 || pi >= 1 ? 0 : (n - y) * logRest(pi);
        sum += w * (y * logPi(pi) + rest);
    }
    return sum;
}

double PoissonLogLikelihood(const GlmModelState& s) {
    double sum = 0;
    auto logMu = RememberLast([](double mu) { return std::log(mu); });
    // ln y! of the counts below 64, each computed once.
    constexpr int32_t kKnown = 64;
    double known[kKnown];
    std::fill(std::begin(known), std::end(known), -1.0);
    auto logFactorial = [&](double y) {
        const bool whole = y >= 0 && y < kKnown && y == std::floor(y);
        double* slot = whole ? &known[int32_t(y)] : nullptr;
        if (slot && *slot >= 0) return *slot;
        const double y1 = y + 1;
        const double v = numeric::lib::ALOGAM(&y1);
        if (slot && v >= 0) *slot = v;
        return v;
    };
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
        const double y = s.Responses[size_t(i)];
        const double mu = s.Fitted[size_t(i)];
        // A fitted count of 0 has log-likelihood 0 when nothing was observed.
        const double term = mu > 0 ? y * logMu(mu) - mu : (y == 0 ? 0 : -HUGE_VAL);
        sum += w * (term - logFactorial(y));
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

double ClassificationRocArea(const GlmModelState& s) {
    struct Group {
        double proportion;
        int32_t responders, others;
    };
    std::vector<Group> groups;
    int64_t responders = 0, others = 0;
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        const int32_t m = int32_t(std::nearbyint(n));
        const int32_t r = int32_t(std::nearbyint(s.Responses[size_t(i)]));
        if (m == 0) continue;
        groups.push_back({s.Fitted[size_t(i)] / n, r, m - r});
        responders += r;
        others += m - r;
    }
    if (responders < 1 || others < 1) return MissingValue;
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.proportion > b.proportion; });
    // The points by falling cut-off, from (0, 0) above the largest proportion; a run of equal
    // proportions is one cut-off.
    std::vector<std::pair<double, double>> points{{0.0, 0.0}};
    int64_t tp = 0, fp = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        tp += groups[g].responders;
        fp += groups[g].others;
        if (g + 1 < groups.size() && groups[g + 1].proportion == groups[g].proportion) continue;
        points.push_back({double(fp) / double(others), double(tp) / double(responders)});
    }
    // The area routine reads its points from the (1, 1) end.
    const int32_t count = int32_t(points.size());
    return numeric::RocAreaTrapezoidOf(count,
                                       [&](int32_t i) { return points[size_t(count - 1 - i)]; });
}

double LogisticLinearPredictorVariance(const GlmModelState& s, const std::vector<double>& x) {
    const int32_t k = s.ParameterCount, q = s.PredictorCount;
    const int32_t lead = s.HasIntercept ? 1 : 0;
    if (k != q + lead || x.size() < size_t(k) || s.Design.size() < size_t(s.ObservationCount) * q)
        return MissingValue;
    // The working weights at the fitted proportions: prior weight times n pi (1 - pi).
    std::vector<double> weight(size_t(s.ObservationCount), 0.0);
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double n = s.Trials[size_t(i)];
        const double w = s.UseWeights ? s.PriorWeights[size_t(i)] : 1.0;
        if (!(n > 0) || !(w > 0)) continue;
        const double pi = s.Fitted[size_t(i)] / n;
        weight[size_t(i)] = w * n * pi * (1 - pi);
    }
    auto value = [&](int32_t i, int32_t c) { return s.Design[size_t(i) * size_t(q) + size_t(c)]; };
    // With an intercept the predictors are centred on their weighted means; the first row of
    // weight is the shift that keeps the sums' digits.
    std::vector<double> centre(size_t(q), 0.0);
    if (s.HasIntercept) {
        int32_t first = -1;
        double total = 0;
        std::vector<double> sum(size_t(q), 0.0);
        for (int32_t i = 0; i < s.ObservationCount; ++i) {
            if (!(weight[size_t(i)] > 0)) continue;
            if (first < 0) first = i;
            total += weight[size_t(i)];
            for (int32_t c = 0; c < q; ++c)
                sum[size_t(c)] += weight[size_t(i)] * (value(i, c) - value(first, c));
        }
        if (first < 0) return MissingValue;
        for (int32_t c = 0; c < q; ++c)
            centre[size_t(c)] = value(first, c) + sum[size_t(c)] / total;
    }
    const size_t uk = size_t(k);
    std::vector<double> g(uk * uk, 0.0), u(uk);
    auto row = [&](int32_t i, std::vector<double>& out) {
        if (s.HasIntercept) out[0] = 1;
        for (int32_t c = 0; c < q; ++c) out[size_t(lead + c)] = value(i, c) - centre[size_t(c)];
    };
    for (int32_t i = 0; i < s.ObservationCount; ++i) {
        const double w = weight[size_t(i)];
        if (!(w > 0)) continue;
        row(i, u);
        for (size_t a = 0; a < uk; ++a)
            for (size_t b = a; b < uk; ++b) g[a * uk + b] += w * u[a] * u[b];
    }
    // Cholesky g = R'R, refused where a pivot falls to the rounding of its diagonal.
    constexpr double kSingular = 1e-12;
    for (size_t j = 0; j < uk; ++j) {
        double d = g[j * uk + j];
        for (size_t t = 0; t < j; ++t) d -= g[t * uk + j] * g[t * uk + j];
        if (!(d > kSingular * g[j * uk + j])) return MissingValue;
        const double r = std::sqrt(d);
        g[j * uk + j] = r;
        for (size_t b = j + 1; b < uk; ++b) {
            double e = g[j * uk + b];
            for (size_t t = 0; t < j; ++t) e -= g[t * uk + j] * g[t * uk + b];
            g[j * uk + b] = e / r;
        }
    }
    // x as the centred columns read it; its variance is |R'^-1 x|^2.
    for (size_t a = 0; a < uk; ++a) u[a] = x[a];
    if (s.HasIntercept)
        for (int32_t c = 0; c < q; ++c) u[size_t(lead + c)] -= centre[size_t(c)] * x[0];
    double v = 0;
    for (size_t j = 0; j < uk; ++j) {
        double e = u[j];
        for (size_t t = 0; t < j; ++t) e -= g[t * uk + j] * u[t];
        u[j] = e / g[j * uk + j];
        v += u[j] * u[j];
    }
    return v;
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

// best_subset_computation.cpp: the best-subset search.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/best_subset_computation.h"

#include <algorithm>

#include "analyses/regression/regression_arithmetic.h"

namespace korvane::analyses::regression {

// Searches all combinations of a model's design columns for the best one by Cp or overall F.
// FindBestSubset goes through the combinations by size; for each one that holds the forced
// columns, SubsetDesign copies those columns into a new unfitted model, which is then fitted and
// compared with the best so far. Column numbers count from 1 throughout, while the design itself
// is stored column after column from 0.
LinearModelFit SubsetDesign(const LinearModelFit& fit, const std::vector<int32_t>& columns) {
    LinearModelFit s;
    const size_t n = size_t(fit.RowCount);
    s.Response = fit.Response;
    s.Weights = fit.Weights;
    s.HasIntercept = fit.HasIntercept;
    s.RowCount = fit.RowCount;
    s.ParameterCount = int32_t(columns.size());
    s.SourceRows = fit.SourceRows;
    // Two leading titles are always written, empty if need be, so that the term titles appended
    // below start at index 2.
    s.Titles = {fit.Titles.size() > 0 ? fit.Titles[0] : QString(),
                fit.Titles.size() > 1 ? fit.Titles[1] : QString()};
    s.Design.resize(n * columns.size());
    for (size_t q = 0; q < columns.size(); ++q) {
        // With n = 10, column 3 becomes j = 2 and its values start at element 20.
        const size_t j = size_t(columns[q] - 1);
        std::copy_n(fit.Design.begin() + std::ptrdiff_t(j * n), n,
                    s.Design.begin() + std::ptrdiff_t(q * n));
        // The constant column takes no title of its own.
        if (q > 0 || !fit.HasIntercept) s.Titles.push_back(fit.DesignTitle(columns[q]));
        s.DesignSources.push_back(j < fit.DesignSources.size() ? fit.DesignSources[j]
                                                               : int32_t(j) + 1);
    }
    return s;
}

// On a fault the result may still hold the best candidate found up to then, so callers must check
// fault first.
BestSubset FindBestSubset(const LinearModelFit& fit, std::vector<int32_t> forced, bool byCp,
                          const std::function<bool()>& stop) {
    BestSubset best;
    const int32_t n = fit.RowCount, k = fit.ParameterCount, c = fit.HasIntercept ? 1 : 0;
    // std::includes needs sorted input, and a duplicate would spoil the count of free terms.
    std::sort(forced.begin(), forced.end());
    forced.erase(std::unique(forced.begin(), forced.end()), forced.end());
    if (k - int32_t(forced.size()) > kMaxFreeSubsetTerms) {
        best.fault = kSubsetTooManyTerms;
        return best;
    }
    const double s2full = fit.ResidualMeanSquare();
    // The full model's own Cp is k, so under Cp a candidate must do at least as well as the full
    // model to be taken.
    best.Cp = k;
    for (int32_t s = 1; s <= k; ++s) {
        // The intercept alone has no regression degrees of freedom, so F would divide by zero.
        if (c == 1 && s == 1) continue;
        std::vector<int32_t> v(static_cast<size_t>(s));
        for (int32_t q = 0; q < s; ++q) v[size_t(q)] = q + 1;
        for (;;) {
            if (stop && stop()) {
                best.fault = kSubsetStopped;
                return best;
            }
            if (std::includes(v.begin(), v.end(), forced.begin(), forced.end())) {
                LinearModelFit candidate = SubsetDesign(fit, v);
                FitLinearModel(candidate);
                if (candidate.FitFault != 0) {
                    best.fault = kSubsetFitFailed;
                    return best;
                }
                // A candidate that lost a dependent column is the fit of a smaller candidate.
                if (candidate.ParameterCount == s) {
                    const double reg = candidate.RegressionSumOfSquares;
                    const double dfReg = c == 1 ? s - 1 : s;
                    const double rss = candidate.ResidualSumOfSquares;
                    const double F = Div(Div(reg, dfReg), Div(rss, double(n - s)));
                    const double cp = Sub(Div(rss, s2full), double(n - 2 * s));
                    // On a tie Cp takes the later candidate, which is never the smaller one, while
                    // F keeps the earlier.
                    const bool accept =
                        byCp ? IsValue(cp) && cp <= best.Cp : IsValue(F) && F > best.F;
                    if (accept) {
                        best.columns = v;
                        best.F = F;
                        best.Cp = cp;
                        best.rSquared = Div(reg, candidate.TotalSumOfSquares);
                    }
                }
            }
            // Steps to the next combination: the rightmost position that can still grow goes up by
            // one and those after it follow on. With k = 5, {1, 4, 5} becomes {2, 3, 4}; when no
            // position can grow, this size is done.
            int32_t p = s - 1;
            while (p >= 0 && !(v[size_t(p)] < k - (s - 1 - p))) --p;
            if (p < 0) break;
            ++v[size_t(p)];
            for (int32_t q = p + 1; q < s; ++q) v[size_t(q)] = v[size_t(p)] + (q - p);
        }
    }
    return best;
}

}  // namespace korvane::analyses::regression

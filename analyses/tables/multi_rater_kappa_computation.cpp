// multi_rater_kappa_computation.cpp: multi-rater kappa.
//
// Method: Fleiss JL (1971) Measuring nominal scale agreement among many raters, Psychol Bull
// 76:378-382; Fleiss JL, Cuzick J (1979) The reliability of dichotomous judgments: unequal
// numbers of judges per subject, Appl Psychol Meas 3:537-542 (the kappa of a category from the
// mean squares, and the standard error of the two-category case); Fleiss, Levin and Paik,
// Statistical Methods for Rates and Proportions, 3rd ed., 2003, section 18.1 (the average kappa
// and the null standard errors for a constant number of ratings).
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/multi_rater_kappa_computation.h"

#include <algorithm>
#include <cmath>

namespace korvane::analyses::tables {

namespace {

using platform::runtime::MissingValue;

struct CategoryStats {
    double kappa = MissingValue, proportion = 0;
};

CategoryStats Category(const std::vector<double>& m, const std::vector<double>& x, double mean,
                       double rated) {
    CategoryStats s;
    double sx = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i] > 0) sx += x[i];
    const double p = sx / (rated * mean);
    double B = 0, W = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i] <= 0) continue;
        const double d = x[i] - m[i] * p;
        B += d * d / m[i];
        W += x[i] * (m[i] - x[i]) / m[i];
    }
    B /= rated;
    W /= rated * (mean - 1);
    s.proportion = p;
    const double den = B + (mean - 1) * W;
    if (den != 0) s.kappa = (B - W) / den;
    return s;
}

}  // namespace

MultiRaterKappa ComputeMultiRaterKappa(const std::vector<std::vector<int32_t>>& ratings,
                                       int32_t k) {
    MultiRaterKappa r;
    if (k < 2) {
        r.fault = kMultiRaterOneCategory;
        return r;
    }
    size_t n = 0;
    for (const auto& c : ratings) n = std::max(n, c.size());
    std::vector<double> m(n, 0);
    std::vector<std::vector<double>> x(size_t(k), std::vector<double>(n, 0));
    for (const auto& c : ratings)
        for (size_t i = 0; i < c.size(); ++i)
            if (c[i] >= 0 && c[i] < k) {
                m[i] += 1;
                x[size_t(c[i])][i] += 1;
            }
    double total = 0, H = 0;
    std::vector<double> counts;
    for (double mi : m)
        if (mi > 0) {
            total += mi;
            H += 1 / mi;
            counts.push_back(mi);
        }
    r.rated = int32_t(counts.size());
    if (r.rated == 0 || total <= r.rated) {
        r.fault = kMultiRaterSingleRatings;
        return r;
    }
    const double rated = r.rated;
    r.mean = total / rated;
    r.harmonic = rated / H;
    std::sort(counts.begin(), counts.end());
    r.minimum = counts.front();
    r.maximum = counts.back();
    const size_t h = counts.size();
    r.median = h % 2 ? counts[h / 2] : (counts[h / 2 - 1] + counts[h / 2]) / 2;
    r.constant = r.minimum == r.maximum;
    for (int32_t c = 0; c < k; ++c) {
        const CategoryStats s = Category(m, x[size_t(c)], r.mean, rated);
        CategoryKappa ck;
        ck.kappa = s.kappa;
        ck.proportion = s.proportion;
        r.categories.push_back(ck);
    }
    if (k == 2) {
        const double p = r.categories[0].proportion, q = 1 - p, mb = r.mean, mh = r.harmonic;
        r.kappa = r.categories[0].kappa;
        const double v = 2 * (mh - 1) + (mb - mh) * (1 - 4 * p * q) / (mb * p * q);
        r.SE =
            v >= 0 && p * q > 0 ? std::sqrt(v) / ((mb - 1) * std::sqrt(rated * mh)) : MissingValue;
        r.z = r.SE != MissingValue && r.SE != 0 && r.kappa != MissingValue ? r.kappa / r.SE
                                                                           : MissingValue;
        return r;
    }
    // The common number of ratings per subject, when there is one.
    const double mc = r.mean;
    double S1 = 0, S2 = 0, S3 = 0;
    const double se = std::sqrt(2 / (rated * mc * (mc - 1)));
    for (CategoryKappa& ck : r.categories) {
        const double p = ck.proportion, q = 1 - p;
        const double kc = ck.kappa == MissingValue ? 0 : ck.kappa;
        ck.SE = se;
        ck.z = se != 0 && ck.kappa != MissingValue ? ck.kappa / se : 0;
        S1 += p * q * kc;
        S2 += p * q;
        S3 += p * q * (q - p);
    }
    r.kappa = S2 != 0 ? S1 / S2 : MissingValue;
    if (S2 != 0 && S2 * S2 - S3 >= 0)
        r.SE = std::sqrt(2.0) / (S2 * std::sqrt(rated * mc * (mc - 1))) * std::sqrt(S2 * S2 - S3);
    r.z = r.SE != MissingValue && r.SE != 0 && r.kappa != MissingValue ? r.kappa / r.SE
                                                                       : MissingValue;
    return r;
}

}  // namespace korvane::analyses::tables

// agreement_computation.cpp: agreement of continuous measurements.
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Computes: per complete subject its mean, variance and the largest difference between two
//           columns; s_w = sqrt(mean within-subject variance), the repeatability coefficient
//           sqrt(2) z s_w, the limits of agreement mean difference -/+ z sd (two columns), and
//           the intra-class correlation (K SSB - SST) / ((K - 1) SST) over every row.
// Method:   Bland and Altman, Lancet i (1986) 307-310 and BMJ 313 (1996) 744 (repeatability,
//           within-subject standard deviation); Shrout and Fleiss, Psychol Bull 86 (1979)
//           420-428 (one-way intra-class correlation); means by the corrected two-pass
//           formula about a value of the data and sums of squares as squared deviations
//           (Chan, Golub and LeVeque, Am. Stat. 37 (1983) 242-247).
// Special cases: incomplete rows are left out of everything but the intra-class correlation;
//           figures that cannot be computed are MissingValue.
#include "analyses/anova/agreement_computation.h"

#include <algorithm>
#include <cmath>

#include "analyses/anova/anova_arithmetic.h"
#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::anova {

AgreementResult ComputeAgreement(const std::vector<GroupCells>& columns, double confidence) {
    AgreementResult r;
    r.K = int32_t(columns.size());
    const int32_t K = r.K;
    size_t n = 0;
    for (const GroupCells& c : columns) n = std::max(n, c.size());
    auto value = [&](int32_t j, size_t i) {
        return i < columns[size_t(j)].size() ? columns[size_t(j)][i] : kMissing;
    };
    // Every mean and sum of squares is taken about a value of the data by the corrected
    // two-pass formula (numeric/shifted_sums.h): the subject's first value for its own
    // figures, the first value of all for the intra-class correlation, so that a common offset
    // costs no digits.
    auto subject = [&](size_t i) {
        return [&value, K, i](auto&& f) {
            for (int32_t j = 0; j < K; ++j)
                if (value(j, i) != kMissing) f(value(j, i));
        };
    };
    double shift = kMissing;
    for (size_t i = 0; i < n && shift == kMissing; ++i)
        for (int32_t j = 0; j < K && shift == kMissing; ++j) shift = value(j, i);
    const auto all = [&](auto&& f) {
        for (size_t i = 0; i < n; ++i) subject(i)(f);
    };
    int64_t N = 0;
    const double grand = shift == kMissing ? 0 : numeric::ShiftedMean(all, shift, &N);
    double SSB = 0;
    double sumV = 0;
    for (size_t i = 0; i < n; ++i) {
        int64_t u = 0;
        const double centred = shift == kMissing ? 0 : numeric::ShiftedMean(subject(i), shift, &u);
        SSB += double(u) * (centred - grand) * (centred - grand);
        if (u < K || K < 2) continue;
        double D = value(0, i) - value(1, i);
        int32_t pairs = 0;
        for (int32_t j = 0; j < K - 1; ++j)
            for (int32_t k = j + 1; k < K; ++k) {
                const double d = value(j, i) - value(k, i);
                if (std::fabs(d) > std::fabs(D)) D = d;
                ++pairs;
            }
        const double own = value(0, i);
        const double mean = numeric::ShiftedMean(subject(i), own);
        double abs = 0;
        for (int32_t j = 0; j < K; ++j) abs += std::fabs((value(j, i) - own) - mean);
        const double v = numeric::ShiftedSquares(subject(i), own, mean) / (K - 1);
        ++r.c;
        r.means.push_back(own + mean);
        r.variances.push_back(v);
        r.sds.push_back(std::sqrt(v));
        r.scaled.push_back(D / pairs);
        r.largest.push_back(D);
        r.absoluteSums.push_back(abs);
        sumV += v;
    }
    const double c = r.c;
    if (r.c > 0) {
        const double first = r.scaled[0];
        const double centred =
            numeric::ShiftedMean(numeric::PresentValues(r.scaled, kMissing), first);
        r.meanScaled = first + centred;
        r.sdScaled = r.c > 1
                         ? Root(numeric::ShiftedSquares(numeric::PresentValues(r.scaled, kMissing),
                                                        first, centred) /
                                (c - 1))
                         : kMissing;
    } else {
        r.meanScaled = r.sdScaled = kMissing;
    }
    double p = 1 - (1 - confidence) / 2;
    int32_t fault = 0;
    const double z = Finite(numeric::lib::GAUINV(&p, &fault));
    r.withinSd = Root(Divide(sumV, c));
    r.repeatability =
        r.withinSd == kMissing || z == kMissing ? kMissing : std::sqrt(2.0) * z * r.withinSd;
    double zq = 0;
    numeric::QuantileForConfidence(0, zq, confidence, r.alpha);
    if (r.meanScaled == kMissing || r.sdScaled == kMissing) {
        r.lower = r.upper = kMissing;
    } else {
        r.lower = r.meanScaled - zq * r.sdScaled;
        r.upper = r.meanScaled + zq * r.sdScaled;
    }
    const double SST = N == 0 ? kMissing : numeric::ShiftedSquares(all, shift, grand);
    r.icc = SST == kMissing || K < 2 ? kMissing : Divide(K * SSB - SST, (K - 1) * SST);
    return r;
}

std::vector<double> AgreementQuantiles(int32_t c, int32_t K) {
    std::vector<double> q;
    const double step = c > 1 ? (0.99 - 0.01) / (c - 1) : 0;
    double df = K - 1;
    for (int32_t i = 0; i < c; ++i) {
        double p = 0.01 + i * step;
        int32_t fault = 0;
        q.push_back(Finite(numeric::lib::PPCHI2(&p, &df, &fault)));
    }
    return q;
}

}  // namespace korvane::analyses::anova

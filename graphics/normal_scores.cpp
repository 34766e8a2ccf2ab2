// normal_scores.cpp: van der Waerden, Blom and expected normal order scores.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/normal_scores.h"

#include <cmath>
#include <map>

#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"

namespace korvane::graphics {

// Turns a column of values into normal scores. The values are ranked once, then each rank becomes
// either a probability put through the inverse normal or a key into a table of expected order
// scores. Above kMaxExpectedOrderValues values a request for expected order scores switches to van
// der Waerden, so NormalScoreAxisTitle matches the scores only when it is given the method field
// of the result.
NormalScores ComputeNormalScores(const std::vector<double>& values, NormalScoreMethod method) {
    NormalScores out;
    const int32_t n = int32_t(values.size());
    if (method == NormalScoreMethod::ExpectedOrder && n > kMaxExpectedOrderValues)
        method = NormalScoreMethod::VanDerWaerden;
    out.method = method;
    out.scores.resize(values.size());
    if (n == 0) return out;
    std::vector<double> ranks(values.size());
    const int32_t noTieSum = 0;
    double tieSum = 0;
    numeric::lib::RANK(values.data(), ranks.data(), &n, &noTieSum, &tieSum);
    const std::map<double, double> expected = method == NormalScoreMethod::ExpectedOrder
                                                  ? numeric::ExpectedNormalOrderOfRanks(ranks, n)
                                                  : std::map<double, double>{};
    for (int32_t i = 0; i < n; ++i) {
        const double r = ranks[size_t(i)];
        int32_t fault = 0;
        double p = 0;
        switch (method) {
            case NormalScoreMethod::VanDerWaerden:
                // Dividing by n + 1 keeps p strictly between 0 and 1, where the inverse normal is
                // finite: with n = 4 the top rank gives 4 / 5 = 0.8, while r / n would give 1.
                p = r / (n + 1.0);
                out.scores[size_t(i)] = numeric::lib::GAUINV(&p, &fault);
                break;
            case NormalScoreMethod::Blom:
                p = (r - 0.375) / (n + 0.25);
                out.scores[size_t(i)] = numeric::lib::GAUINV(&p, &fault);
                break;
            case NormalScoreMethod::ExpectedOrder:
                // The table was built from these same ranks, so the exact comparison of doubles in
                // at() finds its key, half ranks of ties included.
                out.scores[size_t(i)] = expected.at(r);
                break;
        }
    }
    return out;
}

QString NormalScoreAxisTitle(NormalScoreMethod method) {
    switch (method) {
        case NormalScoreMethod::Blom:
            return QStringLiteral("Normal scores (Blom)");
        case NormalScoreMethod::ExpectedOrder:
            return QStringLiteral("Expected normal order scores");
        default:
            return QStringLiteral("Normal scores (van der Waerden)");
    }
}

}  // namespace korvane::graphics

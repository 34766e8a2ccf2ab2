// roc_statistics.cpp: ROC figures by merging walks over sorted samples.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_statistics.h"

#include <algorithm>
#include <cmath>

#include "numeric/graph_routines.h"
#include "numeric/value_sort.h"
#include "platform/runtime/missing_value.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;

namespace {

// How many values of one sorted sample test positive at each candidate, in ascending order.
// Each rule needs either the count below the candidate or the count up to it; both only grow
// as the candidates do, so one pointer per sample serves the whole walk.
class PositiveCounter {
public:
    PositiveCounter(const std::vector<double>& sorted, CutoffRule rule) : v_(sorted), rule_(rule) {}
    int32_t at(double c) {
        const size_t n = v_.size();
        switch (rule_) {
            case kCutoffAbove:  // v > c: n - #(v <= c)
                while (i_ < n && v_[i_] <= c) ++i_;
                return int32_t(n - i_);
            case kCutoffAtMost:  // #(v <= c)
                while (i_ < n && v_[i_] <= c) ++i_;
                return int32_t(i_);
            case kCutoffBelow:  // #(v < c)
                while (i_ < n && v_[i_] < c) ++i_;
                return int32_t(i_);
            default:  // v >= c: n - #(v < c)
                while (i_ < n && v_[i_] < c) ++i_;
                return int32_t(n - i_);
        }
    }

private:
    const std::vector<double>& v_;
    CutoffRule rule_;
    size_t i_ = 0;
};

RocCounts Counts(int32_t tp, int32_t fp, int32_t nPresent, int32_t nAbsent) {
    RocCounts r;
    r.truePositives = tp;
    r.falseNegatives = nPresent - tp;
    r.falsePositives = fp;
    r.trueNegatives = nAbsent - fp;
    r.sensitivity = nPresent > 0 ? double(tp) / nPresent : MissingValue;
    r.specificity = nAbsent > 0 ? double(r.trueNegatives) / nAbsent : MissingValue;
    return r;
}

// Placement of each value of `of` among the sorted `among`: the count below it plus half the
// count equal to it, summed as (x - area)^2 over `of`; both samples sorted, so one walk.
double PlacementSquares(const std::vector<double>& of, const std::vector<double>& among,
                        bool ofPresent, double area) {
    const double m = double(among.size());
    size_t below = 0, upTo = 0;
    double sum = 0;
    for (double v : of) {
        while (below < among.size() && among[below] < v) ++below;
        if (upTo < below) upTo = below;
        while (upTo < among.size() && among[upTo] <= v) ++upTo;
        // A present value scores the absent ones below it; an absent value the present above.
        const double ties = double(upTo - below);
        const double score =
            ofPresent ? double(below) + ties / 2 : double(among.size() - upTo) + ties / 2;
        const double d = score / m - area;
        sum += d * d;
    }
    return sum;
}

}  // namespace

SortedRocSeries SortRocSeries(std::vector<double> present, std::vector<double> absent) {
    SortedRocSeries s;
    numeric::SortAscending(present);
    numeric::SortAscending(absent);
    s.pooled.resize(present.size() + absent.size());
    std::merge(absent.begin(), absent.end(), present.begin(), present.end(), s.pooled.begin());
    s.present = std::move(present);
    s.absent = std::move(absent);
    return s;
}

RocCounts CountAtCutoff(const SortedRocSeries& s, double cutoff, CutoffRule rule) {
    PositiveCounter p(s.present, rule), a(s.absent, rule);
    return Counts(p.at(cutoff), a.at(cutoff), int32_t(s.present.size()), int32_t(s.absent.size()));
}

RocOptimum FindOptimumCutoff(const SortedRocSeries& s, CutoffRule rule, double weight) {
    RocOptimum best;
    double criterion = 0;
    PositiveCounter p(s.present, rule), a(s.absent, rule);
    const int32_t n1 = int32_t(s.present.size()), n2 = int32_t(s.absent.size());
    if (n1 == 0 || n2 == 0) return best;
    for (double c : s.pooled) {
        const RocCounts k = Counts(p.at(c), a.at(c), n1, n2);
        const double value = weight * k.sensitivity + k.specificity;
        if (value > criterion) {
            criterion = value;
            best.found = true;
            best.cutoff = c;
            best.counts = k;
        }
    }
    return best;
}

std::vector<RocPoint> RocCurvePoints(const SortedRocSeries& s, CutoffRule rule) {
    std::vector<RocPoint> points;
    const int32_t n1 = int32_t(s.present.size()), n2 = int32_t(s.absent.size());
    if (n1 == 0 || n2 == 0) return points;
    points.reserve(s.pooled.size());
    PositiveCounter p(s.present, rule), a(s.absent, rule);
    for (double c : s.pooled) {
        const RocCounts k = Counts(p.at(c), a.at(c), n1, n2);
        points.push_back({1 - k.specificity, k.sensitivity});
    }
    return points;
}

double RocCurveArea(const std::vector<RocPoint>& points, CutoffRule rule) {
    const size_t n = points.size();
    const bool reversed = rule == kCutoffAtMost || rule == kCutoffBelow;
    return numeric::RocAreaTrapezoidOf(int32_t(n), [&](int32_t i) {
        const RocPoint& q = points[reversed ? n - 1 - size_t(i) : size_t(i)];
        return std::pair{q.x, q.y};
    });
}

RocAreaEstimate EstimateRocArea(const SortedRocSeries& s) {
    RocAreaEstimate r;
    const size_t n1 = s.present.size(), n2 = s.absent.size();
    if (n1 == 0 || n2 == 0) {
        r.area = r.theta = r.se = MissingValue;
        return r;
    }
    // U: for each present value, the absent values below it and half of those equal to it.
    size_t below = 0, upTo = 0;
    double U = 0;
    for (double v : s.present) {
        while (below < n2 && s.absent[below] < v) ++below;
        if (upTo < below) upTo = below;
        while (upTo < n2 && s.absent[upTo] <= v) ++upTo;
        U += double(below) + double(upTo - below) / 2;
    }
    r.U = U;
    r.area = U / (double(n1) * double(n2));
    r.theta = std::max(r.area, 1 - r.area);
    if (n1 < 2 || n2 < 2) {
        r.se = MissingValue;
        return r;
    }
    const double s10 = PlacementSquares(s.present, s.absent, true, r.area) / double(n1 - 1);
    const double s01 = PlacementSquares(s.absent, s.present, false, r.area) / double(n2 - 1);
    const double var = s10 / double(n1) + s01 / double(n2);
    r.se = var >= 0 && std::isfinite(var) ? std::sqrt(var) : MissingValue;
    return r;
}

}  // namespace korvane::graphics

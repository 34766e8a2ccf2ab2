// summary.cpp: descriptive statistics, centiles and confidence limits of the mean.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/summary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "numeric/huge_pages.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// The report text of x with at most d decimals (the level caption only needs this case).
QString StatText(double x, int d) {
    const double scale = std::pow(10.0, d);
    return platform::runtime::FormatGeneral(std::round(x * scale) / scale);
}

double FiniteOrMissing(double v) { return std::isfinite(v) ? v : MissingValue; }

std::vector<double> Row(const Matrix1& m, int32_t k, int32_t rows) {
    std::vector<double> out(rows > 0 ? rows : 0, MissingValue);
    if (k < 0 || static_cast<std::size_t>(k) >= m.size()) return out;
    const auto& r = m[k];
    for (int32_t i = 1; i <= rows; ++i)
        if (static_cast<std::size_t>(i) < r.size()) out[i - 1] = r[i];
    return out;
}

// Unsigned key whose order is the order of the doubles (negatives reversed, sign bit flipped).
inline uint64_t SortKey(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    return (u & (uint64_t{1} << 63)) ? ~u : u | (uint64_t{1} << 63);
}

// Room for n doubles. Copies of a million values or more are laid on transparent huge pages
// where the system offers them: filling 80 MB of fresh 4 KB pages took 20,000 page faults, a
// fifth of the summary's time.
double* AllocateValues(std::size_t n) {
    constexpr std::size_t kHugePage = std::size_t{2} << 20;
    const std::size_t bytes = n * sizeof(double);
    if (bytes < 4 * kHugePage) return static_cast<double*>(std::malloc(bytes));
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
    AdviseHugePages(p, rounded);
    return static_cast<double*>(p);
}

}  // namespace

void Summary::FreeValues::operator()(double* p) const { std::free(p); }

// Ascending by value, each weight moving with its value. Large samples take an LSD radix sort
// over the value's bits (eight byte passes, passes where every key shares the byte skipped),
// several times faster than a comparison sort at ten million values.
void Summary::SortPairs(int32_t n) {
    if (n < 4096) {
        std::sort(pairs_.begin(), pairs_.begin() + n,
                  [](const Pair& a, const Pair& b) { return a.value < b.value; });
        return;
    }
    std::vector<std::array<uint32_t, 256>> counts(8);
    for (auto& c : counts) c.fill(0);
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t k = SortKey(pairs_[i].value);
        for (int d = 0; d < 8; ++d) ++counts[d][(k >> (8 * d)) & 0xFF];
    }
    // Left uninitialised: every pass writes each slot before the next reads it (zeroing 160 MB
    // at ten million values cost a tenth of the summary).
    const std::unique_ptr<Pair[]> buffer(new Pair[static_cast<std::size_t>(n)]);
    Pair* from = pairs_.data();
    Pair* to = buffer.get();
    for (int d = 0; d < 8; ++d) {
        auto& c = counts[d];
        if (std::any_of(c.begin(), c.end(),
                        [n](uint32_t v) { return v == static_cast<uint32_t>(n); }))
            continue;
        uint32_t offset = 0;
        for (auto& v : c) {
            const uint32_t count = v;
            v = offset;
            offset += count;
        }
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t k = SortKey(from[i].value);
            to[c[(k >> (8 * d)) & 0xFF]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != pairs_.data()) std::copy(from, from + n, pairs_.data());
}

bool Summary::FullSummaryFromX(const std::vector<double>& x, const QString& ti, double UserCL,
                               double UserCentL, double UserCentU, int32_t CentileDef) {
    title = ti;
    CentileType = CentileDef;
    const bool ok = ComputeSummary(x.data(), nullptr, static_cast<int32_t>(x.size()), UserCL,
                                   UserCentL, UserCentU, MissingValue, false);
    Release();
    return ok;
}

bool Summary::FullSummaryFromXSort(const std::vector<double>& x, std::vector<double>& XSRT,
                                   const QString& ti, double UserCL, double UserCentL,
                                   double UserCentU, int32_t CentileDef) {
    title = ti;
    CentileType = CentileDef;
    const int32_t rows = static_cast<int32_t>(x.size());
    const bool ok =
        ComputeSummary(x.data(), nullptr, rows, UserCL, UserCentL, UserCentU, MissingValue, true);
    XSRT.assign(rows, 0.0);  // x and XSRT may be the same vector: x is not read after the core
    for (int32_t i = 0; i < rows && i < static_cast<int32_t>(pairs_.size()); ++i)
        XSRT[i] = pairs_[i].value;
    Release();
    return ok;
}

bool Summary::FullSummaryFromXK(int32_t k, const Matrix1& x, int32_t rows, const QString& ti,
                                double UserCL, double UserCentL, double UserCentU,
                                int32_t CentileDef) {
    title = ti;
    CentileType = CentileDef;
    const std::vector<double> v = Row(x, k, rows);
    const bool ok = ComputeSummary(v.data(), nullptr, static_cast<int32_t>(v.size()), UserCL,
                                   UserCentL, UserCentU, MissingValue, false);
    Release();
    return ok;
}

bool Summary::WeightedSummaryFromXK(int32_t k, const Matrix1& x, int32_t rows, const QString& ti,
                                    double UserCL, double UserCentL, double UserCentU,
                                    const Matrix1& wt, const QString& wti, double NVSum) {
    title = ti + QStringLiteral(" (weight: ") + wti + QStringLiteral(")");
    CentileType = 1;
    const std::vector<double> v = Row(x, k, rows);
    const std::vector<double> w = Row(wt, k, rows);
    const bool ok = ComputeSummary(v.data(), w.data(), static_cast<int32_t>(v.size()), UserCL,
                                   UserCentL, UserCentU, NVSum, true);
    Release();
    return ok;
}

void Summary::Release() {
    pairs_ = {};
    select_.reset();
    select_size_ = 0;
    placed_ = {};
    selecting_ = false;
}

// The k-th smallest value (from 0). Selecting, each rank found is placed by nth_element within
// the stretch between the ranks already placed, so the few centiles cost a few passes over the
// values where a full sort of ten million pairs took most of the summary's time.
double Summary::ValueAt(int32_t k) {
    if (!selecting_) return pairs_[k].value;
    // the extremes were taken with the sums
    if (k == 0) return lowest_;
    if (k == select_size_ - 1) return highest_;
    const auto at = std::lower_bound(placed_.begin(), placed_.end(), k);
    if (at != placed_.end() && *at == k) return select_[k];
    const int32_t hi = at == placed_.end() ? select_size_ : *at;
    const int32_t lo = at == placed_.begin() ? 0 : *(at - 1) + 1;
    double* v = select_.get();
    std::nth_element(v + lo, v + k, v + hi);
    placed_.insert(at, k);
    return select_[k];
}

bool Summary::ComputeSummary(const double* x, const double* w, int32_t count, double UserCL,
                             double UserCentL, double UserCentU, double NVSum, bool keepSorted) {
    const bool wantL = UserCentL > 0 && UserCentL < 100;
    const bool wantU = UserCentU > 0 && UserCentU < 100;
    UserCentileLCaption =
        wantL ? QStringLiteral("Centile ") + platform::runtime::FormatGeneral(UserCentL)
              : QString();
    UserCentileUCaption =
        wantU ? QStringLiteral("Centile ") + platform::runtime::FormatGeneral(UserCentU)
              : QString();

    // Unit weights with no sorted copy wanted: the values alone, copied once, with their sums
    // and extremes taken on the way; the centiles are then selected from the copy.
    selecting_ = !keepSorted && w == nullptr;
    double s = 0.0, logSum = 0.0;
    bool geometric = true;
    int32_t n = 0;
    if (selecting_) {
        select_.reset(AllocateValues(count > 0 ? static_cast<std::size_t>(count) : 1));
        if (!select_) throw std::bad_alloc();
        double* copy = select_.get();
        int32_t copied = 0;
        double lowest = 0.0, highest = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            const double xi = x[i];
            if (xi == MissingValue) continue;
            if (copied == 0) lowest = highest = xi;
            copy[copied++] = xi;
            s += xi;
            if (xi > 0)
                logSum += std::log(xi);
            else
                geometric = false;
            lowest = xi < lowest ? xi : lowest;
            highest = xi > highest ? xi : highest;
        }
        lowest_ = lowest;
        highest_ = highest;
        placed_.clear();
        n = ValidData = select_size_ = copied;
        MissingData = count - ValidData;
        // every weight is n / n = 1 exactly
        WeightSum = n;
    } else {
        pairs_.clear();
        pairs_.reserve(count > 0 ? count : 0);
        double rawWeightSum = 0.0;
        for (int32_t i = 0; i < count; ++i) {
            const double wi = w ? w[i] : 1.0;
            if (x[i] == MissingValue || wi == MissingValue) continue;
            pairs_.push_back({x[i], wi});
            rawWeightSum += wi;
        }
        ValidData = static_cast<int32_t>(pairs_.size());
        MissingData = count - ValidData;
        WeightSum = 0.0;

        if (rawWeightSum == 0.0) {
            ValidData = 0;
        } else {
            const double f = NVSum != MissingValue ? NVSum : ValidData / rawWeightSum;
            for (auto& p : pairs_) {
                p.weight *= f;
                WeightSum += p.weight;
            }
        }
        n = ValidData;
    }

    double level = UserCL;
    if (level <= 0 || level >= 1) level = 0.95;
    const double tailP = (1.0 - level) / 2.0;
    const double df = n - 1.0;
    const double t = lib::TFROMP(&tailP, &df);
    CLCaption = QStringLiteral(" ") + StatText(100.0 * level, 1) + QStringLiteral("% CL");

    if (n > 1) {
        const auto value = [this](int32_t i) { return selecting_ ? select_[i] : pairs_[i].value; };
        const auto weight = [this](int32_t i) { return selecting_ ? 1.0 : pairs_[i].weight; };
        if (!selecting_) {
            // Sorted first, as the sums below have always been taken in ascending order here.
            SortPairs(n);
            for (int32_t i = 0; i < n; ++i) {
                const double xi = pairs_[i].value, wi = pairs_[i].weight;
                s += xi * wi;
                // A frequency weight multiplies the log, not the value: ln(x w) is right only
                // for w = 1.
                if (wi != 0.0) {
                    if (xi > 0)
                        logSum += wi * std::log(xi);
                    else
                        geometric = false;
                }
            }
        }
        sum = s;
        // A second pass adds the mean deviation from the first estimate, as the sums of
        // squares below are corrected: s / n alone keeps the rounding of a sum whose terms
        // dwarf their spread (six values near 1e9 moved two units in the last place, enough
        // to turn a single-sample t of 10.516737 into 10.516853).
        // The pass runs over the values less the first, shift (numeric/shifted_sums.h): the
        // mean is then shift + centred with centred exact to its own last digit, and the
        // deviations below (value - shift) - centred are those of the values without a common
        // offset, where value - mean would carry the mean's rounding (6e-5 beside 1e12) into
        // every deviation and the skewness.
        const double shift = value(0);
        double centred = 0.0;
        bool shifted = false;
        if (WeightSum != 0.0) {
            const double first = s / WeightSum - shift;
            // Kahan's compensation, branch-free for ten million deviations of either sign.
            double deviation = 0.0, carry = 0.0;
            for (int32_t i = 0; i < n; ++i) {
                const double y = weight(i) * ((value(i) - shift) - first) - carry;
                const double t = deviation + y;
                carry = (t - deviation) - y;
                deviation = t;
            }
            centred = first + deviation / WeightSum;
            const double weighted = shift + centred;
            // The mean divides by n even where a normaliser makes the weights sum elsewhere.
            shifted = WeightSum == n;
            mean = shifted ? weighted : weighted * (WeightSum / n);
        } else {
            mean = s / n;
        }

        // The sum of squares and the higher moments in one pass. A total past 1e300 before the
        // last term counts as an overflow.
        double total = 0.0, before_last = 0.0;
        double m2 = 0, m3 = 0, m4 = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double d = shifted ? (value(i) - shift) - centred : value(i) - mean;
            const double wi = weight(i);
            const double d2 = d * d;
            before_last = total;
            total += wi * d * d;
            m2 += wi * d2;
            m3 += wi * d2 * d;
            m4 += wi * d2 * d2;
        }
        const bool overflow = std::fabs(before_last) > 1E+300;
        Variance = overflow || !std::isfinite(total) ? MissingValue : total / (n - 1);
        sd = Variance == MissingValue || Variance < 0 ? MissingValue : std::sqrt(Variance);
        if (sd != MissingValue) {
            sem = sd / std::sqrt(static_cast<double>(n));
            const double h =
                t == MissingValue ? MissingValue : t * sd / std::sqrt(static_cast<double>(n));
            MeanLCL = h == MissingValue ? MissingValue : mean - h;
            MeanUCL = h == MissingValue ? MissingValue : mean + h;
        } else {
            sem = MeanLCL = MeanUCL = MissingValue;
        }

        // The middle first: each later rank is then selected within a half or a quarter.
        median = SummaryCentile(n, 0.5);
        Minimum = SummaryCentile(n, 0.0);
        LowerQuartile = SummaryCentile(n, 0.25);
        UpperQuartile = SummaryCentile(n, 0.75);
        Maximum = SummaryCentile(n, 1.0);
        Range = Maximum - Minimum;
        UserCentileL = wantL ? SummaryCentile(n, UserCentL / 100.0) : MissingValue;
        UserCentileU = wantU ? SummaryCentile(n, UserCentU / 100.0) : MissingValue;

        GeometricMean = geometric ? FiniteOrMissing(std::exp(logSum / n)) : MissingValue;
        VarianceCoefficient = sd != MissingValue && mean != 0 ? sd / mean : MissingValue;
        // m3 / m2^1.5 and m4 / m2^2 are defined from three values on (two give 0 and 1 by
        // construction alone).
        if (Variance != 0 && Variance != MissingValue && n >= 3) {
            m2 /= n;
            m3 /= n;
            m4 /= n;
            Skewness = FiniteOrMissing(std::pow(m2, -1.5) * m3);
            Kurtosis = FiniteOrMissing(std::pow(m2, -2.0) * m4);
        } else {
            Skewness = Kurtosis = MissingValue;
        }
        return true;
    }
    if (n == 1) {
        const double v = selecting_ ? select_[0] : pairs_[0].value;
        sum = Maximum = Minimum = v;
        mean = v;
        Range = 0.0;
        VarianceCoefficient = MissingValue;
        Variance = sd = sem = MeanLCL = MeanUCL = GeometricMean = Skewness = Kurtosis =
            MissingValue;
        LowerQuartile = median = UpperQuartile = UserCentileL = UserCentileU = MissingValue;
        return true;
    }
    sum = mean = Variance = sd = sem = MeanLCL = MeanUCL = GeometricMean = Skewness = Kurtosis =
        MissingValue;
    VarianceCoefficient = Maximum = UpperQuartile = median = LowerQuartile = Minimum = MissingValue;
    UserCentileL = UserCentileU = Range = MissingValue;
    return false;
}

double Summary::SummaryCentile(int32_t n, double p) {
    if (p < 0 || p > 1) return MissingValue;
    if (p == 0) return ValueAt(0);
    if (p == 1) return ValueAt(n - 1);
    if (CentileType == 2) {
        const double r = (n + 1.0) * p;
        const double h = std::trunc(r);
        const double f = r - h;
        const int64_t lo = h < 1 ? 1 : static_cast<int64_t>(h);
        const int64_t hi = h + 1 > n ? n : static_cast<int64_t>(h) + 1;
        return (1 - f) * ValueAt(static_cast<int32_t>(lo - 1)) +
               f * ValueAt(static_cast<int32_t>(hi - 1));
    }
    const double target = n * p;
    double cumulative = 0.0, before = 0.0;
    int32_t i = n - 1;  // no cumulative weight above the target: the last value
    if (selecting_) {
        // Unit weights: the cumulative weight after rank j is j + 1, so the scan below would
        // stop at floor(target).
        const double whole = std::floor(target);
        i = whole < n ? static_cast<int32_t>(whole) : n - 1;
        before = i;
        if (before == target && i > 0) return (ValueAt(i - 1) + ValueAt(i)) / 2.0;
        return ValueAt(i);
    }
    for (int32_t j = 0; j < n; ++j) {
        before = cumulative;
        cumulative += pairs_[j].weight;
        if (cumulative > target) {
            i = j;
            break;
        }
    }
    if (i == n - 1 && !(cumulative > target)) before = cumulative - pairs_[n - 1].weight;
    if (before == target && i > 0) return (ValueAt(i - 1) + ValueAt(i)) / 2.0;
    return ValueAt(i);
}

}  // namespace korvane::numeric

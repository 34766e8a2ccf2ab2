// axis_scaling.cpp: plain axis scales. A step is a plain mantissa times a power of ten,
// found for a few interval counts; the start is a multiple of the step below the data,
// truncated to as few digits as the data allow; the candidate needing the fewest significant
// digits wins, preferring scales through zero, with a plainness score as the tie-break.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/axis_scaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"

namespace korvane::numeric {
namespace {

constexpr double kEpsilon = 1.11022302462516E-16;
constexpr double kZeroTickTolerance = 10 * kEpsilon;
constexpr double kMantissas[] = {0.1, 0.15, 0.2, 0.25, 0.4, 0.5, 0.6, 0.75, 0.8};
constexpr double kStartTable[] = {1.0, 0.5, 0.1, 0.2,  0.3,  0.4,  0.6,
                                  0.8, 0.7, 0.9, 0.15, 0.25, 0.75, 0.05};
constexpr int32_t kCandidates[] = {15, 25, 16, 24};

// Whole number nearest, halves to even; a value that is no number counts 0 (the logarithm
// of 0 has no whole part to take).
int32_t RoundWhole(double v) {
    if (!std::isfinite(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::nearbyint(v), lo, hi));
}

double Pow10(int32_t e) { return std::pow(10.0, e); }

// Decimal exponent that puts |v| in [0.1, 1), truncating toward zero: 0.5 gives 1.
int32_t TruncatedExponent(double v) { return RoundWhole(std::trunc(std::log10(std::fabs(v))) + 1); }

QString General(double v) {
    return platform::runtime::FormatGeneral(v, platform::runtime::DecimalSymbol());
}

int32_t DecimalsOf(const QString& text) {
    const int at = text.indexOf(platform::runtime::DecimalSymbol());
    return at < 0 ? 0 : static_cast<int32_t>(text.size() - at - 1);
}

int32_t LabelStep(int32_t intervals) { return intervals % 5 == 0 ? 5 : 4; }

// Zero lies on a tick when repeatedly adding the step to the start comes near it; added, not
// multiplied, so that the residue of the additions counts as a plotting routine sees it.
bool HasZeroTick(double start, double step, int32_t intervals) {
    double t = start;
    for (int32_t k = 0; k <= intervals; ++k) {
        t += step;
        if (std::fabs(t) < kZeroTickTolerance) return true;
    }
    return false;
}

int32_t Plainness(double v) {
    if (v == 0) return 0;
    const double m = v / Pow10(TruncatedExponent(v));
    if (m == 0 || m == 1) return 0;
    if (m == 0.5 || m == 0.1) return 1;
    if (m == 0.2 || m == 0.3 || m == 0.25 || m == 0.15) return 2;
    if (m == 0.4 || m == 0.6) return 3;
    return 4;
}

int32_t DigitsOf(double v) {
    int32_t exponent = 0, digits = 0;
    CountSignificantDigits(v, exponent, digits);
    return digits;
}

}  // namespace

void AutoScaleAxis(double& min, double& max, int32_t n, double& start, double& step) {
    if (min == max) {
        min = min - 1;
        max = max + 1;
    }
    if (n < 1) return;
    double raw = (max - min) / (n + 0.1);
    if (!(raw > 0) || !std::isfinite(raw)) return;
    double s = 0;
    double t = 0;
    for (;;) {
        double p = Pow10(RoundWhole(std::log10(raw) - 2));
        bool found = false;
        for (int decade = 0; decade < 11 && !found; ++decade) {
            for (double m : kMantissas) {
                if (m * p >= raw) {
                    s = m * p;
                    found = true;
                    break;
                }
            }
            if (!found) p = p * 10;
        }
        if (!found) return;
        t = std::trunc((1 + 2 * kEpsilon) * min / s) * s;
        while (t - 0.05 * s > min) t = t - s;
        // Each round widens the step by at least 5 %, so the loop ends.
        if (t + (n + 0.04) * s < max) {
            raw = raw * 1.05;
            continue;
        }
        break;
    }
    start = t;
    step = s;

    // Truncate the start to fewer digits while the axis still reaches max.
    const double end = start + (n + 0.04) * step;
    int32_t d = RoundWhole(std::log10(std::fabs(end)) + 1);
    if (std::fabs(end) < std::fabs(start)) d = RoundWhole(std::log10(std::fabs(start)) + 1);
    if (d < 0) d = 0;
    int32_t k = RoundWhole(std::log10(step) - 2.5);
    if (k > 0) k = 0;
    k = -k;
    if (d + k >= 10) return;
    t = start;
    for (int32_t i = 0; i <= 9; ++i) {
        if (t + (n + 0.04) * step < max) break;
        start = t;
        double u = start * Pow10(k - i);
        // A negative start moves down, not toward zero.
        if (u < 0) u = u - 1;
        t = std::trunc(u) / Pow10(k - i);
    }
}

void ScoreAxisScale(double min, double max, double& start, double step, int32_t& n, double& score) {
    if (start != 0) {
        const int32_t e = TruncatedExponent(start);
        for (double T : kStartTable) {
            double t = Pow10(e) * T;
            if (start < 0) t = -t;
            const double end = n * step + t;
            if (t <= min && end >= max) {
                if (std::fabs(max - min) / std::fabs(end - t) > 0.7) {
                    start = t;
                    break;
                }
            } else if (end < max) {
                int32_t extra = 0;
                if (n % 5 == 0 && n < 25)
                    extra = 5;
                else if (n % 5 != 0 && n < 24)
                    extra = 4;
                if (extra != 0) {
                    const double wider = t + (n + extra) * step;
                    if (t <= min && wider >= max &&
                        std::fabs(max - min) / std::fabs(wider - t) > 0.7) {
                        start = t;
                        n = n + extra;
                        break;
                    }
                }
            }
        }
    }
    score = Plainness(step) + Plainness(LabelStep(n) * step);
}

double CountSignificantDigits(double v, int32_t& exponent, int32_t& digits) {
    if (v == 0) {
        exponent = 0;
        digits = 0;
        return 0;
    }
    exponent = TruncatedExponent(v);
    const double m = v / Pow10(exponent);
    digits = m == 1 ? 1 : static_cast<int32_t>(General(m).size()) - 2;
    return m;
}

void CompareAxisScales(double bestStart, double candidateStart, double bestStep,
                       double candidateStep, bool& notWorse, bool& winsOutright,
                       int32_t bestIntervals, int32_t candidateIntervals) {
    const int32_t L = LabelStep(bestIntervals);
    const int32_t candidate = DigitsOf(candidateStart) + DigitsOf(L * candidateStep);
    const int32_t best = DigitsOf(bestStart) + DigitsOf(L * bestStep);
    winsOutright = candidate < best;
    notWorse = candidate <= best;
    if (bestStart >= 0 || bestStart + bestIntervals * bestStep <= 0) return;
    if (!winsOutright && HasZeroTick(bestStart, bestStep, bestIntervals)) return;
    winsOutright = HasZeroTick(candidateStart, candidateStep, candidateIntervals);
}

void ChooseAxisScale(double& min, double& max, int32_t& intervals, double& start, double& step,
                     int32_t& labelEvery) {
    if (min == 0 && max == 1) {
        intervals = 20;
        start = 0;
        step = 0.05;
        labelEvery = 5;
        return;
    }
    int32_t n = 20;
    double s = 0, st = 0, score = 0;
    AutoScaleAxis(min, max, 20, s, st);
    ScoreAxisScale(min, max, s, st, n, score);
    for (int32_t c : kCandidates) {
        int32_t cn = c;
        double cs = 0, cst = 0, cscore = 0;
        AutoScaleAxis(min, max, c, cs, cst);
        ScoreAxisScale(min, max, cs, cst, cn, cscore);
        bool notWorse = false, winsOutright = false;
        CompareAxisScales(s, cs, st, cst, notWorse, winsOutright, n, cn);
        if (winsOutright || (notWorse && cscore < score)) {
            n = cn;
            s = cs;
            st = cst;
            score = cscore;
        }
    }
    intervals = n;
    start = s;
    step = st;
    labelEvery = LabelStep(n);
}

void ComputeIntervalScale(double& min, double& max, int32_t n, double& start, double& step) {
    if (n <= 0) {
        start = min;
        step = max - min;
        return;
    }
    AutoScaleAxis(min, max, n, start, step);
}

void MakeTickLabelFormat(double step, double start, int32_t n, int32_t labelEvery,
                         QString& format) {
    int32_t decimals = -1;
    if (step > 0.000001) {
        const int32_t da = DecimalsOf(General(step * labelEvery));
        const int32_t db = DecimalsOf(General(std::fabs(start)));
        decimals = std::max(da, db);
    }
    const double s = std::fabs(start) + std::fabs(n * step);
    int32_t digits = s == 0 ? 1 : RoundWhole(std::fabs(std::trunc(std::log10(s))) + 1);
    if (start < 0) digits = digits + 1;
    if (digits > 6) decimals = -1;
    const QString whole = QString(std::max(digits - 1, 0), QLatin1Char('#'));
    if (decimals > 0)
        format = whole + QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
    else
        format = whole + QStringLiteral("0");
    if (decimals < 0 || format.size() > 9) format = QStringLiteral("Scientific");
}

double TickValue(double start, double step, int32_t i) {
    const double offset = i * step;
    const double value = offset + start;
    // The product and the sum each round by half a unit in the last place of their size, and
    // start and step carry their own rounding from the scale search: a few units of that size
    // is the rounding of the sum, far below any tick that is not zero.
    const double rounding = 64 * kEpsilon * (std::fabs(offset) + std::fabs(start));
    return std::fabs(value) <= rounding ? 0.0 : value;
}

QString FormatTickLabel(double value, const QString& format) {
    using namespace platform::runtime;
    return FormatNumber(value, format, DecimalSymbol(), GetDigitGroupingSymbol());
}

}  // namespace korvane::numeric

// stratified_tables.cpp: stratified 2 x 2 tables, continuity correction and stratum limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/stratified_tables.h"

#include <cmath>

#include "numeric/exact_conditional.h"
#include "numeric/proportion_intervals.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// Written as negated > tests so that a NaN or negative cell also counts as zero, which an == 0
// test would let through.
bool AnyCellZero(const StratumCells& t) {
    return !(t.a > 0) || !(t.b > 0) || !(t.c > 0) || !(t.d > 0);
}

// The amount added to every cell for the settings other than the treatment-arm correction.
double PlainCorrection(double metaCC) {
    // 0 stands for the default of 0.5. Only values strictly inside (0, 1) pass unchanged: 0.25
    // stays 0.25, while 1, a negative code or NaN gives 0.5.
    const double cc = metaCC == 0 ? 0.5 : metaCC;
    return cc > 0 && cc < 1 ? cc : 0.5;
}

}  // namespace

// Keeps all the arrays the same length, so that index i means the same stratum in each. Only
// elements added by growth are set to 0; on a reused object the old values remain until they are
// overwritten.
void StratumLimitArrays::Resize(std::size_t k) {
    StratumEstimates.resize(k, 0);
    StratumLower.resize(k, 0);
    StratumUpper.resize(k, 0);
    FixedWeights.resize(k, 0);
    RandomWeights.resize(k, 0);
    StratumTotals.resize(k, 0);
    CorrectedFlags.resize(k, 0);
    LowerMissingFlags.resize(k, 0);
    UpperMissingFlags.resize(k, 0);
}

// Leaves the weights, total and corrected flag of the stratum as they were. The index is not
// checked, so Resize must already have made room for i.
void StratumLimitArrays::MarkExcluded(std::size_t i) {
    StratumEstimates[i] = MissingValue;
    StratumLower[i] = 0;
    StratumUpper[i] = InfinityCode;
    LowerMissingFlags[i] = UpperMissingFlags[i] = 0;
}

// Tests the outcome rows, not the arms: (0, 0, 5, 7) is excluded, but (0, 3, 0, 7), whose treated
// arm is empty, is included and has to be coped with by the functions below.
bool IsStratumIncluded(const StratumCells& t) {
    return !((t.a == 0 && t.b == 0) || (t.c == 0 && t.d == 0));
}

bool IsStratumIncluded(const MetaStratumTable& table, int32_t i) {
    return IsStratumIncluded(table[i]);
}

void AddContinuityCorrection(const StratumCells& in, StratumCells& out, double metaCC) {
    // The limit functions below pass one object as both in and out, so the observed counts are
    // held in a copy.
    const StratumCells t = in;
    const double cc = metaCC == 0 ? 0.5 : metaCC;
    // An empty treated arm would make the ratio below divide by zero, so it takes the plain 0.5
    // instead.
    if (cc != TreatmentArmCode || !(t.a + t.c > 0)) {
        const double add = cc == TreatmentArmCode ? 0.5 : PlainCorrection(metaCC);
        out = {t.a + add, t.b + add, t.c + add, t.d + add};
        return;
    }
    // The two amounts sum to 1 and are proportional to the size of their own arm. With 10 treated
    // and 30 controls R = 3, so a and c gain 0.25 while b and d gain 0.75; equal arms give 0.5
    // throughout.
    const double R = (t.b + t.d) / (t.a + t.c);
    const double treated = 1 / (R + 1), control = R / (R + 1);
    out = {t.a + treated, t.b + control, t.c + treated, t.d + control};
}

QString FormatContinuityCorrectionNote(const MetaStratumTable& table, int32_t i, bool withLabels,
                                       const std::vector<int16_t>& correctedFlags,
                                       const std::vector<QString>& labels, double metaCC) {
    if (!IsStratumIncluded(table, i)) return QStringLiteral("* (excluded)");
    // A label vector shorter than the table gives an empty label rather than an out-of-range read.
    QString note = withLabels && i < static_cast<int32_t>(labels.size()) ? labels[i] : QString();
    if (i < static_cast<int32_t>(correctedFlags.size()) && correctedFlags[i] != 0) {
        note += QStringLiteral(" [CC = ");
        // PlainCorrection is applied here too, so the note shows the amount used and not the raw
        // setting: a metaCC of 0 reads 0.5.
        note += metaCC == TreatmentArmCode
                    ? QStringLiteral("treatment arm")
                    : platform::runtime::FormatGeneral(PlainCorrection(metaCC));
        note += QStringLiteral("]");
    }
    return note;
}

void StratumOddsRatioLimits(const MetaStratumTable& table, int32_t k, double Z,
                            std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                            std::vector<double>& StratumLogStandardErrors, double metaCC) {
    // The standard errors are sized here, but both limit vectors must already hold k elements.
    StratumLogStandardErrors.assign(static_cast<std::size_t>(k), MissingValue);
    for (int32_t i = 0; i < k; ++i) {
        if (!IsStratumIncluded(table, i)) {
            StratumLower[i] = 0;
            StratumUpper[i] = InfinityCode;
            continue;
        }
        StratumCells t = table[i];
        // Corrects the local copy, leaving the table as observed. One zero cell changes all four:
        // (10, 5, 0, 20) with metaCC 0 becomes (10.5, 5.5, 0.5, 20.5).
        if (AnyCellZero(t)) AddContinuityCorrection(t, t, metaCC);
        const double logOR = std::log(t.a * t.d / (t.b * t.c));
        const double se = std::sqrt(1 / t.a + 1 / t.b + 1 / t.c + 1 / t.d);
        // The limits are symmetric about the log odds ratio, then exponentiated, so they stay
        // non-negative and are uneven about the ratio itself.
        const double lower = std::exp(logOR - Z * se), upper = std::exp(logOR + Z * se);
        // A stratum whose arithmetic fails keeps the limits it had.
        if (std::isfinite(lower) && std::isfinite(upper)) {
            StratumLower[i] = lower;
            StratumUpper[i] = upper;
            StratumLogStandardErrors[i] = se;
        }
    }
}

void StratumOddsRatioLimits(const MetaStratumTable& table, int32_t k, double Z,
                            std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                            double metaCC) {
    std::vector<double> se;
    StratumOddsRatioLimits(table, k, Z, StratumLower, StratumUpper, se, metaCC);
}

void StratumRelativeRiskLimits(const MetaStratumTable& table, int32_t k, double Z,
                               std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                               std::vector<double>& StratumLogStandardErrors, double metaCC) {
    StratumLogStandardErrors.assign(static_cast<std::size_t>(k), MissingValue);
    for (int32_t i = 0; i < k; ++i) {
        // Unlike the odds-ratio version, this writes no limits for an excluded stratum, so the
        // caller must have filled them beforehand.
        if (!IsStratumIncluded(table, i)) continue;
        StratumCells t = table[i];
        if (AnyCellZero(t)) AddContinuityCorrection(t, t, metaCC);
        // Risk in the treated arm over risk in the control arm: (10, 20, 30, 40) gives 0.25 /
        // 0.3333 = 0.75, with a standard error of about 0.329.
        const double logRR = std::log((t.a / (t.a + t.c)) / (t.b / (t.b + t.d)));
        const double se = std::sqrt(1 / t.a + 1 / t.b - 1 / (t.a + t.c) - 1 / (t.b + t.d));
        const double lower = std::exp(logRR - Z * se), upper = std::exp(logRR + Z * se);
        // Both limits and the standard error are stored together or not at all, so a failed
        // stratum keeps its earlier limits and a MissingValue error.
        if (std::isfinite(lower) && std::isfinite(upper)) {
            StratumLower[i] = lower;
            StratumUpper[i] = upper;
            StratumLogStandardErrors[i] = se;
        }
    }
}

void StratumRelativeRiskLimits(const MetaStratumTable& table, int32_t k, double Z,
                               std::vector<double>& StratumLower, std::vector<double>& StratumUpper,
                               double metaCC) {
    std::vector<double> se;
    StratumRelativeRiskLimits(table, k, Z, StratumLower, StratumUpper, se, metaCC);
}

void ExactStratumOddsRatioLimits(double confidence, const StratumCells& t, double& estimate,
                                 double& lower, double& upper, int32_t& lowerMissing,
                                 int32_t& upperMissing) {
    if ((t.a == 0 && t.b == 0) || (t.c == 0 && t.d == 0)) {
        upper = InfinityCode;
        lower = 0;
        estimate = MissingValue;
    } else if (t.a * t.d == 0 && t.b * t.c == 0) {
        // With the excluded strata gone, both products are 0 when an arm is empty, and the odds
        // ratio is 0 / 0. A single zero cell does not stop here and goes to the exact computation.
        estimate = lower = upper = MissingValue;
    } else {
        ExactConditionalOutputs out;
        bool logScale = false;
        int32_t code = 0;
        ComputeExactConditionalInference(1, kExactTwoByTwo, {TwoByTwoStratum(t.a, t.b, t.c, t.d)},
                                         confidence, out, logScale, code);
        // A call that writes nothing (too wide a range, no memory) must not leave stale limits.
        if (code < 0 || code == 7) out.Estimate = out.ExactLower = out.ExactUpper = MissingValue;
        estimate = out.Estimate;
        upper = out.ExactUpper;
        lower = out.ExactLower;
    }
    // Read from the final limits whichever branch set them, so one limit can be flagged without
    // the other.
    lowerMissing = lower == MissingValue ? -1 : 0;
    upperMissing = upper == MissingValue ? -1 : 0;
}

}  // namespace korvane::numeric

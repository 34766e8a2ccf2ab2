// sample_size_computation.h: the nine sample-size designs as plain functions of their inputs:
// two t tests, four comparisons of proportions, a survey, two survival times and a
// correlation, with the power-range note each report carries or leaves out.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::design {

using platform::runtime::MissingValue;

// Faults shared by the designs.
inline constexpr int32_t kSizeInvalidInput = 1;        // refused before any computation
inline constexpr int32_t kSizeNotConverged = 2;        // the size search gave up
inline constexpr int32_t kSizeCorrelationTooHigh = 3;  // paired cohort: no discordant split

// What a refused input's box must hold, for the message that names the box.
enum class SizeRule {
    None,                 // no box to name: the input is refused as a whole
    AboveZero,            // a number above 0
    ZeroOrMore,           // a number of 0 or more
    Fraction,             // a number above 0 and below 1 (a probability, a rate, a correlation)
    Correlation,          // a number above -1 and below 1
    NullCorrelation,      // a number of 0 or more and below 1
    Percentage,           // a percentage from 0 to 100
    Level,                // a percentage above 0 and below 100 (a power, an alpha)
    ControlsPerCase,      // a number from 1 to 1000
    RatioOtherThanOne,    // a ratio other than 1
    SameAsOther,          // box and other give the same value: they must differ
    ExposureCorrelation,  // a correlation the probability of exposure and the odds ratio allow
    RateBelowOne,         // a relative risk that keeps the experimental rate below 1
    BothZero,             // box and other are both 0: one of them must be above 0
    NonZero,              // a number other than 0
};
// Boxes 0 to 4 are the value boxes; the two lists follow.
inline constexpr int32_t kPowerList = 10;
inline constexpr int32_t kAlphaList = 11;
struct SizeRefusal {
    int32_t box = -1;
    SizeRule rule = SizeRule::None;
    int32_t other = -1;  // the second box of SameAsOther and BothZero
    double value = 0;    // the value both boxes of SameAsOther give
};

// The standard normal value exceeded with probability p; 0 for p outside (0, 1).
double UpperNormalQuantile(double p);

// Power and alpha as the boxes give them (fractions): a value outside [0.000001, 1), or not a
// number, becomes 0.8 or 0.05; the flags say which box must show the replacement.
struct PowerAlpha {
    double power = 0.8;
    double alpha = 0.05;
    bool powerReplaced = false;
    bool alphaReplaced = false;
};
PowerAlpha DefaultPowerAlpha(double power, double alpha);

// The power-range note: written when D <= 3.1, with the power as its lower bound and
// power + alpha / 2, at most 1, as its upper bound.
struct PowerRangeNote {
    double D = 0;
    bool written = false;
    double noLess = 0;
    double noGreater = 0;
};
PowerRangeNote MakePowerRangeNote(double D, double power, double alpha);

// ---- Comparing means ---------------------------------------------------------------------

struct TTestSizeInput {
    bool unpaired = false;
    double difference = 0;
    double sd = 0;
    double ratio = 1;  // controls per experimental subject (unpaired only)
    double power = 0.8;
    double alpha = 0.05;
};
struct TTestSizeResult {
    int32_t fault = 0;
    PowerAlpha levels;
    double effect = 0;
    double ratio = 1;
    bool ratioReplaced = false;  // a ratio that was not positive became 1
    double start = 0;            // the normal-approximation start
    double solved = 0;           // the root of the size equation
    double size = 0;             // integer part of the root plus 1 (at most 2147483647)
    bool displayable = true;     // false: the effect was too small or the size was capped
    double controls = 0;         // integer part of ratio x size (unpaired)
    double df = 0;
    PowerRangeNote note;
    SizeRefusal refusal;  // the box of a kSizeInvalidInput fault
};
// The required size at the degrees of freedom of n, minus n; MissingValue when beta is 0.
double TTestSizeShortfall(bool unpaired, double n, double alpha, double beta, double effect,
                          double ratio);
TTestSizeResult ComputeTTestSize(const TTestSizeInput& in);

// ---- Comparing proportions ---------------------------------------------------------------

struct IndependentProportionsInput {
    bool caseControl = true;  // false: cohort
    double p0 = 0;
    double second = 0;  // p1, or the odds ratio / relative risk
    bool secondIsRatio = false;
    double m = 1;  // controls per case (per experimental subject)
    double power = 0.8;
    double alpha = 0.05;
};
struct IndependentProportionsResult {
    int32_t fault = 0;
    SizeRefusal refusal;  // the box to name when the input is refused
    PowerAlpha levels;
    double p0 = 0, p1 = 0, m = 1;
    bool sizeFinite = true;     // false: "(err: number too big)"
    double cases = 0;           // uncorrected count
    double controls = 0;        // integer part of m x cases
    double correctedCases = 0;  // with Fleiss' continuity correction
    double correctedControls = 0;
    PowerRangeNote note;
};
IndependentProportionsResult ComputeIndependentProportionsSize(
    const IndependentProportionsInput& in);

struct MatchedCaseControlInput {
    double phi = 0;
    double p0 = 0;
    double psi = 0;
    double M = 1;
    double power = 0.8;
    double alpha = 0.05;
};
// The matched computation's status: 0 computed, 1 no exposure probability among cases, 2 psi
// not positive, 9 anything else (M outside 1 to 1000 among them).
struct MatchedCaseControlResult {
    int32_t fault = 0;
    SizeRefusal refusal;  // the box to name when the input is refused
    int32_t status = 0;
    PowerAlpha levels;
    double size = 0;
    double reduction = 1;
    double deviationRatio = 0;
    bool lowPower = false;  // power at most 20 %
    PowerRangeNote note;
};
MatchedCaseControlResult ComputeMatchedCaseControlSize(const MatchedCaseControlInput& in);

struct PairedCohortInput {
    double p0 = 0;
    double second = 0;  // p1, or the relative risk
    bool secondIsRatio = false;
    double r = 0;
    double power = 0.8;
    double alpha = 0.05;
};
struct PairedCohortResult {
    int32_t fault = 0;
    SizeRefusal refusal;  // the box to name when the input is refused
    PowerAlpha levels;
    double p0 = 0, p1 = 0;
    double p10 = 0, p01 = 0;
    bool sizeFinite = true;
    double size = 0;
    PowerRangeNote note;
};
PairedCohortResult ComputePairedCohortSize(const PairedCohortInput& in);

// ---- Survey, survival times, correlation -------------------------------------------------

struct SurveyInput {
    double population = 0;
    double ratePercent = 0;
    double deviationPercent = 0;
    double confidence = 0.95;  // fraction
};
struct SurveyResult {
    int32_t fault = 0;
    SizeRefusal refusal;       // the box to name when the input is refused
    double confidence = 0.95;  // after the default
    double infinite = 0;       // the size without the finite-population correction
    double size = 0;
};
SurveyResult ComputeSurveySize(const SurveyInput& in);

struct SurvivalInput {
    double controlMedian = 0;
    double second = 0;  // the experimental median, or the hazard ratio
    bool secondIsHazardRatio = false;
    double accrual = 0;
    double followUp = 0;
    double m = 1;
    double power = 0.8;
    double alpha = 0.05;
};
struct SurvivalResult {
    int32_t fault = 0;
    SizeRefusal refusal;  // the box to name when the input is refused
    double experimentalMedian = 0;
    double medianRatio = 0;  // experimental over control median, the report's "hr"
    double hazardRatio = 0;  // experimental over control hazard: the inverse under exponential
                             // survival
    double accrual = 0;      // after a zero accrual was replaced
    bool accrualReplaced = false;
    double m = 1;
    bool mReplaced = false;
    double eventProbability = 0;
    bool sizeFinite = true;
    double size = 0;
    double controls = 0;
    PowerRangeNote note;
};
SurvivalResult ComputeSurvivalSize(const SurvivalInput& in);

struct CorrelationInput {
    double r0 = 0;
    double r1 = 0;
    double power = 0.8;
    double alpha = 0.05;
};
struct CorrelationResult {
    int32_t fault = 0;
    SizeRefusal refusal;  // the box to name when the input is refused
    PowerAlpha levels;
    double start = 0;
    double solved = 0;
    double size = 0;
};
CorrelationResult ComputeCorrelationSize(const CorrelationInput& in);

}  // namespace korvane::analyses::design

// proportion_tests_computation.h: the typed proportion tests: a single proportion, two paired
// proportions and two independent proportions.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::analyses::counts {

inline constexpr int32_t kProportionInvalidInput = 1;

struct SingleProportionResult {
    double n = 0, r = 0, p0 = 0, confidence = 0.95;
    bool nullShownAsZero = false;  // p0 was raised from 0 or below
    double proportion = 0, exactLower = 0, exactUpper = 0;
    QString note;
    bool normal = false;  // n above 1,000,000: normal approximation for both P-value pairs
    double p1 = 0, p2 = 0, midP1 = 0, midP2 = 0;
    double wilsonLower = 0, wilsonUpper = 0;
    int32_t fault = 0;
};
// r above n is read with the two exchanged; n not above 0, a negative count, or a fractional
// r equal to n is invalid input.
SingleProportionResult ComputeSingleProportion(double n, double r, double p0, double confidence);

struct PairedProportionsResult {
    double n = 0, r = 0, s = 0, t = 0, confidence = 0.95;
    double prop1 = 0, prop2 = 0, difference = 0;
    bool exact = true;  // the exact binomial sum; false: the normal deviate z only
    double twoSided = 0, oneSided = 0, midTwoSided = 0, midOneSided = 0, z = 0;
    double lower = 0, upper = 0;  // Newcombe; MissingValue when the cells are refused
    int32_t fault = 0;
};
PairedProportionsResult ComputePairedProportions(double n, double r, double s, double t,
                                                 double confidence);

// Two-sided mid-P value of a 2 x 2 table: twice the one-sided mid-P (the hypergeometric tail
// beyond the observed table plus half its probability, the tail on the side of the observed
// cell from its expectation), at most 1, as the 2 by 2 window's exact test prints it;
// MissingValue for an empty margin or a product past 1e300. The cells are reordered in place
// as that test arranges them.
double Prop_MidPFisher2(int32_t& a, int32_t& b, int32_t& c, int32_t& d);

struct TwoProportionsResult {
    double n1 = 0, r1 = 0, n2 = 0, r2 = 0, confidence = 0.95;
    double p1 = 0, p2 = 0, difference = 0, lower = 0, upper = 0;
    double midP = 0;       // MissingValue: the mid-P block is dropped
    double se = 0, z = 0;  // MissingValue: the normal block is dropped
    int32_t fault = 0;
};
TwoProportionsResult ComputeTwoProportions(double n1, double r1, double n2, double r2,
                                           double confidence);

}  // namespace korvane::analyses::counts

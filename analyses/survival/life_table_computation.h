// life_table_computation.h: the abridged life table by Chiang's method (radix 100000, open last
// interval) with its median age, variances and Poisson simulation limits, and the follow-up
// (actuarial) life table with Greenwood's variance.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::survival {

using platform::runtime::MissingValue;

// Arrays of n intervals, used from index 1; interval n is open. Inputs D, P, a, len; the rest
// are filled. M_n = 0 leaves L_n, T and e not finite: callers keep an open interval's deaths
// above 0.
void ComputeAbridgedLifeTable(int32_t n, const std::vector<double>& D, const std::vector<double>& P,
                              const std::vector<double>& a, std::vector<double>& l,
                              std::vector<double>& M, const std::vector<double>& len,
                              std::vector<double>& q, std::vector<double>& d,
                              std::vector<double>& L, std::vector<double>& T,
                              std::vector<double>& e);
// The age at which l falls to 50000, x_n when it never does.
void ComputeLifeTableMedianAge(int32_t n, const std::vector<double>& l,
                               const std::vector<double>& x, double& medianAge);
// Chiang's variances of q and e; the open interval gets MissingValue for both and for a_n.
void ComputeLifeTableVariances(int32_t n, std::vector<double>& VarQ, const std::vector<double>& q,
                               const std::vector<double>& D, std::vector<double>& a,
                               const std::vector<double>& len, const std::vector<double>& e,
                               const std::vector<double>& l, std::vector<double>& VarE);
// "0 to 1", "1 to 4" ... "85 up".
QString IntervalLabel(int32_t i, int32_t n, const std::vector<double>& x);

struct LifeTableSimulationLimits {
    double medianLower = MissingValue, medianUpper = MissingValue;
    double e1Lower = MissingValue, e1Upper = MissingValue;
};

// Percentile limits at level C of the median age and of e_1 over R tables with Poisson deaths
// around the observed ones (seeded from the seed provider). A draw of no deaths in the open
// interval is drawn again, so D_n must be above 0.
LifeTableSimulationLimits SimulateLifeTableLimits(int32_t k, const std::vector<double>& D,
                                                  const std::vector<double>& P,
                                                  const std::vector<double>& a,
                                                  const std::vector<double>& len,
                                                  const std::vector<double>& x, int32_t R,
                                                  double C);

// One interval of the follow-up life table.
struct FollowUpInterval {
    double T = 0, D = 0, W = 0;                                    // time, deaths, withdrawals
    double R = 0;                                                  // alive at the start
    double nx = MissingValue, q = MissingValue, p = MissingValue;  // MissingValue: nobody at risk
    double S = 0, G = 0, V = 0;
};

// Rows 1..n of times, deaths and withdrawals; rows with a missing value are left out, times are
// truncated and counts rounded half to even. N is the number alive at the start.
std::vector<FollowUpInterval> BuildFollowUpLifeTable(const std::vector<double>& times,
                                                     const std::vector<double>& deaths,
                                                     const std::vector<double>& withdrawals,
                                                     int32_t n, double N);

// Greenwood's standard error of S in percent, 100 sqrt(V), and the complementary log-log limits
// of 100 S at z (from the standard error of ln(-ln S)); MissingValue for all three when V <= 0.
void FollowUpLimits(double S, double V, double z, double& se100, double& lower, double& upper);

}  // namespace korvane::analyses::survival

namespace korvane::analyses::survival {

// value -+ z sqrt(variance), with the standard error; MissingValue for all three when the
// variance is missing or negative.
void NormalLimits(double value, double variance, double z, double& se, double& lower,
                  double& upper);

}  // namespace korvane::analyses::survival

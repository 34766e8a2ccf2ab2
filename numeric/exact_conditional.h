// exact_conditional.h: exact conditional inference on a common odds, rate or hazard ratio over
// strata: the conditional distribution of the summed index counts as a product of stratum
// polynomials, its maximum likelihood estimate, exact and mid-P limits and P values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "numeric/computation_hooks.h"

namespace korvane::numeric {

// One stratum. Informative is -1 (True) when the stratum enters the computation.
struct ExactStratum {
    double Count = 0;    // index cell: group one with the outcome (type 3: events of group one)
    double Total = 0;    // outcomes over both groups (type 3: events of both groups)
    double SizeOne = 0;  // group one (type 3: its person-time; type 4: at risk)
    double SizeTwo = 0;  // group two
    int32_t Multiplicity = 1;
    int16_t Informative = 0;
};

// The stratum of a 2 x 2 table: a group one with the outcome, b group two with it, c and d
// without. Informative unless a d = b c = 0 (no conditional spread).
ExactStratum TwoByTwoStratum(double a, double b, double c, double d);

enum ExactTableType : int32_t {
    kExactTwoByTwo = 1,
    kExactMatchedSet = 2,  // Count 0 or 1
    kExactPersonTime = 3,
    kExactEventTime = 4,  // a two-by-two table at one event time
};

// The logarithm of a zero coefficient on the log scale.
inline constexpr double LogScaleZero = -3E+300;

// The outputs of one call, on the ratio scale. A call that returns a negative code (or 7 from
// its first attempt) leaves them as they were.
struct ExactConditionalOutputs {
    double Estimate = 0;
    double ExactUpper = 0;
    double ExactLower = 0;
    double MidPUpper = 0;
    double MidPLower = 0;
    double ExactOneSidedP = 0;
    double ExactTwoSidedP = 0;
    double MidPOneSidedP = 0;
    double MidPTwoSidedP = 0;
};

// Result codes: 0 success; -1 MaxT - MinT above 1,000,000; -2 no spread (MinT = MaxT); -3 type 2
// with a Count above 1; -4 an observed count outside its stratum's attainable range; 7 no memory
// for the coefficient lists; 1 cancelled, or no sign change in a root search; 2 a root search did
// not converge; 6 overflow, or the distribution evaluated to 0. LogScaleFlag in: start on the log
// scale; out (on success): the results come from the log scale. Strata[0..StratumCount-1] are read.
void ComputeExactConditionalInference(int32_t StratumCount, int32_t StratumTableType,
                                      const std::vector<ExactStratum>& Strata, double Confidence,
                                      ExactConditionalOutputs& outputs, bool& LogScaleFlag,
                                      int32_t& ResultCode);

// How the distribution polynomial is built. Automatic multiplies stratum by stratum while that
// costs at most kTiltedProductCost multiply-adds, and takes the tilted product above it.
enum class ExactProductMethod : int32_t { Automatic, StratumByStratum, Tilted };
inline constexpr double kTiltedProductCost = 1E7;

class ExactConditionalState;
// The call above on a given state, whose ProductMethod it follows.
void RunExactConditionalInference(ExactConditionalState& state, int32_t StratumCount,
                                  int32_t StratumTableType, const std::vector<ExactStratum>& Strata,
                                  double Confidence, ExactConditionalOutputs& outputs,
                                  bool& LogScaleFlag, int32_t& ResultCode);

// The working state of one call and its layers, open for tests. Lists hold coefficients, or
// their natural logarithms when UseLogScale is set.
class ExactConditionalState {
public:
    std::vector<double> DistributionCoefficients;
    int32_t DistributionDegree = 0;
    std::vector<double> WorkCoefficients;
    int32_t WorkDegree = 0;
    double Target = 0;
    int32_t ObservedT = 0;
    int32_t MinT = 0;
    int32_t MaxT = 0;
    bool UseLogScale = false;
    double LargestExponent = 709.782712893384;
    ExactProductMethod ProductMethod = ExactProductMethod::Automatic;

    // The tilted product (large distributions): the stratum lists on the log scale, one after
    // the other (list f at StratumLogs[StratumStarts[f]]), and the tilt log(psi) at which
    // DistributionCoefficients was last built, with the standard deviation of T under it. Only
    // the window of coefficients that matter under that tilt is filled; the rest holds
    // LogScaleZero, so every search is made on a polynomial tilted near its root.
    std::vector<double> StratumLogs;
    std::vector<int64_t> StratumStarts;
    double TiltBeta = 0;
    double TiltSd = 0;
    // Within the window, log P(T = MinT + k) under a ratio of 1 is the coefficient k plus this:
    // the tilt is undone through the cumulant generating function of T, which the strata give
    // exactly, so that a window far in a tail still yields that tail's true probabilities.
    double TiltLogOffset = 0;
    // Each list's largest logarithm and the logarithm of its sum scaled by it, under a ratio of 1.
    std::vector<double> StratumTop0, StratumLogZ0;
    // Coefficients of DistributionCoefficients outside NonZeroFirst .. NonZeroLast are zero (and
    // so are those of the lists made from it): a tilted window sets them, so that the searches
    // pass over the rest of a long list in one step.
    int32_t NonZeroFirst = 0;
    int32_t NonZeroLast = INT32_MAX;
    bool ProgressShownForTiltedProduct = false;
    bool Cancelled = false;

    // The multiply-adds of the stratum-by-stratum product.
    double StratumByStratumCost(int32_t tableType, int32_t count,
                                const std::vector<ExactStratum>& strata) const;
    int32_t CollectStratumLogs(int32_t tableType, int32_t count,
                               const std::vector<ExactStratum>& strata);
    // log(psi), searched from start, at which the conditional mean of T less z of its standard
    // deviations is the observed value (z = 0: the estimate, to the rounding of the strata's
    // sums), from the strata's own moments; where the tilts start. converged, when given, says
    // whether the search reached its root.
    double ConditionalMomentRoot(double z, double start, bool* converged = nullptr) const;
    int32_t BuildTiltedPolynomial(double beta);
    // K(beta) = log E e^(beta (T - MinT)) under a ratio of 1, with the mean and variance of
    // T - MinT under the tilt beta, summed over the strata's lists.
    double CumulantGenerating(double beta, double& mean, double& variance) const;
    // log P(T = MinT) (lowest) or log P(T = MaxT) under a ratio of 1.
    double LogEndProbability(bool lowest) const;
    // The P values under a ratio of 1 from windows tilted where their sums lie: o's own tail
    // from estimateWindow (coefficients as DistributionCoefficients, empty at a boundary of
    // the support, with its TiltLogOffset), the other tail from a product tilted near the
    // point whose probability equals that of the observed value. Each tail is summed on the
    // log scale, so the figures hold to the smallest positive double.
    void TiltedPValues(const std::vector<double>& estimateWindow, double estimateOffset,
                       ExactConditionalOutputs& outputs, int32_t& code);
    // The estimate or a limit by the given search, rebuilt tilted at its root until the root
    // lies within one standard deviation of the tilt.
    void RetiltAtRoot(double& root, int32_t& code,
                      const std::function<void(double&, int32_t&)>& search);

    int32_t CheckExactSupport(int32_t tableType, int32_t count,
                              const std::vector<ExactStratum>& strata);
    int32_t BuildConditionalPolynomial(int32_t tableType, int32_t count,
                                       const std::vector<ExactStratum>& strata);
    int32_t MultiplyStratumPolynomial(const std::vector<double>& product,
                                      const std::vector<double>& stratum, int32_t productDegree,
                                      int32_t stratumDegree, const QString& progressText);
    int32_t HypergeometricCoefficients(const ExactStratum& s, std::vector<double>& list,
                                       int32_t& degree) const;
    int32_t MatchedSetCoefficients(const ExactStratum& s, std::vector<double>& list,
                                   int32_t& degree) const;
    int32_t PersonTimeCoefficients(const ExactStratum& s, std::vector<double>& list,
                                   int32_t& degree) const;
    int32_t BinomialPowerCoefficients(double p, double v, int32_t m, std::vector<double>& list,
                                      int32_t& degree) const;

    int32_t EffectiveDegree(const std::vector<double>& list, int32_t degree) const;
    double EvaluateScaledPolynomial(const std::vector<double>& list, int32_t degree,
                                    double x) const;
    double ConditionalRootObjective(double x, int32_t& code) const;
    void BracketConditionalRoot(double start, double& lower, double& upper, double& fLower,
                                double& fUpper, int32_t& code) const;
    // A bracket of the root from the tilt of a tilted window outward, by steps of its standard
    // deviation doubled each time; false when none is found that way.
    bool BracketNearTilt(double& lower, double& upper, double& fLower, double& fUpper,
                         int32_t& code) const;
    void PegasusRefine(double x1, double x2, double f1, double f2, double& root,
                       int32_t& code) const;
    void SolveConditionalRoot(double start, double& root, int32_t& code) const;
    void ConditionalMle(double start, double& estimate, int32_t& code);
    void ExactConditionalLimit(bool lower, bool exact, double estimate, double confidence,
                               double& limit, int32_t& code);
    void ExactConditionalPValues(double& oneSidedExact, double& twoSidedExact, double& oneSidedMidP,
                                 double& twoSidedMidP, int32_t& code) const;
    double GuardedExp(double x, int32_t& code) const;
};

// C(n, k) by the running product over min(k, n - k) factors.
double ExactBinomialCoefficient(double n, double k);
// log(e^a + e^b) and log(e^a - e^b) (a >= b), with LogScaleZero for a zero result.
double LogSumExp(double a, double b);
double LogDiffExp(double a, double b);

}  // namespace korvane::numeric

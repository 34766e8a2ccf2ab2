// standardisation_computation.h: indirect standardisation with the standardised mortality
// ratio, direct standardisation, and the standardised comparison of two rates over strata;
// the multiplier of the typed routes and the units text of the reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace korvane::analyses::counts {

// The nine multiplier items of the rates section, "1 (rate)" to "per 100,000,000".
QStringList TimesItems();
// The number an item stands for; 0 for a text that is none of them.
double TimesMultiplier(const QString& item);
// "1 unit" for exactly 1, else the multiplier with digit grouping and its decimals, if any,
// then " units" ("100,000 units", "2.5 units").
QString UnitsText(double multiplier);

inline constexpr int32_t kStandardisationInvalidInput = 1;
inline constexpr int32_t kStandardisationEventsExceedTime = 2;

// ---- Indirect standardisation ---------------------------------------------------------------

struct IndirectResult {
    std::vector<double> ratePerUnit, time, expected;  // q(i), t(i), e(i)
    double expectedTotal = 0, observed = 0;
    double ratio = 0, smrPercent = 0;
    double ratioLower = 0, ratioUpper = 0;      // exact limits of O over E
    double percentLower = 0, percentUpper = 0;  // the same in per cent
    int32_t wholeObserved = 0;                  // O to the nearest whole, halves to even
    double pAtLeast = 0, pAtMost = 0;           // P(X >= N), P(X <= N), X ~ Poisson(E)
    double confidence = 0.95;
    int32_t fault = 0;
};
// rates per `units` of person-time; a negative count or person-time, or no positive expected
// total, is invalid input.
IndirectResult ComputeIndirectStandardisation(const std::vector<double>& rates,
                                              const std::vector<double>& times, double units,
                                              double observed, double confidence);

// ---- Direct standardisation -----------------------------------------------------------------

struct DirectStratum {
    double events = 0, time = 0, size = 0;
};
// The row check of both routes: person-time not above 0 or a negative count is invalid input;
// events above the person-time is kStandardisationEventsExceedTime.
int32_t CheckDirectStratum(double events, double time);

struct DirectResult {
    std::vector<double> weight, rate, lower, upper;  // per stratum
    double events = 0, time = 0, size = 0;           // E, T, N
    double standardised = 0, expectedEvents = 0, crude = 0;
    double seBinomial = 0, seBinomialLower = 0, seBinomialUpper = 0;
    double sePoisson = 0, sePoissonLower = 0, sePoissonUpper = 0;
    // With no events: 0, and the exact upper limit of 0 events scaled by the square root of
    // the sum of w_i^2 / t_i over T.
    double dobsonLower = 0, dobsonUpper = 0;
    double eventsLower = 0, eventsUpper = 0;  // exact limits of E
    double confidence = 0.95;
    int32_t fault = 0;
    int32_t faultStratum = 0;  // 1-based stratum of a row fault
};
DirectResult ComputeDirectStandardisation(const std::vector<DirectStratum>& strata,
                                          double confidence);

// ---- Standardised comparison of two rates ---------------------------------------------------

enum class RateModel { Poisson = 1, Binomial = 2 };

struct RateComparisonStratum {
    double a = 0, t1 = 0, b = 0, t2 = 0, size = 0;
};

struct RatioWithLimits {
    double estimate = 0, lower = 0, upper = 0;
};

struct RateComparisonResult {
    RateModel model = RateModel::Poisson;
    double confidence = 0.95;
    double A = 0, T1 = 0, B = 0, T2 = 0, N = 0;
    double r1 = 0, r2 = 0, r1Lower = 0, r1Upper = 0, r2Lower = 0, r2Upper = 0;
    QString note1, note2;
    RatioWithLimits crude;
    std::vector<RatioWithLimits> strata;
    std::vector<double> weight;
    double sr1 = 0, sr2 = 0;
    // Limits of the chosen model.
    double sr1Lower = 0, sr1Upper = 0, sr2Lower = 0, sr2Upper = 0;
    RatioWithLimits srr;
    int32_t fault = 0;
};
RateComparisonResult CompareStandardisedRates(const std::vector<RateComparisonStratum>& strata,
                                              double confidence, RateModel model);

}  // namespace korvane::analyses::counts

// kaplan_meier_computation.h: the product-limit estimates of survival groups: the records
// sorted once, each group's distinct times with deaths, censorings and numbers at risk, the
// survival and cumulative hazard with their variances, the median with two intervals, the
// restricted mean, and the log-log limits of the survival.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::survival {

using platform::runtime::MissingValue;

// One data row with a time and an event code; 16 bytes.
struct SurvivalRecord {
    double Time = 0;
    int32_t Group = 0;  // 0: the row has no group
    int32_t Event = 0;  // 1 death, 0 censored
};

// The rows 1..n of the three columns (group index, time, event code) that have a time and an
// event code, sorted by group and then by time. Events are rounded half to even.
std::vector<SurvivalRecord> SortSurvivalRecords(const std::vector<double>& groups,
                                                const std::vector<double>& times,
                                                const std::vector<double>& events, int32_t n);

// One group's product-limit table; every array is used from index 1.
struct ProductLimitTable {
    int32_t K = 0;                 // distinct times
    std::vector<double> t;         // t_k, ascending
    std::vector<int32_t> d, c, n;  // deaths, censorings (1..K), at risk (1..K+1)
    std::vector<double> S, H;      // H = -ln S, MissingValue where S = 0
    std::vector<double> VarS, VarH;
    std::vector<double> RecordTimes;  // the group's records in sorted order, 1..size
    std::vector<int32_t> RecordEvents;
};

// The table of group g from the sorted records (SortSurvivalRecords): its distinct times and
// counts, then the estimates.
ProductLimitTable SortSurvivalTimes(const std::vector<SurvivalRecord>& sorted, int32_t g);
// Fills S, H, VarS and VarH from the counts (Greenwood's variance).
void EstimateProductLimitRows(ProductLimitTable& table);

// How a limit of the test-based median interval reads.
enum class BoundKind { Value, Infinite, Missing };

struct KaplanMeierSummary {
    double median = MissingValue;  // MissingValue: the survival never falls to one half
    double approxLower = MissingValue, approxUpper = MissingValue;
    BoundKind testLowerKind = BoundKind::Missing, testUpperKind = BoundKind::Missing;
    double testLower = MissingValue, testUpper = MissingValue;
    double mean = MissingValue, meanLower = MissingValue, meanUpper = MissingValue;
    bool limited = false;  // the curve is held after the last death: t_K "on" t_J
    double limitTime = MissingValue, lastDeathTime = MissingValue;
};

// The median, its approximate and test-based intervals and the restricted mean at confidence
// conf (a fraction), z the matching normal quantile.
KaplanMeierSummary SummariseProductLimit(const ProductLimitTable& table, double conf, double z);

// The log-log limits of S_k, MissingValue where they cannot be formed (before the first death,
// at S = 0 or 1, or where everyone at risk dies).
void LogLogSurvivalLimits(const ProductLimitTable& table, double z, std::vector<double>& lower,
                          std::vector<double>& upper);

// The saved columns of distinct time k: SE(S) with the log-log limits of S, or S -+ z SE(S)
// where those cannot be formed; H with SE(H) and H -+ z SE(H). MissingValue where the
// variance (or H) is missing.
struct SurvivalColumns {
    double seS = MissingValue, lowerS = MissingValue, upperS = MissingValue;
    double H = MissingValue, seH = MissingValue, lowerH = MissingValue, upperH = MissingValue;
};
std::vector<SurvivalColumns> KaplanMeierColumns(const ProductLimitTable& table, double z);

}  // namespace korvane::analyses::survival

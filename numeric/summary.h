// summary.h: the descriptive summary of one sample with optional frequency weights.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/numeric_utilities.h"

namespace korvane::numeric {

// Neumaier's compensated sum: the correction pass of a mean adds deviations whose partial sums
// can dwarf their total (in sorted order every negative one comes first), and plain addition
// would lose more than the pass recovers.
class CompensatedSum {
public:
    void Add(double x) {
        const double t = sum_ + x;
        carry_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
        sum_ = t;
    }
    double Value() const { return sum_ + carry_; }

private:
    double sum_ = 0.0;
    double carry_ = 0.0;
};

// Create, call one of the four public methods, read the members. Missing inputs and results
// are MissingValue.
class Summary {
public:
    int32_t ValidData = 0;
    int32_t MissingData = 0;
    double sum = 0;
    double mean = 0;
    double Variance = 0;
    double sd = 0;
    double sem = 0;
    double MeanLCL = 0;
    double MeanUCL = 0;
    double ConfidenceLevel = 0;  // never assigned by the methods
    double GeometricMean = 0;
    double Skewness = 0;
    double Kurtosis = 0;  // m4 / m2^2, no 3 subtracted
    double VarianceCoefficient = 0;
    double Maximum = 0;
    double UpperQuartile = 0;
    double median = 0;
    double LowerQuartile = 0;
    double Minimum = 0;
    double UserCentileL = 0;
    double UserCentileU = 0;
    double Range = 0;
    double WeightSum = 0;
    QString UserCentileLCaption;
    QString UserCentileUCaption;
    QString CLCaption;
    QString title;
    int32_t CentileType = 0;  // 2: interpolation at rank (n+1)p; otherwise inverse weighted EDF

    // x(1..rows) is x[0..rows-1] here; unit weights.
    bool FullSummaryFromX(const std::vector<double>& x, const QString& ti, double UserCL,
                          double UserCentL, double UserCentU, int32_t CentileDef);
    // As FullSummaryFromX; XSRT (resized to rows) gets the valid values ascending, then zeros.
    bool FullSummaryFromXSort(const std::vector<double>& x, std::vector<double>& XSRT,
                              const QString& ti, double UserCL, double UserCentL, double UserCentU,
                              int32_t CentileDef);
    // Variable k of a 1-based matrix x[k][1..rows].
    bool FullSummaryFromXK(int32_t k, const Matrix1& x, int32_t rows, const QString& ti,
                           double UserCL, double UserCentL, double UserCentU, int32_t CentileDef);
    // Values x[k][i] with weights wt[k][i], i = 1..rows; NVSum (or MissingValue) fixes the weight
    // factor.
    bool WeightedSummaryFromXK(int32_t k, const Matrix1& x, int32_t rows, const QString& ti,
                               double UserCL, double UserCentL, double UserCentU, const Matrix1& wt,
                               const QString& wti, double NVSum);

private:
    struct Pair {
        double value;
        double weight;
    };
    std::vector<Pair> pairs_;
    // Unit weights and no sorted copy wanted: the centiles are order statistics selected from
    // these values (partially ordered as they are found), not read from sorted pairs.
    bool selecting_ = false;
    struct FreeValues {
        void operator()(double* p) const;
    };
    // Not a vector: filled without zeroing, and large copies sit on huge pages (see
    // summary.cpp).
    std::unique_ptr<double[], FreeValues> select_;
    int32_t select_size_ = 0;
    std::vector<int32_t> placed_;  // ranks already in their place in select_, ascending
    double lowest_ = 0.0;          // the extremes of select_
    double highest_ = 0.0;

    bool ComputeSummary(const double* x, const double* w, int32_t count, double UserCL,
                        double UserCentL, double UserCentU, double NVSum, bool keepSorted);
    double SummaryCentile(int32_t n, double p);
    double ValueAt(int32_t k);
    void SortPairs(int32_t n);
    void Release();
};

}  // namespace korvane::numeric

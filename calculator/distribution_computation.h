// distribution_computation.h: the ten distributions of the probability distribution window as
// one table (layout, routine, argument order, refusals, result line), the forward and inverse
// calculations over the window's field texts, and the texts of probabilities and values.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace korvane::calculator {

// The texts of the window's entry fields and of the labels the calculations rewrite.
struct DistributionFields {
    QString edpdf, eddf, eddf2;  // value, first and second parameter
    QString edlp, edup, ed2p;    // lower, upper, two-sided probability
    QString lblp, lbup, lb2p;    // their labels
};

// What an inverse may ask of the user: whether a Poisson mean search over more than
// 100000 events should run. Unset means no.
struct InverseServices {
    std::function<bool()> confirmLongPoissonSearch;
};

enum class ProbabilityField : int32_t { Lower = 1, Upper = 2, TwoSided = 3 };

// An upper and a lower tail probability. The quantiles work from the smaller of the two, so
// that a tail typed as 1E-10 is not first turned into 1 - 1E-10 and back.
struct TailPair {
    double upper = 0, lower = 1;
};
// The pair for P typed into field: lower, upper, or two-sided (halved into the upper tail).
TailPair TailsFromField(double P, ProbabilityField field);

// How the boxes a calculation reads stand: all numbers, one empty, or one holding text that
// is no number.
enum class InputState { Numbers, Empty, NotNumber };
// The boxes the forward calculation of index reads (for Kendall's tau and Spearman's rho,
// the coefficient when it is there, else S or T).
InputState ForwardInputState(int index, const DistributionFields& fields);

// One distribution: how the window lays it out and which calculations serve it.
struct DistributionRow {
    const char* caption;     // window caption without " distribution"
    const char* valueLabel;  // lbpdf; null hides the value field
    const char* dfLabel;     // lbdf; null hides the first parameter
    const char* df2Label;    // lbdf2; null hides the second parameter
    bool lowerShown, twoSidedShown;
    const char* lowerLabel;  // null keeps "Lower tail P"
    const char* upperLabel;  // null keeps "Upper tail P"
    const char* tag;         // lbpdf Tag: "b", "p", "k", "s", "nct" or ""
    bool probabilityFieldsEnabled;
    bool confidenceControls;  // Poisson limits
    void (*forward)(DistributionFields&, QString& line);
    // The tails as typed: the one typed is exact, the other is 1 minus it (Poisson: upper is
    // the probability of the tail the field names).
    void (*inverse)(DistributionFields&, const TailPair& tails, ProbabilityField field,
                    QString& line, const InverseServices&);
};

inline constexpr int kDistributionCount = 10;
const std::array<DistributionRow, kDistributionCount>& DistributionTable();

// "error" for MissingValue, the general text below 1.11022302462516E-16, "1" from
// 0.999999999999999, else FormatStat(p, 15) with no trailing zeros in an exponent form's
// mantissa.
QString ProbabilityText(double p);
// FormatStat(x, 15) as ProbabilityText trims it; the window's public function keeps its name.
QString xval15(double x);  // NOLINT(readability-identifier-naming)
// A probability as typed: the whole number, not rounded to 14 decimals, so that typed tails
// far below 1E-14 keep their digits; 0 for text that is no number.
double ProbabilityInput(const QString& text);

// The forward calculation of distribution index (0..9); returns the result line. Indexes
// outside the table compute nothing and return an empty line. When a box it reads is empty
// the probability boxes are emptied, when one holds text that is no number they show "error";
// either way nothing is computed and the line is empty.
QString ComputeTailProbabilities(int index, DistributionFields& fields);
// Why a result box reads "error" when a parameter box holds a number outside the
// distribution's range: the box by its caption, what it holds and the rule; empty otherwise.
// inverse: the quantile was asked for.
QString DistributionParameterFault(int index, const DistributionFields& fields, bool inverse);
// The inverse; the first parameter, when shown and not empty, is raised to 1 first. The
// binomial computes nothing and returns an empty line. An empty parameter computes nothing
// and empties the result boxes. The Poisson inverse solves for the mean, or, when the count
// box is empty or solveCount is set, for the count: the smallest n with P(X <= n) >= P
// (tail "or fewer"), or with P(X >= n) <= P (tail "or more").
QString ComputeInverse(int index, double P, ProbabilityField field, DistributionFields& fields,
                       const InverseServices& services = {});
QString ComputeInverse(int index, const TailPair& tails, ProbabilityField field,
                       DistributionFields& fields, const InverseServices& services = {},
                       bool solveCount = false);

// The Kendall score S nearest tau x n(n - 1)/2 that the score can take: S has the parity of
// n(n - 1)/2. Halfway between two such scores the larger one is taken.
int32_t AttainableKendallScore(double tau, int32_t n);

// The chi-square value with upper-tail probability P, solved on the upper tail itself so that
// tails down to the smallest doubles keep their digits. fault 1 for df <= 0 or P outside
// (0, 1), 2 when the search fails.
double ChiSquareUpperQuantile(double P, double df, int32_t& fault);

}  // namespace korvane::calculator

// random_fill_test.cpp: the random-number fills: headers, parameter tests, the
// draw order over columns against an independent MT19937, and the special deviates.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/random_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/runtime/missing_value.h"

namespace korvane::numeric {
namespace {

using platform::runtime::MissingValue;
using D = FillDistribution;

// One run of the fill: the return code of DrawFillDeviates and the values it delivered, column by
// column. A refused request leaves columns empty, so the tests can tell it from a request that
// drew missing values.
struct Block {
    int32_t fault = 0;
    std::vector<std::vector<double>> columns;
};

// Collects what DrawFillDeviates hands to its callback. A call with a negative row only opens a
// column, and its value is ignored; later calls append to column c. The opening call has to come
// before the first value of that column, otherwise b.columns[c] would index past the end. Rows are
// appended in order of arrival, so the tests see the true draw order.
Block Draw(D d, int32_t rows, int32_t columns, FillParameters p, int32_t seed) {
    Block b;
    b.fault = DrawFillDeviates(d, rows, columns, p, seed, [&](int32_t c, int32_t r, double v) {
        if (r < 0) {
            b.columns.emplace_back();
            return;
        }
        b.columns[c].push_back(v);
    });
    return b;
}

// The header text is compared whole, so spacing, punctuation and parameter names are all fixed
// here. Distributions with a single parameter carry 0 in the second slot, and that 0 must not show
// up in the text.
TEST(RandomFill, HeadersNameDistributionSeedAndParameters) {
    struct Case {
        D d;
        FillParameters p;
        const char* header;
    };
    // Two missing bounds mean the unit interval, and the bounds {5, 1} are printed in ascending
    // order as 1 to 5.
    const Case cases[] = {
        {D::Uniform, {MissingValue, MissingValue}, "Uniform 0 to 1 (seed 7)"},
        {D::Uniform, {5, 1}, "Uniform 1 to 5 (seed 7)"},
        {D::Normal, {0, 1}, "Normal (seed 7, mean = 0, sd = 1)"},
        {D::Lognormal, {0.5, 2}, "Lognormal (seed 7, log mean = 0.5, log sd = 2)"},
        {D::Binomial, {2, 0.5}, "Binomial (seed 7, n = 2, p = 0.5)"},
        {D::Poisson, {1, 0}, "Poisson (seed 7, mean 1)"},
        {D::Gamma, {1, 2}, "Gamma (seed 7, A = 1, B = 2)"},
        {D::Exponential, {1, 0}, "Exponential (seed 7, rate = 1)"},
        {D::ChiSquare, {2, 0}, "Chi-square (seed 7, df = 2)"},
        {D::F, {2, 3}, "F (seed 7, dfn = 2, dfd = 3)"},
        {D::StudentT, {2, 0}, "Student t (seed 7, df = 2)"},
        {D::Logistic, {0, 1}, "Logistic (seed 7, loc = 0, scl = 1)"},
        {D::Geometric, {0.5, 0}, "Geometric (seed 7, P = 0.5)"},
        {D::NegativeBinomial, {3, 0.5}, "Negative binomial (seed 7, size = 3, P = 0.5)"},
        {D::Cauchy, {0, 1}, "Cauchy (seed 7, loc = 0, scl = 1)"},
        {D::Weibull, {1, 1}, "Weibull (seed 7, shp = 1, scl = 1)"},
        {D::Beta, {1, 1}, "Beta (seed 7, a = 1, b = 1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FillHeader(c.d, c.p, 7).toStdString(), c.header);
}

// Refusal is checked at two levels: CheckFillParameters must return the reject code, and a full
// draw with the same arguments must deliver nothing.
TEST(RandomFill, RejectedParameters) {
    struct Case {
        D d;
        FillParameters p;
        // The row count is part of the check: Logistic {0, 1} has valid parameters and is refused
        // only because it asks for 0 rows.
        int32_t rows;
        const char* caption;
    };
    // The captions are compared exactly, including the lower-case "beta deviates".
    const Case cases[] = {
        {D::Exponential, {0, 0}, 10, "Exponential deviates"},
        {D::NegativeBinomial, {0, 0.5}, 10, "Negative binomial deviates"},
        {D::Geometric, {0, 0}, 10, "Geometric deviates"},
        {D::Geometric, {1.5, 0}, 10, "Geometric deviates"},
        {D::Cauchy, {0, -1}, 10, "Cauchy deviates"},
        {D::Lognormal, {0, -1}, 10, "Lognormal deviates"},
        {D::Beta, {0, 1}, 10, "beta deviates"},
        {D::StudentT, {0, 0}, 10, "Student t deviates"},
        {D::ChiSquare, {0, 0}, 10, "Chi-square deviates"},
        {D::F, {2, 0}, 10, "F deviates"},
        {D::Gamma, {0, 1}, 10, "Gamma deviates"},
        {D::Weibull, {1, 0}, 10, "Weibull deviates"},
        {D::Logistic, {0, 1}, 0, "Logistic deviates"},
        // What the binomial generator cannot draw is refused, not filled with missing values.
        {D::Binomial, {2, 1.5}, 10, "Binomial deviates"},
        {D::Binomial, {-1, 0.5}, 10, "Binomial deviates"},
        {D::Binomial, {2, -0.1}, 10, "Binomial deviates"},
        // A scale of 0 or less and a negative mean are refused, not drawn as another
        // distribution (rnorm(n, 0, -1) is NaN in R 4.2; GenNorm would give sd 1).
        {D::Normal, {0, -1}, 10, "Normal/Gaussian deviates"},
        {D::Normal, {5, 0}, 10, "Normal/Gaussian deviates"},
        {D::Lognormal, {1, 0}, 10, "Lognormal deviates"},
        {D::Poisson, {-1, 0}, 10, "Poisson deviates"},
        {D::Gamma, {2, -1}, 10, "Gamma deviates"},
        {D::Gamma, {2, 0}, 10, "Gamma deviates"},
        {D::Logistic, {0, -2}, 10, "Logistic deviates"},
        {D::Logistic, {0, 0}, 10, "Logistic deviates"},
        {D::Cauchy, {4, 0}, 10, "Cauchy deviates"},
        {D::Weibull, {0, 1}, 10, "Weibull deviates"},
        {D::Beta, {1, -1}, 10, "beta deviates"},
        {D::NegativeBinomial, {2, 1.5}, 10, "Negative binomial deviates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(CheckFillParameters(c.d, c.rows, c.p), kFillRejected);
        EXPECT_EQ(FillCaption(c.d).toStdString(), c.caption);
        // No column may be opened before the parameters have been checked, since even a lone
        // opening call would make the size 1.
        EXPECT_EQ(Draw(c.d, c.rows, 1, c.p, 1).columns.size(), 0u);
    }
    // Accepted edges: probabilities of 1 (and 0), a mean of 0.
    EXPECT_EQ(Draw(D::Geometric, 3, 1, {1, 0}, 1).columns[0], (std::vector<double>{0, 0, 0}));
    // With p = 1 each trial succeeds, so the count is n = 3; with p = 0 it is 0.
    EXPECT_EQ(Draw(D::Binomial, 2, 1, {3, 1}, 1).columns[0], (std::vector<double>{3, 3}));
    EXPECT_EQ(Draw(D::Binomial, 2, 1, {3, 0}, 1).columns[0], (std::vector<double>{0, 0}));
    EXPECT_EQ(Draw(D::Poisson, 2, 1, {0, 0}, 1).columns[0], (std::vector<double>{0, 0}));
    // With P = 1 no failure can come before the successes, so the count of failures is 0.
    EXPECT_EQ(Draw(D::NegativeBinomial, 2, 1, {2, 1}, 1).columns[0], (std::vector<double>{0, 0}));
    // A normal deviate near 800 is beyond the largest exponent a double can take, about 709.78, so
    // the overflow has to come back as the missing value and not as infinity.
    EXPECT_EQ(Draw(D::Lognormal, 2, 1, {800, 1}, 1).columns[0][0], MissingValue);
    EXPECT_EQ(Draw(D::Uniform, 1, 1, {3, 3}, 1).columns[0], (std::vector<double>{3}));
}

// Pins the order in which the stream is spent: down the first column, then on into the next, with
// no reseeding between columns.
TEST(RandomFill, ColumnsTakeSuccessiveDrawsOfTheSeededStream) {
    // Independent MT19937, init_genrand(7), (y + 0.5) / 2^32.
    const std::vector<double> stream = {0.07630829128902406, 0.22733907506335527,
                                        0.7799187958007678,  0.31897222774568945,
                                        0.43840922496747226, 0.9782228962285444};
    const Block u = Draw(D::Uniform, 3, 2, {MissingValue, MissingValue}, 7);
    ASSERT_EQ(u.fault, 0);
    ASSERT_EQ(u.columns.size(), 2u);
    // With 3 rows, draw i belongs to column i / 3 and row i % 3; the fifth draw, i = 4, is column
    // 1, row 1.
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(u.columns[i / 3][i % 3], stream[i]);
    // a to b: (1 - u) lo + u hi, bounds in either order.
    const Block ab = Draw(D::Uniform, 3, 1, {5, 1}, 7);
    // The bounds {5, 1} are sorted to lo = 1 and hi = 5, so the first value is 1 + 4 * 0.0763 =
    // 1.305.
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(ab.columns[0][i], 1 + 4 * stream[i]);
    EXPECT_EQ(Draw(D::Uniform, 2, 1, {2, 2}, 7).columns[0], (std::vector<double>{2, 2}));

    // Two columns of n rows are the two halves of one column of 2n, for every generator.
    for (const auto& [d, p] : std::vector<std::pair<D, FillParameters>>{{D::Normal, {0, 1}},
                                                                        {D::Gamma, {2.5, 1}},
                                                                        {D::Poisson, {40, 0}},
                                                                        {D::Binomial, {30, 0.4}},
                                                                        {D::Beta, {2, 3}},
                                                                        {D::StudentT, {4, 0}}}) {
        // The same seed is used for both shapes. A reseed or a lost internal state at the column
        // break would make the second 50 values differ from rows 51 to 100 of the long column.
        const Block two = Draw(d, 50, 2, p, 31);
        const Block one = Draw(d, 100, 1, p, 31);
        ASSERT_EQ(two.columns.size(), 2u);
        std::vector<double> joined = two.columns[0];
        joined.insert(joined.end(), two.columns[1].begin(), two.columns[1].end());
        EXPECT_EQ(joined, one.columns[0]) << FillCaption(d).toStdString();
        // Drawing again with the same seed must give the same column, so nothing may carry over
        // from the calls before it.
        EXPECT_EQ(Draw(d, 100, 1, p, 31).columns[0], one.columns[0]);
    }
}

}  // namespace
}  // namespace korvane::numeric

// random_fill.cpp: the random-number fills.
//
// Method: one generator object of the random-variate classes per fill, seeded once (one
// re-initialisation of the shared uniform stream), so column j holds the draws jn + 1 to
// (j + 1)n of the seeded sequence.
// Special cases: MissingValue deviates are handed on as numbers, except in the chi-square
// fill, which stops; parameters outside the distribution's range are refused, never drawn.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/random_fill.h"

#include <cfloat>
#include <cmath>
#include <memory>

#include "numeric/generator_seed.h"
#include "numeric/random_variates.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::numeric {

namespace {

using platform::runtime::MissingValue;

QString G(double x) { return platform::runtime::FormatGeneral(x); }
// Drops the fraction towards zero, so a binomial size of 10.7 is shown as 10, the same number of
// trials that DrawFillDeviates gets from floor for sizes of 0 or more.
QString W(double x) { return QString::number(static_cast<long long>(x)); }

// Exponential for the lognormal fill, with results that a normal double cannot hold turned into
// MissingValue. x = 710 fails the first test because its exponential would overflow; x = -709
// passes it but gives about 1.2E-308, below the lower cut-off. The negated comparison also catches
// NaN.
double ExpOrMissing(double x) {
    if (!(std::fabs(x) <= std::log(DBL_MAX))) return MissingValue;
    const double e = std::exp(x);
    if (!std::isfinite(e) || e < 2.2250738585072E-308) return MissingValue;
    return e;
}

// One missing bound is enough to discard both. FillHeader and DrawFillDeviates both ask here, so
// the header says 0 to 1 exactly when the unit-interval draw is used.
bool UniformBoundsMissing(const FillParameters& p) {
    return p.first == MissingValue || p.second == MissingValue;
}

}  // namespace

QString FillCaption(FillDistribution d) {
    switch (d) {
        case FillDistribution::Uniform:
            return QStringLiteral("Uniform a to b deviates");
        case FillDistribution::Normal:
            return QStringLiteral("Normal/Gaussian deviates");
        case FillDistribution::Lognormal:
            return QStringLiteral("Lognormal deviates");
        case FillDistribution::Binomial:
            return QStringLiteral("Binomial deviates");
        case FillDistribution::Poisson:
            return QStringLiteral("Poisson deviates");
        case FillDistribution::Gamma:
            return QStringLiteral("Gamma deviates");
        case FillDistribution::Exponential:
            return QStringLiteral("Exponential deviates");
        case FillDistribution::ChiSquare:
            return QStringLiteral("Chi-square deviates");
        case FillDistribution::F:
            return QStringLiteral("F deviates");
        case FillDistribution::StudentT:
            return QStringLiteral("Student t deviates");
        case FillDistribution::Logistic:
            return QStringLiteral("Logistic deviates");
        case FillDistribution::Geometric:
            return QStringLiteral("Geometric deviates");
        case FillDistribution::NegativeBinomial:
            return QStringLiteral("Negative binomial deviates");
        case FillDistribution::Cauchy:
            return QStringLiteral("Cauchy deviates");
        case FillDistribution::Weibull:
            return QStringLiteral("Weibull deviates");
        case FillDistribution::Beta:
            return QStringLiteral("beta deviates");
    }
    // Reached by a value that matches no enumerator. The switch has no default label, which lets a
    // compiler warn when a distribution is added without a caption.
    return QString();
}

// Returns 0 or kFillRejected for the parameters and row count together. The tests are written as
// negated requirements, so a NaN in a tested parameter is refused too: NaN > 0 is false, and its
// negation is true.
int32_t CheckFillParameters(FillDistribution d, int32_t rows, const FillParameters& p) {
    const double a = p.first;
    const double b = p.second;
    // An empty column is refused for some distributions only. Uniform, normal, lognormal, binomial
    // and Poisson ignore this flag, so with valid parameters they accept 0 rows and the fill then
    // makes just the column-start calls.
    const bool noRows = rows < 1;
    bool bad = false;
    // Outside its range a distribution has no deviates to draw: a scale of 0 or less, a negative
    // number of trials or mean, a probability outside 0 to 1. Drawn anyway they would be
    // numbers of another distribution under the header of this one (a normal with sd = -1 is
    // one with sd = 1).
    switch (d) {
        // Any pair of bounds passes: missing ones select 0 to 1, and FillHeader puts reversed ones
        // in order.
        case FillDistribution::Uniform:
            break;
        case FillDistribution::Normal:
        case FillDistribution::Lognormal:
            // Only the spread b is tested; the mean a is not restricted by sign.
            bad = !(b > 0);
            break;
        case FillDistribution::Binomial:
            // A fractional number of trials is accepted here and floored when drawn. The
            // probabilities 0 and 1 are both allowed.
            bad = !(a >= 0) || !(b >= 0 && b <= 1);
            break;
        case FillDistribution::Poisson:
            bad = !(a >= 0);
            break;
        case FillDistribution::Gamma:
            bad = !(a > 0) || !(b > 0) || noRows;
            break;
        case FillDistribution::Exponential:
        case FillDistribution::ChiSquare:
        case FillDistribution::StudentT:
            bad = !(a > 0) || noRows;
            break;
        case FillDistribution::F:
            bad = !(a > 0) || !(b > 0) || noRows;
            break;
        case FillDistribution::Geometric:
            // A probability of 0 is refused, unlike in the binomial case, because a wait for a
            // success that cannot happen has no end; 1 is allowed.
            bad = !(a > 0 && a <= 1) || noRows;
            break;
        case FillDistribution::NegativeBinomial:
            // The roles are the reverse of what the binomial case might suggest in strictness: a
            // is the size and must exceed 0, and b is the probability and may not be 0.
            bad = !(b > 0 && b <= 1) || !(a > 0) || noRows;
            break;
        case FillDistribution::Logistic:
        case FillDistribution::Cauchy:
            bad = !(b > 0) || noRows;
            break;
        case FillDistribution::Weibull:
        case FillDistribution::Beta:
            bad = !(a > 0) || !(b > 0) || noRows;
            break;
    }
    return bad ? kFillRejected : 0;
}

// Checks one parameter by itself and returns an empty string when the value is acceptable,
// otherwise the phrase for what is required. index 0 means the first parameter and any other index
// the second. The ranges match those of CheckFillParameters and must change together with them;
// the row count is not covered here.
QString FillParameterRule(FillDistribution d, int32_t index, double value) {
    const QString positive = QStringLiteral("a number above 0");
    const QString nonNegative = QStringLiteral("a number of 0 or more");
    const QString probability = QStringLiteral("a number from 0 to 1");
    const QString openProbability = QStringLiteral("a number above 0 and at most 1");
    QString rule;
    // Starting from true means a parameter with no rule, such as a uniform bound or the unused
    // second parameter of Poisson, is reported as acceptable.
    bool taken = true;
    auto need = [&](bool ok, const QString& r) { taken = ok, rule = r; };
    const bool first = index == 0;
    switch (d) {
        case FillDistribution::Uniform:
            break;
        case FillDistribution::Normal:
        case FillDistribution::Lognormal:
        case FillDistribution::Logistic:
        case FillDistribution::Cauchy:
            // The first parameter of these four is a location, so only the second has a rule.
            if (!first) need(value > 0, positive);
            break;
        case FillDistribution::Binomial:
            if (first)
                need(value >= 0, nonNegative);
            else
                need(value >= 0 && value <= 1, probability);
            break;
        case FillDistribution::Poisson:
            if (first) need(value >= 0, nonNegative);
            break;
        case FillDistribution::Exponential:
        case FillDistribution::ChiSquare:
        case FillDistribution::StudentT:
            if (first) need(value > 0, positive);
            break;
        case FillDistribution::Geometric:
            if (first) need(value > 0 && value <= 1, openProbability);
            break;
        case FillDistribution::NegativeBinomial:
            if (first)
                need(value > 0, positive);
            else
                need(value > 0 && value <= 1, openProbability);
            break;
        case FillDistribution::Gamma:
        case FillDistribution::F:
        case FillDistribution::Weibull:
        case FillDistribution::Beta:
            need(value > 0, positive);
            break;
    }
    return taken ? QString() : rule;
}

// Builds the column header from the seed and the parameters. The labels fix the meaning of a and b
// for each distribution, so they must agree with the argument order used in DrawFillDeviates.
QString FillHeader(FillDistribution d, const FillParameters& p, int32_t seed) {
    const QString s = QString::number(seed);
    const double a = p.first;
    const double b = p.second;
    switch (d) {
        case FillDistribution::Uniform:
            if (UniformBoundsMissing(p)) return QStringLiteral("Uniform 0 to 1 (seed ") + s + u')';
            // Bounds are shown in ascending order, so a = 5 and b = 2 read as 2 to 5, although the
            // draw receives them as entered.
            return QStringLiteral("Uniform ") + G(b < a ? b : a) + QStringLiteral(" to ") +
                   G(a > b ? a : b) + QStringLiteral(" (seed ") + s + u')';
        case FillDistribution::Normal:
            return QStringLiteral("Normal (seed ") + s + QStringLiteral(", mean = ") + G(a) +
                   QStringLiteral(", sd = ") + G(b) + u')';
        case FillDistribution::Lognormal:
            return QStringLiteral("Lognormal (seed ") + s + QStringLiteral(", log mean = ") + G(a) +
                   QStringLiteral(", log sd = ") + G(b) + u')';
        case FillDistribution::Binomial:
            // The size goes through W rather than G so that the header shows the whole number of
            // trials actually drawn.
            return QStringLiteral("Binomial (seed ") + s + QStringLiteral(", n = ") + W(a) +
                   QStringLiteral(", p = ") + G(b) + u')';
        case FillDistribution::Poisson:
            return QStringLiteral("Poisson (seed ") + s + QStringLiteral(", mean ") + G(a) + u')';
        case FillDistribution::Gamma:
            return QStringLiteral("Gamma (seed ") + s + QStringLiteral(", A = ") + G(a) +
                   QStringLiteral(", B = ") + G(b) + u')';
        case FillDistribution::Exponential:
            // a is labelled a rate, which is why the draw divides by it instead of multiplying.
            return QStringLiteral("Exponential (seed ") + s + QStringLiteral(", rate = ") + G(a) +
                   u')';
        case FillDistribution::ChiSquare:
            return QStringLiteral("Chi-square (seed ") + s + QStringLiteral(", df = ") + G(a) +
                   u')';
        case FillDistribution::F:
            return QStringLiteral("F (seed ") + s + QStringLiteral(", dfn = ") + G(a) +
                   QStringLiteral(", dfd = ") + G(b) + u')';
        case FillDistribution::StudentT:
            return QStringLiteral("Student t (seed ") + s + QStringLiteral(", df = ") + G(a) + u')';
        case FillDistribution::Logistic:
            return QStringLiteral("Logistic (seed ") + s + QStringLiteral(", loc = ") + G(a) +
                   QStringLiteral(", scl = ") + G(b) + u')';
        case FillDistribution::Geometric:
            return QStringLiteral("Geometric (seed ") + s + QStringLiteral(", P = ") + G(a) + u')';
        case FillDistribution::NegativeBinomial:
            return QStringLiteral("Negative binomial (seed ") + s + QStringLiteral(", size = ") +
                   G(a) + QStringLiteral(", P = ") + G(b) + u')';
        case FillDistribution::Cauchy:
            return QStringLiteral("Cauchy (seed ") + s + QStringLiteral(", loc = ") + G(a) +
                   QStringLiteral(", scl = ") + G(b) + u')';
        case FillDistribution::Weibull:
            return QStringLiteral("Weibull (seed ") + s + QStringLiteral(", shp = ") + G(a) +
                   QStringLiteral(", scl = ") + G(b) + u')';
        case FillDistribution::Beta:
            return QStringLiteral("Beta (seed ") + s + QStringLiteral(", a = ") + G(a) +
                   QStringLiteral(", b = ") + G(b) + u')';
    }
    return QString();
}

// Chooses one draw function for the distribution, then calls it once per cell and passes the
// results to write as column, row and value. Returns 0 when all cells were written, kFillRejected
// before anything is written, or kFillDeviateFailed part-way through.
int32_t DrawFillDeviates(FillDistribution d, int32_t rows, int32_t columns, const FillParameters& p,
                         int32_t seed, const std::function<void(int32_t, int32_t, double)>& write) {
    // This comes before any seeding or writing, so a refused fill leaves the shared stream and the
    // destination as they were.
    if (CheckFillParameters(d, rows, p) != 0) return kFillRejected;
    const double a = p.first;
    const double b = p.second;
    // The lambdas hold their generator by shared_ptr because std::function needs a copyable
    // target; the captured pointer keeps the generator's state across calls.
    std::function<double()> next;
    // Each generator lives for the one fill; seeding it restarts the shared stream once.
    auto uniform = std::make_shared<numeric::RndUniform>();
    // All the generators are constructed, but each case seeds just the one it draws from.
    auto normal = std::make_shared<numeric::RndNormal>();
    auto exponential = std::make_shared<numeric::RndExponential>();
    auto gamma = std::make_shared<numeric::RndGamma>();
    auto poisson = std::make_shared<numeric::RndPoisson>();
    auto binomial = std::make_shared<numeric::RndBinomial>();
    auto beta = std::make_shared<numeric::RndBeta>();
    switch (d) {
        case FillDistribution::Uniform:
            uniform->Seed(seed);
            if (UniformBoundsMissing(p))
                next = [uniform] { return uniform->GenUni(); };
            else
                next = [uniform, a, b] { return uniform->GenUniAB(a, b); };
            break;
        case FillDistribution::Normal:
            normal->Seed(seed);
            // GenNorm receives the standard deviation first and the mean second, the reverse of
            // the order in FillParameters.
            next = [normal, a, b] { return normal->GenNorm(b, a); };
            break;
        case FillDistribution::Lognormal:
            normal->Seed(seed);
            next = [normal, a, b] {
                // The missing code is itself a number, so it has to be tested before the
                // exponential is taken, or it would be treated as a log value.
                const double z = normal->GenNorm(b, a);
                return z == MissingValue ? MissingValue : ExpOrMissing(z);
            };
            break;
        case FillDistribution::Binomial:
            binomial->Seed(seed);
            next = [binomial, a, b] { return binomial->GenBinom(std::floor(a), b); };
            break;
        case FillDistribution::Poisson:
            poisson->Seed(seed);
            next = [poisson, a] { return poisson->GenPoisson(a); };
            break;
        case FillDistribution::Gamma:
            gamma->Seed(seed);
            next = [gamma, a, b] { return gamma->GenGamma(a, b); };
            break;
        case FillDistribution::Exponential:
            exponential->Seed(seed);
            // Dividing turns a into a rate: with a = 4, a generator value of 2 becomes 0.5.
            next = [exponential, a] { return exponential->GenExp() / a; };
            break;
        case FillDistribution::ChiSquare:
            // Chi-square, F and Student t all come from the gamma object, so that is the one to
            // seed.
            gamma->Seed(seed);
            next = [gamma, a] { return gamma->GenChiSq(a); };
            break;
        case FillDistribution::F:
            gamma->Seed(seed);
            next = [gamma, a, b] { return gamma->GenF(a, b); };
            break;
        case FillDistribution::StudentT:
            gamma->Seed(seed);
            next = [gamma, a] { return gamma->GenT(a); };
            break;
        case FillDistribution::Logistic:
            uniform->Seed(seed);
            next = [uniform, a, b] { return uniform->GenLogistic(a, b); };
            break;
        case FillDistribution::Geometric:
            // Geometric and negative binomial deviates are methods of the Poisson object, hence
            // the seeding of poisson here and in the negative binomial case.
            poisson->Seed(seed);
            next = [poisson, a] { return poisson->GenGeom(a); };
            break;
        case FillDistribution::NegativeBinomial:
            poisson->Seed(seed);
            next = [poisson, a, b] { return poisson->GenNegbin(a, b); };
            break;
        case FillDistribution::Cauchy:
            uniform->Seed(seed);
            next = [uniform, a, b] { return uniform->GenCauchy(a, b); };
            break;
        case FillDistribution::Weibull:
            uniform->Seed(seed);
            next = [uniform, a, b] { return uniform->GenWeibull(a, b); };
            break;
        case FillDistribution::Beta:
            beta->Seed(seed);
            next = [beta, a, b] { return beta->GenBeta(a, b); };
            break;
    }
    const bool stopOnMissing = d == FillDistribution::ChiSquare;
    // Rows run inside columns and nothing is reseeded between columns. With 3 rows, the first cell
    // of the second column takes the fourth draw; swapping the loops would put different values in
    // the cells.
    for (int32_t c = 0; c < columns; ++c) {
        // Row -1 announces a new column before its first deviate. The 0 is a filler, so write must
        // tell this call apart by its row.
        write(c, -1, 0);
        for (int32_t r = 0; r < rows; ++r) {
            const double v = next();
            // The test precedes the write, so the missing code never reaches a chi-square column.
            // Cells already written stay: a failure at column 1, row 2 leaves column 0 complete
            // and two values in column 1.
            if (stopOnMissing && v == MissingValue) return kFillDeviateFailed;
            write(c, r, v);
        }
    }
    return 0;
}

}  // namespace korvane::numeric

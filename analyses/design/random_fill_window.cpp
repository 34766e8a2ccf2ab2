// random_fill_window.cpp: the random-number fills of worksheet columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/random_fill_window.h"

namespace korvane::analyses::design {

// Like the fills below, packs its parameters into one pair and leaves the work to FillDeviates,
// the distribution value telling it how to read them. column is a reference to the caller's own
// variable, not a copy. a and b are handed on untested here, MissingValue included.
void FillUniformDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double a, double b, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Uniform, column, firstColumn, rows, columns, {a, b}, seed, book);
}
// mean takes the first slot and sd the second; both are double, so the compiler would not notice a
// swap.
void FillNormalDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                        double mean, double sd, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Normal, column, firstColumn, rows, columns, {mean, sd}, seed,
                 book);
}
// The two values are passed as given; no logarithm or exponential is taken here.
void FillLognormalDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double logMean, double logSd, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Lognormal, column, firstColumn, rows, columns, {logMean, logSd},
                 seed, book);
}
// trials is cast because a braced list of doubles rejects an int32_t variable as narrowing. The
// cast loses nothing, as a double holds each int32_t exactly: 10 goes in as 10.0.
void FillBinomialDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          int32_t trials, double p, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Binomial, column, firstColumn, rows, columns,
                 {double(trials), p}, seed, book);
}
// With one parameter only, the second slot of the pair is filled with 0, as in the other
// one-parameter fills.
void FillPoissonDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double mean, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Poisson, column, firstColumn, rows, columns, {mean, 0}, seed,
                 book);
}
// Shape comes first and scale second, with no conversion to a rate.
void FillGammaDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                       double shape, double scale, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Gamma, column, firstColumn, rows, columns, {shape, scale}, seed,
                 book);
}
// The rate is not turned into a mean here: 0.5 goes in as 0.5, not as 2.
void FillExponentialDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                             double rate, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Exponential, column, firstColumn, rows, columns, {rate, 0}, seed,
                 book);
}
// df is a double, so a fractional value such as 2.5 is passed on unrounded.
void FillChiSquareDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double df, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::ChiSquare, column, firstColumn, rows, columns, {df, 0}, seed,
                 book);
}
// The order matters: F with 3 and 10 degrees of freedom is a different distribution from F with 10
// and 3.
void FillFDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns, double dfn,
                   double dfd, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::F, column, firstColumn, rows, columns, {dfn, dfd}, seed, book);
}
// The pair is built just as for chi-square, so only the distribution value tells the two apart.
void FillStudentTDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          double df, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::StudentT, column, firstColumn, rows, columns, {df, 0}, seed,
                 book);
}
// Location takes the first slot here, while the gamma and Weibull fills put the shape there.
void FillLogisticDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          double location, double scale, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Logistic, column, firstColumn, rows, columns, {location, scale},
                 seed, book);
}
// p stands in the first slot, whereas the binomial and negative binomial fills put it second.
void FillGeometricDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double p, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Geometric, column, firstColumn, rows, columns, {p, 0}, seed,
                 book);
}
// size is a double, unlike the binomial's trials, so it needs no cast and keeps a fraction.
void FillNegativeBinomialDeviates(int32_t& column, int32_t firstColumn, int32_t rows,
                                  int32_t columns, double size, double p, int32_t seed,
                                  Workbook* book) {
    FillDeviates(FillDistribution::NegativeBinomial, column, firstColumn, rows, columns, {size, p},
                 seed, book);
}
// Same layout as the logistic fill: location 0 and scale 1 go in as {0, 1}.
void FillCauchyDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                        double location, double scale, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Cauchy, column, firstColumn, rows, columns, {location, scale},
                 seed, book);
}
// Shape before scale, as for gamma: shape 2 and scale 5 give {2, 5}.
void FillWeibullDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double shape, double scale, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Weibull, column, firstColumn, rows, columns, {shape, scale},
                 seed, book);
}
// a and b are not interchangeable: Beta(2, 5) has mean 2/7, Beta(5, 2) has mean 5/7.
void FillBetaDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns, double a,
                      double b, int32_t seed, Workbook* book) {
    FillDeviates(FillDistribution::Beta, column, firstColumn, rows, columns, {a, b}, seed, book);
}

}  // namespace korvane::analyses::design

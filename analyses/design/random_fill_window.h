// random_fill_window.h: the sixteen random-number fills of worksheet columns, as the data
// tools' Random Numbers command calls them: each tests its parameters (or shows "The
// parameters are not acceptable."), then writes a header in row 1 and the deviates below it
// in columns firstColumn to firstColumn + columns - 1. column is the fill's own counter.
// The target is the current workbook unless book is given.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "numeric/random_fill.h"
#include "worksheet/random_fill.h"

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::analyses::design {

using numeric::CheckFillParameters;
using numeric::DrawFillDeviates;
using numeric::FillCaption;
using numeric::FillDistribution;
using numeric::FillHeader;
using numeric::FillParameters;
using numeric::kFillDeviateFailed;
using numeric::kFillRejected;
using platform::grid::Workbook;
// The one fill the others are cut from.
using worksheet::FillDeviates;

// a or b MissingValue: uniform on (0, 1).
void FillUniformDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double a, double b, int32_t seed, Workbook* book = nullptr);
void FillNormalDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                        double mean, double sd, int32_t seed, Workbook* book = nullptr);
void FillLognormalDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double logMean, double logSd, int32_t seed, Workbook* book = nullptr);
void FillBinomialDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          int32_t trials, double p, int32_t seed, Workbook* book = nullptr);
void FillPoissonDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double mean, int32_t seed, Workbook* book = nullptr);
void FillGammaDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                       double shape, double scale, int32_t seed, Workbook* book = nullptr);
void FillExponentialDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                             double rate, int32_t seed, Workbook* book = nullptr);
void FillChiSquareDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double df, int32_t seed, Workbook* book = nullptr);
void FillFDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns, double dfn,
                   double dfd, int32_t seed, Workbook* book = nullptr);
void FillStudentTDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          double df, int32_t seed, Workbook* book = nullptr);
void FillLogisticDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                          double location, double scale, int32_t seed, Workbook* book = nullptr);
void FillGeometricDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                           double p, int32_t seed, Workbook* book = nullptr);
void FillNegativeBinomialDeviates(int32_t& column, int32_t firstColumn, int32_t rows,
                                  int32_t columns, double size, double p, int32_t seed,
                                  Workbook* book = nullptr);
void FillCauchyDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                        double location, double scale, int32_t seed, Workbook* book = nullptr);
void FillWeibullDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns,
                         double shape, double scale, int32_t seed, Workbook* book = nullptr);
void FillBetaDeviates(int32_t& column, int32_t firstColumn, int32_t rows, int32_t columns, double a,
                      double b, int32_t seed, Workbook* book = nullptr);

}  // namespace korvane::analyses::design

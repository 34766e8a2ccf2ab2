// numlib_internal.h: shared internals of the numeric library (not exported).
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_NUMLIB_INTERNAL_H
#define KORVANE_NUMLIB_NUMLIB_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "numlib/korvane.h"

namespace korvane::numlib {

inline constexpr double kMissingValue = KORVANE_MISSING_VALUE;
inline constexpr double kMinNormal = 2.2250738585072014e-308;  // DPMACH(2)
inline constexpr double kHalfEps = 1.1102230246251565e-16;     // DPMACH(3)
inline constexpr double kMaxDouble = 1.7976931348623157e+308;  // DPMACH(4)
inline constexpr double kEps = 2.220446049250313e-16;          // DPMACH(5)
inline constexpr double kPi = 3.141592653589793;               // DPMACH(6)
inline constexpr double kMaxInt32 = 2147483647.0;              // DPMACH(7)
inline constexpr double kE = 2.718281828459045;                // DPMACH(8)

// Reference BLAS and LAPACK through the Fortran ABI: trailing underscore, every argument by
// address, a hidden string length after the arguments for each CHARACTER argument.
namespace blas {
extern "C" {
void dcopy_(const int32_t* n, const double* dx, const int32_t* incx, double* dy,
            const int32_t* incy);
void daxpy_(const int32_t* n, const double* da, const double* dx, const int32_t* incx, double* dy,
            const int32_t* incy);
void dscal_(const int32_t* n, const double* da, double* dx, const int32_t* incx);
double ddot_(const int32_t* n, const double* dx, const int32_t* incx, const double* dy,
             const int32_t* incy);
void drotmg_(double* dd1, double* dd2, double* dx1, const double* dy1, double* dparam);
void drotm_(const int32_t* n, double* dx, const int32_t* incx, double* dy, const int32_t* incy,
            const double* dparam);
void dpptrf_(const char* uplo, const int32_t* n, double* ap, int32_t* info, std::size_t uplo_len);
void dpptri_(const char* uplo, const int32_t* n, double* ap, int32_t* info, std::size_t uplo_len);
void dpptrs_(const char* uplo, const int32_t* n, const int32_t* nrhs, const double* ap, double* b,
             const int32_t* ldb, int32_t* info, std::size_t uplo_len);
}
}  // namespace blas

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_NUMLIB_INTERNAL_H

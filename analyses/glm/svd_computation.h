// svd_computation.h: the singular value decomposition R = U diag(s) V' of the triangular
// factor of one fit pass, by plane rotations only: reduction to bidiagonal form, the
// accumulation of its right rotations, and implicit-shift QR sweeps on the bidiagonal.
// Vectors are indexed from 1 (index 0 unused); matrices by (row, column) from 1.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "analyses/glm/plane_rotation_computation.h"

namespace korvane::analyses::glm {

// R is the upper triangle of a's leading k x k block. On return that block holds V' (row l
// is the right singular vector of s(l)), s(1..k) the singular values in decreasing order and,
// when transform > 0, y(1..k) is replaced by U'y(1..k). failure is 0, or the order of the
// leading block whose sweeps did not converge.
void ComputeTriangularSvd(int32_t k, ColumnMajorView a, int32_t transform, double* y, double* s,
                          int32_t& failure);

// Stage 1: the bidiagonal of R, diagonal in s(1..k), superdiagonal in e(1..k-1); each right
// rotation is recorded as its ratio in the element it annihilated. The left rotations are
// applied to y when transform > 0.
void BidiagonalizeTriangular(int32_t k, ColumnMajorView a, double* s, double* e, int32_t transform,
                             double* y);

// Applies the right rotations held in cosines/sines(offset + p), p = lo .. q2 - 1, to the
// block rows and columns offset + 1 .. offset + q, restoring its triangle with left rotations,
// which replace them in cosines/sines.
void RotateTrailingBlock(int32_t q, int32_t lo, int32_t q2, double* cosines, double* sines,
                         ColumnMajorView a, int32_t offset);

// Stage 2: V1' in the leading k x k block from the recorded right rotations.
void AccumulateRightRotations(int32_t k, ColumnMajorView a);

// Stage 3: diagonalises the bidiagonal (d, e) of order k, the left rotations going to y
// (transform > 0), the right ones to the rows 1..k of v over ncv columns. info: 0, or the
// order of the block left unreduced after 50 k sweeps.
void DiagonalizeBidiagonal(int32_t k, double* d, double* e, int32_t transform, double* y,
                           int32_t ncv, ColumnMajorView v, int32_t& info);

// Where the block 1..m splits: zero true with l the index of a negligible diagonal element,
// or zero false with l the index of a negligible superdiagonal element (0: none).
void FindBidiagonalSplit(int32_t m, const double* d, const double* e, bool& zero, int32_t& l);

// Chases e(m-1) away beside a negligible d(m) with right rotations of the columns (j, m).
void ChaseLastSuperdiagonal(int32_t m, double* d, double* e, bool wantV, double* rc, double* rs);

// The first right rotation of a shifted sweep, the shift taken from the trailing 2 x 2 block.
void ShiftedFirstRotation(double dl, double el, double dm1, double dm, double em1, double& c,
                          double& sn);

// One implicit-shift QR sweep over the block l..m, recording its rotations.
void BidiagonalQrSweep(int32_t l, int32_t m, double* d, double* e, double c0, double sn0,
                       bool wantY, double* lc, double* ls, bool wantV, double* rc, double* rs);

}  // namespace korvane::analyses::glm

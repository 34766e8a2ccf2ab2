// householder_computation.h: triangularisation of the weighted design by Householder
// reflections, one per column, without pivoting.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "analyses/glm/plane_rotation_computation.h"

namespace korvane::analyses::glm {

// The kernels that sweep a block's rows keep four running sums, or make four updates, a step.
// Built a second time for AVX2, where available, the four go side by side in one register, each
// still summing its own rows in order and with no fused multiply-add, so that every figure is
// that of the plain build. Not under ThreadSanitizer, whose runtime is not up yet when the
// loader picks a build.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(__SANITIZE_THREAD__)
#define KORVANE_GLM_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define KORVANE_GLM_ROW_KERNEL
#endif

// The reflection H = I - u u', u'u = 2, with H (alpha, x) = (beta, 0), where x is the n
// entries of a's column from firstRow down. On return alpha holds beta, x the tail of u and
// tau its leading element (in [1, sqrt 2]; 0 when x is zero or negligible beside alpha).
void GenerateReflection(int32_t n, double& alpha, ColumnMajorView a, double& tau, int32_t firstRow,
                        int32_t column);

// Reduces the m x k matrix a to R = Q'a: R in the upper triangle of rows 1..k, the tail of
// column i's reflection below its diagonal and its leading element in s(i) (0: no
// reflection). s is indexed from 1.
void HouseholderQr(int32_t m, int32_t k, ColumnMajorView a, double* s);

}  // namespace korvane::analyses::glm

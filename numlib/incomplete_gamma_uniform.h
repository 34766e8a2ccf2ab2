// incomplete_gamma_uniform.h: the regularized incomplete gamma ratios for a large shape by
// Temme's uniform asymptotic expansion.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_INCOMPLETE_GAMMA_UNIFORM_H
#define KORVANE_NUMLIB_INCOMPLETE_GAMMA_UNIFORM_H

namespace korvane::numlib {

// P(a, x) and Q(a, x), each computed directly, for a >= 100 and x within the expansion's
// range (about 0.27 a <= x <= 2.1 a). False, with nothing written, outside that range.
bool IncompleteGammaUniform(double a, double x, double* lower, double* upper);

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_INCOMPLETE_GAMMA_UNIFORM_H

// illinois_root.h: the bracketed regula falsi (Illinois form) shared by the quantile searches.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMLIB_ILLINOIS_ROOT_H
#define KORVANE_NUMLIB_ILLINOIS_ROOT_H

#include <cmath>
#include <limits>

namespace korvane::numlib {

struct IllinoisResult {
    double x;        // the root, or the midpoint of the last bracket
    bool converged;  // false when the iteration cap was reached first
};

namespace detail {

// The bisection point of (a, b). Where both ends have one sign and lie orders of magnitude
// apart it is their geometric mean (0 counts as the smallest positive double), so a root near
// 1e-60 in (0, 1) is reached in a dozen halvings of the exponent, not 200 of the value.
inline double BisectionPoint(double a, double b) {
    const double lo = std::fmin(std::fabs(a), std::fabs(b));
    const double hi = std::fmax(std::fabs(a), std::fabs(b));
    if (a * b >= 0.0 && hi > 16.0 * lo) {
        const double tiny = std::numeric_limits<double>::denorm_min();
        const double g = std::exp(0.5 * (std::log(std::fmax(lo, tiny)) + std::log(hi)));
        const double x = std::copysign(g, a + b);
        if (std::fabs(x) > lo && std::fabs(x) < hi) return x;
    }
    return a + 0.5 * (b - a);
}

}  // namespace detail

// Narrows the bracket (a, fa; b, fb), fa and fb of opposite signs, until its width is below
// tol relative to its midpoint (absolute when the midpoint is 0) or no double lies between
// its ends, for at most max_iterations steps; a point where f is exactly 0 is the root. Each
// step takes the secant point; when the new point falls on b's side, fa is halved (the
// Illinois modification), unless the new value is larger than that half, in which case fa is
// kept and the next step bisects. Two steps in a row that fail to halve the bracket also
// bisect, so the search never crawls. fa may be a stale value of the function at a: only its
// sign matters for the bracket.
template <typename F>
IllinoisResult IllinoisRoot(F f, double a, double fa, double b, double fb, double tol,
                            int max_iterations) {
    bool bisect = false;
    int slow_steps = 0;
    double width = std::fabs(b - a);
    for (int iteration = 0; iteration < max_iterations; ++iteration) {
        const double m = a + 0.5 * (b - a);
        const double d = b - a;
        if (m == 0.0 ? std::fabs(d) < tol : std::fabs(d) < std::fabs(m * tol)) return {m, true};
        // Adjacent doubles: either end is as close as a double gets.
        if (m == a || m == b) return {m, true};
        double x =
            bisect || slow_steps >= 2 ? detail::BisectionPoint(a, b) : b - fb * d / (fb - fa);
        // A secant point that rounds onto an end (or off the bracket) gains nothing.
        if (!(std::fmin(a, b) < x && x < std::fmax(a, b))) x = detail::BisectionPoint(a, b);
        if (bisect || slow_steps >= 2) slow_steps = 0;
        bisect = false;
        const double fx = f(x);
        if (fx == 0.0) return {x, true};
        if (fx * fb > 0.0) {
            b = x;
            fb = fx;
            // Halving the retained end's value pulls the next secant point across the root;
            // if the new value is still the larger, the secant is making no headway: bisect.
            if (std::fabs(fx) > std::fabs(0.5 * fa)) {
                bisect = true;
            } else {
                fa *= 0.5;
            }
        } else {
            a = b;
            fa = fb;
            b = x;
            fb = fx;
        }
        const double new_width = std::fabs(b - a);
        slow_steps = new_width > 0.5 * width ? slow_steps + 1 : 0;
        width = new_width;
    }
    return {a + 0.5 * (b - a), false};
}

}  // namespace korvane::numlib

#endif  // KORVANE_NUMLIB_ILLINOIS_ROOT_H

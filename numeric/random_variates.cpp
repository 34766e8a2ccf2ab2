// random_variates.cpp: normal, exponential, gamma-family, Poisson, binomial and beta generators.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/random_variates.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"
#include "numeric/regression_kernels.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

constexpr double kMaxDouble = 1.79769313486231E+308;

// e^x, or MissingValue when it would leave the normal double range.
double ExpOrMissing(double x) {
    if (x == MissingValue || std::isnan(x)) return MissingValue;
    if (std::fabs(x) > std::log(kMaxDouble)) return MissingValue;
    const double r = std::exp(x);
    if (r > kMaxDouble || r < 2.2250738585072E-308) return MissingValue;
    return r;
}

}  // namespace

// ---- RndNormal ----

void RndNormal::Seed(GeneratorSeed sd, UniformSource rug) { TakeUniform(sd, std::move(rug)); }

double RndNormal::GenNorm(double sd, double xm) {
    EnsureSeeded();
    const double u1 = rug_->GenUni();
    const double u2 = rug_->GenUni();
    // 27 bits of the first draw and all of the second.
    double u = (std::trunc(u1 * 134217728.0) + u2) / 134217728.0;
    std::int32_t fault = 0;
    const double z = lib::GAUINV(&u, &fault);
    if (fault != 0) return MissingValue;
    return z * sd + xm;
}

double RndNormal::GenLnNorm(double sd, double xm) {
    EnsureSeeded();
    if (!(sd > 0) || !(xm > 0)) return MissingValue;
    const double z = GenNorm(std::log(sd), std::log(xm));
    return ExpOrMissing(z);
}

// ---- RndExponential ----

void RndExponential::Seed(GeneratorSeed sd, UniformSource rug) {
    TakeUniform(sd, std::move(rug));
    q_ = {0.0,
          0.693147180559945,
          0.933373687519046,
          0.988877796183868,
          0.998495925291496,
          0.999829281106139,
          0.999983316410073,
          0.999998569143877,
          0.999999890692556,
          0.999999992473416,
          0.999999999528328,
          0.999999999972881,
          0.99999999999856,
          0.999999999999929,
          0.999999999999997,
          1.0};
}

// Ahrens and Dieter (1972), algorithm SA.
double RndExponential::GenExp() {
    EnsureSeeded();
    double a = 0.0;
    double u = rug_->GenUni();
    for (;;) {
        u += u;
        if (u >= 1.0) break;
        a += q_[1];
    }
    u -= 1.0;
    if (u <= q_[1]) return a + u;
    int i = 1;
    double ustar = rug_->GenUni();
    double umin = ustar;
    do {
        ustar = rug_->GenUni();
        if (ustar < umin) umin = ustar;
        ++i;
    } while (u > q_[i]);
    return a + umin * q_[1];
}

// ---- RndGamma ----

void RndGamma::Seed(GeneratorSeed sd, UniformSource rug, std::shared_ptr<RndExponential> ruge,
                    std::shared_ptr<RndNormal> rugn) {
    TakeUniform(sd, std::move(rug));
    exp_ = std::move(ruge);
    norm_ = std::move(rugn);
    if (!exp_) {
        exp_ = std::make_shared<RndExponential>();
        exp_->Seed(sd, rug_);
    }
    if (!norm_) {
        norm_ = std::make_shared<RndNormal>();
        norm_->Seed(sd, rug_);
    }
    key1_ = 0;
    key2_ = 0;
}

double RndGamma::Q(double t, double v) const {
    constexpr double a1 = 0.3333333, a2 = -0.250003, a3 = 0.2000062, a4 = -0.1662921,
                     a5 = 0.1423657, a6 = -0.1367177, a7 = 0.1233795;
    if (std::fabs(v) <= 0.25)
        return q0_ + 0.5 * t * t * v *
                         (a1 + v * (a2 + v * (a3 + v * (a4 + v * (a5 + v * (a6 + v * a7))))));
    return q0_ - s_ * t + 0.25 * t * t + 2.0 * s2_ * std::log(1.0 + v);
}

// Ahrens and Dieter (1982), algorithm GD for a >= 1; (1974) algorithm GS for a < 1.
double RndGamma::GenGamma(double a, double scaler) {
    EnsureSeeded();
    if (a < 1.0) {
        const double b = 1.0 + 0.367879441171442 * a;
        for (;;) {
            const double p = b * rug_->GenUni();
            if (p >= 1.0) {
                const double x = -std::log((b - p) / a);
                if (exp_->GenExp() >= (1.0 - a) * std::log(x)) return x * scaler;
            } else {
                const double x = std::exp(std::log(p) / a);
                if (exp_->GenExp() >= x) return x * scaler;
            }
        }
    }
    if (a != key1_) {
        key1_ = a;
        s2_ = a - 0.5;
        s_ = std::sqrt(s2_);
        d_ = 5.656854 - 12.0 * s_;
    }
    double t = norm_->GenNorm(1.0, 0.0);
    double x = s_ + 0.5 * t;
    if (t >= 0.0) return x * x * scaler;
    double u = rug_->GenUni();
    if (t * t * t >= d_ * u) return x * x * scaler;
    if (a != key2_) {
        key2_ = a;
        constexpr double q1 = 0.04166669, q2 = 0.02083148, q3 = 0.00801191, q4 = 0.00144121,
                         q5 = -0.00007388, q6 = 0.00024511, q7 = 0.0002424;
        const double r = 1.0 / a;
        q0_ = r * (q1 + r * (q2 + r * (q3 + r * (q4 + r * (q5 + r * (q6 + r * q7))))));
        if (a > 13.022) {
            b_ = 1.77;
            si_ = 0.75;
            c_ = 0.1515 / s_;
        } else if (a > 3.686) {
            b_ = 1.654 + 0.0076 * s2_;
            si_ = 1.68 / s_ + 0.275;
            c_ = 0.062 / s_ + 0.024;
        } else {
            b_ = 0.463 + s_ + 0.178 * s2_;
            si_ = 1.235;
            c_ = 0.195 / s_ - 0.079 + 0.16 * s_;
        }
    }
    if (x > 0.0) {
        const double q = Q(t, t / (s_ + s_));
        if (std::log(1.0 - u) <= q) return x * x * scaler;
    }
    for (;;) {
        const double e = exp_->GenExp();
        u = 2.0 * rug_->GenUni() - 1.0;
        t = u >= 0.0 ? b_ + si_ * e : b_ - si_ * e;
        if (t < -0.71874483771719) continue;
        const double q = Q(t, t / (s_ + s_));
        if (q <= 0.0) continue;
        const double w = ExpMinusOne(q);
        if (c_ * std::fabs(u) > w * std::exp(e - 0.5 * t * t)) continue;
        x = s_ + 0.5 * t;
        return x * x * scaler;
    }
}

double RndGamma::GenChiSq(double df) {
    EnsureSeeded();
    return GenGamma(df / 2.0, 2.0);
}

double RndGamma::GenF(double dfn, double dfd) {
    EnsureSeeded();
    const double x1 = GenGamma(dfn / 2.0, 2.0);
    const double x2 = GenGamma(dfd / 2.0, 2.0);
    if (x1 == MissingValue || x2 == MissingValue) return MissingValue;
    return (x1 * dfd) / (x2 * dfn);
}

double RndGamma::GenT(double df) {
    EnsureSeeded();
    if (!(df / 2.0 > 0.0)) return MissingValue;
    const double z = norm_->GenNorm(1.0, 0.0);
    const double x = GenGamma(df / 2.0, 2.0);
    if (x == MissingValue || z == MissingValue) return MissingValue;
    return z * std::sqrt(df / x);
}

// ---- RndPoisson ----

void RndPoisson::Seed(GeneratorSeed sd, UniformSource rug) {
    TakeUniform(sd, std::move(rug));
    exp_ = std::make_shared<RndExponential>();
    exp_->Seed(sd, rug_);
    norm_ = std::make_shared<RndNormal>();
    norm_->Seed(sd, rug_);
    gamma_ = std::make_shared<RndGamma>();
    gamma_->Seed(sd, rug_, exp_, norm_);
    a7th_ = 1.0 / 7.0;
    a12th_ = 1.0 / 12.0;
    a24th_ = 1.0 / 24.0;
    fact_ = {1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880};
    setupMu_ = hatMu_ = tableMu_ = -1;
}

void RndPoisson::StepF(double mu, double k, double& px, double& py, double& fx, double& fy) const {
    const double dif = mu - k;
    if (k < 10.0) {
        px = -mu;
        py = std::pow(mu, k) / fact_[static_cast<std::size_t>(k)];
    } else {
        constexpr double a0 = -0.5, a1 = 0.3333333, a2 = -0.2500068, a3 = 0.2000118,
                         a4 = -0.1661269, a5 = 0.1421878, a6 = -0.1384794, a7 = 0.125006;
        double del = a12th_ / k;
        del = del - 4.8 * del * del * del;
        const double v = dif / k;
        if (std::fabs(v) <= 0.25)
            px = k * v * v *
                     (a0 +
                      v * (a1 + v * (a2 + v * (a3 + v * (a4 + v * (a5 + v * (a6 + v * a7))))))) -
                 del;
        else
            px = k * std::log(1.0 + v) - dif - del;
        py = std::pow(6.28318530717958, -0.5) / std::sqrt(k);
    }
    const double x = (0.5 - dif) / s_;
    const double xx = x * x;
    fx = -0.5 * xx;
    fy = omega_ * (((c3_ * xx + c2_) * xx + c1_) * xx + c0_);
}

// Ahrens and Dieter (1982), algorithm PD.
double RndPoisson::GenPoisson(double mu) {
    EnsureSeeded();
    if (mu <= 0.0) return 0.0;
    if (mu < 10.0) {
        if (mu != tableMu_) {
            tableMu_ = mu;
            m_ = std::max(1, static_cast<int>(std::trunc(mu)));
            filled_ = 0;
            p_ = q_ = p0_ = std::exp(-mu);
        }
        for (;;) {
            const double u = rug_->GenUni();
            if (u <= p0_) return 0.0;
            if (filled_ > 0) {
                const int j = u > 0.458 ? std::min(filled_, m_) : 1;
                for (int k = j; k <= filled_; ++k)
                    if (u <= pp_[k]) return k;
                if (filled_ == 35) continue;
            }
            for (int k = filled_ + 1; k <= 35; ++k) {
                p_ = p_ * mu / k;
                q_ += p_;
                pp_[k] = q_;
                if (u <= q_) {
                    filled_ = k;
                    return k;
                }
            }
            filled_ = 35;
        }
    }
    if (mu != setupMu_) {
        setupMu_ = mu;
        s_ = std::sqrt(mu);
        d_ = 6.0 * mu * mu;
        l_ = std::floor(mu - 1.1484);
        hatMu_ = -1;
    }
    const double t0 = norm_->GenNorm(1.0, 0.0);
    const double g = mu + s_ * t0;
    double k = 0.0;
    double u = 0.0;
    if (g >= 0.0) {
        k = std::floor(g);
        if (k >= l_) return k;
        u = rug_->GenUni();
        const double dif = mu - k;
        if (d_ * u >= dif * dif * dif) return k;
    }
    if (mu != hatMu_) {
        hatMu_ = mu;
        omega_ = std::pow(6.28318530717958, -0.5) / s_;
        const double b1 = a24th_ / mu;
        const double b2 = 0.3 * b1 * b1;
        c3_ = a7th_ * b1 * b2;
        c2_ = b2 - 15.0 * c3_;
        c1_ = b1 - 6.0 * b2 + 45.0 * c3_;
        c0_ = 1.0 - b1 + 3.0 * b2 - 15.0 * c3_;
        c_ = 0.1069 / mu;
    }
    double px = 0, py = 0, fx = 0, fy = 0;
    if (g >= 0.0) {
        StepF(mu, k, px, py, fx, fy);
        if (fy - u * fy <= py * std::exp(px - fx)) return k;
    }
    for (;;) {
        double e = 0.0;
        double t = 0.0;
        do {
            e = exp_->GenExp();
            u = 2.0 * rug_->GenUni() - 1.0;
            t = 1.8 + TransferSign(e, u);
        } while (t <= -0.6744);
        k = std::floor(mu + s_ * t);
        StepF(mu, k, px, py, fx, fy);
        if (c_ * std::fabs(u) <= py * std::exp(px + e) - fy * std::exp(fx + e)) return k;
    }
}

double RndPoisson::GenNegbin(double n, double p) {
    EnsureSeeded();
    const double lambda = gamma_->GenGamma(n, (1.0 - p) / p);
    return GenPoisson(lambda);
}

double RndPoisson::GenGeom(double p) {
    EnsureSeeded();
    const double lambda = ((1.0 - p) / p) * exp_->GenExp();
    return GenPoisson(lambda);
}

// ---- RndBinomial ----

void RndBinomial::Seed(GeneratorSeed sd, UniformSource rug) {
    TakeUniform(sd, std::move(rug));
    psave_ = -1;
    nsave_ = -1;
}

// Kachitvichyanukul and Schmeiser (1988), algorithm BTPE; inversion for n p < 30.
double RndBinomial::GenBinom(double nin, double pp) {
    EnsureSeeded();
    const double n = std::trunc(nin + 0.5);
    if (n != nin) return MissingValue;
    if (pp < 0.0 || pp > 1.0 || n < 0.0) return MissingValue;
    if (pp == 0.0 || n == 0.0) return 0.0;
    if (pp == 1.0) return n;
    const double p = std::min(pp, 1.0 - pp);
    const double q = 1.0 - p;
    const double np = n * p;
    const double r = p / q;
    const double g = r * (n + 1.0);
    if (pp != psave_ || n != nsave_) {
        psave_ = pp;
        nsave_ = n;
        if (np < 30.0) {
            qn_ = std::pow(q, n);
        } else {
            const double f = np + p;
            m_ = static_cast<int>(f);
            fm_ = m_;
            xnpq_ = np * q;
            p1_ = std::trunc(2.195 * std::sqrt(xnpq_) - 4.6 * q) + 0.5;
            xm_ = fm_ + 0.5;
            xl_ = xm_ - p1_;
            xr_ = xm_ + p1_;
            c_ = 0.134 + 20.5 / (15.3 + fm_);
            double a = (f - xl_) / (f - xl_ * p);
            ll_ = a * (1.0 + 0.5 * a);
            a = (xr_ - f) / (xr_ * q);
            lr_ = a * (1.0 + 0.5 * a);
            p2_ = p1_ * (1.0 + c_ + c_);
            p3_ = p2_ + c_ / ll_;
            p4_ = p3_ + c_ / lr_;
        }
    }
    double ix = 0.0;
    if (np < 30.0) {
        for (bool again = true; again;) {
            again = false;
            ix = 0.0;
            double f = qn_;
            double u = rug_->GenUni();
            while (u >= f) {
                if (ix > 110.0) {
                    again = true;
                    break;
                }
                u -= f;
                ix += 1.0;
                f *= (g / ix - r);
            }
        }
    } else {
        const double m = m_;
        for (;;) {
            const double u = p4_ * rug_->GenUni();
            double v = rug_->GenUni();
            if (u <= p1_) {
                ix = std::trunc(xm_ - p1_ * v + u);
                break;
            }
            if (u <= p2_) {
                const double x = xl_ + (u - p1_) / c_;
                v = v * c_ + 1.0 - std::fabs(xm_ - x) / p1_;
                if (v > 1.0 || v <= 0.0) continue;
                ix = std::trunc(x);
            } else if (u <= p3_) {
                ix = std::trunc(xl_ + std::log(v) / ll_);
                if (ix < 0.0) continue;
                v = v * (u - p2_) * ll_;
            } else {
                ix = std::trunc(xr_ - std::log(v) / lr_);
                if (ix > n) continue;
                v = v * (u - p3_) * lr_;
            }
            const double k = std::fabs(ix - m);
            if (!(k > 20.0 && k < xnpq_ / 2.0 - 1.0)) {
                double f = 1.0;
                if (m < ix) {
                    for (double i = m + 1.0; i <= ix; i += 1.0) f *= (g / i - r);
                } else if (m > ix) {
                    for (double i = ix + 1.0; i <= m; i += 1.0) f /= (g / i - r);
                }
                if (v <= f) break;
                continue;
            }
            const double amaxp =
                (k / xnpq_) * ((k * (k / 3.0 + 0.625) + 0.1666666666666) / xnpq_ + 0.5);
            const double ynorm = -k * k / (2.0 * xnpq_);
            const double alv = std::log(v);
            if (alv < ynorm - amaxp) break;
            if (alv > ynorm + amaxp) continue;
            const double x1 = ix + 1.0, f1 = fm_ + 1.0, z = n + 1.0 - fm_, w = n - ix + 1.0;
            const auto stirling = [](double y) {
                const double y2 = y * y;
                return (13860.0 - (462.0 - (132.0 - (99.0 - 140.0 / y2) / y2) / y2) / y2) /
                       (166320.0 * y);
            };
            const double bound = xm_ * std::log(f1 / x1) + (n - m + 0.5) * std::log(z / w) +
                                 (ix - m) * std::log(w * p / (x1 * q)) + stirling(f1) +
                                 stirling(z) + stirling(x1) + stirling(w);
            if (alv <= bound) break;
        }
    }
    if (psave_ > 0.5) ix = n - ix;
    return ix;
}

// ---- RndBeta ----

void RndBeta::Seed(GeneratorSeed sd, UniformSource rug) {
    TakeUniform(sd, std::move(rug));
    olda_ = -1;
    oldb_ = -1;
    expmax_ = std::log(1.79769313486231E+308);
}

// Cheng (1978), algorithms BB (both shapes above 1) and BC.
double RndBeta::GenBeta(double aa, double bb) {
    EnsureSeeded();
    if (!(aa > 0.0) || !(bb > 0.0)) return MissingValue;
    const double lo = std::min(aa, bb);
    const double hi = std::max(aa, bb);
    const double alpha = lo + hi;
    const bool fresh = aa != olda_ || bb != oldb_;
    if (fresh) {
        olda_ = aa;
        oldb_ = bb;
    }
    double v = 0.0;
    double w = 0.0;
    const auto vw = [&](double u1, double b0) {
        v = beta_ * std::log(u1 / (1.0 - u1));
        w = v > expmax_ ? 1.79769313486231E+308 : b0 * std::exp(v);
    };
    if (lo > 1.0) {
        if (fresh) {
            beta_ = std::sqrt((alpha - 2.0) / (2.0 * lo * hi - alpha));
            gamma_ = lo + 1.0 / beta_;
        }
        for (;;) {
            const double u1 = rug_->GenUni();
            const double u2 = rug_->GenUni();
            vw(u1, lo);
            const double z = u1 * u1 * u2;
            const double r = gamma_ * v - 1.3862944;
            const double s = lo + r - w;
            if (s + 2.609438 >= 5.0 * z) break;
            const double t = std::log(z);
            if (s > t) break;
            if (alpha * std::log(alpha / (hi + w)) + r >= t) break;
        }
        return aa == lo ? w / (hi + w) : hi / (hi + w);
    }
    if (fresh) {
        beta_ = 1.0 / lo;
        delta_ = 1.0 + hi - lo;
        k1_ = delta_ * (0.0138889 + 0.0416667 * lo) / (hi * beta_ - 0.777778);
        k2_ = 0.25 + (0.5 + 0.25 / delta_) * lo;
    }
    for (;;) {
        const double u1 = rug_->GenUni();
        const double u2 = rug_->GenUni();
        double z = 0.0;
        if (u1 < 0.5) {
            const double y = u1 * u2;
            z = u1 * y;
            if (0.25 * u2 + z - y >= k1_) continue;
        } else {
            z = u1 * u1 * u2;
            if (z <= 0.25) {
                vw(u1, hi);
                break;
            }
            if (z >= k2_) continue;
        }
        vw(u1, hi);
        if (alpha * (std::log(alpha / (lo + w)) + v) - 1.3862944 >= std::log(z)) break;
    }
    return aa != lo ? w / (lo + w) : lo / (lo + w);
}

}  // namespace korvane::numeric

// probit_computation.cpp: the quantal dose-response fit.
//
// Method: maximum likelihood by iterated weighted least squares on working probits, with the
// natural response rate as an extra regressor (Finney, Probit Analysis, 3rd ed., 1971, ch. 4
// and 7); the logit model works on the half-logit scale Y = ln(P/Q)/2, so that both sigmoids
// share Finney's working formulas. Fiducial limits by Fieller's theorem, with and without the
// heterogeneity factor chi2/df (Finney, ch. 4.5).
// Special cases: a control group with more responders than subjects, or without subjects,
// gives a natural rate outside [0, 1] and is refused as fault 1.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/regression/probit_computation.h"

#include <algorithm>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "numeric/shifted_sums.h"
#include "numeric/tail_areas.h"

namespace korvane::analyses::regression {

namespace {

double Phi(double y) { return numeric::lib::ALNORM(&y); }

double PhiInverse(double p) {
    int32_t fault = 0;
    const double z = numeric::lib::GAUINV(&p, &fault);
    return fault != 0 ? 0.0 : z;
}

// Working values of one cycle's sums.
struct Sums {
    double S = 0, Sxx = 0, Sxy = 0, Syy = 0, Scc = 0, Sxc = 0, Scy = 0, D = 0;
    double meanX = 0, meanY = 0, meanC = 0;
    int32_t zero = 0;
};

void ComputeLimits(const ProbitInput& in, ProbitFit& f, const Sums& s, int32_t n) {
    const double C = f.NaturalRate;
    const double b = f.Slope;
    const double chi2 = s.Syy - b * s.Sxy;
    f.ChiSquare = chi2;
    double V = C > 0 ? s.Scc / s.D : 1 / s.Sxx;
    const int32_t df = n - 2 - s.zero;
    const double hetFactor = chi2 / df;
    f.HeterogeneityDf = df;
    f.SlopeSe = std::sqrt(V);
    f.SlopeSeHet = std::sqrt(hetFactor) * f.SlopeSe;
    if (C > 0) {
        f.NaturalRateSe = (1 - C) * std::sqrt(s.Sxx / s.D);
        f.NaturalRateSeHet = std::sqrt(hetFactor) * f.NaturalRateSe;
    }
    const double cl = in.Confidence;
    const double z = PhiInverse(cl + (1 - cl) / 2);
    double tailP = (1 - cl) / 2, dfD = double(df);
    const double t = numeric::lib::TFROMP(&tailP, &dfD);
    for (int dose = 0; dose < 2; ++dose) {
        double y0 = 0;
        if (dose == 1) y0 = ProbitPredictor(in.Model, in.Centile / 100);
        // d is the dose less the mean dose, formed without the mean's offset.
        const double d = (y0 - f.CentredIntercept) / b;
        const double m = f.XShift + (f.XCentred + d);
        ProbitDose& out = dose == 0 ? f.Ed50 : f.EdCentile;
        out.Dose = in.LogDose ? std::pow(10.0, m) : m;
        V = C > 0 ? s.Scc / s.D : 1 / s.Sxx;
        double Vcc = C > 0 ? s.Sxx / s.D : 0, Vbc = C > 0 ? -s.Sxc / s.D : 0;
        for (int pass = 0; pass < 2; ++pass) {
            double q = z;
            if (pass == 1) {
                V *= hetFactor;
                q = t;
            }
            const double g = q * q * V / (b * b);
            if (g > 1) {
                f.LimitsFault = kProbitSlopeInsignificant;
                return;
            }
            double offset = d + g * d / (1 - g);
            const double h = q / ((1 - g) * std::fabs(b));
            double T =
                pass == 0 ? (1 - g) / s.S + d * d * V : (1 - g) * chi2 / (df * s.S) + d * d * V;
            if (C > 0) {
                if (pass == 1) {
                    Vcc *= hetFactor;
                    Vbc *= hetFactor;
                }
                offset -= g * s.meanC * Vbc / ((1 - g) * V);
                const double U = pass == 0 ? 1 / s.S + s.meanC * s.meanC * Vcc
                                           : chi2 / (df * s.S) + s.meanC * s.meanC * Vcc;
                T = U - 2 * d * s.meanC * Vbc + d * d * V -
                    (U - s.meanC * s.meanC * Vbc * Vbc / V) * g;
            }
            if (T < 0) {
                f.LimitsFault = kProbitLimitsNegative;
                return;
            }
            const double half = h * std::sqrt(T);
            const double centre = f.XShift + f.XCentred;
            double lower = centre + (offset - half), upper = centre + (offset + half);
            if (in.LogDose) {
                lower = std::pow(10.0, lower);
                upper = std::pow(10.0, upper);
            }
            // Printed lower first, also for a negative slope.
            (pass == 0 ? out.Lower : out.LowerHet) = std::min(lower, upper);
            (pass == 0 ? out.Upper : out.UpperHet) = std::max(lower, upper);
        }
    }
    f.SlopeVariance = V;
}

}  // namespace

double ProbitResponse(ProbitModel model, double y) {
    if (model == ProbitModel::Probit) return Phi(y);
    // e^(2y) / (1 + e^(2y)), written so that a large |y| cannot overflow to inf / inf.
    return 1 / (1 + std::exp(-2 * y));
}

double ProbitPredictor(ProbitModel model, double p) {
    if (model == ProbitModel::Probit) return PhiInverse(p);
    return 0.5 * std::log(p / (1 - p));
}

double ProbitAbscissa(const ProbitFit& fit, double dose) {
    double x = dose == 0 ? 1E-30 : dose;
    if (fit.LogDose) x = std::log10(x);
    return x;
}

ProbitFit FitProbitAnalysis(const ProbitInput& in) {
    ProbitFit f;
    f.Model = in.Model;
    f.LogDose = in.LogDose;
    f.ConfidenceFraction = in.Confidence;
    f.Centile = in.Centile;
    std::vector<ProbitDoseRow> rows = in.Rows;
    std::stable_sort(rows.begin(), rows.end(), [](const ProbitDoseRow& l, const ProbitDoseRow& r) {
        return l.Dose < r.Dose;
    });
    const int32_t n = int32_t(rows.size());
    f.DoseRowCount = n;
    for (const ProbitDoseRow& r : rows) {
        f.Dose.push_back(r.Dose);
        f.Subjects.push_back(r.Subjects);
        f.Responders.push_back(r.Responders);
    }
    f.AdjustedProportion.assign(size_t(n), 0.0);
    auto fail = [&f](int32_t code) {
        f.FitFault = code;
        return f;
    };

    double Nc = in.ControlSubjects;
    double Rc = in.ControlResponders;
    double C0 = 0, C0ref = -1;
    if (in.ControlGiven) {
        // A rate above 1 or from no subjects would make every later figure meaningless.
        if (Rc > Nc || Nc <= 0) return fail(kProbitRespondersAboveSubjects);
        C0 = C0ref = Rc / Nc;
    }
    if (C0 < 0 || std::isnan(C0)) return fail(kProbitRespondersAboveSubjects);
    double C = C0, deltaC = 0;
    if (n <= 2) return fail(kProbitTooFewDoses);
    const size_t count = static_cast<size_t>(n);
    std::vector<double> x(count), p(count, 0.0);
    for (int32_t i = 0; i < n; ++i) {
        x[size_t(i)] = rows[size_t(i)].Dose;
        if (x[size_t(i)] < 0) return fail(kProbitNegativeDose);
    }
    if (in.LogDose)
        for (double& v : x) {
            if (v <= 0) return fail(kProbitDosesNotPositive);
            v = std::log10(v);
        }
    for (int32_t i = 0; i < n; ++i) {
        const ProbitDoseRow& r = rows[size_t(i)];
        if (r.Subjects > 0) {
            if (r.Subjects - r.Responders < 0) return fail(kProbitRespondersAboveSubjects);
            p[size_t(i)] = r.Responders / r.Subjects;
        }
    }
    // Faults from here on leave the unadjusted proportions for the plot.
    f.AdjustedProportion = p;

    // Dose levels responding no more than the controls join the control group.
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (p[size_t(i)] <= C0ref) k = i + 1;
    if (k > 0) {
        for (int32_t i = 0; i < k; ++i) {
            Nc += rows[size_t(i)].Subjects;
            Rc += rows[size_t(i)].Responders;
        }
        C0 = C = Rc / Nc;
        if (n - k <= 2) return fail(kProbitTooFewAfterControls);
    }
    f.ControlRate = C0;

    // Start: unweighted least squares of the empirical probits of the unpooled rows, on
    // centred sums (numeric/shifted_sums.h).
    std::vector<double> Y(count), w(count), c(count), y(count);
    {
        std::vector<double> y0(count);
        for (int32_t i = k; i < n; ++i) {
            const ProbitDoseRow& r = rows[size_t(i)];
            double pa = (p[size_t(i)] - C) / (1 - C);
            if (pa <= 0) pa = (0.5 / r.Subjects - C) / (1 - C);
            if (pa >= 1) pa = ((r.Responders - 0.5) / r.Subjects - C) / (1 - C);
            y0[size_t(i)] =
                in.Model == ProbitModel::Probit ? PhiInverse(pa) : 0.5 * std::log(pa / (1 - pa));
        }
        const numeric::PairSums start = numeric::ShiftedPairSums([&](auto&& g) {
            for (int32_t i = k; i < n; ++i) g(x[size_t(i)], y0[size_t(i)]);
        });
        f.Slope = start.sxy / start.sxx;
        f.Intercept = start.MeanY() - f.Slope * start.MeanX();
        for (int32_t i = 0; i < n; ++i)
            Y[size_t(i)] = start.MeanY() + f.Slope * ((x[size_t(i)] - start.shiftX) - start.meanX);
    }
    Sums s;
    for (;;) {
        s = Sums();
        for (int32_t i = 0; i < n; ++i) {
            const double Yi = Y[size_t(i)];
            double P = 0, Z = 0;
            if (in.Model == ProbitModel::Probit) {
                P = Phi(Yi);
                Z = 0.398942280401433 * std::exp(-Yi * Yi / 2);
            } else {
                P = ProbitResponse(in.Model, Yi);
                Z = 2 * P * (1 - P);
            }
            const double Q = 1 - P;
            if (Q <= 0 || Q >= 1) {
                ++s.zero;
                w[size_t(i)] = 0;
                c[size_t(i)] = 0;
            } else {
                w[size_t(i)] = Z * Z / ((C / (1 - C) + P) * Q);
                c[size_t(i)] = Q / Z;
            }
            const double pa = (p[size_t(i)] - C) / (1 - C);
            if (Yi > 0)
                y[size_t(i)] = Z == 0 ? Yi + Q - (1 - pa) : Yi + Q / Z - (1 - pa) / Z;
            else
                y[size_t(i)] = Z == 0 ? Yi - P + pa : Yi - P / Z + pa / Z;
        }
        if (n - s.zero < 2) return fail(kProbitZeroWeights);
        // Weighted means and centred sums of squares and products, each about the value of
        // the first row with weight (numeric/shifted_sums.h): Wxx - Sx^2 / S of raw sums
        // cancels beside a common offset of the doses.
        std::vector<double> W(count);
        int32_t first = -1;
        for (int32_t i = 0; i < n; ++i) {
            W[size_t(i)] = rows[size_t(i)].Subjects * w[size_t(i)];
            if (first < 0 && W[size_t(i)] != 0) first = i;
        }
        if (first < 0) return fail(kProbitZeroWeights);
        const auto weighted = [&W, n](const std::vector<double>& v) {
            return [&v, &W, n](auto&& g) {
                for (int32_t i = 0; i < n; ++i)
                    if (W[size_t(i)] != 0) g(v[size_t(i)], W[size_t(i)]);
            };
        };
        const double x0 = x[size_t(first)], y0 = y[size_t(first)], c0 = c[size_t(first)];
        const double mx = numeric::ShiftedWeightedMean(weighted(x), x0, &s.S);
        const double my = numeric::ShiftedWeightedMean(weighted(y), y0);
        const double mc = numeric::ShiftedWeightedMean(weighted(c), c0);
        double Wxx = 0, Wxy = 0, Wyy = 0, Wcc = 0, Wcy = 0, Wxc = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double Wi = W[size_t(i)];
            if (Wi == 0) continue;
            const double dx = (x[size_t(i)] - x0) - mx, dy = (y[size_t(i)] - y0) - my,
                         dc = (c[size_t(i)] - c0) - mc;
            Wxx += Wi * dx * dx;
            Wxy += Wi * dx * dy;
            Wyy += Wi * dy * dy;
            Wcc += Wi * dc * dc;
            Wcy += Wi * dc * dy;
            Wxc += Wi * dx * dc;
        }
        s.Sxx = Wxx;
        s.Sxy = Wxy;
        s.Syy = Wyy;
        if (C > 0) {
            s.Scc = Wcc + (1 - C) * Nc / C;
            s.Scy = Wcy + (C0 - C) * Nc / C;
            s.Sxc = Wxc;
            s.D = s.Sxx * s.Scc - s.Sxc * s.Sxc;
        }
        s.meanX = x0 + mx;
        s.meanY = y0 + my;
        s.meanC = c0 + mc;
        f.XShift = x0;
        f.XCentred = mx;
        if (s.Sxx == 0) return fail(kProbitZeroWeights);
        if (C > 0) {
            f.Slope = (s.Scc * s.Sxy - s.Sxc * s.Scy) / s.D;
            deltaC = (1 - C) * (s.Scy * s.Sxx - s.Sxc * s.Sxy) / s.D;
        } else {
            f.Slope = s.Sxy / s.Sxx;
        }
        f.CentredIntercept = s.meanY - deltaC * s.meanC / (1 - C);
        f.Intercept = f.CentredIntercept - f.Slope * s.meanX;
        double E = 0;
        for (int32_t i = 0; i < n; ++i) {
            const double next = f.LinearPredictor(x[size_t(i)]);
            E += (Y[size_t(i)] - next) * (Y[size_t(i)] - next);
            Y[size_t(i)] = next;
        }
        C += deltaC;
        f.SumWeights = s.S;
        f.Sxx = s.Sxx;
        f.Sxy = s.Sxy;
        f.Syy = s.Syy;
        f.MeanX = s.meanX;
        f.NaturalRate = C;
        if (++f.Iterations > 300) return fail(kProbitNotConverged);
        if (!(E > 2.22044604925031E-16)) break;
    }
    if (n - s.zero <= 2) return fail(kProbitZeroWeights);
    for (int32_t i = 0; i < n; ++i) f.AdjustedProportion[size_t(i)] = (p[size_t(i)] - C) / (1 - C);
    f.Fitted = true;

    ComputeLimits(in, f, s, n);
    f.HeterogeneityP = numeric::ChiSquareTailP(f.ChiSquare, f.HeterogeneityDf);
    if (f.LimitsFault != 0) return f;
    // The slope is tested on the distribution its limits use: Student's t on the heterogeneity
    // df once the variance carries the heterogeneity factor, the normal distribution otherwise.
    if (f.Heterogeneous()) {
        f.SlopeT = f.Slope / f.SlopeSeHet;
        f.SlopeP = numeric::TTwoSidedP(f.SlopeT, f.HeterogeneityDf);
    } else {
        f.SlopeT = f.Slope / f.SlopeSe;
        const double below = -std::fabs(f.SlopeT);  // the lower tail keeps a tiny P exact
        f.SlopeP = 2 * numeric::lib::ALNORM(&below);
    }
    return f;
}

std::vector<ProbitExpectedRow> ProbitExpectedResponders(const ProbitFit& fit) {
    std::vector<ProbitExpectedRow> rows;
    const double C = fit.NaturalRate;
    for (size_t i = 0; i < fit.Dose.size(); ++i) {
        const double Y = fit.LinearPredictor(ProbitAbscissa(fit, fit.Dose[i]));
        const double expected = (C + (1 - C) * ProbitResponse(fit.Model, Y)) * fit.Subjects[i];
        rows.push_back({fit.Dose[i], fit.Subjects[i], fit.Responders[i], expected});
    }
    return rows;
}

}  // namespace korvane::analyses::regression

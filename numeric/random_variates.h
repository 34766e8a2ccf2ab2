// random_variates.h: normal, exponential, gamma-family, Poisson, binomial and beta generators
// drawing on the shared uniform stream.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_NUMERIC_RANDOM_VARIATES_H
#define KORVANE_NUMERIC_RANDOM_VARIATES_H

#include <array>
#include <memory>
#include <utility>

#include "numeric/generator_seed.h"

namespace korvane::numeric {

using UniformSource = std::shared_ptr<RndUniform>;

// Seeding: Seed(sd, nullptr) creates an own uniform source and restarts the stream at sd;
// Seed(sd, rug) shares rug and leaves the stream where it stands. A generation method on an
// unseeded object first seeds it with MakeDefaultSeed().

// The uniform source and seeded state every generator below holds. Generator is the class
// deriving from it; its Seed(sd) is what EnsureSeeded calls.
template <class Generator>
class SeededGenerator {
public:
    const UniformSource& Uniform() const { return rug_; }

protected:
    // An own source restarted at sd when rug is null, else rug as it stands; marks the object
    // seeded.
    void TakeUniform(GeneratorSeed sd, UniformSource rug) {
        if (rug) {
            rug_ = std::move(rug);
        } else {
            rug_ = std::make_shared<RndUniform>();
            rug_->Seed(sd);
        }
        seeded_ = true;
    }
    void EnsureSeeded() {
        if (!seeded_) static_cast<Generator*>(this)->Seed(MakeDefaultSeed());
    }
    UniformSource rug_;

private:
    bool seeded_ = false;
};

class RndNormal : public SeededGenerator<RndNormal> {
public:
    double GenNorm(double sd, double xm);
    double GenLnNorm(double sd, double xm);
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr);
};

class RndExponential : public SeededGenerator<RndExponential> {
public:
    double GenExp();
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr);

private:
    std::array<double, 16> q_{};  // q_[1..15]
};

class RndGamma : public SeededGenerator<RndGamma> {
public:
    double GenGamma(double a, double scaler);
    double GenChiSq(double df);
    double GenF(double dfn, double dfd);
    double GenT(double df);
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr,
              std::shared_ptr<RndExponential> ruge = nullptr,
              std::shared_ptr<RndNormal> rugn = nullptr);

private:
    double Q(double t, double v) const;
    std::shared_ptr<RndExponential> exp_;
    std::shared_ptr<RndNormal> norm_;
    double key1_ = 0, s2_ = 0, s_ = 0, d_ = 0;
    double key2_ = 0, q0_ = 0, b_ = 0, si_ = 0, c_ = 0;
};

class RndPoisson : public SeededGenerator<RndPoisson> {
public:
    double GenPoisson(double mu);
    double GenNegbin(double n, double p);
    double GenGeom(double p);
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr);

private:
    void StepF(double mu, double k, double& px, double& py, double& fx, double& fy) const;
    std::shared_ptr<RndExponential> exp_;
    std::shared_ptr<RndNormal> norm_;
    std::shared_ptr<RndGamma> gamma_;
    double a7th_ = 0, a12th_ = 0, a24th_ = 0;
    std::array<double, 10> fact_{};
    // Large-mean set-up and hat constants, keyed by the mean they serve (-1: none).
    double setupMu_ = -1, s_ = 0, d_ = 0, l_ = 0;
    double hatMu_ = -1, omega_ = 0, c0_ = 0, c1_ = 0, c2_ = 0, c3_ = 0, c_ = 0;
    // Small-mean table.
    double tableMu_ = -1, p_ = 0, q_ = 0, p0_ = 0;
    int m_ = 0, filled_ = 0;
    std::array<double, 36> pp_{};
};

class RndBinomial : public SeededGenerator<RndBinomial> {
public:
    double GenBinom(double nin, double pp);
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr);

private:
    double psave_ = -1, nsave_ = -1;
    double qn_ = 0, fm_ = 0, xnpq_ = 0, p1_ = 0, xm_ = 0, xl_ = 0, xr_ = 0, c_ = 0;
    double ll_ = 0, lr_ = 0, p2_ = 0, p3_ = 0, p4_ = 0;
    int m_ = 0;
};

class RndBeta : public SeededGenerator<RndBeta> {
public:
    double GenBeta(double aa, double bb);
    void Seed(GeneratorSeed sd, UniformSource rug = nullptr);

private:
    double olda_ = -1, oldb_ = -1;
    double beta_ = 0, gamma_ = 0, delta_ = 0, k1_ = 0, k2_ = 0;
    double expmax_ = 0;
};

}  // namespace korvane::numeric

#endif  // KORVANE_NUMERIC_RANDOM_VARIATES_H

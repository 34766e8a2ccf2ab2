// generator_seed.cpp: the default seed, its injectable provider and the uniform stream RndUniform.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/generator_seed.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <random>
#include <utility>

#include "numeric/numlib_routines.h"

namespace korvane::numeric {

namespace {

SeedProvider& CurrentProvider() {
    static SeedProvider provider;
    return provider;
}

// The general-purpose single-precision generator in [0, 1), never reseeded.
float PlatformRandom() {
    static std::minstd_rand engine;
    return static_cast<float>(engine() - engine.min()) /
           (static_cast<float>(engine.max() - engine.min()) + 1.0F);
}

double SecondsSinceMidnight() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
    if (localtime_r(&whole, &local) == nullptr) return -1.0;
    const double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction;
}

}  // namespace

void SetSeedProvider(SeedProvider provider) { CurrentProvider() = std::move(provider); }

GeneratorSeed ClockSeed() {
    const double r1 = PlatformRandom();
    const double t = SecondsSinceMidnight();
    const double r2 = PlatformRandom();
    if (t < 0) return 0;
    const double seed = std::trunc(t * r2) + std::trunc(10.0 * r1);
    if (!(seed >= 0 && seed <= 2147483647.0)) return 0;
    return static_cast<GeneratorSeed>(seed);
}

GeneratorSeed MakeDefaultSeed() {
    const SeedProvider& provider = CurrentProvider();
    return provider ? provider() : ClockSeed();
}

double RndUniform::GenUni() { return lib::MTRND(); }

double RndUniform::GenUniAB(double a, double b) {
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    const double u = GenUni();
    return std::min(std::max((1.0 - u) * lo + u * hi, lo), hi);
}

double RndUniform::GenCauchy(double loc, double scl) {
    return std::tan(3.14159265358979 * GenUni()) * scl + loc;
}

double RndUniform::GenLogistic(double loc, double scl) {
    const double u = GenUni();
    return std::log(u / (1.0 - u)) * scl + loc;
}

double RndUniform::GenWeibull(double shape, double scl) {
    return std::pow(-std::log(GenUni()), 1.0 / shape) * scl;
}

void RndUniform::Seed(GeneratorSeed s) { lib::INITMTRND(&s); }

}  // namespace korvane::numeric

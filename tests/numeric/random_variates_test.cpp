// random_variates_test.cpp: seeding, branch behaviour, golden first draws and distribution
// checks of the random-variate generators.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/random_variates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "numeric/generator_seed.h"
#include "numeric/graph_routines.h"
#include "numeric/numlib_routines.h"
#include "platform/runtime/missing_value.h"

namespace {

using namespace korvane::numeric;
using korvane::platform::runtime::MissingValue;

// Fixes every default seed for the duration of a test.
class FixedSeed {
public:
    // The provider captures this to count its calls, so the object must stay at the same address
    // for as long as the provider is installed.
    explicit FixedSeed(GeneratorSeed s) {
        SetSeedProvider([s, this] {
            ++calls;
            return s;
        });
    }
    // Removing the provider keeps later tests from calling a lambda whose this is gone, and
    // returns MakeDefaultSeed to its own seeds. Two of these objects should not overlap, because
    // the first to end clears the provider for both.
    ~FixedSeed() { SetSeedProvider(nullptr); }
    // Number of times the provider was asked, which lets a test tell a generator that seeds itself
    // once from one that does so at each draw or not at all.
    int calls = 0;
};

// Hands out the given uniforms, then fails the test if more are asked for.
class ScriptedUniform : public RndUniform {
public:
    // Takes the uniforms in the order in which the generator under test will use them; an empty
    // list states that nothing may be drawn.
    explicit ScriptedUniform(std::vector<double> u) : u_(std::move(u)) {}
    // Overrides the source of uniforms that the generators call, so a test can work out a deviate
    // by hand. Past the end of the script it records a failure and returns 0.5, a value inside (0,
    // 1), so that the caller can finish. The position does not move then, and used() never exceeds
    // the length of the script.
    double GenUni() override {
        if (next_ >= u_.size()) {
            ADD_FAILURE() << "more uniforms drawn than scripted";
            return 0.5;
        }
        return u_[next_++];
    }
    // A generator that is handed a shared source must leave its state alone; any attempt to reseed
    // it shows up as a test failure.
    void Seed(GeneratorSeed) override { ADD_FAILURE() << "scripted source reseeded"; }
    // Compared with the script length by the tests, since drawing too few uniforms raises no
    // failure on its own.
    std::size_t used() const { return next_; }

private:
    std::vector<double> u_;
    std::size_t next_ = 0;
};

// Reference stream for a seed, taken from a source of its own. Seeding is explicit, so the
// provider is not called and the call counts in the tests are not disturbed.
std::vector<double> FirstUniforms(GeneratorSeed s, int n) {
    RndUniform u;
    u.Seed(s);
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(u.GenUni());
    return out;
}

// The inner block ends the life of the fixed seed before the loop, so the 20 seeds that follow
// come from the default and not from the provider.
TEST(GeneratorSeed, ProviderFixesTheDefaultAndClockSeedStaysInRange) {
    {
        FixedSeed fixed(77);
        EXPECT_EQ(MakeDefaultSeed(), 77);
    }
    for (int i = 0; i < 20; ++i) {
        const GeneratorSeed s = MakeDefaultSeed();
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 86408);
    }
}

// The sign of the seed must matter: -5 and 5 have to give different streams, which rules out
// simply taking the absolute value.
TEST(GeneratorSeed, EqualSeedsGiveEqualStreamsAndNegativeSeedsWork) {
    EXPECT_EQ(FirstUniforms(1234, 5), FirstUniforms(1234, 5));
    EXPECT_EQ(FirstUniforms(-5, 5), FirstUniforms(-5, 5));
    EXPECT_NE(FirstUniforms(-5, 5), FirstUniforms(5, 5));
    // The smallest 32-bit integer is written as -2147483647 - 1 because the literal 2147483648
    // does not fit an int. It has no positive counterpart in 32 bits, which makes it the edge case
    // for negative seeds. The bounds are strict because transforms such as the logarithm and the
    // inverse normal fail at 0 or 1.
    for (double u : FirstUniforms(-2147483647 - 1, 100)) {
        EXPECT_GT(u, 0.0);
        EXPECT_LT(u, 1.0);
    }
}

// GenNorm takes the standard deviation first and the mean second, so (1, 0) gives plain standard
// normal deviates.
TEST(GeneratorSeed, TwoNormalsSeededAlikeRepeatTheirDraws) {
    std::vector<double> a, b;
    RndNormal n1, n2;
    n1.Seed(1234);
    for (int i = 0; i < 5; ++i) a.push_back(n1.GenNorm(1, 0));
    n2.Seed(1234);
    for (int i = 0; i < 5; ++i) b.push_back(n2.GenNorm(1, 0));
    EXPECT_EQ(a, b);
}

// Generators given the same source draw from one stream in call order. The seeds 5 and 6 must have
// no effect, since reseeding the source would break the match with the stream of seed 99.
TEST(GeneratorSeed, SharedUniformIsNotReseededAndCompanionsShareIt) {
    const std::vector<double> stream = FirstUniforms(99, 6);
    auto u = std::make_shared<RndUniform>();
    u->Seed(99);
    RndNormal normal;
    normal.Seed(5, u);
    RndGamma gamma;
    gamma.Seed(6, u);
    // Compares the pointers, so a copy of the source with equal state would not pass.
    EXPECT_EQ(normal.Uniform(), u);
    EXPECT_EQ(gamma.Uniform(), u);
    EXPECT_EQ(u->GenUni(), stream[0]);
    // GenNorm takes the next two uniforms; the gamma draws on after them.
    const double expected = [&] {
        // Two uniforms make one finer one: the first supplies the leading 27 bits through the
        // truncation at 2^27 = 134217728, and the second fills in below them. GAUINV turns the
        // result into a standard normal deviate, which is then scaled by 2 and shifted by 3. The
        // stream index starts at 1 because stream[0] was taken just above.
        double v = (std::trunc(stream[1] * 134217728.0) + stream[2]) / 134217728.0;
        int32_t fault = 0;
        return lib::GAUINV(&v, &fault) * 2 + 3;
    }();
    EXPECT_DOUBLE_EQ(normal.GenNorm(2, 3), expected);
    // Getting stream[3] here proves that the normal used exactly two uniforms and that seeding the
    // gamma used none.
    EXPECT_EQ(u->GenUni(), stream[3]);
}

// Seeding is put off until the first draw. Each generator left unseeded asks the provider once, so
// the count rises by one for e, for again and for g.
TEST(GeneratorSeed, UnseededGeneratorSeedsOnceFromTheProvider) {
    FixedSeed fixed(4242);
    const std::vector<double> stream = FirstUniforms(4242, 4);
    RndExponential e;
    const double first = e.GenExp();
    // Only the draw has asked for a seed so far, as FirstUniforms was given its seed directly.
    EXPECT_EQ(fixed.calls, 1);
    RndExponential again;
    EXPECT_EQ(again.GenExp(), first);
    EXPECT_EQ(fixed.calls, 2);
    // An unseeded gamma whose first call is GenT seeds before drawing Z.
    RndGamma g;
    // GenT needs a normal deviate before its gamma part, so the seeding has to happen ahead of
    // that first draw and not on entry to the gamma code.
    const double t1 = g.GenT(4);
    RndGamma h;
    h.Seed(4242);
    // An explicit seed equal to the provider's must give the same deviate. It does not call the
    // provider, which is why the count below is 3 and not 4.
    EXPECT_EQ(h.GenT(4), t1);
    EXPECT_EQ(fixed.calls, 3);
    (void)stream;
}

// The calls use up the script in order, so moving one of them changes the uniform that the others
// receive.
TEST(RndUniform, TransformsTakeOneUniformEach) {
    auto u = std::make_shared<ScriptedUniform>(std::vector<double>{0.25, 0.5, 0.75, 0.25, 1e-300});
    // The bounds are given in reverse: 2 + (5 - 2) * 0.25 = 2.75.
    EXPECT_DOUBLE_EQ(u->GenUniAB(5, 2), 2.75);
    // The uniform 0.5 sits at the pole of the tangent. The shortened value of pi keeps the result
    // finite but near 1e15, where neighbouring doubles are much further apart than 1e-3, so the
    // tolerance in effect asks for the identical value.
    EXPECT_NEAR(u->GenCauchy(1, 2), std::tan(3.14159265358979 * 0.5) * 2 + 1, 1e-3);
    // The uniform 0.75 gives the log odds log(0.75 / 0.25) = log(3), which is then scaled by 2 and
    // shifted by 1.
    EXPECT_DOUBLE_EQ(u->GenLogistic(1, 2), std::log(3.0) * 2 + 1);
    // The uniform enters the logarithm as it is and not as 1 - u: sqrt(-log(0.25)) * 3 is about
    // 3.53, while 1 - u would give about 1.61.
    EXPECT_DOUBLE_EQ(u->GenWeibull(2, 3), std::sqrt(-std::log(0.25)) * 3);
    // Equal bounds still use up a uniform, the fifth, so the position in the stream does not
    // depend on the parameters.
    EXPECT_EQ(u->GenUniAB(4, 4), 4.0);
    EXPECT_EQ(u->used(), 5u);
}

// The script holds three pairs, one for each valid call. The failing calls must draw nothing,
// which the final count of 6 confirms.
TEST(RndNormal, WorkedValuesAndFailures) {
    auto u = std::make_shared<ScriptedUniform>(std::vector<double>{0.3, 0.6, 0.75, 0.25, 0.5, 0.5});
    RndNormal n;
    n.Seed(0, u);
    // With a standard deviation of 0 the mean comes back exactly, yet the pair 0.3 and 0.6 is
    // still spent.
    EXPECT_EQ(n.GenNorm(0, 7), 7.0);
    // (100663296 + 0.25) / 2^27 just above 0.75: z just above qnorm(0.75) = 0.6744898 (R).
    const double x = n.GenNorm(2, 10);
    // The second uniform of the pair, 0.25, lifts the combined value slightly above 0.75, so the
    // deviate must be strictly above the quartile. If the second uniform were dropped, this strict
    // comparison would be at risk.
    EXPECT_GT(x, 10 + 2 * 0.6744897501960817);
    EXPECT_NEAR(x, 11.349, 0.001);
    // The arguments are the geometric standard deviation and the geometric mean. A geometric
    // standard deviation of 1 has logarithm 0, so the result is the mean itself, up to the
    // rounding of log and exp.
    EXPECT_NEAR(n.GenLnNorm(1, 5), 5.0, 1e-12);
    // Neither a geometric standard deviation of 0 nor a negative geometric mean has a finite
    // logarithm, so both give the missing value.
    EXPECT_EQ(n.GenLnNorm(0, 5), MissingValue);
    EXPECT_EQ(n.GenLnNorm(2, -1), MissingValue);
    EXPECT_EQ(u->used(), 6u);
}

// Doubling 0.2 gives 0.4, 0.8 and 1.6. The two doublings that stay below 1 each add ln 2, and the
// excess 0.6 over 1 is below ln 2, so it is added directly and no second uniform is needed.
TEST(RndExponential, FirstUniformPointTwoGivesTheWorkedValue) {
    auto u = std::make_shared<ScriptedUniform>(std::vector<double>{0.2});
    RndExponential e;
    e.Seed(0, u);
    EXPECT_DOUBLE_EQ(e.GenExp(), 2 * 0.693147180559945 + 0.6);
}

// The empty script turns any draw into a failure, so the range check has to come before the normal
// and gamma parts of GenT.
TEST(RndGamma, DegreesOfFreedomOutsideTheRangeGiveMissingWithoutDrawing) {
    auto u = std::make_shared<ScriptedUniform>(std::vector<double>{});
    RndGamma g;
    g.Seed(0, u);
    EXPECT_EQ(g.GenT(0), MissingValue);
    EXPECT_EQ(g.GenT(-3), MissingValue);
}

// One empty script serves the three generators, so a bad or trivial argument must be settled
// before the shared stream is touched.
TEST(RndPoissonBinomialBeta, DegenerateArgumentsDrawNothing) {
    auto u = std::make_shared<ScriptedUniform>(std::vector<double>{});
    RndPoisson p;
    p.Seed(0, u);
    EXPECT_EQ(p.GenPoisson(0), 0.0);
    // The generator itself treats a negative mean like 0 and returns 0; refusing such a mean is
    // the work of the parameter check in the column fill.
    EXPECT_EQ(p.GenPoisson(-2), 0.0);
    RndBinomial b;
    b.Seed(0, u);
    // A number of trials that is not whole is an error and is not rounded.
    EXPECT_EQ(b.GenBinom(10.5, 0.3), MissingValue);
    EXPECT_EQ(b.GenBinom(10, 1.2), MissingValue);
    EXPECT_EQ(b.GenBinom(10, -0.1), MissingValue);
    EXPECT_EQ(b.GenBinom(-3, 0.5), MissingValue);
    // For p = 0, p = 1 and n = 0 the outcome is certain, so the count is returned as a constant.
    EXPECT_EQ(b.GenBinom(10, 0), 0.0);
    EXPECT_EQ(b.GenBinom(10, 1), 10.0);
    EXPECT_EQ(b.GenBinom(0, 0.4), 0.0);
    RndBeta be;
    be.Seed(0, u);
    EXPECT_EQ(be.GenBeta(0, 1), MissingValue);
    EXPECT_EQ(be.GenBeta(1, -1), MissingValue);
    EXPECT_EQ(u->used(), 0u);
}

// For p above 0.5 the generator draws with 1 - p and returns n minus the count, so from equal
// seeds a count of 60 at 0.3 pairs with 140 at 0.7. The two probabilities differ only by rounding,
// and the whole counts are compared exactly.
TEST(RndBinomial, ProbabilityAboveOneHalfMirrorsTheCount) {
    RndBinomial b;
    b.Seed(31);
    std::vector<double> high;
    for (int i = 0; i < 5; ++i) high.push_back(b.GenBinom(200, 0.7));
    RndBinomial c;
    c.Seed(31);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(200 - c.GenBinom(200, 0.3), high[i]);
}

// Exchanging the shapes must turn a draw x into 1 - x from the same uniforms. One pair has both
// shapes above 1 and the other both below 1, which covers the two algorithms. The small tolerance
// allows for the rounding in the complement.
TEST(RndBeta, SwappedShapesGiveComplementaryDraws) {
    for (const auto& [a, b] : {std::pair{3.0, 2.0}, std::pair{0.5, 0.8}}) {
        RndBeta x, y;
        x.Seed(8);
        const double first = x.GenBeta(a, b);
        y.Seed(8);
        EXPECT_NEAR(y.GenBeta(b, a), 1 - first, 1e-12) << a << " " << b;
    }
}

// ---- Golden first draws, by generator and branch ----

struct Golden {
    const char* name;
    // Makes one further draw at each call, continuing the stream of the generator it refers to.
    std::function<double()> draw;
    std::vector<double> first;
};

// The closures capture the caller's generators by reference. The caller can therefore replace a
// generator in place and the closures will use the new one, but the generators must outlive the
// returned vector.
std::vector<Golden> GoldenCases(std::shared_ptr<RndUniform>& u, RndNormal& n, RndExponential& e,
                                RndGamma& g, RndPoisson& p, RndBinomial& b, RndBeta& be) {
    // The order of the cases is tied to the rows of the expected table, which are matched by
    // position only. A case added or moved here needs the same change there.
    return {
        {"uniform", [&] { return u->GenUni(); }, {}},
        {"normal(2, 10)", [&] { return n.GenNorm(2, 10); }, {}},
        {"lognormal(2, 5)", [&] { return n.GenLnNorm(2, 5); }, {}},
        {"exponential", [&] { return e.GenExp(); }, {}},
        {"gamma GS 0.5", [&] { return g.GenGamma(0.5, 1); }, {}},
        {"gamma GD 1 scale 2", [&] { return g.GenGamma(1, 2); }, {}},
        {"gamma GD 7", [&] { return g.GenGamma(7, 1); }, {}},
        {"gamma GD 20", [&] { return g.GenGamma(20, 1); }, {}},
        {"F(4, 9)", [&] { return g.GenF(4, 9); }, {}},
        {"t(5)", [&] { return g.GenT(5); }, {}},
        {"poisson table 3.5", [&] { return p.GenPoisson(3.5); }, {}},
        {"poisson PD 10", [&] { return p.GenPoisson(10); }, {}},
        {"poisson PD 1000", [&] { return p.GenPoisson(1000); }, {}},
        {"negbin(3, 0.4)", [&] { return p.GenNegbin(3, 0.4); }, {}},
        {"geometric(0.3)", [&] { return p.GenGeom(0.3); }, {}},
        {"binomial inversion 100, 0.29", [&] { return b.GenBinom(100, 0.29); }, {}},
        {"binomial BTPE 100, 0.3", [&] { return b.GenBinom(100, 0.3); }, {}},
        {"binomial BTPE 1000, 0.45", [&] { return b.GenBinom(1000, 0.45); }, {}},
        {"beta BC 0.5, 0.5", [&] { return be.GenBeta(0.5, 0.5); }, {}},
        {"beta BB 2, 3", [&] { return be.GenBeta(2, 3); }, {}},
    };
}

TEST(RandomVariates, FirstDrawsOfEachGeneratorAndBranchAreStable) {
    // Recorded from these generators with the provider's seed 20240601 once the distribution
    // checks below passed; any change to a branch's arithmetic or draw order shows here.
    const std::vector<std::vector<double>> expected = {
        {0.40451998251955956, 0.04047772113699466, 0.45610154268797487, 0.87357296945992857,
         0.18834532459732145, 0.58566455787513405},
        {9.5166705142231773, 9.7794797663571984, 8.2319793891009141, 10.791275220515656,
         11.630857810749868, 7.8280973092540034},
        {4.2288440321540781, 4.6321050691276069, 2.7092955640209206, 6.5776201889632819,
         8.7991062967714502, 2.3554076191147169},
        {1.3112271106381832, 3.0678757986236089, 0.823698211276226, 0.1713291157502681,
         0.30762761482037604, 0.24547203327529132},
        {0.22937133481128966, 0.026985271285784186, 0.060004369675274373, 0.205782753221216,
         0.93800614362940549, 0.016219655571869315},
        {0.68743536703746311, 3.2708075305286792, 1.3294609371061281, 1.4910712162473814,
         2.0184463497975993, 1.2703591264634797},
        {5.8984738421211338, 9.7420894214933735, 7.0634384969043573, 7.3216080653418913,
         8.1054316532856259, 6.9663505819340337},
        {18.447437852482313, 24.876180814723188, 20.467333292124643, 20.90517461177518,
         22.21590063663572, 20.301829782929211},
        {0.41457555016328618, 0.85975685457386464, 1.1937344898318232, 0.69407859036436226,
         0.35531847343024331, 2.1724832268317078},
        {-0.28114939790612864, 0.21786545062319812, 0.62546814741970314, -0.42432878427220011,
         -0.82089429427582861, 0.35661006265871886},
        {3, 1, 3, 6, 2, 4},
        {9, 9, 7, 10, 11, 10},
        {992, 1036, 1006, 1009, 1018, 1005},
        {5, 2, 3, 3, 4, 3},
        {0, 2, 1, 2, 4, 4},
        {28, 21, 28, 34, 25, 30},
        {25, 30, 22, 29, 31, 24},
        {468, 443, 440, 460, 438, 448},
        {0.68424153208468241, 0.58712532662413419, 0.94890372394097167, 0.21896779725933724,
         0.064093331240706541, 0.97470228010213411},
        {0.34105464857768281, 0.37268506008867847, 0.20395086720115035, 0.50269840228817486,
         0.61589382211220267, 0.16788769476331628},
    };
    // Must exist before the first draw, because the generators below take their seed from the
    // provider.
    FixedSeed fixed(20240601);
    auto u = std::make_shared<RndUniform>();
    RndNormal n;
    RndExponential e;
    RndGamma g;
    RndPoisson p;
    RndBinomial b;
    RndBeta be;
    auto cases = GoldenCases(u, n, e, g, p, b, be);
    // Stops the test on a mismatch, since the loop indexes the expected table with the case
    // number.
    ASSERT_EQ(cases.size(), expected.size());
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // Fresh, unseeded generators: each seeds itself from the provider.
        n = RndNormal();
        e = RndExponential();
        g = RndGamma();
        p = RndPoisson();
        b = RndBinomial();
        be = RndBeta();
        // The plain uniform is reseeded where the others are replaced. The provider returns the
        // same seed each time, so the cases do not depend on the order in which they run.
        u->Seed(MakeDefaultSeed());
        // The tolerance is relative, 1e-13 of the expected value, and so it becomes 0 for an
        // expected count of 0, such as the first geometric draw, which must then match exactly.
        for (std::size_t i = 0; i < expected[c].size(); ++i)
            EXPECT_NEAR(cases[c].draw(), expected[c][i], 1e-13 * std::fabs(expected[c][i]))
                << cases[c].name << " draw " << i;
    }
}

// ---- Distribution checks: 1e5 draws, chi-square over deciles with a fixed seed ----

// R 4.2: qchisq(0.999, df) for df = 1..9.
constexpr double kChiSq999[] = {10.82757, 13.81551, 16.26624, 18.46683, 20.51501,
                                22.45774, 24.32189, 26.12448, 27.87716};

// Pearson's statistic: the squared deviations, each divided by its expected count. Observing 10100
// where 10000 are expected adds 100 * 100 / 10000 = 1. Both vectors need the same length, and no
// expected count may be 0.
double ChiSquare(const std::vector<double>& observed, const std::vector<double>& expected) {
    double x2 = 0;
    for (std::size_t i = 0; i < observed.size(); ++i)
        x2 += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    return x2;
}

struct ContinuousCase {
    const char* name;
    std::vector<double> deciles;  // R 4.2: q<dist>(seq(0.1, 0.9, 0.1), ...)
};

// One generator call with the categories its draws are sorted into. The cuts must ascend, because
// they are searched by bisection. When cdf is not empty it needs one entry for each cut.
struct DistributionCase {
    const char* name;
    // Receives the whole set of generators so that the cases share one signature; a case uses just
    // the one it needs.
    std::function<double(RndUniform&, RndNormal&, RndExponential&, RndGamma&, RndPoisson&,
                         RndBinomial&, RndBeta&)>
        draw;
    std::vector<double> cuts;  // category upper ends
    std::vector<double> cdf;   // P(X <= cut); empty: deciles
};

// Sorts the draws of each case into categories and compares the counts with those the distribution
// predicts. This catches a wrong distribution, which the recorded first draws alone cannot show.
TEST(RandomVariates, HundredThousandDrawsFollowTheirDistributions) {
    using U = RndUniform;
    using N = RndNormal;
    using E = RndExponential;
    using G = RndGamma;
    using P = RndPoisson;
    using B = RndBinomial;
    using Be = RndBeta;
// Wraps an expression in a lambda with the common signature, so a case can name its generator by
// the short parameter name. The casts to void silence warnings about the parameters the expression
// leaves unused.
#define DRAW(expr)                                   \
    [](U& u, N& n, E& e, G& g, P& p, B& b, Be& be) { \
        (void)u;                                     \
        (void)n;                                     \
        (void)e;                                     \
        (void)g;                                     \
        (void)p;                                     \
        (void)b;                                     \
        (void)be;                                    \
        return expr;                                 \
    }
    // Continuous cuts: R 4.2 q<dist>(seq(0.1, 0.9, 0.1), ...). Discrete cuts and cdf:
    // R 4.2 unique(q<dist>(seq(0.1, 0.9, 0.1), ...)) and p<dist>(cuts, ...).
    const std::vector<DistributionCase> cases = {
        {"uniform(2, 5)",
         DRAW(u.GenUniAB(5, 2)),
         {2.3, 2.6, 2.9, 3.2, 3.5, 3.8, 4.1, 4.4, 4.7},
         {}},
        {"cauchy(1, 2)",
         DRAW(u.GenCauchy(1, 2)),
         {-5.15536707435051, -1.75276384094235, -0.453085056010722, 0.350160607534187, 1,
          1.64983939246581, 2.45308505601072, 3.75276384094235, 7.15536707435051},
         {}},
        {"logistic(1, 2)",
         DRAW(u.GenLogistic(1, 2)),
         {-3.39444915467244, -1.77258872223978, -0.694595720774407, 0.189069783783671, 1,
          1.81093021621633, 2.69459572077441, 3.77258872223978, 5.39444915467244},
         {}},
        {"weibull(2, 3)",
         DRAW(u.GenWeibull(2, 3)),
         {0.973778537923504, 1.41714218123232, 1.79166807624867, 2.14416198406135, 2.49766383347309,
          2.87169228624297, 3.29177083633315, 3.80590872353856, 4.55228138815544},
         {}},
        {"normal(sd 2, mean 10)",
         DRAW(n.GenNorm(2, 10)),
         {7.4368968689108, 8.31675753285417, 8.95119897458392, 9.4933057937284, 10,
          10.5066942062716, 11.0488010254161, 11.6832424671458, 12.5631031310892},
         {}},
        {"lognormal(gsd 2, gm 5)",
         DRAW(n.GenLnNorm(2, 5)),
         {2.05676437872323, 2.79008071991422, 3.47623974160241, 4.19473883696638, 5,
          5.9598466011009, 7.19167889970557, 8.96031423806571, 12.1550140884486},
         {}},
        {"exponential",
         DRAW(e.GenExp()),
         {0.105360515657826, 0.22314355131421, 0.356674943938732, 0.510825623765991,
          0.693147180559945, 0.916290731874155, 1.20397280432594, 1.6094379124341,
          2.30258509299405},
         {}},
        {"gamma(0.5, 1)",
         DRAW(g.GenGamma(0.5, 1)),
         {0.00789538704671561, 0.0320923773336508, 0.0742359309162728, 0.137497948864228,
          0.227468211559786, 0.354163150400397, 0.537097085428793, 0.821187207574908,
          1.35277172704771},
         {}},
        {"gamma(1, 2)",
         DRAW(g.GenGamma(1, 2)),
         {0.210721031315653, 0.44628710262842, 0.713349887877465, 1.02165124753198,
          1.38629436111989, 1.83258146374831, 2.40794560865187, 3.2188758248682, 4.60517018598809},
         {}},
        {"gamma(2.5, 1)",
         DRAW(g.GenGamma(2.5, 1)),
         {0.805153993481161, 1.17126715292056, 1.49995406637995, 1.82774981157079, 2.17573009554776,
          2.56593353720091, 3.03221499207745, 3.64463806332448, 4.61817844989056},
         {}},
        {"gamma(7, 1)",
         DRAW(g.GenGamma(7, 1)),
         {3.89476680487618, 4.73366399343921, 5.41073886083346, 6.03924123941029, 6.66963707454977,
          7.34264712814334, 8.1110493066928, 9.07538528120425, 10.5320721064985},
         {}},
        {"gamma(20, 0.5)",
         DRAW(g.GenGamma(20, 0.5)),
         {7.26263073263638, 8.08623815901473, 8.71798483173774, 9.28348986977116, 9.83383621165284,
          10.4055482213967, 11.0412166631075, 11.8171344272902, 12.9512643033294},
         {}},
        {"chisq(3)",
         DRAW(g.GenChiSq(3)),
         {0.584374374155183, 1.00517401305235, 1.42365224303528, 1.86916840338872, 2.36597388437534,
          2.94616607310195, 3.66487078317032, 4.64162767608745, 6.25138863117032},
         {}},
        {"F(4, 9)",
         DRAW(g.GenF(4, 9)),
         {0.25408629100273, 0.406124667247371, 0.556428719352855, 0.719049538172598,
          0.905803854396826, 1.13317203705194, 1.43121810119073, 1.86995114674246,
          2.69268006250234},
         {}},
        {"t(5)",
         DRAW(g.GenT(5)),
         {-1.47588404882448, -0.919543780240826, -0.559429644469361, -0.267180865704145, 0,
          0.267180865704145, 0.559429644469361, 0.919543780240826, 1.47588404882448},
         {}},
        {"beta(0.5, 0.5)",
         DRAW(be.GenBeta(0.5, 0.5)),
         {0.0244717418524232, 0.0954915028125263, 0.206107373853764, 0.345491502812527, 0.5,
          0.654508497187474, 0.793892626146236, 0.904508497187474, 0.975528258147577},
         {}},
        {"beta(0.7, 3)",
         DRAW(be.GenBeta(0.7, 3)),
         {0.01153250488613, 0.0317952610940288, 0.0585762418929992, 0.0919365604247991,
          0.132812962291793, 0.183137352719168, 0.246598490227176, 0.331020872137411,
          0.458461337982135},
         {}},
        {"beta(4, 0.8)",
         DRAW(be.GenBeta(4, 0.8)),
         {0.6078821621345, 0.715582101183862, 0.785456480621479, 0.837771901830919,
          0.879509429295187, 0.913925374564398, 0.942745933189936, 0.966871307997638,
          0.986520266885964},
         {}},
        {"beta(2, 3)",
         DRAW(be.GenBeta(2, 3)),
         {0.142559316710031, 0.212317128277951, 0.272383942075105, 0.329166503378408,
          0.38572756813239, 0.444500002083767, 0.508404754872585, 0.582453574524333,
          0.679539416278182},
         {}},
        {"beta(6, 2.5)",
         DRAW(be.GenBeta(6, 2.5)),
         {0.500623458010571, 0.579662400955902, 0.635531133467005, 0.681580681132886,
          0.722621342924227, 0.761260661264859, 0.799509876835336, 0.839755291604388,
          0.8869261033877},
         {}},
        {"poisson(3.5)",
         DRAW(p.GenPoisson(3.5)),
         {1, 2, 3, 4, 5, 6},
         {0.135888225400433, 0.320847198862134, 0.536632667900785, 0.725444953309605,
          0.857613553095778, 0.934711902971046}},
        {"poisson(0.8)",
         DRAW(p.GenPoisson(0.8)),
         {0, 1, 2},
         {0.449328964117222, 0.808792135410999, 0.95257740392851}},
        {"poisson(25)",
         DRAW(p.GenPoisson(25)),
         {19, 21, 22, 24, 25, 26, 27, 29, 32},
         {0.13357483408565, 0.247298812942346, 0.317533483678941, 0.473398468556349,
          0.552921420024415, 0.629385796436016, 0.700186144965277, 0.817896084022545,
          0.928543968759941}},
        {"poisson(1000)",
         DRAW(p.GenPoisson(1000)),
         {960, 973, 983, 992, 1000, 1008, 1016, 1027, 1041},
         {0.105256720664464, 0.201450453437868, 0.302251826972412, 0.408195022106191,
          0.508409367168506, 0.607833878038237, 0.700419489786888, 0.808104564216506,
          0.904674696358401}},
        {"binomial(100, 0.2)",
         DRAW(b.GenBinom(100, 0.2)),
         {15, 17, 18, 19, 20, 21, 22, 23, 25},
         {0.128505514838797, 0.271188964887888, 0.362087083833635, 0.460161370064573,
          0.559461584873397, 0.654033218024658, 0.738932752330905, 0.810912792286201,
          0.912524615356427}},
        {"binomial(200, 0.7)",
         DRAW(b.GenBinom(200, 0.7)),
         {132, 135, 137, 138, 140, 142, 143, 145, 148},
         {0.124205110699663, 0.242094459189465, 0.346650548114405, 0.404736676172317,
          0.526652540634071, 0.646841886598736, 0.702833477077643, 0.801150383660742,
          0.906563771629477}},
        {"binomial(1000, 0.45)",
         DRAW(b.GenBinom(1000, 0.45)),
         {430, 437, 442, 446, 450, 454, 458, 463, 470},
         {0.107463797278371, 0.213557800708146, 0.31707952358726, 0.412371314957155,
          0.513098198466828, 0.612939944399734, 0.705751038387156, 0.804658078700287,
          0.903611168886689}},
        {"negbin(3, 0.4)",
         DRAW(p.GenNegbin(3, 0.4)),
         {1, 2, 3, 4, 5, 6, 7, 9},
         {0.1792, 0.31744, 0.45568, 0.580096, 0.68460544, 0.768212992, 0.8327102464,
          0.91655667712}},
        {"geometric(0.3)",
         DRAW(p.GenGeom(0.3)),
         {0, 1, 2, 3, 4, 6},
         {0.3, 0.51, 0.657, 0.7599, 0.83193, 0.9176457}},
    };
#undef DRAW
    // Large enough that the chi-square approximation holds well: a decile expects 10000 draws.
    constexpr int kDraws = 100000;
    for (const auto& c : cases) {
        RndUniform u;
        // Cases that draw straight from u start from the same stream, whatever ran before them.
        u.Seed(271828);
        RndNormal n;
        RndExponential e;
        RndGamma g;
        RndPoisson p;
        RndBinomial b;
        RndBeta be;
        n.Seed(0, std::make_shared<RndUniform>());
        e.Seed(0, std::make_shared<RndUniform>());
        g.Seed(0, std::make_shared<RndUniform>());
        p.Seed(0, std::make_shared<RndUniform>());
        b.Seed(0, std::make_shared<RndUniform>());
        be.Seed(0, std::make_shared<RndUniform>());
        // There is one category more than there are cuts, the last being the open tail above the
        // highest cut.
        std::vector<double> observed(c.cuts.size() + 1, 0.0);
        for (int i = 0; i < kDraws; ++i) {
            const double x = c.draw(u, n, e, g, p, b, be);
            // Finds the first cut that is not below x, so a draw equal to a cut counts in the
            // category that ends there, in line with P(X <= cut). For poisson(3.5) a draw of 3
            // goes to index 2 and a draw of 7 to the tail at index 6. With upper_bound the 3 would
            // land one category too high and the discrete cases would fail.
            const auto at = std::lower_bound(c.cuts.begin(), c.cuts.end(), x) - c.cuts.begin();
            observed[static_cast<std::size_t>(at)] += 1;
        }
        std::vector<double> expected;
        double below = 0;
        for (std::size_t i = 0; i < c.cuts.size(); ++i) {
            // Without a cdf the cuts are deciles, so the cumulative probability at cut i is (i +
            // 1) / 10.
            const double cum = c.cdf.empty() ? 0.1 * static_cast<double>(i + 1) : c.cdf[i];
            // The expected count is the step in cumulative probability times the number of draws.
            // For poisson(0.8) the second category expects (0.808792 - 0.449329) * 100000, about
            // 35946.
            expected.push_back((cum - below) * kDraws);
            below = cum;
        }
        // The tail takes whatever probability is left above the last cut: about 4742 draws for
        // poisson(0.8), 10000 for a decile case.
        expected.push_back((1 - below) * kDraws);
        // With no parameter estimated, the degrees of freedom are the categories less one, which
        // equals the number of cuts. The table starts at one degree of freedom, hence the index
        // less one: 9 cuts are held against 27.87716 and 3 cuts against 16.26624. A case with more
        // than 9 cuts would need a longer table.
        EXPECT_LT(ChiSquare(observed, expected), kChiSq999[c.cuts.size() - 1]) << c.name;
    }
}
}  // namespace

// conditional_logistic_regression_test.cpp: CLMAIN against R's survival::clogit and a
// brute-force sum over all case subsets.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/korvane.h"
#include "tests/numlib/reference_table.h"

namespace {

using korvane::test::kEps;

// One member of a matched set: its set number, case flag and two covariates.
struct Member {
    int set;
    int is_case;
    double x1, x2;
};

// Six matched sets of sizes 3, 4, 5, 2, 4 and 6 with 1, 2, 1, 1, 3 and 2 cases.
const std::vector<Member> kSets = {
    {1, 1, 1.2, 0}, {1, 0, 0.4, 1},  {1, 0, -0.3, 0}, {2, 1, 2.0, 1}, {2, 1, 0.5, 1},
    {2, 0, 1.1, 0}, {2, 0, -0.8, 0}, {3, 1, 0.3, 0},  {3, 0, 0.9, 0}, {3, 0, -1.2, 1},
    {3, 0, 0.0, 1}, {3, 0, 0.6, 0},  {4, 1, 1.5, 1},  {4, 0, 1.4, 0}, {5, 1, -0.2, 0},
    {5, 1, 0.7, 1}, {5, 1, 1.9, 1},  {5, 0, 0.1, 0},  {6, 0, 0.8, 1}, {6, 1, -0.5, 0},
    {6, 0, 0.2, 0}, {6, 1, 1.3, 1},  {6, 0, -1.1, 1}, {6, 0, 0.4, 0},
};

// The caller's layout: per set the cases first, then the controls, covariates centred on the
// set's cases (as the main program prepares them).
struct Problem {
    int32_t nsets = 0, p = 2, ldx = 3;  // a leading dimension above P
    std::vector<int32_t> ncase, ncont;
    std::vector<double> x;
    int32_t max_m = 0, max_n = 0;
};

Problem Prepare(const std::vector<Member>& members) {
    Problem pr;
    for (int s = 1;; ++s) {
        std::vector<Member> cases, controls;
        for (const Member& m : members)
            if (m.set == s) (m.is_case ? cases : controls).push_back(m);
        if (cases.empty() && controls.empty()) break;
        double c1 = 0, c2 = 0;
        for (const Member& m : cases) {
            c1 += m.x1 / cases.size();
            c2 += m.x2 / cases.size();
        }
        for (const auto* group : {&cases, &controls})
            for (const Member& m : *group) {
                pr.x.push_back(m.x1 - c1);
                pr.x.push_back(m.x2 - c2);
                pr.x.push_back(-999.0);  // padding row beyond P
            }
        pr.ncase.push_back(static_cast<int32_t>(cases.size()));
        pr.ncont.push_back(static_cast<int32_t>(controls.size()));
        pr.max_m = std::max<int32_t>(pr.max_m, static_cast<int32_t>(cases.size()));
        pr.max_n =
            std::max<int32_t>(pr.max_n, static_cast<int32_t>(cases.size() + controls.size()));
        ++pr.nsets;
    }
    return pr;
}

struct Result {
    double logl = 0;
    std::vector<double> beta, u, cov;
    int32_t iter = -1, ifault = 0;
};

Result Clmain(const Problem& pr, std::vector<double> beta, int32_t maxit, double tol,
              int32_t ifault_in = 0) {
    Result r;
    r.beta = std::move(beta);
    r.u.assign(pr.p, 0);
    r.cov.assign(pr.p * (pr.p + 1) / 2, 0);
    r.ifault = ifault_in;
    const int32_t levels = pr.max_m + 1;
    std::vector<double> wb(levels), wd1(pr.p * levels), wd2(pr.p * (pr.p + 1) / 2 * levels),
        we(pr.max_n);
    CLMAIN(&pr.nsets, pr.ncase.data(), pr.ncont.data(), &pr.p, pr.x.data(), &pr.ldx, &r.logl,
           r.beta.data(), r.u.data(), r.cov.data(), wb.data(), wd1.data(), wd2.data(), we.data(),
           &maxit, &tol, &r.iter, &r.ifault);
    return r;
}

// Log-likelihood, score and information at beta by summing over every m-subset of each set.
struct BruteForce {
    double logl = 0;
    double u[2] = {0, 0};
    double info[3] = {0, 0, 0};  // packed (1,1), (1,2), (2,2)
};

BruteForce Enumerate(const Problem& pr, const double beta[2]) {
    BruteForce bf;
    int32_t col = 0;
    for (int32_t s = 0; s < pr.nsets; ++s) {
        const int32_t m = pr.ncase[s], n = m + pr.ncont[s];
        double sum = 0, s1[2] = {0, 0}, s2[3] = {0, 0, 0};
        for (uint32_t mask = 0; mask < (1u << n); ++mask) {
            if (__builtin_popcount(mask) != m) continue;
            double z[2] = {0, 0};
            for (int32_t i = 0; i < n; ++i)
                if (mask & (1u << i))
                    for (int a = 0; a < 2; ++a) z[a] += pr.x[(col + i) * pr.ldx + a];
            const double e = std::exp(beta[0] * z[0] + beta[1] * z[1]);
            sum += e;
            s1[0] += e * z[0];
            s1[1] += e * z[1];
            s2[0] += e * z[0] * z[0];
            s2[1] += e * z[0] * z[1];
            s2[2] += e * z[1] * z[1];
        }
        col += n;
        bf.logl -= std::log(sum);
        bf.u[0] -= s1[0] / sum;
        bf.u[1] -= s1[1] / sum;
        bf.info[0] += s2[0] / sum - s1[0] * s1[0] / (sum * sum);
        bf.info[1] += s2[1] / sum - s1[0] * s1[1] / (sum * sum);
        bf.info[2] += s2[2] / sum - s1[1] * s1[1] / (sum * sum);
    }
    return bf;
}

TEST(Clmain, FitAgreesWithRClogitExact) {
    // R 4.2, survival 3.5.3: clogit(case ~ x1 + x2 + strata(set), method = "exact",
    //   control = coxph.control(eps = 1e-14, iter.max = 50, toler.chol = 1e-15)) on kSets:
    //   coef, loglik and var.
    const double coef[] = {0.92162259308870709, 0.58833174875255034};
    const double loglik_null = -9.2873014131123117;  // also -ln(3 * 6 * 5 * 2 * 4 * 15)
    const double loglik = -7.7052174834054341;
    const double var[] = {0.48813601100817267, -0.030190044970352808, 0.70631621452463844};
    const Problem pr = Prepare(kSets);
    const Result first = Clmain(pr, {0, 0}, 0, 0);
    korvane::test::ExpectWithinEps(first.logl, loglik_null, 8, "log-likelihood at 0");
    korvane::test::ExpectWithinEps(first.logl, -std::log(10800.0), 8, "sum of -ln C(N, m)");

    const Result r = Clmain(pr, {0, 0}, 25, 1e-13);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_GT(r.iter, 2);
    EXPECT_LT(r.iter, 25);
    // Both fits are iterated to full convergence; measured within 20 eps.
    for (int a = 0; a < 2; ++a)
        korvane::test::ExpectWithinEps(r.beta[a], coef[a], 64, "coefficient");
    korvane::test::ExpectWithinEps(r.logl, loglik, 64, "log-likelihood");
    for (int k = 0; k < 3; ++k) korvane::test::ExpectWithinEps(r.cov[k], var[k], 64, "covariance");
}

TEST(Clmain, OnePassAtFixedCoefficientsMatchesEnumerationAndR) {
    const Problem pr = Prepare(kSets);
    const double beta[2] = {0.5, -0.25};
    const Result r = Clmain(pr, {beta[0], beta[1]}, 0, 1e-9, 0);
    EXPECT_EQ(r.ifault, 0);
    EXPECT_EQ(r.iter, 1);
    EXPECT_EQ(r.beta[0], beta[0]);
    EXPECT_EQ(r.beta[1], beta[1]);
    const BruteForce bf = Enumerate(pr, beta);
    korvane::test::ExpectWithinEps(r.logl, bf.logl, 16, "log-likelihood");
    // R 4.2, survival 3.5.3: the same model with init = c(0.5, -0.25), iter.max = 0.
    korvane::test::ExpectWithinEps(r.logl, -8.5262144152669279, 16, "R log-likelihood");
    for (int a = 0; a < 2; ++a) EXPECT_NEAR(r.u[a], bf.u[a], 64 * kEps) << a;
    // COV is the inverse of the information.
    const double det = bf.info[0] * bf.info[2] - bf.info[1] * bf.info[1];
    const double inverse[3] = {bf.info[2] / det, -bf.info[1] / det, bf.info[0] / det};
    for (int k = 0; k < 3; ++k)
        korvane::test::ExpectWithinEps(r.cov[k], inverse[k], 64, "inverse information");
    const double r_var[3] = {0.32988203124502757, -0.11983302875058251, 0.69229680551653994};
    for (int k = 0; k < 3; ++k)
        korvane::test::ExpectWithinEps(r.cov[k], r_var[k], 64, "R variance");
}

TEST(Clmain, IterationLimitsAndFaultCodes) {
    const Problem pr = Prepare(kSets);
    // One step: the coefficients move and the fit is reported as not converged.
    const Result one = Clmain(pr, {0, 0}, 1, 1e-9);
    EXPECT_EQ(one.ifault, 6);
    EXPECT_EQ(one.iter, 1);
    EXPECT_NE(one.beta[0], 0.0);
    // Too few passes for the tolerance.
    const Result few = Clmain(pr, {0, 0}, 2, 1e-15);
    EXPECT_EQ(few.ifault, 6);
    EXPECT_EQ(few.iter, 2);
    // A successful fit leaves the caller's IFAULT alone.
    const Result kept = Clmain(pr, {0, 0}, 0, 0, 42);
    EXPECT_EQ(kept.ifault, 42);
    // Weights that would overflow.
    const Result huge = Clmain(pr, {1e6, 0}, 5, 1e-9);
    EXPECT_EQ(huge.ifault, 4);
    // A covariate constant within every set is zero after centring: singular information.
    std::vector<Member> constant = kSets;
    for (Member& m : constant) m.x2 = m.set;
    const Result singular = Clmain(Prepare(constant), {0, 0}, 5, 1e-9);
    EXPECT_EQ(singular.ifault, 5);
}

TEST(Clmain, SetsWithoutCasesOrControlsContributeNothing) {
    std::vector<Member> members = kSets;
    // Set 7 has only controls, set 8 only cases; their columns sit between the real sets.
    std::vector<Member> extra = {{7, 0, 5.0, 1}, {7, 0, -4.0, 0}, {8, 1, 3.0, 1}};
    std::vector<Member> with_empty;
    for (const Member& m : members) {
        if (m.set == 4) {
            for (Member e : extra) {
                e.set = e.set == 7 ? 4 : 5;
                with_empty.push_back(e);
            }
        }
        Member shifted = m;
        if (m.set >= 4) shifted.set += 2;
        with_empty.push_back(shifted);
    }
    const Problem plain = Prepare(kSets);
    const Problem padded = Prepare(with_empty);
    ASSERT_EQ(padded.nsets, plain.nsets + 2);
    const Result a = Clmain(plain, {0.3, 0.2}, 0, 0);
    const Result b = Clmain(padded, {0.3, 0.2}, 0, 0);
    EXPECT_EQ(a.logl, b.logl);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.cov, b.cov);
}

}  // namespace

// distribution_computation.cpp: forward and inverse calculations of the ten distributions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/distribution_computation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "numeric/numlib_routines.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"

namespace korvane::calculator {

namespace rt = platform::runtime;
namespace lib = numeric::lib;
using rt::MissingValue;

namespace {

// Computes tail probabilities of ten distributions from the text of the input boxes, and the
// statistic that belongs to a given probability, writing results back as text and returning one
// report line. ComputeTailProbabilities and ComputeInverse check the boxes, then call the row's
// function in DistributionTable, whose order is the index used throughout. Inverses receive both
// tails as a TailPair, so that the smaller can be used with its digits intact. MissingValue or a
// nonzero fault from a numeric routine ends as the text "error" in a result box, and an empty
// returned line means that no calculation was run.
const QString kError = QStringLiteral("error");

// On the calculation paths the boxes read through Num and Whole have already passed StateOf, so
// they hold numbers by then.
double Num(const QString& text) { return rt::ParseNumberInput(text); }
int32_t Whole(const QString& text) { return rt::ParseLongInput(text); }
QString Trim(const QString& text) { return text.trimmed(); }
QString General(double x) { return rt::FormatGeneral(x); }
QString PT(double p) { return ProbabilityText(p); }
// The rank forwards use the text as their flag: they write it into eddf2 when the coefficient is
// refused and test it before asking for a tail.
bool IsError(const QString& text) { return rt::TextEquals(text.trimmed(), kError); }
// A whole number from a double, 0 when it does not fit (the products of the rank statistics
// overflow 32 bits beyond the window's range).
int32_t RoundWhole(double x) { return rt::CLng(x).value_or(0); }

// Twice the smaller tail as computed: doubling its rounded text would double the rounding
// too (a tail shown as 9E-15 is 9.49E-15, twice it 1.898E-14).
QString TwoSidedFromTails(double upper, double lower) { return PT(2.0 * std::min(upper, lower)); }

// ---- Forward calculations ------------------------------------------------------------------

void NormalForward(DistributionFields& f, QString& line) {
    // The library routines take arguments by address, hence the local copies here and below. For z
    // = 1.96 the fields become about 0.025 upper, 0.975 lower and 0.05 two sided.
    double z = Num(f.edpdf);
    double minusZ = -z;
    const double lower = lib::ALNORM(&z);
    // The upper tail by symmetry keeps its digits where 1 - lower would be 0.
    const double upper = lib::ALNORM(&minusZ);
    f.edup = PT(upper);
    f.edlp = PT(lower);
    f.ed2p = TwoSidedFromTails(upper, lower);
    line = QStringLiteral("P(z ") + xval15(z) + QStringLiteral(") = ") + f.edup +
           QStringLiteral(" upper,  ") + f.edlp + QStringLiteral(" lower,  ") + f.ed2p +
           QStringLiteral(" two sided");
}

// Either tail failing puts the error into all three boxes, so a valid figure never stands beside a
// failed one.
void StudentForward(DistributionFields& f, QString& line) {
    const double t = Num(f.edpdf), df = Num(f.eddf);
    const double upper = numeric::TTailP(t, df);
    // The lower tail as the upper tail of -t: 1 - upper would lose a small lower tail.
    const double lower = t == MissingValue ? MissingValue : numeric::TTailP(-t, df);
    if (upper == MissingValue || lower == MissingValue) {
        f.edup = f.edlp = f.ed2p = kError;
    } else {
        f.edup = PT(upper);
        f.edlp = PT(lower);
        f.ed2p = TwoSidedFromTails(upper, lower);
    }
    // The line is built from the boxes and not from the numbers, so a refusal reads as "error" in
    // the report too.
    line = QStringLiteral("P(t ") + Trim(f.edpdf) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(") = ") + Trim(f.edup) + QStringLiteral(" upper,  ") + Trim(f.edlp) +
           QStringLiteral(" lower,  ") + Trim(f.ed2p) + QStringLiteral(" two sided");
}

// Gives the upper tail only. No separate test is needed for a failure, because PT turns
// MissingValue into the error text.
void FForward(DistributionFields& f, QString& line) {
    f.edup = PT(numeric::FTailP(Num(f.edpdf), Num(f.eddf), Num(f.eddf2)));
    line = QStringLiteral("P(F ") + Trim(f.edpdf) + QStringLiteral(", dfn ") + Trim(f.eddf) +
           QStringLiteral(", dfd ") + Trim(f.eddf2) + QStringLiteral(") = ") + Trim(f.edup) +
           QStringLiteral(" upper");
}

// Upper tail only, as for F; ChiSquareInverse is its counterpart and also works from the upper
// tail.
void ChiSquareForward(DistributionFields& f, QString& line) {
    f.edup = PT(numeric::ChiSquareTailP(Num(f.edpdf), Num(f.eddf)));
    line = QStringLiteral("P(chi-sq ") + Trim(f.edpdf) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(") = ") + Trim(f.edup) + QStringLiteral(" upper tail");
}

// The number of samples comes from eddf2 and the degrees of freedom from eddf, but PROBSR wants
// the samples first. The upper tail is 1 minus the lower one, so a small upper tail has only the
// digits that subtraction leaves.
void RangeForward(DistributionFields& f, QString& line) {
    double q = Num(f.edpdf), k = Num(f.eddf2), df = Num(f.eddf);
    const double lower = lib::PROBSR(&q, &k, &df);
    if (lower == MissingValue) {
        f.edup = f.edlp = kError;
    } else {
        f.edlp = report::FormatStat(lower, 7);
        f.edup = report::FormatStat(1.0 - lower, 7);
    }
    line = QStringLiteral("P(Q ") + Trim(f.edpdf) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(", samples ") + Trim(f.eddf2) + QStringLiteral(") = ") + Trim(f.edup) +
           QStringLiteral(" upper,  ") + Trim(f.edlp) + QStringLiteral(" lower");
}

// The three boxes change meaning here: edlp holds P(= r), edup P(>= r) and ed2p P(<= r). For 10
// trials, p 0.5 and r 3 they are 0.1171875, 0.9453125 and 0.171875; the two tails overlap in P(=
// r) and add up to more than 1.
void BinomialForward(DistributionFields& f, QString& line) {
    double p = Num(f.edpdf);
    int32_t n = Whole(f.eddf), r = Whole(f.eddf2);
    if (p < 0 || p > 1 || n < 1 || n < r) {
        f.edlp = f.edup = f.ed2p = kError;
    } else {
        const QString head = QStringLiteral("Probability of observing ");
        const QString rText = General(r) + QStringLiteral(" successes");
        // The labels are rewritten only once the input has passed the range test; a refused input
        // leaves them as they were.
        f.lblp = head + u'=' + rText;
        f.lbup = head + QStringLiteral(">=") + rText;
        f.lb2p = head + QStringLiteral("<=") + rText;
        double peq = 0, ple = 0, pge = 0;
        int32_t fault = 0;
        lib::BINO(&n, &p, &r, &peq, &ple, &pge, &fault);
        if (fault != 0) {
            f.edlp = f.edup = f.ed2p = kError;
        } else {
            f.edlp = PT(peq);
            f.edup = PT(pge);
            f.ed2p = PT(ple);
        }
    }
    const QString successes = Trim(f.eddf2);
    line = QStringLiteral("P(binomial p ") + Trim(f.edpdf) + QStringLiteral(", ") + Trim(f.eddf) +
           QStringLiteral(" trials) = ") + Trim(f.edlp) + QStringLiteral(" [") + successes +
           QStringLiteral(" successes], ") + Trim(f.edup) + QStringLiteral(" [>=") + successes +
           QStringLiteral(" successes], ") + Trim(f.ed2p) + QStringLiteral(" [<=") + successes +
           QStringLiteral(" successes]");
}

// The three labels name the count n the probabilities belong to.
void PoissonLabels(DistributionFields& f, int32_t n) {
    // Shared by the forward calculation and both inverses, so that the captions name the count
    // that was really used, including one found by the search.
    const QString head = QStringLiteral("Probability of ") + General(n);
    f.lblp = head + QStringLiteral(" events");
    f.lbup = head + QStringLiteral(" or more events");
    f.lb2p = head + QStringLiteral(" or fewer events");
}

// The count is in eddf and the mean in eddf2; the value box plays no part. As in the binomial case
// the boxes hold =, >= and <=: mean 2 and n 3 give about 0.1804, 0.3233 and 0.8571.
void PoissonForward(DistributionFields& f, QString& line) {
    int32_t n = Whole(f.eddf);
    double mean = Num(f.eddf2);
    if (n < 0 || mean < 0) {
        f.edlp = f.edup = f.ed2p = kError;
    } else {
        PoissonLabels(f, n);
        double pge = 0, ple = 0, peq = 0;
        int32_t fault = 0;  // POISSON never clears it
        lib::POISSON(&mean, &n, &pge, &ple, &peq, &fault);
        if (fault != 0) {
            f.edlp = f.edup = f.ed2p = kError;
        } else {
            f.edlp = PT(peq);
            f.edup = PT(pge);
            f.ed2p = PT(ple);
        }
    }
    line = QStringLiteral("P(Poisson n ") + Trim(f.eddf) + QStringLiteral(", \u00b5 ") +
           Trim(f.eddf2) + QStringLiteral(") = ") + Trim(f.edlp) +
           QStringLiteral(" for n events,  ") + Trim(f.edup) +
           QStringLiteral(" for n or more events,  ") + Trim(f.ed2p) +
           QStringLiteral(" for n or fewer events");
}

// Accepts tau or S. A filled tau box wins and S is derived from it; with tau empty, S is read and
// tau derived. For n = 5 there are 10 pairs, so tau 0.6 gives S = 6 and S = 6 gives tau 0.6.
void KendallForward(DistributionFields& f, QString& line) {
    const int32_t n = Whole(f.eddf);
    const double pairs = (double(n) - 1.0) * double(n) / 2.0;
    int32_t S = 0;
    if (!f.edpdf.trimmed().isEmpty()) {
        const double tau = Num(f.edpdf);
        if (tau > 1 || n < 1) {
            f.eddf2 = kError;
        } else {
            S = AttainableKendallScore(tau, n);
            f.eddf2 = General(S);
        }
    } else {
        S = Whole(f.eddf2);
        // A sample of 1 has no pairs, so tau is shown as 0 and the division is avoided.
        f.edpdf = pairs != 0 ? xval15(S / pairs) : xval15(0);
    }
    if (IsError(f.eddf2) || n < 1) {
        f.edup = kError;
    } else {
        int32_t fault = 0;
        const double P = numeric::KendallTailP(S, n, fault);
        f.edup = fault != 0 ? kError : PT(P);
    }
    line = QStringLiteral("P(Kendall's T ") + General(S) + QStringLiteral(", n ") + General(n) +
           QStringLiteral(") = ") + Trim(f.edup) + QStringLiteral(" upper tail");
}

// Accepts rho or T, with a filled rho box winning. T = (1 - rho) * span, where span is (n^3 - n) /
// 6: for n = 5 it is 20, so rho 1 gives T = 0, rho 0.5 gives 10 and rho -1 gives 40. T falls as
// rho rises, which is why the upper tail of rho is the lower tail of T.
void SpearmanForward(DistributionFields& f, QString& line) {
    int32_t n = Whole(f.eddf);
    const double span = double(n) * (double(n) * double(n) - 1.0) / 6.0;
    int32_t T = 0;
    if (!f.edpdf.trimmed().isEmpty()) {
        const double rho = Num(f.edpdf);
        // A rho above 1 would make T negative, and a sample of 1 has no span to scale by, so both
        // are refused before T is formed.
        if (rho <= 1 && n > 1) {
            T = RoundWhole((1.0 - rho) * span);
            f.eddf2 = General(T);
        } else {
            f.eddf2 = kError;
        }
    } else {
        T = RoundWhole(Num(f.eddf2));
        // span is 0 for n of 0 or 1; the rho box then stays empty and nothing is divided by it.
        if (span != 0) f.edpdf = xval15(1.0 - T / span);
    }
    if (IsError(f.eddf2) || n < 2) {
        f.edup = kError;
    } else {
        // PRHO gives P(S >= T); the upper tail of rho is P(S <= T) = 1 - P(S >= T + 1).
        int32_t above = T + 1;
        int32_t fault = 0;
        const double p = lib::PRHO(&n, &above, &fault);
        f.edup = fault != 0 || p == MissingValue ? kError : PT(1.0 - p);
    }
    line = QStringLiteral("P(Hotelling T ") + General(T) + QStringLiteral(", n ") + General(n) +
           QStringLiteral(") = ") + Trim(f.edup) + QStringLiteral(" upper tail");
}

// PNCT returns the lower tail P(t' <= t); the upper one is its complement and keeps only the
// digits the subtraction leaves. The degrees of freedom are read as a whole number.
void NoncentralForward(DistributionFields& f, QString& line) {
    double t = Num(f.edpdf), delta = Num(f.eddf2);
    int32_t df = Whole(f.eddf);
    int32_t fault = 0;
    const double lower = lib::PNCT(&t, &df, &delta, &fault);
    if (fault != 0 || lower == MissingValue) {
        f.edup = f.edlp = kError;
    } else {
        f.edlp = PT(lower);
        f.edup = PT(1.0 - lower);
    }
    line = QStringLiteral("P(non-central t < ") + Trim(f.edpdf) + QStringLiteral(", df ") +
           Trim(f.eddf) + QStringLiteral(", delta ") + Trim(f.eddf2) + QStringLiteral(") = ") +
           Trim(f.edup) + QStringLiteral(" upper,  ") + Trim(f.edlp) + QStringLiteral(" lower");
}

// ---- Inverse calculations ------------------------------------------------------------------

void NormalInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                   const InverseServices&) {
    // GAUINV takes a lower tail, so for a small upper tail its answer is negated: upper 0.025
    // gives -(-1.96) = 1.96, while upper 0.975 takes the other branch with lower 0.025 and gives
    // -1.96.
    int32_t fault = 0;
    double z = 0;
    // The smaller tail goes to the quantile: 1 minus it would lose its digits.
    if (tails.upper < tails.lower) {
        double upper = tails.upper;
        z = -lib::GAUINV(&upper, &fault);
    } else {
        double lower = tails.lower;
        z = lib::GAUINV(&lower, &fault);
    }
    f.edpdf = fault != 0 ? kError : xval15(z);
    line = QStringLiteral("z(upper P ") + PT(tails.upper) + QStringLiteral(") = ") + Trim(f.edpdf);
}

// TFROMP takes an upper tail. With 10 degrees of freedom an upper tail of 0.025 gives about 2.228,
// and an upper tail of 0.975 goes in as its lower tail 0.025 and comes back negated as -2.228.
void StudentInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                    const InverseServices&) {
    double df = Num(f.eddf);
    double t = 0;
    if (tails.upper <= tails.lower) {
        double upper = tails.upper;
        t = lib::TFROMP(&upper, &df);
    } else {
        // By symmetry, from the small lower tail itself.
        double lower = tails.lower;
        t = lib::TFROMP(&lower, &df);
        // The sentinel must keep its sign, or it would turn into an ordinary-looking negative
        // number.
        if (t != MissingValue) t = -t;
    }
    f.edpdf = xval15(t);
    line = QStringLiteral("t(upper P ") + PT(tails.upper) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(") = ") + Trim(f.edpdf);
}

// FFROMP wants the denominator degrees of freedom first, the reverse of the order of the boxes;
// exchanging them would give the quantile of another F distribution.
void FInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
              const InverseServices&) {
    double P = tails.upper;
    double dfd = Num(f.eddf2), dfn = Num(f.eddf);
    f.edpdf = xval15(lib::FFROMP(&dfd, &dfn, &P));
    line = QStringLiteral("F(upper P ") + PT(P) + QStringLiteral(", dfn ") + Trim(f.eddf) +
           QStringLiteral(", dfd ") + Trim(f.eddf2) + QStringLiteral(") = ") + Trim(f.edpdf);
}

// Uses ChiSquareUpperQuantile below, which works from the upper tail directly. P 0.05 with 1
// degree of freedom gives about 3.841.
void ChiSquareInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                      const InverseServices&) {
    const double P = tails.upper;
    int32_t fault = 0;
    const double x = ChiSquareUpperQuantile(P, Num(f.eddf), fault);
    f.edpdf = fault != 0 ? kError : xval15(x);
    line = QStringLiteral("chi-sq(upper P ") + PT(P) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(") = ") + Trim(f.edpdf);
}

// QUANTSR works from the lower tail, so tails.lower is passed while the line reports the upper
// one. An infinite or NaN quantile is refused along with the sentinel.
void RangeInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                  const InverseServices&) {
    const double P = tails.upper;
    double lower = tails.lower, k = Num(f.eddf2), df = Num(f.eddf);
    const double q = lib::QUANTSR(&lower, &k, &df);
    f.edpdf = q == MissingValue || !std::isfinite(q) ? kError : report::FormatStat(q, 7);
    line = QStringLiteral("Q(upper P ") + report::FormatStat(P, 7) + QStringLiteral(", df ") +
           Trim(f.eddf) + QStringLiteral(", samples ") + Trim(f.eddf2) + QStringLiteral(") = ") +
           Trim(f.edpdf);
}

// Finds the mean for which the count in eddf has the probability P in the box named by field. P is
// read from tails.upper whichever box that is.
void PoissonInverse(DistributionFields& f, const TailPair& tails, ProbabilityField field,
                    QString& line, const InverseServices& services) {
    double P = tails.upper;
    int32_t n = RoundWhole(Num(f.eddf));
    int32_t fault = 0;
    double mean = 0, peq = 0, pge = 0, ple = 0;
    // A long search needs consent: a missing callback counts as a refusal, and the nonzero fault
    // then skips the search and fills the result boxes with the error.
    if (n > 100000 && !(services.confirmLongPoissonSearch && services.confirmLongPoissonSearch()))
        fault = 4;
    if (fault == 0) {
        // The field goes to the library as its integer value, so the numbering of ProbabilityField
        // has to match the codes POISSONI expects.
        int32_t tail = int32_t(field);
        lib::POISSONI(&tail, &P, &mean, &peq, &pge, &ple, &n, &fault);
    }
    if (fault != 0) {
        f.edlp = f.edup = f.ed2p = f.eddf2 = kError;
    } else {
        // All three probabilities are rewritten for the mean that was found, including the box the
        // user typed in.
        f.edlp = PT(peq);
        f.edup = PT(pge);
        f.ed2p = PT(ple);
        f.eddf2 = report::FormatStat(mean, 15);
        PoissonLabels(f, n);
    }
    line = QStringLiteral("Poisson mean(P of ") + Trim(f.eddf) + QStringLiteral(" events ") +
           PT(ProbabilityInput(f.edlp)) + QStringLiteral(", fewer ") +
           PT(ProbabilityInput(f.ed2p)) + QStringLiteral(", more ") + PT(ProbabilityInput(f.edup)) +
           QStringLiteral(") = ") + Trim(f.eddf2);
}

// The count for a given mean: the smallest n with P(X <= n) >= P (the "or fewer" field) or
// with P(X >= n) <= P (the "or more" field); both hold for every n beyond it.
void PoissonCountInverse(DistributionFields& f, double P, ProbabilityField field, QString& line) {
    const double mean = Num(f.eddf2);
    // For the Poisson row the two-sided box holds the "or fewer" probability; any other field is
    // searched as "or more".
    const bool fewer = field == ProbabilityField::TwoSided;
    double peq = 0, pge = 0, ple = 0;
    // Leaves peq, pge and ple holding the probabilities of the count tried last, which the code
    // after the search depends on.
    auto at = [&](int32_t n) {
        int32_t count = n, fault = 0;
        double m = mean;
        lib::POISSON(&m, &count, &pge, &ple, &peq, &fault);
        return fault == 0;
    };
    // A fault counts as not reached, so that the search ends in a refusal.
    auto reached = [&](int32_t n) { return at(n) && (fewer ? ple >= P : pge <= P); };
    int32_t found = -1;
    // P of 0 or 1 and a mean of 0 or less are not searched; found stays -1 and the result boxes
    // show the error.
    if (mean > 0 && P > 0 && P < 1) {
        // Starting lo at -1 lets 0 be an answer. For mean 2, "or fewer" and P 0.9, hi runs 1, 2, 4
        // with P(X <= 4) about 0.947; then mid 3 gives 0.857, which falls short, and 4 is the
        // result.
        int32_t lo = -1, hi = 1;  // reached(lo) is false, hi is tried
        // hi doubles from 1 and stops at 2^30, so it cannot overflow 32 bits. lo follows one step
        // behind and keeps the bracket: not reached at lo, reached at hi.
        while (!reached(hi) && hi < (int32_t(1) << 30)) {
            lo = hi;
            hi *= 2;
        }
        if (reached(hi)) {
            while (hi - lo > 1) {
                const int32_t mid = lo + (hi - lo) / 2;
                if (reached(mid))
                    hi = mid;
                else
                    lo = mid;
            }
            // The bisection may have tried a lower count last, so the probabilities are computed
            // once more for the count that is kept.
            if (at(hi)) found = hi;
        }
    }
    if (found < 0) {
        f.eddf = f.edlp = f.edup = f.ed2p = kError;
    } else {
        f.eddf = General(found);
        PoissonLabels(f, found);
        // The typed probability is replaced by the one the count attains, in the example above
        // 0.947 in place of 0.9; the line still states the requested P.
        f.edlp = PT(peq);
        f.edup = PT(pge);
        f.ed2p = PT(ple);
    }
    line = QStringLiteral("Poisson events(\u00b5 ") + Trim(f.eddf2) + QStringLiteral(", P of n ") +
           (fewer ? QStringLiteral("or fewer") : QStringLiteral("or more")) +
           QStringLiteral(" events ") + PT(P) + QStringLiteral(") = ") + Trim(f.eddf);
}

// Kendall's and Spearman's inverses: the critical statistic of n samples for an upper tail P,
// with the tail it achieves.
void RankCriticalInverse(DistributionFields& f, double P, QString& line,
                         double (*critical)(double, double&, int32_t&, int32_t, int32_t&),
                         const QString& name) {
    double achieved = 0;
    int32_t statistic = 0, fault = 0;
    // The function passed in returns the coefficient and fills in the achieved tail, the
    // whole-number statistic and the fault, which is what lets the two rank distributions share
    // this code.
    const double coefficient = critical(P, achieved, statistic, Whole(f.eddf), fault);
    if (fault != 0) {
        f.edup = kError;
    } else {
        f.eddf2 = General(statistic);
        f.edpdf = xval15(coefficient);
        // A rank statistic takes separate values only, so the tail achieved is usually not the one
        // requested; the box shows the achieved tail while the line quotes the requested P.
        f.edup = PT(achieved);
    }
    line = name + QStringLiteral(" (upper tail P ") + PT(P) + QStringLiteral(", n ") +
           Trim(f.eddf) + QStringLiteral(") = ") + Trim(f.edup);
}

// The critical-value search leaves the largest score whose tail is still at least alpha: the
// first one outside the tail unless its tail is alpha itself. The critical S is the next score
// the statistic takes (S moves in steps of 2), shown with its own tail P(S' >= S); beyond the
// largest score no score is in the tail.
double KendallCriticalScore(double alpha, double& P, int32_t& S, int32_t n, int32_t& fault) {
    numeric::KendallCriticalTau(alpha, P, S, n, fault);
    if (fault != 0) return 0.0;
    // Tails within 1E-14 of alpha count as equal and need no step. For n = 4 and alpha 0.05 the
    // search leaves S = 4 with tail 4/24; S then becomes 6 with tail 1/24, and tau is 6 / 6 = 1.
    if (!(std::fabs(P - alpha) < 1E-14)) {
        S += 2;
        P = numeric::KendallTailP(S, n, fault);
        if (fault != 0) return 0.0;
    }
    // n becomes a double before the multiplication, so that n * (n - 1) cannot overflow 32 bits
    // for large samples.
    return static_cast<double>(S) / (static_cast<double>(n) * (n - 1) / 2.0);
}

void KendallInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                    const InverseServices&) {
    RankCriticalInverse(f, tails.upper, line, KendallCriticalScore, QStringLiteral("Kendall's T"));
}

// The critical-value search stops at the smallest sum D whose strict tail P(S < D) is within
// alpha, while the forward calculation gives a sum its own tail, P(S' <= T). S is always even,
// so the sum that tail belongs to is the largest even one below D: the critical T, with its rho
// and that same tail, as the forward calculation shows them for T.
double SpearmanCriticalSum(double alpha, double& P, int32_t& T, int32_t n, int32_t& fault) {
    int32_t D = 0;
    numeric::SpearmanCriticalRho(alpha, P, D, n, fault);
    if (fault != 0) return 0.0;
    // Both parities lead to the largest even sum below D: 8 gives 6 and 7 gives 6. With n = 4,
    // where the divisor below is 10, T = 6 gives a rho of 0.4.
    T = D % 2 != 0 ? D - 1 : D - 2;
    const double dn = n;
    return 1.0 - static_cast<double>(T) / (dn * (dn * dn - 1.0) / 6.0);
}

void SpearmanInverse(DistributionFields& f, const TailPair& tails, ProbabilityField, QString& line,
                     const InverseServices&) {
    RankCriticalInverse(f, tails.upper, line, SpearmanCriticalSum, QStringLiteral("Hotelling T"));
}

// TNCT works from a lower tail, so the smaller of the two tails is chosen and, for the upper one,
// the signs of delta and of the result are turned.
void NoncentralInverse(DistributionFields& f, const TailPair& tails, ProbabilityField,
                       QString& line, const InverseServices&) {
    double P = tails.upper;
    int32_t df = Whole(f.eddf), fault = 0;
    double delta = Num(f.eddf2);
    double t = 0;
    if (P < tails.lower) {
        // P(T'(delta) > t) = P(T'(-delta) < -t): a small upper tail is a small lower one.
        double minusDelta = -delta;
        t = -lib::TNCT(&P, &df, &minusDelta, &fault);
    } else {
        double lower = tails.lower;
        t = lib::TNCT(&lower, &df, &delta, &fault);
    }
    // The first branch may have negated the sentinel, so its magnitude is compared.
    f.edpdf = fault != 0 || std::fabs(t) == MissingValue ? kError : xval15(t);
    line = QStringLiteral("non-central t(P ") + PT(P) + QStringLiteral(", df ") + Trim(f.eddf) +
           QStringLiteral(", delta ") + Trim(f.eddf2) + QStringLiteral(") = ") + Trim(f.edpdf);
}

// ---- The upper incomplete gamma ratio, for the chi-square quantile ---------------------------

// ln Q(a, x), Q the upper incomplete gamma ratio; NaN when it cannot be had.
double LogUpperGamma(double a, double x) {
    // At x = 0 the whole distribution lies above, so Q is 1 and its logarithm 0.
    if (x <= 0) return 0.0;
    if (x < a + 1.0) {
        // Below the mode the lower ratio is small enough that 1 - P keeps Q's digits.
        int32_t fault = 0;
        const double p = lib::GAMMAD(&x, &a, &fault);
        if (fault != 0 || p == MissingValue) return std::numeric_limits<double>::quiet_NaN();
        // log1p keeps a tiny p that forming 1 - p would lose: for p = 1E-20 it returns -1E-20,
        // where log(1 - p) would give 0.
        return std::log1p(-p);
    }
    // Continued fraction of Q (Lentz's method; Numerical Recipes 6.2, gcf), which converges
    // fast for x > a + 1; kept in logarithms so that tails below 1E-308 do not underflow.
    constexpr double kTiny = 1e-300;
    // x is at least a + 1 on this path, so b starts at 2 or more and the first reciprocal is well
    // defined.
    double b = x + 1.0 - a;
    double c = 1.0 / kTiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= 10000; ++i) {
        // The i-th numerator of the fraction is -i(i - a), and its denominator grows by 2 each
        // time. For a = 1 the first numerator is 0, the first factor is 1 and h stays 1 / x, so
        // the sum at the end reduces to -x, as it should for Q = e^-x.
        const double an = -double(i) * (double(i) - a);
        b += 2.0;
        d = an * d + b;
        // d is inverted and c is divided by on the next pass, so neither may be 0; a tiny value
        // takes its place and the recurrence goes on.
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        // The tolerance is smaller than the gap between 1 and the nearest double, so the loop ends
        // early only on a factor of exactly 1, and otherwise after 10000 terms.
        if (std::fabs(step - 1.0) < 1e-16) break;
    }
    double aa = a;
    const double lg = lib::ALOGAM(&aa);
    if (lg == MissingValue) return std::numeric_limits<double>::quiet_NaN();
    // This is ln of e^-x * x^a * h / Gamma(a), added up term by term so that the product itself is
    // never formed.
    return -x + a * std::log(x) - lg + std::log(h);
}

}  // namespace

// Takes two routes: PPCHI2 from the lower tail when P is 0.5 or more, and bisection on the
// logarithm of the upper tail when it is smaller. fault becomes 1 for arguments out of range and 2
// when a calculation fails; MissingValue is returned in both cases.
double ChiSquareUpperQuantile(double P, double df, int32_t& fault) {
    fault = 0;
    // P of 0 would need an infinite quantile, so the ends of the range are refused together with
    // NaN and degrees of freedom that are not positive.
    if (std::isnan(P) || std::isnan(df) || df <= 0 || !(P > 0 && P < 1)) {
        fault = 1;
        return MissingValue;
    }
    if (P >= 0.5) {
        // The lower tail is at least 0.5 here, so 1 - P loses nothing PPCHI2 could use.
        double lower = 1.0 - P;
        int32_t f = 0;
        const double x = lib::PPCHI2(&lower, &df, &f);
        if (f != 0 || x == MissingValue) fault = 2;
        return fault != 0 ? MissingValue : x;
    }
    // Bisection on ln Q(df/2, x/2) = ln P, which falls steadily in x.
    const double a = df / 2.0;
    // The search runs on the x / 2 scale. For P 0.05 and df 2, a is 1, the target is ln 0.05 =
    // -2.996 and hi starts at 4, where ln Q = -4 is already below it; the bisection closes on
    // 2.996 and the return value is 5.991.
    const double target = std::log(P);
    double lo = 0.0, hi = std::max(1.0, 2.0 * a + 2.0);
    int guard = 0;
    for (;;) {
        const double v = LogUpperGamma(a, hi);
        if (std::isnan(v)) {
            fault = 2;
            return MissingValue;
        }
        // Until hi lies beyond the quantile it is doubled and lo takes its old value, so that
        // Q(lo) >= P > Q(hi) holds when the bisection starts.
        if (v < target) break;
        lo = hi;
        hi *= 2.0;
        // Bounds the loop: 1100 doublings go past the range of a double.
        if (++guard > 1100) {
            fault = 2;
            return MissingValue;
        }
    }
    // Stops when the bracket is about as narrow, relative to hi, as doubles can resolve; the count
    // of 400 ends the loop if that width is not reached.
    for (int i = 0; i < 400 && hi - lo > 4e-16 * hi; ++i) {
        const double mid = lo + (hi - lo) / 2.0;
        const double v = LogUpperGamma(a, mid);
        if (std::isnan(v)) {
            fault = 2;
            return MissingValue;
        }
        // ln Q falls as x grows, so a value at or above the target means that the quantile lies
        // further up.
        if (v >= target)
            lo = mid;
        else
            hi = mid;
    }
    return lo + hi;  // (lo + hi) / 2 on the x / 2 scale, doubled
}

// For n = 4 there are 6 pairs, so S must be even. tau 0.45 gives 2.7, rounded to 3 and moved down
// to 2; tau 0.5 gives exactly 3, halfway, and moves up to 4.
int32_t AttainableKendallScore(double tau, int32_t n) {
    const double pairs = (double(n) - 1.0) * double(n) / 2.0;
    const double x = tau * pairs;
    int32_t S = RoundWhole(x);
    // Every score has the parity of the number of pairs; a score of the other parity lies
    // between two that occur, and the nearer one (the larger when halfway) is taken.
    const bool pairsOdd = std::fmod(pairs, 2.0) != 0;
    // The remainder is compared with 0 and not with 1, because a negative odd score leaves -1.
    if ((S % 2 != 0) != pairsOdd) S = x < double(S) ? S - 1 : S + 1;
    return S;
}

// Turns the typed probability into upper and lower tails, keeping the typed figure itself on its
// own side. Two-sided 0.05 becomes upper 0.025 and lower 0.975, so it leads to the quantile above
// the centre.
TailPair TailsFromField(double P, ProbabilityField field) {
    switch (field) {
        case ProbabilityField::Lower:
            return {1.0 - P, P};
        case ProbabilityField::TwoSided:
            return {P / 2.0, 1.0 - P / 2.0};
        case ProbabilityField::Upper:
            break;
    }
    return {P, 1.0 - P};
}

namespace {

// The parser's sentinel and NaN both count as not a number, the same test the other checks here
// apply.
bool IsNumber(const QString& text) {
    const double v = rt::ParseDoubleOrMissing(text);
    return v != MissingValue && !std::isnan(v);
}

// Text that is not a number outranks an empty box, wherever it stands. An empty box is only noted
// and the scan goes on: an empty box followed by abc gives NotNumber, followed by 5 it gives
// Empty.
InputState StateOf(const std::vector<const QString*>& boxes) {
    InputState state = InputState::Numbers;
    for (const QString* box : boxes) {
        if (box->trimmed().isEmpty()) {
            if (state == InputState::Numbers) state = InputState::Empty;
        } else if (!IsNumber(*box)) {
            return InputState::NotNumber;
        }
    }
    return state;
}

// These two rows take the coefficient or the whole-number statistic, so one of the two boxes is a
// result and must not be demanded as input.
bool RankTag(const DistributionRow& row) {
    return QLatin1String(row.tag) == QLatin1String("k") ||
           QLatin1String(row.tag) == QLatin1String("s");
}

}  // namespace

InputState ForwardInputState(int index, const DistributionFields& f) {
    if (index < 0 || index >= kDistributionCount) return InputState::Empty;
    const DistributionRow& row = DistributionTable()[size_t(index)];
    // Requires the sample size and one of the two statistics, preferring the coefficient just as
    // KendallForward and SpearmanForward do; the checks must stay in step with them.
    if (RankTag(row)) return StateOf({&f.eddf, f.edpdf.trimmed().isEmpty() ? &f.eddf2 : &f.edpdf});
    // A null label means that the distribution has no such box, as with the value box of the
    // Poisson row, and whatever text that field holds is ignored.
    std::vector<const QString*> boxes;
    if (row.valueLabel != nullptr) boxes.push_back(&f.edpdf);
    if (row.dfLabel != nullptr) boxes.push_back(&f.eddf);
    if (row.df2Label != nullptr) boxes.push_back(&f.eddf2);
    return StateOf(boxes);
}

namespace {

// The report's text at 15 digits without the zeros that close its exponent form's mantissa:
// a box shows a typed 1E-08 as the user typed it, as the general text does.
QString Stat15(double x) {
    // For example 1.50000000000000E-08 is cut to 1.5E-08, and 1.00000000000000E-08 to 1E-08, where
    // the decimal symbol goes too. Text without an exponent is returned unchanged.
    QString text = report::FormatStat(x, 15);
    const qsizetype e = text.indexOf(u'E');
    if (e < 0) return text;
    qsizetype end = e;
    while (end > 0 && text[end - 1] == u'0') --end;
    if (end > 0 && !text[end - 1].isDigit()) --end;  // the decimal symbol left bare
    return text.left(end) + text.mid(e);
}

}  // namespace

// The sentinel and NaN are handled before any comparison, so neither can be printed as a figure.
// Very small values use the general text, values from 0.999999999999999 up read as 1, and those
// between get 15 digits.
QString ProbabilityText(double p) {
    if (p == MissingValue) return kError;
    if (std::isnan(p)) return kError;
    if (p < 1.11022302462516E-16) return rt::FormatGeneral(p);
    if (p >= 0.999999999999999) return QStringLiteral("1");
    return Stat15(p);
}

QString xval15(double x) { return Stat15(x); }

// Empty text, words and the error text all read as 0, so callers get a number in every case and
// cannot tell a typed 0 from a missing one.
double ProbabilityInput(const QString& text) {
    const double v = rt::ParseDoubleOrMissing(text);
    return v == MissingValue || std::isnan(v) ? 0.0 : v;
}

// The position of a row is the distribution's index, and the cases in DistributionParameterFault
// depend on this order. A null label marks an unused box and a null last entry a distribution
// without an inverse, here the binomial. The tags k, s and p steer the special handling of the
// rank and Poisson rows.
const std::array<DistributionRow, kDistributionCount>& DistributionTable() {
    static const std::array<DistributionRow, kDistributionCount> rows = {{
        {"Standard normal (Gaussian)", "Normal deviate (z)", nullptr, nullptr, true, true, nullptr,
         nullptr, "", true, false, NormalForward, NormalInverse},
        {"Student's t", "Student's t", "Degrees of freedom", nullptr, true, true, nullptr, nullptr,
         "", true, false, StudentForward, StudentInverse},
        {"F (variance ratio)", "Variance ratio F", "Numerator degrees of freedom",
         "Denominator degrees of freedom", false, false, nullptr, nullptr, "", true, false,
         FForward, FInverse},
        {"Chi-Square", "Chi-square", "Degrees of freedom", nullptr, false, false, nullptr, nullptr,
         "", true, false, ChiSquareForward, ChiSquareInverse},
        {"Studentized range", "Studentized range Q", "Degrees of freedom", "Number of samples",
         true, false, nullptr, nullptr, "", true, false, RangeForward, RangeInverse},
        {"Binomial", "Probability of success per trial", "Number of trials", "Number of successes",
         true, true, "", "", "b", false, false, BinomialForward, nullptr},
        {"Poisson", nullptr, "Number of random events", "Mean", true, true, "", "", "p", true, true,
         PoissonForward, PoissonInverse},
        {"Kendall's tau", "Kendall's tau", "Sample size", "S (Nc - Nd)", false, false, nullptr,
         nullptr, "k", true, false, KendallForward, KendallInverse},
        {"Spearman's rho", "Spearman's rho", "Sample size", "Hotelling-Pabst T", false, false,
         nullptr, nullptr, "s", true, false, SpearmanForward, SpearmanInverse},
        {"Non-central t", "Non-central t", "Degrees of freedom", "Non-centrality", true, false,
         "P for t <= t", "P for t > t", "nct", true, false, NoncentralForward, NoncentralInverse},
    }};
    return rows;
}

// Names the first rule that the typed parameters break, as a sentence for the user, or returns an
// empty string. Boxes that are empty or hold no number are passed over, since the input state
// covers them. Degrees of freedom of 0 for chi-square yield: The "Degrees of freedom" box holds
// "0": the chi-square distribution needs degrees of freedom above 0.
QString DistributionParameterFault(int index, const DistributionFields& f, bool inverse) {
    if (index < 0 || index >= kDistributionCount) return QString();
    const DistributionRow& row = DistributionTable()[size_t(index)];
    auto reason = [&](const char* label, const QString& text, const QString& rule) {
        // All three texts go in with one arg call, so a percent sign and digit typed into the box
        // are shown as typed and not taken for a placeholder.
        QString s = QStringLiteral("The \"%1\" box holds \"%2\": %3.")
                        .arg(QString::fromLatin1(label).remove(u'&'), text.trimmed(), rule);
        return s;
    };
    auto number = [](const QString& text) { return rt::ParseDoubleOrMissing(text); };
    const double first = number(f.eddf), second = number(f.eddf2);
    // A rule is applied only to a box that holds a number; these flags guard each test below.
    const bool firstTyped = first != MissingValue && !std::isnan(first);
    const bool secondTyped = second != MissingValue && !std::isnan(second);
    const double value = number(f.edpdf);
    const bool valueTyped = value != MissingValue && !std::isnan(value);
    auto dfAbove0 = [&](const char* label, const QString& text, const char* name) {
        return reason(label, text,
                      QStringLiteral("the %1 needs degrees of freedom above 0")
                          .arg(QString::fromLatin1(name)));
    };
    // The case numbers are row positions in DistributionTable, so moving a row there means
    // renumbering here.
    switch (index) {
        case 1:  // Student's t
            if (firstTyped && !(first > 0)) return dfAbove0(row.dfLabel, f.eddf, "t distribution");
            break;
        case 2:  // F
            if (valueTyped && !(value >= 0))
                return reason(row.valueLabel, f.edpdf,
                              QStringLiteral("a variance ratio must be 0 or more"));
            if (firstTyped && !(first > 0)) return dfAbove0(row.dfLabel, f.eddf, "F distribution");
            if (secondTyped && !(second > 0))
                return dfAbove0(row.df2Label, f.eddf2, "F distribution");
            break;
        case 3:  // chi-square
            if (valueTyped && !(value >= 0))
                return reason(row.valueLabel, f.edpdf,
                              QStringLiteral("a chi-square must be 0 or more"));
            if (firstTyped && !(first > 0))
                return dfAbove0(row.dfLabel, f.eddf, "chi-square distribution");
            break;
        case 6:  // Poisson
            // The limit is tested on the whole number, the form in which PoissonForward reads the
            // count.
            if (firstTyped && !(Whole(f.eddf) >= 0))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("a number of events must be 0 or more"));
            if (secondTyped && !(second >= 0))
                return reason(row.df2Label, f.eddf2, QStringLiteral("the mean must be 0 or more"));
            break;
        case 7:  // Kendall's tau
            if (valueTyped && !(std::abs(value) <= 1))
                return reason(row.valueLabel, f.edpdf,
                              QStringLiteral("Kendall's tau must lie from -1 to 1"));
            // Matches the bound in KendallForward, which refuses a sample below 1; Spearman's rule
            // below asks for 2, as its forward calculation does.
            if (firstTyped && !(Whole(f.eddf) >= 1))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the sample size must be 1 or more"));
            break;
        case 8:  // Spearman's rho
            if (valueTyped && !(value <= 1))
                return reason(row.valueLabel, f.edpdf,
                              QStringLiteral("Spearman's rho can be no more than 1"));
            if (firstTyped && !(Whole(f.eddf) >= 2))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the sample size must be 2 or more"));
            break;
        case 4:  // studentized range
            if (secondTyped && !(second >= 2))
                return reason(row.df2Label, f.eddf2,
                              QStringLiteral("the studentized range needs 2 samples or more"));
            // The quantile is stricter than the probability: 1 degree of freedom passes for the
            // forward calculation and is refused for the inverse. This test comes before the
            // general one so that an inverse gets the message with the limit of 2.
            if (firstTyped && inverse && !(first >= 2))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the studentized range quantile needs degrees of "
                                             "freedom of 2 or more"));
            if (firstTyped && !(first > 0))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the studentized range needs degrees of freedom "
                                             "above 0"));
            break;
        case 5: {  // binomial
            const double p = number(f.edpdf);
            if (p != MissingValue && !std::isnan(p) && !(p >= 0 && p <= 1))
                return reason(row.valueLabel, f.edpdf,
                              QStringLiteral("a probability must lie from 0 to 1"));
            if (firstTyped && !(Whole(f.eddf) >= 1))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the number of trials must be 1 or more"));
            // Compares two boxes, so both must hold numbers. 12 successes in 10 trials are
            // refused, 10 in 10 are accepted.
            if (firstTyped && secondTyped && Whole(f.eddf2) > Whole(f.eddf))
                return reason(row.df2Label, f.eddf2,
                              QStringLiteral("the successes can be no more than the %1 trials")
                                  .arg(Whole(f.eddf)));
            break;
        }
        case 9:  // non-central t
            if (firstTyped && !(Whole(f.eddf) >= 1))
                return reason(row.dfLabel, f.eddf,
                              QStringLiteral("the non-central t needs degrees of freedom of 1 "
                                             "or more"));
            break;
        default:
            break;
    }
    return QString();
}

// Checks the boxes, then lets the row's forward function fill the probability fields and the line.
// Input that is not usable clears the results or marks them as errors, so that old figures do not
// stay beside new input.
QString ComputeTailProbabilities(int index, DistributionFields& fields) {
    if (index < 0 || index >= kDistributionCount) return QString();
    const InputState state = ForwardInputState(index, fields);
    if (state != InputState::Numbers) {
        // Nothing is computed from an empty box or from text: no figure may stand for it.
        const QString shown = state == InputState::Empty ? QString() : kError;
        fields.edlp = fields.edup = fields.ed2p = shown;
        // With tau or rho typed, eddf2 is a derived value and is reset too; with that box empty,
        // eddf2 is the user's own input and is left alone.
        if (RankTag(DistributionTable()[size_t(index)]) && !fields.edpdf.trimmed().isEmpty())
            fields.eddf2 = shown;
        return QString();
    }
    QString line;
    DistributionTable()[size_t(index)].forward(fields, line);
    return line;
}

// Treats P as the upper tail whatever the field says. Only the Poisson searches look at the field;
// the other inverses ignore it.
QString ComputeInverse(int index, double P, ProbabilityField field, DistributionFields& fields,
                       const InverseServices& services) {
    return ComputeInverse(index, TailPair{P, 1.0 - P}, field, fields, services);
}

QString ComputeInverse(int index, const TailPair& tails, ProbabilityField field,
                       DistributionFields& fields, const InverseServices& services,
                       bool solveCount) {
    if (index < 0 || index >= kDistributionCount) return QString();
    const DistributionRow& row = DistributionTable()[size_t(index)];
    if (row.inverse == nullptr) return QString();
    const bool poisson = QLatin1String(row.tag) == QLatin1String("p");
    // A Poisson inverse has two possible unknowns. An empty count box, or solveCount, asks for the
    // count from the mean; otherwise the mean is found from the count.
    const bool countWanted = poisson && (solveCount || fields.eddf.trimmed().isEmpty());
    // The boxes the inverse reads; S or T and the Poisson unknown are results.
    static const QString kNone = QStringLiteral("0");
    // A box that is not read is replaced by a constant 0, which passes as a number, so leftover
    // text in a result box cannot block the calculation.
    const QString* first = row.dfLabel != nullptr && !countWanted ? &fields.eddf : &kNone;
    const QString* second = row.df2Label != nullptr && !RankTag(row) && (!poisson || countWanted)
                                ? &fields.eddf2
                                : &kNone;
    const InputState state = StateOf({first, second});
    if (state != InputState::Numbers) {
        const QString shown = state == InputState::Empty ? QString() : kError;
        // Only the boxes that would receive the answer are overwritten; the faulty input stays as
        // typed so that it can be corrected.
        if (poisson)
            (countWanted ? fields.eddf : fields.eddf2) = shown;
        else if (RankTag(row))
            fields.edpdf = fields.eddf2 = shown;
        else
            fields.edpdf = shown;
        return QString();
    }
    QString line;
    // Handled before the table call, because the Poisson row's own inverse solves for the mean.
    if (countWanted) {
        PoissonCountInverse(fields, tails.upper, field, line);
        return line;
    }
    // A value below 1 is raised in the box itself, so that the box and the line name the figure
    // really used: 0.5 becomes 1.
    if (row.dfLabel != nullptr && Num(fields.eddf) < 1) fields.eddf = QStringLiteral("1");
    row.inverse(fields, tails, field, line, services);
    return line;
}

}  // namespace korvane::calculator

// odds_ratio_window.cpp: the Mantel-Haenszel odds ratio meta-analysis command's front end; the
// pooling is the numeric services' Mantel-Haenszel odds ratio, the exact conditional analysis
// theirs too.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/meta/odds_ratio_window.h"

#include <QWidget>

#include "analyses/frame/analysis_frame.h"
#include "analyses/meta/meta_input_window.h"
#include "analyses/meta/meta_report.h"
#include "graphics/forest_drawing.h"
#include "graphics/strata_forest_plot.h"
#include "launch/standard_messages.h"
#include "numeric/bias_indicators.h"
#include "numeric/cornfield_limits.h"
#include "numeric/exact_conditional.h"
#include "numeric/mantel_haenszel.h"
#include "numeric/numeric_utilities.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::meta {

namespace {

using platform::runtime::MissingValue;

struct OddsRatioRun {
    StratumSelection s;
    numeric::MetaPoolingOptions options;
    numeric::StratumLimitArrays st;
    numeric::MantelHaenszelOddsRatioResult pooled;
    numeric::ExactConditionalOutputs exact;
    // -9 means the exact analysis was not asked for, and its report block is then dropped; 0 means
    // that exact holds usable results.
    int32_t exactCode = -9;
    // Empty until FillOddsRatioReport has run; the bias assessment plot takes its limits from
    // here.
    std::vector<double> biasLower, biasUpper;

    bool Compute() {
        options = PoolingOptionsFromSettings();
        bool emptyStratum = false;
        // Written as a negated comparison so that a total that is not a number counts as empty,
        // just as 0 does. The flag only decides who reports a failed pooling.
        for (const numeric::StratumCells& c : s.table)
            emptyStratum = emptyStratum || !(c.a + c.b + c.c + c.d > 0);
        st.Resize(size_t(s.k));
        numeric::PoolMantelHaenszelOddsRatio(s.k, s.table, s.z, s.conf, options, st, pooled);
        if (pooled.Status != 0) {
            // The pooling has told the user of an empty stratum itself.
            if (!emptyStratum) launch::ShowInvalidInputError();
            return false;
        }
        // Set again on each call, so that a code from an earlier Compute cannot survive when
        // MetaExact is off.
        exactCode = -9;
        if (options.MetaExact) {
            std::vector<numeric::ExactStratum> strata;
            for (const numeric::StratumCells& c : s.table)
                strata.push_back(numeric::TwoByTwoStratum(c.a, c.b, c.c, c.d));
            bool logScale = false;
            numeric::ComputeExactConditionalInference(s.k, numeric::kExactTwoByTwo, strata, s.conf,
                                                      exact, logScale, exactCode);
        }
        // Covers both an analysis not asked for and one that failed. A failure here does not stop
        // the run: the nine figures become missing, which the report prints as "*", and the pooled
        // results are still shown.
        if (exactCode != 0)
            exact = {MissingValue, MissingValue, MissingValue, MissingValue, MissingValue,
                     MissingValue, MissingValue, MissingValue, MissingValue};
        return true;
    }
};

// A weight as a percentage of the sum: 2 out of 8 gives 25. A sum of 0 would divide by zero, so it
// gives "*" instead.
QString Share(double w, double sum) { return sum > 0 ? Stat(100 * w / sum) : QStringLiteral("*"); }

void FillOddsRatioReport(OddsRatioRun& r) {
    const StratumSelection& s = r.s;
    double conf = s.conf;
    const QString pc2 = report::FormatStat(100 * conf, 2);
    // This first block carries the bare label, escaped because the template is RTF; exclusions and
    // corrections are noted in the block of odds ratios below.
    FillStratumCounts(s, [&](int32_t i) {
        return s.labelsSelected ? report::RtfEscape(s.labels[size_t(i)]) : QString();
    });
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("method"),
         r.options.MetaExact ? QStringLiteral("CML") : QStringLiteral("logit"));
    numeric::StratumLimitArrays& st = r.st;
    // Strata with a missing weight stay out of the sums, so the percentages are shares of the
    // weight actually present.
    const double W = numeric::SumIgnoringMissing(st.FixedWeights);
    const double WR = numeric::SumIgnoringMissing(st.RandomWeights);
    for (int32_t i = 0; i < s.k; ++i) {
        const size_t j = size_t(i);
        report::RepeatTemplateBlock();
        Fill(QStringLiteral("st"), General(i + 1));
        const report::IntervalTexts odds = report::FormatStatIntervalDefault(
            st.StratumEstimates[j], st.StratumLower[j], st.StratumUpper[j]);
        Fill(QStringLiteral("or"), odds.estimate);
        Fill(QStringLiteral("lci"), odds.lower);
        Fill(QStringLiteral("uci"), odds.upper);
        Fill(QStringLiteral("wt"), Share(st.FixedWeights[j], W));
        Fill(QStringLiteral("dwt"), Share(st.RandomWeights[j], WR));
        // With the delayed correction the note's "[CC" mark turns into "[late CC"; a note without
        // the mark is unchanged.
        QString note = StratumNote(s, i, st.CorrectedFlags, r.options.MetaCC);
        if (r.options.MetaDelay)
            note.replace(QStringLiteral("[CC"), QStringLiteral("[late CC"), Qt::CaseInsensitive);
        Fill(QStringLiteral("lb"), note);
        // A second line is needed only under the exact method and only when at least one limit is
        // missing; otherwise the stratum is finished.
        if (!r.options.MetaExact ||
            (st.StratumLower[j] != MissingValue && st.StratumUpper[j] != MissingValue))
            continue;
        const numeric::StandInLimits standIn = numeric::ComputeStandInOddsRatioLimits(
            conf, s.z, s.table[j], st.StratumEstimates[j], st.StratumLower[j], st.StratumUpper[j],
            r.options.MetaCC);
        report::RepeatTemplateBlock();
        // The stand-in limits go on a line of their own under the stratum's row, marked by the
        // note at its end: a number in the stratum column would read as a stratum of its own.
        Fill(QStringLiteral("st"), QString());
        Fill(QStringLiteral("or"), QString());
        const auto limits = report::FormatStatLimitsDefault(st.StratumLower[j], st.StratumUpper[j]);
        Fill(QStringLiteral("lci"), limits.first);
        Fill(QStringLiteral("uci"), limits.second);
        Fill(QStringLiteral("wt"), QString());
        Fill(QStringLiteral("dwt"), QString());
        Fill(QStringLiteral("lb"), numeric::StandInLimitsNote(standIn));
    }
    report::DropTemplateBlock();
    const numeric::MantelHaenszelOddsRatioResult& p = r.pooled;
    const numeric::PooledOddsRatioTexts line =
        numeric::FormatPooledOddsRatio(p, Stat, report::FormatStatIntervalArray);
    Fill(QStringLiteral("meth"), line.method);
    Fill(QStringLiteral("odds"), line.estimate);
    Fill(QStringLiteral("pc"), pc2);
    Fill(QStringLiteral("from"), line.lower);
    Fill(QStringLiteral("to"), line.upper);
    Fill(QStringLiteral("chi_mantel"), Stat(p.MantelHaenszelChiSquare));
    Fill(QStringLiteral("chi_p"),
         numeric::FormatPValue(numeric::ChiSquareTailP(p.MantelHaenszelChiSquare, 1)));
    FillExactConditional(r.exactCode, r.exact, conf);
    const int32_t m = p.IncludedCount;
    Fill(QStringLiteral("bd"), line.breslowDay);
    // Degrees of freedom count the included strata, not all that were selected: six strata with
    // one excluded give m = 5 and df = 4.
    Fill(QStringLiteral("df"), General(m - 1));
    Fill(QStringLiteral("xp"), line.breslowDayP);
    FillChiSquareTest(QStringLiteral("qc"), p.CochranQ, m - 1);
    Fill(QStringLiteral("tausq"), Stat(p.TauSquared));
    FillISquared(p.CochranQ, m, conf, s.z);
    FillRandomEffectsEstimate(QStringLiteral("dsor"), p.RandomOddsRatio, p.RandomLower,
                              p.RandomUpper, conf);
    FillChiSquareTest(QStringLiteral("dsx2"), p.RandomChiSquare, 1);
    FillStratumRatioBiasIndicators(s, st.StratumEstimates, numeric::StratumOddsRatioLimits, 1,
                                   r.options.MetaCC, r.biasLower, r.biasUpper);
}

// Takes the run as const, since by now everything it draws has been computed. When the forest
// condition fails, only the forest plots are left out; the bias assessment and L'Abbe plots do not
// depend on it.
void DrawOddsRatioPlots(const OddsRatioRun& r, QWidget* out) {
    const numeric::MantelHaenszelOddsRatioResult& p = r.pooled;
    // A pooled odds ratio of 0 or unbounded has no place on a forest plot.
    DrawStratumRatioPlots(r.s, r.st, r.biasLower, r.biasUpper, QStringLiteral("Odds ratio"),
                          QStringLiteral("odds ratio"), p.DenominatorS != 0 && p.NumeratorR != 0,
                          {r.st.FixedWeights, p.PooledOddsRatio, p.PooledLower, p.PooledUpper,
                           QStringLiteral("Odds ratio meta-analysis plot [fixed effects]")},
                          {r.st.RandomWeights, p.RandomOddsRatio, p.RandomLower, p.RandomUpper,
                           QStringLiteral("Odds ratio meta-analysis plot [random effects]")},
                          out);
}

}  // namespace

// The callbacks hold r by reference, so they are valid only while this function is running.
// Compute is the step that can turn a selection down; the report step has no failure of its own
// and returns true.
void RunMantelHaenszelOddsRatioMeta(int32_t helpContext) {
    OddsRatioRun r;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("mantel.rtf");
    frame.helpContext = helpContext;
    frame.selection.select = [&](bool) { return SelectMetaStratumData(r.s); };
    frame.afterSelection = [&] { return r.Compute(); };
    frame.compute = [&] {
        FillOddsRatioReport(r);
        return true;
    };
    frame.afterFlush = [&](QWidget* out) { DrawOddsRatioPlots(r, out); };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::meta

// mantel_haenszel_report.cpp: the Mantel-Haenszel test over typed strata.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/mantel_haenszel_report.h"

#include "analyses/counts/clinical_epidemiology_computation.h"
#include "analyses/tables/stratified_tables_window.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/bias_indicators.h"
#include "numeric/cornfield_limits.h"
#include "numeric/exact_conditional.h"
#include "numeric/i_squared.h"
#include "numeric/mantel_haenszel.h"
#include "numeric/numeric_utilities.h"
#include "numeric/stratified_tables.h"
#include "numeric/tail_areas.h"
#include "report/report_numbers.h"
#include "services/settings.h"

namespace korvane::analyses::counts {

namespace {

using platform::runtime::MissingValue;

// Pools typed 2 by 2 tables into one odds ratio and writes the whole meta-analysis report, with
// two forest plots if asked for. The strata are read from the grid into one table, which feeds the
// pooling, the optional exact analysis, the bias indicators and the plots.
// PoolMantelHaenszelOddsRatio fills the per-stratum arrays st and the pooled result p, and nearly
// everything printed afterwards is read from these two. Refusals and a failed pooling end the run
// before any field is filled. Names such as pc, df and xp are filled more than once, so the order
// of the Fill calls ties a value to its place.
QString Share(double w, double sum) {
    return StatText(sum > 0 && w != MissingValue ? 100 * w / sum : MissingValue);
}

// With no degrees of freedom there is no tail area, so a missing value is formatted. This happens
// for the heterogeneity tests when a single stratum is included and m - 1 is 0.
QString TailText(double x, int32_t df) {
    return df > 0 ? PText(numeric::ChiSquareTailP(x, df)) : PText(MissingValue);
}

}  // namespace

void RunTypedMantelHaenszel(const CountsInput& input, CountsReport& report) {
    const int32_t k = input.grid.StrataCount();
    if (k == 0)
        return RefuseInput(report, QStringLiteral("The form holds no stratum: type the four counts "
                                                  "of one 2 by 2 table or more."));
    numeric::MetaStratumTable table;
    QStringList labels;
    bool negative = false;
    for (int32_t s = 1; s <= k; ++s) {
        // Strata lie three grid rows apart, two of them holding counts: stratum 1 is in rows 2 and
        // 3, stratum 2 in rows 5 and 6.
        const int32_t r = 3 * s - 1;
        // The cells are taken down the columns: a over b from column 1, then c over d from column
        // 2. Swapping the middle two leaves the odds ratio ad / bc as it is but exchanges row and
        // column totals.
        numeric::StratumCells cells{input.grid.Number(r, 1), input.grid.Number(r + 1, 1),
                                    input.grid.Number(r, 2), input.grid.Number(r + 1, 2)};
        negative = negative || cells.a < 0 || cells.b < 0 || cells.c < 0 || cells.d < 0;
        table.push_back(cells);
        // These labels serve only the forest plots at the end; the report numbers its rows itself.
        labels << QStringLiteral("stratum %1").arg(s);
    }
    if (negative)
        return RefuseInput(report, QStringLiteral("A count of the strata is below 0: every count "
                                                  "must be 0 or more."));
    const double conf = input.Level();
    bool zFault = false;
    const double z = NormalQuantile(conf, zFault);
    const services::MetaOptions& meta = services::Settings().Meta;
    const numeric::MetaPoolingOptions options{meta.ContinuityCorrection, meta.ExactMethods,
                                              meta.DelayedCorrection};
    numeric::StratumLimitArrays st;
    // The arrays are sized to one place per stratum before the pooling; the loops below index them
    // up to k - 1.
    st.Resize(size_t(k));
    numeric::MantelHaenszelOddsRatioResult p;
    bool emptyStratum = false;
    // Writing the test as !(total > 0) also catches a total that is not a number. The flag only
    // decides below whether a failed pooling still needs a message.
    for (const numeric::StratumCells& c : table)
        emptyStratum = emptyStratum || !(c.a + c.b + c.c + c.d > 0);
    numeric::PoolMantelHaenszelOddsRatio(k, table, z, conf, options, st, p);
    if (p.Status != 0) {
        // An empty stratum the pooling has reported itself; any other failure ends here too,
        // but not silently.
        if (!emptyStratum) report.CalculationError();
        report.Close();
        return;
    }
    // The question comes after the pooling has succeeded, so nobody is asked about a slow
    // calculation for tables that cannot be pooled. The answer is used again further down, where
    // the exact part is emitted or dropped.
    const bool exactWanted =
        report.Message(QStringLiteral("Try exact methods?\nThis occasionally takes a long time."),
                       kYesNoQuestionHelp,
                       QStringLiteral("Korvane pooled odds ratios")) == kAnswerYes;
    numeric::ExactConditionalOutputs e;
    if (exactWanted) {
        report.SetBusy(true);
        std::vector<numeric::ExactStratum> strata;
        for (const numeric::StratumCells& c : table)
            strata.push_back(numeric::TwoByTwoStratum(c.a, c.b, c.c, c.d));
        e = ExactOddsRatio(strata, conf);
    }
    // The counts as typed: a, c the first row, b, d the second, as the worksheet route prints
    // its strata.
    const QString pc = LevelText(conf);
    // The first run of rows shows the counts alone, and the Drop after the loop ends it before the
    // rows of estimates begin.
    for (int32_t s = 0; s < k; ++s) {
        const numeric::StratumCells& c = table[size_t(s)];
        report.Repeat();
        report.Fill(QStringLiteral("st"), CountText(s + 1));
        report.Fill(QStringLiteral("a"), CountText(c.a));
        report.Fill(QStringLiteral("b"), CountText(c.b));
        report.Fill(QStringLiteral("c"), CountText(c.c));
        report.Fill(QStringLiteral("d"), CountText(c.d));
        report.Fill(QStringLiteral("lb"), QString());
    }
    report.Drop();
    report.Fill(QStringLiteral("pc"), pc);
    // The label tells how the strata's own limits were found, which the exact setting decides, not
    // the answer to the question above.
    report.Fill(QStringLiteral("method"),
                options.MetaExact ? QStringLiteral("CML") : QStringLiteral("logit"));
    // A stratum without a weight is left out of the sum, and Share prints its percentage as
    // missing. Weights 2, 3 and 5 sum to 10 and print as 20, 30 and 50.
    const double W = numeric::SumIgnoringMissing(st.FixedWeights);
    const double WR = numeric::SumIgnoringMissing(st.RandomWeights);
    const std::vector<QString> noLabels(static_cast<size_t>(k), QString());
    for (int32_t s = 0; s < k; ++s) {
        const size_t j = size_t(s);
        report.Repeat();
        report.Fill(QStringLiteral("st"), CountText(s + 1));
        report.Fill(QStringLiteral("or"), StatText(st.StratumEstimates[j]));
        report.Fill(QStringLiteral("lci"), StatText(st.StratumLower[j]));
        report.Fill(QStringLiteral("uci"), StatText(st.StratumUpper[j]));
        report.Fill(QStringLiteral("wt"), Share(st.FixedWeights[j], W));
        report.Fill(QStringLiteral("dwt"), Share(st.RandomWeights[j], WR));
        report.Fill(QStringLiteral("lb"),
                    numeric::FormatContinuityCorrectionNote(table, s, false, st.CorrectedFlags,
                                                            noLabels, options.MetaCC));
        // Only exact limits that could not be found get a second line; if both limits are there,
        // or the limits are logit ones, the stratum is done.
        if (!options.MetaExact ||
            (st.StratumLower[j] != MissingValue && st.StratumUpper[j] != MissingValue))
            continue;
        // The call puts its limits into st itself. It must therefore follow the row above, which
        // shows the limits as the pooling left them, and the forest plots later draw the replaced
        // ones.
        const numeric::StandInLimits standIn = numeric::ComputeStandInOddsRatioLimits(
            conf, z, table[j], st.StratumEstimates[j], st.StratumLower[j], st.StratumUpper[j],
            options.MetaCC);
        report.Repeat();
        // The stand-in limits go on a line of their own under the stratum's row, marked by the
        // note at its end: a number in the stratum column would read as a stratum of its own.
        report.Fill(QStringLiteral("st"), QString());
        report.Fill(QStringLiteral("or"), QString());
        report.Fill(QStringLiteral("lci"), StatText(st.StratumLower[j]));
        report.Fill(QStringLiteral("uci"), StatText(st.StratumUpper[j]));
        report.Fill(QStringLiteral("wt"), QString());
        report.Fill(QStringLiteral("dwt"), QString());
        report.Fill(QStringLiteral("lb"), numeric::StandInLimitsNote(standIn));
    }
    report.Drop();
    // The formatted pieces are used in two places: the pooled estimate here and the Breslow-Day
    // statistic with its P value further down.
    const numeric::PooledOddsRatioTexts line =
        numeric::FormatPooledOddsRatio(p, StatText, report::FormatStatIntervalArray);
    report.Fill(QStringLiteral("meth"), line.method);
    report.Fill(QStringLiteral("odds"), line.estimate);
    report.Fill(QStringLiteral("pc"), pc);
    report.Fill(QStringLiteral("from"), line.lower);
    report.Fill(QStringLiteral("to"), line.upper);
    report.Fill(QStringLiteral("chi_mantel"), StatText(p.MantelHaenszelChiSquare));
    report.Fill(QStringLiteral("chi_p"), TailText(p.MantelHaenszelChiSquare, 1));
    // Without a yes, e holds nothing but its starting values, so its part is dropped and not
    // filled.
    if (!exactWanted) {
        report.Drop();
    } else {
        report.Emit();
        FillExactEstimateAndMidP(report, e, pc);
    }
    // Degrees of freedom follow the strata the pooling included, not the number typed: five strata
    // with one left out give m = 4 and 3 degrees of freedom.
    const int32_t m = p.IncludedCount;
    report.Fill(QStringLiteral("bd"), line.breslowDay);
    report.Fill(QStringLiteral("df"), CountText(m - 1));
    report.Fill(QStringLiteral("xp"), line.breslowDayP);
    report.Fill(QStringLiteral("qc"), StatText(p.CochranQ));
    report.Fill(QStringLiteral("df"), CountText(m - 1));
    report.Fill(QStringLiteral("xp"), TailText(p.CochranQ, m - 1));
    report.Fill(QStringLiteral("tausq"), StatText(p.TauSquared));
    double isq = MissingValue, lo = MissingValue, hi = MissingValue;
    numeric::ComputeISquared(p.CochranQ, m, conf, z, options.MetaExact, isq, lo, hi);
    report.Fill(QStringLiteral("isq"), report::FormatStat(isq, 1));
    report.Fill(QStringLiteral("pc"), report::FormatStat(100 * conf, 1));
    report.Fill(QStringLiteral("llisq"), report::FormatStat(lo, 1));
    report.Fill(QStringLiteral("ulisq"), report::FormatStat(hi, 1));
    report.Fill(QStringLiteral("dsor"), StatText(p.RandomOddsRatio));
    report.Fill(QStringLiteral("pc"), pc);
    report.Fill(QStringLiteral("dsll"), StatText(p.RandomLower));
    report.Fill(QStringLiteral("dsul"), StatText(p.RandomUpper));
    report.Fill(QStringLiteral("dsx2"), StatText(p.RandomChiSquare));
    report.Fill(QStringLiteral("df"), QStringLiteral("1"));
    report.Fill(QStringLiteral("xp"), TailText(p.RandomChiSquare, 1));
    std::vector<double> woolfLower(size_t(k), 0), woolfUpper(size_t(k), 0);
    std::vector<double> woolfLogSE;
    numeric::StratumOddsRatioLimits(table, k, z, woolfLower, woolfUpper, woolfLogSE,
                                    options.MetaCC);
    // The bias routines write through this function and so need no knowledge of CountsReport. It
    // holds a reference to report and is good only while this run lasts.
    const numeric::TemplateFieldWriter fill = [&report](const QString& name, const QString& value) {
        report.Fill(name, value);
    };
    const numeric::ReportNumberFormats formats{
        [](double x) { return report::FormatStatDefault(x); },
        [](double x, int32_t d) { return report::FormatStat(x, d); },
        report::FormatStatIntervalArray};
    // A separate copy is handed over, so conf keeps its value for the regression and the plots
    // below.
    double biasConf = conf;
    numeric::ReportBiasIndicators(st.StratumEstimates, woolfLower, woolfUpper, woolfLogSE, k,
                                  biasConf, true, fill, formats);
    numeric::ScoreBiasRegression(table, k, conf, 1, fill, formats);
    FinishReport(report);
    // The report is already finished here; the option decides only about the plots.
    if (!input.option) return;
    // One argument object serves both plots. The stratum rows stay, while SetPooledForestLine puts
    // in the weights, pooled line and title, so each call has to come before its own Plot.
    graphics::StrataForestPlotArgs a =
        tables::StratumForestPlotArgs(table, labels, st, conf, QStringLiteral("odds ratio"));
    a.pooledRows = 1;
    // The fixed effects plot, then the random effects one.
    tables::SetPooledForestLine(a, st.FixedWeights, p.PooledOddsRatio, p.PooledLower, p.PooledUpper,
                                QStringLiteral("Odds ratio meta-analysis plot [fixed effects]"));
    report.Plot(a);
    tables::SetPooledForestLine(a, st.RandomWeights, p.RandomOddsRatio, p.RandomLower,
                                p.RandomUpper,
                                QStringLiteral("Odds ratio meta-analysis plot [random effects]"));
    report.Plot(a);
}

}  // namespace korvane::analyses::counts

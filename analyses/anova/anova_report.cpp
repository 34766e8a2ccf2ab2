// anova_report.cpp: the report fillers of the analysis-of-variance window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_report.h"

#include <QStringList>

#include "numeric/p_value_text.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::anova {

namespace {

using report::FillTemplateField;

void Field(const char* name, const QString& value) {
    FillTemplateField(QString::fromLatin1(name), value);
}
QString Stat(double x) { return report::FormatStatDefault(x); }
QString Whole(int64_t n) { return QString::number(n); }
QString Pct(double alpha, int32_t decimals) {
    return report::FormatStat((1 - alpha) * 100, decimals);
}

// Each title is escaped before joining, because a backslash or brace in a worksheet title would
// otherwise be read as RTF markup.
QString TitleList(const std::vector<QString>& titles) {
    QStringList list;
    for (const QString& t : titles) list << report::RtfEscape(t);
    return list.join(QStringLiteral(", "));
}

// The template's optional block is settled on both paths, emitted or dropped. The message is
// filled only after the block has been emitted, since the field belongs to it.
void LargerObservationsNote(bool significant) {
    if (significant) {
        report::EmitTemplateBlock();
        Field("msg", QStringLiteral("At least one of your sample populations tends to yield larger "
                                    "observations than at least one other sample population."));
    } else {
        report::DropTemplateBlock();
    }
}

// Loads the template, fills it and appends the text to target; false when the template could
// not be read (its loader has said so).
template <typename Fill>
bool WriteReport(const char* file, QWidget* target, Fill fill) {
    // The field and block calls take no handle: they act on the one template loaded here. So fill
    // has to run between loading and closing, and one report must be flushed before another is
    // loaded. After a failed load neither fill nor the flush runs.
    if (!report::LoadReportTemplate(QString::fromLatin1(file))) return false;
    fill();
    report::CloseReportText();
    report::FlushReportText(target);
    return true;
}

// The P of a row; in the sorted order the first P not below the level says so in words.
QString PText(const ContrastTable& t, size_t row) {
    // stopRow is an index into the sorted rows, so the added words appear on one row at most. A
    // missing P at that row gets no such words, as it cannot be said to reach the level.
    const double P = t.rows[row].PValue;
    QString p = numeric::FormatPValue(P);
    if (int32_t(row) == t.stopRow && P != platform::runtime::MissingValue)
        p += QStringLiteral(" (first P >= ") + Stat(t.alpha) + u')';
    return p;
}

// The rows of a sorted all-pairs table: labels, then the difference and what each table adds.
template <typename Extra>
void PairRows(const ContrastTable& t, Extra extra) {
    // Each row opens its own copy of the template block before filling it, and the drop after the
    // loop ends the repetition. With no rows the drop alone runs and no pair is printed. The extra
    // callback fills the fields between the labels and the P, so it must not open or drop blocks
    // itself.
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const ContrastRecord& c = t.rows[i];
        report::RepeatTemplateBlock();
        Field("cf1", report::RtfEscape(c.FirstLabel));
        Field("cf2", report::RtfEscape(c.SecondLabel));
        extra(c);
        Field("p", PText(t, i));
    }
    report::DropTemplateBlock();
}

// A pair's difference in Scheffe's and Tukey's tables, with its interval and its statistic.
void IntervalAndStatistic(const ContrastRecord& c) {
    // The difference and its limits on one row: one unit, told apart.
    const report::IntervalTexts t =
        report::FormatStatIntervalDefault(c.Difference, c.LowerLimit, c.UpperLimit);
    Field("delta", t.estimate);
    Field("lci", t.lower);
    Field("uci", t.upper);
    // The key the rows are sorted by is also the statistic printed in these two tables; the
    // Newman-Keuls table prints RangeStatistic instead.
    Field("t", Stat(c.SortKey));
}

}  // namespace

// Field names are built from the row's prefix: "grp" gives grp_sum and grp_mean, and with df given
// as "df" also grp_df. A new row therefore needs matching names in the template. The total row has
// no mean square, and its sum and degrees of freedom are printed as passed in, not added up from
// the rows.
void FillSourceTable(std::initializer_list<SourceOfVariation> rows, const char* totalPrefix,
                     double totalSum, int64_t totalDf, const char* df) {
    const QString dfName = u'_' + QString::fromLatin1(df);
    for (const SourceOfVariation& row : rows) {
        const QString p = QString::fromLatin1(row.prefix);
        FillTemplateField(p + QStringLiteral("_sum"), Stat(row.sum));
        FillTemplateField(p + dfName, Whole(row.df));
        FillTemplateField(p + QStringLiteral("_mean"), Stat(row.mean));
    }
    const QString total = QString::fromLatin1(totalPrefix);
    FillTemplateField(total + QStringLiteral("_sum"), Stat(totalSum));
    FillTemplateField(total + dfName, Whole(totalDf));
}

// Fills the statistic first and its P straight after. Several tables use the plain name "p" for
// more than one P, so there it is the order of these calls that ties each P to its statistic.
void FillStatAndP(const char* statName, double stat, const char* pName, double p) {
    Field(statName, Stat(stat));
    Field(pName, numeric::FormatPValue(p));
}

bool WriteOneWayTable(const OneWayAnovaResult& r, const std::vector<QString>& titles,
                      QWidget* target) {
    return WriteReport("oneway.rtf", target, [&] {
        Field("tlist", TitleList(titles));
        // The within-groups row is the error row of this design, which is why it takes errorDf and
        // errorMeanSquare.
        FillSourceTable({{"b", r.betweenSS, r.betweenDf, r.betweenMS},
                         {"w", r.withinSS, r.errorDf, r.errorMeanSquare}},
                        "t", r.totalSS, r.totalDf);
        FillStatAndP("f", r.F, "p", r.P);
    });
}

// The difference is printed under "a-b", so titleA and titleB have to come in the order in which
// the difference was taken; swapped titles would reverse its meaning. The estimate and both limits
// are formatted in one call, so that they are rounded as a set.
bool WriteBonferroniTest(const BonferroniResult& r, const QString& titleA, const QString& titleB,
                         int32_t groups, QWidget* target) {
    return WriteReport("bonferr.rtf", target, [&] {
        Field("var_a", report::RtfEscape(titleA));
        Field("var_b", report::RtfEscape(titleB));
        const report::IntervalTexts difference =
            report::FormatStatIntervalDefault(r.difference, r.lower, r.upper);
        Field("a-b", difference.estimate);
        Field("std_err", Stat(r.standardError));
        Field("groups", Whole(groups));
        Field("pc", Pct(r.alpha, 1));
        Field("from", difference.lower);
        Field("to", difference.upper);
        Field("t", Stat(r.t));
        Field("df", Whole(r.df));
        Field("p", numeric::FormatPValue(r.P));
        Field("comp", Whole(r.comparisons) + (r.comparisons == 1 ? QStringLiteral(" comparison")
                                                                 : QStringLiteral(" comparisons")));
        Field("bonf", Stat(r.bonferroniLevel));
    });
}

// The critical value and confidence level stand once ahead of the pairs, so they are filled before
// PairRows starts repeating the row block.
bool WriteScheffeTable(const ContrastTable& t, QWidget* target) {
    return WriteReport("scheffe.rtf", target, [&] {
        Field("critical", Stat(t.critical));
        Field("pc", Pct(t.alpha, 2));
        PairRows(t, IntervalAndStatistic);
    });
}

bool WriteNewmanKeulsTable(const ContrastTable& t, QWidget* target) {
    return WriteReport("nkeuls.rtf", target, [&] {
        // This table has no interval, so it passes its own filler. SpanOrCount is read here as the
        // number of groups spanned by the pair, whereas the Dunnett table reads the same member as
        // a group size.
        PairRows(t, [](const ContrastRecord& c) {
            Field("delta", Stat(c.Difference));
            Field("gps", Whole(c.SpanOrCount));
            Field("t", Stat(c.RangeStatistic));
        });
    });
}

bool WriteTukeyTable(const ContrastTable& t, int32_t firstSize, QWidget* target) {
    return WriteReport("tukey.rtf", target, [&] {
        // Tukey-Kramer is the extension of Tukey's method to unequal group sizes, so the name
        // printed follows the balanced flag. The size under "cn" is the one the caller passes for
        // the first group.
        Field("method", t.balanced ? QStringLiteral("Tukey") : QStringLiteral("Tukey-Kramer"));
        Field("q", Stat(t.critical));
        Field("d", Stat(t.d));
        Field("psd", Stat(t.pooledSd));
        Field("cn", Whole(firstSize));
        Field("pc", Pct(t.alpha, 1));
        PairRows(t, IntervalAndStatistic);
    });
}

// Every row is compared with the same control, so the control is named once at the top and a row
// shows only FirstLabel. The name "cn" is used for both sizes: the control's first, then each
// row's own group.
bool WriteDunnettTable(const ContrastTable& t, const QString& control, int32_t controlSize,
                       QWidget* target) {
    return WriteReport("dunett.rtf", target, [&] {
        Field("d", Stat(t.d));
        Field("psd", Stat(t.pooledSd));
        Field("control", report::RtfEscape(control));
        Field("cn", Whole(controlSize));
        Field("pc", Pct(t.alpha, 1));
        for (const ContrastRecord& c : t.rows) {
            report::RepeatTemplateBlock();
            Field("level", report::RtfEscape(c.FirstLabel));
            Field("cn", Whole(c.SpanOrCount));
            // Within the loop body this t hides the table of the same name, so alpha, d and other
            // table figures have to be read outside it.
            const report::IntervalTexts t =
                report::FormatStatIntervalDefault(c.Difference, c.LowerLimit, c.UpperLimit);
            Field("delta", t.estimate);
            Field("lci", t.lower);
            Field("uci", t.upper);
            Field("p", numeric::FormatPValue(c.PValue));
        }
        report::DropTemplateBlock();
    });
}

// Levene's test is filled first and Bartlett's second, and both use the name "p", so the two
// groups of calls must keep their order. df1 is printed twice because Bartlett's chi-square has as
// many degrees of freedom as Levene's numerator, the number of groups less one.
bool WriteHomogeneityTests(const HomogeneityResult& r, QWidget* target) {
    return WriteReport("bartlett.rtf", target, [&] {
        Field("f", Stat(r.leveneF));
        Field("df1", Whole(r.df1));
        Field("df2", Whole(r.df2));
        Field("p", numeric::FormatPValue(r.leveneP));
        Field("x2", Stat(r.bartlett));
        Field("df", Whole(r.df1));
        Field("p", numeric::FormatPValue(r.bartlettP));
    });
}

// The group count and the degrees of freedom come from the titles, so there must be one title per
// ranked group: three titles print 3 groups and 2 degrees of freedom. Three optional blocks are
// settled in turn: the one for a ranking status other than kRankedOk, the tie correction and the
// closing note.
bool WriteKruskalWallisTable(const KruskalWallisResult& r, const std::vector<QString>& titles,
                             QWidget* target) {
    return WriteReport("kruskal.rtf", target, [&] {
        Field("tlist", TitleList(titles));
        Field("grps", Whole(int64_t(titles.size())));
        Field("df", Whole(int64_t(titles.size()) - 1));
        Field("tot_obs", Whole(r.rankedCount));
        if (r.status != kRankedOk)
            report::EmitTemplateBlock();
        else
            report::DropTemplateBlock();
        FillStatAndP("t", r.H, "p", r.P);
        // Without ties the correction divides H by 1 and would only repeat the line above, so the
        // corrected figures are shown just when tieSum is not 0.
        if (r.status == kRankedOk && r.tieSum != 0) {
            report::EmitTemplateBlock();
            FillStatAndP("t", r.correctedH, "p", r.correctedP);
        } else {
            report::DropTemplateBlock();
        }
        LargerObservationsNote(r.significant);
    });
}

namespace {

// The statistic against its critical value, with the relation that holds between them.
QString StatisticAgainstCritical(const RankComparison& l, bool bars) {
    // The bars show that a signed statistic is judged by its size: a significant -3.1 against 2.4
    // reads |-3.1| > 2.4.
    const QString x = bars ? u'|' + Stat(l.statistic) + u'|' : Stat(l.statistic);
    if (l.statistic == platform::runtime::MissingValue ||
        l.critical == platform::runtime::MissingValue)
        return x + QStringLiteral(" (critical ") + Stat(l.critical) + u')';
    // The relation is taken from the significant flag and not worked out again, so it agrees with
    // the wording RankLines prints in the "diff" field. If either figure is missing, the return
    // above gives the critical value in brackets with no relation.
    return x + (l.significant ? QStringLiteral(" > ") : QStringLiteral(" <= ")) + Stat(l.critical);
}

// Each call uses up one repeating block, dropping it at the end even when there are no lines. That
// is what lets a report with two tables call it twice in a row.
void RankLines(const std::vector<RankComparison>& lines, bool bars) {
    for (const RankComparison& l : lines) {
        report::RepeatTemplateBlock();
        Field("compare", report::RtfEscape(l.compare));
        Field("diff",
              l.significant ? QStringLiteral("significant") : QStringLiteral("not significant"));
        Field("val", report::RtfEscape(StatisticAgainstCritical(l, bars)));
        Field("p", numeric::FormatPValue(l.P));
    }
    report::DropTemplateBlock();
}

}  // namespace

// Two sets of comparisons share the template. The first is judged against q by absolute value,
// hence the bars; the second uses t and is printed without them. Their headings are filled just
// before their own rows, because df and t stand after the first table.
bool WriteKruskalWallisComparisons(const KruskalWallisComparisons& c, QWidget* target) {
    return WriteReport("kwmulti.rtf", target, [&] {
        Field("q", Stat(c.q));
        RankLines(c.pairs, true);
        Field("df", report::FormatStat(c.df, 0));
        Field("t", Stat(c.t));
        RankLines(c.meanRanks, false);
    });
}

// Two samples and more than two have separate templates: the first reports z with a two-sided and
// a one-sided P, the second T with its degrees of freedom and, if pairs were compared, a table of
// them.
bool WriteSquaredRanksTest(const SquaredRanksResult& r, QWidget* target) {
    if (r.twoSamples)
        return WriteReport("sqrank2.rtf", target, [&] {
            Field("z", Stat(r.z));
            Field("p2", numeric::FormatPValue(r.pTwoSided));
            Field("p1", numeric::FormatPValue(r.pOneSided));
        });
    return WriteReport("sqrank.rtf", target, [&] {
        Field("x2", Stat(r.T));
        Field("df", Whole(r.df));
        Field("p", numeric::FormatPValue(r.P));
        if (r.compared) {
            // The pairs sit in a repeating block inside this optional one, so the outer block is
            // emitted before the first row is repeated. The name "df" now means the degrees of
            // freedom of the pair comparisons.
            report::EmitTemplateBlock();
            Field("df", Whole(r.pairDf));
            Field("t", Stat(r.t));
            for (const SquaredRanksPair& p : r.pairs) {
                report::RepeatTemplateBlock();
                Field("compare", report::RtfEscape(p.compare));
                Field("dif", p.different ? QStringLiteral("VARIANCES SEEM DIFFERENT")
                                         : QStringLiteral("variances not different"));
                Field("val", Stat(p.difference) + QStringLiteral(", ") + Stat(p.critical));
                Field("p", numeric::FormatPValue(p.P));
            }
        }
        // One call serves both cases: after the pairs it ends the repeating row block, and without
        // comparisons it removes the optional block as a whole.
        report::DropTemplateBlock();
    });
}

bool WriteTwoWayTable(const TwoWayAnovaResult& r, const std::vector<QString>& titles,
                      QWidget* target) {
    return WriteReport("twoway.rtf", target, [&] {
        QString tlist = TitleList(titles);
        // The warning is added after the titles have been escaped, because its \line is a real RTF
        // line break and escaping would turn it into visible text. Blocks counts the rows used, so
        // 2 skipped and 10 used read as 2 out of 12.
        if (r.skipped > 0)
            tlist +=
                QStringLiteral(
                    "\\line    (Warning: %1 out of %2 rows were skipped due to missing values)")
                    .arg(r.skipped)
                    .arg(r.skipped + r.blocks);
        const TwoFactorResult& t = r.table;
        Field("tlist", tlist);
        FillSourceTable({{"sub", t.rowsSS, t.rowsDf, r.rowsMS},
                         {"grp", t.columnsSS, t.columnsDf, r.columnsMS},
                         {"res", t.residualSS, t.residualDf, r.errorMeanSquare}},
                        "tot", t.totalSS, t.totalDf);
        // Both P values go by the name "p": rows first, columns second, matching the order of the
        // ratios.
        FillStatAndP("sub_vr", r.rowsF, "p", r.rowsP);
        FillStatAndP("grp_vr", r.columnsF, "p", r.columnsP);
    });
}

bool WriteReplicateTwoWayTable(const ReplicateTwoWayResult& r, const QString& description,
                               QWidget* target) {
    return WriteReport("twomulti.rtf", target, [&] {
        const TwoFactorResult& t = r.table;
        Field("tlist", report::RtfEscape(description));
        FillSourceTable({{"sub", t.rowsSS, t.rowsDf, r.rowsMS},
                         {"grp", t.columnsSS, t.columnsDf, r.columnsMS},
                         {"int", t.interactionSS, t.interactionDf, r.interactionMS},
                         {"res", t.residualSS, t.residualDf, r.errorMeanSquare}},
                        "tot", t.totalSS, t.totalDf);
        FillStatAndP("sub_vr", r.rowsF, "p", r.rowsP);
        FillStatAndP("grp_vr", r.columnsF, "p", r.columnsP);
        FillStatAndP("int_vr", r.interactionF, "p", r.interactionP);
        // Missing repeats leave the cells unequal: the table is the fit to the observed values,
        // and the note names the type of the main effects' sums of squares.
        if (r.missingRepeats > 0) {
            report::EmitTemplateBlock();
            // The total degrees of freedom are one less than the values fitted, so adding 1 gives
            // their number back. A layout of 3 rows, 4 columns and 2 repeats holds 24; with 2
            // missing, totalDf is 21 and the note says 22.
            Field("warn", QStringLiteral("WARNING - %1 missing data - fitted to the %2 observed "
                                         "values; rows and columns by Type II sums of squares, "
                                         "each adjusted for the other")
                              .arg(r.missingRepeats)
                              .arg(r.table.totalDf + 1));
        } else {
            report::DropTemplateBlock();
        }
    });
}

// Three variance ratios are reported, each with a P under its own numbered name, so unlike the
// two-way tables no P here depends on the order of the calls.
bool WriteNestedTable(const NestedAnovaResult& r, const QString& titles, QWidget* target) {
    return WriteReport("twonest.rtf", target, [&] {
        Field("tlist", report::RtfEscape(titles));
        FillSourceTable({{"grp", r.groupsSS, r.groupsDf, r.groupsMS},
                         {"sub", r.subgroupsSS, r.subgroupsDf, r.subgroupsMS},
                         {"res", r.residualSS, r.residualDf, r.residualMS}},
                        "tot", r.totalSS, r.totalDf);
        FillStatAndP("f_1", r.f1, "p_1", r.p1);
        FillStatAndP("f_2", r.f2, "p_2", r.p2);
        FillStatAndP("f_3", r.f3, "p_3", r.p3);
    });
}

// Prints the group means, the grand mean and then the subgroup means. Groups and subgroups are
// numbered from 1 in the report and from 0 in the vectors.
bool WriteNestedMeans(const NestedAnovaResult& r,
                      const std::vector<std::vector<QString>>& subgroupTitles, QWidget* target) {
    return WriteReport("nestmean.rtf", target, [&] {
        for (size_t g = 0; g < r.groupSizes.size(); ++g) {
            report::RepeatTemplateBlock();
            Field("grp", Whole(int64_t(g) + 1));
            Field("mean", Stat(r.groupMeans[g]));
            Field("n", report::FormatStat(r.groupSizes[g], 0));
        }
        report::DropTemplateBlock();
        Field("g_mean", Stat(r.grandMean));
        Field("g_n", report::FormatStat(r.N, 0));
        // The subgroup means are one flat list in group order, so s runs on across groups: with 2
        // subgroups in the first group, the second group starts at subgroupMeans[2]. The titles
        // must match that layout, as one title too many in a group would shift every later mean.
        // The bound on s stops the listing when the means run out.
        size_t s = 0;
        for (size_t g = 0; g < subgroupTitles.size(); ++g)
            for (size_t j = 0; j < subgroupTitles[g].size() && s < r.subgroupMeans.size(); ++j) {
                report::RepeatTemplateBlock();
                Field("grp", Whole(int64_t(g) + 1));
                Field("sub_grp", Whole(int64_t(j) + 1));
                Field("title", report::RtfEscape(subgroupTitles[g][j]));
                Field("mean", Stat(r.subgroupMeans[s++]));
            }
        report::DropTemplateBlock();
    });
}

bool WriteFriedmanTable(const FriedmanResult& r, const std::vector<QString>& titles,
                        QWidget* target) {
    return WriteReport("friedman.rtf", target, [&] {
        QStringList ranks;
        // The list shows mean ranks, not sums: a rank sum of 30 over 12 blocks prints as 2.5. With
        // no blocks there is nothing to divide by and an asterisk stands in.
        for (double R : r.rankSums)
            ranks << (r.blocks > 0 ? report::FormatStat(R / r.blocks, 2) : QStringLiteral("*"));
        Field("tlist", TitleList(titles));
        Field("rlist", ranks.join(QStringLiteral(", ")));
        Field("a2", Stat(r.A2));
        Field("nb", Whole(r.blocks));
        Field("t1", Stat(r.T1));
        Field("df", Whole(int64_t(r.rankSums.size()) - 1));
        // The P printed belongs to T2; T1 is given above with its degrees of freedom, treatments
        // less one, but without a P of its own.
        FillStatAndP("t2", r.T2, "p", r.P);
        LargerObservationsNote(r.significant);
    });
}

// Uses the same row layout as the Kruskal-Wallis comparisons, with bars because rank sum
// differences count by size whatever their sign.
bool WriteFriedmanComparisons(const FriedmanComparisons& c, QWidget* target) {
    return WriteReport("frmulti.rtf", target, [&] {
        Field("df", report::FormatStat(c.df, 0));
        Field("t", Stat(c.t));
        RankLines(c.pairs, true);
    });
}

}  // namespace korvane::analyses::anova

// rxc_table_report.cpp: the r x c report's template filling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <bit>
#include <cstdint>
#include <unordered_map>

#include "analyses/tables/rxc_table_window.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::tables {

namespace {

using report::DropTemplateBlock;
using report::EmitTemplateBlock;
using report::FillTemplateField;
using report::FormatStatDefault;
using report::RepeatTemplateBlock;

// x is already on a 0 to 100 scale, since the computation multiplies its shares by 100; nothing is
// scaled here.
QString Pct(double x) { return report::FormatStat(x, 2) + u'%'; }

// A table's figures repeat (counts of a few values, shares of equal counts): each distinct
// figure is written once per report.
class FigureTexts {
public:
    // The formatter is fixed for the life of the cache because the key holds the value alone: 25
    // as a count and 25 as a percentage need two separate objects.
    explicit FigureTexts(QString (*write)(double)) : write_(write) {}
    // The key is the bit pattern of x, so equality is exact and 0.0 and -0.0 get separate entries.
    // The returned reference stays valid while later figures are added, because an unordered_map
    // does not move its elements when it rehashes.
    const QString& operator()(double x) {
        auto [it, added] = texts_.try_emplace(std::bit_cast<uint64_t>(x));
        if (added) it->second = write_(x);
        return it->second;
    }

private:
    QString (*write_)(double);
    std::unordered_map<uint64_t, QString> texts_;
};
// For doubles that hold whole numbers, such as the degrees of freedom: format 'f' with no decimals
// avoids an exponent.
QString Int(double x) { return QString::number(x, 'f', 0); }

// The four tests use the same five field names, so the order of the calls decides which test a set
// of figures belongs to. conf is a fraction: 0.95 is written as 100 * 0.95 = 95. A test on ASE0
// arrives with both limits MissingValue.
void FillTest(const OrdinalTest& t, double conf) {
    FillTemplateField(QStringLiteral("se"), FormatStatDefault(t.SE));
    FillTemplateField(QStringLiteral("p"), numeric::FormatPValue(t.P));
    FillTemplateField(QStringLiteral("pc"), report::FormatStat(100 * conf, 2));
    const auto limits = report::FormatStatLimitsDefault(t.lower, t.upper);
    FillTemplateField(QStringLiteral("ll"), limits.first);
    FillTemplateField(QStringLiteral("ul"), limits.second);
}

}  // namespace

// Fills the template from front to back. Names such as "tot", "score", "dfo" and "po" are filled
// several times with different figures, so the calls must keep the template's order. Each optional
// part is either emitted or dropped, so that the calls after it still meet their own blocks.
void FillRxCReport(const ContingencyTable& table, const RxCStatistics& s,
                   const std::vector<double>& u, const std::vector<double>& v, double conf,
                   const RxCReportOptions& show) {
    const int32_t r = table.rows, c = table.columns;
    FigureTexts stat(&FormatStatDefault), pct(&Pct);
    // Column-major index from 0, as the table and the matrices of s are stored: with r = 3, row 1
    // and column 2 give 2 * 3 + 1 = 7.
    auto cell = [r](int32_t i, int32_t j) { return size_t(j) * size_t(r) + size_t(i); };
    // A line of one value per column: the line's block, then its cell block.
    auto line = [c](bool shown, const QString& field, auto value) {
        if (!shown) {
            DropTemplateBlock();
            return;
        }
        EmitTemplateBlock();
        for (int32_t j = 0; j < c; ++j) {
            RepeatTemplateBlock();
            FillTemplateField(field, value(j));
        }
        // Ends the repeated cell block once the last column is written.
        DropTemplateBlock();
    };
    for (int32_t i = 0; i < r; ++i) {
        RepeatTemplateBlock();
        for (int32_t j = 0; j < c; ++j) {
            RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("obs"), stat(table.cells[cell(i, j)]));
        }
        DropTemplateBlock();
        EmitTemplateBlock();
        FillTemplateField(QStringLiteral("rtot"), stat(s.R[size_t(i)]));
        if (show.scores) {
            EmitTemplateBlock();
            FillTemplateField(QStringLiteral("score"), stat(u[size_t(i)]));
        } else {
            DropTemplateBlock();
        }
        line(show.expected, QStringLiteral("exp"),
             [&](int32_t j) { return stat(s.E[cell(i, j)]); });
        line(show.cellChi, QStringLiteral("chi"),
             [&](int32_t j) { return stat(s.cellChi[cell(i, j)]); });
        // One block holds two lines, the row percentages and then the column percentages, so they
        // are shown or dropped together.
        if (show.percentages) {
            EmitTemplateBlock();
            for (int32_t j = 0; j < c; ++j) {
                RepeatTemplateBlock();
                FillTemplateField(QStringLiteral("pcr"), pct(s.rowPct[cell(i, j)]));
            }
            DropTemplateBlock();
            for (int32_t j = 0; j < c; ++j) {
                RepeatTemplateBlock();
                FillTemplateField(QStringLiteral("pcc"), pct(s.colPct[cell(i, j)]));
            }
            // The emitted cell after the last column holds the row's share of the total; its
            // marker is the column-percent cell's own.
            EmitTemplateBlock();
            FillTemplateField(QStringLiteral("pcc"), pct(s.rowShare[size_t(i)]));
        } else {
            DropTemplateBlock();
        }
    }
    DropTemplateBlock();
    for (int32_t j = 0; j < c; ++j) {
        RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("tot"), stat(s.C[size_t(j)]));
    }
    // Emitting the column-total cell once more, instead of dropping it, makes room for the grand
    // total after the last column.
    EmitTemplateBlock();
    FillTemplateField(QStringLiteral("tot"), FormatStatDefault(s.N));
    line(show.percentages, QStringLiteral("pcg"),
         [&](int32_t j) { return pct(s.colShare[size_t(j)]); });
    line(show.scores, QStringLiteral("score"), [&](int32_t j) { return stat(v[size_t(j)]); });
    // Counts only the cells in rows and columns with a total above 0, whereas the warnings below
    // use all cells: a 4 x 3 table with one empty row gives 9 here and 12 there.
    FillTemplateField(QStringLiteral("tot"), Int(s.cellsUsed));
    const QString all = QString::number(s.cellsAll);
    if (s.k1 > 0) {
        RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("warn"),
                          QStringLiteral("Warning: ") + QString::number(s.k1) +
                              QStringLiteral(" out of ") + all +
                              QStringLiteral(" cells have EXPECTATION < 1"));
    }
    // The cells below 1 are counted here again: expectations of 0.5, 3 and 10 give 1 in the first
    // warning and 2 in this one.
    if (s.k5 > 0) {
        RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("warn"),
                          QStringLiteral("Warning: ") + QString::number(s.k5) +
                              QStringLiteral(" out of ") + all +
                              QStringLiteral(" cells have EXPECTATION < 5"));
    }
    // Closes the warning block, whether it was repeated twice, once or not at all.
    DropTemplateBlock();
    const QString df = Int(s.df);
    FillTemplateField(QStringLiteral("chio"), FormatStatDefault(s.X2));
    FillTemplateField(QStringLiteral("dfo"), df);
    FillTemplateField(QStringLiteral("po"), numeric::FormatPValue(s.pX2));
    FillTemplateField(QStringLiteral("g2"), FormatStatDefault(s.G2));
    // G-square shares the degrees of freedom of Pearson's chi-square and its field names; only its
    // place after "g2" tells the two apart.
    FillTemplateField(QStringLiteral("dfo"), df);
    FillTemplateField(QStringLiteral("po"), numeric::FormatPValue(s.pG2));
    FillTemplateField(QStringLiteral("p2"), s.exactDone ? numeric::FormatPValue(s.exactP)
                                                        : QStringLiteral("not calculated"));
    // A stop label replaces no hybrid label that still applies, because the computation clears
    // hybridUsed when the second run fails or is stopped. The label stays empty after a plain
    // exact result and when the test was not tried.
    QString label = s.hybridUsed ? QStringLiteral("(hybrid approximation)") : QString();
    if (show.exactStop == ExactStop::Cancelled)
        label = QStringLiteral(
            "(cancelled: the chi-square and G-square P values above are asymptotic)");
    if (show.exactStop == ExactStop::TimeLimit)
        label = QStringLiteral(
                    "(stopped after %1 seconds: the chi-square and G-square P values "
                    "above are asymptotic)")
                    .arg(kExactTimeLimitSeconds);
    FillTemplateField(QStringLiteral("lb"), label);
    FillTemplateField(QStringLiteral("chie"), FormatStatDefault(s.X2mean));
    FillTemplateField(QStringLiteral("dfe"), QString::number(s.dfMean));
    FillTemplateField(QStringLiteral("pe"), numeric::FormatPValue(s.pMean));
    FillTemplateField(QStringLiteral("r"), FormatStatDefault(s.rScores));
    FillTemplateField(QStringLiteral("chit"), FormatStatDefault(s.X2trend));
    FillTemplateField(QStringLiteral("pt"), numeric::FormatPValue(s.pTrend));
    FillTemplateField(QStringLiteral("phi"), FormatStatDefault(s.phi));
    FillTemplateField(QStringLiteral("pearson"), FormatStatDefault(s.pearsonC));
    // Only a 2 x 2 table has a signed V, taken from the difference of the diagonal products: rows
    // 10, 5 and 3, 12 give about 0.47, and swapping the rows gives -0.47.
    FillTemplateField(
        QStringLiteral("cramer"),
        FormatStatDefault(s.cramerV) + (s.cramerSigned ? QStringLiteral("  (signed)") : QString()));
    FillTemplateField(QStringLiteral("gamma"), FormatStatDefault(s.gamma));
    // ASE1 comes first, as the one with confidence limits; the ASE0 test follows with a P value
    // only.
    FillTest(s.gammaAse1, conf);
    FillTest(s.gammaAse0, conf);
    FillTemplateField(QStringLiteral("taub"), FormatStatDefault(s.tauB));
    // Both tests of tau b stand under the one statistic, as those of gamma do.
    FillTest(s.tauBAse1, conf);
    FillTest(s.tauBAse0, conf);
}

}  // namespace korvane::analyses::tables

// diversity_window.cpp: the diversity indices' front end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/nonparametric/diversity_window.h"

#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/nonparametric/gini_window.h"
#include "analyses/nonparametric/inequality_computation.h"
#include "analyses/nonparametric/sample_data_window.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::nonparametric {

namespace {

// Computes diversity indices for each selected column of class counts and prints them, with
// asymptotic and bootstrap intervals, in one repeated block of diversity.rtf. The confidence
// level, its quantiles and the number of resamples are asked for once, during selection, and
// shared by reference with the later steps. Asking also seeds the random generator, so it must
// come before ComputeDiversity draws from it. The totals of all columns are checked before any
// bootstrap starts. Classes is applied afresh in the check and in the computation, so both see the
// same counts.
constexpr int32_t kDiversityMessageStyle = 16432;  // OK, exclamation icon, Help

// A column's classes: the positive whole numbers in row order.
std::vector<double> Classes(int32_t column) {
    // Zeros, negative numbers and fractions are left out: cells of 3, 0, 2.5 and 4 give the counts
    // 3 and 4.
    std::vector<double> counts;
    for (double v : ColumnValues(column))
        if (v > 0 && v == std::floor(v)) counts.push_back(v);
    return counts;
}

}  // namespace

void RunDiversityIndices(int32_t helpContext) {
    namespace dlg = platform::dialogs;
    // AskBootstrapSettings fills these: c is the confidence level as a fraction, z and t are its
    // quantiles, and B is the number of resamples. They are declared out here because the steps
    // below hold references to them.
    double c = 0, z = 0, t = 0;
    int32_t B = 0;
    AnalysisFrame frame;
    frame.templateFile = QStringLiteral("diversity.rtf");
    frame.helpContext = helpContext;
    frame.selection.groupingChoice = true;
    auto ask = [&] {
        // Passing &t asks for the additional quantile based on B - 1, which the t intervals of
        // this report need.
        return AskBootstrapSettings(QStringLiteral("Diversity"), helpContext, c, z, B, &t);
    };
    frame.selection.select = [&](bool byGroups) { return SelectThenAsk(byGroups, ask); };
    frame.afterSelection = [&] {
        // The resamples draw the individuals one by one, counted in 32 bits.
        for (int32_t i = 0; i < SelectedColumns(); ++i) {
            // Summed as a double so that the total cannot wrap before it is compared: 2147483647
            // is accepted and 2147483648 refused.
            double total = 0;
            for (double v : Classes(i)) total += v;
            if (total > 2147483647.0) {
                services::ClearBusyCursor();
                dlg::ShowCenteredMessage(
                    QStringLiteral("Error: the total count of a sample must not exceed "
                                   "2147483647."),
                    kDiversityMessageStyle, QStringLiteral("Diversity indices"));
                return false;
            }
        }
        return true;
    };
    frame.compute = [&] {
        using platform::runtime::MissingValue;
        using report::FillTemplateField;
        using report::FormatStatDefault;
        const auto& records = worksheet::analysisData().ColumnRecords;
        const QString pc = report::FormatStat(c * 100, 2);
        // The richness limits are integers and cannot hold MissingValue, so -1 stands for no limit
        // and prints as an asterisk.
        auto whole = [](int64_t v) { return v == -1 ? QStringLiteral("*") : QString::number(v); };
        // Turns a variance into a standard error, 4 into 2. A variance of 0 or below becomes a
        // missing value instead of a standard error of 0 or NaN.
        auto root = [](double v) { return FormatStatDefault(v > 0 ? std::sqrt(v) : MissingValue); };
        for (int32_t i = 0; i < SelectedColumns(); ++i) {
            services::ShowProgress(QStringLiteral("Bootstrapping diversity indices"));
            services::ClearBusyCursor();
            const std::vector<double> counts = Classes(i);
            // One column with fewer than three usable classes ends the whole run, even when blocks
            // for earlier columns have been filled. The progress text is cleared first because the
            // normal clearing further down is not reached.
            if (counts.size() < 3) {
                services::ShowProgress(QString());
                services::ClearBusyCursor();
                dlg::ShowCenteredMessage(QStringLiteral("Too few observations.  Please use three "
                                                        "or more non-zero positive integers."),
                                         kDiversityMessageStyle,
                                         QStringLiteral("Diversity indices"));
                return false;
            }
            // Every column draws from the one generator seeded after the settings were given, so a
            // column's resamples depend on the columns before it.
            const DiversityResult r = ComputeDiversity(
                counts, B, c, z, t, [] { return numeric::lib::MTRND(); }, ShellProgress());
            services::ShowProgress(QString());
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("ti"), ColumnTitle(i));
            FillTemplateField(QStringLiteral("n"), CountText(r.N));
            // With 10 observations on record and an r.s of 7 the note reports 3 others; with equal
            // numbers the field is left empty.
            const int32_t skipped = records[size_t(i)].N - r.s;
            FillTemplateField(QStringLiteral("msg"),
                              skipped == 0 ? QString()
                                           : QStringLiteral("(note ") + QString::number(skipped) +
                                                 QStringLiteral(" other observations not used)"));
            FillTemplateField(QStringLiteral("s"), QString::number(r.s));
            FillTemplateField(QStringLiteral("stotal"), QString::number(r.richness));
            FillTemplateField(QStringLiteral("se"), root(r.richnessVariance));
            FillTemplateField(QStringLiteral("pc"), pc);
            FillTemplateField(QStringLiteral("from"), whole(r.richnessLower));
            FillTemplateField(QStringLiteral("to"), whole(r.richnessUpper));
            // Lets one loop print both indices. A null name marks Simpson's index, whose estimate
            // is filled before the loop.
            struct Index {
                double V, Vs, lower, upper, bias, se, seLower, seUpper, tLower, tUpper;
                const char* name;
                double value;
            };
            // The values are matched to the members by position, and nearly all are doubles, so a
            // swapped pair would compile and print under the wrong heading.
            const Index indices[2] = {
                {r.VD, r.VDs, r.simpsonLower, r.simpsonUpper, r.simpsonBias, r.simpsonSE,
                 r.simpsonSELower, r.simpsonSEUpper, r.simpsonTLower, r.simpsonTUpper, nullptr,
                 r.simpson},
                {r.VH, r.VHs, r.shannonLower, r.shannonUpper, r.shannonBias, r.shannonSE,
                 r.shannonSELower, r.shannonSEUpper, r.shannonTLower, r.shannonTUpper, "shannon",
                 r.shannon},
            };
            // One text of each index told apart from the limits of all three of its intervals.
            report::IntervalsTexts texts[2];
            // All three intervals of an index are formatted together and ahead of printing,
            // because the number of digits in the estimate's text may depend on each of them.
            for (size_t k = 0; k < 2; ++k) {
                const Index& x = indices[k];
                texts[k] = report::FormatStatIntervalsDefault(
                    x.value, {{x.lower, x.upper}, {x.seLower, x.seUpper}, {x.tLower, x.tUpper}});
            }
            // Simpson's estimate is filled here because dom and ds come between it and its
            // standard errors.
            FillTemplateField(QStringLiteral("simpson"), texts[0].estimate);
            FillTemplateField(QStringLiteral("dom"), FormatStatDefault(r.dominance));
            FillTemplateField(QStringLiteral("ds"), FormatStatDefault(r.reciprocal));
            for (size_t k = 0; k < 2; ++k) {
                const Index& x = indices[k];
                // The positions follow the order in which the pairs were passed above: asymptotic,
                // from the bootstrap standard error, and from t.
                const auto& ci = texts[k].limits[0];
                const auto& seCi = texts[k].limits[1];
                const auto& tCi = texts[k].limits[2];
                if (x.name) FillTemplateField(QString::fromLatin1(x.name), texts[k].estimate);
                FillTemplateField(QStringLiteral("se"), root(x.V));
                FillTemplateField(QStringLiteral("ses"), root(x.Vs));
                FillTemplateField(QStringLiteral("pc"), pc);
                FillTemplateField(QStringLiteral("from"), ci.first);
                FillTemplateField(QStringLiteral("to"), ci.second);
                FillTemplateField(QStringLiteral("boots"), QString::number(B));
                FillTemplateField(QStringLiteral("bias"), FormatStatDefault(x.bias));
                // This is the second se of the index: the first was the root of its variance, this
                // one is the bootstrap's own and needs no root.
                FillTemplateField(QStringLiteral("se"), FormatStatDefault(x.se));
                FillTemplateField(QStringLiteral("pc"), pc);
                FillTemplateField(QStringLiteral("from"), seCi.first);
                FillTemplateField(QStringLiteral("to"), seCi.second);
                FillTemplateField(QStringLiteral("pc"), pc);
                FillTemplateField(QStringLiteral("from"), tCi.first);
                FillTemplateField(QStringLiteral("to"), tCi.second);
            }
        }
        report::DropTemplateBlock();
        return true;
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::nonparametric

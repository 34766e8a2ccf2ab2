// categorical_agreement_window.cpp: the categorical agreement command.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/categorical_agreement_window.h"

#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/tables/category_lists_computation.h"
#include "analyses/tables/crosstab_counts_computation.h"
#include "analyses/tables/kappa_computation.h"
#include "analyses/tables/multi_rater_kappa_computation.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/message_box.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/fetched_cells.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::tables {

namespace {

using platform::runtime::MissingValue;
using report::FillTemplateField;
using report::FormatStatDefault;

// Measures how far raters agree on categories and writes the report. RunCategoricalAgreement
// fetches one column per rater and branches on their number: two columns go through a merged
// category list, a crosstab and a table of weights to kappa, weighted kappa, Scott's pi and
// Maxwell's tests, while any other number goes to RunMultiRaterKappa. The fetched data is shared
// state that a fetch of user weights overwrites, so what the report needs of the raters is taken
// out first. Both paths leave through Finish, whose argument must tell whether BeginCalculation
// has run. Field names recur within a template, so the order of the Fill calls matters.
const QString kMethods[3] = {QStringLiteral("1-abs(i-j)/(1-k)"),
                             QString::fromUtf8("1-[(i-j)/(1-k)]\u00b2"),
                             QStringLiteral("user defined")};

void Fill(const char* name, const QString& v) { FillTemplateField(QString::fromLatin1(name), v); }

// Fills the next z and p fields for a kappa. With a standard error of 0 or MissingValue there is
// no quotient to form, so both fields get MissingValue and the tail area is not computed.
void FillTest(double kappa, double se) {
    const bool none = se == 0 || se == MissingValue;
    double z = none ? MissingValue : kappa / se;
    Fill("z", FormatStatDefault(z));
    Fill("p", numeric::FormatPValue(none ? MissingValue : numeric::NormalTailP(z)));
}

// Common exit of both kappa paths. It ends the calculation state if one was begun, reports a
// pending analysis fault and releases the fetched data, so no column record may be used after it.
void Finish(bool calculating) {
    if (calculating) services::EndCalculation();
    services::ClearBusyCursor();
    if (AnalysisFaultPending())
        platform::dialogs::ShowCenteredMessage(
            QStringLiteral("Error: ") + worksheet::pendingAnalysisFault().Description(),
            platform::dialogs::kStyleOkExclamation);
    worksheet::ReleaseAnalysisData();
}

CategoryList RaterCategories(const worksheet::ColumnRecord& rec) {
    return CategoriesOfLabels(rec.CategoryLabels, rec.CategoryCount);
}

// "A, B and C": the fetched raters' columns.
QString RaterColumns(int32_t m) {
    QStringList letters;
    for (int32_t c = 0; c < m; ++c)
        letters << worksheet::ColumnLetters(worksheet::FetchedCells(c, 4).column);
    const QString last = letters.isEmpty() ? QString() : letters.takeLast();
    // The last letter was taken off the list before this test, so a single column prints alone,
    // without "and".
    return letters.isEmpty() ? last
                             : letters.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// An empty label stands for "no category at all"; callers pass a label only when exactly one
// category exists.
QString OneCategoryReason(const QString& columns, const QString& label) {
    const QString what =
        label.isEmpty()
            ? QStringLiteral("the columns %1 hold no category").arg(columns)
            : QStringLiteral("the columns %1 hold one category only, \"%2\"").arg(columns, label);
    return launch::ReasonSentence(what, QStringLiteral("agreement needs two categories or more"));
}

// Three or more raters: the categories of all raters together ("* (missing)" always set
// aside), one kappa per category, and the two-category or average kappa with its test.
void RunMultiRaterKappa(int32_t helpContext) {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const int32_t m = d.Bounds.DataLastColumn + 1, n = d.ColumnRecords[0].N;
    CategoryList labels;
    // Collects the union of the raters' categories without regard to case. The code is stored as 0
    // because each column numbers its categories in its own way, so no single code would fit them
    // all.
    for (int32_t c = 0; c < m; ++c)
        for (const CategoryEntry& e : RaterCategories(d.ColumnRecords[size_t(c)]))
            if (std::none_of(labels.begin(), labels.end(), [&](const CategoryEntry& l) {
                    return l.label.compare(e.label, Qt::CaseInsensitive) == 0;
                }))
                labels.push_back({e.label, 0});
    SortCategoryLabels(labels);
    const int32_t k = int32_t(labels.size());
    // Each rating will hold an index into the sorted `labels`, from 0 to k - 1; -1 marks a subject
    // this rater put into no category.
    std::vector<std::vector<int32_t>> ratings(size_t(m), std::vector<int32_t>(size_t(n), -1));
    for (int32_t c = 0; c < m; ++c) {
        const worksheet::ColumnRecord& rec = d.ColumnRecords[size_t(c)];
        // Translates this column's own codes into the common index. If the column has 1 = "A", 2 =
        // "* (missing)", 3 = "C" and the common list is A, B, C, then slot is -1, 0, -1, 2.
        // Missing stays at -1 because it was kept out of `labels`.
        std::vector<int32_t> slot(rec.CategoryLabels.size(), -1);
        for (size_t j = 1; j < rec.CategoryLabels.size(); ++j)
            for (int32_t l = 0; l < k; ++l)
                if (labels[size_t(l)].label.compare(rec.CategoryLabels[j], Qt::CaseInsensitive) ==
                    0)
                    slot[j] = l;
        for (int32_t i = 1; i <= n && size_t(i) < d.DataMatrix[size_t(c)].size(); ++i) {
            const double v = d.DataMatrix[size_t(c)][size_t(i)];
            // Only whole codes within the label table may be used as an index; anything else,
            // MissingValue included, leaves the rating at -1. Rows count from 1 in the data and
            // from 0 in `ratings`.
            if (v >= 1 && v < double(slot.size()) && v == std::trunc(v))
                ratings[size_t(c)][size_t(i - 1)] = slot[size_t(v)];
        }
    }
    const MultiRaterKappa r = ComputeMultiRaterKappa(ratings, k);
    if (r.fault != 0) {
        const QString columns = RaterColumns(m);
        launch::ShowInvalidInputError(
            r.fault == kMultiRaterOneCategory
                ? OneCategoryReason(columns, k == 1 ? labels[0].label : QString())
                : launch::ReasonSentence(
                      QStringLiteral("no subject in the columns %1 is rated more than once")
                          .arg(columns),
                      QStringLiteral("agreement needs subjects with two ratings or more")));
        // The calculation state has not been entered yet, hence false; the exits below pass true.
        return Finish(false);
    }
    services::BeginCalculation();
    if (!report::ChooseReportWindow()) return Finish(true);
    const QString ratingsText = r.constant ? QString::number(qint64(r.minimum))
                                           : QStringLiteral("%1 to %2 (median %3)")
                                                 .arg(qint64(r.minimum))
                                                 .arg(qint64(r.maximum))
                                                 .arg(FormatStatDefault(r.median));
    // A missing z prints a star here and is kept away from the tail area function.
    auto pOf = [](double z) {
        if (z == MissingValue) return QStringLiteral("*");
        return numeric::FormatPValue(numeric::NormalTailP(z));
    };
    // Two categories share a single kappa, so this template has no block per category. Its
    // standard error and z are printed whether or not the number of ratings is constant, unlike
    // those in the other branch.
    if (k == 2) {
        if (!report::LoadReportTemplate(QStringLiteral("kappa2.rtf"))) return Finish(true);
        Fill("r", ratingsText);
        Fill("k", FormatStatDefault(r.kappa));
        Fill("se", FormatStatDefault(r.SE));
        Fill("z", FormatStatDefault(r.z));
        Fill("p", pOf(r.z));
    } else {
        if (!report::LoadReportTemplate(QStringLiteral("kappam.rtf"))) return Finish(true);
        Fill("cats", QString::number(k));
        Fill("r", ratingsText);
        const QString star = QStringLiteral("*");
        for (int32_t c = 0; c < k; ++c) {
            const CategoryKappa& ck = r.categories[size_t(c)];
            report::RepeatTemplateBlock();
            // Labels come from the worksheet, and a brace or backslash in one would otherwise be
            // read as RTF markup.
            Fill("resp", report::RtfEscape(labels[size_t(c)].label));
            Fill("k", FormatStatDefault(ck.kappa));
            // With a varying number of ratings per subject the kappas are still shown, but the
            // standard errors, z and p become stars, and the final p field explains why.
            Fill("se", r.constant ? FormatStatDefault(ck.SE) : star);
            Fill("z", r.constant ? FormatStatDefault(ck.z) : star);
            Fill("p", r.constant ? pOf(ck.z) : star);
        }
        report::DropTemplateBlock();
        Fill("kc", FormatStatDefault(r.kappa));
        Fill("sec", r.constant ? FormatStatDefault(r.SE) : star);
        Fill("zc", r.constant ? FormatStatDefault(r.z) : star);
        Fill("p", r.constant ? pOf(r.z)
                             : QStringLiteral("* number of ratings per subject not constant, so "
                                              "tests do not apply"));
    }
    report::CloseReportText();
    if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
        out->setProperty("HelpContextID", helpContext);
        report::FlushReportText(out);
    }
    Finish(true);
}

}  // namespace

void RunCategoricalAgreement(int32_t helpContext) {
    worksheet::pendingAnalysisFault().Clear();
    services::SetBusyCursor();
    double conf = launch::AskConfidenceLevel().value_or(0);
    // Written as a negated comparison so that NaN falls back to 95% as well as 0, which stands for
    // no answer.
    if (!(conf > 0)) conf = 0.95;
    // Turns a two-sided level into the upper quantile's probability: 0.95 gives 1 - 0.05 / 2 =
    // 0.975, and z is then about 1.96.
    double p = 1 - (1 - conf) / 2;
    int32_t gf = 0;
    const double z = numeric::lib::GAUINV(&p, &gf);
    if (!worksheet::FetchWorksheetData(
            4, 2, 200,
            QStringLiteral("Select RESPONSES (one column per rater, one row per subject)"), false))
        return Finish(false);
    worksheet::AnalysisData& d = worksheet::analysisData();
    // Must come before `n` is read: the row count is taken from the first column alone, so columns
    // of unequal length have to be filled up first.
    if (d.Bounds.DataMinRows != d.Bounds.DataMaxRows) worksheet::PadColumnsWithMissing();
    // DataLastColumn counts from 0, so two raters give a last column of 1.
    if (d.Bounds.DataLastColumn + 1 != 2) return RunMultiRaterKappa(helpContext);
    const int32_t n = d.ColumnRecords[0].N;
    auto codes = [&](int32_t c) {
        std::vector<double> x;
        for (int32_t s = 1; s <= n; ++s)
            x.push_back(size_t(s) < d.DataMatrix[size_t(c)].size()
                            ? d.DataMatrix[size_t(c)][size_t(s)]
                            : MissingValue);
        return x;
    };
    // Taken as copies, not references, because the weights may later be fetched into these same
    // records.
    const QString title1 = d.ColumnRecords[0].Title, title2 = d.ColumnRecords[1].Title;
    // Named now: the table of weights is fetched over these columns' places.
    const QString raterColumns = RaterColumns(2);
    CategoryList rater1 = RaterCategories(d.ColumnRecords[0]);
    CategoryList rater2 = RaterCategories(d.ColumnRecords[1]);
    // Brings both lists to the same labels in the same positions, a category used by one rater
    // only being added to the other. The crosstab is therefore square, with perfect agreement on
    // its diagonal.
    MergeCategoryLists(rater2, rater1);
    const int32_t k = int32_t(rater1.size());
    const ContingencyTable counts = CountCrossTables(codes(0), rater1, codes(1), rater2).front();
    // One category leaves no agreement to measure.
    if (k < 2) {
        launch::ShowInvalidInputError(
            OneCategoryReason(raterColumns, k == 1 ? rater1[0].label : QString()));
        return Finish(false);
    }
    const size_t K = static_cast<size_t>(k);
    // W starts as a copy of the zeroed T, so it has the right shape and any weight not supplied
    // later stays 0.
    AgreementTable T(K, std::vector<double>(K)), W = T;
    // The counts are addressed from 1 and the agreement table from 0; rows belong to the first
    // rater and columns to the second.
    for (int32_t a = 0; a < k; ++a)
        for (int32_t b = 0; b < k; ++b) T[size_t(a)][size_t(b)] = counts.at(a + 1, b + 1);

    launch::OptForm& opt = launch::TheOptForm();
    opt.Label(0)->setText(QString());
    opt.Label(1)->setText(QString());
    // Method 1 also applies when the options dialog returns false, which is why only the second
    // and third buttons are looked at. The text printed in the report is kMethods[method - 1].
    int method = 1;
    if (launch::RunOptionsDialog(QStringLiteral("^") + kMethods[0] + QStringLiteral("|^") +
                                     kMethods[1] + QStringLiteral("|^") + kMethods[2],
                                 QStringLiteral("Select method for weighted kappa"))) {
        if (opt.Opt(1)->isChecked()) method = 2;
        if (opt.Opt(2)->isChecked()) method = 3;
    }
    // User weights are fetched before the calculation begins, so abandoning the selection can
    // leave through Finish(false).
    if (method == 3) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                k, 2, k, k,
                QStringLiteral("Select table of WEIGHTS (%1 rows by %2 columns)").arg(k).arg(k),
                false))
            return Finish(false);
        for (int32_t c = 0; c < k; ++c)
            for (int32_t r = 1; r <= d.ColumnRecords[size_t(c)].N && r <= k; ++r) {
                const double w = d.DataMatrix[size_t(c)][size_t(r)];
                // A missing weight counts as 0, like a cell below the end of a short column.
                W[size_t(c)][size_t(r - 1)] = w == MissingValue ? 0 : w;
            }
    }
    services::BeginCalculation();
    if (!report::ChooseReportWindow()) return Finish(true);
    // The crosstab is a report text of its own, closed and flushed before kappa starts. If its
    // template cannot be loaded it is left out and the kappa part still runs.
    if (report::LoadReportTemplate(QStringLiteral("xtab.rtf"))) {
        Fill("ylab", report::RtfEscape(title1));
        Fill("xlab", report::RtfEscape(title2));
        for (const CategoryEntry& e : rater2) {
            report::RepeatTemplateBlock();
            Fill("x", report::RtfEscape(e.label));
        }
        report::DropTemplateBlock();
        for (int32_t a = 0; a < k; ++a) {
            report::RepeatTemplateBlock();
            Fill("y", report::RtfEscape(rater1[size_t(a)].label));
            for (int32_t b = 0; b < k; ++b) {
                report::RepeatTemplateBlock();
                Fill("tot", FormatStatDefault(T[size_t(a)][size_t(b)]));
            }
            report::DropTemplateBlock();
        }
        report::DropTemplateBlock();
        report::CloseReportText();
        if (reporteditor::RichTextEditor* out = report::OutputReportEditor())
            report::FlushReportText(out);
    }
    if (!report::LoadReportTemplate(QStringLiteral("kappa.rtf"))) return Finish(true);
    if (method != 3)
        for (int32_t a = 0; a < k; ++a)
            for (int32_t b = 0; b < k; ++b) {
                // The distance between two categories as a share of the largest possible one; k is
                // at least 2 here, so the divisor is not 0. With k = 3, neighbours have |f| = 0.5
                // and get weight 0.5 by method 1 or 0.75 by method 2. The diagonal gets 1 and
                // opposite corners get 0.
                const double f = double(a - b) / double(k - 1);
                W[size_t(a)][size_t(b)] = method == 1 ? 1 - std::abs(f) : 1 - f * f;
            }
    const KappaStatistics s = ComputeKappaStatistics(T, W, z);
    if (s.status != 0) {
        launch::ShowInvalidInputError(
            s.fault == kKappaEmptyTable
                ? launch::ReasonSentence(
                      QStringLiteral("no subject in the columns %1 is rated by both raters")
                          .arg(raterColumns),
                      QStringLiteral("agreement needs a rated subject"))
                : QStringLiteral("The ratings in the columns %1 leave kappa or its standard "
                                 "error undefined (a chance agreement of 1 or a negative "
                                 "variance).")
                      .arg(raterColumns));
        // The kappa template is already loaded at this point, so its text has to be closed before
        // leaving.
        report::CloseReportText();
        return Finish(true);
    }
    Fill("po", report::FormatStat(s.Po * 100, 2));
    Fill("pe", report::FormatStat(s.Pe * 100, 2));
    // Takes the table as three counts: both raters in the first category, the two disagreeing
    // cells added together, and both in the second category. For other sizes the default value is
    // a placeholder, so its status means nothing unless k is 2.
    const BinaryKappaLimits b =
        k == 2 ? ComputeBinaryKappaLimits(int32_t(T[0][0]), int32_t(T[0][1] + T[1][0]),
                                          int32_t(T[1][1]), z)
               : BinaryKappaLimits{};
    // One text of kappa told apart from its limits and from the binary limits printed below.
    const bool binaryLimits = k == 2 && b.status == 0;
    const report::IntervalsTexts kappaTexts = report::FormatStatIntervalsDefault(
        s.kappa, {{s.lower, s.upper},
                  {binaryLimits ? b.lower : MissingValue, binaryLimits ? b.upper : MissingValue}});
    // Entry 0 holds the limits of kappa itself; entry 1, the binary limits, is used near the end
    // of the report.
    const report::IntervalTexts kappa{kappaTexts.estimate, kappaTexts.limits[0].first,
                                      kappaTexts.limits[0].second};
    Fill("kappa", kappa.estimate);
    Fill("se", FormatStatDefault(s.se));
    Fill("pc", FormatStatDefault(conf * 100));
    Fill("from", kappa.lower);
    Fill("to", kappa.upper);
    FillTest(s.kappa, s.se);
    Fill("method", kMethods[method - 1]);
    for (int32_t a = 0; a < k; ++a) {
        report::RepeatTemplateBlock();
        for (int32_t b = 0; b < k; ++b) {
            report::RepeatTemplateBlock();
            // The weights are printed with the user's number of decimals for P values, not in the
            // default statistic format.
            Fill("tot", report::FormatStat(W[size_t(a)][size_t(b)], numeric::DecimalPlacesP()));
        }
        report::DropTemplateBlock();
    }
    report::DropTemplateBlock();
    // From here the same field names are filled again, now with the weighted figures.
    Fill("po", report::FormatStat(s.Pow * 100, 2));
    Fill("pe", report::FormatStat(s.Pew * 100, 2));
    const report::IntervalTexts weighted =
        report::FormatStatIntervalDefault(s.weighted, s.lowerWeighted, s.upperWeighted);
    Fill("kappa", weighted.estimate);
    Fill("se", FormatStatDefault(s.seWeighted));
    Fill("pc", report::FormatStat(conf * 100, 1));
    Fill("from", weighted.lower);
    Fill("to", weighted.upper);
    FillTest(s.weighted, s.seWeighted);
    // The unweighted observed agreement is printed once more, this time beside the chance
    // agreement that goes with Scott's pi.
    Fill("po", report::FormatStat(s.Po * 100, 2));
    Fill("spe", report::FormatStat(s.Ps * 100, 2));
    Fill("spi", FormatStatDefault(s.scottPi));
    // The condition matches `binaryLimits` above, so entry 1 holds real limits whenever this block
    // is filled in.
    if (k == 2 && b.status == 0) {
        report::EmitTemplateBlock();
        Fill("pc", report::FormatStat(conf * 100, 1));
        const auto& binary = kappaTexts.limits[1];
        Fill("lwr", binary.first);
        Fill("upr", binary.second);
    } else {
        report::DropTemplateBlock();
    }
    const MaxwellChiSquares m = ComputeMaxwellChiSquares(T);
    // The marginal chi-square can be undefined; its degrees of freedom and p are then printed as
    // missing, and no tail area is computed from MissingValue.
    const bool marginal = m.marginal != MissingValue;
    Fill("x2", FormatStatDefault(m.marginal));
    Fill("df", marginal ? QString::number(k - 1) : FormatStatDefault(MissingValue));
    Fill("p", marginal ? numeric::FormatPValue(numeric::ChiSquareTailP(m.marginal, k - 1))
                       : FormatStatDefault(MissingValue));
    Fill("x2m", FormatStatDefault(m.symmetry));
    Fill("df", QString::number(m.symmetryDf));
    Fill("p", numeric::FormatPValue(numeric::ChiSquareTailP(m.symmetry, m.symmetryDf)));
    report::CloseReportText();
    if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
        out->setProperty("HelpContextID", helpContext);
        report::FlushReportText(out);
    }
    Finish(true);
}

}  // namespace korvane::analyses::tables

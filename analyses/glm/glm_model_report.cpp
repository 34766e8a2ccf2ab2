// glm_model_report.cpp: the logistic and Poisson data preparation, base analyses, model
// analyses and ratio reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLabel>
#include <algorithm>
#include <cmath>
#include <utility>

#include "analyses/glm/glm_fit_computation.h"
#include "analyses/glm/glm_report.h"
#include "analyses/glm/glm_report_support.h"
#include "launch/numeric_services.h"
#include "launch/option_form.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/input_parsing.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"

namespace korvane::analyses::glm {

namespace dlg = platform::dialogs;
using report::FillTemplateField;

// Takes the logistic and Poisson regressions from the launcher's options and columns to finished
// RTF reports. The base run reads its options from a static matrix shared by all callers, prepares
// the observations, fits the models into a GlmModelState and writes the base report. The model
// analysis and ratio reports fit nothing themselves but read that state, so a base run must have
// filled it first. Report code opens a template, fills its fields and then flushes the text. Names
// such as "df" and "p" are filled several times with different values, so the order of the calls
// has to follow the template.
std::vector<std::vector<double>>& AuxiliaryMatrix() {
    static std::vector<std::vector<double>> matrix(1, std::vector<double>(1, 0.0));
    return matrix;
}

// Discards whatever the matrix held. Row 0 and column 0 are spare so that options count from 1:
// four rows give five, 0 to 4, of two zeros each. A count of zero or less leaves a single 1 by 1
// cell, which LaunchOption reads as 0 for any row.
void SizeAuxiliaryMatrix(int32_t rows) {
    if (rows <= 0)
        AuxiliaryMatrix().assign(1, std::vector<double>(1, 0.0));
    else
        AuxiliaryMatrix().assign(size_t(rows) + 1, std::vector<double>(2, 0.0));
}

double LaunchOption(int32_t row) {
    const auto& m = AuxiliaryMatrix();
    // The column test matters as well as the row test, because the unsized matrix does have a row
    // 0 but no element 1 in it.
    if (row < 0 || size_t(row) >= m.size() || m[size_t(row)].size() < 2) return 0;
    return m[size_t(row)][1];
}

GlmLaunchOptions LaunchedOptions() {
    // The order here must match the fields of GlmLaunchOptions: intercept, precision, weights,
    // exposure. A flag is on only when its cell is exactly 1. An unsized matrix therefore gives no
    // intercept and a precision of 0, not the defaults the struct declares.
    return {LaunchOption(1) == 1, LaunchOption(2), LaunchOption(3) == 1, LaunchOption(4) == 1};
}

GlmLaunchData LaunchedData() {
    const auto& d = worksheet::analysisData();
    // The result points into the shared worksheet data and copies no column, so it has to be used
    // before those columns are replaced.
    return {&d.DataMatrix, &d.ColumnRecords, d.Bounds.DataLastColumn};
}

// count is the total dropped and zeroExposures the part of it due to the exposure. With 5 and 2
// the message reports 3 observations with missing data and then 2 with an unusable exposure. The
// busy cursor is cleared first because the message box waits for the user.
void WarnDroppedObservations(int32_t count, const GlmPanel& panel, int32_t zeroExposures) {
    services::ClearBusyCursor();
    const int32_t missing = count - zeroExposures;
    QString why;
    if (missing > 0)
        why =
            QString::number(missing) + QStringLiteral(" observations dropped due to missing data");
    if (zeroExposures > 0)
        why += (why.isEmpty() ? QString() : QStringLiteral(";\r\n")) +
               QString::number(zeroExposures) +
               QStringLiteral(
                   " observations dropped because their exposure is zero or less "
                   "(the offset is its logarithm)");
    dlg::ShowCenteredMessage(
        why + (zeroExposures > 0
                   ? QStringLiteral(".\r\nMake sure that the observations dropped are not a "
                                    "subgroup.")
                   : QStringLiteral(".\r\nMake sure that observations with missing data "
                                    "are not a subgroup.")),
        dlg::kInformation | dlg::kHelpButton, panel.caption, std::nullopt, std::nullopt,
        panel.owner);
}

namespace support {

QString Stat(double x) { return report::FormatStatDefault(x); }
QString PText(double p) { return numeric::FormatPValue(p); }
// A missing statistic bypasses the chi-square routine, which would otherwise take the marker for
// an ordinary number.
QString ChiP(double x, double df) {
    return PText(x == MissingValue ? MissingValue : numeric::ChiSquareTailP(x, df));
}
QString Title(const GlmModelState& s, int32_t c) {
    // Titles are free text from the worksheet, so they are escaped before entering RTF, where a
    // brace or backslash would be read as markup. An index out of range gives an empty string,
    // which callers test for their own fallback.
    return c >= 0 && size_t(c) < s.Labels.size() ? report::RtfEscape(s.Labels[size_t(c)])
                                                 : QString();
}
// Maps parameter k, from 1, to its title. Labels[0] belongs to the response and the predictors
// start at 1, so with an intercept parameter 2 takes Labels[1], and without one parameter 1 does.
QString ParameterTitle(const GlmModelState& s, int32_t k, const char* interceptWord) {
    if (s.HasIntercept && k == 1) return QString::fromLatin1(interceptWord);
    return Title(s, s.HasIntercept ? k - 1 : k);
}
double NormalTwoSided(double z) { return numeric::NormalTwoSidedP(z); }
// On success the busy cursor stays set until Finish clears it. On failure it is cleared here, so
// the caller just returns and must not call Finish.
bool Begin(const char* file) {
    services::SetBusyCursor();
    if (report::LoadReportTemplate(QString::fromLatin1(file))) return true;
    services::ClearBusyCursor();
    return false;
}
void Finish(const GlmPanel& panel) {
    report::CloseReportText();
    report::FlushReportText(panel.out);
    services::ClearBusyCursor();
}
ConfidenceLevel ReadConfidence(const GlmPanel& panel) {
    ConfidenceLevel c;
    // The text is a percentage, so 95 is passed as 0.95. The routine hands back both the normal
    // quantile z and alpha; reports print their level from alpha, as (1 - alpha) * 100.
    numeric::QuantileForConfidence(
        0, c.z, platform::runtime::ParseNumberInput(panel.confText) / 100, c.alpha);
    return c;
}

GlmFitInput FitInput(const GlmModelState& s, bool intercept, std::vector<double> design,
                     int32_t columns, int32_t k, int32_t limit) {
    GlmFitInput in;
    in.intercept = intercept;
    in.useWeights = s.UseWeights;
    in.n = s.ObservationCount;
    in.p = columns;
    in.design = std::move(design);
    in.include.resize(size_t(columns));
    // Every design column is included, numbered from 1 although the vector itself starts at 0:
    // three columns give 1, 2, 3.
    for (int32_t c = 0; c < columns; ++c) in.include[size_t(c)] = c + 1;
    in.k = k;
    in.response = s.Responses;
    in.size = s.Trials;
    in.priorWeights = s.PriorWeights;
    in.tolerance = s.Precision;
    in.iterationLimit = limit;
    return in;
}

}  // namespace support

using namespace support;

namespace {

QString FitErrorText(int32_t fault, bool poisson) {
    switch (fault) {
        case kGlmNegativeTrials:
            return QStringLiteral("subjects < 0");
        case kGlmInvalidResponse:
            return QStringLiteral("responders > subjects or responders < 0");
        case kGlmBoundaryHit:
            return QStringLiteral("boundary hit, try dropping predictors");
        case kGlmNotConverged:
            return QStringLiteral("failed to converge in 200 iterations");
        case kGlmNoWorkStorage:
            return QStringLiteral("not enough memory for this calculation");
        default:
            // Codes without a text of their own are shown one higher than their value, so an
            // unlisted code 20 reads "Logit_err 21".
            return (poisson ? QStringLiteral("Poisn_err ") : QStringLiteral("Logit_err ")) +
                   QString::number(fault + 1);
    }
}

void FillBaseReport(const GlmModelState& s, const GlmFitResult& r, bool poisson) {
    QStringList warn;
    const QString w = QStringLiteral("Warning: ");
    // The fault carries a single code. When that code reports the lack of residual degrees of
    // freedom, it hides a rank change or a reached iteration limit, so these are read from the
    // result's separate flags.
    if (r.fault == kGlmRankChanged || (r.fault == kGlmNoResidualDf && r.rankChanged))
        warn << w + QStringLiteral("rank changed, consider dropping predictors");
    if (r.fault == kGlmNoResidualDf && r.iterationLimitReached)
        warn << w + QStringLiteral("failed to converge in 200 iterations");
    if (s.Rank != s.ParameterCount)
        warn << w + QStringLiteral(
                        "result not of full rank, there is more than one solution "
                        "for the model");
    if (s.ResidualDf < 1)
        warn << w + (poisson ? QStringLiteral("saturated model")
                             : QStringLiteral("saturated model (all degrees of freedom used, "
                                              "can't assess goodness of fit)"));
    if (!r.droppedText.isEmpty()) warn << report::RtfEscape(r.droppedText);
    // The rank and convergence of a fit that ran off to infinity say nothing of the model.
    if (s.Separated) warn = QStringList{s.SeparationNote};
    // The warning block comes first in the template and must be either dropped or emitted before
    // any later field is filled. The warnings are joined with RTF paragraph marks, which is why
    // the dropped-predictor text was escaped on its own beforehand.
    if (warn.isEmpty()) {
        report::DropTemplateBlock();
    } else {
        report::EmitTemplateBlock();
        FillTemplateField(QStringLiteral("warn"), warn.join(QStringLiteral("\\par ")));
    }
    FillTemplateField(QStringLiteral("dev"), Stat(s.Deviance));
    FillTemplateField(QStringLiteral("df"), QString::number(s.ResidualDf));
    const double p = s.Deviance == MissingValue ? MissingValue
                                                : numeric::ChiSquareTailP(s.Deviance, s.ResidualDf);
    FillTemplateField(QStringLiteral("p"), PText(p));
    // The marker is tested before the comparison with 0.05, so that a missing P value cannot earn
    // the asterisk.
    FillTemplateField(QStringLiteral("w"),
                      p != MissingValue && p < 0.05 ? QStringLiteral("*") : QString());
    // The likelihood ratio chi-square is the fall in deviance from the intercept-only model. A
    // null deviance of 40.2 on 29 df and a model deviance of 31.7 on 27 df give 8.5 on 2 df.
    double x2 = s.NullDeviance == MissingValue || s.Deviance == MissingValue
                    ? MissingValue
                    : s.NullDeviance - s.Deviance;
    // Adding predictors cannot raise the deviance at the maximum of the likelihood, so a negative
    // difference is no valid chi-square and is shown as missing.
    if (x2 != MissingValue && x2 < 0) x2 = MissingValue;
    FillTemplateField(QStringLiteral("x2"), Stat(x2));
    const int32_t df = s.NullDf - s.ResidualDf;
    FillTemplateField(QStringLiteral("df"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), s.NullDf < 1 ? QStringLiteral("*") : ChiP(x2, df));
    for (int32_t k = 1; k <= s.ParameterCount; ++k) {
        // Each parameter repeats the block before filling it, and the drop after the loop ends the
        // table. The continue for a separated outcome is harmless to this pattern because the
        // row's remaining fields have been filled by then.
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("lab"), ParameterTitle(s, k, "Intercept"));
        FillTemplateField(QStringLiteral("idx"), QString::number(s.HasIntercept ? k - 1 : k));
        const double b = s.Coefficients[size_t(k - 1)];
        const double se = s.StdErrors[size_t(k - 1)];
        if (s.Separated) {
            FillTemplateField(QStringLiteral("res"), QStringLiteral("*"));
            FillTemplateField(QStringLiteral("z"), QStringLiteral("*"));
            FillTemplateField(QStringLiteral("p"), QStringLiteral("*"));
            continue;
        }
        FillTemplateField(QStringLiteral("res"), Stat(b));
        // A zero standard error would make the Wald ratio b / se a division by zero, so the row
        // asks for the variable to be dropped instead.
        if (se == 0) {
            FillTemplateField(QStringLiteral("z"), QStringLiteral("*"));
            FillTemplateField(QStringLiteral("p"), QStringLiteral("* error: drop this variable *"));
        } else {
            FillTemplateField(QStringLiteral("z"), Stat(b / se));
            FillTemplateField(QStringLiteral("p"), PText(NormalTwoSided(b / se)));
        }
    }
    report::DropTemplateBlock();
}

QString Equation(const GlmModelState& s, const QString& head) {
    QString e = head;
    for (int32_t k = 1; k <= s.ParameterCount; ++k) {
        const double b = s.Coefficients[size_t(k - 1)];
        // Only non-negative terms need a sign added, since a negative number brings its own minus.
        // Coefficients 1.2, -0.5 and 0.3 for an intercept, age and dose read "1.2 -0.5 age +0.3
        // dose".
        if (k > 1 && b >= 0) e += u'+';
        e += Stat(b);
        if (s.HasIntercept && k == 1) {
            e += u' ';
        } else {
            const QString title = Title(s, s.HasIntercept ? k - 1 : k);
            e += title.isEmpty() ? QStringLiteral(" X") + QString::number(k) : u' ' + title + u' ';
        }
    }
    return e;
}

// Returns false only when the fit is rejected, after telling the user why. Unreadable data and a
// template that fails to load both return true, so true does not prove that a report was written.
bool RunBase(GlmModelState& state, const GlmPanel& panel, bool poisson) {
    services::SetBusyCursor();
    const GlmLaunchData data = LaunchedData();
    int32_t dropped = 0;
    const GlmLaunchOptions options = LaunchedOptions();
    // The exposure choice counts only for a Poisson run, so a value left in option 4 cannot affect
    // a logistic one.
    const bool exposure = poisson && options.exposure;
    int32_t zeroExposures = 0;
    const bool prepared = poisson ? PreparePoissonData(state, data, options, dropped, zeroExposures)
                                  : PrepareLogisticData(state, data, options, dropped);
    if (!prepared) {
        services::ClearBusyCursor();
        return true;
    }
    if (dropped > 0) WarnDroppedObservations(dropped, panel, zeroExposures);
    std::vector<double> offset;
    if (exposure)
        for (double t : state.Trials) offset.push_back(std::log(t));
    // The fit's figures go into state, while the returned result is still needed for the fault
    // code, the flags and the dropped-predictor text.
    const GlmFitResult full = FitGlmModels(state, poisson, offset);
    if (!GlmFitAccepted(full.fault)) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(
            QStringLiteral("Error: ") + FitErrorText(full.fault, poisson), dlg::kExclamation,
            poisson ? QStringLiteral("Poisson regression") : QStringLiteral("Logistic Regression"),
            std::nullopt, std::nullopt, panel.owner);
        return false;
    }
    if (!Begin(poisson ? "poisreg.rtf" : "logreg.rtf")) return true;
    FillBaseReport(state, full, poisson);
    QString head = (poisson ? QStringLiteral("log ") : QStringLiteral("logit ")) +
                   (Title(state, 0).isEmpty() ? QStringLiteral("Y") : Title(state, 0));
    if (poisson && exposure) {
        // Column 1 is the exposure column here, and its title names the offset in the equation.
        // The title is trimmed, so one made of blanks falls back to the plain wording.
        const QString t = data.records->size() > 1
                              ? report::RtfEscape((*data.records)[1].Title.trimmed())
                              : QString();
        head += t.isEmpty() ? QStringLiteral(" [offset log(exposure)]")
                            : QStringLiteral(" [offset log(") + t + QStringLiteral(")]");
    }
    // Without coefficients there is no fitted equation to show.
    FillTemplateField(QStringLiteral("logit"),
                      state.Separated ? QString() : Equation(state, head + QStringLiteral(" = ")));
    Finish(panel);
    return true;
}

}  // namespace

bool RunLogisticRegression(GlmModelState& state, const GlmPanel& panel) {
    return RunBase(state, panel, false);
}

bool RunPoissonRegression(GlmModelState& state, const GlmPanel& panel) {
    return RunBase(state, panel, true);
}

namespace {

using CommonStatistics = GlmModelStatistics;

CommonStatistics Common(const GlmModelState& s, bool poisson) {
    return ModelStatistics(s, poisson);
}

// Fills the fields with which both model analyses begin. It must run before their saturated-model
// branches, which overwrite s.Deviance with MissingValue; the head therefore still shows the
// fitted deviance.
void FillHead(const GlmModelState& s, const CommonStatistics& c) {
    FillTemplateField(QStringLiteral("acc"), Stat(s.Precision));
    FillTemplateField(QStringLiteral("ll"), Stat(c.ll));
    FillTemplateField(QStringLiteral("dev"), Stat(s.Deviance));
    FillTemplateField(QStringLiteral("df"), QString::number(s.ResidualDf));
    FillTemplateField(QStringLiteral("rank"), QString::number(s.Rank));
    FillTemplateField(QStringLiteral("aka"), Stat(c.aic));
    FillTemplateField(QStringLiteral("sch"), Stat(c.schwarz));
    FillTemplateField(QStringLiteral("devx"), Stat(s.NullDeviance));
}

void FillCoefficients(const GlmModelState& s) {
    for (int32_t k = 1; k <= s.ParameterCount; ++k) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), ParameterTitle(s, k, "Constant"));
        FillTemplateField(QStringLiteral("coef"),
                          Stat(s.Separated ? MissingValue : s.Coefficients[size_t(k - 1)]));
        FillTemplateField(QStringLiteral("err"),
                          Stat(s.Separated ? MissingValue : s.StdErrors[size_t(k - 1)]));
    }
    report::DropTemplateBlock();
}

}  // namespace

void ReportLogisticModelAnalysis(GlmModelState& s, const GlmPanel& panel) {
    const int32_t df = s.ResidualDf;
    // The common figures are worked out before s.Deviance can be blanked below, since the
    // likelihood ratio depends on it.
    CommonStatistics c = Common(s, false);
    HosmerLemeshowResult hl;
    if (df > 0) hl = HosmerLemeshow(s);
    if (!Begin("lr_det.rtf")) return;
    FillHead(s, c);
    // The null model's df less the full model's is the number of independent terms added to the
    // intercept, and so the df of the likelihood ratio test.
    const int32_t df0 = s.NullDf - df;
    FillTemplateField(QStringLiteral("x2dev"), Stat(c.lr));
    FillTemplateField(QStringLiteral("x2df"), QString::number(df0));
    FillTemplateField(QStringLiteral("x2p"), s.NullDf < 1 ? QStringLiteral("*") : ChiP(c.lr, df0));
    // Both captions name McFadden's likelihood ratio index, 1 - L / L0.
    FillTemplateField(QStringLiteral("r2"), Stat(c.mcFadden));
    FillTemplateField(QStringLiteral("r2i"), Stat(c.mcFadden));
    FillTemplateField(QStringLiteral("x2"), Stat(c.x2));
    FillTemplateField(QStringLiteral("idf"), QString::number(df));
    double hlStat = hl.statistic;
    if (df > 0) {
        FillTemplateField(QStringLiteral("p"), ChiP(c.x2, df));
    } else {
        FillTemplateField(QStringLiteral("p"),
                          QStringLiteral("* saturated model: can't assess goodness of fit"));
        hlStat = MissingValue;
        s.Deviance = MissingValue;
    }
    FillTemplateField(QStringLiteral("dev"), Stat(s.Deviance));
    FillTemplateField(QStringLiteral("df"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), ChiP(s.Deviance, df));
    // Fewer than three groups leave the test no degrees of freedom: no statistic, and no
    // negative df.
    const int32_t hlDf = df > 0 ? std::max(hl.df, 0) : 0;
    if (hlDf < 1) hlStat = MissingValue;
    FillTemplateField(QStringLiteral("hl"), Stat(hlStat));
    FillTemplateField(QStringLiteral("df"), QString::number(hlDf));
    FillTemplateField(QStringLiteral("p"), hlDf > 0 && hlStat != MissingValue
                                               ? ChiP(hlStat, hlDf)
                                               : PText(MissingValue));
    FillCoefficients(s);
    Finish(panel);
}

void ReportPoissonModelAnalysis(GlmModelState& s, const GlmPanel& panel) {
    const int32_t df = s.ResidualDf;
    CommonStatistics c = Common(s, true);
    if (c.lr != MissingValue && c.lr < 0) c.lr = MissingValue;
    const int32_t np = s.ObservationCount - s.ParameterCount;
    double scale = MissingValue;
    // The dispersion is Pearson's chi-square per observation left after the parameters: 30 over 20
    // gives 1.5. Without residual df, or with a chi-square of 0, it stays missing, which avoids
    // both a division by zero here and one in scaled.
    if (df > 0 && c.x2 != 0 && np > 0) scale = c.x2 / np;
    // Missing input or a missing dispersion gives a missing result, so callers need no test. With
    // a dispersion of 1.5, a likelihood ratio of 12 becomes 8.
    auto scaled = [&](double v) {
        return v == MissingValue || scale == MissingValue ? MissingValue : v / scale;
    };
    if (!Begin("pr_det.rtf")) return;
    FillHead(s, c);
    const int32_t df0 = s.NullDf - df;
    FillTemplateField(QStringLiteral("x2dev"), Stat(c.lr));
    FillTemplateField(QStringLiteral("x2df"), QString::number(df0));
    if (df > 0) {
        FillTemplateField(QStringLiteral("x2p"), ChiP(c.lr, df0));
    } else {
        FillTemplateField(QStringLiteral("x2p"),
                          QStringLiteral("* saturated model: goodness of fit not valid"));
        // Blanking these values here also blanks the scaled figures further down, which are
        // computed from the same variables. The unscaled likelihood ratio has already been written
        // by this point.
        c.lr = MissingValue;
        c.x2 = MissingValue;
        s.Deviance = MissingValue;
    }
    const double D = s.Deviance;
    // Both captions name McFadden's likelihood ratio index, 1 - L / L0.
    FillTemplateField(QStringLiteral("r2"), Stat(c.mcFadden));
    FillTemplateField(QStringLiteral("r2i"), Stat(c.mcFadden));
    FillTemplateField(QStringLiteral("x2"), Stat(c.x2));
    FillTemplateField(QStringLiteral("idf"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), ChiP(c.x2, df));
    FillTemplateField(QStringLiteral("dev"), Stat(D));
    FillTemplateField(QStringLiteral("df"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), ChiP(D, df));
    FillTemplateField(QStringLiteral("sp"), Stat(scale));
    // The same field names now take the second set of figures, each chi-square divided by the
    // dispersion while its df stays unchanged.
    FillTemplateField(QStringLiteral("x2dev"), Stat(scaled(c.lr)));
    FillTemplateField(QStringLiteral("x2df"), QString::number(df0));
    FillTemplateField(QStringLiteral("x2p"), ChiP(scaled(c.lr), df0));
    FillTemplateField(QStringLiteral("x2"), Stat(scaled(c.x2)));
    FillTemplateField(QStringLiteral("idf"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), ChiP(scaled(c.x2), df));
    FillTemplateField(QStringLiteral("dev"), Stat(scaled(D)));
    FillTemplateField(QStringLiteral("df"), QString::number(df));
    FillTemplateField(QStringLiteral("p"), ChiP(scaled(D), df));
    FillCoefficients(s);
    for (int32_t k = 1; k <= s.ParameterCount; ++k) {
        const double se0 = s.StdErrors[size_t(k - 1)];
        // Variances grow by the dispersion, so standard errors grow by its square root: 0.2 with a
        // dispersion of 2.25 becomes 0.3, and z shrinks by the factor 1.5. The coefficients
        // themselves do not change.
        const double se = scale == MissingValue ? MissingValue : std::sqrt(se0 * se0 * scale);
        const bool none = se == MissingValue || se == 0;
        const double z = none ? MissingValue : s.Coefficients[size_t(k - 1)] / se;
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), ParameterTitle(s, k, "Constant"));
        FillTemplateField(QStringLiteral("err"), Stat(se));
        FillTemplateField(QStringLiteral("z"), Stat(z));
        FillTemplateField(QStringLiteral("p"), PText(none ? MissingValue : NormalTwoSided(z)));
    }
    report::DropTemplateBlock();
    Finish(panel);
}

void ReportLogisticOddsRatios(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("lr_odds.rtf")) return;
    const ConfidenceLevel cl = ReadConfidence(panel);
    FillTemplateField(QStringLiteral("pc"), report::FormatStat((1 - cl.alpha) * 100, 2));
    for (int32_t k = 1; k <= s.ParameterCount; ++k) {
        const double b = s.Coefficients[size_t(k - 1)], se = s.StdErrors[size_t(k - 1)];
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), ParameterTitle(s, k, "Constant"));
        FillTemplateField(QStringLiteral("est"), Stat(s.Separated ? MissingValue : b));
        // Separation is tested before the intercept, so every row of a separated model gets
        // asterisks. Otherwise the intercept's cells are left blank, as its exponential is a
        // baseline odds and not a ratio.
        if (s.Separated) {
            FillTemplateField(QStringLiteral("odds"), QStringLiteral("*"));
            FillTemplateField(QStringLiteral("ci"), QStringLiteral("*"));
        } else if (s.HasIntercept && k == 1) {
            FillTemplateField(QStringLiteral("odds"), QString());
            FillTemplateField(QStringLiteral("ci"), QString());
        } else {
            // The limits are formed on the log scale and then exponentiated, so they are not
            // symmetric about the ratio. With b = 0.693, se = 0.2 and z = 1.96 the ratio is about
            // 2, with limits 1.35 to 2.96.
            const report::IntervalTexts odds = report::FormatStatIntervalDefault(
                launch::ExpOrMissing(b), launch::ExpOrMissing(b - cl.z * se),
                launch::ExpOrMissing(b + cl.z * se));
            FillTemplateField(QStringLiteral("odds"), odds.estimate);
            FillTemplateField(QStringLiteral("ci"),
                              odds.lower + QStringLiteral("  to  ") + odds.upper);
        }
    }
    report::DropTemplateBlock();
    Finish(panel);
}

namespace {

// Element (i, j) of the packed covariance of the coefficients; MissingValue when not kept.
double CoefficientCovariance(const GlmModelState& s, int32_t i, int32_t j) {
    // Only one triangle of the symmetric matrix is stored, so the smaller index must come first.
    if (i > j) std::swap(i, j);
    // Indices count from 1 and the triangle is packed column by column: (1,1), (1,2), (2,2), (1,3)
    // sit at 0 to 3, and (2,3) at 3 * 2 / 2 + 2 - 1 = 4.
    const size_t at = size_t(j) * size_t(j - 1) / 2 + size_t(i) - 1;
    return at < s.Covariance.size() ? s.Covariance[at] : MissingValue;
}

// One population block of rate ratios: every coefficient but the intercept and the covariate
// c. Without a covariate (c = -1) each ratio is exp(b_k); with one, exp(b_k + sign b_c), whose
// limits carry the variance of that sum, b_c being estimated too.
void FillRatePopulation(const GlmModelState& s, const QString& pop, const QString& pc,
                        const ConfidenceLevel& cl, int32_t c, double sign) {
    // This opens the outer block, one per population; the repeat inside the loop adds a row for
    // each parameter, and the drop at the end closes only that inner table.
    report::RepeatTemplateBlock();
    FillTemplateField(QStringLiteral("pop"), pop);
    FillTemplateField(QStringLiteral("pc"), pc);
    for (int32_t k = s.HasIntercept ? 2 : 1; k <= s.ParameterCount; ++k) {
        // c is a parameter number here, already shifted past any intercept, so it compares
        // directly with k. The value -1 matches no parameter.
        if (k == c) continue;
        const double b = s.Coefficients[size_t(k - 1)], se = s.StdErrors[size_t(k - 1)];
        double logRatio = b, var = se * se;
        if (c > 0) {
            const double vc = CoefficientCovariance(s, c, c), vkc = CoefficientCovariance(s, k, c),
                         vk = CoefficientCovariance(s, k, k);
            logRatio = b + sign * s.Coefficients[size_t(c - 1)];
            // The covariance enters with the sign of the contrast. Variances 0.04 and 0.09 with
            // covariance -0.01 give 0.11 for the sum and 0.15 for the difference. If any of the
            // three is missing, so is the variance, and the limits with it.
            var = vk == MissingValue || vc == MissingValue || vkc == MissingValue
                      ? MissingValue
                      : vk + vc + 2 * sign * vkc;
        }
        const double irr = launch::ExpOrMissing(logRatio);
        double lo = MissingValue, hi = MissingValue;
        // A negative variance has no square root, so the limits stay missing while the ratio
        // itself is still shown.
        if (irr != MissingValue && var != MissingValue && var >= 0) {
            lo = launch::ExpOrMissing(logRatio - cl.z * std::sqrt(var));
            hi = launch::ExpOrMissing(logRatio + cl.z * std::sqrt(var));
        }
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("par"), ParameterTitle(s, k, "Constant"));
        // The estimate column shows the predictor's own coefficient, even where the ratio beside
        // it also includes the covariate's.
        FillTemplateField(QStringLiteral("est"), Stat(b));
        const report::IntervalTexts ratio = report::FormatStatIntervalDefault(irr, lo, hi);
        FillTemplateField(QStringLiteral("irr"), ratio.estimate);
        FillTemplateField(QStringLiteral("ci"),
                          ratio.lower + QStringLiteral("  to  ") + ratio.upper);
    }
    report::DropTemplateBlock();
}

}  // namespace

void ReportIncidenceRateRatios(const GlmModelState& s, const GlmPanel& panel) {
    if (!Begin("pr_irr.rtf")) return;
    const ConfidenceLevel cl = ReadConfidence(panel);
    const QString pc = report::FormatStat((1 - cl.alpha) * 100, 2);
    FillRatePopulation(s, QStringLiteral("whole study (baseline relative risk)"), pc, cl, -1, 0);
    // Sub-populations of a 0/1 covariate.
    std::vector<int32_t> candidates;
    const int32_t m = s.PredictorCount;
    for (int32_t c = 1; c <= m; ++c) {
        bool binary = s.ObservationCount > 0;
        for (int32_t j = 0; j < s.ObservationCount && binary; ++j) {
            // Design is stored row by row with one column per predictor and none for the
            // intercept. With three predictors, the first one of row 2 is at 2 * 3 + 0 = 6. The
            // scan of a column ends at its first value other than 0 or 1.
            const double v = s.Design[size_t(j) * size_t(m) + size_t(c - 1)];
            binary = v == 0 || v == 1;
        }
        if (binary) candidates.push_back(c);
    }
    const int32_t predictors = s.HasIntercept ? s.ParameterCount - 1 : s.ParameterCount;
    // The covariate itself is left out of the sub-population tables, so at least one further
    // predictor is needed to give them a row.
    if (predictors > 1 && !candidates.empty()) {
        launch::OptForm& form = launch::TheOptForm();
        form.Label(0)->setText(QStringLiteral("Covariate"));
        form.Label(1)->setText(QString());
        form.Sel(0)->clear();
        // Labels go into the list unescaped because it shows plain text, not RTF. They are added
        // in the order of candidates, so the chosen index maps straight back to a predictor.
        for (int32_t c : candidates) form.Sel(0)->addItem(s.Labels[size_t(c)]);
        form.Sel(0)->setCurrentIndex(0);
        services::ClearBusyCursor();
        const bool ok = launch::RunOptionsDialog(
            QString(), QStringLiteral("Select covariate for sub-population relative risk"), 1200,
            panel.owner);
        services::SetBusyCursor();
        // Cancelling gives -1, which leaves the report with the whole-study block alone.
        const int32_t pick = ok ? launch::TheOptForm().Sel(0)->currentIndex() : -1;
        if (pick >= 0 && size_t(pick) < candidates.size()) {
            const int32_t c = candidates[size_t(pick)];
            // Predictor c is parameter c + 1 when an intercept takes the first place.
            const int32_t k = s.HasIntercept ? c + 1 : c;
            const double R = launch::ExpOrMissing(s.Coefficients[size_t(k - 1)]);
            // R is not printed; it only decides whether the covariate's coefficient can be
            // exponentiated, and without that both blocks are left out.
            if (R != MissingValue) {
                // Within either sub-population a predictor's ratio is exp(b_k), the model having
                // no interaction; these blocks compare a subject of one sub-population with one
                // of the other, and their headings say so.
                const QString h = Title(s, c);
                FillRatePopulation(s,
                                   h +
                                       QStringLiteral(" = 1 (ratio of the rate at one unit more "
                                                      "of the predictor and ") +
                                       h + QStringLiteral(" = 1 to the rate at ") + h +
                                       QStringLiteral(" = 0)"),
                                   pc, cl, k, 1);
                // The covariate's coefficient is now subtracted. With 0.2 for the predictor and
                // 0.5 for the covariate, the block before shows exp(0.7), about 2.01, and this one
                // exp(-0.3), about 0.74.
                FillRatePopulation(s,
                                   h +
                                       QStringLiteral(" = 0 (ratio of the rate at one unit more "
                                                      "of the predictor and ") +
                                       h + QStringLiteral(" = 0 to the rate at ") + h +
                                       QStringLiteral(" = 1)"),
                                   pc, cl, k, -1);
            }
        }
    }
    // Closes the outer population block, which FillRatePopulation leaves open so that further
    // populations can follow.
    report::DropTemplateBlock();
    Finish(panel);
}

}  // namespace korvane::analyses::glm

// glm_bootstrap_window.cpp: the logistic bootstrap: re-samples of the subjects refitted one by
// one with progress and a Stop button, then bias-corrected percentile limits of the odds ratios.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "analyses/glm/glm_report.h"
#include "analyses/glm/glm_report_support.h"
#include "launch/numeric_services.h"
#include "numeric/generator_seed.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/input_parsing.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::glm {

using namespace support;
using report::FillTemplateField;
namespace dlg = platform::dialogs;

namespace {

// Draws re-samples of the single subjects behind the grouped observations, refits the logistic
// model to each and turns the spread of the refitted odds ratios into bias and limits. The random
// generator is shared state and is seeded once before the first draw. Refits that succeed are
// packed into one array row by row, which is later sorted parameter by parameter. The panel is
// locked while the loop lets events through, and the paths out after that point unlock it.
constexpr double kEps = 1.11022302462516E-16;
constexpr int32_t kRefitLimit = 50;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
double Nearest(double x) { return std::nearbyint(x); }

// The iteration count typed: the number at the start of the answer, or 0 when there is none or
// it does not fit a whole number.
int32_t IterationCount(const QString& answer) {
    // The scan takes the longest run of characters that could belong to a number, then the loop
    // below shortens it until it parses. So "200 times" gives 200, "12-5" gives 12 and "1e3" gives
    // 1000.
    const QString text = answer.trimmed();
    qsizetype end = 0;
    while (end < text.size() && (text[end].isDigit() || text[end] == u'.' || text[end] == u'-' ||
                                 text[end] == u'+' || text[end] == u'e' || text[end] == u'E'))
        ++end;
    double v = 0;
    for (qsizetype e = end; e > 0; --e) {
        bool ok = false;
        v = text.left(e).toDouble(&ok);
        if (ok) break;
        v = 0;
    }
    if (!std::isfinite(v)) return 0;
    v = Nearest(v);
    // Checked before the cast, since converting a double beyond the range of int32_t is undefined
    // behaviour. An answer of 0.4 has already been rounded to 0 and is refused here too.
    if (v < 1 || v > double(INT32_MAX)) return 0;
    return int32_t(v);
}

// Disables the panel's controls; the ones it disabled, to enable again (an option offered
// disabled stays so).
std::vector<QWidget*> Lock(const GlmPanel& panel) {
    std::vector<QWidget*> locked;
    for (QWidget* w : panel.locked)
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            locked.push_back(w);
        }
    return locked;
}

// Takes the list Lock returned rather than the panel, so controls that were disabled beforehand
// are not switched on.
void Unlock(const std::vector<QWidget*>& locked) {
    for (QWidget* w : locked) w->setEnabled(true);
}

void ShowProgress(const GlmPanel& panel, bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{panel.label1, panel.label2, panel.stop})
        if (w) w->setVisible(on);
}

}  // namespace

// The early returns on a cancelled question, a bad count or no trials come before Lock, so they
// have nothing to restore. Stopping or running out of memory restores the panel and writes no
// report.
void BootstrapLogisticRegression(const GlmModelState& state, const GlmPanel& panel) {
    const GlmModelState& s = state;
    const int32_t n = s.ObservationCount, p = s.ParameterCount;
    const int32_t seed = numeric::MakeDefaultSeed();
    // Must come before the first MTRND call, as the draws below follow from this seed.
    numeric::lib::INITMTRND(&seed);
    const ConfidenceLevel cl = ReadConfidence(panel);
    std::vector<double> observed(static_cast<size_t>(p));
    for (int32_t k = 0; k < p; ++k)
        observed[size_t(k)] = launch::ExpOrMissing(s.Coefficients[size_t(k)]);
    std::vector<double> cumulative(static_cast<size_t>(n));
    double N = 0;
    // Running totals of the rounded trials: 3, 2 and 4 give 3, 5 and 9, so subjects 4 and 5 belong
    // to the second observation and N is 9.
    for (int32_t i = 0; i < n; ++i) {
        N += Nearest(s.Trials[size_t(i)]);
        cumulative[size_t(i)] = N;
    }
    services::ClearBusyCursor();
    const QString answer =
        dlg::AskValue(QStringLiteral("How many bootstrap iterations?"), QStringLiteral("1000"),
                      QStringLiteral("Logistic regression"), std::nullopt, panel.owner);
    if (answer.compare(QLatin1String("~~Cancel"), Qt::CaseInsensitive) == 0) return;
    const int32_t B = IterationCount(answer);
    if (B < 1 || N < 1) return;
    const std::vector<QWidget*> locked = Lock(panel);
    if (panel.label1)
        panel.label1->setText(QStringLiteral("Bootstrapping ") + QString::number(B) +
                              QStringLiteral(" iterations, click stop to abort..."));
    if (panel.label2) panel.label2->setText(QStringLiteral("0"));
    ShowProgress(panel, true);
    // Cleared before the loop, or a stop left over from an earlier run would end this one at once.
    if (panel.stopRequested) *panel.stopRequested = false;
    std::vector<double> E, T, sorted;
    try {
        // One row of p odds ratios per re-sample: 1000 iterations with 5 parameters need 5000
        // doubles. All of it is reserved up front, so a shortage of memory shows before any refit
        // is done.
        E.assign(size_t(B) * size_t(p), 0.0);
        T.assign(size_t(p), 0.0);
        sorted.reserve(size_t(B));
    } catch (const std::bad_alloc&) {
        ShowProgress(panel, false);
        Unlock(locked);
        dlg::ShowCenteredMessage(QStringLiteral("Not enough memory for bootstrap."),
                                 dlg::kStyleOkExclamation, std::nullopt, std::nullopt, std::nullopt,
                                 panel.owner);
        return;
    }
    int32_t S = 0;
    bool aborted = false;
    // The re-samples are fitted in scratch storage; the kept model is never written.
    GlmFitInput in = FitInput(s, s.HasIntercept, s.Design, s.PredictorCount, p, kRefitLimit);
    // Needed for the prior weights set in the loop to count, including the 0 that takes an undrawn
    // observation out.
    in.useWeights = true;
    for (int32_t r = 1; r <= B; ++r) {
        if (panel.label2) panel.label2->setText(QString::number(r));
        // Lets the click on Stop and the repainting of the counter happen. The flag is read
        // straight after, so a stop takes effect between refits and not during one.
        QApplication::processEvents();
        if (panel.stopRequested && *panel.stopRequested) {
            aborted = true;
            break;
        }
        std::vector<double> ys(size_t(n), 0.0), ns(size_t(n), 0.0), ws(size_t(n), 0.0);
        // As many draws as there are subjects, not observations, so each re-sample has the size of
        // the original data.
        const int64_t draws = int64_t(N);
        for (int64_t d = 0; d < draws; ++d) {
            const double u = numeric::lib::MTRND();
            // Every subject has the chance 1/N.
            const double t = std::floor(N * u) + 1;
            // With totals 3, 5 and 9, a u of 0.5 gives floor(4.5) + 1 = 5, a subject of the second
            // observation. DrawnObservation counts from 1, hence the shift.
            const int32_t i = DrawnObservation(cumulative, t) - 1;
            ns[size_t(i)] += 1;
            const double v = numeric::lib::MTRND();
            // The drawn subject's outcome is drawn in turn, with the observed proportion as its
            // chance: 3 responses in 4 trials count as a response when v is at most 0.75.
            if (Nearest(s.Responses[size_t(i)]) / Nearest(s.Trials[size_t(i)]) >= v)
                ys[size_t(i)] += 1;
        }
        for (int32_t i = 0; i < n; ++i) {
            if (ys[size_t(i)] == 0) ys[size_t(i)] = kEps;
            if (ys[size_t(i)] == ns[size_t(i)]) ys[size_t(i)] -= kEps;
            // An observation that no draw hit has size 0; the weight of 0 keeps it from adding to
            // the refit while the rows stay in step with the design.
            ws[size_t(i)] = ns[size_t(i)] == 0 ? 0 : s.PriorWeights[size_t(i)];
        }
        in.response = std::move(ys);
        in.size = std::move(ns);
        in.priorWeights = std::move(ws);
        const GlmFitResult fit = FitLogisticRegression(in);
        // A failed refit is passed over without raising S, so the next good one takes its row and
        // E has no gaps. The report gives the number lost as B - S.
        if (fit.fault != kGlmFitted || fit.coefficients.size() < size_t(p)) continue;
        for (int32_t k = 0; k < p; ++k) {
            const double e = launch::ExpOrMissing(fit.coefficients[size_t(k)]);
            E[size_t(S) * size_t(p) + size_t(k)] = e;
            // An estimate of 1000 times the observed ratio or more stays out of the bias.
            if (1000 * observed[size_t(k)] > e) T[size_t(k)] += e;
        }
        ++S;
    }
    ShowProgress(panel, false);
    if (aborted) {
        Unlock(locked);
        dlg::ShowCenteredMessage(QStringLiteral("Bootstrap aborted."), dlg::kStyleOkExclamation,
                                 std::nullopt, std::nullopt, std::nullopt, panel.owner);
        return;
    }
    std::vector<double> bias(size_t(p), MissingValue), lower(size_t(p), MissingValue),
        upper(size_t(p), MissingValue);
    // With no successful refit the loop is not entered, which avoids dividing by S = 0, and the
    // figures stay MissingValue.
    for (int32_t k = 0; k < p && S > 0; ++k) {
        bias[size_t(k)] = T[size_t(k)] / S - observed[size_t(k)];
        sorted.clear();
        int32_t below = 0;
        for (int32_t j = 0; j < S; ++j) {
            const double e = E[size_t(j) * size_t(p) + size_t(k)];
            sorted.push_back(e);
            if (e <= observed[size_t(k)]) ++below;
        }
        std::sort(sorted.begin(), sorted.end());
        int32_t fault = 0;
        const double share = double(below) / S;
        double z0 = numeric::lib::GAUINV(&share, &fault);
        // Without a usable normal deviate the correction is left out, and the limits become plain
        // percentiles.
        if (fault != 0) z0 = 0;
        // The share of estimates at or below the observed ratio shifts both limits. With cl.z =
        // 1.96, a share of 0.5 gives z0 = 0 and tail shares 0.025 and 0.975; a share of 0.6 gives
        // z0 = 0.253 and about 0.073 and 0.993.
        const double l = 2 * z0 - cl.z, h = 2 * z0 + cl.z;
        const double a1 = numeric::lib::ALNORM(&l), a2 = numeric::lib::ALNORM(&h);
        // Shares between 0 and 1 map to positions 0 to S - 1. For S = 1000, 0.025 gives 24.975, so
        // element 25, and 0.975 gives 974.025, so element 974.
        lower[size_t(k)] = sorted[size_t(Nearest((S - 1) * a1))];
        upper[size_t(k)] = sorted[size_t(Nearest((S - 1) * a2))];
    }
    E.clear();
    E.shrink_to_fit();
    if (Begin("lr_bootstrap.rtf")) {
        FillTemplateField(QStringLiteral("boots"),
                          S == B ? QString::number(S)
                                 : QString::number(S) + QStringLiteral(", warning: ") +
                                       QString::number(B - S) +
                                       QStringLiteral(" re-samples were dropped because they "
                                                      "caused error in the regression"));
        FillTemplateField(QStringLiteral("pc"), report::FormatStat((1 - cl.alpha) * 100, 2));
        for (int32_t k = 1; k <= p; ++k) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("par"), ParameterTitle(s, k, "Constant"));
            // The constant is shown for reference only; its bias and limits are blanked although
            // they were computed above.
            if (s.HasIntercept && k == 1) {
                FillTemplateField(QStringLiteral("obs"), Stat(observed[size_t(k - 1)]));
                FillTemplateField(QStringLiteral("bias"), QString());
                FillTemplateField(QStringLiteral("ci"), QString());
            } else {
                // The observed figure and its limits on one row: one unit, told apart.
                const report::IntervalTexts t = report::FormatStatIntervalDefault(
                    observed[size_t(k - 1)], lower[size_t(k - 1)], upper[size_t(k - 1)]);
                FillTemplateField(QStringLiteral("obs"), t.estimate);
                FillTemplateField(QStringLiteral("bias"), Stat(bias[size_t(k - 1)]));
                FillTemplateField(QStringLiteral("ci"),
                                  t.lower + QStringLiteral("  to  ") + t.upper);
            }
        }
        report::DropTemplateBlock();
        Finish(panel);
    }
    Unlock(locked);
    services::ClearBusyCursor();
}

}  // namespace korvane::analyses::glm

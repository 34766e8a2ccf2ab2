// life_table_window.cpp: the life-table commands' front ends.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/life_table_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cmath>

#include "analyses/frame/analysis_frame.h"
#include "analyses/survival/life_table_computation.h"
#include "launch/confidence_options.h"
#include "launch/option_form.h"
#include "numeric/numlib_routines.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"
#include "worksheet/result_columns.h"
#include "worksheet/selection_checks.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_fetch.h"

namespace korvane::analyses::survival {

namespace {

namespace dlg = platform::dialogs;
using platform::runtime::CStr;
using report::FillTemplateField;
using report::FormatStatDefault;

double NormalQuantile(double conf) {
    double p = 1 - (1 - conf) / 2;
    int32_t fault = 0;
    return numeric::lib::GAUINV(&p, &fault);
}

// Ties go to the even number under the default rounding mode, so 2.5 prints as 2.
QString Whole(double v) { return QString::number(int64_t(std::nearbyint(v))); }

// Takes n + 1 elements so that the data keep their places from index 1, as the life-table routines
// expect. Each selection step reads the same matrix column, so the values must be taken out before
// the next column is fetched.
std::vector<double> Column0(int32_t n) {
    const auto& m = worksheet::analysisData().DataMatrix[0];
    return std::vector<double>(m.begin(), m.begin() + n + 1);
}

// An interval ends where the next distinct time begins; the last has no end and is labelled "up".
QString FollowUpLabel(const std::vector<FollowUpInterval>& iv, size_t j) {
    if (j + 1 < iv.size()) return Whole(iv[j].T) + QStringLiteral(" to ") + Whole(iv[j + 1].T);
    return Whole(iv[j].T) + QStringLiteral(" up");
}

// Both life tables: the level asked into C before any selection, the busy pointer left to
// their own steps.
AnalysisFrame LifeTableFrame(const char* templateFile, int32_t helpContext, double& C) {
    // The hook keeps a reference to the caller's C, which therefore has to outlive the frame; both
    // callers hold the two as locals of the same function.
    AnalysisFrame frame;
    frame.templateFile = QString::fromLatin1(templateFile);
    frame.helpContext = helpContext;
    frame.busy = BusyPointer::Never;
    frame.beforeSelection = [&C] {
        // No answer becomes 0, which the test below turns into a refusal to go on.
        C = launch::AskConfidenceLevel().value_or(0);
        return C > 0;
    };
    return frame;
}

}  // namespace

// The hooks pass their results on through the locals captured by reference: selection fills the
// three columns and n, the next step settles N, and the computation reads them all. The frame must
// therefore run them in that order, and before this function returns.
void RunFollowUpLifeTable(int32_t helpContext) {
    double C = 0;
    int32_t n = 0;
    double N = 0;
    std::vector<double> times, deaths, withdrawals;
    AnalysisFrame frame = LifeTableFrame("lifetab.rtf", helpContext, C);
    frame.selection.select = [&](bool) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(2, 1, 1, QStringLiteral("select data for TIMES"), false))
            return false;
        // The times column fixes n; the deaths and withdrawals are then checked against that
        // length, so one index means one row in all three.
        n = worksheet::analysisData().ColumnRecords[0].N;
        times = Column0(n);
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(n, 2, 1, 1, QStringLiteral("select data for DEATHS"),
                                          false) ||
            !worksheet::CheckWholeCounts(QStringLiteral("number of deaths"),
                                         QStringLiteral("Life Table")))
            return false;
        deaths = Column0(n);
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(n, 2, 1, 1, QStringLiteral("select data for WITHDRAWALS"),
                                          false) ||
            !worksheet::CheckWholeCounts(QStringLiteral("number of withdrawals"),
                                         QStringLiteral("Life Table")))
            return false;
        withdrawals = Column0(n);
        return true;
    };
    frame.afterSelection = [&] {
        // Everyone who died or withdrew must have been alive at the start, so the sum of both is
        // the smallest N accepted. It is also the suggested answer.
        double total = 0;
        for (int32_t i = 1; i <= n; ++i) {
            if (deaths[size_t(i)] != MissingValue) total += deaths[size_t(i)];
            if (withdrawals[size_t(i)] != MissingValue) total += withdrawals[size_t(i)];
        }
        for (;;) {
            const QString a = dlg::AskValue(
                QStringLiteral("Enter number alive at start (at least ") + CStr(total) + u')',
                CStr(total), QStringLiteral("Life Table"));
            // Cancelling has to be tested before the conversion, because text that is not a number
            // is taken as consent to the smallest N.
            if (a.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) == 0) return false;
            const std::optional<double> v = platform::runtime::CDbl(a);
            if (!v) {
                N = total;
                return true;
            }
            // A number below the minimum falls through and the question is asked again.
            if (*v >= total) {
                N = *v;
                return true;
            }
        }
    };
    frame.compute = [&] {
        const double z = NormalQuantile(C);
        const std::vector<FollowUpInterval> iv =
            BuildFollowUpLifeTable(times, deaths, withdrawals, n, N);
        const size_t J = iv.size();
        for (size_t j = 0; j < J; ++j) {
            // One copy of the block is made per interval, and the drop after the loop closes the
            // repetition. Field names such as "int" and "pc" recur across the report, so the fills
            // have to keep the order of the template.
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("int"), FollowUpLabel(iv, j));
            FillTemplateField(QStringLiteral("death"), CStr(iv[j].D));
            FillTemplateField(QStringLiteral("wdrawn"), CStr(iv[j].W));
            FillTemplateField(QStringLiteral("risk"), CStr(iv[j].R));
            // The last interval has no end, so no adjusted number at risk or probability is
            // printed for it, although BuildFollowUpLifeTable does work them out.
            const bool last = j + 1 == J;
            FillTemplateField(QStringLiteral("nx"), last ? QStringLiteral("*") : CStr(iv[j].nx));
            FillTemplateField(QStringLiteral("q"),
                              last ? QStringLiteral("*") : FormatStatDefault(iv[j].q));
        }
        report::DropTemplateBlock();
        const QString pc = report::FormatStat(100 * C, 1);
        FillTemplateField(QStringLiteral("pc"), pc);
        FillTemplateField(QStringLiteral("pc"), pc);
        for (size_t j = 0; j < J; ++j) {
            report::RepeatTemplateBlock();
            FillTemplateField(QStringLiteral("int"), FollowUpLabel(iv, j));
            FillTemplateField(QStringLiteral("p"),
                              j + 1 < J ? FormatStatDefault(iv[j].p) : QStringLiteral("*"));
            // Everybody is alive at the start of the first interval: 100 percent, with no error or
            // limits to give.
            if (j == 0) {
                FillTemplateField(QStringLiteral("lx"), FormatStatDefault(100));
                for (const char* f : {"var", "lci", "uci"})
                    FillTemplateField(QString::fromLatin1(f), QStringLiteral("*"));
                continue;
            }
            // The survival to the start of this interval, that is to the end of the one before.
            const FollowUpInterval& prev = iv[j - 1];
            double se = 0, lo = 0, hi = 0;
            // If 10 of 100 die in the first interval and nobody withdraws, the second row shows
            // 90. Until the first death V is 0, and the error and limits come back as
            // MissingValue.
            FollowUpLimits(prev.S, prev.V, z, se, lo, hi);
            // The survival and its limits on one row: one unit, told apart.
            const report::IntervalTexts survival =
                report::FormatStatIntervalDefault(100 * prev.S, lo, hi);
            FillTemplateField(QStringLiteral("lx"), survival.estimate);
            FillTemplateField(QStringLiteral("var"), FormatStatDefault(se));
            FillTemplateField(QStringLiteral("lci"), survival.lower);
            FillTemplateField(QStringLiteral("uci"), survival.upper);
        }
        report::DropTemplateBlock();
        return true;
    };
    RunAnalysisFrame(frame);
}

// Selection gathers and checks the columns, the options step sets R and save, the computation
// fills the table and the report, and the last hook copies that table to the worksheet. All of
// them work on the locals below, so a later hook relies on the earlier ones having succeeded.
void RunAbridgedLifeTable(int32_t helpContext) {
    double C = 0;
    int32_t k = 0, R = 8000;
    bool save = false, utility = false, variances = true;
    QString utilityTitle;
    std::vector<double> len, x, P, D, a, u;
    // Returns false so that a check can stop the selection with a single return statement. The
    // busy cursor is cleared first, since the frame itself is told to leave it alone.
    auto refuse = [&](const QString& text) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(text, dlg::kExclamation | dlg::kHelpButton,
                                 QStringLiteral("Life table"), std::nullopt, helpContext);
        return false;
    };
    // A column read with its rows in place; a blank between values would shift the intervals.
    auto column = [&](int32_t rows, std::vector<double>& out) {
        const int32_t N = worksheet::analysisData().ColumnRecords[0].N;
        out = Column0(N);
        // A column shorter than expected is padded with MissingValue, so absent rows at the end
        // are refused by the same loop as blanks in the middle.
        out.resize(size_t(std::max(rows, N)) + 1, MissingValue);
        for (int32_t i = 1; i <= rows; ++i)
            if (out[size_t(i)] == MissingValue) return refuse(kBlankInsideColumn);
        return true;
    };
    AnalysisFrame frame = LifeTableFrame("abridged.rtf", helpContext, C);
    frame.selection.select = [&](bool) {
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::FetchWorksheetData(
                2, 1, 1, QStringLiteral("select data for age INTERVAL LENGTH"), false))
            return false;
        // The lengths cover the closed intervals only; the open last one is added here. Lengths of
        // 1, 4 and 5 give k = 4, and the columns for population and deaths then need four rows.
        k = worksheet::analysisData().ColumnRecords[0].N + 1;
        if (!column(k - 1, len)) return false;
        len.resize(size_t(k) + 1, 0);
        len[size_t(k)] = 0;
        x.assign(size_t(k) + 1, 0);
        // Starting ages are the running sum of the lengths from age 0: lengths 1, 4 and 5 give 0,
        // 1, 5 and 10.
        for (int32_t i = 1; i < k; ++i) x[size_t(i) + 1] = x[size_t(i)] + len[size_t(i)];
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                k, 2, 1, 1, QStringLiteral("select data for mid-year POPULATION"), false) ||
            !column(k, P))
            return false;
        // The population is the divisor of every death rate, so zero cannot be let through.
        for (int32_t i = 1; i <= k; ++i)
            if (!(P[size_t(i)] > 0))
                return refuse(QStringLiteral("Data must be positive non-zero numbers"));
        worksheet::CollapseSelectionToActiveCell();
        if (!worksheet::CheckEqualColumns(
                k, 2, 1, 1, QStringLiteral("select data for DEATHS in age interval"), false) ||
            !column(k, D))
            return false;
        for (int32_t i = 1; i <= k; ++i) {
            // The sign of a death count is ignored: -12 is used as 12.
            D[size_t(i)] = std::fabs(D[size_t(i)]);
            // The variance of q divides by the deaths, so a single interval without deaths turns
            // off the variances and their limits for the whole table. The table itself and the
            // simulated limits are still computed.
            if (D[size_t(i)] == 0) variances = false;
        }
        // The open interval is stricter: its years lived are l / M, and the simulation redraws
        // until it has deaths there.
        if (D[size_t(k)] == 0) return refuse(kNoDeathsInOpenInterval);
        worksheet::CollapseSelectionToActiveCell();
        // Deaths fall on average halfway through an interval unless stated otherwise. The entry
        // for the open interval is a filler that no formula reads.
        a.assign(size_t(k) + 1, 0.5);
        // A false result is not an error here: the selection carries on with the standard
        // fractions in the else branch.
        if (worksheet::CheckEqualColumns(
                k - 1, 2, 1, 1,
                QStringLiteral(
                    "select data for FRACTION of last age interval of life (cancel if unknown)"),
                false)) {
            std::vector<double> f;
            if (!column(k - 1, f)) return false;
            for (int32_t i = 1; i < k; ++i) {
                // Both ends are excluded, so 0 and 1 themselves are refused.
                if (!(f[size_t(i)] > 0 && f[size_t(i)] < 1))
                    return refuse(QStringLiteral("Data must be lie between 0 and 1"));
                a[size_t(i)] = f[size_t(i)];
            }
        } else {
            // Deaths in the first year of life cluster near birth, hence 0.1 rather than 0.5 when
            // the first interval is at most a year long. The second gets 0.4 when it spans up to
            // five years and is not the open one.
            if (len[1] <= 1) a[1] = 0.1;
            if (k >= 3 && len[2] <= 5) a[2] = 0.4;
        }
        worksheet::CollapseSelectionToActiveCell();
        // Weights of 1 leave the adjusted expectation equal to e, so the computation needs no
        // separate case when no weights are selected.
        u.assign(size_t(k) + 1, 1.0);
        if (worksheet::CheckEqualColumns(
                k, 2, 1, 1,
                QStringLiteral("select data for UTILITY WEIGHT for each interval (cancel if not "
                               "needed)"),
                false)) {
            // The title is read before anything else is fetched, because it belongs to the column
            // just selected.
            utilityTitle = worksheet::analysisData().ColumnRecords[0].Title;
            if (!column(k, u)) return false;
            utility = true;
        }
        return true;
    };
    frame.afterSelection = [&] {
        worksheet::CollapseSelectionToActiveCell();
        // The cursor goes back to normal while the dialog waits for the user and is set to busy
        // again only once the options are accepted.
        services::ClearBusyCursor();
        launch::OptForm& form = launch::TheOptForm();
        form.Label(0)->setText(QStringLiteral("Iterations in simulation"));
        form.Label(1)->setText(QString());
        QComboBox* sel = form.Sel(0);
        sel->clear();
        sel->addItems({QStringLiteral("20000"), QStringLiteral("10000"), QStringLiteral("8000"),
                       QStringLiteral("5000"), QStringLiteral("3000")});
        // Index 2 is the 8000 entry, the same as the starting value of R.
        sel->setCurrentIndex(2);
        form.Chk(0)->setChecked(false);
        if (!launch::RunOptionsDialog(QStringLiteral("Save details to worksheet"),
                                      QStringLiteral("Life table")))
            return false;
        // The floor of 3000 equals the smallest choice offered, so text that parses to less cannot
        // produce a shorter simulation.
        R = std::max(platform::runtime::ParseLongInput(launch::TheOptForm().Sel(0)->currentText()),
                     3000);
        save = launch::TheOptForm().Chk(0)->isChecked();
        services::SetBusyCursor();
        return true;
    };
    // The table, kept for the worksheet after the report.
    const size_t n1 = 64;
    // The vectors live outside the hook because the worksheet step reads them after the
    // computation has returned. 64 is only a starting size: ComputeAbridgedLifeTable enlarges them
    // when k + 1 is greater.
    std::vector<double> M(n1), q(n1), l(n1), d(n1), L(n1), T(n1), e(n1), Vq, Ve;
    std::vector<double> qse, qlo, qhi, ese, elo, ehi, Ae;
    frame.compute = [&] {
        const double z = NormalQuantile(C);
        const LifeTableSimulationLimits sim = SimulateLifeTableLimits(k, D, P, a, len, x, R, C);
        ComputeAbridgedLifeTable(k, D, P, a, l, M, len, q, d, L, T, e);
        // Both branches leave Vq and Ve with k + 1 entries and a[k] as MissingValue, so the loops
        // below and the worksheet step need not know which one ran.
        if (variances) {
            ComputeLifeTableVariances(k, Vq, q, D, a, len, e, l, Ve);
        } else {
            Vq.assign(size_t(k) + 1, MissingValue);
            Ve.assign(size_t(k) + 1, MissingValue);
            a[size_t(k)] = MissingValue;
        }
        double median = 0;
        ComputeLifeTableMedianAge(k, l, x, median);
        const size_t K = size_t(k) + 1;
        qse.assign(K, MissingValue);
        // Copies the column of MissingValue into the others, giving them all k + 1 entries before
        // they are indexed.
        qlo = qhi = ese = elo = ehi = Ae = qse;
        for (int32_t i = 1; i <= k; ++i) {
            const size_t j = size_t(i);
            // NormalLimits passes a missing variance on as missing limits, so the open interval,
            // or the whole table when variances are off, gets no interval here.
            NormalLimits(q[j], Vq[j], z, qse[j], qlo[j], qhi[j]);
            NormalLimits(e[j], Ve[j], z, ese[j], elo[j], ehi[j]);
            // When nobody is left alive at the start of an interval there is nothing to divide by,
            // and the result is marked missing.
            Ae[j] = (l[j] != 0 && l[j] != MissingValue) ? u[j] * T[j] / l[j] : MissingValue;
        }
        // Prints one table: a copy of the block per interval, the label first and then the fields
        // of the callback. Each call uses up one repeating block of the template, so the calls
        // must follow its order.
        auto rows = [&](const std::function<void(size_t)>& fill) {
            for (int32_t i = 1; i <= k; ++i) {
                report::RepeatTemplateBlock();
                FillTemplateField(QStringLiteral("int"), IntervalLabel(i, k, x));
                fill(size_t(i));
            }
            report::DropTemplateBlock();
        };
        const QString pc = report::FormatStat(100 * C, 1);
        rows([&](size_t j) {
            FillTemplateField(QStringLiteral("pop"), FormatStatDefault(P[j]));
            FillTemplateField(QStringLiteral("dead"), FormatStatDefault(D[j]));
            FillTemplateField(QStringLiteral("rate"), FormatStatDefault(M[j]));
        });
        FillTemplateField(QStringLiteral("pc"), pc);
        rows([&](size_t j) {
            FillTemplateField(QStringLiteral("q"), FormatStatDefault(q[j]));
            FillTemplateField(QStringLiteral("se"), FormatStatDefault(qse[j]));
            FillTemplateField(QStringLiteral("lci"), FormatStatDefault(qlo[j]));
            FillTemplateField(QStringLiteral("uci"), FormatStatDefault(qhi[j]));
        });
        rows([&](size_t j) {
            FillTemplateField(QStringLiteral("l"), Whole(l[j]));
            FillTemplateField(QStringLiteral("d"), Whole(d[j]));
            FillTemplateField(QStringLiteral("a"), FormatStatDefault(a[j]));
        });
        rows([&](size_t j) {
            FillTemplateField(QStringLiteral("L"), Whole(L[j]));
            FillTemplateField(QStringLiteral("T"), Whole(T[j]));
        });
        FillTemplateField(QStringLiteral("pc"), pc);
        rows([&](size_t j) {
            FillTemplateField(QStringLiteral("e"), FormatStatDefault(e[j]));
            FillTemplateField(QStringLiteral("se"), FormatStatDefault(ese[j]));
            FillTemplateField(QStringLiteral("lci"), FormatStatDefault(elo[j]));
            FillTemplateField(QStringLiteral("uci"), FormatStatDefault(ehi[j]));
        });
        // The adjusted expectation is an optional section: it is either opened and filled, or
        // dropped whole so that the fills after it reach the right fields.
        if (utility) {
            report::EmitTemplateBlock();
            FillTemplateField(QStringLiteral("uti"), report::RtfEscape(utilityTitle));
            rows([&](size_t j) {
                FillTemplateField(QStringLiteral("eh"), FormatStatDefault(Ae[j]));
            });
        } else {
            report::DropTemplateBlock();
        }
        // The estimate comes from the observed table and only the limits from the simulation, so
        // the limits need not lie evenly around it.
        const report::IntervalTexts med =
            report::FormatStatIntervalDefault(median, sim.medianLower, sim.medianUpper);
        FillTemplateField(QStringLiteral("med"), med.estimate);
        FillTemplateField(QStringLiteral("pc"), CStr(100 * C));
        FillTemplateField(QStringLiteral("its"), CStr(R));
        FillTemplateField(QStringLiteral("lci"), med.lower);
        FillTemplateField(QStringLiteral("uci"), med.upper);
        // One text of the expectation told apart from its limits and the simulated ones.
        const report::IntervalsTexts e1Texts = report::FormatStatIntervalsDefault(
            e[1], {{elo[1], ehi[1]}, {sim.e1Lower, sim.e1Upper}});
        const report::IntervalTexts e1{e1Texts.estimate, e1Texts.limits[0].first,
                                       e1Texts.limits[0].second};
        FillTemplateField(QStringLiteral("elb"), e1.estimate);
        FillTemplateField(QStringLiteral("pc"), CStr(100 * C));
        FillTemplateField(QStringLiteral("lci"), e1.lower);
        FillTemplateField(QStringLiteral("uci"), e1.upper);
        FillTemplateField(QStringLiteral("pc"), CStr(100 * C));
        FillTemplateField(QStringLiteral("its"), CStr(R));
        FillTemplateField(QStringLiteral("lci"), e1Texts.limits[1].first);
        FillTemplateField(QStringLiteral("uci"), e1Texts.limits[1].second);
        return true;
    };
    frame.afterFlush = [&](QWidget*) {
        if (!save) return;
        // One column for the labels and 13 for values, plus one for the adjusted expectation when
        // weights were given.
        int32_t columns = utility ? 15 : 14;
        if (!worksheet::PrepareResultColumns(columns, k)) return;
        platform::grid::Workbook* book = worksheet::CurrentWorkbookModel();
        if (!book) return;
        // After the call above the variable serves as the column just before the results, no
        // longer as their number; that is why the count is worked out again below.
        const int32_t c = columns;
        const QString lv = report::FormatStat(100 * C, 1);
        const QString titles[15] = {QStringLiteral("Interval"),
                                    QStringLiteral("Prob of dying [q hat]"),
                                    QStringLiteral("Var [q]"),
                                    lv + QStringLiteral("% LCI [q]"),
                                    lv + QStringLiteral("% UCI [q]"),
                                    QStringLiteral("Alive at start [l]"),
                                    QStringLiteral("Dying in interval [d]"),
                                    QStringLiteral("Fraction a"),
                                    QStringLiteral("Years in interval [L]"),
                                    QStringLiteral("Years beyond [T]"),
                                    QStringLiteral("Expectation of life [e]"),
                                    QStringLiteral("Var [e]"),
                                    lv + QStringLiteral("% LCI [e]"),
                                    lv + QStringLiteral("% UCI [e]"),
                                    QStringLiteral("Adj. expectn. of life [Ae]")};
        const int32_t count = utility ? 15 : 14;
        for (int32_t t = 0; t < count; ++t) book->setEntry(1, c + 1 + t, titles[t]);
        for (int32_t i = 1; i <= k; ++i) {
            const size_t j = size_t(i);
            book->setEntry(i + 1, c + 1, IntervalLabel(i, k, x));
            // The order must match the titles from the second one on. Ae stands last so that the
            // loop can leave it out simply by stopping one earlier when no weights were given.
            const double values[14] = {q[j], Vq[j], qlo[j], qhi[j], l[j],   d[j],   a[j],
                                       L[j], T[j],  e[j],   Ve[j],  elo[j], ehi[j], Ae[j]};
            for (int32_t t = 0; t < count - 1; ++t)
                worksheet::WriteCellValue(*book, i + 1, c + 2 + t, values[t]);
        }
        // Row 1 holds the titles and interval i sits in row i + 1, so the block ends at row k + 1.
        book->fitColumnWidths(platform::grid::CellRange{1, c + 1, k + 1, c + count});
    };
    RunAnalysisFrame(frame);
}

}  // namespace korvane::analyses::survival

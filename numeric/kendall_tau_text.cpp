// kendall_tau_text.cpp: Kendall's tau as report text.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/kendall_tau_text.h"

#include <algorithm>
#include <cmath>

#include "numeric/computation_hooks.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "numeric/tail_areas.h"
#include "platform/runtime/missing_value.h"

namespace korvane::numeric {

using platform::runtime::MissingValue;

namespace {

// T1..T4 of one series: sums over its groups of tied values, each group once at full size.
struct TieSums {
    double T1 = 0, T2 = 0, T3 = 0, T4 = 0;
};

TieSums TiesOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    TieSums sums;
    for (std::size_t i = 0; i < values.size();) {
        std::size_t j = i + 1;
        while (j < values.size() && values[j] == values[i]) ++j;
        const double t = static_cast<double>(j - i);
        if (t > 1) {
            sums.T1 += t * (t - 1) / 2;
            sums.T2 += t * (t - 1);
            sums.T3 += t * (t - 1) * (t - 2);
            sums.T4 += t * (t - 1) * (2 * t + 5);
        }
        i = j;
    }
    return sums;
}

}  // namespace

void ComputeKendallTauText(const std::vector<double>& x, const std::vector<double>& y, int32_t n,
                           QString& statisticText, QString& pText,
                           const ReportNumberFormats& formats) {
    statisticText = pText = QStringLiteral("error");
    std::vector<double> xs, ys;
    const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    for (int32_t i = 0; i < count; ++i) {
        if (x[i] == MissingValue || y[i] == MissingValue) continue;
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    const int32_t m = static_cast<int32_t>(xs.size());
    if (m < 2) return;

    ComputationHooks& hooks = computationHooks();
    hooks.ShowProgress(QStringLiteral("Calculating Kendall"));
    int64_t concordant = 0, discordant = 0;
    for (int32_t i = 0; i < m - 1; ++i) {
        if (hooks.UpdateProgress(static_cast<double>(i + 1) / (m - 1))) return;
        const double xi = xs[i], yi = ys[i];
        for (int32_t j = i + 1; j < m; ++j) {
            const double dx = xi - xs[j], dy = yi - ys[j];
            if ((dx > 0 && dy > 0) || (dx < 0 && dy < 0))
                ++concordant;
            else if ((dx > 0 && dy < 0) || (dx < 0 && dy > 0))
                ++discordant;
        }
    }
    const TieSums tx = TiesOf(xs), ty = TiesOf(ys);
    hooks.ShowProgress(QString());

    const double mm = m;
    const int64_t S = concordant - discordant;
    const double NP = mm * (mm - 1) / 2;
    const bool ties = tx.T1 != 0 || ty.T1 != 0;
    double varS = mm * (mm - 1) * (2 * mm + 5) / 18;
    if (ties) {
        varS = (mm * (mm - 1) * (2 * mm + 5) - tx.T4 - ty.T4) / 18 +
               (m > 2 ? tx.T3 * ty.T3 / (9 * mm * (mm - 1) * (mm - 2)) : 0) +
               tx.T2 * ty.T2 / (2 * mm * (mm - 1));
    }
    // A series whose values are all tied has no rank correlation.
    if (NP - tx.T1 <= 0 || NP - ty.T1 <= 0) return;
    const double tau = ties ? S / std::sqrt((NP - tx.T1) * (NP - ty.T1)) : S / NP;
    if (!std::isfinite(varS) || !(varS > 0) || !std::isfinite(tau)) {
        hooks.ShowCalculationError(QStringLiteral("Error in calculation, report invalid."));
        return;
    }
    statisticText = (ties ? QStringLiteral("tau b = ") : QStringLiteral("tau = ")) +
                    formats.FormatStatDefault(tau);

    // The exact two-sided P counts both tails from the observed score, whatever its sign.
    int32_t fault = 0;
    double P = MissingValue;
    if (!ties && std::llabs(S) <= 2147483647) {
        P = KendallTwoSidedP(static_cast<int32_t>(S), m, fault);
        if (fault != 0) P = MissingValue;
    }
    if (P != MissingValue) {
        pText = FormatPValue(P);
    } else {
        const double zS = (std::fabs(static_cast<double>(S)) - 1) / std::sqrt(varS);
        pText = FormatPValue(NormalTwoSidedP(zS));
    }
    if (m < 11) pText += QStringLiteral(" (low power)");
}

}  // namespace korvane::numeric

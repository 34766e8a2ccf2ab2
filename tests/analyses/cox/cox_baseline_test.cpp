// cox_baseline_test.cpp: the baseline survival and hazard estimation, the event-time table
// and the residuals, on hand-worked cases and against R's survival package.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/cox/cox_baseline_computation.h"
#include "analyses/cox/cox_fit_computation.h"
#include "analyses/cox/cox_regression_window.h"
#include "tests/analyses/cox/cox_test_support.h"

namespace korvane::analyses::cox {
namespace {

struct Rec {
    int32_t stratum;
    double time;
    int32_t event;
    double risk;
};

std::vector<CoxBaselineRecord> Records(std::initializer_list<Rec> rows) {
    std::vector<CoxBaselineRecord> out;
    int32_t i = 0;
    for (const Rec& r : rows) {
        CoxBaselineRecord b;
        b.StratumNumber = r.stratum;
        b.Time = r.time;
        b.EventFlag = r.event;
        b.RiskScore = r.risk;
        b.ObservationNumber = ++i;
        out.push_back(b);
    }
    return out;
}

TEST(CoxBaseline, HandWorkedCases) {
    // By hand: risk 1 each, times 1 (event), 2 (censored), 3 (event): alpha = 2/3 at 1 with
    // R = 3, then alpha = 0 at 3 with R = 1; H = 1/3, then 4/3. Two tied events among four
    // records of risk 1: 2/(1 - alpha) = 4 gives alpha = 1/2, H = 2/4. A censored record
    // before the first event keeps S = 1, H = 0. The excluded record takes no part.
    struct Case {
        const char* what;
        std::vector<CoxBaselineRecord> records;
        std::vector<double> survival, hazard;  // in sorted order
    } cases[] = {
        {"single events",
         Records({{1, 3, 1, 1}, {1, 1, 1, 1}, {1, 2, 0, 1}}),
         {2.0 / 3, 2.0 / 3, 0},
         {1.0 / 3, 1.0 / 3, 4.0 / 3}},
        {"tied events",
         Records({{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 2, 0, 1}, {1, 3, 0, 1}}),
         {0.5, 0.5, 0.5, 0.5},
         {0.5, 0.5, 0.5, 0.5}},
        {"censored first, excluded record",
         Records({{1, 2, 1, 2}, {1, 1, 0, 1}, {-1, 1, 1, 0}}),
         {MissingValue, 1, 0},
         {MissingValue, 0, 0.5}},
    };
    for (Case& c : cases) {
        EstimateCoxBaseline(c.records);
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_NEAR(c.records[i].Survival, c.survival[i], 1e-12) << c.what << " " << i;
            EXPECT_NEAR(c.records[i].CumulativeHazard, c.hazard[i], 1e-12) << c.what << " " << i;
        }
    }
}

TEST(CoxBaseline, TiedSolveAgreesWithTheClosedFormAndFailsAsMissing) {
    // One event: (1 - r/R)^(1/r) solves r/(1 - alpha^r) = R.
    const double r = 0.7, R = 3.1;
    EXPECT_NEAR(SolveTiedEventSurvivalFactor(1, {r}, R), std::pow(1 - r / R, 1 / r), 1e-9);
    // A risk set smaller than the events' own scores has its root outside (0, 1).
    EXPECT_EQ(SolveTiedEventSurvivalFactor(2, {1, 1}, 1.5), MissingValue);
    // A failed time leaves it and the rest of its stratum missing, the next stratum not: the
    // record of score -2.5 at time 4 brings R at time 2 to 0.5.
    std::vector<CoxBaselineRecord> recs = Records(
        {{1, 1, 1, 1}, {1, 2, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}, {1, 4, 0, -2.5}, {2, 1, 1, 1}});
    EstimateCoxBaseline(recs);
    EXPECT_NEAR(recs[0].Survival, 1.0 / 3, 1e-15);  // (1 - 1/1.5)^1
    for (size_t i = 1; i <= 4; ++i) {
        EXPECT_EQ(recs[i].Survival, MissingValue) << i;
        EXPECT_EQ(recs[i].CumulativeHazard, MissingValue) << i;
    }
    EXPECT_EQ(recs[5].Survival, 0);
    EXPECT_EQ(recs[5].CumulativeHazard, 1);
}

TEST(CoxBaseline, AgreesWithSurvfitAndResiduals) {
    // R 4.x, survival 3.5-3, f = coxph(Surv(time, status) ~ x1 + x2, ties = "breslow") on
    // CoxData(): survfit(f, newdata = data.frame(x1 = 0, x2 = 0), stype = 1, ctype = 1) and
    // basehaz(f, centered = FALSE) at each event time; residuals(f, "martingale") and
    // residuals(f, "deviance") of rows 1, 3 (censored) and 16.
    CoxFitInput in;
    in.terms.resize(2);
    for (const auto& r : testing::CoxData()) {
        in.time.push_back(r.time);
        in.censoring.push_back(r.status > 0 ? 0.0 : 1.0);
        in.terms[0].push_back(r.x1);
        in.terms[1].push_back(r.x2);
    }
    in.tolerance = 1e-12;
    const CoxFitResult fit = FitCoxModel(in);
    ASSERT_EQ(fit.fault, 0);
    CoxModelState model;
    model.n = 16;
    for (int32_t i = 0; i < 16; ++i) {
        CoxObservationRow row;
        row.time = in.time[size_t(i)];
        row.event = in.censoring[size_t(i)] == 0 ? 1 : 0;
        row.stratum = fit.strata[size_t(i)];
        row.hazardRatio = fit.observations[size_t(i)].hazardRatio;
        model.rows.push_back(row);
    }
    std::vector<CoxBaselineRecord> recs = MakeBaselineRecords(model);
    EXPECT_EQ(EstimateCoxBaseline(recs), 1);
    const std::vector<CoxBaselineRow> rows = BaselineTableRows(recs);
    const double expected[][3] = {
        {5, 0.80998997533666550, 0.203997335435571},  {8, 0.64472317177356497, 0.421766678557782},
        {12, 0.49253930656755557, 0.671664757858776}, {15, 0.26239203875348471, 1.252955850379225},
        {20, 0.18182740039678605, 1.606205592961112}, {25, 0.10888572963779491, 2.078375577617738},
        {28, 0.05867204224681514, 2.636511980336822}, {33, 0.02262058447132597, 3.408949795511479},
        {35, 0.00528200875794255, 4.603736850433402}, {41, 0, 10.969905300187175}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].time, expected[k][0]);
        EXPECT_NEAR(rows[k].survival, expected[k][1], 1e-9) << rows[k].time;
        EXPECT_NEAR(rows[k].hazard, expected[k][2], 1e-9) << rows[k].time;
    }
    std::vector<CoxBaselineRecord> byRow = recs;
    std::sort(byRow.begin(), byRow.end(), [](const auto& a, const auto& b) {
        return a.ObservationNumber < b.ObservationNumber;
    });
    const struct {
        int row;
        double martingale, deviance;
    } res[] = {{1, 0.9367587398244978, 1.909994555039912},
               {3, -0.0746781136652004, -0.386466334019408},
               {16, -0.7231566187368887, -0.598328950430286}};
    for (const auto& c : res) {
        const CoxResidual r = CoxResidualsOf(byRow[size_t(c.row - 1)]);
        EXPECT_NEAR(r.martingale, c.martingale, 1e-9) << c.row;
        EXPECT_NEAR(r.deviance, c.deviance, 1e-9) << c.row;
        EXPECT_NEAR(r.coxSnell, (c.row == 3 ? 0 : 1) - c.martingale, 1e-9) << c.row;
    }
}

TEST(CoxBaseline, EventTimesListedPerStratum) {
    // The same time in two strata is listed in each; a tied time once.
    std::vector<CoxBaselineRecord> recs = Records(
        {{1, 4, 1, 1}, {1, 4, 1, 1}, {1, 6, 1, 1}, {2, 6, 1, 1}, {2, 8, 0, 1}, {-1, 2, 1, 0}});
    EstimateCoxBaseline(recs);
    const std::vector<CoxBaselineRow> rows = BaselineTableRows(recs);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].time, 4);
    EXPECT_EQ(rows[1].time, 6);
    EXPECT_EQ(rows[2].time, 6);
    EXPECT_EQ(rows[2].stratum, 2);
}

TEST(CoxPredictor, TwoValuedClassification) {
    struct Case {
        std::vector<double> values;  // from row 1
        int32_t count;
        std::vector<double> pair;
    } cases[] = {
        {{0, 0, 0, 1}, 2, {0, 1}},
        {{5, MissingValue, 2, 5}, 2, {2, 5}},  // a missing cell is no third value
        {{3, 3, MissingValue}, 1, {}},
        {{1, 2, 3}, 99, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> column{0};
        column.insert(column.end(), c.values.begin(), c.values.end());
        std::vector<double> pair;
        EXPECT_EQ(ClassifyBinaryPredictor(column, int32_t(c.values.size()), pair), c.count);
        EXPECT_EQ(pair, c.pair);
    }
}

}  // namespace
}  // namespace korvane::analyses::cox

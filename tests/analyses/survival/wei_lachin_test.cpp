// wei_lachin_test.cpp: the packed symmetric factor and generalised inverse, the Wei-Lachin
// statistics against a by-hand computation and survdiff, the singular covariance of identical
// repeats, the refusals of the command, and the command run end to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>

#include "analyses/survival/survival_routines.h"
#include "analyses/survival/wei_lachin_computation.h"
#include "analyses/survival/wei_lachin_window.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "report/template_checker.h"
#include "tests/analyses/frame/analysis_test_support.h"
#include "tests/analyses/survival/survival_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::survival {
namespace {

using analyses::testing::AnalysisTest;
using testing::AmlData;

TEST(PackedSymmetric, FactorAndGeneralisedInverse) {
    // By hand: (4)^-1 = 0.25; the all-ones 2 x 2 matrix has rank 1; [[2, 1], [1, 2]]^-1 =
    // [[2, -1], [-1, 2]] / 3.
    struct Case {
        const char* name;
        int32_t N, NN;
        std::vector<double> A, inverse;
        int32_t nullity, fault;
    };
    const Case cases[] = {
        {"order 1", 1, 1, {0, 4}, {0, 0.25}, 0, 0},
        {"zero", 1, 1, {0, 0}, {0, 0}, 1, 0},
        {"negative", 1, 1, {0, -1}, {}, 0, 2},
        {"rank one", 2, 3, {0, 1, 1, 1}, {0, 1, 0, 0}, 1, 0},
        {"positive definite", 2, 3, {0, 2, 1, 2}, {0, 2.0 / 3, -1.0 / 3, 2.0 / 3}, 0, 0},
        {"wrong packed size", 2, 4, {0, 2, 1, 2, 0}, {}, 0, 3},
        {"order 0", 0, 0, {0}, {}, 0, 1},
        // A pivot negligible against its diagonal is a zero pivot, not a negative one.
        {"negligible pivot", 2, 3, {0, 1, 1, 1 - 1e-12}, {0, 1, 0, 0}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> C;
        int32_t nullity = -1, fault = -1;
        InvertPackedSymmetric(c.A, c.N, c.NN, C, nullity, fault);
        EXPECT_EQ(fault, c.fault);
        if (c.fault != 0) continue;
        EXPECT_EQ(nullity, c.nullity);
        for (size_t i = 1; i < c.inverse.size(); ++i) EXPECT_NEAR(C[i], c.inverse[i], 1e-15);
    }
    std::vector<double> U;
    int32_t nullity = 0, fault = 0;
    FactorPackedSymmetric({0, 4}, 1, 1, U, nullity, fault);
    EXPECT_EQ(U[1], 2);
}

WeiLachinInput AmlRepeats(int32_t m) {
    WeiLachinInput in;
    in.m = m;
    in.n = int32_t(AmlData().size());
    in.group.push_back(0);
    in.times.assign(size_t(m) + 1, {0});
    in.events.assign(size_t(m) + 1, {0});
    for (const auto& r : AmlData()) {
        in.group.push_back(r.maintained);
        ++in.groupSize[r.maintained];
        for (int32_t k = 1; k <= m; ++k) {
            in.times[size_t(k)].push_back(r.time);
            in.events[size_t(k)].push_back(r.status);
        }
    }
    return in;
}

TEST(WeiLachin, OneRepeatAgainstByHandAndSurvdiff) {
    // R 4.2, a by-hand computation of the scores, compensators and V = mean(U^2) on
    // survival::aml: Gehan T = -0.453292204471902, V = 0.0625590225779262, chi
    // 3.28447942707304, P 0.0699378036518949; log-rank T = -0.769279732694262, V =
    // 0.132695076555206, chi 4.4597834561552, P 0.0347018963864957. Cross-check: the
    // log-rank T sqrt(23) is survdiff's O - E = 7 - 10.6893359923007.
    struct Case {
        int32_t weighting;
        double T, V, chi, p;
    };
    const Case cases[] = {
        {kWeiLachinGehan, -0.453292204471902, 0.0625590225779262, 3.28447942707304,
         0.0699378036518949},
        {kWeiLachinLogRank, -0.769279732694262, 0.132695076555206, 4.4597834561552,
         0.0347018963864957},
    };
    const WeiLachinInput in = AmlRepeats(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weighting);
        const WeiLachinResult r = ComputeWeiLachinTests(in, c.weighting);
        ASSERT_EQ(r.fault, 0);
        EXPECT_EQ(r.rows[1].D1, 7);
        EXPECT_EQ(r.rows[1].D2, 11);
        EXPECT_NEAR(r.rows[1].T, c.T, 1e-13);
        EXPECT_NEAR(r.rows[1].var, c.V, 1e-13);
        EXPECT_NEAR(r.rows[1].chi, c.chi, 1e-12);
        EXPECT_NEAR(r.rows[1].p, c.p, 1e-12);
        // One repeat: the multivariate test is the univariate one.
        EXPECT_NEAR(r.X2, c.chi, 1e-12);
        EXPECT_NEAR(r.Vinv[1], 1 / c.V, 1e-10);
        EXPECT_NEAR(r.z, c.T / std::sqrt(c.V), 1e-12);
        EXPECT_NEAR(r.p2, c.p, 1e-12);
    }
    EXPECT_NEAR(ComputeWeiLachinTests(in, kWeiLachinLogRank).rows[1].T * std::sqrt(23.0),
                7 - 10.6893359923007, 1e-12);
}

TEST(WeiLachin, IdenticalRepeatsAndFaults) {
    const WeiLachinResult r = ComputeWeiLachinTests(AmlRepeats(2), kWeiLachinLogRank);
    ASSERT_EQ(r.fault, 0);
    // V is singular: its generalised inverse has a zero second row and column, and the
    // chi-square with 2 df and z are those of one repeat (by hand).
    EXPECT_EQ(r.Vinv[2], 0);
    EXPECT_EQ(r.Vinv[3], 0);
    EXPECT_NEAR(r.X2, 4.4597834561552, 1e-10);
    EXPECT_NEAR(r.z, -0.769279732694262 / std::sqrt(0.132695076555206), 1e-12);

    // Balanced scores (by hand): one death in each group at 1, one censoring in each at 2,
    // so S1 = S2 = 1/2 and T = 0, while the scores -+1/4 give V = 1/16.
    WeiLachinInput even;
    even.m = 1;
    even.n = 4;
    even.groupSize[1] = even.groupSize[2] = 2;
    even.group = {0, 1, 1, 2, 2};
    even.times = {{}, {0, 1, 2, 1, 2}};
    even.events = {{}, {0, 1, 0, 1, 0}};
    const WeiLachinResult balanced = ComputeWeiLachinTests(even, kWeiLachinLogRank);
    ASSERT_EQ(balanced.fault, 0);
    EXPECT_EQ(balanced.rows[1].T, 0);
    EXPECT_EQ(balanced.rows[1].var, MissingValue);
    EXPECT_EQ(balanced.rows[1].chi, MissingValue);
    EXPECT_EQ(balanced.V[1], 1.0 / 16);
    EXPECT_EQ(balanced.z, 0);

    WeiLachinInput none = AmlRepeats(1);
    for (int32_t& e : none.events[1]) e = 0;
    EXPECT_EQ(ComputeWeiLachinTests(none, kWeiLachinGehan).fault, kWeiLachinZeroVariance);
    WeiLachinInput empty = AmlRepeats(1);
    empty.groupSize[2] = 0;
    EXPECT_EQ(ComputeWeiLachinTests(empty, kWeiLachinGehan).fault, kWeiLachinBadGroup);
}

class WeiLachinRun : public AnalysisTest {
public:
    void Book() {
        std::vector<QString> t, e, g;
        for (const auto& r : AmlData()) {
            t.push_back(QString::number(r.time));
            e.push_back(QString::number(r.status));
            g.push_back(r.maintained == 1 ? QStringLiteral("Maintained")
                                          : QStringLiteral("Nonmaintained"));
        }
        NewBook({{"Arm", g}, {"time", t}, {"status", e}});
    }
    platform::dialogs::ScopedScriptedInput input;
};

TEST_F(WeiLachinRun, ReportOfOneRepeat) {
    RegisterSurvivalRoutines();
    Book();
    Select(Columns({1}, 24));
    input->Queue(QStringLiteral("1"));
    Select(Columns({2}, 24));
    Select(Columns({3}, 24));
    ChooseReport(QStringLiteral("New Report"));
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunWeiLachin", worksheet::MenuCall{140604, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_TRUE(MessagePrompts().empty());
    // Figures as in OneRepeatAgainstByHandAndSurvdiff.
    ExpectTextHolds(ReportText(),
                    {"Univariate Generalised Wilcoxon (Gehan)", "Subjects: 23",
                     "1\t7\t11\t-0.453292\t0.062559\t3.284479\tP = 0.0699", "Univariate Log-Rank",
                     "1\t7\t11\t-0.76928\t0.132695\t4.459783", "Multivariate Log-Rank",
                     "Chi-square over 1 repeats = 4.459783"});
}

TEST_F(WeiLachinRun, Refusals) {
    struct Case {
        const char* name;
        QString repeats;
        QString message;  // empty: the run ends silently
    };
    const Case cases[] = {
        {"no number", QStringLiteral("none"), QString()},
        {"below one", QStringLiteral("0.4"), QString()},
        // Checked before conversion: more repeats than the sheet has column pairs.
        {"too many", QStringLiteral("1e12"), kTooManyRepeats},
        {"just too many", QStringLiteral("129"), kTooManyRepeats},
    };
    RegisterSurvivalRoutines();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worksheet::selectionScript().steps.clear();
        Book();
        Select(Columns({1}, 24));
        input->Queue(c.repeats);
        const size_t before = MessagePrompts().size();
        RunWeiLachin(140604);
        const std::vector<QString> shown = MessagePrompts();
        if (c.message.isEmpty())
            EXPECT_EQ(shown.size(), before);
        else
            EXPECT_EQ(shown.back(), c.message);
        EXPECT_EQ(OpenReports(), 0);
    }
    // A group column with three labels.
    NewBook({{"Arm", {"aaa", "bbb", "ccc"}}});
    Select(Columns({1}, 4));
    RunWeiLachin(140604);
    EXPECT_EQ(MessagePrompts().back(),
              "Group identifier must contain two groups and no missing data.");
}

TEST(WeiLachinTemplate, FileIsWellFormed) {
    const QStringList problems =
        report::TemplateFileProblems(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/wei.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::analyses::survival

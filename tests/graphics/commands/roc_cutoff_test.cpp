// roc_cutoff_test.cpp: the classification table at a cut-off under the four test rules, and the
// cut-off calculator window driven offscreen: stepping on its own timer, Enter, Reset, OK and
// the close box.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_cutoff.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>

#include "graphics/roc_cutoff_window.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_numbers.h"
#include "tests/qt_test_app.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using korvane::testing::M;

void SetSeries(const std::vector<double>& positives, const std::vector<double>& negatives,
               CutoffRule rule) {
    RocCutoffSeries& s = CurrentRocCutoffSeries();
    s.positives = {0};
    s.positives.insert(s.positives.end(), positives.begin(), positives.end());
    s.negatives = {0};
    s.negatives.insert(s.negatives.end(), negatives.begin(), negatives.end());
    s.nPositive = int32_t(positives.size());
    s.nNegative = int32_t(negatives.size());
    s.rule = rule;
}

TEST(RocCompute, TheFourRulesWithValuesOnTheCutoff) {
    struct Case {
        const char* name;
        std::vector<double> positives, negatives;
        CutoffRule rule;
        double cutoff;
        int32_t a, b, c, d;
        double sensitivity, specificity, ppv, npv;
    };
    // Direct counts. Positives 1, 2, 3 and negatives 2, 4 at cut-off 2: the value 2 of each
    // group lies on the cut-off and tests positive under >= and <= only.
    const Case cases[] = {
        {">=", {1, 2, 3}, {2, 4}, 1, 2, 2, 2, 1, 0, 2.0 / 3, 0, 0.5, 0},
        {">", {1, 2, 3}, {2, 4}, 2, 2, 1, 1, 2, 1, 1.0 / 3, 0.5, 0.5, 1.0 / 3},
        {"<=", {1, 2, 3}, {2, 4}, 3, 2, 2, 1, 1, 1, 2.0 / 3, 0.5, 2.0 / 3, 0.5},
        {"<", {1, 2, 3}, {2, 4}, 4, 2, 1, 0, 2, 2, 1.0 / 3, 1, 1, 0.5},
        {"unknown rule as >=", {1, 2, 3}, {2, 4}, 9, 2, 2, 2, 1, 0, 2.0 / 3, 0, 0.5, 0},
        {">= below every value", {1, 2, 3}, {2, 4}, 1, 0.5, 3, 2, 0, 0, 1, 0, 0.6, M},
        {"> at the largest value", {1, 2, 3}, {2, 4}, 2, 4, 0, 0, 3, 2, 0, 1, M, 0.4},
        {"<= at the largest value", {1, 2, 3}, {2, 4}, 3, 4, 3, 2, 0, 0, 1, 0, 0.6, M},
        // An empty group has no sensitivity or specificity.
        {"no positive case", {}, {2, 4}, 1, 3, 0, 1, 0, 1, M, 0.5, 0, 1},
        {"no negative case", {1, 2, 3}, {}, 1, 3, 1, 0, 2, 0, 1.0 / 3, M, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSeries(c.positives, c.negatives, c.rule);
        int32_t a = -1, b = -1, cc = -1, d = -1;
        double sens = 0, specificity = 0, ppv = 0, npv = 0;
        RocCompute(c.cutoff, a, b, cc, d, sens, specificity, ppv, npv);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
        EXPECT_EQ(cc, c.c);
        EXPECT_EQ(d, c.d);
        EXPECT_DOUBLE_EQ(sens, c.sensitivity);
        EXPECT_DOUBLE_EQ(specificity, c.specificity);
        EXPECT_DOUBLE_EQ(ppv, c.ppv);
        EXPECT_DOUBLE_EQ(npv, c.npv);
    }
    EXPECT_EQ(CutoffRuleSign(1), QStringLiteral(">="));
    EXPECT_EQ(CutoffRuleSign(4), QStringLiteral("<"));
    EXPECT_EQ(CutoffRuleSign(0), QString());
}

// Positives 2.5, 3.4, 4, 5, 6 and negatives 1, 2, 3.2, 3.35, 5.5 under ">=": at 3 the table is
// 4, 3, 1, 2 (sensitivity 0.8, specificity 0.4, ppv 4/7, npv 2/3); no value lies within 0.05
// of the cut-offs reached below, so the sums of steps cannot fall on the wrong side.
class CutoffWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        report::SetDecimalPlaces(6);
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        negatives = {{}, {0, 1, 2, 3.2, 3.35, 5.5}};
        positives = {{}, {0, 2.5, 3.4, 4, 5, 6}};
    }

    // Opens the window at cut-off 3 and runs drive on it once it is shown.
    void Open(const std::function<void(Cutfrm&)>& drive, CutoffRule rule = 1, double opening = 3) {
        korvane::testing::WhenModalShown([drive](QWidget* w) {
            auto* form = qobject_cast<Cutfrm*>(w);
            ASSERT_NE(form, nullptr);
            drive(*form);
        });
        a = 4, b = 3, c = 1, d = 2;
        sensitivity = 0.8, specificity = 0.4, cutoff = opening;
        RocReport(1, a, b, c, d, sensitivity, specificity, cutoff, 5, 5, negatives, positives, 1,
                  rule, QStringLiteral(" for Marker"));
    }

    static QStringList Boxes(const Cutfrm& f) {
        QStringList out;
        for (const QLabel* l : f.l1) out << l->text();
        out << f.lblppv->text() << f.lblnpv->text() << f.cut->text();
        return out;
    }

    std::vector<std::vector<double>> negatives, positives;
    int32_t a = 0, b = 0, c = 0, d = 0;
    double sensitivity = 0, specificity = 0, cutoff = 0;
};

const QStringList kOpening = {"4", "3", "1", "2", "0.8", "0.4", "1.2", "0.571429", "0.666667", "3"};

TEST_F(CutoffWindowTest, HoldingUpStepsOnTheTimerThenEnterResetAndOk) {
    QStringList caption, stepped, typed, reset;
    bool timing = false, repeatKeepsTiming = false, stopped = false;
    Open([&](Cutfrm& f) {
        caption << f.windowTitle() << f.Label1[0]->text() << f.Label2->text();
        EXPECT_EQ(Boxes(f), kOpening);
        EXPECT_DOUBLE_EQ(f.BaseStep(), 0.01);  // 3 / 300
        QTest::keyPress(&f, Qt::Key_Up);
        timing = f.t1->isActive() && f.t1->interval() == 25;
        // The keyboard's own repeat neither stops nor restarts the window's timer.
        QKeyEvent repeatUp(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.cut, &repeatUp);
        repeatKeepsTiming = f.t1->isActive();
        // 30 ticks of 25 ms: 30 x 3 / 300 = 0.3 up.
        for (int i = 0; i < 30; ++i) f.TimerTick();
        QTest::keyRelease(&f, Qt::Key_Up);
        stopped = !f.t1->isActive();
        EXPECT_NEAR(f.WorkingCutoff(), 3.3, 1e-12);
        stepped = Boxes(f);
        f.cut->setText(QStringLiteral("5"));
        QTest::keyClick(f.cut, Qt::Key_Return);
        EXPECT_TRUE(f.isVisible());  // Enter recounts; it does not press OK
        typed = Boxes(f);
        QTest::mouseClick(f.Reset, Qt::LeftButton);
        reset = Boxes(f);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
    });
    EXPECT_EQ(caption, (QStringList{"ROC Cut-Off Calculator for Marker", "cut-off >=",
                                    "For optimum, sensitivity:specificity weighting = 1:1"}));
    EXPECT_TRUE(timing);
    EXPECT_TRUE(repeatKeepsTiming);
    EXPECT_TRUE(stopped);
    // At 3.3: 4, 2, 1, 3; 4/6 and 3/4.
    EXPECT_EQ(stepped,
              (QStringList{"4", "2", "1", "3", "0.8", "0.6", "1.4", "0.666667", "0.75", "3.3"}));
    // At 5: 2, 1, 3, 4; 2/3 and 4/7.
    EXPECT_EQ(typed,
              (QStringList{"2", "1", "3", "4", "0.4", "0.8", "1.2", "0.666667", "0.571429", "5"}));
    EXPECT_EQ(reset, kOpening);
    // OK hands back what the window shows.
    EXPECT_EQ(cutoff, 3);
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({4, 3, 1, 2}));
    EXPECT_EQ(sensitivity, 0.8);
    EXPECT_EQ(specificity, 0.4);
    EXPECT_TRUE(CurrentRocCutoffSeries().positives.empty());
}

TEST_F(CutoffWindowTest, TheCloseBoxReturnsTheFiguresOnShow) {
    Open([](Cutfrm& f) {
        // 60 ticks down with the spin button: 3 - 0.6 = 2.4 takes in the positive 2.5.
        QTest::mousePress(f.bdn, Qt::LeftButton);
        EXPECT_TRUE(f.t1->isActive());
        for (int i = 0; i < 60; ++i) f.TimerTick();
        QTest::mouseRelease(f.bdn, Qt::LeftButton);
        EXPECT_FALSE(f.t1->isActive());
        f.close();
    });
    EXPECT_EQ(cutoff, 2.4);
    EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), std::vector<int32_t>({5, 3, 0, 2}));
    EXPECT_EQ(sensitivity, 1);
    EXPECT_EQ(specificity, 0.4);
}

// Under ">" at 6 nothing tests positive: ppv shows "*", and Reset shows it again.
TEST_F(CutoffWindowTest, ResetShowsAMissingPredictiveValueAgain) {
    QString opened, typed, reset;
    double steps = 0;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto& f = *qobject_cast<Cutfrm*>(w);
        opened = f.lblppv->text();
        f.cut->setText(QStringLiteral("3"));
        QTest::keyClick(f.cut, Qt::Key_Return);
        typed = f.lblppv->text();
        QTest::mouseClick(f.Reset, Qt::LeftButton);
        reset = f.lblppv->text();
        // Held for a while, the key steps on the window's own timer: whole steps of 6 / 300.
        const double before = f.WorkingCutoff();
        QTest::keyPress(&f, Qt::Key_Up);
        QTest::qWait(150);
        QTest::keyRelease(&f, Qt::Key_Up);
        steps = (f.WorkingCutoff() - before) / 0.02;
        QTest::mouseClick(f.Command1, Qt::LeftButton);
    });
    a = 0, b = 0, c = 5, d = 5;
    sensitivity = 0, specificity = 1, cutoff = 6;
    RocReport(1, a, b, c, d, sensitivity, specificity, cutoff, 5, 5, negatives, positives, 2.5, 2,
              QString());
    EXPECT_EQ(opened, QStringLiteral("*"));
    EXPECT_EQ(typed, QStringLiteral("0.571429"));  // at 3 under ">": 4 and 3 positive
    EXPECT_EQ(reset, QStringLiteral("*"));
    EXPECT_GE(steps, 1);
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
}

}  // namespace
}  // namespace korvane::graphics

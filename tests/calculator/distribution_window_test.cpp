// distribution_window_test.cpp: the probability distribution window in the started program:
// each distribution forward and inverse with values typed into its fields (Enter and
// double-click), the Poisson limits, the layouts, and the saved log in a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/distribution_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/dialogs/dialog_context.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "report/template_checker.h"
#include "services/busy_state.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/started_program.h"

namespace korvane::calculator {
namespace {

using korvane::testing::FlushEvents;

class DistributionWindowTest : public korvane::testing::StartedProgramTest {
protected:
    // Opens the window for distribution index, as its menu item does, and runs work on it.
    void Open(int index, const std::function<void(DistributionWindow&)>& work) {
        bool ran = false;
        calculators->Queue([&](QDialog* d) {
            auto* w = qobject_cast<DistributionWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            w->activateWindow();
            QApplication::setActiveWindow(w);
            FlushEvents();
            ran = true;
            work(*w);
        });
        launch::LaunchDistributionCalculator(5101 + index, int16_t(index));
        FlushEvents();
        EXPECT_TRUE(ran);
    }
    static QLineEdit* Field(QWidget& w, const char* name) {
        return w.findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    static void Type(QLineEdit* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static void Click(QWidget& w, const char* name) {
        QTest::mouseClick(w.findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    // The visible value and parameter fields typed in order, each ended with Enter.
    static void TypeInputs(QWidget& w, const char* value, const char* df, const char* df2) {
        for (auto [name, text] : {std::pair{"edpdf", value}, {"eddf", df}, {"eddf2", df2}}) {
            QLineEdit* f = Field(w, name);
            if (f->isHidden() || text == nullptr) continue;
            Type(f, QString::fromUtf8(text));
            QTest::keyClick(f, Qt::Key_Return);
        }
    }
    static double Shown(QWidget& w, const char* name) {
        bool ok = false;
        const double v = Field(w, name)->text().toDouble(&ok);
        EXPECT_TRUE(ok) << name << ": " << Field(w, name)->text().toStdString();
        return v;
    }
};

TEST_F(DistributionWindowTest, EachDistributionForwardAndInverse) {
    struct Case {
        int index;
        const char *value, *df, *df2;
        const char* forwardField;
        double forward;
        const char* probabilityField;  // double-clicked with P typed
        const char* P;
        const char* inverseField;
        double inverse;
        double rel;
    };
    const Case cases[] = {
        // R 4.x: pnorm(1.96, lower = FALSE); qnorm(1E-20, lower = FALSE)
        {0, "1.96", nullptr, nullptr, "edup", 0.024997895148220428, "edup", "1E-20", "edpdf",
         9.2623400897984052, 1e-13},
        // R: pt(2.228, 10, lower = FALSE); qt(0.1, 10, lower = FALSE) from lower P 0.9
        {1, "2.228", "10", nullptr, "edup", 0.025005885908555663, "edlp", "0.9", "edpdf",
         1.3721836411103354, 1e-12},
        // R: pf(3.5, 4, 12, lower = FALSE); qf(0.05, 4, 12, lower = FALSE)
        {2, "3.5", "4", "12", "edup", 0.040894671662120727, "edup", "0.05", "edpdf",
         3.2591667269012499, 1e-10},
        // R: pchisq(3.84, 1, lower = FALSE); qchisq(1.234567E-12, 1, lower = FALSE)
        {3, "3.84", "1", nullptr, "edup", 0.050043521248705224, "edup", "1.234567E-12", "edpdf",
         50.430559939394591, 1e-12},
        // R: ptukey(3.5, 3, 20); qtukey(0.95, 3, 20)
        {4, "3.5", "20", "3", "edlp", 0.94410815091794065, "edup", "0.05", "edpdf",
         3.577934581525569, 1e-6},
        // R: pbinom(4, 10, .5, lower = FALSE); no inverse
        {5, "0.5", "10", "5", "edup", 0.62304687499999989, nullptr, nullptr, nullptr, 0, 0},
        // R: ppois(5, 2.5); the mean with P(X >= 5) = 0.025 is qchisq(0.025, 10)/2
        {6, nullptr, "5", "2.5", "ed2p", 0.95797896180469388, "edup", "0.025", "eddf2",
         1.6234863901184207, 1e-9},
        // Exact P(S' >= 15), n = 10 (Mahonian numbers); for 0.11 the critical S is 13, whose
        // exact tail is 0.14562417328042329
        {7, nullptr, "10", "15", "edup", 0.10818672839506173, "edup", "0.11", "edup",
         0.14562417328042329, 1e-13},
        // Exact P(D <= 10), n = 6 (all permutations in R); the
        // critical value for 0.05: the largest D with P(D' < D) below it is 8, P(D' < 8) =
        // 0.029166666666666667 (the same enumeration)
        {8, nullptr, "6", "10", "edup", 0.06805555555555555, "edup", "0.05", "edup",
         0.029166666666666667, 1e-13},
        // R: pt(2, 10, ncp = 1); qt(0.05, 10, ncp = 1, lower = FALSE)
        {9, "2", "10", "1", "edlp", 0.80761156253031108, "edup", "0.05", "edpdf",
         3.0417418149719708, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distribution " << c.index);
        Open(c.index, [&](DistributionWindow& w) {
            TypeInputs(w, c.value, c.df, c.df2);
            EXPECT_NEAR(Shown(w, c.forwardField), c.forward,
                        std::max(1e-13 * c.forward, c.index == 4 ? 5e-8 : 5e-16));
            EXPECT_FALSE(w.LastResultLine().isEmpty());
            if (c.probabilityField == nullptr) return;
            QLineEdit* p = Field(w, c.probabilityField);
            Type(p, QString::fromLatin1(c.P));
            QTest::mouseDClick(p, Qt::LeftButton);
            EXPECT_NEAR(Shown(w, c.inverseField), c.inverse,
                        std::max(c.rel * std::fabs(c.inverse), c.index == 4 ? 5e-8 : 5e-16));
        });
    }
}

TEST_F(DistributionWindowTest, LayoutsFollowTheMenuItem) {
    Open(6, [&](DistributionWindow& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Poisson distribution"));
        EXPECT_TRUE(Field(w, "edpdf")->isHidden());
        EXPECT_FALSE(Field(w, "eddf")->isHidden());
        EXPECT_FALSE(Field(w, "eddf2")->isHidden());
        EXPECT_FALSE(Field(w, "edlp")->isEnabled());
        EXPECT_FALSE(w.findChild<QComboBox*>(QStringLiteral("combo_cl"))->isHidden());
        EXPECT_EQ(w.property("HelpContextID").toInt(), 5107);
        // Drawing the window ends whatever busy pointer opened it.
        korvane::shell::SetBusyCursor();
        w.repaint();
        EXPECT_EQ(platform::dialogs::ScreenPointer(), 0);
        // Switching distribution inside the window: the binomial's preset and disabled fields.
        QTest::mouseClick(w.findChild<QRadioButton*>(QStringLiteral("Test_5")), Qt::LeftButton);
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral(".5"));
        for (const char* f : {"edlp", "edup", "ed2p"}) EXPECT_FALSE(Field(w, f)->isEnabled()) << f;
        EXPECT_TRUE(w.findChild<QComboBox*>(QStringLiteral("combo_cl"))->isHidden());
        Click(w, "btHelp");
        ASSERT_FALSE(help->Calls().empty());
        EXPECT_EQ(help->Calls().back().context, 5106);
    });
    ASSERT_FALSE(calculators->Shown().empty());
    EXPECT_EQ(calculators->Shown().back().tag, QStringLiteral("6"));
    EXPECT_EQ(calculators->Shown().back().helpContext, 5107);
}

TEST_F(DistributionWindowTest, PoissonLimitsButtons) {
    Open(6, [&](DistributionWindow& w) {
        Type(Field(w, "eddf"), QStringLiteral("5"));
        Click(w, "btn_lcl");
        // Exact limits for 5 events, R: qchisq(0.025, 10)/2 and qchisq(0.975, 12)/2
        EXPECT_NEAR(Shown(w, "eddf2"), 1.6234863901184207, 1e-9);
        EXPECT_NEAR(Shown(w, "edup"), 0.025, 1e-12);
        EXPECT_TRUE(w.LastResultLine().startsWith(QStringLiteral("Poisson mean(P of 5 events ")));
        Click(w, "btn_ucl");
        EXPECT_NEAR(Shown(w, "eddf2"), 11.668332079322667, 1e-8);
        EXPECT_NEAR(Shown(w, "ed2p"), 0.025, 1e-12);
        // A level of 100 is held at 99.99; R: qchisq(0.00005, 10)/2 = 0.38302336034706574
        auto* combo = w.findChild<QComboBox*>(QStringLiteral("combo_cl"));
        combo->setEditText(QStringLiteral("100"));
        Click(w, "btn_lcl");
        EXPECT_EQ(combo->currentText(), QStringLiteral("99.99"));
        EXPECT_NEAR(Shown(w, "eddf2"), 0.38302336034706574, 1e-8);
        combo->setEditText(QStringLiteral("abc"));
        Click(w, "btn_lcl");
        EXPECT_EQ(combo->currentText(), QStringLiteral("0.01"));
    });
}

TEST_F(DistributionWindowTest, FieldHandlers) {
    // Normal: an upper P of 1.5 is held at 1, and the quantile of 1 is refused.
    Open(0, [&](DistributionWindow& w) {
        QLineEdit* up = Field(w, "edup");
        Type(up, QStringLiteral("1.5"));
        QTest::mouseDClick(up, Qt::LeftButton);
        EXPECT_EQ(up->text(), QStringLiteral("1"));
        EXPECT_EQ(Field(w, "edlp")->text(), QStringLiteral("0"));
        EXPECT_EQ(Field(w, "ed2p")->text(), QStringLiteral("0"));
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("error"));
        // Two-sided 0.05 gives the z of upper 0.025, and the line shows the halved P.
        QLineEdit* two = Field(w, "ed2p");
        Type(two, QStringLiteral("0.05"));
        QTest::mouseDClick(two, Qt::LeftButton);
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("1.95996398454005"));
        EXPECT_EQ(w.LastResultLine(), QStringLiteral("z(upper P 0.025) = 1.95996398454005"));
    });
    // Kendall: typing into S empties tau, so Calculate works tau out from S; a negative S is
    // kept as typed.
    Open(7, [&](DistributionWindow& w) {
        Type(Field(w, "edpdf"), QStringLiteral("0.5"));
        Type(Field(w, "eddf"), QStringLiteral("6"));
        Type(Field(w, "eddf2"), QStringLiteral("-3"));
        EXPECT_TRUE(Field(w, "edpdf")->text().isEmpty());
        QTest::keyClick(Field(w, "eddf2"), Qt::Key_Return);
        EXPECT_EQ(Field(w, "eddf2")->text(), QStringLiteral("-3"));
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("-0.2"));
        // Exact P(S' >= -3), n = 6 (Mahonian numbers)
        EXPECT_NEAR(Shown(w, "edup"), 0.76527777777777772, 1e-14);
    });
    // Spearman: T = 0 stays 0 (rho = 1), and its upper tail P(D <= 0) = 1/4! for n = 4.
    Open(8, [&](DistributionWindow& w) {
        TypeInputs(w, nullptr, "4", "0");
        EXPECT_EQ(Field(w, "eddf2")->text(), QStringLiteral("0"));
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("1"));
        EXPECT_NEAR(Shown(w, "edup"), 1.0 / 24, 1e-15);
    });
    // Chi-square: a degrees-of-freedom field of 0 becomes 1 before the inverse.
    Open(3, [&](DistributionWindow& w) {
        Type(Field(w, "eddf"), QStringLiteral("0"));
        QLineEdit* up = Field(w, "edup");
        Type(up, QStringLiteral("0.05"));
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "eddf")->text(), QStringLiteral("1"));
        EXPECT_NEAR(Shown(w, "edpdf"), 3.8414588206941258, 1e-12);  // R: qchisq(.05, 1, lower = F)
    });
    // Poisson with 200000 events asks first; No leaves "error" in the four fields.
    Open(6, [&](DistributionWindow& w) {
        messages->Queue(platform::dialogs::kResultNo);
        Type(Field(w, "eddf"), QStringLiteral("200000"));
        QLineEdit* up = Field(w, "edup");
        Type(up, QStringLiteral("0.025"));
        QTest::mouseDClick(up, Qt::LeftButton);
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().caption, QStringLiteral("Korvane Poisson Inverse"));
        EXPECT_EQ(messages->Shown().back().style, 16676);
        for (const char* f : {"edlp", "edup", "ed2p", "eddf2"})
            EXPECT_EQ(Field(w, f)->text(), QStringLiteral("error")) << f;
    });
}

// Under a comma-decimal locale the preset, the typed values and the results use the comma.
TEST_F(DistributionWindowTest, CommaDecimalSymbol) {
    {
        platform::runtime::ScopedLocaleProvider locale(platform::runtime::CommaDecimalSymbols());
        platform::runtime::RefreshDecimalSymbol();
        Open(5, [&](DistributionWindow& w) {
            EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral(",5"));
            TypeInputs(w, nullptr, "10", "5");
            // R: pbinom(4, 10, 0.5, lower = FALSE) = 0.623046875 exactly
            EXPECT_EQ(Field(w, "edup")->text(), QStringLiteral("0,623046875"));
        });
        Open(0, [&](DistributionWindow& w) {
            QLineEdit* two = Field(w, "ed2p");
            Type(two, QStringLiteral("0,05"));
            QTest::mouseDClick(two, Qt::LeftButton);
            EXPECT_EQ(Field(w, "edup")->text(), QStringLiteral("0,025"));
            EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("1,95996398454005"));
        });
    }
    platform::runtime::RefreshDecimalSymbol();
}

TEST_F(DistributionWindowTest, SavedLinesReachAReport) {
    report::TemplateChecker check;
    Open(2, [&](DistributionWindow& w) {
        // Before the first calculation leaving a field keeps its text: typed braces and
        // backslashes reach the line as they stand.
        TypeInputs(w, "3\\{}", "4", "12");
        EXPECT_TRUE(w.LastResultLine().startsWith(QStringLiteral("P(F 3\\{}, dfn 4, dfd 12)")))
            << w.LastResultLine().toStdString();
        Click(w, "Save");
        QTest::mouseClick(w.findChild<QRadioButton*>(QStringLiteral("Test_6")), Qt::LeftButton);
        TypeInputs(w, nullptr, "3", "2.5");
        Click(w, "Save");
        Click(w, "btsavepdf");
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("probcal.rtf")});
    report::ReportForm* r = report::reportTable().currentReport();
    ASSERT_NE(r, nullptr);
    const QString text = r->Out->TextString();
    // R: dpois(3, 2.5), ppois(2, 2.5, lower = FALSE), ppois(3, 2.5)
    EXPECT_TRUE(text.contains(QStringLiteral(
        "P(Poisson n 3, \u00b5 2.5) = 0.213763017249736 for n events,  0.45618688411667 for n or "
        "more events,  0.757576133133066 for n or fewer events")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("P(F 3\\{}, dfn 4, dfd 12) = 1 upper")))
        << text.toStdString();
    // Closing with an empty log writes nothing.
    const QString before = r->Out->TextString();
    Open(0, [&](DistributionWindow& w) { Click(w, "btsavepdf"); });
    EXPECT_EQ(r->Out->TextString(), before);
}

}  // namespace
}  // namespace korvane::calculator

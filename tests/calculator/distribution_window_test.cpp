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
    // Empties a box as the user does: select its text and delete it.
    static void Clear(QLineEdit* field) {
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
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
        // Exact P(S' >= 15), n = 10 (Mahonian numbers); for 0.11 the critical S is 15 itself,
        // the first score whose tail is within 0.11
        {7, nullptr, "10", "15", "edup", 0.10818672839506173, "edup", "0.11", "edup",
         0.10818672839506173, 1e-13},
        // Exact P(D <= 10), n = 6 (all permutations in R); the critical value for 0.05: the
        // largest D with P(D' <= D) within it is 6, P(D' <= 6) = 0.029166666666666667 (the same
        // enumeration)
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

// A parameter outside the distribution's range leaves "error" in the result, and the window
// says which box holds what and the rule, once for the slip. QUANTSR and PROBSR need 2 samples
// or more, the quantile 2 degrees of freedom or more (R's qtukey(0.95, 3, 1) is NaN too).
TEST_F(DistributionWindowTest, AParameterOutsideItsRangeIsNamed) {
    struct Case {
        int index;
        const char *value, *df, *df2;
        const char* P;  // typed in edup and double-clicked, or forward only
        const char* result;
        const char* named;
    };
    const Case cases[] = {
        {4, "3.5", "1", "3", "0.05", "edpdf",
         "The \"Degrees of freedom\" box holds \"1\": the studentized range quantile needs "
         "degrees of freedom of 2 or more."},
        {4, "3.5", "20", "1", nullptr, "edup",
         "The \"Number of samples\" box holds \"1\": the studentized range needs 2 samples or "
         "more."},
        {5, "1.5", "10", "5", nullptr, "edup",
         "The \"Probability of success per trial\" box holds \"1.5\": a probability must lie "
         "from 0 to 1."},
        {5, "0.5", "10", "12", nullptr, "edup",
         "The \"Number of successes\" box holds \"12\": the successes can be no more than the "
         "10 trials."},
        // Degrees of freedom of 0.5 give tails (R 4.2: pt(2, 0.5) = 0.7772426), of 0 none.
        {1, "2", "0", "", nullptr, "edup",
         "The \"Degrees of freedom\" box holds \"0\": the t distribution needs degrees of "
         "freedom above 0."},
        {2, "2", "0", "5", nullptr, "edup",
         "The \"Numerator degrees of freedom\" box holds \"0\": the F distribution needs "
         "degrees of freedom above 0."},
        {2, "-2", "3", "4", nullptr, "edup",
         "The \"Variance ratio F\" box holds \"-2\": a variance ratio must be 0 or more."},
        {3, "2", "0", "", nullptr, "edup",
         "The \"Degrees of freedom\" box holds \"0\": the chi-square distribution needs "
         "degrees of freedom above 0."},
        {3, "-2", "3", "", nullptr, "edup",
         "The \"Chi-square\" box holds \"-2\": a chi-square must be 0 or more."},
        {6, "", "-1", "2", nullptr, "edup",
         "The \"Number of random events\" box holds \"-1\": a number of events must be 0 or "
         "more."},
        {6, "", "3", "-2", nullptr, "edup",
         "The \"Mean\" box holds \"-2\": the mean must be 0 or more."},
        {7, "1.5", "5", "", nullptr, "edup",
         "The \"Kendall's tau\" box holds \"1.5\": Kendall's tau must lie from -1 to 1."},
        {7, "0.5", "0", "", nullptr, "edup",
         "The \"Sample size\" box holds \"0\": the sample size must be 1 or more."},
        {8, "0.5", "1", "", nullptr, "edup",
         "The \"Sample size\" box holds \"1\": the sample size must be 2 or more."},
        {8, "1.5", "5", "", nullptr, "edup",
         "The \"Spearman's rho\" box holds \"1.5\": Spearman's rho can be no more than 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        messages->ClearShown();
        Open(c.index, [&](DistributionWindow& w) {
            TypeInputs(w, c.value, c.df, c.df2);
            if (c.P != nullptr) {
                QLineEdit* p = Field(w, "edup");
                Type(p, QString::fromLatin1(c.P));
                QTest::mouseDClick(p, Qt::LeftButton);
            }
            EXPECT_EQ(Field(w, c.result)->text(), "error");
            ASSERT_FALSE(messages->Shown().empty());
            EXPECT_EQ(messages->Shown().back().prompt,
                      QStringLiteral("Error: invalid data input.\n") + QString::fromUtf8(c.named));
            EXPECT_EQ(messages->Shown().back().caption, w.windowTitle());
            // Mended, the result is a number again and nothing more is said.
            const size_t said = messages->Shown().size();
            if (c.index == 4 && c.P != nullptr) {
                Type(Field(w, "eddf"), QStringLiteral("20"));
                QTest::keyClick(Field(w, "eddf"), Qt::Key_Return);
                QLineEdit* p = Field(w, "edup");
                Type(p, QString::fromLatin1(c.P));
                QTest::mouseDClick(p, Qt::LeftButton);
                // R 4.2: qtukey(0.95, 3, 20) = 3.577935
                EXPECT_NEAR(Shown(w, "edpdf"), 3.577934581525569, 5e-7);
                EXPECT_EQ(messages->Shown().size(), said);
            }
        });
    }
}

// Each calculation reads the boxes as they stand when Calculate is pressed: a parameter
// changed after a result is used, in both directions, and the box the user typed last decides
// the direction. Values from R (as named) or exact enumeration.
TEST_F(DistributionWindowTest, CalculateReadsEveryBoxAsItStands) {
    struct Case {
        int index;
        const char *value, *df, *df2;
        const char* changed;  // parameter box changed before each Calculate
        const char *forwardWith, *forwardField;
        double forward;
        const char *probabilityField, *P, *inverseWith, *inverseField;
        double inverse, rel;
    };
    const Case cases[] = {
        // R: pt(-3, 3); qt(1E-8, 10)
        {1, "-3", "5", nullptr, "eddf", "3", "edlp", 0.028834442811218657, "edlp", "1E-08", "10",
         "edpdf", -15.895687652513544, 1e-14},
        // R: pf(3.5, 2, 12, lower = FALSE); qf(0.05, 3, 12, lower = FALSE) with dfn changed
        {2, "3.5", "2", "10", "eddf2", "12", "edup", 0.063469615969142953, "edup", "0.05", nullptr,
         "edpdf", 0, 0},
        // R: pchisq(3.84, 2, lower = FALSE); qchisq(0.05, 4, lower = FALSE)
        {3, "3.84", "1", nullptr, "eddf", "2", "edup", 0.14660696213035015, "edup", "0.05", "4",
         "edpdf", 9.487729036781154, 1e-12},
        // R: ptukey(3.5, 3, 10); qtukey(0.95, 3, 30)
        {4, "3.5", "20", "3", "eddf", "10", "edlp", 0.9228966891613396, "edup", "0.05", "30",
         "edpdf", 3.486420064766385, 2e-7},
        // R: pbinom(5, 10, 0.5, lower = FALSE); no inverse
        {5, "0.5", "10", "5", "eddf2", "6", "edup", 0.37695312500000011, nullptr, nullptr, nullptr,
         nullptr, 0, 0},
        // R: ppois(5, 3); the mean with P(X >= 6) = 0.025 is qchisq(0.025, 12) / 2
        {6, nullptr, "5", "2.5", "eddf2", "3", "ed2p", 0.91608205796869657, "edup", "0.025",
         nullptr, "eddf2", 0, 0},
        // Exact P(S' >= 16), n = 12 (Mahonian numbers in R); for 0.05 and n = 8 the critical S
        // is 16, P(S' >= 16) = 0.03050595238095238 (14 has 0.0543, beyond 0.05)
        {7, nullptr, "10", "16", "eddf", "12", "edup", 0.15540500699788895, "edup", "0.05", "8",
         "edup", 0.03050595238095238, 1e-13},
        // Exact P(D <= 10), n = 7 (all 5040 permutations in R); for 0.05 and n = 5 the critical
        // D is 2 with P(D' <= 2) = 1/24
        {8, nullptr, "6", "10", "eddf", "7", "edup", 0.017063492063492062, "edup", "0.05", "5",
         "edup", 1.0 / 24, 1e-13},
        // R: pt(2, 10, ncp = 0.5); qt(0.05, 10, ncp = 1.5, lower = FALSE)
        {9, "2", "10", "1", "eddf2", "0.5", "edlp", 0.90811109954230307, "edup", "0.05", "1.5",
         "edpdf", 3.689789189411762, 1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distribution " << c.index);
        Open(c.index, [&](DistributionWindow& w) {
            TypeInputs(w, c.value, c.df, c.df2);
            Type(Field(w, c.changed), QString::fromLatin1(c.forwardWith));
            Click(w, "Calc");
            // The studentized range shows seven decimals; PNCT holds about 12 digits.
            const double tolerance = c.index == 4 ? 5e-8 : c.index == 9 ? 1e-11 : 1e-13;
            EXPECT_NEAR(Shown(w, c.forwardField), c.forward, tolerance * c.forward);
            if (c.probabilityField == nullptr) return;
            QLineEdit* p = Field(w, c.probabilityField);
            Type(p, QString::fromLatin1(c.P));
            if (c.inverseWith != nullptr)
                Type(Field(w, c.changed), QString::fromLatin1(c.inverseWith));
            Click(w, "Calc");
            if (c.rel > 0) {
                EXPECT_NEAR(Shown(w, c.inverseField), c.inverse, c.rel * std::fabs(c.inverse));
            } else {
                EXPECT_FALSE(Field(w, c.inverseField)->text().isEmpty());
            }
            // The probability typed is still there (Kendall and Spearman show the tail their
            // critical value reaches).
            if (c.index != 7 && c.index != 8) {
                const double P = QString::fromLatin1(c.P).toDouble();
                EXPECT_NEAR(Shown(w, c.probabilityField), P, 1e-12 * P);
            }
        });
    }
    // The F inverse with its numerator changed after the P was typed, and the Poisson mean.
    Open(2, [&](DistributionWindow& w) {
        TypeInputs(w, "3.5", "2", "12");
        Type(Field(w, "edup"), QStringLiteral("0.05"));
        Type(Field(w, "eddf"), QStringLiteral("3"));
        Click(w, "Calc");
        // R: qf(0.05, 3, 12, lower = FALSE)
        EXPECT_NEAR(Shown(w, "edpdf"), 3.4902948194976053, 1e-10);
    });
    Open(6, [&](DistributionWindow& w) {
        TypeInputs(w, nullptr, "5", "2.5");
        Type(Field(w, "edup"), QStringLiteral("0.025"));
        Type(Field(w, "eddf"), QStringLiteral("6"));
        Click(w, "Calc");
        // R: qchisq(0.025, 12) / 2
        EXPECT_NEAR(Shown(w, "eddf2"), 2.2018942534908508, 1e-9);
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbup"))->text(),
                  QStringLiteral("Probability of 6 or more events"));
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbdf2"))->text(),
                  QStringLiteral("Mean (solved)"));
    });
}

// The steps of the report: t = -3 with df 5, then t cleared, lower P 1E-8 typed and df changed
// to 3: the t of df 3 (R: qt(1E-8, 3)), and the P typed stays.
TEST_F(DistributionWindowTest, StudentInverseUsesTheDegreesOfFreedomShown) {
    Open(1, [&](DistributionWindow& w) {
        TypeInputs(w, "-3", "5", nullptr);
        EXPECT_NEAR(Shown(w, "edlp"), 0.015049623948731284, 1e-15);  // R: pt(-3, 5)
        Clear(Field(w, "edpdf"));
        Type(Field(w, "edlp"), QStringLiteral("1e-8"));
        Type(Field(w, "eddf"), QStringLiteral("3"));
        Click(w, "Calc");
        EXPECT_NEAR(Shown(w, "edpdf"), -479.52506957973867, 1e-12 * 479.5);
        EXPECT_EQ(Field(w, "edlp")->text(), QStringLiteral("1E-08"));
        EXPECT_EQ(Field(w, "eddf")->text(), QStringLiteral("3"));
    });
}

// An empty box is never an input: with F, df 2 and 10 typed and the focus in the empty upper
// P box, Calculate gives the P of F (R: pf(3.5, 2, 10, lower = FALSE)), and the F stays.
TEST_F(DistributionWindowTest, AnEmptyBoxIsNoInput) {
    Open(2, [&](DistributionWindow& w) {
        for (auto [name, text] : {std::pair{"edpdf", "3.5"}, {"eddf", "2"}, {"eddf2", "10"}})
            Type(Field(w, name), QString::fromLatin1(text));
        QTest::mouseClick(Field(w, "edup"), Qt::LeftButton);
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("3.5"));
        EXPECT_NEAR(Shown(w, "edup"), 0.07042962777237427, 1e-15);
    });
    // Both directions hold values: the one typed last decides. Normal: z typed after P.
    Open(0, [&](DistributionWindow& w) {
        Type(Field(w, "edup"), QStringLiteral("0.025"));
        Type(Field(w, "edpdf"), QStringLiteral("1"));
        QTest::mouseClick(Field(w, "edup"), Qt::LeftButton);
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("1"));
        EXPECT_NEAR(Shown(w, "edup"), 0.15865525393145707, 1e-15);  // R: pnorm(1, lower = F)
    });
    // An empty parameter computes nothing: t with df cleared.
    Open(1, [&](DistributionWindow& w) {
        TypeInputs(w, "2", "10", nullptr);
        Clear(Field(w, "eddf"));
        Click(w, "Calc");
        EXPECT_TRUE(Field(w, "eddf")->text().isEmpty());
        for (const char* f : {"edlp", "edup", "ed2p"})
            EXPECT_TRUE(Field(w, f)->text().isEmpty()) << f;
    });
}

// The inverses keep a double's digits for tails typed far out, in either tail box.
// R: qnorm(1E-10), qt(1E-8, 10), qnorm(1E-10, lower = FALSE)
TEST_F(DistributionWindowTest, InversesToFullPrecision) {
    struct Case {
        int index;
        const char *df, *field, *P;
        double expected;
    };
    const Case cases[] = {
        {0, nullptr, "edlp", "1E-10", -6.3613409024040557},
        {0, nullptr, "edup", "1E-10", 6.3613409024040557},
        {1, "10", "edlp", "1E-8", -15.895687652513544},
        {1, "10", "edup", "1E-8", 15.895687652513544},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.field);
        Open(c.index, [&](DistributionWindow& w) {
            if (c.df != nullptr) Type(Field(w, "eddf"), QString::fromLatin1(c.df));
            Type(Field(w, c.field), QString::fromLatin1(c.P));
            Click(w, "Calc");
            EXPECT_NEAR(Shown(w, "edpdf"), c.expected, 4e-15 * std::fabs(c.expected));
        });
    }
}

// Text that is no number gives no figure: "error" (or nothing) in every result box.
TEST_F(DistributionWindowTest, TextIsNoNumber) {
    Open(3, [&](DistributionWindow& w) {
        TypeInputs(w, "abc", "2", nullptr);
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("abc"));
        EXPECT_EQ(Field(w, "edup")->text(), QStringLiteral("error"));
        Type(Field(w, "edup"), QStringLiteral("xyz"));
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("error"));
        EXPECT_EQ(Field(w, "edup")->text(), QStringLiteral("xyz"));
    });
    Open(1, [&](DistributionWindow& w) {
        TypeInputs(w, "2", "ten", nullptr);
        for (const char* f : {"edlp", "edup", "ed2p"})
            EXPECT_EQ(Field(w, f)->text(), QStringLiteral("error")) << f;
    });
}

// Poisson inverse: with the mean given and the count empty the count is solved (R: qpois(0.9,
// 2.5) = 5, and the smallest n with P(X >= n) <= 0.05 is qpois(0.05, 2.5, lower = FALSE) + 1 =
// 6); the labels name that count and the figures are its own (R: dpois, ppois).
TEST_F(DistributionWindowTest, PoissonInverseNamesItsCount) {
    struct Case {
        const char *field, *P;
        const char* count;
        double equal, more, fewer;
    };
    const Case cases[] = {
        // R: dpois(5, 2.5), ppois(4, 2.5, lower = FALSE), ppois(5, 2.5)
        {"ed2p", "0.9", "5", 0.066800942890542628, 0.10882198108584877, 0.95797896180469388},
        // R: dpois(6, 2.5), ppois(5, 2.5, lower = FALSE), ppois(6, 2.5)
        {"edup", "0.05", "6", 0.027833726204392766, 0.042021038195306087, 0.98581268800908661},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        Open(6, [&](DistributionWindow& w) {
            TypeInputs(w, nullptr, "3", "2.5");
            Clear(Field(w, "eddf"));
            Type(Field(w, c.field), QString::fromLatin1(c.P));
            Click(w, "Calc");
            EXPECT_EQ(Field(w, "eddf")->text(), QString::fromLatin1(c.count));
            EXPECT_EQ(Field(w, "eddf2")->text(), QStringLiteral("2.5"));
            const QString n = QString::fromLatin1(c.count);
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lblp"))->text(),
                      QStringLiteral("Probability of ") + n + QStringLiteral(" events"));
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbup"))->text(),
                      QStringLiteral("Probability of ") + n + QStringLiteral(" or more events"));
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lb2p"))->text(),
                      QStringLiteral("Probability of ") + n + QStringLiteral(" or fewer events"));
            EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbdf"))->text(),
                      QStringLiteral("Number of events (solved)"));
            EXPECT_NEAR(Shown(w, "edlp"), c.equal, 1e-14);
            EXPECT_NEAR(Shown(w, "edup"), c.more, 1e-14);
            EXPECT_NEAR(Shown(w, "ed2p"), c.fewer, 1e-14);
        });
    }
    // With the count given the mean is solved, and the window says so; the labels name the
    // count used. R: the mean with P(X <= 1) = 0.9 is qchisq(0.1, 4) / 2.
    Open(6, [&](DistributionWindow& w) {
        Type(Field(w, "eddf"), QStringLiteral("1"));
        Type(Field(w, "ed2p"), QStringLiteral("0.9"));
        Click(w, "Calc");
        EXPECT_NEAR(Shown(w, "eddf2"), 0.53181160838961206, 1e-9);
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbup"))->text(),
                  QStringLiteral("Probability of 1 or more events"));
        EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("lbdf2"))->text(),
                  QStringLiteral("Mean (solved)"));
        EXPECT_NEAR(Shown(w, "edup"), 1 - std::exp(-0.53181160838961206), 1e-9);
    });
}

// Kendall's S shown is one the score takes (the parity of n(n - 1)/2), and the P is its tail:
// tau 0.5, n 10 gives S = 23 (22.5 is nearest 23), exact P(S' >= 23) = 0.023311287477954145
// (Mahonian numbers in R). Spearman's rho for n = 2 and 3 is exact: P(rho >= 1) = 1/2 for n = 2,
// P(rho >= 0.5) = 1/2 for n = 3 (all permutations).
TEST_F(DistributionWindowTest, RankStatisticsExactAtEveryN) {
    Open(7, [&](DistributionWindow& w) {
        TypeInputs(w, "0.5", "10", nullptr);
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "eddf2")->text(), QStringLiteral("23"));
        EXPECT_NEAR(Shown(w, "edup"), 0.023311287477954145, 1e-14);
    });
    const std::pair<const char*, const char*> spearman[] = {{"2", "1"}, {"3", "0.5"}};
    for (const auto& [n, rho] : spearman) {
        SCOPED_TRACE(n);
        Open(8, [&](DistributionWindow& w) {
            TypeInputs(w, rho, n, nullptr);
            Click(w, "Calc");
            EXPECT_NEAR(Shown(w, "edup"), 0.5, 1e-15);
        });
    }
}

// Spearman's inverse shows one critical value: the largest T whose upper tail of rho,
// P(D' <= T), is within the P typed, with its own rho and tail; typing that T back gives the
// same tail. Exact figures: counts of all n! permutations by their sum of squared rank
// differences (R, dynamic programming over the ranks used); for n = 10, P(D' <= 72) =
// 174688/10! and P(D' <= 74) = 0.05244130291005291 is above 0.05. For n = 7, P(D' <= 24) is
// exactly 0.1, so 24 is the critical value of 0.1.
TEST_F(DistributionWindowTest, SpearmanInverseShowsOneCriticalValue) {
    struct Case {
        const char *n, *P, *T;
        double rho, tail;
    };
    const Case cases[] = {
        {"10", "0.05", "72", 1.0 - 72.0 / 165, 0.048139329805996472},
        {"10", "0.01", "42", 1.0 - 42.0 / 165, 0.0087028769841269848},
        {"7", "0.1", "24", 1.0 - 24.0 / 56, 0.1},
        {"6", "0.05", "6", 1.0 - 6.0 / 35, 0.029166666666666667},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << ", P " << c.P);
        Open(8, [&](DistributionWindow& w) {
            Type(Field(w, "eddf"), QString::fromLatin1(c.n));
            Type(Field(w, "edup"), QString::fromLatin1(c.P));
            Click(w, "Calc");
            EXPECT_EQ(Field(w, "eddf2")->text(), QString::fromLatin1(c.T));
            EXPECT_NEAR(Shown(w, "edpdf"), c.rho, 1e-14);
            EXPECT_NEAR(Shown(w, "edup"), c.tail, 1e-14);
            const QString rho = Field(w, "edpdf")->text();
            const QString tail = Field(w, "edup")->text();
            // The same T typed: the forward calculation shows the same rho and tail.
            Type(Field(w, "eddf2"), QString::fromLatin1(c.T));
            Click(w, "Calc");
            EXPECT_EQ(Field(w, "edpdf")->text(), rho);
            EXPECT_EQ(Field(w, "edup")->text(), tail);
        });
    }
    // Above n = 10 the tail is a series: the T shown is still the last within the P typed,
    // the next sum that occurs (T + 2) is beyond it, and T typed back gives the same tail.
    Open(8, [&](DistributionWindow& w) {
        Type(Field(w, "eddf"), QStringLiteral("20"));
        Type(Field(w, "edup"), QStringLiteral("0.05"));
        Click(w, "Calc");
        const QString tail = Field(w, "edup")->text();
        const int T = Field(w, "eddf2")->text().toInt();
        EXPECT_EQ(T % 2, 0);
        EXPECT_LE(Shown(w, "edup"), 0.05);
        Type(Field(w, "eddf2"), QString::number(T));
        Click(w, "Calc");
        EXPECT_EQ(Field(w, "edup")->text(), tail);
        Type(Field(w, "eddf2"), QString::number(T + 2));
        Click(w, "Calc");
        EXPECT_GT(Shown(w, "edup"), 0.05);
    });
}

// The rank inverses answer what the boxes hold after the distribution has been changed, as the
// first time: Spearman, n 8, upper tail 0.025 gives T 22 with P(D' <= 22) = 0.0229166666666667
// (all 8! permutations in R); Kendall, n 10, 0.05 gives S 21 with P(S' >= 21) =
// 0.036275077160493829 (Mahonian numbers in R). Each is asked for first, then again after a
// click on another distribution and back (after a first calculation, leaving a box once moved
// the focus on to the empty S or T box).
TEST_F(DistributionWindowTest, RankInversesAfterAChangeOfDistribution) {
    struct Case {
        int index;
        const char *n, *P, *statistic;
        double tail;
    };
    const Case cases[] = {{8, "8", "0.025", "22", 0.022916666666666665},
                          {7, "10", "0.05", "21", 0.036275077160493829}};
    for (const Case& c : cases) {
        for (int other : {0, 6, 9, c.index == 7 ? 8 : 7}) {
            SCOPED_TRACE(::testing::Message() << "index " << c.index << " after " << other);
            Open(c.index, [&](DistributionWindow& w) {
                // Keys go where the focus is, as the user's do: leaving the sample size for the
                // probability box must not send the probability into S or T.
                auto type = [&](const char* name, const char* text) {
                    QTest::mouseClick(Field(w, name), Qt::LeftButton);
                    FlushEvents();
                    auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                    ASSERT_EQ(box, Field(w, name));
                    box->selectAll();
                    QTest::keyClicks(box, QString::fromLatin1(text));
                };
                auto ask = [&] {
                    type("eddf", c.n);
                    type("edup", c.P);
                    Click(w, "Calc");
                    EXPECT_EQ(Field(w, "eddf2")->text(), QString::fromLatin1(c.statistic));
                    EXPECT_NEAR(Shown(w, "edup"), c.tail, 1e-14);
                };
                ask();
                auto radio = [&](int i) {
                    return w.findChild<QRadioButton*>(QStringLiteral("Test_%1").arg(i));
                };
                QTest::mouseClick(radio(other), Qt::LeftButton);
                FlushEvents();
                QTest::mouseClick(radio(c.index), Qt::LeftButton);
                FlushEvents();
                ask();
            });
        }
    }
}

// Enter in the value box moves on to the first parameter box and from there to the second, so
// a form can be filled from the keyboard alone; Enter in the last one calculates. R:
// pf(3.5, 4, 12, lower = FALSE).
TEST_F(DistributionWindowTest, EnterWalksFromTheValueToTheParameters) {
    Open(2, [&](DistributionWindow& w) {
        QTest::mouseClick(Field(w, "edpdf"), Qt::LeftButton);
        for (const char* text : {"3.5", "4", "12"}) {
            QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        EXPECT_EQ(Field(w, "edpdf")->text(), QStringLiteral("3.5"));
        EXPECT_EQ(Field(w, "eddf")->text(), QStringLiteral("4"));
        EXPECT_EQ(Field(w, "eddf2")->text(), QStringLiteral("12"));
        EXPECT_NEAR(Shown(w, "edup"), 0.040894671662120727, 1e-15);
    });
}

// A fresh window answers its first Calculate as it answers the same input again: every
// inverse from a P typed into a fresh form, the parameters typed first, as the user fills
// it. The non-central t is also filled from the keyboard (Enter past the empty t box).
TEST_F(DistributionWindowTest, FirstCalculateOfAFreshWindowIsTheSecond) {
    struct Case {
        int index;
        const char *df, *df2, *P, *result;
        double expected, rel;
        bool keyboard;
    };
    const Case cases[] = {
        // R: qnorm(0.05, lower = FALSE)
        {0, nullptr, nullptr, "0.05", "edpdf", 1.6448536269514726, 4e-15, false},
        // R: qt(0.05, 10, lower = FALSE)
        {1, "10", nullptr, "0.05", "edpdf", 1.8124611228116763, 1e-14, false},
        // R: qf(0.05, 4, 12, lower = FALSE)
        {2, "4", "12", "0.05", "edpdf", 3.2591667269012499, 1e-10, false},
        // R: qchisq(0.05, 1, lower = FALSE)
        {3, "1", nullptr, "0.05", "edpdf", 3.8414588206941258, 1e-12, false},
        // R: qtukey(0.95, 3, 20), shown with seven decimals
        {4, "20", "3", "0.05", "edpdf", 3.577934581525569, 1e-6, false},
        // R: the mean with P(X >= 5) = 0.025 is qchisq(0.025, 10) / 2
        {6, "5", nullptr, "0.025", "eddf2", 1.6234863901184207, 1e-9, false},
        // Exact P(S' >= 21), n = 10 (Mahonian numbers in R): the critical S, the first with a
        // tail within 0.05
        {7, "10", nullptr, "0.05", "edup", 0.036275077160493829, 1e-14, false},
        // Exact P(D' <= 72), n = 10 (all permutations, as above)
        {8, "10", nullptr, "0.05", "edup", 0.048139329805996472, 1e-14, false},
        // R: qt(0.95, 10, 2), whose non-central tail holds about 12 digits
        {9, "10", "2", "0.05", "edpdf", 4.3574751786690342, 5e-12, false},
        {9, "10", "2", "0.05", "edpdf", 4.3574751786690342, 5e-12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "distribution " << c.index << (c.keyboard ? " keys" : ""));
        Open(c.index, [&](DistributionWindow& w) {
            if (c.keyboard) {
                QTest::mouseClick(Field(w, "edpdf"), Qt::LeftButton);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.df));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.df2));
            } else {
                Type(Field(w, "eddf"), QString::fromLatin1(c.df));
                if (c.df2 != nullptr) Type(Field(w, "eddf2"), QString::fromLatin1(c.df2));
            }
            Type(Field(w, "edup"), QString::fromLatin1(c.P));
            Click(w, "Calc");
            EXPECT_EQ(Field(w, "eddf")->text(), QString::fromLatin1(c.df));
            EXPECT_NEAR(Shown(w, c.result), c.expected, c.rel * c.expected);
            DistributionFields first;
            first.edpdf = Field(w, "edpdf")->text();
            first.eddf = Field(w, "eddf")->text();
            first.eddf2 = Field(w, "eddf2")->text();
            first.edlp = Field(w, "edlp")->text();
            first.edup = Field(w, "edup")->text();
            first.ed2p = Field(w, "ed2p")->text();
            const QString firstLine = w.LastResultLine();
            Type(Field(w, "edup"), QString::fromLatin1(c.P));
            Click(w, "Calc");
            EXPECT_EQ(Field(w, "edpdf")->text(), first.edpdf);
            EXPECT_EQ(Field(w, "eddf2")->text(), first.eddf2);
            EXPECT_EQ(Field(w, "edlp")->text(), first.edlp);
            EXPECT_EQ(Field(w, "edup")->text(), first.edup);
            EXPECT_EQ(w.LastResultLine(), firstLine);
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
        korvane::services::SetBusyCursor();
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
        // Text that is no number gives no figure and no line to save.
        TypeInputs(w, "3\\{}", "4", "12");
        EXPECT_EQ(Field(w, "edup")->text(), QStringLiteral("error"));
        EXPECT_TRUE(w.LastResultLine().isEmpty()) << w.LastResultLine().toStdString();
        Type(Field(w, "edpdf"), QStringLiteral("3"));
        Click(w, "Calc");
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
    // R: pf(3, 4, 12, lower = FALSE)
    EXPECT_TRUE(text.contains(QStringLiteral("P(F 3, dfn 4, dfd 12) = 0.0625 upper")))
        << text.toStdString();
    // Closing with an empty log writes nothing.
    const QString before = r->Out->TextString();
    Open(0, [&](DistributionWindow& w) { Click(w, "btsavepdf"); });
    EXPECT_EQ(r->Out->TextString(), before);
}

}  // namespace
}  // namespace korvane::calculator

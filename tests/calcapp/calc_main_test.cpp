// calc_main_test.cpp: the calculator program: its start, its placement kept in its own
// Korvane.ini between runs, the clipboard export, and the factorial limits of its evaluator.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calcapp/calc_main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/qt_test_app.h"

namespace korvane::calcapp {
namespace {

namespace rt = platform::runtime;

// Each test gets its own temporary settings folder, a fixed point as decimal symbol and scripted
// answers to message boxes. GoogleTest constructs the members before SetUp and destroys them after
// TearDown, so the folder and the locale are in place for the whole of both.
class CalculatorProgram : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        // A failed assertion here keeps the test body from running, so no test goes on without a
        // folder of its own.
        ASSERT_TRUE(settings.isValid());
        saved = qgetenv("KORVANE_SETTINGS_DIR");
        qputenv("KORVANE_SETTINGS_DIR", settings.path().toUtf8());
        // The point locale is already installed as a member by now; the expected texts below are
        // written with a point.
        rt::RefreshDecimalSymbol();
    }
    void TearDown() override {
        qputenv("KORVANE_SETTINGS_DIR", saved);
        rt::RefreshDecimalSymbol();
    }
    // Sets the text and calls Calculate directly, with no key events. The text returned has a
    // leading space before a number, even a negative one (" -1E-10"), but none before "error".
    static QString Evaluate(calculator::CalculatorWindow& w, const QString& expression) {
        auto* text = w.findChild<QLineEdit*>(QStringLiteral("Text1"));
        text->setText(expression);
        w.Calculate();
        return w.findChild<QLabel*>(QStringLiteral("Solution"))->text();
    }
    QTemporaryDir settings;
    QByteArray saved;
    rt::ScopedLocaleProvider locale{rt::PointDecimalSymbols()};
    platform::dialogs::ScopedScriptedMessages messages;
};

TEST_F(CalculatorProgram, PlacementFitsTheScreen) {
    struct Case {
        const char* name;
        QRect stored, expected;
    };
    // This position appears in none of the expected rectangles: a stored place that does not fit
    // gives way to the centre of the screen, not to the current place.
    const QRect current(1000, 800, 7875, 3810);
    const QSize screen(19200, 10800);
    // Each axis is judged alone. Top 9000 + 3810 = 12810 passes 10800, so the top becomes (10800 -
    // 3810) / 2 = 3495 and the left stays 480. Left 15000 + 7875 passes 19200, so it becomes
    // (19200 - 7875) / 2 = 5662.5, cut to 5662.
    const Case cases[] = {
        {"fits: kept", {480, 600, 7875, 3810}, {480, 600, 7875, 3810}},
        {"top above the screen: centred vertically",
         {480, -100, 7875, 3810},
         {480, 3495, 7875, 3810}},
        {"below the bottom edge", {480, 9000, 7875, 3810}, {480, 3495, 7875, 3810}},
        {"right of the screen: centred horizontally",
         {15000, 600, 7875, 3810},
         {5662, 600, 7875, 3810}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitStoredPlacement(c.stored, current, screen, true), c.expected) << c.name;
    }
    // Without keepSize a size larger than the screen becomes half of it.
    EXPECT_EQ(FitStoredPlacement({0, 0, 30000, 3810}, current, screen, false),
              QRect(4800, 0, 9600, 3810));
}

TEST_F(CalculatorProgram, ShownWindowSavedAndRestoredComesBackAtTheSameSize) {
    // Saved while shown, with its frame; restored before it is shown again, without one.
    for (int opening = 0; opening < 3; ++opening) {
        QWidget w;
        w.setObjectName(QStringLiteral("Distribution"));
        // Every round starts from the same size, so a difference after showing can only come from
        // the restored placement.
        w.setGeometry(40, 50, 300, 200);
        RestoreFormPlacement(&w, false);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(300, 200)) << "opening " << opening;
        SaveFormPlacement(&w);
    }
}

TEST_F(CalculatorProgram, KeepsItsPlaceBetweenRuns) {
    QPoint moved;
    QRect movedTwips;
    {
        calculator::CalculatorWindow* w = StartCalculatorProgram();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->property("Tag").toString(), QString());
        w->show();
        // A twip is 1/1440 inch, so at 96 dpi these are 48 and 64 whole pixels.
        w->move(platform::dialogs::TwipsToPixels(720), platform::dialogs::TwipsToPixels(960));
        // Both forms of the position are read while the window still exists: pixels for the
        // restart, twips for the file.
        moved = w->pos();
        movedTwips = platform::dialogs::FrameTwips(w);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("Command4")), Qt::LeftButton);
        delete w;
    }
    const QString ini = CalculatorIniFile();
    EXPECT_TRUE(ini.startsWith(settings.path()));
    for (const char* key : {"Top", "Left", "Width", "Height"})
        EXPECT_NE(platform::profile::ReadProfileString(ini, QStringLiteral("KVCalc"),
                                                       QString::fromLatin1(key), QString()),
                  QString())
            << key;
    // In twips, written as a number's text.
    EXPECT_EQ(platform::profile::ReadProfileString(ini, QStringLiteral("KVCalc"),
                                                   QStringLiteral("Left"), QString()),
              QString::number(movedTwips.x()));
    EXPECT_EQ(platform::profile::ReadProfileString(ini, QStringLiteral("KVCalc"),
                                                   QStringLiteral("Top"), QString()),
              QString::number(movedTwips.y()));
    // The second start has only the ini file to go by. The position must match to the pixel, so
    // the way through twips and back may lose nothing.
    calculator::CalculatorWindow* again = StartCalculatorProgram();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pos(), moved);
    delete again;
    // Nothing is written beside the program: an installed copy cannot write there.
    EXPECT_FALSE(QFile::exists(rt::ProgramFolder() + QStringLiteral("/Korvane.ini")));
}

// Expressions typed key by key: a malformed one is an error, and each step keeps a double's
// digits. R: sqrt(2)^2 - 2 = 4.440892e-16.
TEST_F(CalculatorProgram, MalformedExpressionsAndPowers) {
    calculator::CalculatorWindow* w = StartCalculatorProgram();
    ASSERT_NE(w, nullptr);
    w->show();
    auto* text = w->findChild<QLineEdit*>(QStringLiteral("Text1"));
    // With the root rounded to 15 digits before squaring, the fourth case would be off by about
    // 1.4E-14, far more than the result itself.
    const std::pair<const char*, const char*> cases[] = {
        {"2+*3", "error"}, {"3/*2", "error"},
        {"2+", "error"},   {"sqrt(2)^2-2", " 4.44089209850063E-16"},
        {"2^10", " 1024"},
    };
    for (const auto& [expression, result] : cases) {
        text->clear();
        QTest::keyClicks(text, QString::fromLatin1(expression));
        // Return alone must start the calculation here, unlike in Evaluate.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Solution"))->text(),
                  QString::fromLatin1(result))
            << expression;
    }
    delete w;
}

// The calculator program shares the evaluator: the hyperbolic functions and the normal tail
// keep their digits. R 4.2: tanh(-1e-10) = -1e-10, asinh(-1e8) = -19.1138279245123,
// pnorm(-37) = 5.72557122252458e-300; atanh(1/1e10) = 1e-10 for ARCCOTH(1E10).
TEST_F(CalculatorProgram, HyperbolicFunctionsAndTheNormalTailKeepTheirDigits) {
    calculator::CalculatorWindow* w = StartCalculatorProgram();
    ASSERT_NE(w, nullptr);
    // The plain formulas fail at these arguments: the difference of exponentials near 0 keeps only
    // some six digits, ln(x + sqrt(x^2 + 1)) at -1E8 takes the log of 0, and 1 minus the normal
    // integral at 37 is 0.
    EXPECT_EQ(Evaluate(*w, QStringLiteral("TANH(-1E-10)")), QStringLiteral(" -1E-10"));
    EXPECT_EQ(Evaluate(*w, QStringLiteral("ARCSINH(-1E8)")), QStringLiteral(" -19.1138279245123"));
    EXPECT_EQ(Evaluate(*w, QStringLiteral("LZ(-37)")), QStringLiteral(" 5.72557122252458E-300"));
    EXPECT_EQ(Evaluate(*w, QStringLiteral("ARCCOTH(1E10)")), QStringLiteral(" 1E-10"));
    delete w;
}

TEST_F(CalculatorProgram, ExportGoesToTheClipboard) {
    calculator::CalculatorWindow* w = StartCalculatorProgram();
    ASSERT_NE(w, nullptr);
    for (const char* e : {"2+3", "7"}) {
        w->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromLatin1(e));
        // Save is called without Calculate, yet the export below holds the results, so it
        // evaluates the expression itself.
        w->Save();
    }
    // A known text beforehand shows that the export replaced it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // The answer must be queued before close, which asks the question.
    messages->Queue(platform::dialogs::kResultYes);
    w->close();
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt, QStringLiteral("Copy saved results to clipboard?"));
    EXPECT_EQ(messages->Shown().back().caption, QStringLiteral("Korvane Calculator"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2+3 = 5\r\n7 = 7\r\n\r\n\r\n"));
    delete w;
}

TEST_F(CalculatorProgram, FactorialLimits) {
    calculator::CalculatorWindow* w = StartCalculatorProgram();
    ASSERT_NE(w, nullptr);
    // R: factorial(170) = 7.257415615307994e+306; the evaluator takes it as exp(ln Gamma(171)),
    // good to about 1E-13. 171! overflows a double.
    const QString f170 = Evaluate(*w, QStringLiteral("170!"));
    bool ok = false;
    // The tolerance is relative, 1E-12 of the value. A text that is no number would convert to 0,
    // and ok tells that apart.
    EXPECT_NEAR(f170.trimmed().toDouble(&ok), 7.257415615307994e+306,
                1e-12 * 7.257415615307994e+306);
    EXPECT_TRUE(ok) << f170.toStdString();
    // 171! is about 1.24E309, above the largest double, 1.8E308.
    EXPECT_EQ(Evaluate(*w, QStringLiteral("171!")), QStringLiteral("error"));
    delete w;
}

TEST_F(CalculatorProgram, TheProgramStartsAndRuns) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its window on a machine with no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KORVANE_SETTINGS_DIR"), settings.path());
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/KorvaneCalculator"), {});
    ASSERT_TRUE(program.waitForStarted(20000));
    // It lives as long as its window: still running after its start.
    EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
    // The program does not end by itself, so it is killed, then waited for before its settings
    // folder is removed.
    program.kill();
    program.waitForFinished(5000);
}

}  // namespace
}  // namespace korvane::calcapp

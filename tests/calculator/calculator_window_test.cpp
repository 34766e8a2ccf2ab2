// calculator_window_test.cpp: the expression calculator window: results, refusals, the saved
// list with paste and delete, the closing export, and in the started program its opening from
// the toolbar and its results appended to a chosen report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/calculator_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "calculator/calculator_routines.h"
#include "platform/help/help_service.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/started_program.h"

namespace korvane::calculator {
namespace {

namespace rt = platform::runtime;
using korvane::testing::FlushEvents;

QLineEdit* Text1(QWidget& w) { return w.findChild<QLineEdit*>(QStringLiteral("Text1")); }
QString Solution(QWidget& w) { return w.findChild<QLabel*>(QStringLiteral("Solution"))->text(); }
QListWidget* List1(QWidget& w) { return w.findChild<QListWidget*>(QStringLiteral("List1")); }
QPushButton* Button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}
// A click on a saved entry, as the user makes it: the list gets the focus and the entry is
// selected.
void ClickRow(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}
void Enter(QWidget& w, const QString& text) {
    Text1(w)->setText(text);
    QTest::keyClick(Text1(w), Qt::Key_Return);
}

class CalculatorWindowUnit : public ::testing::Test {
protected:
    korvane::testing::AppGuard app;
    void SetUp() override {
        rt::RefreshDecimalSymbol();
        services.sink = [this](const QString& t) { exported << t; };
        window = std::make_unique<CalculatorWindow>(services);
        window->setProperty("Tag", QString());
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }
    void TearDown() override { rt::RefreshDecimalSymbol(); }
    rt::ScopedLocaleProvider locale{rt::PointDecimalSymbols()};
    platform::dialogs::ScopedScriptedMessages messages;
    CalculatorServices services;
    QStringList exported;
    std::unique_ptr<CalculatorWindow> window;
};

TEST_F(CalculatorWindowUnit, ResultTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"=2*3", " 6"},
        {" 2 + 3 ", " 5"},
        {"XYZ", "error"},
        {"", " Please enter an expression first"},
        {"1/3", " 0.333333333333333"},
    };
    for (const auto& [expression, result] : cases) {
        Enter(*window, QString::fromLatin1(expression));
        EXPECT_EQ(Solution(*window), QString::fromLatin1(result)) << expression;
    }
}

TEST_F(CalculatorWindowUnit, DigitGroupingSymbolsAreRemovedFirst) {
    // Point-decimal symbols group with ",".
    Enter(*window, QStringLiteral("1,000+1"));
    EXPECT_EQ(Text1(*window)->text(), QStringLiteral("1000+1"));
    EXPECT_EQ(Solution(*window), QStringLiteral(" Digit grouping symbols removed, try again"));
    QTest::keyClick(Text1(*window), Qt::Key_Return);
    EXPECT_EQ(Solution(*window), QStringLiteral(" 1001"));
}

// Save keeps the result shown: an expression reading LR is not worked out again; one changed
// since it was worked out is worked out first.
TEST_F(CalculatorWindowUnit, SaveRecordsTheResultShown) {
    Enter(*window, QStringLiteral("2-3^2"));
    EXPECT_EQ(Solution(*window), QStringLiteral(" -7"));
    Enter(*window, QStringLiteral("LR+1"));
    EXPECT_EQ(Solution(*window), QStringLiteral(" -6"));
    Button(*window, "Command3")->click();
    ASSERT_EQ(List1(*window)->count(), 1);
    EXPECT_EQ(List1(*window)->item(0)->text(), QStringLiteral("LR+1\t -6"));
    EXPECT_EQ(Solution(*window), QStringLiteral(" -6"));
    Text1(*window)->setText(QStringLiteral("LR*2"));
    Button(*window, "Command3")->click();
    ASSERT_EQ(List1(*window)->count(), 2);
    EXPECT_EQ(List1(*window)->item(1)->text(), QStringLiteral("LR*2\t -12"));
}

TEST_F(CalculatorWindowUnit, SavePasteDeleteAndExport) {
    QListWidget* list = List1(*window);
    EXPECT_FALSE(list->isEnabled());
    Text1(*window)->clear();
    Button(*window, "Command3")->click();  // nothing to save
    EXPECT_EQ(list->count(), 0);
    Text1(*window)->setText(QStringLiteral("2+3"));
    Button(*window, "Command3")->click();
    Text1(*window)->setText(QStringLiteral("7"));
    Button(*window, "Command3")->click();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("2+3\t 5"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("7\t 7"));
    EXPECT_TRUE(list->isEnabled());
    EXPECT_EQ(window->ExportText(), QStringLiteral("2+3 = 5\r\n7 = 7\r\n\r\n\r\n"));

    // Paste inserts the saved expression at the caret and replaces nothing.
    Text1(*window)->setText(QStringLiteral("10*"));
    Text1(*window)->setCursorPosition(3);
    EXPECT_FALSE(Button(*window, "Command5")->isEnabled());
    ClickRow(list, 0);
    Button(*window, "Command5")->click();
    EXPECT_EQ(Text1(*window)->text(), QStringLiteral("10*2+3"));

    ClickRow(list, 1);
    Button(*window, "Command6")->click();
    ClickRow(list, 0);
    Button(*window, "Command6")->click();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_FALSE(Button(*window, "Command5")->isEnabled());
    EXPECT_FALSE(Button(*window, "Command6")->isEnabled());
    // An empty list closes without asking.
    window->close();
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(exported.isEmpty());
}

TEST_F(CalculatorWindowUnit, ClosingAsksAndExportsOnYesOnly) {
    for (int32_t answer : {platform::dialogs::kResultNo, platform::dialogs::kResultYes}) {
        exported.clear();
        auto w = std::make_unique<CalculatorWindow>(services);
        w->setProperty("Tag", QString());
        Text1(*w)->setText(QStringLiteral("XYZ"));
        Button(*w, "Command3")->click();
        messages->Queue(answer);
        w->close();
        ASSERT_FALSE(messages->Shown().empty());
        EXPECT_EQ(messages->Shown().back().prompt,
                  QStringLiteral("Copy saved results to clipboard?"));
        EXPECT_EQ(messages->Shown().back().helpContext, kCalculatorHelpContext);
        if (answer == platform::dialogs::kResultYes)
            EXPECT_EQ(exported, QStringList{QStringLiteral("XYZ = error\r\n\r\n\r\n")});
        else
            EXPECT_TRUE(exported.isEmpty());
    }
}

// F1 in the expression box (whose tip says to press it for the functions), on the list or
// anywhere in the window, and the Help button, all show the calculator's topic.
TEST_F(CalculatorWindowUnit, F1AndHelpShowTheCalculatorTopic) {
    auto recorder = std::make_shared<platform::help::RecordingHelpService>();
    platform::help::ScopedHelpService scope(recorder);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Text1(*window)->setFocus();
    QTest::keyClick(Text1(*window), Qt::Key_F1);
    Button(*window, "Command1")->setFocus();
    QTest::keyClick(Button(*window, "Command1"), Qt::Key_F1);
    Button(*window, "Help")->click();
    ASSERT_EQ(recorder->Calls().size(), 3u);
    for (const auto& call : recorder->Calls()) {
        EXPECT_EQ(call.context, kCalculatorHelpContext);
        EXPECT_EQ(call.ownerAtCall, window.get());
    }
}

using CalculatorInProgram = korvane::testing::StartedProgramTest;

TEST_F(CalculatorInProgram, ToolbarOpensItAndResultsGoToTheChosenReport) {
    report::ReportForm* r = NewReport();
    ASSERT_NE(r, nullptr);
    main->ToolbarCommand(QStringLiteral("Calculator"));
    FlushEvents();
    CalculatorWindow* w = OpenedCalculatorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->property("Tag").toString(), QStringLiteral("*"));
    for (const char* e : {"2+3", "7"}) {
        Text1(*w)->setText(QString::fromLatin1(e));
        QTest::mouseClick(Button(*w, "Command3"), Qt::LeftButton);
    }
    EXPECT_EQ(w->ExportText(), QStringLiteral("2+3 = 5\r\n7 = 7\r\n\r\n\r\n"));
    const QString before = r->Out->TextString();
    messages->Queue(platform::dialogs::kResultYes);
    listChooser->answers.push_back(r->Caption());
    QTest::mouseClick(Button(*w, "Command4"), Qt::LeftButton);
    FlushEvents();
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().back().prompt, QStringLiteral("Copy saved results to report?"));
    EXPECT_EQ(OpenedCalculatorWindow(), nullptr);  // the instance is released
    const QString added = r->Out->TextString().mid(before.size());
    EXPECT_TRUE(added.contains(QStringLiteral("2+3 = 5"))) << added.toStdString();
    EXPECT_TRUE(added.contains(QStringLiteral("7 = 7"))) << added.toStdString();
}

// Without a launcher of its own for it (as the program starts), the Tools entry that names
// KorvaneCalculator opens the program's own calculator window.
TEST_F(CalculatorInProgram, ToolsEntryOpensTheProgramsWindow) {
    shell::SetToolLaunchers({});
    int16_t entry = 0;
    const std::vector<shell::ToolEntry>& tools = shell::ToolsTable();
    for (size_t i = 1; i < tools.size(); ++i)
        if (tools[i].CommandLine.contains(QStringLiteral("KorvaneCalculator"))) entry = int16_t(i);
    ASSERT_GT(entry, 0);
    shell::RunTool(entry);
    FlushEvents();
    CalculatorWindow* w = OpenedCalculatorWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->property("Tag").toString(), QStringLiteral("*"));
    w->close();
    FlushEvents();
    EXPECT_EQ(OpenedCalculatorWindow(), nullptr);
}

// Tools > Calculator, expressions typed key by key: a malformed one is an error, and powers
// keep a double's digits. R: sqrt(2)^2 - 2 = 4.440892e-16; 2^0.5 = 1.414214.
TEST_F(CalculatorInProgram, MalformedExpressionsAndFullPrecision) {
    main->ToolbarCommand(QStringLiteral("Calculator"));
    FlushEvents();
    CalculatorWindow* w = OpenedCalculatorWindow();
    ASSERT_NE(w, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"2+*3", "error"},
        {"2*/3", "error"},
        {"5-", "error"},
        {"2^*3", "error"},
        {"2*-3", " -6"},
        {"sqrt(2)^2-2", " 4.44089209850063E-16"},
        {"2^0.5", " 1.4142135623731"},
        {"(0.1+0.2)*10-3", " 4.44089209850063E-16"},
    };
    for (const auto& [expression, result] : cases) {
        Text1(*w)->clear();
        QTest::keyClicks(Text1(*w), QString::fromLatin1(expression));
        QTest::keyClick(Text1(*w), Qt::Key_Return);
        EXPECT_EQ(Solution(*w), QString::fromLatin1(result)) << expression;
    }
    w->close();
    FlushEvents();
}

// Tools > Calculator: the hyperbolic functions keep their digits near 0 and for large negative
// arguments, and the normal tail keeps its digits to 37. R 4.2: sinh(1e-10) = 1e-10,
// 1/sinh(1e-10) = 1e10, asinh(-1e8) = -19.1138279245123, pnorm(37, lower.tail = FALSE) =
// 5.72557122252458e-300; 1/tanh(2e-8) = 50000000 (mpmath: 50000000.000000006).
TEST_F(CalculatorInProgram, HyperbolicFunctionsAndTheNormalTailKeepTheirDigits) {
    main->ToolbarCommand(QStringLiteral("Calculator"));
    FlushEvents();
    CalculatorWindow* w = OpenedCalculatorWindow();
    ASSERT_NE(w, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"SINH(1E-10)", " 1E-10"},
        {"TANH(1E-10)", " 1E-10"},
        {"ARCSINH(1E-10)", " 1E-10"},
        {"ARCTANH(1E-10)", " 1E-10"},
        {"CSCH(1E-10)", " 10000000000"},
        {"SINH(1E-15)", " 1E-15"},
        {"ARCSINH(-1E8)", " -19.1138279245123"},
        {"UZ(37)", " 5.72557122252458E-300"},
        {"COTH(2E-8)", " 50000000"},
    };
    for (const auto& [expression, result] : cases) {
        Text1(*w)->clear();
        QTest::keyClicks(Text1(*w), QString::fromLatin1(expression));
        QTest::keyClick(Text1(*w), Qt::Key_Return);
        EXPECT_EQ(Solution(*w), QString::fromLatin1(result)) << expression;
    }
    w->close();
    FlushEvents();
}

// Closing the program asks about the saved results first, while the reports are still open.
TEST_F(CalculatorInProgram, CloseDownAsksWhileTheReportIsOpen) {
    report::ReportForm* r = NewReport();
    ASSERT_NE(r, nullptr);
    main->ToolbarCommand(QStringLiteral("Calculator"));
    FlushEvents();
    CalculatorWindow* w = OpenedCalculatorWindow();
    ASSERT_NE(w, nullptr);
    Text1(*w)->setText(QStringLiteral("6*7"));
    w->Save();
    messages->Queue(platform::dialogs::kResultYes);
    listChooser->answers.push_back(r->Caption());
    shell::QueryCloseDown();
    FlushEvents();
    ASSERT_FALSE(messages->Shown().empty());
    EXPECT_EQ(messages->Shown().front().prompt, QStringLiteral("Copy saved results to report?"));
    EXPECT_TRUE(r->Out->TextString().contains(QStringLiteral("6*7 = 42")));
    EXPECT_EQ(OpenedCalculatorWindow(), nullptr);
}

}  // namespace
}  // namespace korvane::calculator

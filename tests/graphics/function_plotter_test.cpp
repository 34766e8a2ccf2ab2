// function_plotter_test.cpp: the function plotter: the formula check, the step limits, the
// points of 'SQR(VX)' and 'LN(VX)', the window's refusals and locale defaults, and an Insert
// that puts the chart into a report and the values into two worksheet columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/function_plotter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTextBlock>
#include <cmath>

#include "graphics/function_plotter_window.h"
#include "graphics/graph_tool_routines.h"
#include "launch/calculator_launchers.h"
#include "launch/input_parsing.h"
#include "platform/chart/chart_control.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/grid_types.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "tests/report/window/report_window_fixture.h"
#include "tests/support/test_values.h"
#include "tests/support/workbook_windows.h"
#include "worksheet/result_columns.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {
namespace {

namespace rt = platform::runtime;
namespace chart = platform::chart;

using korvane::testing::kEps;

// The result column is read two ways: as the formula for accepted rows, as the message for refused
// ones. Accepted text comes back trimmed and in capitals, and a leading "Y=" goes entirely only
// when no blanks stand around the equals sign. A bare variable and a formula without one get
// different messages.
TEST(FunctionPlotter, FormulaCheck) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    const struct {
        const char* text;
        bool ok;
        const char* result;  // the formula, or the message
    } rows[] = {
        {"SQR(VX)", true, "SQR(VX)"},
        // With blanks the "=" stays for the evaluator, which ignores it.
        {"y = sqr(vx)", true, "= SQR(VX)"},
        {"Y=SQR(VX)", true, "SQR(VX)"},
        {"  ln(vx)+1 ", true, "LN(VX)+1"},
        {"VX", false, "Invalid user-defined function"},
        {"  x  ", false, "Invalid user-defined function"},
        {"1,000*VX", false, "Invalid user-defined function"},
        {"SQR(2)", false, "Function must contain VX"},
        {"Y=12", false, "Function must contain VX"},
        {"EXP(X)", true, "EXP(X)"},  // only the letter is looked for
    };
    for (const auto& r : rows) {
        // Each row goes on after a mismatch, and the row's own expectation picks which field is
        // compared, so a wrong verdict shows up together with the text that came with it.
        const PlotFormula f = CheckPlotFormula(QString::fromLatin1(r.text));
        EXPECT_EQ(f.ok, r.ok) << r.text;
        EXPECT_EQ(r.ok ? f.formula : f.message, QString::fromLatin1(r.result)) << r.text;
    }
}

TEST(FunctionPlotter, StepLimits) {
    // The rows sit on both sides of each limit: 2 and 1000 pass, 1 and 1001 do not. Text that is
    // no number has to end up refused as well, whatever value the parser gives for it.
    const struct {
        const char* text;
        bool ok;
    } rows[] = {{"100", true}, {"2", true},  {"1000", true}, {"1001", false},
                {"1", false},  {"0", false}, {"abc", false}, {"-5", false}};
    for (const auto& r : rows)
        EXPECT_EQ(PlotStepsValid(launch::ParseLongInput(QString::fromLatin1(r.text))), r.ok)
            << r.text;
    // The calculation asked directly for 1001 steps answers with an empty list, not with a
    // shortened one.
    EXPECT_TRUE(ComputePlotPoints(QStringLiteral("SQR(VX)"), 0, 1, 1001).empty());
}

TEST(FunctionPlotter, PointsOfTheFormula) {
    rt::ScopedLocaleProvider locale(rt::PointDecimalSymbols());
    // The arguments are start, increment and number of points, with point i at start + i *
    // increment. The last of 100 is therefore 0.001 + 99 * 0.01 = 0.991, not 1.001.
    const std::vector<PlotPoint> sq =
        ComputePlotPoints(QStringLiteral("SQR(VX)"), 0.001, 0.01, 100);
    // Has to stop the test on failure, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(sq.size(), 100u);
    EXPECT_DOUBLE_EQ(sq.front().x, 0.001);
    EXPECT_NEAR(sq.back().x, 0.991, 16 * kEps);
    // The tolerance is scaled by the root itself, so the small values near 0.03 at the start are
    // held to the same relative precision as those near 1 at the end.
    for (const PlotPoint& p : sq)
        EXPECT_NEAR(p.y, std::sqrt(p.x), 64 * kEps * std::sqrt(p.x)) << p.x;
    // The formula is given with the "= " that the formula check can leave in front. The points are
    // 4 and 5, and the root of 4 is exact, so it is compared without a tolerance.
    const std::vector<PlotPoint> spaced = ComputePlotPoints(QStringLiteral("= SQR(VX)"), 4, 1, 2);
    ASSERT_EQ(spaced.size(), 2u);
    EXPECT_EQ(spaced[0].y, 2);
    // No value where the logarithm has none; the rest are plotted. R 4.2: log(c(1, 2, 3))
    const std::vector<PlotPoint> ln = ComputePlotPoints(QStringLiteral("LN(VX)"), -1, 1, 5);
    // VX runs over -1, 0, 1, 2, 3. Points without a value stay in the list with the marker as
    // their y, so an index still leads to its VX.
    ASSERT_EQ(ln.size(), 5u);
    EXPECT_EQ(ln[0].y, kNoPlotValue);
    EXPECT_EQ(ln[1].y, kNoPlotValue);
    const double expected[] = {0, 0.6931471805599453, 1.0986122886681098};
    // Shifted by two to pass the markers for -1 and 0. The tolerance is absolute here because the
    // first expected value is 0, where a relative one would shrink to nothing.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(ln[size_t(i) + 2].y, expected[i], 64 * kEps) << i;
}

// The window with a report window table, a worksheet host and the scripted dialogs.
class FunctionPlotterWindowTest : public report::testing::ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        rt::SetDecimalSymbol(QStringLiteral("."));
        worksheet::SetOutputChooser(outputs);
    }
    void TearDown() override {
        // The Insert test counts open workbooks and takes the one at index 0, so a workbook left
        // over from another test would upset it.
        korvane::testing::CloseAllWorkbooks();
        worksheet::SetOutputChooser(nullptr);
        rt::RefreshDecimalSymbol();
        ReportWindowTest::TearDown();
    }
    // As a member it is in force before SetUp runs and until after TearDown, so windows built in a
    // test body find the point symbols unless the test puts others on top.
    rt::ScopedLocaleProvider locale{rt::PointDecimalSymbols()};
    std::shared_ptr<worksheet::ScriptedOutputChooser> outputs =
        std::make_shared<worksheet::ScriptedOutputChooser>();
};

TEST_F(FunctionPlotterWindowTest, OpensWithTheSquareRootCurve) {
    FunctionPlotterWindow w;
    // No call to Plot follows: activating the window is enough to draw the curve from the default
    // fields.
    w.Activate();
    const chart::ChartControl& c = w.ch->chart();
    EXPECT_EQ(w.Func->text(), "SQR(VX)");
    EXPECT_EQ(w.windowTitle(), "Plot Function");
    ASSERT_EQ(c.PointCount(), 100);
    EXPECT_DOUBLE_EQ(c.XValue(0, 0), 0.001);
    EXPECT_NEAR(c.XValue(0, 99), 0.991, 1e-12);
    EXPECT_NEAR(c.Value(0, 99), std::sqrt(0.991), 1e-12);
    EXPECT_EQ(c.AxisTitle(chart::ChartAxis::Horizontal), "VX");
    EXPECT_EQ(c.AxisTitle(chart::ChartAxis::Vertical), "SQR(VX)");
    EXPECT_EQ(w.Start->text(), ".001");
}

TEST_F(FunctionPlotterWindowTest, RefusalsShowTheirMessageAndClearTheFrame) {
    FunctionPlotterWindow w;
    w.Activate();
    w.Steps->setText(QStringLiteral("1001"));
    w.Plot();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Invalid number of steps");
    EXPECT_EQ(messages->Shown()[0].style, 16432);
    EXPECT_EQ(messages->Shown()[0].caption, "Plot Function");
    // The refused number is replaced by the default in the box, so the next Plot fails on its
    // formula alone and not on the steps again.
    EXPECT_EQ(w.Steps->text(), "100");
    EXPECT_EQ(w.ch->chart().PointCount(), 0);

    w.Func->setText(QStringLiteral("SQR(2)"));
    w.Plot();
    // The list of shown messages keeps growing through this test: the second refusal is at index
    // 1, and a count still at 2 further down means that the accepted plot showed none.
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[1].prompt, "Function must contain VX");

    // Enter in the formula box plots.
    w.Func->setText(QStringLiteral("y = sqr(vx)"));
    w.Steps->setText(QStringLiteral("1000"));
    emit w.Func->returnPressed();
    EXPECT_EQ(messages->Shown().size(), 2u);
    // The box is rewritten with the checked form of the formula, not left as typed.
    EXPECT_EQ(w.Func->text(), "= SQR(VX)");
    EXPECT_EQ(w.ch->chart().PointCount(), 1000);
    EXPECT_NEAR(w.ch->chart().Value(0, 0), std::sqrt(0.001), 1e-12);
    EXPECT_NEAR(w.ch->chart().XValue(0, 999), 0.001 + 999 * 0.01, 1e-12);
}

// A formula the evaluator cannot read, or a range where it has one value only, is refused
// saying so; the frame no longer shows the curve plotted before.
TEST_F(FunctionPlotterWindowTest, NoValueOrOneValueIsRefusedSayingWhy) {
    struct Case {
        const char *formula, *start, *increment, *steps, *message;
    };
    // The first formula gets past the formula check and fails only when evaluated. The second
    // steps downwards from -2 to -51, where no logarithm exists. The third covers -1, 0 and 1, so
    // only VX = 1 has a value.
    const Case cases[] = {
        {"FOO(VX", ".001", ".01", "100",
         "The function has no value at any point of the range: check its spelling and brackets, "
         "or choose a range where it is defined."},
        {"LN(VX)", "-2", "-1", "50",
         "The function has no value at any point of the range: check its spelling and brackets, "
         "or choose a range where it is defined."},
        {"LN(VX)", "-1", "1", "3",
         "The function has a value at one point of the range only (VX = 1), and a line needs "
         "two: choose another start, increment or number of steps."},
    };
    // One window serves all cases. The curve drawn on activation is what the first refusal has to
    // remove.
    FunctionPlotterWindow w;
    w.Activate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Without this the count of one and index 0 below would still refer to the earlier cases.
        messages->ClearShown();
        w.Func->setText(QString::fromLatin1(c.formula));
        w.Start->setText(QString::fromLatin1(c.start));
        w.Increment->setText(QString::fromLatin1(c.increment));
        w.Steps->setText(QString::fromLatin1(c.steps));
        w.Plot();
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Plot Function");
        EXPECT_EQ(w.ch->chart().PointCount(), 0);
        EXPECT_EQ(w.ch->chart().AxisTitle(chart::ChartAxis::Vertical), QString());
    }
}

// Insert after a refused Plot has nothing to insert: the graph of the function before does not
// go into the report as if it were the refused one's.
TEST_F(FunctionPlotterWindowTest, InsertAfterARefusedPlotInsertsNothing) {
    FunctionPlotterWindow w;
    w.Activate();
    w.Func->setText(QStringLiteral("LOG(VX)"));
    w.Plot();
    ASSERT_TRUE(messages->Shown().empty());
    // Makes sure there is an earlier curve that a wrong Insert could pick up.
    ASSERT_EQ(w.ch->chart().PointCount(), 100);
    // -1 - VX*VX is never above -1, so no VX has a root, while the text itself is a valid formula.
    w.Func->setText(QStringLiteral("SQR(-1-VX*VX)"));
    w.Plot();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith("The function has no value"));
    w.Insert();
    EXPECT_EQ(report::reportTable().OpenReportCount, 0);
    EXPECT_EQ(w.ch->chart().PointCount(), 0);
}

TEST_F(FunctionPlotterWindowTest, CommaDecimalLocaleShowsAndReadsCommas) {
    // Provider and decimal symbol are both switched before the window is built, since its default
    // texts are written with them.
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    rt::SetDecimalSymbol(QStringLiteral(","));
    FunctionPlotterWindow w;
    w.Activate();
    EXPECT_EQ(w.Start->text(), ",001");
    EXPECT_EQ(w.Increment->text(), ",01");
    w.Steps->setText(QStringLiteral("3"));
    w.Plot();
    ASSERT_EQ(w.ch->chart().PointCount(), 3);
    // 0.001 + 2 * 0.01 = 0.021 comes out only if both comma texts are read back as fractions.
    EXPECT_NEAR(w.ch->chart().XValue(0, 2), 0.021, 1e-12);
}

TEST_F(FunctionPlotterWindowTest, InsertPutsTheChartInAReportAndTheValuesInTwoColumns) {
    FunctionPlotterWindow w;
    w.Activate();
    w.Func->setText(QStringLiteral("LN(VX)"));
    w.Start->setText(QStringLiteral("-1"));
    w.Increment->setText(QStringLiteral("1"));
    w.Steps->setText(QStringLiteral("5"));
    w.Plot();
    w.Check1->setChecked(true);
    w.Insert();

    // A new workbook (none was open) with the X and Y columns, a missing Y as an empty cell (not
    // the missing marker's 3E+300).
    worksheet::WorksheetForm* book = worksheet::workbookTable().form(0);
    ASSERT_NE(book, nullptr);
    platform::grid::Workbook& b = book->book();
    EXPECT_EQ(b.columnHeading(1), "VX");
    EXPECT_EQ(b.columnHeading(2), "LN(VX)");
    // Row 1 holds the first point, so row r has VX = r - 2, from -1 to 3.
    for (int r = 1; r <= 5; ++r) EXPECT_DOUBLE_EQ(b.number(r, 1), r - 2.0) << r;
    // Rows 1 and 2 are VX = -1 and 0, where the logarithm has no value.
    for (int r : {1, 2}) {
        EXPECT_EQ(b.cellType(r, 2), platform::grid::kTypeEmpty) << r;
        EXPECT_EQ(b.formattedText(r, 2), QString()) << r;
    }
    EXPECT_NEAR(b.number(4, 2), 0.6931471805599453, 1e-14);  // R 4.2: log(2)

    // The report received the chart as a picture, then two line breaks.
    ASSERT_EQ(report::reportTable().OpenReportCount, 1);
    reporteditor::RichTextEditor* editor = report::CurrentReportEditor();
    ASSERT_NE(editor, nullptr);
    int pictures = 0;
    const QTextDocument& doc = *editor->RTFObj()->document();
    // A picture hangs on the character format of a text fragment, so every fragment of every block
    // is looked at.
    for (QTextBlock blk = doc.begin(); blk.isValid(); blk = blk.next())
        for (auto it = blk.begin(); !it.atEnd(); ++it) {
            platform::richtext::RtfPicture p;
            if (platform::richtext::pictureOf(it.fragment().charFormat(), &p)) ++pictures;
        }
    EXPECT_EQ(pictures, 1);

    // Fewer than three points: nothing happens.
    w.Start->setText(QStringLiteral("1"));
    // VX = 1 and 2 both have a logarithm, so Plot has the two values a line needs, and it is
    // Insert that declines.
    w.Steps->setText(QStringLiteral("2"));
    w.Plot();
    w.Insert();
    EXPECT_EQ(report::reportTable().OpenReportCount, 1);
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 1);
}

TEST_F(FunctionPlotterWindowTest, TheMenuRoutineOpensTheWindowWithItsHelpContext) {
    RegisterGraphToolRoutines();
    launch::ScopedScriptedCalculatorShow shows;
    int32_t points = 0;
    // Queued before the menu call, because the callback works on the form while that call shows
    // it. The point count is copied out for checking afterwards.
    shows->Queue([&](QDialog* form) {
        auto* w = qobject_cast<FunctionPlotterWindow*>(form);
        // A failure here leaves only the callback, not the test; points then stays 0 and the check
        // for 7 fails too.
        ASSERT_NE(w, nullptr);
        w->Steps->setText(QStringLiteral("7"));
        w->Plot();
        points = w->ch->chart().PointCount();
    });
    worksheet::CallMenuRoutine(QStringLiteral("LaunchPlotFunction"),
                               worksheet::MenuCall{151310, 0});
    ASSERT_EQ(shows->Shown().size(), 1u);
    EXPECT_EQ(shows->Shown()[0].formName, "PlotFunc");
    EXPECT_EQ(shows->Shown()[0].helpContext, 151310);
    EXPECT_EQ(points, 7);
    launch::UnregisterCalculatorForm(launch::kPlotFunctionForm);
}

}  // namespace
}  // namespace korvane::graphics

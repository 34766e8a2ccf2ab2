// graph_commands_test.cpp: the Graphics menu's Survival and Spread commands run end to end in
// the started program: a small workbook, preset selections, the menu item, the picture read
// back from the graph metafile the program wrote, and the graph sent to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <algorithm>

#include "graphics/axis_scaling.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_option_dialog.h"
#include "graphics/graph_state.h"
#include "graphics/spread_plot.h"
#include "platform/metafile/wmf_player.h"
#include "tests/graphics/commands/plot_command_support.h"
#include "tests/support/started_program.h"
#include "worksheet/analysis_data.h"
#include "worksheet/worksheet_host.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
namespace wmf = platform::metafile::wmf;
using Action = worksheet::ScriptedSelection::Action;

using testing::Drawn;

class GraphCommandTest : public testing::PlotCommandTest {
protected:
    static void Run(worksheet::WorksheetForm* book, const QString& caption) {
        for (QAction* a : book->H_Graphics->actions())
            if (a->text() == caption) {
                ASSERT_TRUE(a->isEnabled());
                a->trigger();
                korvane::testing::FlushEvents();
                return;
            }
        FAIL() << "no Graphics item " << caption.toStdString();
    }
    // The picture the command left in the graph metafile.
    static std::vector<Drawn> Picture() {
        QFile file(GraphMetafilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
        EXPECT_TRUE(picture.isValid()) << picture.error().toStdString();
        const int h = Graph().CanvasHeight;
        std::vector<Drawn> out;
        for (const WmfPrimitive& p : picture.primitives()) {
            Drawn d{p.kind, {}, p.text, p.pen};
            for (const QPoint& q : p.points) d.points.emplace_back(q.x(), h - q.y());
            out.push_back(d);
        }
        return out;
    }
    static bool HasLine(const std::vector<Drawn>& all, QPoint a, QPoint b, WmfColor colour,
                        uint16_t style) {
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Line && d.pen.color == colour && d.pen.style == style &&
                   d.points[0] == a && d.points[1] == b;
        });
    }
    static bool HasText(const std::vector<Drawn>& all, const QString& text, QPoint at) {
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Text && d.text == text && d.points[0] == at;
        });
    }
    bool ReportHasPicture() const {
        report::ReportForm* report = report::reportTable().currentReport();
        return report && report->Out->RTFString().contains(QStringLiteral("\\pict"));
    }
};

struct SurvivalRow {
    double t;
    int code;
    double S, lower, upper;
};

// R 4.2.2, survival 3.5.3: f <- survfit(Surv(t, st) ~ 1, conf.type = "log-log"),
// summary(f, times = t, extend = TRUE) for each row, to 6 decimals.
// Group A: t <- c(2, 3, 3, 5, 8, 9, 12), st <- c(1, 1, 0, 1, 0, 1, 0)
const std::vector<SurvivalRow> kGroupA = {
    {2, 1, 0.857143, 0.334054, 0.978561}, {3, 1, 0.714286, 0.258154, 0.919797},
    {3, 0, 0.714286, 0.258154, 0.919797}, {5, 1, 0.535714, 0.131988, 0.824997},
    {8, 0, 0.535714, 0.131988, 0.824997}, {9, 1, 0.267857, 0.013125, 0.670013},
    {12, 0, 0.267857, 0.013125, 0.670013}};
// Group B: t <- c(1, 4, 6, 7, 10, 11), st <- c(1, 1, 0, 1, 1, 0)
const std::vector<SurvivalRow> kGroupB = {
    {1, 1, 0.833333, 0.273123, 0.974712},  {4, 1, 0.666667, 0.194617, 0.904434},
    {6, 0, 0.666667, 0.194617, 0.904434},  {7, 1, 0.444444, 0.066187, 0.784908},
    {10, 1, 0.222222, 0.009569, 0.614721}, {11, 0, 0.222222, 0.009569, 0.614721}};

std::vector<std::pair<QString, QStringList>> SurvivalColumns(const QString& name,
                                                             const std::vector<SurvivalRow>& rows) {
    std::vector<std::pair<QString, QStringList>> columns = {{"Time " + name, {}},
                                                            {"Event " + name, {}},
                                                            {"S " + name, {}},
                                                            {"Lower " + name, {}},
                                                            {"Upper " + name, {}}};
    for (const SurvivalRow& r : rows) {
        columns[0].second << QString::number(r.t, 'g', 15);
        columns[1].second << QString::number(r.code);
        columns[2].second << QString::number(r.S, 'f', 6);
        columns[3].second << QString::number(r.lower, 'f', 6);
        columns[4].second << QString::number(r.upper, 'f', 6);
    }
    return columns;
}

TEST_F(GraphCommandTest, SurvivalPlotOfTwoGroupsWithMarkersTicsAndConfidenceBars) {
    auto columns = SurvivalColumns(QStringLiteral("A"), kGroupA);
    const auto b = SurvivalColumns(QStringLiteral("B"), kGroupB);
    columns.insert(columns.end(), b.begin(), b.end());
    worksheet::WorksheetForm* book = Book(columns);
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("2"));
    inputs->Queue(QStringLiteral("Two groups"));
    inputs->Queue(QStringLiteral("Group A"));
    inputs->Queue(QStringLiteral("Group B"));
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
    for (int32_t c = 1; c <= 5; ++c) Select(c, c, 8);
    for (int32_t c = 6; c <= 10; ++c) Select(c, c, 7);
    Run(book, QStringLiteral("S&urvival"));

    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_TRUE(worksheet::selectionScript().steps.empty());
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 10u);
    EXPECT_EQ(prompts[1],
              QStringLiteral("Select data for censorship/death/event of group 1 (1 column)"));
    EXPECT_EQ(prompts[8], QStringLiteral("Select data for lower confidence limit of S of group 2 "
                                         "(cancel if none) (1 column)"));
    ASSERT_GE(inputs->Shown().size(), 4u);
    EXPECT_EQ(inputs->Shown()[1].proposed, QStringLiteral("Survival plot from Book 1"));
    EXPECT_EQ(inputs->Shown()[2].proposed, QStringLiteral("S A"));
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, QStringLiteral("Select survival plot options"));
    EXPECT_TRUE(ReportHasPicture());

    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    ASSERT_EQ(s.YScaleStart, 0);
    ASSERT_EQ(s.YScaleEnd, 1);
    EXPECT_LE(s.XScaleStart, 1);
    EXPECT_GE(s.XScaleEnd, 12);
    const double xRange = s.XScaleEnd - s.XScaleStart;
    const int32_t X0 = RoundPosition(g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth);
    auto X = [&](double t) { return X0 + RoundPosition(t / xRange * g.PlotWidth); };
    auto Y = [&](double p) { return g.PlotBottom + RoundPosition(p * g.PlotHeight); };
    const std::vector<Drawn> all = Picture();
    const WmfColor colours[2] = {WmfColor(g.SeriesStyles[0].Colour),
                                 WmfColor(g.SeriesStyles[1].Colour)};
    const std::vector<SurvivalRow>* groups[2] = {&kGroupA, &kGroupB};
    for (int gi = 0; gi < 2; ++gi) {
        SCOPED_TRACE(gi);
        QPoint P(X(s.XScaleStart), Y(1));
        for (const SurvivalRow& r : *groups[gi]) {
            const QPoint C(X(r.t), Y(r.S));
            // Across at the previous level, then down to the new one.
            EXPECT_TRUE(HasLine(all, P, QPoint(C.x(), P.y()), colours[gi], wmf::kPsSolid)) << r.t;
            EXPECT_TRUE(HasLine(all, QPoint(C.x(), P.y()), C, colours[gi], wmf::kPsSolid)) << r.t;
            if (r.code == 0) {
                EXPECT_TRUE(HasLine(all, C, C + QPoint(0, 7), colours[gi], wmf::kPsSolid)) << r.t;
            } else {
                EXPECT_TRUE(HasLine(all, QPoint(C.x(), Y(r.lower)), QPoint(C.x(), Y(r.upper)),
                                    WmfColor(g.SeriesStyles[10].Colour), wmf::kPsDot))
                    << r.t;
            }
            P = C;
        }
    }
    // Group A's events carry circles of radius 6 (box (x - 6, y + 6) to (x + 7, y - 7)).
    for (const SurvivalRow& r : kGroupA) {
        const QPoint corner(X(r.t) - 6, Y(r.S) + 6);
        const bool marked = std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Ellipse && d.points[0] == corner;
        });
        // The censored row at 3 shares its place with the event at 3.
        if (r.code > 0 || r.t != 3) {
            EXPECT_EQ(marked, r.code > 0) << r.t;
        }
    }
    // The left legend: marker at x 12, text at x 24, rows 40 apart from the plot's top.
    const int32_t top = g.PlotBottom + g.PlotHeight;
    EXPECT_TRUE(HasText(all, QStringLiteral("Group A"), QPoint(24, top - 40 - 10)));
    EXPECT_TRUE(HasText(all, QStringLiteral("Group B"), QPoint(24, top - 80 - 10)));
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
        return d.kind == Kind::Ellipse && d.points[0] == QPoint(12 - 6, top - 40 - 22 + 6);
    }));
    EXPECT_GE(g.PlotLeft, 150);
}

TEST_F(GraphCommandTest, SurvivalPlotOfTimesFarFromZeroDrawsItsSteps) {
    // Times 1e9 + t: the position of time 0 lies beyond int32_t, where a clamped origin drew
    // every step at x = -1. The steps fall inside the plot, across at the previous level and
    // down to the new one, as for times near 0.
    std::vector<SurvivalRow> rows = kGroupA;
    for (SurvivalRow& r : rows) r.t += 1e9;
    worksheet::WorksheetForm* book = Book(SurvivalColumns(QStringLiteral("A"), rows));
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("Far times"));
    inputs->Queue(QStringLiteral("Group A"));
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok, [](launch::OptForm&) {});
    for (int32_t c = 1; c <= 5; ++c) Select(c, c, 8);
    Run(book, QStringLiteral("S&urvival"));
    ASSERT_TRUE(messages->Shown().empty());
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    ASSERT_GE(s.XScaleStart, 1e9 - 12);
    const double xRange = s.XScaleEnd - s.XScaleStart;
    const double X0 = std::nearbyint(g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth);
    auto X = [&](double t) { return int32_t(X0 + std::nearbyint(t / xRange * g.PlotWidth)); };
    auto Y = [&](double p) { return g.PlotBottom + RoundPosition(p * g.PlotHeight); };
    const std::vector<Drawn> all = Picture();
    const WmfColor colour(g.SeriesStyles[0].Colour);
    QPoint P(X(s.XScaleStart), Y(1));
    for (const SurvivalRow& r : rows) {
        const QPoint C(X(r.t), Y(r.S));
        EXPECT_GT(C.x(), g.PlotLeft) << r.t;
        EXPECT_LT(C.x(), g.PlotLeft + g.PlotWidth) << r.t;
        EXPECT_TRUE(HasLine(all, P, QPoint(C.x(), P.y()), colour, wmf::kPsSolid)) << r.t;
        EXPECT_TRUE(HasLine(all, QPoint(C.x(), P.y()), C, colour, wmf::kPsSolid)) << r.t;
        P = C;
    }
}

TEST_F(GraphCommandTest, SurvivalPlotCancelsAndCountsBelowOneDrawNothing) {
    worksheet::WorksheetForm* book = Book(SurvivalColumns(QStringLiteral("A"), kGroupA));
    ASSERT_NE(book, nullptr);
    // A count that is no whole number from 1 to 10 is named in a message and asked again;
    // Cancel ends the command before any selection.
    for (const char* count : {"abc", "0", "-2", "11", "~~Cancel"})
        inputs->Queue(QString::fromLatin1(count));
    Run(book, QStringLiteral("S&urvival"));
    EXPECT_TRUE(worksheet::selectionScript().prompts.empty());
    ASSERT_EQ(messages->Shown().size(), 4u);
    for (const auto& m : messages->Shown()) {
        EXPECT_EQ(m.prompt, QStringLiteral("Please enter a whole number from 1 to 10."));
        EXPECT_EQ(m.caption, QStringLiteral("Survival Plot"));
    }
    messages->ClearShown();
    // A cancelled lower limit is no cancel: the command goes on without bars; a cancelled
    // title ends it.
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("~~Cancel"));
    for (int32_t c = 1; c <= 3; ++c) Select(c, c, 8);
    Select(4, 4, 8, Action::Cancel);
    Run(book, QStringLiteral("S&urvival"));
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 4u);
    EXPECT_EQ(inputs->Shown().size(), 7u);
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);
    EXPECT_EQ(platform::dialogs::ScreenPointer(), 0);  // the busy pointer is off

    // Limits cancelled, the series title emptied, markers off: the curve alone, no bars, no
    // legend row. A click on A1 first: a column still selected would answer the first prompt.
    book->book().setSelection(1, 1, 1, 1);
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("One group"));
    inputs->Queue(QString());
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Chk(1)->setChecked(false); });
    for (int32_t c = 1; c <= 3; ++c) Select(c, c, 8);
    Select(4, 4, 8, Action::Cancel);
    Run(book, QStringLiteral("S&urvival"));
    EXPECT_TRUE(ReportHasPicture());
    const std::vector<Drawn> all = Picture();
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    const double xRange = s.XScaleEnd - s.XScaleStart;
    const int32_t X0 = RoundPosition(g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth);
    const QPoint last(X0 + RoundPosition(12 / xRange * g.PlotWidth),
                      g.PlotBottom + RoundPosition(0.267857 * g.PlotHeight));
    // The curve reaches the last row.
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
        return d.kind == Kind::Line && d.points[1] == last;
    }));
    for (const Drawn& d : all) {
        EXPECT_NE(d.kind, Kind::Ellipse);
        if (d.kind == Kind::Line) {
            EXPECT_EQ(d.pen.style, wmf::kPsSolid);
        }
        if (d.kind == Kind::Text) {
            EXPECT_NE(d.points[0].x(), 24) << d.text.toStdString();
        }
    }
}

// The column the user selected before the command answers its first question, the times of
// group 1; the questions after it are asked.
TEST_F(GraphCommandTest, SurvivalPlotTakesTheUsersColumnForTheFirstTimes) {
    worksheet::WorksheetForm* book = Book(SurvivalColumns(QStringLiteral("A"), kGroupA));
    ASSERT_NE(book, nullptr);
    book->book().setSelection(1, 1, 8, 1);
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("~~Cancel"));  // the title: the command ends there
    for (int32_t c = 2; c <= 3; ++c) Select(c, c, 8);
    Select(4, 4, 8, Action::Cancel);
    Run(book, QStringLiteral("S&urvival"));
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(
        prompts[0].startsWith(QStringLiteral("Select data for censorship/death/event of group 1")));
    EXPECT_TRUE(messages->Shown().empty());
}

TEST(SpreadRuns, OnePassOverTheSortedColumn) {
    struct Case {
        const char* name;
        std::vector<double> values;  // from index 1
        double tol;
        std::vector<int32_t> runEnd;
        int32_t tallest;
    };
    const Case cases[] = {
        // 1.12 is more than tol from 1.0, though within tol of 1.05.
        {"runs start at their first value", {1.0, 1.05, 1.12}, 0.1, {3, 4, 4}, 2},
        {"all equal", {4, 4, 4, 4, 4}, 0.1, {6, 6, 6, 6, 6}, 5},
        {"one value", {7}, 0.1, {2}, 1},
        {"apart", {1, 2, 3}, 0.5, {2, 3, 4}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> v = {0};
        v.insert(v.end(), c.values.begin(), c.values.end());
        const SpreadRuns runs = FindSpreadRuns(v, int32_t(c.values.size()), c.tol);
        EXPECT_EQ(std::vector<int32_t>(runs.runEnd.begin() + 1,
                                       runs.runEnd.begin() + 1 + ptrdiff_t(c.values.size())),
                  c.runEnd);
        EXPECT_EQ(runs.tallest, c.tallest);
    }
}

TEST_F(GraphCommandTest, SpreadPlotStacksCloseValuesAndCompressesATallStack) {
    QStringList flat, spread = {"9.5", "1.02", "3", "1", "7"};
    for (int i = 0; i < 25; ++i) flat << QStringLiteral("5");
    worksheet::WorksheetForm* book = Book({{"Flat", flat}, {"Spread", spread}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(ScriptedGraphDialogService::Press::Ok);
    Select(1, 2, 26);
    Run(book, QStringLiteral("Sprea&d"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(ReportHasPicture());

    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    EXPECT_EQ(s.XDataMin, 1);
    EXPECT_EQ(s.XDataMax, 9.5);
    const double xRange = s.XScaleEnd - s.XScaleStart;
    const double x0 = g.PlotLeft - s.XScaleStart / xRange * g.PlotWidth;
    auto left = [&](double v) { return RoundPosition(v / xRange * g.PlotWidth + x0 - 6); };
    std::vector<std::vector<QPoint>> dots(2);  // box corners by pen colour
    for (const Drawn& d : Picture()) {
        if (d.kind != Kind::Ellipse) continue;
        for (int c = 0; c < 2; ++c)
            if (d.pen.color == WmfColor(g.SeriesStyles[size_t(c)].Colour))
                dots[size_t(c)].push_back(d.points[0]);
    }
    // Band 0 is 300 high, 286 usable: 25 dots at pitch 14 need 350, so they are drawn
    // 14 x 286 / 350 apart, all at 5 and inside the band.
    ASSERT_EQ(dots[0].size(), 25u);
    std::vector<int32_t> tops;
    for (const QPoint& p : dots[0]) {
        EXPECT_EQ(p.x(), left(5));
        tops.push_back(p.y());
    }
    std::sort(tops.begin(), tops.end());
    EXPECT_GE(tops.front() - 12, g.PlotBottom);
    EXPECT_LE(tops.back(), g.PlotBottom + g.PlotHeight / 2);
    for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], 11.44, 1.0);
    // Band 1: 1 and 1.02 lie within one dot pitch of 1 and stack at 1, 14 apart about the
    // band's middle line; the others stand alone on it.
    const int32_t middle = RoundPosition(1.5 / 2 * g.PlotHeight + g.PlotBottom);
    std::vector<QPoint> expected = {{left(1), middle - 7 + 6},
                                    {left(1), middle + 7 + 6},
                                    {left(3), middle + 6},
                                    {left(7), middle + 6},
                                    {left(9.5), middle + 6}};
    std::sort(expected.begin(), expected.end(),
              [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    std::sort(dots[1].begin(), dots[1].end(),
              [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    EXPECT_EQ(dots[1], expected);
}

// Switching to groups by identifier on the selection panel asks again in that form.
TEST_F(GraphCommandTest, SpreadPlotSelectsAgainWhenTheGroupingFormIsSwitched) {
    worksheet::WorksheetForm* book =
        Book({{"Arm", {"a", "b", "a", "b", "b"}}, {"Value", {"1", "6", "2", "7", "8"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(ScriptedGraphDialogService::Press::Ok);
    Select(1, 2, 6, Action::SwitchGrouping);
    Select(1, 1, 6);
    Select(2, 2, 6);
    Run(book, QStringLiteral("Sprea&d"));
    EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    EXPECT_TRUE(worksheet::worksheetHost().UseGroupID());
    EXPECT_TRUE(ReportHasPicture());
    // One band per group, labelled with the group's title.
    QStringList labels;
    for (const Drawn& d : Picture())
        if (d.kind == Kind::Text && d.text.startsWith(u"Value")) labels << d.text;
    EXPECT_EQ(labels, (QStringList{"Value_Arm_a", "Value_Arm_b"}));
    EXPECT_EQ(worksheet::analysisData().Bounds.DataLastColumn, 1);
}

// More than ten columns make the canvas taller for the picture; the menu item puts it back.
TEST_F(GraphCommandTest, SpreadPlotOfTwelveColumnsGrowsTheCanvasForItsPicture) {
    std::vector<std::pair<QString, QStringList>> columns;
    for (int c = 1; c <= 12; ++c) columns.push_back({QStringLiteral("c%1").arg(c), {"1", "2"}});
    worksheet::WorksheetForm* book = Book(columns);
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(ScriptedGraphDialogService::Press::Ok);
    Select(1, 12, 3);
    // The user's series styles are no part of what the menu item resets.
    Graph().SeriesStyles[3].Colour = 0x123456;
    Run(book, QStringLiteral("Sprea&d"));
    EXPECT_TRUE(ReportHasPicture());
    EXPECT_EQ(Graph().SeriesStyles[3].Colour, 0x123456);
    QFile file(GraphMetafilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
    EXPECT_EQ(picture.bounds().height(), 880);  // (12 - 10) / 20 + 1 = 1.1 x 800
    EXPECT_EQ(Graph().CanvasHeight, 800);
    EXPECT_EQ(Graph().AspectFactor, 1.0);

    // A cancelled options window draws and sends nothing.
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString before = report->Out->RTFString();
    dialogs->Queue(ScriptedGraphDialogService::Press::Cancel);
    book->Activate();
    korvane::testing::FlushEvents();
    Select(1, 12, 3);
    Run(book, QStringLiteral("Sprea&d"));
    EXPECT_EQ(report->Out->RTFString(), before);
    EXPECT_TRUE(messages->Shown().empty());
}

}  // namespace
}  // namespace korvane::graphics

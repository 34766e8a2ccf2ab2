// chart_maker_test.cpp: the chart maker: value tables held to their size, category labels,
// the chart type, the control loaded with shared and unshared X series, the window layout on
// resizing, and the command drawing a chart from worksheet columns.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/chart_maker.h"

#include <QFile>

#include "graphics/chart_maker_window.h"
#include "graphics/graph_tool_routines.h"
#include "platform/chart/chart_control.h"
#include "platform/chart/chart_view.h"
#include "platform/grid/workbook.h"
#include "platform/metafile/wmf_player.h"
#include "platform/runtime/app_folders.h"
#include "tests/report/window/report_window_fixture.h"
#include "tests/support/workbook_windows.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_form.h"
#include "worksheet/worksheet_host.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {
namespace {

namespace chart = platform::chart;
// The value tables give this both for a cell that has no data and for a read outside the table, so
// the tests compare with it in either case.
constexpr double kNone = chart::kNoValue;

ChartColumn Column(const char* title, std::vector<double> values) {
    return {QString::fromLatin1(title), std::move(values)};
}

// Cells are read as at(point, series), both counted from 0.
TEST(ChartMaker, TablesHoldOnlyTheirPoints) {
    // A shorter column leaves its last points without a value; a longer one is cut to the
    // table, never written past it.
    const ChartValueTable t = BuildChartValueTable(
        {Column("A", {1, 2, 3}), Column("B", {4}), Column("C", {5, 6, 7, 8, 9})}, 3);
    EXPECT_EQ(t.points, 3);
    EXPECT_EQ(t.series, 3);
    EXPECT_EQ(t.titles, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(t.at(2, 0), 3);
    EXPECT_EQ(t.at(0, 1), 4);
    // B has one value for three points, so its points 1 and 2 are filled with the no-value mark
    // rather than with zero, which would plot as data.
    EXPECT_EQ(t.at(1, 1), kNone);
    EXPECT_EQ(t.at(2, 2), 7);
    // Point 3 and series 3 are each one past the end; such a read yields no value instead of 8
    // from column C or a neighbouring cell.
    EXPECT_EQ(t.at(3, 2), kNone);
    EXPECT_EQ(t.at(0, 3), kNone);
    // Three points by three series make nine cells, which shows that the 8 and 9 of column C were
    // not stored.
    EXPECT_EQ(t.cells.size(), 9u);
}

// A title row is recognised by count alone: three labels for two points means the first is
// dropped. With an equal count nothing is dropped, and a short list comes back short, not padded.
TEST(ChartMaker, LabelsSkipATitleRowAboveThePoints) {
    EXPECT_EQ(ChartCategoryLabels({"Month", "Jan", "Feb"}, 2), (QStringList{"Jan", "Feb"}));
    EXPECT_EQ(ChartCategoryLabels({"Jan", "Feb"}, 2), (QStringList{"Jan", "Feb"}));
    EXPECT_EQ(ChartCategoryLabels({"Jan"}, 2), (QStringList{"Jan"}));
}

// One Y series without X gives bars at 12 and 19 points but not at 25. One Y with one X gives the
// X-Y type, which alone here carries axis titles; the cases with several Y series get a legend
// instead, even with an X series.
TEST(ChartMaker, ChartKindBySeriesAndPoints) {
    const struct {
        int32_t y, x, points;
        int32_t type;
        bool markers, legend, titles;
    } rows[] = {
        {1, 0, 12, chart::kChartBars, true, false, false},
        {1, 0, 19, chart::kChartBars, true, false, false},
        {1, 0, 25, 0, false, true, false},
        {1, 1, 10, chart::kChartXY, false, false, true},
        {3, 1, 10, 0, false, true, false},
        {2, 0, 5, 0, false, true, false},
    };
    for (const auto& r : rows) {
        const ChartKind k = ChooseChartKind(r.y, r.x, r.points);
        EXPECT_EQ(k.type, r.type) << r.y << r.x << r.points;
        EXPECT_EQ(k.markers, r.markers);
        EXPECT_EQ(k.legend, r.legend);
        EXPECT_EQ(k.axisTitles, r.titles);
    }
}

TEST(ChartMaker, OneXSeriesIsSharedOnlyWhenAsLongAsTheYSeries) {
    const ChartValueTable y = BuildChartValueTable(
        {Column("A", {1, 2, 3}), Column("B", {4, 5, 6}), Column("C", {7, 8, 9})}, 3);
    {
        chart::ChartControl c;
        LoadChartControl(c, y, BuildChartValueTable({Column("T", {10, 20, 30})}, 3), {});
        // The single X column has three values, like the Y series, so each of the three series
        // reads the same third value.
        for (int s = 0; s < 3; ++s) EXPECT_EQ(c.XValue(s, 2), 30) << s;
        EXPECT_EQ(c.Legend(2), "C");
        EXPECT_EQ(c.Setting(78), 1);
    }
    {
        chart::ChartControl c;
        // Four X values do not match three Y points, so the column stays with series 0, whose
        // fourth value is still readable, and series 1 has no X values.
        LoadChartControl(c, y, BuildChartValueTable({Column("T", {10, 20, 30, 40})}, 4), {});
        EXPECT_EQ(c.XValue(0, 3), 40);
        EXPECT_EQ(c.XValue(1, 0), kNone);
    }
    {
        // One Y and one X series: X-Y chart titled from the columns; labels beyond the points
        // and fewer labels than points both load.
        chart::ChartControl c;
        const ChartValueTable one = BuildChartValueTable({Column("Weight", {60, 70, 80})}, 3);
        LoadChartControl(c, one, BuildChartValueTable({Column("Age", {30, 40, 50})}, 3),
                         {"a", "b"});
        EXPECT_EQ(c.ChartType(), chart::kChartXY);
        EXPECT_EQ(c.AxisTitle(chart::ChartAxis::Horizontal), "Age");
        EXPECT_EQ(c.AxisTitle(chart::ChartAxis::Vertical), "Weight");
        // Two labels for three points: the second point has its label, and the third reads as
        // empty text.
        EXPECT_EQ(c.AxisLabel(chart::ChartAxis::Horizontal, 1), "b");
        EXPECT_EQ(c.AxisLabel(chart::ChartAxis::Horizontal, 2), "");
    }
}

TEST(ChartMaker, LayoutOnResize) {
    ChartMakerGeometry g;
    g.chart = QRect(135, 615, 8000, 6000);
    // Twips, by hand: h = 7125 - 615 - 4*135, w = 8895 - 2.8*135, g = 405.
    ChartMakerGeometry r = ChartMakerLayout(g, 8895, 7125, 1095, 1095, 1095, false);
    EXPECT_EQ(r.chart, QRect(135, 615, 8517, 5970));
    // The right margin is g and the gap between buttons is half of it: 8895 - 1095 - 405 = 7395,
    // then 7395 - 1095 - 202.5 = 6097.5, then another 1297.5 less gives 4800.
    EXPECT_EQ(r.closeLeft, 7395);
    EXPECT_EQ(r.helpLeft, 6098);  // 6097.5, halves to even
    EXPECT_EQ(r.insertLeft, 4800);
    // Too small for the control: its size stays, the buttons follow the right edge.
    r = ChartMakerLayout(g, 470, 1250, 1095, 1095, 1095, false);
    // The formulas would leave 92 by 95 twips for the control, so the old rectangle is kept whole.
    EXPECT_EQ(r.chart, g.chart);
    // 1500 is the button width 1095 plus the margin 405. The result, -1030, is not clamped at the
    // left edge.
    EXPECT_EQ(r.closeLeft, 470 - 1500);
    // Minimised: nothing moves.
    r = ChartMakerLayout(g, 100, 100, 1095, 1095, 1095, true);
    EXPECT_EQ(r.chart, g.chart);
    // The usual rule would give 100 - 1500 = -1400, so 0 shows that the button position was not
    // recomputed.
    EXPECT_EQ(r.closeLeft, 0);
}

// Runs the chart command without a user: selections come from a queue of scripted steps, and a
// hook on showing the window copies what it holds into the members below, which a test checks once
// the command has returned. Steps, and the insert flag if wanted, must be set before the command
// is launched.
class ChartMakerCommandTest : public report::testing::ReportWindowTest {
protected:
    void SetUp() override {
        ReportWindowTest::SetUp();
        worksheet::selectionScript().active = true;
        // The window is read only inside the hook, so that no test has to hold on to it after the
        // command ends.
        SetChartMakerShowHook([this](ChartMakerWindow& w) {
            ++shows;
            shown = w.ch->chart().PlaceableMetafileBytes();
            type = w.ch->chart().ChartType();
            points = w.ch->chart().PointCount();
            series = w.ch->chart().SeriesCount();
            markers = w.ch->chart().Setting(56);
            legend = w.ch->chart().Legend(0);
            xTitle = w.ch->chart().AxisTitle(chart::ChartAxis::Horizontal);
            label0 = w.ch->chart().AxisLabel(chart::ChartAxis::Horizontal, 0);
            firstY = w.ch->chart().Value(0, 0);
            // Uses the point count stored a few lines above, so that assignment has to come first.
            lastY = w.ch->chart().Value(0, points - 1);
            helpContext = w.property("HelpContextID").toInt();
            // Comes last, so the recorded values describe the chart as it was shown, before
            // anything is inserted.
            if (insert) w.Insert();
        });
        // Needed for the test that starts the command by its menu routine name; the other tests
        // call LaunchChartMaker directly.
        RegisterGraphToolRoutines();
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be removed before the fixture is destroyed.
        SetChartMakerShowHook({});
        korvane::testing::CloseAllWorkbooks();
        ReportWindowTest::TearDown();
    }
    platform::grid::Workbook& NewBook() {
        // EXPECT is used because the fatal ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(worksheet::worksheetHost().NewDocumentWindow(0));
        return worksheet::workbookTable().currentWorkbook()->book();
    }
    // Queues one column as the answer to the next prompt. The arguments run column, first row,
    // last row, while CellRange takes row before column; both rows are included.
    void Pick(int32_t column, int32_t row1, int32_t row2) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{row1, column, row2, column}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    // Queues a cancelled prompt. Steps are used up in the order queued, so a skipped X series or
    // label selection still needs its own step.
    void CancelPick() {
        worksheet::selectionScript().steps.push_back(
            {{}, worksheet::ScriptedSelection::Action::Cancel});
    }

    bool insert = false;
    int shows = 0;
    QByteArray shown;
    int32_t type = 0, points = 0, series = 0, markers = 0, helpContext = 0;
    double firstY = 0, lastY = 0;
    QString legend, xTitle, label0;
};

TEST_F(ChartMakerCommandTest, DrawsAChartFromWorksheetColumns) {
    platform::grid::Workbook& book = NewBook();
    book.setEntry(1, 1, QStringLiteral("Cases"));
    book.setEntry(1, 2, QStringLiteral("Month"));
    // Rows 2 to 13 give twelve points, 6 to 39, below the titles in row 1.
    for (int r = 2; r <= 13; ++r) {
        book.setNumber(r, 1, r * 3.0);
        book.setEntry(r, 2, QStringLiteral("M%1").arg(r - 1));
    }
    Pick(1, 1, 13);  // Y with its title
    CancelPick();    // no X series
    Pick(2, 1, 13);  // labels with their title row
    // The number passed here is expected back as the window's HelpContextID property.
    worksheet::CallMenuRoutine(QStringLiteral("LaunchChartMaker"), worksheet::MenuCall{151150, 0});
    ASSERT_EQ(shows, 1);
    EXPECT_EQ(type, chart::kChartBars);
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(points, 12);
    EXPECT_EQ(series, 1);
    EXPECT_EQ(lastY, 39);
    EXPECT_EQ(legend, "Cases");
    // Thirteen label cells were picked for twelve points, so "Month" is dropped as the title and
    // the first label is "M1".
    EXPECT_EQ(label0, "M1");
    EXPECT_EQ(helpContext, 151150);
    // Each prompt as given, followed by the panel's own column counts.
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[0].startsWith("Select Y SERIES data")) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[1].startsWith("Select X SERIES numerical data (cancel if none)"))
        << prompts[1].toStdString();
    EXPECT_TRUE(prompts[2].startsWith("Select X SERIES CATEGORY LABELS (cancel if none)"))
        << prompts[2].toStdString();
    // The drawing is a metafile with the bars in it.
    const auto picture = platform::metafile::WmfPicture::fromBytes(shown);
    ASSERT_TRUE(picture.isValid());
    size_t polygons = 0;
    for (const auto& p : picture.primitives())
        polygons += p.kind == platform::metafile::WmfPrimitive::Kind::Polygon;
    EXPECT_EQ(polygons, 13u);  // background and twelve bars
    // The command must leave the analysis data matrix empty again once the chart is done.
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
}

TEST_F(ChartMakerCommandTest, XSeriesGivesAnXYChartAndInsertReachesAReport) {
    platform::grid::Workbook& book = NewBook();
    book.setEntry(1, 1, QStringLiteral("Weight"));
    book.setEntry(1, 2, QStringLiteral("Age"));
    for (int r = 2; r <= 6; ++r) {
        book.setNumber(r, 1, 50.0 + r);
        book.setNumber(r, 2, 20.0 + r);
    }
    // The three steps answer the Y, X and label prompts in that order; each column is picked with
    // its title, leaving five points.
    Pick(1, 1, 6);
    Pick(2, 1, 6);
    CancelPick();
    // Makes the hook call Insert while the window is still open.
    insert = true;
    LaunchChartMaker(151150);
    ASSERT_EQ(shows, 1);
    EXPECT_EQ(type, chart::kChartXY);
    EXPECT_EQ(xTitle, "Age");
    ASSERT_EQ(report::reportTable().OpenReportCount, 1);
    EXPECT_NE(report::CurrentReportEditor(), nullptr);
    // Insert leaves the drawing in this file in the private temporary folder; it is read back to
    // check that it is a placeable metafile.
    QFile place(platform::runtime::PrivateTempDir() + QStringLiteral("~place.wmf"));
    ASSERT_TRUE(place.open(QIODevice::ReadOnly));
    EXPECT_TRUE(platform::metafile::WmfPicture::fromBytes(place.readAll()).placeable());
}

// Blank cells, first and in the middle, are points without a value: the lines leave them out
// and the value axis covers the values present only.
TEST_F(ChartMakerCommandTest, BlankCellsAreLeftOutOfTheChart) {
    platform::grid::Workbook& book = NewBook();
    book.setEntry(1, 1, QStringLiteral("A"));
    book.setEntry(1, 2, QStringLiteral("B"));
    // Zero can stand for a blank because no real value in either column is zero.
    const double a[] = {0, 3, 5, 0, 4}, b[] = {2, 6, 0, 1, 7};  // 0: blank
    for (int r = 0; r < 5; ++r) {
        if (a[r] != 0) book.setNumber(r + 2, 1, a[r]);
        if (b[r] != 0) book.setNumber(r + 2, 2, b[r]);
    }
    // Both columns go in as one range, giving two Y series from a single prompt; Pick covers only
    // one column.
    worksheet::selectionScript().steps.push_back(
        {{platform::grid::CellRange{1, 1, 6, 2}}, worksheet::ScriptedSelection::Action::Ok});
    CancelPick();
    CancelPick();
    LaunchChartMaker(151150);
    ASSERT_EQ(shows, 1);
    EXPECT_EQ(series, 2);
    EXPECT_EQ(points, 5);
    // The blank first cell keeps its place as a point, so the count stays five and the last value
    // is still 4.
    EXPECT_EQ(firstY, chart::kNoValue);
    EXPECT_EQ(lastY, 4);
    const auto picture = platform::metafile::WmfPicture::fromBytes(shown);
    ASSERT_TRUE(picture.isValid());
    // Text is collected in drawing order, so the comparison below also fixes the sequence: value
    // axis, category axis, then the legend entries A and B.
    QStringList values;
    for (const auto& p : picture.primitives())
        if (p.kind == platform::metafile::WmfPrimitive::Kind::Text) values << p.text;
    // The value axis covers the values present, 1 to 7 in steps of 1; the category axis
    // numbers the five points.
    EXPECT_EQ(values.join(u' '), QStringLiteral("1 2 3 4 5 6 7 1 2 3 4 5 A B"));
}

TEST_F(ChartMakerCommandTest, CancelOrTooFewPointsEndsQuietly) {
    platform::grid::Workbook& book = NewBook();
    book.setNumber(1, 1, 5);
    book.setNumber(2, 1, 6);
    CancelPick();
    LaunchChartMaker(151150);
    // A cancelled Y selection ends the command at once, without asking for X series or labels.
    EXPECT_EQ(shows, 0);
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 1u);
    // One point only: no chart, and no further selection is asked for.
    book.clearAll();
    book.setNumber(1, 1, 5);
    // The sheet was cleared and only row 1 refilled, so this two-row range holds a single value.
    Pick(1, 1, 2);
    LaunchChartMaker(151150);
    EXPECT_EQ(shows, 0);
    // The prompt list is not reset between the launches: two entries mean one prompt from each.
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 2u);
    EXPECT_TRUE(worksheet::analysisData().DataMatrix.empty());
}

}  // namespace
}  // namespace korvane::graphics

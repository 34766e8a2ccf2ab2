// population_pyramid_test.cpp: the Graphics menu's population pyramid end to end in the started
// program (bars, labels, scale and canvas read back from the graph it wrote), and the rules
// that keep each row's counts and label together.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/population_pyramid.h"

#include <QRadioButton>
#include <algorithm>

#include "platform/runtime/missing_value.h"
#include "tests/graphics/commands/plot_command_support.h"

namespace korvane::graphics {
namespace {

using testing::Drawn;
using testing::Kind;
using OptionPress = launch::ScriptedOptionsDialogService::Press;
using platform::runtime::MissingValue;
namespace wmf = platform::metafile::wmf;

class PopulationPyramidTest : public testing::PlotCommandTest {
protected:
    // The bars with their brushes, in drawing order, y up.
    static std::vector<WmfPrimitive> Bars() {
        QFile file(GraphMetafilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
        const int h = picture.bounds().height();
        std::vector<WmfPrimitive> bars;
        for (WmfPrimitive p : picture.primitives()) {
            if (p.kind != Kind::Polygon) continue;
            for (QPoint& q : p.points) q.setY(h - q.y());
            bars.push_back(p);
        }
        return bars;
    }
    void QueueFill(int option) {
        options->Queue(OptionPress::Ok,
                       [option](launch::OptForm& f) { f.Opt(option)->setChecked(true); });
    }
};

// Eight age groups up to 940, the female count of the third missing: that row goes with its
// label, so the later rows keep their own counts and labels. Typing 500 gives the largest
// count, 940.
TEST_F(PopulationPyramidTest, MaleAndFemaleRowsWithLabelsAndAGap) {
    const QStringList male = {"940", "800", "700", "600", "500", "400", "300", "200"};
    const QStringList female = {"900", "820", "", "640", "520", "430", "350", "260"};
    worksheet::WorksheetForm* book =
        Book({{"Age", {"0-9", "10-19", "20-29", "30-39", "40-49", "50-59", "60-69", "70-79"}},
              {"Male", male},
              {"Female", female}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("500"));
    QueueFill(4);
    Select(2, 2, 9);
    Select(3, 3, 9);
    Select(1, 1, 9);  // a heading and eight labels
    Run(book, book->H_Graphics, QStringLiteral("&Population Pyramid"));

    EXPECT_TRUE(messages->Shown().empty());
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(
        prompts[0].startsWith(QStringLiteral("Select NUMBERS in AGE GROUPS [MALE or TOTAL]")));
    EXPECT_TRUE(prompts[2].startsWith(QStringLiteral("Select group LABELS [cancel for none]")));
    ASSERT_EQ(inputs->Shown().size(), 2u);
    // The prompt says what an answer below the largest count, as 500 here, gives.
    EXPECT_EQ(inputs->Shown()[0].prompt,
              QStringLiteral("Scale maximum for group sizes\r\n\r\nA value below the largest "
                             "group size, or text that is not a number, gives 940."));
    EXPECT_EQ(inputs->Shown()[0].proposed, QStringLiteral("1000"));
    EXPECT_EQ(inputs->Shown()[1].proposed, QStringLiteral("Population pyramid from Book 1"));
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, QStringLiteral("Select shading for bars"));
    EXPECT_TRUE(report::reportTable().currentReport() != nullptr);

    const GraphState& g = Graph();
    EXPECT_EQ(g.AspectFactor, 1.0);
    EXPECT_EQ(g.CanvasHeight, 800);
    const int32_t n = 7, b = RoundPosition(600.0 / n), left = g.PlotLeft,
                  half = RoundPosition(g.PlotWidth / 2.0), centre = left + half;
    const std::vector<WmfPrimitive> bars = Bars();
    ASSERT_EQ(bars.size(), size_t(n));
    const double kept[7][2] = {{940, 900}, {800, 820}, {600, 640}, {500, 520},
                               {400, 430}, {300, 350}, {200, 260}};
    for (int32_t i = 1; i <= n; ++i) {
        SCOPED_TRACE(i);
        const int32_t top = (n - i + 1) * b + 100, foot = (n - i) * b + 100;
        const int32_t xl = RoundPosition(centre - kept[i - 1][0] / 940 * half);
        const int32_t xr = RoundPosition(kept[i - 1][1] / 940 * half + centre);
        const WmfPrimitive& bar = bars[size_t(i - 1)];
        EXPECT_EQ(bar.points,
                  (std::vector<QPoint>{{xl, foot}, {xl, top}, {xr, top}, {xr, foot}, {xl, foot}}));
        EXPECT_EQ(bar.brush.style, wmf::kBsSolid);
        EXPECT_EQ(bar.brush.color, WmfColor(0xE0E0E0u));
    }
    const std::vector<Drawn> all = Picture();
    EXPECT_EQ(FindText(all, QStringLiteral("20-29")), nullptr);
    const Drawn* fourth = FindText(all, QStringLiteral("30-39"));
    ASSERT_NE(fourth, nullptr);
    EXPECT_EQ(fourth->points[0].x(), left - 15);
    EXPECT_NE(FindText(all, QStringLiteral("male")), nullptr);
    EXPECT_NE(FindText(all, QStringLiteral("female")), nullptr);
    const Drawn* scale = FindText(all, QStringLiteral("Scale maximum = 940"));
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->points[0], QPoint(40, 60));
    EXPECT_TRUE(HasLine(all, {centre, 100}, {centre, n * b + 100}, WmfColor(0)));
}

// Totals only (the female column cancelled), 30 groups without labels, hatched: symmetric
// bars of half each total, a canvas twice as tall, no centre line, no "male" or "female".
TEST_F(PopulationPyramidTest, ThirtyTotalsGrowTheCanvasAndRestoreIt) {
    QStringList totals;
    for (int i = 1; i <= 30; ++i) totals << QString::number(i * 10);
    worksheet::WorksheetForm* book = Book({{"Total", totals}});
    ASSERT_NE(book, nullptr);
    QueueFill(1);
    Select(1, 1, 31);
    Select(1, 1, 31, testing::Action::Cancel);
    Select(1, 1, 31, testing::Action::Cancel);
    Run(book, book->H_Graphics, QStringLiteral("&Population Pyramid"));
    EXPECT_TRUE(messages->Shown().empty());
    const std::vector<WmfPrimitive> bars = Bars();
    ASSERT_EQ(bars.size(), 30u);
    // Plot height 1600 - 200; bars 1400 / 30 = 47 high.
    EXPECT_EQ(bars[0].points[1].y() - bars[0].points[0].y(), 47);
    EXPECT_EQ(bars[29].points[0].y(), 100);
    const WmfPrimitive& last = bars[29];
    const int32_t centre = Graph().PlotLeft + RoundPosition(Graph().PlotWidth / 2.0);
    EXPECT_EQ(last.points[2].x() - centre, centre - last.points[0].x());
    EXPECT_EQ(last.brush.style, wmf::kBsHatched);
    EXPECT_EQ(last.brush.hatch, wmf::kHsDiagCross);
    const std::vector<Drawn> all = Picture();
    EXPECT_EQ(FindText(all, QStringLiteral("male")), nullptr);
    EXPECT_EQ(Graph().CanvasHeight, 800);
    EXPECT_EQ(Graph().AspectFactor, 1.0);
    QFile file(GraphMetafilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::metafile::WmfPicture::fromBytes(file.readAll()).bounds().height(), 1600);
}

// A graph that cannot be opened: the kit's message, nothing sent, the canvas back to standard.
TEST_F(PopulationPyramidTest, AFailedGraphRestoresTheCanvas) {
    QStringList totals;
    for (int i = 1; i <= 30; ++i) totals << QString::number(i);
    worksheet::WorksheetForm* book = Book({{"Total", totals}});
    ASSERT_NE(book, nullptr);
    Select(1, 1, 31);
    SetGraphCanvasFactory([](const QString&, int, int) { return nullptr; });
    Run(book, book->H_Graphics, QStringLiteral("&Population Pyramid"));
    SetGraphCanvasFactory({});
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Error creating metafile."));
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);
    EXPECT_EQ(Graph().CanvasHeight, 800);
    EXPECT_EQ(Graph().AspectFactor, 1.0);
}

// Counts that share no row leave nothing to draw: no further question, no graph sent.
TEST_F(PopulationPyramidTest, NoCompleteRowDrawsNothing) {
    worksheet::WorksheetForm* book =
        Book({{"Male", {"120", "130", "", ""}}, {"Female", {"", "", "110", "140"}}});
    ASSERT_NE(book, nullptr);
    Select(1, 1, 5);
    Select(2, 2, 5);
    Run(book, book->H_Graphics, QStringLiteral("&Population Pyramid"));
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 3u);  // the labels are still asked
    EXPECT_TRUE(inputs->Shown().empty());
    EXPECT_TRUE(options->Shown().empty());
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);
    EXPECT_TRUE(messages->Shown().empty());
}

// A negative count would cross the centre line: the first one, male or female, is named by its
// row and column, and nothing more is asked or drawn.
TEST_F(PopulationPyramidTest, NegativeCountsAreRefusedNamingTheirCell) {
    struct Case {
        QStringList male, female;
        const char* message;
    };
    const Case cases[] = {
        {{"3", "-2", "4"},
         {"5", "6", "7"},
         "Row 3 of column \"Male\" holds -2: a population pyramid shows counts of 0 or more only."},
        {{"-1", "2", "4"},
         {},
         "Row 2 of column \"Male\" holds -1: a population pyramid shows "
         "counts of 0 or more only."},
        {{"1", "2", "4"},
         {"5", "6", "-0.5"},
         "Row 4 of column \"Female\" holds -0.5: a population pyramid shows counts of 0 or more "
         "only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::pair<QString, QStringList>> columns = {{"Male", c.male}};
        if (!c.female.isEmpty()) columns.push_back({"Female", c.female});
        worksheet::WorksheetForm* book = Book(columns);
        ASSERT_NE(book, nullptr);
        worksheet::selectionScript().steps.clear();
        Select(1, 1, 4);
        if (c.female.isEmpty())
            Select(2, 2, 4, testing::Action::Cancel);
        else
            Select(2, 2, 4);
        Run(book, book->H_Graphics, QStringLiteral("&Population Pyramid"));
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, c.message);
        EXPECT_EQ(messages->Shown()[0].caption, "Population Pyramid");
        EXPECT_TRUE(inputs->Shown().empty());
        EXPECT_EQ(report::reportTable().currentReport(), nullptr);
        messages->ClearShown();
    }
}

TEST(PyramidRules, IncompleteRowsGoWithTheirLabels) {
    PyramidRows rows;
    rows.left = {10, 20, MissingValue, 40, 50};
    rows.right = {11, MissingValue, 33, 44, 55};
    const PyramidGroups g = FormPyramidGroups(rows);
    EXPECT_EQ(g.left, (std::vector<double>{10, 40, 50}));
    EXPECT_EQ(g.right, (std::vector<double>{11, 44, 55}));
    rows.totals = true;
    const PyramidGroups t = FormPyramidGroups(rows);
    EXPECT_EQ(t.left, (std::vector<double>{5, 10, 20, 25}));
    EXPECT_EQ(t.right, t.left);

    const QString sixty(60, u'x');
    struct Case {
        QStringList cells;
        QStringList labels;
    };
    const std::vector<Case> cases = {
        // A heading, then one label per row: rows 2 and 3 are dropped with theirs.
        {{"Age", " a ", "b", "c", "", sixty}, {"a", "group 2", sixty.left(50)}},
        // As many cells as rows.
        {{"a", "b", "c", "d", "e"}, {"a", "d", "e"}},
        // Any other count labels nothing.
        {{"a", "b", "c"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PyramidLabels(c.cells, 5, g), c.labels);
}

}  // namespace
}  // namespace korvane::graphics

// roc_plot_test.cpp: the ROC command end to end in the started program, from the Graphics and
// the Nonparametric menus: prompts, the curve and optimum on the graph the program wrote, the
// cut-off calculator, and the report of areas and cut-offs that follows the graph.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_plot.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <random>

#include "graphics/graph_layout_rules.h"
#include "graphics/roc_cutoff_window.h"
#include "graphics/roc_statistics.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/graphics/commands/plot_command_support.h"

namespace korvane::graphics {
namespace {

using testing::Drawn;
using testing::Kind;
using OptionPress = launch::ScriptedOptionsDialogService::Press;

// Present x <- c(3.1, 4.5, 4.5, 6.0, 7.2), absent y <- c(2.0, 3.1, 4.0, 4.5, 5.5, 1.2).
const QStringList kPresent = {"3.1", "4.5", "4.5", "6.0", "7.2"};
const QStringList kAbsent = {"2.0", "3.1", "4.0", "4.5", "5.5", "1.2"};

QAction* FindAction(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions()) {
        if (a->objectName() == name) return a;
        if (a->menu())
            if (QAction* found = FindAction(a->menu(), name)) return found;
    }
    return nullptr;
}

class RocPlotTest : public testing::PlotCommandTest {
protected:
    // Presses OK on each cut-off calculator as it opens, keeping its caption.
    void AcceptCutoffWindows(int count) {
        if (count <= 0) return;
        korvane::testing::WhenModalShown([this, count](QWidget* w) {
            auto* form = qobject_cast<Cutfrm*>(w);
            ASSERT_NE(form, nullptr);
            cutoffCaptions << form->windowTitle();
            weightings << form->Label2->text();
            seenNegatives = CurrentRocCutoffSeries().negatives;
            seenPositives = CurrentRocCutoffSeries().positives;
            AcceptCutoffWindows(count - 1);
            form->Command1->click();
        });
    }
    void QueueRule(int option, const QString& weight = QString()) {
        options->Queue(OptionPress::Ok, [option, weight](launch::OptForm& f) {
            f.Opt(option)->setChecked(true);
            if (!weight.isEmpty()) f.Sel(0)->setEditText(weight);
        });
    }
    static bool HasCircle(const std::vector<Drawn>& all, QPoint centre, int radius) {
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Ellipse &&
                   d.points[0] == QPoint(centre.x() - radius, centre.y() + radius);
        });
    }
    // The vertices of the one polyline drawn in the colour, logical units, y up.
    static std::vector<QPoint> Polyline(const std::vector<Drawn>& all, WmfColor colour) {
        std::vector<QPoint> vertices;
        for (const Drawn& d : all)
            if (d.kind == Kind::Polyline && d.pen.color == colour) {
                EXPECT_TRUE(vertices.empty()) << "one polyline only";
                vertices = d.points;
            }
        return vertices;
    }
    QStringList cutoffCaptions, weightings;
    std::vector<double> seenNegatives, seenPositives;  // what the last calculator counts
};

TEST_F(RocPlotTest, OneSeriesDrawsCurveAndOptimumThenReportsAreasAndCutoff) {
    worksheet::WorksheetForm* book = Book({{"Marker", kPresent}, {"Control", kAbsent}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("1"));
    options->Queue(OptionPress::Ok);  // the preselected rule ">=" and weighting 1.0
    Select(1, 1, 6);
    Select(2, 2, 7);
    AcceptCutoffWindows(1);
    report::TemplateChecker check;
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));

    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_EQ(inputs->Shown().size(), 3u);
    EXPECT_EQ(inputs->Shown()[0].prompt, QStringLiteral("How many series to plot? (Max 9)"));
    EXPECT_EQ(inputs->Shown()[0].title, QStringLiteral("ROC Curve Analysis"));
    EXPECT_EQ(inputs->Shown()[1].prompt, QStringLiteral("Legend label for series 1"));
    EXPECT_EQ(inputs->Shown()[1].proposed, QStringLiteral("Marker(+ve), Control(-ve)"));
    EXPECT_EQ(inputs->Shown()[2].proposed, QStringLiteral("ROC plot from Book 1"));
    const std::vector<QString>& prompts = worksheet::selectionScript().prompts;
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_TRUE(
        prompts[0].startsWith(QStringLiteral("Select data for feature PRESENT for series 1")));
    EXPECT_TRUE(
        prompts[1].startsWith(QStringLiteral("Select data for feature ABSENT for series 1")));
    ASSERT_EQ(options->Shown().size(), 1u);
    const launch::OptFormShown& rule = options->Shown()[0];
    EXPECT_EQ(rule.caption, QStringLiteral("ROC Plot"));
    ASSERT_EQ(rule.items.size(), 5u);
    EXPECT_EQ(rule.items[0].caption, QStringLiteral("Calc optimum cutoff >= x"));
    EXPECT_TRUE(rule.items[0].value);
    EXPECT_EQ(rule.items[4].caption, QStringLiteral("No cutoff optimum"));
    ASSERT_EQ(rule.lists.size(), 1u);
    EXPECT_EQ(rule.lists[0].label, QStringLiteral("sensitivity:specificity weighting"));
    // 0.1 to 1.0 by 0.1, then 1.0 to 9.0 by 0.5.
    ASSERT_EQ(rule.lists[0].entries.size(), 27);
    EXPECT_EQ(rule.lists[0].entries[10], QStringLiteral("1.0"));
    EXPECT_EQ(rule.lists[0].entries.back(), QStringLiteral("9.0"));
    EXPECT_EQ(rule.lists[0].listIndex, 9);
    EXPECT_EQ(cutoffCaptions, QStringList{QStringLiteral("ROC Cut-Off Calculator")});
    // The calculator counts the series sorted, from 1.
    EXPECT_EQ(seenNegatives, (std::vector<double>{0, 1.2, 2.0, 3.1, 4.0, 4.5, 5.5}));
    EXPECT_EQ(seenPositives, (std::vector<double>{0, 3.1, 4.5, 4.5, 6.0, 7.2}));

    // The graph: chance diagonal, legend, curve from (1, 1), and the optimum at 4.5 (sensitivity
    // 0.8, specificity 4/6 as the calculator shows it, 0.666667).
    const GraphState& g = Graph();
    auto P = [&](double x, double y) {
        return QPoint(g.PlotLeft + RoundPosition(g.PlotWidth * x),
                      g.PlotBottom + RoundPosition(g.PlotHeight * y));
    };
    const std::vector<Drawn> all = Picture();
    EXPECT_TRUE(HasLine(all, P(0, 0), P(1, 1), WmfColor(g.SeriesStyles[10].Colour)));
    const WmfColor colour(g.SeriesStyles[0].Colour);
    // The curve of cut-offs 1.2, 2.0, 3.1, 4.0, 4.5, 5.5, 6.0, 7.2, each point marked; the line
    // runs through its corners, (5/6, 1) of cut-off 2.0 lying on the segment either side.
    const std::vector<QPoint> corners = {P(1, 1),         P(4.0 / 6, 1),   P(3.0 / 6, 0.8),
                                         P(2.0 / 6, 0.8), P(1.0 / 6, 0.4), P(0, 0.4),
                                         P(0, 0.2)};
    EXPECT_EQ(Polyline(all, colour), corners);
    for (const QPoint& q : corners) EXPECT_TRUE(HasCircle(all, q, 3)) << q.x() << ", " << q.y();
    EXPECT_TRUE(HasCircle(all, P(5.0 / 6, 1), 3));
    EXPECT_TRUE(HasCircle(all, P(1 - 0.666667, 0.8), 8));
    const int32_t top = g.PlotBottom + g.PlotHeight;
    const Drawn* legend = FindText(all, QStringLiteral("Marker(+ve), Control(-ve)"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(legend->points[0], QPoint(24, top - LegendRowStep() - 10));
    EXPECT_TRUE(HasCircle(all, QPoint(12, top - LegendRowStep() - 22), 3));
    EXPECT_NE(FindText(all, QStringLiteral("1-Specificity")), nullptr);

    // The report: R 4.2, pROC 1.18: auc 0.78333333, DeLong SE 0.14539219; the interval
    // 0.78333333 -/+ qnorm(0.975) x SE = 0.49836988 (the upper end held at 1);
    // binom.test(4, 5) 0.28358206 to 0.99494924, binom.test(4, 6) 0.22277810 to 0.95672813.
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Users' own templates name the specificity field "spec".
    EXPECT_TRUE(check.FilledNames().contains(QStringLiteral("spec")));
    const QString text = ReportText();
    EXPECT_EQ(text.count(QStringLiteral("\\pict")), 1);
    for (const char* figure :
         {"Area under ROC curve by trapezoidal rule = 0.783333", "(DeLong) = 0.783333",
          "Standard error = 0.145392", "95% confidence interval = 0.49837 to 1",
          "Optimum cut-off point selected = 4.5", "Test positive\\tab 4\\tab 2",
          "Test negative\\tab 1\\tab 4", "Sensitivity (95% CI) = 0.8 (0.283582 to 0.994949)",
          "Specificity (95% CI) = 0.666667 (0.222778 to 0.956728)"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(figure))) << figure;
    EXPECT_LT(text.indexOf(QStringLiteral("\\pict")),
              text.indexOf(QStringLiteral("Area under ROC curve")));
    EXPECT_EQ(report::reportTable().currentReport()->Out->property("HelpContextID").toInt(),
              151200);
}

// The rule proposed follows the order of the series' means, taken about one shift: beside
// 1e12 the absent mean of 1501 values 0.25 and then 1500 values 0.75 (0.49992 less the offset)
// lies below the present 0.5, where a running sum of the raw values (whose last place grows to
// 0.5) puts it at 0.562 and proposed "<=".
TEST_F(RocPlotTest, OffsetSeriesProposeTheRuleOfTheirMeansWithoutTheOffset) {
    QStringList absent;
    for (int i = 0; i < 3001; ++i)
        absent << (i < 1501 ? QStringLiteral("1000000000000.25")
                            : QStringLiteral("1000000000000.75"));
    worksheet::WorksheetForm* book =
        Book({{"Marker", {"1000000000000.5", "1000000000000.5"}}, {"Control", absent}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("1"));
    options->Queue(OptionPress::Cancel);
    Select(1, 1, 3);
    Select(2, 2, 3002);
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    ASSERT_EQ(options->Shown().size(), 1u);
    const launch::OptFormShown& rule = options->Shown()[0];
    ASSERT_EQ(rule.items.size(), 5u);
    EXPECT_TRUE(rule.items[0].value);  // >= x: present above absent
    EXPECT_FALSE(rule.items[2].value);
}

// Thousands of values put many curve points on one device point, and neighbouring points a
// unit apart. A marker is drawn on the curve's ends and wherever the curve steps further than
// its outline's pen width (2), and no two markers are further apart than that where the points
// between them are closer: the band the markers make is solid, as a marker on every point
// makes it. The line's vertices are points of the curve, and every point lies within half a
// unit of the line.
TEST_F(RocPlotTest, ManyValuesMarkTheCurveAsASolidBandAndLineThroughEveryPoint) {
    std::mt19937 random(93);
    std::normal_distribution<double> normal;
    QStringList present, absent;
    std::vector<double> x, y;
    for (int i = 0; i < 8000; ++i) {
        QStringList& column = i % 2 ? absent : present;
        std::vector<double>& values = i % 2 ? y : x;
        // Three decimals: a few ties between and within the groups.
        column << QString::number(normal(random) + (i % 2 ? 0 : 1), 'f', 3);
        values.push_back(column.back().toDouble());
    }
    // Forty absent values tied inside the range: the curve steps 27 units there.
    for (int i = 0; i < 40; ++i) {
        absent << QStringLiteral("1.0005");
        y.push_back(1.0005);
    }
    worksheet::WorksheetForm* book = Book({{"Marker", present}, {"Control", absent}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("1"));
    options->Queue(OptionPress::Ok);
    Select(1, 1, 4001);
    Select(2, 2, 4041);
    AcceptCutoffWindows(1);
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    EXPECT_TRUE(messages->Shown().empty());

    const GraphState& g = Graph();
    std::vector<QPoint> points;  // the curve's device points, each once
    for (const RocPoint& p : RocCurvePoints(SortRocSeries(x, y), kCutoffAtLeast)) {
        const QPoint q(g.PlotLeft + RoundPosition(g.PlotWidth * p.x),
                       g.PlotBottom + RoundPosition(g.PlotHeight * p.y));
        if (points.empty() || q != points.back()) points.push_back(q);
    }
    ASSERT_LT(points.size(), x.size() + y.size() - 4000);
    const WmfColor colour(g.SeriesStyles[0].Colour);
    const std::vector<Drawn> all = Picture();
    std::vector<QPoint> marked;
    // After the legend's marker and before the optimum's, the series' markers are the curve's.
    for (const Drawn& d : all) {
        if (d.kind != Kind::Ellipse || d.pen.color != colour || d.points.size() != 2) continue;
        const QPoint span = d.points[1] - d.points[0];
        if (span == QPoint(17, -17)) break;
        // A marker of radius 3 spans (x - 3, y + 3) to (x + 4, y - 4).
        if (span == QPoint(7, -7)) marked.push_back(d.points[0] + QPoint(3, -3));
    }
    // The legend's marker comes first.
    ASSERT_FALSE(marked.empty());
    EXPECT_EQ(marked.front(), QPoint(12, LegendMarkerY(1)));
    marked.erase(marked.begin());
    ASSERT_GE(marked.size(), 2u);
    EXPECT_EQ(marked.front(), points.front());
    EXPECT_EQ(marked.back(), points.back());
    auto squared = [](QPoint d) { return d.x() * d.x() + d.y() * d.y(); };
    // Each marker on a point of the curve, in its order; between two markers either nothing or
    // points no further than the pen width from the one marked before.
    size_t at = 0, far = 0;
    for (size_t m = 1; m < marked.size(); ++m) {
        const size_t before = at;
        while (at < points.size() && points[at] != marked[m]) ++at;
        ASSERT_LT(at, points.size()) << "marker " << m << " off the curve or out of order";
        if (at > before + 1) {
            EXPECT_LE(squared(marked[m] - marked[m - 1]), 4) << "marker " << m;
        } else if (squared(points[at] - points[before]) > 4) {
            ++far;
        }
    }
    EXPECT_GT(far, 0u);                               // the gap's steps are marked at both ends
    EXPECT_LT(marked.size() * 3, points.size() * 2);  // a unit apart, many add nothing

    const std::vector<QPoint> line = Polyline(all, colour);
    ASSERT_GE(line.size(), 2u);
    EXPECT_EQ(line.front(), points.front());
    EXPECT_EQ(line.back(), points.back());
    // Every point within half a unit of the segment of the line that passes it.
    size_t vertex = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (vertex + 1 < line.size() && points[i] == line[vertex + 1]) {
            ++vertex;
            continue;
        }
        ASSERT_LT(vertex + 1, line.size()) << "a vertex off the curve";
        if (points[i] == line[vertex]) continue;
        const QPoint d = line[vertex + 1] - line[vertex], e = points[i] - line[vertex];
        const double cross = double(d.x()) * e.y() - double(d.y()) * e.x();
        EXPECT_LE(cross * cross, squared(d) / 4.0) << "point " << i;
    }
    EXPECT_EQ(vertex + 1, line.size());
    EXPECT_LT(line.size(), points.size());
}

// From the Nonparametric menu, two series at 90 %: the first without an optimum prints "*" in
// its cut-off fields, the second (weighting 2.5 under ">=") has its optimum at 3.1.
TEST_F(RocPlotTest, MixedRulesFromTheNonparametricMenuReportEverySeries) {
    worksheet::WorksheetForm* book = Book({{"Marker", kPresent}, {"Control", kAbsent}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("2"));
    inputs->Queue(QStringLiteral("First {a}"));
    inputs->Queue(QStringLiteral("Second"));
    services::Settings().DefaultConfidence = 90;
    QueueRule(4);
    QueueRule(0, QStringLiteral("2.5"));
    for (int i = 0; i < 2; ++i) {
        Select(1, 1, 6);
        Select(2, 2, 7);
    }
    AcceptCutoffWindows(1);
    report::TemplateChecker check;
    QAction* item = FindAction(book->H_Analysis, QStringLiteral("M_nonparametric_12"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    book->Activate();
    item->trigger();
    korvane::testing::FlushEvents();

    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_EQ(options->Shown().size(), 2u);
    EXPECT_EQ(options->Shown()[0].caption, QStringLiteral("ROC Plot for First {a}"));
    EXPECT_EQ(cutoffCaptions, QStringList{QStringLiteral("ROC Cut-Off Calculator for Second")});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    const QString text = ReportText();
    // Both series share the figures of the area; binom.test(5, 5, conf.level = 0.9) 0.54928027
    // to 1 (one-sided 95 %), binom.test(2, 6, conf.level = 0.9) 0.06284989 to 0.72866163;
    // theta - qnorm(0.95) x SE = 0.54418446.
    for (const char* figure :
         {"First \\{a\\}", "90% confidence interval = 0.544184 to 1",
          "Optimum cut-off point selected = *",
          "Test positive\\tab*\\tab*",  // the writer drops the blank before "*"
          "Sensitivity (90% CI) = * (* to *)", "Optimum cut-off point selected = 3.1",
          "Test positive\\tab 5\\tab 4", "Test negative\\tab 0\\tab 2",
          "Sensitivity (90% CI) = 1 (0.54928 to 1 [95% one-sided CI])",
          "Specificity (90% CI) = 0.333333 (0.0628499 to 0.728662)"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(figure))) << figure;
    EXPECT_EQ(text.count(QStringLiteral("Area under ROC curve by trapezoidal rule = 0.783333")), 2);
}

// Cancels end the command: a legend label (no graph at all), the rule dialog (the open graph
// is closed unsent), and the report choice (the graph goes nowhere, nor does the report).
TEST_F(RocPlotTest, CancelsEndTheCommandWithoutAReport) {
    worksheet::WorksheetForm* book = Book({{"Marker", kPresent}, {"Control", kAbsent}});
    ASSERT_NE(book, nullptr);
    inputs->Queue(QStringLiteral("1"));
    inputs->Queue(QStringLiteral("~~Cancel"));
    Select(1, 1, 6);
    Select(2, 2, 7);
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    EXPECT_EQ(inputs->Shown().size(), 2u);  // no title asked
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);

    inputs->Queue(QStringLiteral("1"));
    options->Queue(OptionPress::Cancel);
    Select(1, 1, 6);
    Select(2, 2, 7);
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    EXPECT_FALSE(Graph().Open);
    EXPECT_EQ(report::reportTable().currentReport(), nullptr);

    // An open report makes the program ask; no answer cancels the choice. A weighting that is
    // not above 0 counts as 1.
    report::ReportForm* report = NewReport();
    ASSERT_NE(report, nullptr);
    const QString before = report->Out->RTFString();
    inputs->Queue(QStringLiteral("1"));
    QueueRule(0, QStringLiteral("-2"));
    Select(1, 1, 6);
    Select(2, 2, 7);
    AcceptCutoffWindows(1);
    const size_t asked = listChooser->shown.size();
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    EXPECT_EQ(listChooser->shown.size(), asked + 1);
    EXPECT_EQ(report->Out->RTFString(), before);
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(weightings,
              QStringList{QStringLiteral("For optimum, sensitivity:specificity weighting = 1:1")});
    // Counts that are no count are named in a message and asked again; Cancel then ends the
    // command before any selection.
    for (const char* count : {"0", "10", "many", "~~Cancel"})
        inputs->Queue(QString::fromLatin1(count));
    Run(book, book->H_Graphics, QStringLiteral("&ROC"));
    EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    EXPECT_EQ(worksheet::selectionScript().prompts.size(), 6u);
    ASSERT_EQ(messages->Shown().size(), 3u);
    for (const auto& m : messages->Shown())
        EXPECT_EQ(m.prompt, QStringLiteral("Please enter a whole number from 1 to 9."));
}

TEST(RocTemplate, FileIsWellFormed) {
    const QStringList problems =
        report::TemplateFileProblems(QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/roc.rtf"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

}  // namespace
}  // namespace korvane::graphics

// statistical_graphs_test.cpp: the Graphics menu's box and whisker, histogram, normal, scatter,
// error bar and ladder plots and their text graphs run end to end in the started program: a
// small workbook, preset selections, the menu item, the picture read back from the graph
// metafile or the text graph read back from the report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "graphics/axis_scaling.h"
#include "graphics/box_statistics.h"
#include "graphics/box_whisker_options.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_option_dialog.h"
#include "graphics/graph_state.h"
#include "graphics/histogram_bin_dialog.h"
#include "launch/option_form.h"
#include "platform/metafile/wmf_player.h"
#include "report/report_table.h"
#include "report/template_checker.h"
#include "tests/graphics/commands/plot_command_support.h"
#include "tests/support/started_program.h"
#include "worksheet/analysis_data.h"

namespace korvane::graphics {
namespace {

using Kind = WmfPrimitive::Kind;
using Action = worksheet::ScriptedSelection::Action;
using Press = ScriptedGraphDialogService::Press;

using testing::Drawn;

// Shared helpers for these tests: Run fires a menu item, Picture (from the base) reads back what
// was drawn, and HasLine, HasText and Of search that list. Coordinates are compared exactly as
// integers, so a test has to repeat the drawing's own rounding, step by step, to find its shape.
class StatisticalGraphTest : public testing::PlotCommandTest {
protected:
    // Finds the item by its exact text, mnemonic ampersands included, so "&Box && Whisker" has to
    // be spelled as in the menu. The name hides the base fixture's Run, which also takes the menu.
    // A failed ASSERT or FAIL here leaves only this helper; the calling test goes on to its next
    // line.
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
    // Matches a two-point line in either direction, since the drawing order of the ends does not
    // matter to the picture. Both ends must be equal to the unit; there is no tolerance.
    static bool HasLine(const std::vector<Drawn>& all, QPoint a, QPoint b) {
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Line && d.points.size() == 2 &&
                   ((d.points[0] == a && d.points[1] == b) ||
                    (d.points[0] == b && d.points[1] == a));
        });
    }
    // Compares the whole text of a drawn item, not a part of it, so a caption with a number
    // appended would not match.
    static bool HasText(const std::vector<Drawn>& all, const QString& text) {
        return std::any_of(all.begin(), all.end(),
                           [&](const Drawn& d) { return d.kind == Kind::Text && d.text == text; });
    }
    // The pointers refer to elements of the caller's vector, so that vector must be a named object
    // that outlives the result and is not changed meanwhile. Calling this on the temporary
    // returned by Picture() would leave the pointers dangling.
    static std::vector<const Drawn*> Of(const std::vector<Drawn>& all, Kind kind) {
        std::vector<const Drawn*> out;
        for (const Drawn& d : all)
            if (d.kind == kind) out.push_back(&d);
        return out;
    }
    // With no report open the result is an empty string, so a check that the text contains
    // something fails instead of dereferencing null.
    QString ReportText() const {
        report::ReportForm* report = report::reportTable().currentReport();
        return report ? report->Out->RTFString() : QString();
    }
};

// Ten sorted values whose quartiles fall between data points: at position 11 * 0.25 = 2.75 the
// lower one is 4.1 + 0.75 * (5.0 - 4.1) = 4.775. The upper fence is 13.2 + 1.5 * (13.2 - 4.775) =
// 25.8375, which only 30.2 exceeds; the lower fence is negative, so the smallest value 2.3 stays
// inside.
const QStringList kTenCells = {"2.3", "4.1", "5.0",  "5.5",  "7.2",
                               "8.8", "9.1", "12.6", "15.0", "30.2"};

TEST_F(StatisticalGraphTest, BoxAndWhiskerMarksTheValueBeyondTheUpperFence) {
    worksheet::WorksheetForm* book =
        Book({{"Ten", kTenCells}, {"Five", {"1", "2", "3", "4", "5"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
        static_cast<BoxWhiskerOptionsForm&>(d).fences->setChecked(true);
    });
    // The arguments are first column, last column and last row. Row 1 holds the names, so ten
    // values end at row 11; the shorter second column brings blank cells into the selection.
    Select(1, 2, 11);
    Run(book, QStringLiteral("&Box && Whisker"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));

    // Layout and mapping are read only after the command has run, because drawing the graph is
    // what sets them; values taken earlier would belong to another picture.
    const GraphState& g = Graph();
    const PlotMapping map = CurrentPlotMapping();
    const std::vector<Drawn> all = Picture();
    EXPECT_TRUE(HasText(
        all,
        QStringLiteral("min < fence -[ lower quartile - median - upper quartile ]- fence > max")));
    // R 4.x: quantile(x, c(.25, .5, .75), type = 6) = 4.775, 8, 13.2; upper fence 25.8375.
    const int32_t h = RoundPosition(
        (RoundPosition(g.PlotHeight / 2.0) - RoundPosition(0.25 * g.PlotHeight)) / 1.5);
    const int32_t cy = g.PlotBottom + RoundPosition(0.25 * g.PlotHeight);
    // The corners in drawing order, from the upper left down and round, with the first repeated to
    // close the outline. The comparison below is of the whole sequence, so the same rectangle
    // begun at another corner would not match.
    std::vector<QPoint> box = {{map.x(4.775), cy + h},
                               {map.x(4.775), cy - h},
                               {map.x(13.2), cy - h},
                               {map.x(13.2), cy + h},
                               {map.x(4.775), cy + h}};
    const auto polygons = Of(all, Kind::Polygon);
    EXPECT_TRUE(std::any_of(polygons.begin(), polygons.end(),
                            [&](const Drawn* d) { return d->points == box; }));
    // The upper whisker ends at the fence, square (no turn-back), and 30.2 gets a circle.
    EXPECT_TRUE(HasLine(all, {map.x(25.8375), cy}, {map.x(13.2), cy}));
    // The lower whisker ends at the smallest value, not at a fence, because 2.3 lies inside the
    // lower fence of 4.775 - 12.6375 = -7.8625.
    EXPECT_TRUE(HasLine(all, {map.x(2.3), cy}, {map.x(4.775), cy}));
    const auto circles = Of(all, Kind::Ellipse);
    // One circle for both columns together: "Five" has quartiles 1.5 and 4.5, hence fences at -3
    // and 9, and adds none.
    ASSERT_EQ(circles.size(), 1u);
    // An ellipse is recorded by two opposite corners of its bounding box, so their midpoint is the
    // centre of the marker.
    const QPoint c = (circles[0]->points[0] + circles[0]->points[1]) / 2;
    EXPECT_EQ(c, QPoint(map.x(30.2), cy));
}

// Follows the text graph from the options form through the template into the report. The data are
// chosen for round figures: the squared deviations from 5 sum to 36, and 36 / 9 = 4 gives the SD
// of 2.
TEST_F(StatisticalGraphTest, BoxAndWhiskerTextGraphFillsItsTemplateWithEscapedLines) {
    // Mean 5 and SD 2 (R: mean(x), sd(x)): the box 3 to 7 lies inside the range 1 to 9.
    worksheet::WorksheetForm* book =
        Book({{"Mid", {"4", "5", "5", "6", "5", "4", "6", "5", "1", "9"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
        auto& f = static_cast<BoxWhiskerOptionsForm&>(d);
        f.plot[1]->setChecked(true);
        // Braces open and close groups in RTF. The title carries a pair so that the check on the
        // report text can tell whether they were escaped; raw ones would be taken as markup and
        // vanish from the visible title.
        f.title->setText(QStringLiteral("Spread {of} ten"));
    });
    Select(1, 1, 11);
    // Set up before the command runs, then asked which templates were loaded and which names were
    // filled in during it.
    report::TemplateChecker check;
    Run(book, QStringLiteral("B&ox && Whisker (Text)"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("asciigr.rtf")});
    EXPECT_EQ(check.FilledNames(), (QStringList{QStringLiteral("ti"), QStringLiteral("gr")}));
    const QString rtf = ReportText();
    EXPECT_TRUE(rtf.contains(QStringLiteral("Spread \\{of\\} ten")));
    // \'b1 is the RTF hex escape for the plus-minus sign, so the check is on the encoded text and
    // not on the character itself.
    EXPECT_TRUE(rtf.contains(QStringLiteral("min -[ mean \\'b1 standard deviation ]- max")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Courier New")));
    // The row of the box: ">" at the smallest value, "[" ... "*" ... "]", "<" at the largest.
    const QRegularExpression row(QStringLiteral(">-*\\[\\.*\\*\\.*\\]-*<"));
    EXPECT_TRUE(rtf.contains(row)) << rtf.toStdString();
    // The text canvas belongs to the shared graph state and outlives the command, so it has to be
    // blank again once the graph is in the report.
    EXPECT_TRUE(Graph().TextCanvas.join(QString()).trimmed().isEmpty());
}

// Checks the scores through the scale's data range. The column has a blank cell and two tied
// pairs, so both the count used in the formula and the averaging of ranks show up in the figures.
TEST_F(StatisticalGraphTest, NormalPlotScalesToTheBlomScoresOfTheColumn) {
    worksheet::WorksheetForm* book =
        Book({{"Weight", {"3.1", "1.2", "4.5", "1.2", "", "2.8", "6.0", "3.1", "5.2"}}});
    ASSERT_NE(book, nullptr);
    options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                   [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
    inputs->Queue(QStringLiteral("Weights"));
    // Row 10 is the last of nine data rows. The blank among them is selected too but must not
    // count: the scores are for n = 8, with a divisor of 8.25.
    Select(1, 1, 10);
    Run(book, QStringLiteral("&Normal"));
    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, QStringLiteral("Select score method"));
    ASSERT_EQ(inputs->Shown().size(), 1u);
    EXPECT_EQ(inputs->Shown()[0].proposed, QStringLiteral("Normal plot from Book 1"));
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    // R 4.x: range(qnorm((rank(y) - 3/8) / (8 + 1/4))) for the eight numbers; the two 1.2
    // share rank 1.5.
    EXPECT_NEAR(Scale().YDataMin, -1.09680356209351348, 1e-9);
    EXPECT_NEAR(Scale().YDataMax, 1.43420015968637937, 1e-9);
    // The data lie along X and the scores along Y, so the X range starts at the smallest weight.
    EXPECT_EQ(Scale().XDataMin, 1.2);
    const std::vector<Drawn> all = Picture();
    EXPECT_TRUE(HasText(all, QStringLiteral("Normal scores (Blom)")));
    EXPECT_TRUE(HasText(all, QStringLiteral("Weights")));
}

TEST_F(StatisticalGraphTest, HistogramWithCurveSaysWhatLiesOutsideItsBins) {
    worksheet::WorksheetForm* book =
        Book({{"Age", {"0.2", "1", "1.2", "1.5", "2", "2.49", "2.5", "2.51", "3.7", "4.5", "9"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
        // Four bins of width 1 with the first centred on 1 have the edges 0.5, 1.5, 2.5, 3.5 and
        // 4.5. Each bin takes its upper edge: 1.5 falls in the first and 4.5 in the last. With
        // lower edges closed instead, the counts would be 2, 3, 2 and 1.
        auto& f = static_cast<HistogramBinForm&>(d);
        f.Bins->setText(QStringLiteral("4"));
        f.MidMin->setText(QStringLiteral("1"));
        f.MidInt->setText(QStringLiteral("1"));
    });
    messages->Queue(6);  // overlay the normal curve
    inputs->Queue(QStringLiteral("Ages"));
    inputs->Queue(QStringLiteral("Years"));
    Select(1, 1, 12);
    Run(book, QStringLiteral("&Histogram"));
    // The overlay question is the only message; what lies outside the bins is reported as text in
    // the picture, not in a message box.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, QStringLiteral("Overlay a normal curve?"));
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    EXPECT_FALSE(report::reportOutputState().ReportChoiceLocked);

    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    const std::vector<Drawn> all = Picture();
    EXPECT_TRUE(HasText(all, QStringLiteral("Outside the bins: 1 below, 1 above")));
    EXPECT_TRUE(HasText(all, QStringLiteral("Years")));
    // R: table(cut(x, seq(0.5, 4.5, 1))) = 3 3 1 2; 0.2 and 9 are in no bar.
    const std::vector<int32_t> counts = {3, 3, 1, 2};
    // Each bin has a quarter of the plot's width. A bar starts a tenth of that in and is nine
    // tenths wide, so it ends at the bin's right edge: for a plot 1000 wide, bar 1 runs from 275
    // to 500, measured from the left of the plot. Each product is rounded by itself, as the exact
    // comparison needs.
    const double w = g.PlotWidth / 4.0;
    for (int k = 0; k < 4; ++k) {
        const int32_t left = RoundPosition(w * k) + g.PlotLeft + RoundPosition(w * 0.1);
        // Heights are a share of the scale's upper end, which takes the count axis to start at
        // zero: with an end of 4, a count of 3 reaches three quarters of the plot's height.
        const int32_t top =
            RoundPosition(counts[size_t(k)] / s.YScaleEnd * g.PlotHeight + g.PlotBottom);
        const std::vector<QPoint> bar = {{left, top},
                                         {left, g.PlotBottom},
                                         {left + RoundPosition(w * 0.9), g.PlotBottom},
                                         {left + RoundPosition(w * 0.9), top},
                                         {left, top}};
        const auto polygons = Of(all, Kind::Polygon);
        EXPECT_TRUE(std::any_of(polygons.begin(), polygons.end(), [&](const Drawn* d) {
            return d->points == bar;
        })) << k;
    }
    // The curve runs from the left end of the plot to its right end.
    const auto lines = Of(all, Kind::Line);
    // Looks for a segment whose second point is on the right edge of the plot and strictly above
    // its bottom. The second condition keeps the X axis line itself from satisfying the check.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Drawn* d) {
        return d->points.size() == 2 && d->points[1].x() == g.PlotLeft + g.PlotWidth &&
               d->points[1].y() > g.PlotBottom;
    }));
}

TEST_F(StatisticalGraphTest, AutomaticBinsStartAtTheData) {
    // Values 36.1 to 77.2: the proposal reads the selected rows only (row 0 of the working
    // data is no value), so its first bin holds the smallest value and none lies outside.
    worksheet::WorksheetForm* book =
        Book({{"Weight",
               {"36.1", "41.5", "44.2", "48.9", "50.3", "52.7", "55.1", "58.4", "61", "63.8",
                "66.2", "70.5", "73.9", "77.2"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    // Filled in by reference while the dialog is open and checked after the run. If the form never
    // appeared, the zeros would remain and the checks on the two upper edges would fail.
    double low = 0, high = 0, lastHigh = 0;
    dialogs->Queue(Press::Ok, [&](GraphOptionDialog& d) {
        // Reads the proposed bins without changing them. A midpoint of 40, a width of 10 and 5
        // bins, for example, would give a first bin from 35 to 45 and a last upper edge of 40 + 4
        // * 10 + 5 = 85.
        auto& f = static_cast<HistogramBinForm&>(d);
        const int bins = f.Bins->text().toInt();
        const double mid = f.MidMin->text().toDouble(), width = f.MidInt->text().toDouble();
        low = mid - width / 2;
        high = mid + width / 2;
        lastHigh = mid + (bins - 1) * width + width / 2;
    });
    messages->Queue(7);  // no normal curve
    inputs->Queue(QStringLiteral("Weights"));
    inputs->Queue(QStringLiteral("kg"));
    Select(1, 1, 15);
    Run(book, QStringLiteral("&Histogram"));
    // Strict below and inclusive above, in keeping with bins that own their upper edge: a smallest
    // value equal to the lower edge would fall outside the first bin.
    EXPECT_LT(low, 36.1);
    EXPECT_GE(high, 36.1);
    EXPECT_GE(lastHigh, 77.2);
    for (const Drawn& d : Picture())
        EXPECT_FALSE(d.kind == Kind::Text && d.text.startsWith(QStringLiteral("Outside")))
            << d.text.toStdString();
}

// One queued form answer serves both columns. Bins centred on 1, 2 and 3 span 0.5 to 3.5, so all
// of A fits, while the 0 in B is the one value below. The second half repeats the command with a
// report already open.
TEST_F(StatisticalGraphTest, TextHistogramsOfTwoColumnsGoToOneReport) {
    worksheet::WorksheetForm* book =
        Book({{"A", {"1", "2", "2", "3"}}, {"B", {"0", "2", "3", "3"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
        auto& f = static_cast<HistogramBinForm&>(d);
        f.Bins->setText(QStringLiteral("3"));
        f.MidMin->setText(QStringLiteral("1"));
        f.MidInt->setText(QStringLiteral("1"));
    });
    Select(1, 2, 5);
    report::TemplateChecker check;
    Run(book, QStringLiteral("H&istogram (Text)"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(inputs->Shown().empty());
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Each column loads its template once, yet both graphs must be found in the single current
    // report.
    EXPECT_EQ(check.LoadedTemplates().size(), 2);
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString rtf = report->Out->RTFString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("Histogram for A")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Histogram for B")));
    EXPECT_TRUE(rtf.contains(QStringLiteral("Outside the bins: 1 below, 0 above")));
    EXPECT_FALSE(report::reportOutputState().ReportChoiceLocked);

    // With a report open the choice is asked; cancelling it ends the run, so the second
    // column neither asks again nor goes anywhere.
    dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
        auto& f = static_cast<HistogramBinForm&>(d);
        f.Bins->setText(QStringLiteral("3"));
        f.MidMin->setText(QStringLiteral("1"));
        f.MidInt->setText(QStringLiteral("1"));
    });
    // The chooser's record grows over the whole test, so the count is taken first and compared
    // afterwards: exactly one more question for two columns.
    const size_t asked = listChooser->shown.size();
    // The first run opened a report, so the workbook is made the active window again before its
    // menu is used.
    book->Activate();
    korvane::testing::FlushEvents();
    Select(1, 2, 5);
    Run(book, QStringLiteral("H&istogram (Text)"));
    EXPECT_EQ(listChooser->shown.size(), asked + 1);
    // Comparing the whole text shows that a cancelled run left nothing behind in the report, not
    // even a part of the first column's graph.
    EXPECT_EQ(report->Out->RTFString(), rtf);
    EXPECT_FALSE(report::reportOutputState().ReportChoiceLocked);
}

// The report picked in "Select report for output" receives the graph, whichever report was
// current before. The choice is made in the list dialog itself, as the user makes it: its
// closing gives the main window back its activation, which every document window inside
// hears, and the graph once followed that to Report 1.
TEST_F(StatisticalGraphTest, EachGraphGoesToTheReportTheUserPicks) {
    worksheet::WorksheetForm* book = Book({{"Height", {"1", "2", "3"}}, {"Age", {"2", "4", "5"}}});
    ASSERT_NE(book, nullptr);
    report::ReportForm* first = NewReport();
    ASSERT_NE(first, nullptr);
    // Takes the scripted chooser out so that the real list dialog opens; without this no window
    // would be closed and the activation events would not come into play.
    report::SetListChooser(nullptr);  // the list dialog, answered by its own Select button
    // As the dialog closes the window manager hands the main window its activation back,
    // which each document window inside it hears.
    QWidget* mainWindow = main;
    // Sends the events directly, so each has been handled before the next goes out. The search
    // covers descendants at every depth, which includes the document windows inside the main
    // window.
    auto reactivate = [mainWindow] {
        QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
        QApplication::sendEvent(mainWindow, &deactivate);
        QApplication::sendEvent(mainWindow, &activate);
        for (QWidget* w : mainWindow->findChildren<QWidget*>()) {
            QEvent change(QEvent::ActivationChange);
            QApplication::sendEvent(w, &change);
        }
    };
    // Has to be called before the command, because the modal dialog holds Run until it is
    // answered. Row and reactivate are captured by value since the callback runs after pick has
    // returned.
    auto pick = [reactivate](const QString& row) {
        korvane::testing::WhenModalShown(
            [row, reactivate](QWidget* w) {
                // The zero timer puts the reactivation off until control is back in the event
                // loop, so it arrives after the dialog's finished signal has been dealt with and
                // not in the middle of its closing.
                QObject::connect(qobject_cast<QDialog*>(w), &QDialog::finished, qApp,
                                 [reactivate] { QTimer::singleShot(0, qApp, reactivate); });
                auto* list = w->findChild<QListWidget*>();
                ASSERT_NE(list, nullptr);
                // An exact match is needed to single out one report: a looser search for "Report
                // 1" could also find a row such as "Report 10".
                const QList<QListWidgetItem*> found = list->findItems(row, Qt::MatchExactly);
                ASSERT_EQ(found.size(), 1);
                list->setCurrentItem(found.front());
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("&Select")) b->click();
            },
            30000, QStringLiteral("Select report for output"));
    };
    // A report that does not exist yields -1, which keeps it apart from an open report with no
    // pictures.
    auto pictures = [](report::ReportForm* r) {
        return r ? r->Out->RTFString().count(QStringLiteral("\\pict")) : -1;
    };
    struct Step {
        const char* choice;
        int first, second;  // pictures in Report 1 and Report 2 afterwards
    };
    // The counts accumulate. A new report takes the first picture (0, 1), Report 1 the next (1,
    // 1), and then Report 2 a second one (1, 2), so the choice moves away from and back to a
    // report used before.
    const Step steps[] = {{"New Report", 0, 1}, {"Report 1", 1, 1}, {"Report 2", 1, 2}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.choice);
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok);
        inputs->Queue(QStringLiteral("1"));
        Select(1, 1, 4);
        Select(2, 2, 4);
        pick(QString::fromLatin1(step.choice));
        book->book().setSelection(1, 1, 1, 1);  // a click on A1: nothing chosen beforehand
        book->Activate();
        korvane::testing::FlushEvents();
        Run(book, QStringLiteral("&Scatter"));
        // Looked up again in every step, because the second report does not exist until the first
        // step has created it.
        report::ReportForm* second = report::reportTable().form(1);
        EXPECT_EQ(pictures(first), step.first);
        EXPECT_EQ(pictures(second), step.second);
    }
}

// A series count that is not a whole number from 1 to 10 is met with a message saying so and
// the prompt again; the columns the user selected before the command answer its first
// question, so only the X axis is asked for.
TEST_F(StatisticalGraphTest, ScatterSaysWhatCountItNeedsAndKeepsTheUsersColumn) {
    worksheet::WorksheetForm* book = Book({{"Height", {"1", "2", "3"}}, {"Age", {"2", "4", "5"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok);
    // Three refusals of different kinds, not a number, below the range and above it, then a valid
    // count. That makes four prompts and three messages.
    for (const char* typed : {"abc", "0", "11", "2"}) inputs->Queue(QString::fromLatin1(typed));
    book->Activate();
    korvane::testing::FlushEvents();
    Run(book, QStringLiteral("&Scatter"));
    ASSERT_EQ(inputs->Shown().size(), 4u);
    for (const auto& shown : inputs->Shown()) {
        EXPECT_EQ(shown.prompt, QStringLiteral("How many XY series to plot on graph? (Max=10)"));
        // The proposal stays at 1 after a refusal; the rejected entry is not offered again.
        EXPECT_EQ(shown.proposed, QStringLiteral("1"));
    }
    // "2" was taken: its first Y prompt waited for a selection the script did not give.
    ASSERT_EQ(messages->Shown().size(), 3u);
    for (const auto& m : messages->Shown()) {
        EXPECT_EQ(m.prompt, QStringLiteral("Please enter a whole number from 1 to 10."));
        EXPECT_EQ(m.caption, QStringLiteral("Scatter Plot"));
    }

    // The user's own column (rows 1 to 4 of column 1) is the Y of the first series.
    worksheet::selectionScript().prompts.clear();
    book->book().setSelection(1, 1, 4, 1);
    // Only the X column is scripted. If the command asked for Y as well, the extra prompt would
    // show in the recorded list and break the equality.
    inputs->Queue(QStringLiteral("1"));
    Select(2, 2, 4);
    dialogs->Queue(Press::Ok);
    listChooser->answers = {QStringLiteral("New Report")};
    Run(book, QStringLiteral("&Scatter"));
    EXPECT_EQ(
        worksheet::selectionScript().prompts,
        (std::vector<QString>{QStringLiteral("Select data for X axis: SERIES 1 (1 column)")}));
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    EXPECT_TRUE(HasText(Picture(), QStringLiteral("Height")));
}

// Columns are picked in pairs, Y before X for each series, and the legend takes the names of the Y
// columns. The blank in "Age A" and the shorter second pair give the series different numbers of
// usable points.
TEST_F(StatisticalGraphTest, ScatterOfTwoSeriesDrawsItsLegend) {
    worksheet::WorksheetForm* book = Book({{"Height A", {"1", "2", "3"}},
                                           {"Age A", {"1", "", "3"}},
                                           {"Height B", {"3", "2"}},
                                           {"Age B", {"1", "4"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok);
    inputs->Queue(QStringLiteral("2"));
    Select(1, 1, 4);
    Select(2, 2, 4);
    Select(3, 3, 4);
    Select(4, 4, 4);
    Run(book, QStringLiteral("&Scatter"));
    EXPECT_TRUE(messages->Shown().empty());
    ASSERT_GE(inputs->Shown().size(), 1u);
    EXPECT_EQ(inputs->Shown()[0].prompt,
              QStringLiteral("How many XY series to plot on graph? (Max=10)"));
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    const std::vector<Drawn> all = Picture();
    // Legend rows are counted from 1. The position is checked with the text because the name of a
    // column could also be drawn elsewhere, as an axis title.
    for (int row : {1, 2}) {
        const QString title = row == 1 ? QStringLiteral("Height A") : QStringLiteral("Height B");
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Text && d.text == title &&
                   d.points[0] == QPoint(24, LegendTextY(row));
        })) << row;
    }

    // A count above ten is refused like one below one, with a message, and the prompt comes
    // back; Cancel there ends the command.
    inputs->Queue(QStringLiteral("11"));
    inputs->Queue(platform::dialogs::kCancelAnswer);
    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    const QString before = report->Out->RTFString();
    book->Activate();
    korvane::testing::FlushEvents();
    Run(book, QStringLiteral("&Scatter"));
    EXPECT_EQ(report->Out->RTFString(), before);
    EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    // The first run showed no messages, so this single one belongs to the refused count of 11.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QStringLiteral("Please enter a whole number from 1 to 10."));
}

TEST_F(StatisticalGraphTest, TextScatterMarksEachPointAndCountsRepeats) {
    // (1, 1) and (2, 2) once each, (3, 3) twice: two "*" marks and one "2".
    worksheet::WorksheetForm* book =
        Book({{"Weight", {"1", "2", "3", "3"}}, {"Dose", {"1", "2", "3", "3"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok);
    Select(1, 1, 5);
    Select(2, 2, 5);
    report::TemplateChecker check;
    Run(book, QStringLiteral("Sca&tter (Text)"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(inputs->Shown().empty());  // one series, never asked for
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.LoadedTemplates(), QStringList{QStringLiteral("asciigr.rtf")});
    const QString rtf = ReportText();
    const qsizetype from = rtf.indexOf(QStringLiteral("Scatter plot from"));
    ASSERT_GE(from, 0) << rtf.toStdString();
    // Counting starts at the graph's title because RTF markup uses \* itself, and such marks
    // earlier in the document would be counted as points.
    const QString graph = rtf.mid(from);
    EXPECT_EQ(graph.count(QLatin1Char('*')), 2) << graph.toStdString();
    // The repeated point stands at the top right, on the line of the scale's 3.
    EXPECT_TRUE(graph.contains(QRegularExpression(QStringLiteral("3\\.0\\+ {60}2"))))
        << graph.toStdString();
    EXPECT_TRUE(graph.contains(QStringLiteral("Weight")));
    EXPECT_TRUE(graph.contains(QStringLiteral("Dose")));
}

// The first half leaves out an upper limit, the second a left-hand value, so a gap is tried in
// both graphs. In each the incomplete row must vanish as a whole, not be drawn from the values it
// still has.
TEST_F(StatisticalGraphTest, ErrorBarsAndLadderSkipRowsWithAMissingValue) {
    worksheet::WorksheetForm* book = Book({{"Y", {"2", "3", "4"}},
                                           {"X", {"1", "2", "3"}},
                                           {"Up", {"3", "", "5"}},
                                           {"Low", {"1", "2", "3.5"}}});
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Ok);
    inputs->Queue(QStringLiteral("1"));
    // Selected in the order Y, X, upper, lower, one column at a time, as the command asks for
    // them.
    for (int c = 1; c <= 4; ++c) Select(c, c, 4);
    Run(book, QStringLiteral("&Error Bar"));
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    PlotMapping map = CurrentPlotMapping();
    std::vector<Drawn> all = Picture();
    // The two complete rows. Each must have a cap reaching 10 units to either side at both limits
    // and a stem between them: at X = 1 from 3 down to 1, at X = 3 from 5 down to 3.5.
    for (double x : {1.0, 3.0}) {
        const double up = x == 1 ? 3 : 5, low = x == 1 ? 1 : 3.5;
        EXPECT_TRUE(HasLine(all, {map.x(x) - 10, map.y(up)}, {map.x(x) + 10, map.y(up)})) << x;
        EXPECT_TRUE(HasLine(all, {map.x(x) - 10, map.y(low)}, {map.x(x) + 10, map.y(low)})) << x;
        EXPECT_TRUE(HasLine(all, {map.x(x), map.y(up)}, {map.x(x), map.y(low)})) << x;
    }
    // Row 2 has no upper value: no bar, cap or marker at X = 2 inside the plot.
    const int32_t bottom = Graph().PlotBottom;
    // Only shapes lying wholly above the bottom line count, which leaves out the axis and its tick
    // at 2. Of those, none may have a point within a cap's half-width of X = 2.
    EXPECT_FALSE(std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
        return d.kind != Kind::Text && !d.points.empty() &&
               std::all_of(d.points.begin(), d.points.end(),
                           [&](QPoint p) { return p.y() > bottom; }) &&
               std::any_of(d.points.begin(), d.points.end(),
                           [&](QPoint p) { return std::abs(p.x() - map.x(2)) <= 10; });
    }));

    worksheet::WorksheetForm* pairs =
        Book({{"Before", {"5", "6", "", "8"}}, {"After", {"4", "7", "6", "8"}}});
    ASSERT_NE(pairs, nullptr);
    dialogs->Queue(Press::Ok);
    Select(1, 2, 5);
    Run(pairs, QStringLiteral("&Ladder"));
    EXPECT_TRUE(messages->Shown().empty());
    const GraphState& g = Graph();
    const AxisScale& s = Scale();
    const double range = s.YScaleEnd - s.YScaleStart;
    // Where the value 0 would fall, even if that is off the plot; Y then adds a separately rounded
    // offset. With a bottom of 100, a height of 1000 and a scale from 4 to 8, y0 is -900 and Y(5)
    // is -900 + 1250 = 350, a quarter of the way up.
    const int32_t y0 = RoundPosition(g.PlotBottom - s.YScaleStart * g.PlotHeight / range);
    auto Y = [&](double v) { return y0 + RoundPosition(v * g.PlotHeight / range); };
    const int32_t xL = RoundPosition(g.PlotLeft + 0.25 * g.PlotWidth);
    const int32_t xR = RoundPosition(g.PlotLeft + 0.75 * g.PlotWidth);
    all = Picture();
    int rungs = 0;
    // Counts lines running from the left upright to the right one. The three exact checks show
    // that the right pairs are joined; this total shows that no further one is.
    for (const Drawn& d : all)
        if (d.kind == Kind::Line && d.points[0].x() == xL && d.points[1].x() == xR) ++rungs;
    EXPECT_TRUE(HasLine(all, {xL, Y(5)}, {xR, Y(4)}));
    EXPECT_TRUE(HasLine(all, {xL, Y(6)}, {xR, Y(7)}));
    EXPECT_TRUE(HasLine(all, {xL, Y(8)}, {xR, Y(8)}));
    EXPECT_EQ(rungs, 3);  // the row with a missing "Before" is not joined
}

}  // namespace
}  // namespace korvane::graphics

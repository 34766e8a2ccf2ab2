// control_chart_test.cpp: the Graphics menu's control chart end to end in the started program,
// and its pairing and limit rules.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

#include "graphics/axis_scaling.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/control_chart_rules.h"
#include "graphics/graph_layout_rules.h"
#include "graphics/graph_option_dialog.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "tests/graphics/commands/plot_command_support.h"

namespace korvane::graphics {
namespace {

using testing::Drawn;
using testing::Kind;
using Press = ScriptedGraphDialogService::Press;
using platform::runtime::MissingValue;

// Adapts an edit written for ChartOptionsForm to the callback that the scripted dialogs take for
// the general GraphOptionDialog. The edit is captured by value, so the returned callback keeps its
// own copy until the dialog runs it.
std::function<void(GraphOptionDialog&)> Edit(std::function<void(ChartOptionsForm&)> edit) {
    return [edit](GraphOptionDialog& d) {
        // A null result means that some other option dialog was opened. The assertion then leaves
        // only this callback: the edit is skipped and the test goes on, already marked as failed.
        auto* f = dynamic_cast<ChartOptionsForm*>(&d);
        ASSERT_NE(f, nullptr);
        edit(*f);
    };
}

// Helpers shared by the chart tests. The checks read positions from the global graph state and the
// current mapping, so they describe the chart drawn last and must run before the next one is
// drawn.
class ControlChartTest : public testing::PlotCommandTest {
protected:
    // Process values in row order; row 3 has no sample number, so it is no pair, but its 50
    // still widens the Y axis. The sample numbers are out of order in rows 1 and 2.
    worksheet::WorksheetForm* SampleBook() {
        // Nine rows, of which eight are complete pairs. Sample 2 stands above sample 1, so joining
        // the points in worksheet order would give a different line from joining them in sample
        // order.
        return Book(
            {{"Weight", {"10.2", "11.5", "50", "9.8", "12.1", "10.9", "11.3", "9.5", "10.7"}},
             {"Sample", {"2", "1", "", "3", "4", "5", "6", "7", "8"}}});
    }
    // The selections are given in the order of the command's prompts, the Y column first and then
    // X. The last argument is one more than the number of values: 10 for these nine rows.
    void RunChart(worksheet::WorksheetForm* book) {
        Select(1, 1, 10);
        Select(2, 2, 10);
        Run(book, book->H_Graphics, QStringLiteral("&Control"));
    }
    // The line across the plot at value v, and its label at the right.
    static void ExpectLine(const std::vector<Drawn>& all, double v, WmfColor colour,
                           const QString& label) {
        SCOPED_TRACE(label.toStdString());
        const GraphState& g = Graph();
        // The mapping rounds to whole units, so the expected line must come from the same mapping
        // as the drawn one, not from a position worked out separately.
        const int32_t y = CurrentPlotMapping().y(v);
        EXPECT_TRUE(testing::PlotCommandTest::HasLine(all, {g.PlotLeft, y},
                                                      {g.PlotLeft + g.PlotWidth, y}, colour));
        // The label is found by its exact text, which makes this a check of the number's format as
        // well. If it is missing, only this helper returns and the caller goes on to its next
        // line.
        const Drawn* text = testing::PlotCommandTest::FindText(all, label);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->points[0].x(), g.PlotLeft + g.PlotWidth + 7);
    }
    // Accepts any colour, which suits the checks that a line is absent. Positions are compared in
    // whole units, so two values that round to the same unit count as the same line.
    static bool HasLineAt(const std::vector<Drawn>& all, double v) {
        const GraphState& g = Graph();
        const int32_t y = CurrentPlotMapping().y(v);
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Line && d.points[0] == QPoint(g.PlotLeft, y) &&
                   d.points[1] == QPoint(g.PlotLeft + g.PlotWidth, y);
        });
    }
};

// Windows colour values keep red in the lowest byte, so 0x0000FF is red here and not blue.
const WmfColor kBlack(0), kRed(0x0000FF), kGreen(0x00FF00);

TEST_F(ControlChartTest, LinesFromTheCompletePairsJoinedInSampleOrder) {
    worksheet::WorksheetForm* book = SampleBook();
    ASSERT_NE(book, nullptr);
    ScopedScriptedGraphDialogs dialogs;
    // The answer is queued before the command runs, because the edit is carried out while the
    // dialog is open. It checks what the dialog proposes before it changes anything.
    dialogs->Queue(Press::Ok, Edit([](ChartOptionsForm& f) {
                       EXPECT_EQ(f.title->text(), QStringLiteral("Control chart from Book 1"));
                       // The proposed count is that of the complete pairs, 8, and not that of the
                       // nine selected rows.
                       EXPECT_EQ(f.klist->currentText(), QStringLiteral("8"));
                       EXPECT_EQ(f.ylabel->text(), QStringLiteral("Weight"));
                       for (QCheckBox* c : f.chk) c->setChecked(true);
                   }));
    RunChart(book);
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(worksheet::selectionScript().prompts,
              (std::vector<QString>{"Select data for Y (process) axis (1 column)",
                                    "Select data for X (sequence) axis (1 column)"}));
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    // Sample numbers 1 to 8 are far too small to be taken for day numbers, so the X axis stays
    // numeric.
    EXPECT_FALSE(Graph().Options.DateX);
    const AxisScale& s = Scale();
    EXPECT_GE(s.YScaleEnd, 50);  // the unpaired row still counts for the axis

    // The unpaired 50 must stay out of the statistics. The eight paired values sum to 86 and give
    // 86 / 8 = 10.75; with the 50 the mean would be 136 / 9 = 15.11.
    const std::vector<Drawn> all = Picture();
    // R 4.x: y <- c(10.2, 11.5, 9.8, 12.1, 10.9, 11.3, 9.5, 10.7); mean(y) 10.75,
    // sd(y) 0.884792146697258; labels to the report's 6 decimals.
    ExpectLine(all, 10.75, kBlack, QStringLiteral("10.75 (mean)"));
    ExpectLine(all, 10.75 + 0.884792146697258, kGreen, QStringLiteral("11.634792 (+1 SD)"));
    ExpectLine(all, 10.75 - 0.884792146697258, kGreen, QStringLiteral("9.865208 (-1 SD)"));
    // The colour tells the distance from the mean: green at one SD, black at two as for the mean
    // itself, and red at three.
    ExpectLine(all, 10.75 + 2 * 0.884792146697258, kBlack, QStringLiteral("12.519584 (+2 SD)"));
    ExpectLine(all, 10.75 - 3 * 0.884792146697258, kRed, QStringLiteral("8.095624 (-3 SD)"));
    // This heading belongs to a typed mean and SD or to typed limits. Here all lines come from the
    // data, so it must not appear.
    EXPECT_EQ(testing::PlotCommandTest::FindText(all, QStringLiteral("External:")), nullptr);
    // The points are joined in sample order: 1 (11.5) to 2 (10.2) to 3 (9.8).
    const PlotMapping m = CurrentPlotMapping();
    const WmfColor series(Graph().SeriesStyles[0].Colour);
    // The join may be drawn as separate segments, in either direction, or as one polyline; each
    // form is accepted.
    EXPECT_TRUE(HasLine(all, {m.x(2), m.y(10.2)}, {m.x(1), m.y(11.5)}, series) ||
                HasLine(all, {m.x(1), m.y(11.5)}, {m.x(2), m.y(10.2)}, series) ||
                std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
                    // A polyline has to start at sample 1 (11.5), although the worksheet's first
                    // row holds sample 2 (10.2).
                    return d.kind == Kind::Polyline && d.points.size() >= 3 &&
                           d.points[0] == QPoint(m.x(1), m.y(11.5)) &&
                           d.points[1] == QPoint(m.x(2), m.y(10.2)) &&
                           d.points[2] == QPoint(m.x(3), m.y(9.8));
                }));
}

// Values that are all equal have SD 0: every band lies on the mean, so one line with one label
// says so, in place of seven labels on one spot. 0.1 three times sums to 0.30000000000000004.
TEST_F(ControlChartTest, EqualValuesDrawOneLineSayingTheSdIsZero) {
    // 5 adds up exactly, while 0.1 has no exact binary form. Both must give the same single label,
    // so a rounding error in the sum may not pass for a spread.
    for (const char* value : {"5", "0.1"}) {
        SCOPED_TRACE(value);
        worksheet::WorksheetForm* book =
            Book({{"Weight", {value, value, value, value}}, {"Sample", {"1", "2", "3", "4"}}});
        ASSERT_NE(book, nullptr);
        ScopedScriptedGraphDialogs dialogs;
        // Every line is asked for, so missing bands can only come from the zero SD and not from an
        // unchecked box.
        dialogs->Queue(Press::Ok, Edit([](ChartOptionsForm& f) {
                           for (QCheckBox* c : f.chk) c->setChecked(true);
                       }));
        Select(1, 1, 5);
        Select(2, 2, 5);
        Run(book, book->H_Graphics, QStringLiteral("&Control"));
        EXPECT_TRUE(messages->Shown().empty());
        const std::vector<Drawn> all = Picture();
        ExpectLine(all, std::atof(value), kBlack, QString::fromLatin1(value) + " (mean, SD = 0)");
        int labels = 0, across = 0;
        const GraphState& g = Graph();
        for (const Drawn& d : all) {
            // Band labels such as "(+1 SD)" would match here too, so a total of one proves that
            // the mean's own label is the only one left.
            if (d.kind == Kind::Text && d.text.contains(QStringLiteral("SD"))) ++labels;
            // Counts horizontal lines over the full plot width, whatever their colour. The frame's
            // top and bottom sides have the same shape and are left out by their height.
            if (d.kind == Kind::Line && d.points[0].x() == g.PlotLeft &&
                d.points[1].x() == g.PlotLeft + g.PlotWidth && d.points[0].y() == d.points[1].y() &&
                d.points[0].y() != g.PlotBottom && d.points[0].y() != g.PlotBottom + g.PlotHeight)
                ++across;  // the frame's lines aside
        }
        EXPECT_EQ(labels, 1);
        EXPECT_EQ(across, 1);
    }
}

// One value has no SD: the chart still draws its mean, saying the bands cannot be drawn, with
// only the SD bands asked for as with every line.
TEST_F(ControlChartTest, OneValueDrawsItsMeanSayingTheSdIsUndefined) {
    // The second pass leaves the mean's box unchecked. The mean line is expected all the same,
    // since its label is what tells the user why no bands are drawn.
    for (bool meanToo : {true, false}) {
        SCOPED_TRACE(meanToo);
        worksheet::WorksheetForm* book = Book({{"Weight", {"7.25"}}, {"Sample", {"1"}}});
        ASSERT_NE(book, nullptr);
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok, Edit([meanToo](ChartOptionsForm& f) {
                           for (QCheckBox* c : f.chk) c->setChecked(true);
                           // Must follow the loop that checks every box, or the loop would check
                           // this one again.
                           if (!meanToo) f.chk[0]->setChecked(false);
                       }));
        Select(1, 1, 2);
        Select(2, 2, 2);
        Run(book, book->H_Graphics, QStringLiteral("&Control"));
        EXPECT_TRUE(messages->Shown().empty());
        const std::vector<Drawn> all = Picture();
        // The sample SD divides by n - 1, which is 0 for one value. The label therefore says
        // undefined, unlike the "SD = 0" of several equal values.
        ExpectLine(all, 7.25, kBlack, QStringLiteral("7.25 (mean, SD undefined)"));
        const GraphState& g = Graph();
        int labels = 0;
        for (const Drawn& d : all)
            if (d.kind == Kind::Text && d.text.contains(QStringLiteral("SD"))) ++labels;
        EXPECT_EQ(labels, 1);
        EXPECT_GT(g.PlotWidth, 0);
    }
}

// Values in quarters plus a common offset draw the mean and SD lines of the values without it,
// moved by the offset. R 4.x: y <- c(10.25, 11.5, 9.75, 12, 10.75, 11.25, 9.5, 10.75);
// mean(y) 10.71875, sd(y) 0.860206578179252; the labels sprintf("%.6f") and, for 1e9 (15
// digits in all), sprintf("%.5f") and for 1e12 sprintf("%.2f") of offset + mean(y) + k sd(y).
// (The positions of value 0 on such scales lie beyond int32_t.)
TEST_F(ControlChartTest, OffsetValuesDrawTheLinesOfTheValuesWithoutIt) {
    // Quarters are exact in binary, also after 1e12 is added, so the true SD does not change with
    // the offset. A method that sums raw squares near 1e24 would lose it, as a double holds only
    // about 16 digits.
    const double y[] = {10.25, 11.5, 9.75, 12, 10.75, 11.25, 9.5, 10.75};
    const double mean = 10.71875, sd = 0.860206578179252;
    struct Case {
        double offset;
        const char* labels[4];  // mean, +1 SD, -1 SD, -3 SD
    };
    // With the mean 10.71875, 1e6 leaves five decimals (7 + 5 digits) and 1e9 leaves two (10 + 2).
    // At 1e12 the whole part alone has 13 digits, so all of them stay, no decimals follow, and
    // ...010.71875 becomes ...011.
    const Case cases[] = {
        // 12 significant digits, the whole part never rounded away.
        {1e6,
         {"1000010.71875 (mean)", "1000011.57896 (+1 SD)", "1000009.85854 (-1 SD)",
          "1000008.13813 (-3 SD)"}},
        {1e9,
         {"1000000010.72 (mean)", "1000000011.58 (+1 SD)", "1000000009.86 (-1 SD)",
          "1000000008.14 (-3 SD)"}},
        {1e12,
         {"1000000000011 (mean)", "1000000000012 (+1 SD)", "1000000000010 (-1 SD)",
          "1000000000008 (-3 SD)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        QStringList values, samples;
        for (int i = 0; i < 8; ++i) {
            // Fixed notation with two decimals writes the quarters in full. QString's default of
            // six significant digits would turn 1000010.25 into 1.00001e+06 and lose the
            // differences between the values.
            values << QString::number(c.offset + y[i], 'f', 2);
            samples << QString::number(i + 1);
        }
        worksheet::WorksheetForm* book = Book({{"Weight", values}, {"Sample", samples}});
        ASSERT_NE(book, nullptr);
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok, Edit([](ChartOptionsForm& f) {
                           for (QCheckBox* cb : f.chk) cb->setChecked(true);
                       }));
        Select(1, 1, 9);
        Select(2, 2, 9);
        Run(book, book->H_Graphics, QStringLiteral("&Control"));
        EXPECT_TRUE(messages->Shown().empty());
        const std::vector<Drawn> all = Picture();
        // Adding the offset last keeps the expected positions independent of how the chart
        // computes its mean and SD from the large values.
        ExpectLine(all, c.offset + mean, kBlack, QString::fromLatin1(c.labels[0]));
        ExpectLine(all, c.offset + mean + sd, kGreen, QString::fromLatin1(c.labels[1]));
        ExpectLine(all, c.offset + mean - sd, kGreen, QString::fromLatin1(c.labels[2]));
        ExpectLine(all, c.offset + mean - 3 * sd, kRed, QString::fromLatin1(c.labels[3]));
    }
}

TEST_F(ControlChartTest, FirstKTypedMeanAndTypedLimits) {
    struct Case {
        const char* name;
        std::function<void(ChartOptionsForm&)> edit;
        std::vector<std::pair<double, QString>> lines;  // value and label drawn
        std::vector<double> absent;                     // values with no line
        QString corner;                                 // the text at the top right
    };
    // The first case takes pairs, not rows, so it passes over the 50 in row 3: (10.2 + 11.5 + 9.8
    // + 12.1 + 10.9) / 5 = 10.9. Its +3 SD line lies at 10.9 + 2.806243 = 13.706243.
    const Case cases[] = {
        // R 4.x: mean(y[1:5]) 10.9, sd(y[1:5]) 0.935414346693485.
        {"first five pairs in worksheet order",
         [](ChartOptionsForm& f) { f.klist->setEditText(QStringLiteral("5")); },
         {{10.9, "10.9 (mean)"}, {10.9 + 3 * 0.935414346693485, "13.706243 (+3 SD)"}},
         {10.75},
         "On first 5 points:"},
        // A k above the number of pairs takes them all.
        {"k beyond the pairs",
         [](ChartOptionsForm& f) { f.klist->setEditText(QStringLiteral("20")); },
         {{10.75, "10.75 (mean)"}},
         {},
         ""},
        {"typed mean and SD",
         [](ChartOptionsForm& f) {
             // The bands follow from the typed numbers alone: 50 - 5 = 45, 50 + 2 x 5 = 60 and 50
             // - 3 x 5 = 35. The data's own mean, 10.75, must not be drawn.
             f.usermeansd->setChecked(true);
             f.mean->setText(QStringLiteral("50"));
             f.sd->setText(QStringLiteral("5"));
         },
         {{50, "50 (mean)"}, {45, "45 (-1 SD)"}, {60, "60 (+2 SD)"}, {35, "35 (-3 SD)"}},
         {10.75},
         "External:"},
        // Typed out of order, the limits are put in order: 4, 8, 12, 15.
        {"typed limits",
         [](ChartOptionsForm& f) {
             // Only the warning pair is typed the wrong way round; the control limits 4 and 15 are
             // already in order.
             f.userlimits->setChecked(true);
             f.lwarn->setText(QStringLiteral("12"));
             f.uwarn->setText(QStringLiteral("8"));
             f.lcontrol->setText(QStringLiteral("4"));
             f.ucontrol->setText(QStringLiteral("15"));
         },
         {{4, "4 (ctrl)"}, {8, "8 (warn)"}, {12, "12 (warn)"}, {15, "15 (ctrl)"}},
         {10.75},
         "External:"},
    };
    worksheet::WorksheetForm* book = SampleBook();
    ASSERT_NE(book, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The graph options are global and outlive a pass, so both flags are cleared to keep one
        // case's choice from reaching the next.
        Graph().Options.Manual1 = Graph().Options.Manual2 = false;
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok, Edit([&](ChartOptionsForm& f) {
                           // Order matters: both typed modes are switched off and every line is
                           // switched on before the case's own edit, which then turns on just the
                           // mode it needs.
                           f.usermeansd->setChecked(false);
                           f.userlimits->setChecked(false);
                           for (QCheckBox* b : f.chk) b->setChecked(true);
                           c.edit(f);
                       }));
        RunChart(book);
        // An answer still waiting would mean that the dialog never opened and the edit never ran,
        // so the picture would say nothing about this case.
        ASSERT_EQ(dialogs->PendingAnswers(), 0u);
        const std::vector<Drawn> all = Picture();
        for (const auto& [v, label] : c.lines) {
            const Drawn* text = FindText(all, label);
            EXPECT_NE(text, nullptr) << label.toStdString();
            EXPECT_TRUE(HasLineAt(all, v)) << v;
        }
        // 10.75 is the mean of all eight pairs. A line there would show that the chosen count or
        // the typed values had been ignored.
        for (double v : c.absent) EXPECT_FALSE(HasLineAt(all, v)) << v;
        const GraphState& g = Graph();
        // Looks for text anchored level with the plot's top, at the same 7 units to the right as
        // the line labels. Y grows upwards, so the top is PlotBottom + PlotHeight.
        const Drawn* corner = nullptr;
        for (const Drawn& d : all)
            if (d.kind == Kind::Text &&
                d.points[0] == QPoint(g.PlotLeft + g.PlotWidth + 7, g.PlotBottom + g.PlotHeight))
                corner = &d;
        EXPECT_EQ(corner ? corner->text : QString(), c.corner);
        // Both cases with typed values have four lines and come here. The lowest typed limit, 4,
        // is below the smallest value, 9.5, so the axis has to reach down to it for the line to
        // lie inside the plot.
        if (c.corner == "External:" && c.lines.size() == 4) {
            EXPECT_LE(Scale().YScaleStart, 4);
        }
    }
}

TEST_F(ControlChartTest, DatedSamplesGetTurnedDateLabelsAndACancelSendsNothing) {
    QStringList days, values;
    for (int i = 0; i <= 30; ++i) {
        // Day numbers 36000 to 36030, all large enough for the command to propose a date axis by
        // itself.
        days << QString::number(36000 + i);
        // Runs through 20, 22, 24, 21, 23 and repeats, so the values vary and the SD is not zero.
        values << QString::number(20 + (i * 7) % 5);
    }
    worksheet::WorksheetForm* book = Book({{"Count", values}, {"Day", days}});
    ASSERT_NE(book, nullptr);
    {
        // The block ends this dialog script before the second one is set up for the cancelled run.
        ScopedScriptedGraphDialogs dialogs;
        // The edit only looks: the date option must already be chosen when the dialog opens, and
        // OK then accepts it unchanged.
        dialogs->Queue(Press::Ok,
                       Edit([](ChartOptionsForm& f) { EXPECT_TRUE(f.opt_xdate->isChecked()); }));
        Select(1, 1, 32);
        Select(2, 2, 32);
        Run(book, book->H_Graphics, QStringLiteral("&Control"));
    }
    EXPECT_TRUE(Graph().Options.DateX);
    const std::vector<Drawn> all = Picture();
    const Drawn* first = FindText(all, platform::runtime::FormatShortDate(36000));
    ASSERT_NE(first, nullptr);
    // The date labels are anchored 14 units below the plot's lower edge.
    EXPECT_EQ(first->points[0].y(), Graph().PlotBottom - 14);
    const Drawn* last = FindText(all, platform::runtime::FormatShortDate(36030));
    EXPECT_NE(last, nullptr);

    report::ReportForm* report = report::reportTable().currentReport();
    ASSERT_NE(report, nullptr);
    // Taken after the first chart has reached the report, so that the comparison below shows
    // whether the cancelled run added anything.
    const QString before = report->Out->RTFString();
    ScopedScriptedGraphDialogs dialogs;
    dialogs->Queue(Press::Cancel);
    Select(1, 1, 32);
    Select(2, 2, 32);
    Run(book, book->H_Graphics, QStringLiteral("&Control"));
    EXPECT_EQ(report->Out->RTFString(), before);
    // Leaving through Cancel must also leave the screen pointer at 0.
    EXPECT_EQ(platform::dialogs::ScreenPointer(), 0);
}

// An X of 1000 rows for a Y of 2 is of the wrong length: said so, without a word about text
// that is not there; the command then waits for another X, which Cancel ends.
TEST_F(ControlChartTest, AnXOfAnotherLengthIsRefusedForItsLength) {
    QStringList thousand;
    for (int i = 1; i <= 1000; ++i) thousand << QString::number(i);
    worksheet::WorksheetForm* book = Book({{"Weight", {"10.2", "11.5"}}, {"Sample", thousand}});
    ASSERT_NE(book, nullptr);
    // No answer is queued, because the refusal comes before the options dialog would open.
    ScopedScriptedGraphDialogs dialogs;
    Select(1, 1, 3);
    Select(2, 2, 1001);
    // Added after the two selections, so it answers the third prompt, the repeated request for X.
    worksheet::selectionScript().steps.push_back(
        {{}, worksheet::ScriptedSelection::Action::Cancel});
    Run(book, book->H_Graphics, QStringLiteral("&Control"));
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "Error: all columns selected must be 2 rows long.");
    // An empty script proves that the command did ask again and used up the Cancel.
    EXPECT_TRUE(worksheet::selectionScript().steps.empty());
    EXPECT_EQ(dialogs->PendingAnswers(), 0u);
}

TEST(ControlChartRules, PairsDateGuessLimitOrderAndK) {
    const double M = MissingValue;
    // Index 0 is a filler and the data start at 1. Row 2 lacks its Y and row 3 its X, so rows 1
    // and 4 remain, moved up to indexes 1 and 2 with the filler kept.
    const ControlChartPairs p = PackCompletePairs({0, 1, M, 3, 4}, {0, 10, 20, M, 40}, 4);
    EXPECT_EQ(p.y, (std::vector<double>{0, 1, 4}));
    EXPECT_EQ(p.x, (std::vector<double>{0, 10, 40}));

    struct DateCase {
        std::vector<double> x;
        bool dates;
    };
    // 20000 still counts as a date and 19999 does not, and one value that is too small is enough
    // to refuse. The filler 0 at index 0 takes no part, and without any pairs the answer is no.
    for (const DateCase& c : {DateCase{{0, 20000, 36000}, true}, DateCase{{0, 36000, 19999}, false},
                              DateCase{{0}, false}}) {
        ControlChartPairs q;
        q.x = c.x;
        q.y.assign(c.x.size(), 1);
        EXPECT_EQ(GuessDateAxis(q), c.dates) << c.x.size();
    }

    struct LimitCase {
        double lw, uw, lc, uc;
        double elw, euw, elc, euc;
    };
    // Each case is copied because the limits are reordered in place. The warning and the control
    // pair are sorted separately: 12, 8 becomes 8, 12 while 4, 15 stays as it is.
    for (LimitCase c : {LimitCase{12, 8, 4, 15, 8, 12, 4, 15},
                        LimitCase{8, 12, 15, 4, 8, 12, 4, 15}, LimitCase{2, 3, 5, 1, 2, 3, 1, 5}}) {
        OrderControlLimits(c.lw, c.uw, c.lc, c.uc);
        EXPECT_EQ((std::vector<double>{c.lc, c.lw, c.uw, c.uc}),
                  (std::vector<double>{c.elc, c.elw, c.euw, c.euc}));
    }
    // The requested count is cut to the number of pairs there are: 10 of 25 stays 10, and 30 of 25
    // becomes 25.
    EXPECT_EQ(LeadingPairCount(10, 25), 10);
    EXPECT_EQ(LeadingPairCount(30, 25), 25);

    // Labels 10 units high over points 12 apart fit; 15 high, they shrink until they fit.
    const std::vector<int32_t> xs = {0, 100, 112, 124};
    // The callback gives a label's height at a factor. Index 0 is again a filler, and the
    // narrowest gap is 112 - 100 = 12, so a height of 10 needs no shrinking.
    EXPECT_EQ(DateLabelFactor(xs, [](double f, size_t) { return 10 * f; }), 1.0);
    // Each step multiplies the factor by 0.9: 15 goes to 13.5, 12.15 and then 10.935, the first
    // height under 12, after three steps.
    EXPECT_DOUBLE_EQ(DateLabelFactor(xs, [](double f, size_t) { return 15 * f; }), 0.9 * 0.9 * 0.9);
    // Shrinking has a limit. After 17 steps the factor is about 0.167 and the label still about
    // 167 units high, far over the gap, yet the factor goes no lower.
    EXPECT_DOUBLE_EQ(DateLabelFactor(xs, [](double f, size_t) { return 1000 * f; }),
                     std::pow(0.9, 17));
}

}  // namespace
}  // namespace korvane::graphics

// forest_command_test.cpp: the Graphics menu's forest command end to end in the started
// program, and the analysis plots run from a caller into a report and a result box.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLineEdit>
#include <QRadioButton>

#include "graphics/axis_scaling.h"
#include "graphics/effect_size_forest_plot.h"
#include "graphics/forest_plot.h"
#include "graphics/funnel_plot.h"
#include "graphics/graph_option_dialog.h"
#include "graphics/labbe_plot.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/strata_forest_plot.h"
#include "numeric/proportion_intervals.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/missing_value.h"
#include "report/report_output.h"
#include "report/result_box.h"
#include "tests/graphics/commands/plot_command_support.h"
#include "tests/support/test_values.h"

namespace korvane::graphics {
namespace {

using testing::Drawn;
using testing::Kind;
using OptionPress = launch::ScriptedOptionsDialogService::Press;
using korvane::testing::M;

// Plays the user's part in the forest command. Answers for column selections, input boxes, the
// options dialog and messages are queued before the run, and the tests then examine the prompts
// shown, the report text and the items of the drawn picture. An answer left in a queue would be
// taken by a later run, so a test queues what its own run will reach.
class ForestCommandTest : public testing::PlotCommandTest {
protected:
    // Row 3 has no estimate: the mend keeps the later rows' limits, weights, indicators and
    // labels with their own estimates. Row 4's limits are the wrong way round.
    worksheet::WorksheetForm* TrialBook(const QStringList& pooling = {"0", "0", "0.4", "-1.4"}) {
        // Row 1 holds the headings, so the first data value stands in sheet row 2 and the last in
        // row 5. With the default indicators 0.4 rounds to 0 and -1.4 to -1, which makes "Overall"
        // the pooled row and leaves "Jones 1995" an ordinary one.
        return Book({{"Trial", {"Smith 1990", "", "Jones 1995", "Overall"}},
                     {"OR", {"0.8", "", "1.6", "1.2"}},
                     {"Lower", {"0.5", "0.7", "3.2", "0.9"}},
                     {"Upper", {"1.3", "2.0", "0.9", "1.6"}},
                     {"Weight", {"30", "", "20", "5"}},
                     {"Pool", pooling}});
    }
    // Estimates, limits, weights, indicators, then labels, each a column with its title cell.
    static void SelectAll(int32_t labelLastRow = 5) {
        // The queue order must be the order in which the command prompts, not the order of the
        // columns on the sheet: the labels stand in column 1 but are asked for last.
        for (int32_t c : {2, 3, 4, 5, 6}) Select(c, c, 5);
        Select(1, 1, labelLastRow);
    }
    // Goes through the menu entry rather than a plot function, so the menu handler's restoring of
    // the canvas is part of what is run.
    static void RunForest(worksheet::WorksheetForm* book) {
        Run(book, book->H_Graphics, QStringLiteral("&Forest (Meta-Analysis)"));
    }
    // Keeps the order of drawing and whole strings. A later contains() on the list therefore
    // matches a complete text item, not a part of one.
    static QStringList Texts(const std::vector<Drawn>& all) {
        QStringList out;
        for (const Drawn& d : all)
            if (d.kind == Kind::Text) out << d.text;
        return out;
    }
};

TEST_F(ForestCommandTest, RowsStayTogetherAndThePlotIsSent) {
    worksheet::WorksheetForm* book = TrialBook();
    ASSERT_NE(book, nullptr);
    SelectAll();
    // The two input answers are taken in turn, the title first and the axis label second. Both
    // differ from the proposed texts, so finding them in the picture shows that the typed answer
    // was used.
    inputs->Queue(QStringLiteral("Trials"));
    inputs->Queue(QStringLiteral("odds ratio (95% CI)"));
    // Option 0 is the log axis: the same choice leads to the log axis refusal when an estimate is
    // negative.
    options->Queue(OptionPress::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
    RunForest(book);
    // No message is expected here. Neither the missing estimate nor the reversed limits may raise
    // one, and the wording of an unexpected message goes into the failure output.
    for (const auto& m : messages->Shown()) ADD_FAILURE() << m.prompt.toStdString();
    // The whole list is compared, so an added, dropped or reordered prompt fails here. SelectAll
    // depends on this same order.
    EXPECT_EQ(worksheet::selectionScript().prompts,
              (std::vector<QString>{"Select SUMMARY STATISTIC (e.g. odds ratio) (1 column)",
                                    "Select LOWER confidence limit (1 column)",
                                    "Select UPPER confidence limit (1 column)",
                                    "Select GROUP SIZE/WEIGHT (cancel for none) (1 column)",
                                    "Select POOLING INDICATOR (cancel for none) (1 column)",
                                    "Select stratum LABELS [cancel for default] (1 column)"}));
    // Asserted rather than expected because the next lines index both entries.
    ASSERT_EQ(inputs->Shown().size(), 2u);
    EXPECT_EQ(inputs->Shown()[0].prompt, "Forest plot title");
    EXPECT_EQ(inputs->Shown()[0].proposed, "Forest (meta-analysis) plot from Book 1");
    EXPECT_EQ(inputs->Shown()[1].prompt, "Horizontal axis label");
    EXPECT_EQ(inputs->Shown()[1].proposed, "odds ratio (95% confidence interval)");
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Select axis scale type");
    // \pict is the RTF control word that starts a picture, so its presence shows that the plot
    // reached the report.
    EXPECT_TRUE(ReportText().contains(QStringLiteral("\\pict")));
    EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);  // the menu handler restored the canvas

    // Entries must match in full: "0.5" and "5" have to be text items of their own and are not
    // satisfied by "0.80 (0.50, 1.30)".
    const QStringList texts = Texts(Picture());
    // The heading "Trial" is skipped; the row without an estimate is not drawn, and the next
    // rows keep their own limits (3.2 and 0.9 swapped) and labels.
    for (const char* t :
         {"Trials", "Smith 1990", "0.80 (0.50, 1.30)", "Jones 1995", "1.60 (0.90, 3.20)", "Overall",
          "1.20 (0.90, 1.60)", "odds ratio (95% CI)", "0.5", "5"})
        EXPECT_TRUE(texts.contains(t)) << t;
    // Both texts would come from sheet row 3: its default label, since its label cell is blank,
    // and its limits 0.7 and 2.0 printed beside a value that is not an estimate.
    EXPECT_FALSE(texts.contains("stratum 2"));
    EXPECT_FALSE(texts.contains("0.70 (0.70, 2.00)"));
}

// A blank limit is read as missing in whichever row it stands, the first data row and the
// last as well as one between: the column keeps its rows beside the estimates.
TEST_F(ForestCommandTest, ABlankLimitIsMissingInEveryRow) {
    // These are indexes into the data, so the blank falls in sheet rows 2, 3 and 5.
    for (int32_t blank : {0, 1, 3}) {
        SCOPED_TRACE(blank);
        // The four limits differ, so a shifted column shows up in the text. With the blank at
        // index 1, a column that closed the gap would print B with 0.90 instead of *.
        QStringList lower = {"0.5", "0.7", "0.9", "1.1"};
        lower[blank] = QString();
        worksheet::WorksheetForm* book = Book({{"Trial", {"A", "B", "C", "D"}},
                                               {"OR", {"0.8", "1.2", "1.6", "1.9"}},
                                               {"Lower", lower},
                                               {"Upper", {"1.3", "2.0", "3.2", "3.5"}},
                                               {"Weight", {"30", "20", "10", "5"}},
                                               {"Pool", {"0", "0", "0", "0"}}});
        ASSERT_NE(book, nullptr);
        SelectAll();
        inputs->Queue(QStringLiteral("Trials"));
        inputs->Queue(QStringLiteral("odds ratio"));
        options->Queue(OptionPress::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
        // The list of shown messages grows over the passes, so each pass looks only at those added
        // after this point.
        const size_t before = messages->Shown().size();
        RunForest(book);
        for (size_t m = before; m < messages->Shown().size(); ++m)
            ADD_FAILURE() << messages->Shown()[m].prompt.toStdString();
        const QStringList texts = Texts(Picture());
        // A missing lower limit is printed as *, and the row is still drawn with its estimate and
        // upper limit. Each pass expects one entry from the second list and three from this one.
        const char* kept[] = {"0.80 (0.50, 1.30)", "1.20 (0.70, 2.00)", "1.60 (0.90, 3.20)",
                              "1.90 (1.10, 3.50)"};
        const char* missing[] = {"0.80 (*, 1.30)", "1.20 (*, 2.00)", "1.60 (*, 3.20)",
                                 "1.90 (*, 3.50)"};
        for (int32_t r = 0; r < 4; ++r)
            EXPECT_TRUE(texts.contains(QString::fromLatin1(r == blank ? missing[r] : kept[r])))
                << r << ": " << texts.join(u'|').toStdString();
    }
}

TEST_F(ForestCommandTest, PoolingIndicatorsRoundOrAreRefused) {
    // The blank indicator in each case belongs to the row without an estimate, so it is neither
    // refused nor counted as a diamond.
    struct Case {
        QStringList pooling;
        bool drawn;
        int diamonds;  // subgroup and pooled rows
    };
    // 0.6 and -1.4 round to 1 and -1, 0.5 to the even 0; 2 is refused.
    const Case cases[] = {{{"0", "", "0.6", "-1.4"}, true, 2},
                          {{"0.5", "", "0", "0"}, true, 0},
                          {{"0", "", "2", "0"}, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pooling.join(u' ').toStdString());
        worksheet::WorksheetForm* book = TrialBook(c.pooling);
        ASSERT_NE(book, nullptr);
        // Removes the picture of the previous case. Otherwise the refused case would find an old
        // file and the check that nothing was drawn would mean nothing.
        QFile::remove(GraphMetafilePath());
        SelectAll();
        // The refusal comes before the axis dialog, so an answer queued for that case would stay
        // unused.
        if (c.drawn)
            options->Queue(OptionPress::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
        RunForest(book);
        if (!c.drawn) {
            ASSERT_EQ(messages->Shown().size(), 1u);
            EXPECT_EQ(messages->Shown()[0].prompt,
                      "Pooling indicator must be 0 (not pooled), 1 (subgroup) or -1 (pooled) "
                      "only.");
            EXPECT_EQ(messages->Shown()[0].style, 48 + 16384);
            EXPECT_EQ(messages->Shown()[0].caption, "Forest Plot");
            EXPECT_FALSE(QFile::exists(GraphMetafilePath()));
            continue;
        }
        int diamonds = 0;
        // A diamond is recognised by its outline: five points with the first and third at the same
        // height, as the left and right corners are. In a box drawn corner by corner those two
        // points are diagonal and differ in height.
        for (const Drawn& d : Picture())
            if (d.kind == Kind::Polygon && d.points.size() == 5 &&
                d.points[0].y() == d.points[2].y())
                ++diamonds;
        EXPECT_EQ(diamonds, c.diamonds);
    }
}

TEST_F(ForestCommandTest, LabelColumnsAndCancelledChoices) {
    struct Case {
        const char* name;
        QStringList labels;  // column 1 under its heading
        int32_t lastRow;     // of the label selection
        bool cancelLabels;
        // Texts that must be in the picture and texts that must not, both compared as whole
        // strings.
        QStringList shown, absent;
    };
    const QString sixty(60, QLatin1Char('x'));
    // The second data row has no estimate and is not drawn, which is why neither "B" nor "stratum
    // 2" is listed. Labels are used when their number equals the four data rows: "A", "B" and
    // three blanks shrink to two and give defaults, while six cells ending in two blanks shrink to
    // four and are kept.
    const Case cases[] = {
        {"cancelled: default labels",
         {"A", "B", "C", "D"},
         5,
         true,
         {"stratum 1", "stratum 3", "stratum 4"},
         {"A"}},
        {"n cells without heading", {"A", "B", "C", "D"}, 5, false, {"A", "C", "D"}, {"Trial"}},
        {"another length: defaults",
         {"A", "B", "", "", ""},
         6,
         false,
         {"stratum 1", "stratum 3"},
         {"A"}},
        {"blank cells at the end are left off; a blank inside is its default",
         {"", "B", "C", "D", "", ""},
         7,
         false,
         {"stratum 1", "C", "D"},
         {}},
        {"a long label is cut to 50", {sixty, "B", "C", "D"}, 5, false, {sixty.left(50)}, {sixty}},
    };
    // The name is also input here: a case whose name begins with "n cells" gets no heading cell,
    // so renaming it changes its layout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worksheet::WorksheetForm* book = TrialBook();
        ASSERT_NE(book, nullptr);
        // The label column without a heading cell starts in row 2.
        const bool heading = QString(c.name).startsWith("n cells") ? false : true;
        // Clears the labels that TrialBook wrote. The longest case fills rows 2 to 7, so eight
        // rows leave nothing behind that a selection could pick up.
        for (int32_t r = 1; r <= 8; ++r) book->book().setEntry(r, 1, QString());
        if (heading) book->book().setEntry(1, 1, QStringLiteral("Trial"));
        // Labels start in row 2 with or without a heading; what differs is whether row 1 is filled
        // and selected.
        for (qsizetype r = 0; r < c.labels.size(); ++r)
            book->book().setEntry(int32_t(r) + 2, 1, c.labels[r]);
        for (int32_t col : {2, 3, 4, 5, 6}) Select(col, col, 5);
        // This step is built by hand because its first row and its action vary. Without a heading
        // the range is rows 2 to 5, four cells for four data rows, so "A" must be taken as a label
        // and not as a title.
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{heading ? 1 : 2, 1, c.lastRow, 1}},
             c.cancelLabels ? testing::Action::Cancel : testing::Action::Ok});
        options->Queue(OptionPress::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
        RunForest(book);
        const QStringList texts = Texts(Picture());
        for (const QString& t : c.shown) EXPECT_TRUE(texts.contains(t)) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(texts.contains(t)) << t.toStdString();
    }
}

TEST_F(ForestCommandTest, CancelledStepsEndTheCommand) {
    struct Case {
        const char* name;
        // With 0 the first prompt, the estimates, is left unanswered; with 2 the estimates and
        // lower limits are given and the upper limits are not. The later columns are optional, so
        // cancelling one of those would not end the command.
        int selections;  // answered before the cancel
        bool cancelTitle, cancelAxis, cancelLabel;
    };
    const Case cases[] = {{"estimates", 0, false, false, false},
                          {"upper limits", 2, false, false, false},
                          {"title", 6, true, false, false},
                          {"axis type", 6, false, true, false},
                          {"axis label", 6, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        worksheet::WorksheetForm* book = TrialBook();
        ASSERT_NE(book, nullptr);
        // There may be no report yet. An empty string then stands for its text, and the comparison
        // after the run works in both situations.
        report::ReportForm* before = report::reportTable().currentReport();
        const QString text = before ? before->Out->RTFString() : QString();
        // Drops steps an earlier case may have left, so that running out of steps happens exactly
        // where this case wants the cancel.
        worksheet::selectionScript().steps.clear();
        // Sheet columns in prompt order, with the labels in column 1 last.
        const int32_t columns[] = {2, 3, 4, 5, 6, 1};
        for (int i = 0; i < c.selections; ++i) Select(columns[i], columns[i], 5);
        // Only the answers the run reaches are queued, so none is left for the next case.
        if (c.selections == 6) {
            // The title is asked first, then the axis type, then the axis label. The first input
            // answer is therefore for the title, and a second one is needed only when the run gets
            // as far as the label.
            inputs->Queue(c.cancelTitle ? platform::dialogs::kCancelAnswer : QStringLiteral("T"));
            if (c.cancelLabel) inputs->Queue(platform::dialogs::kCancelAnswer);
            // A cancelled title ends the command before the axis dialog opens.
            if (!c.cancelTitle)
                options->Queue(c.cancelAxis ? OptionPress::Cancel : OptionPress::Ok,
                               [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
        }
        RunForest(book);
        report::ReportForm* after = report::reportTable().currentReport();
        // The RTF is compared as a whole, so a stray heading or blank line counts as a change just
        // as a picture would.
        EXPECT_EQ(after ? after->Out->RTFString() : QString(), text);
        EXPECT_TRUE(messages->Shown().empty());
        EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);
    }
}

// An estimate below 0 has no place on a log axis: the message names its column and row and
// offers the linear axis; No stops the plot, Yes draws it on the linear axis.
TEST_F(ForestCommandTest, LogAxisRefusesValuesBelowZeroAndOffersTheLinearAxis) {
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        // Shown messages are kept between passes; clearing them makes entry 0 the message of this
        // pass.
        messages->ClearShown();
        // The first estimate that a log axis cannot take is -2 in sheet row 4, after a blank in
        // row 3 that is skipped. The limits -3, -1 and 0 have no place on such an axis either, yet
        // a single message is expected, and it names the estimate.
        worksheet::WorksheetForm* book = Book({{"Trial", {"A", "B", "C", "D"}},
                                               {"OR", {"0.8", "", "-2", "1.2"}},
                                               {"Lower", {"0.5", "0.7", "-3", "0"}},
                                               {"Upper", {"1.3", "2.0", "-1", "1.6"}},
                                               {"Weight", {"30", "", "20", "5"}},
                                               {"Pool", {"0", "0", "0", "0"}}});
        ASSERT_NE(book, nullptr);
        report::ReportForm* before = report::reportTable().currentReport();
        const QString text = before ? before->Out->RTFString() : QString();
        // Without this the second pass could read a picture that it did not draw.
        QFile::remove(GraphMetafilePath());
        SelectAll();
        inputs->Queue(QStringLiteral("T"));
        options->Queue(OptionPress::Ok, [](launch::OptForm& f) { f.Opt(0)->setChecked(true); });
        messages->Queue(linear ? platform::dialogs::kResultYes : platform::dialogs::kResultNo);
        RunForest(book);
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt,
                  "Row 4 of column \"OR\" holds -2, which a log axis cannot show: only values "
                  "above 0 have a place on it.\r\n\r\nDraw the plot with a linear axis?");
        EXPECT_EQ(messages->Shown()[0].style, 4 + 48);
        EXPECT_EQ(messages->Shown()[0].caption, "Forest Plot");
        report::ReportForm* after = report::reportTable().currentReport();
        // After No the report must be exactly as before, and there is no picture to look at.
        if (!linear) {
            EXPECT_EQ(after ? after->Out->RTFString() : QString(), text);
            continue;
        }
        const QStringList texts = Texts(Picture());
        // On the linear axis the row keeps its negative estimate and limits.
        EXPECT_TRUE(texts.contains("-2.00 (-3.00, -1.00)")) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains("0.80 (0.50, 1.30)"));
    }
}

// A caller of the analysis plots: each picture goes into the target it names, a report
// editor or a result box, and the standard canvas is back afterwards.
class AnalysisPlotCallerTest : public testing::PlotCommandTest {
protected:
    void SetUp() override {
        PlotCommandTest::SetUp();
        report = NewReport();
        ASSERT_NE(report, nullptr);
        box = std::make_unique<platform::richtext::RichTextBox>();
        // The number given to the box is the one that the first test later looks for in the report
        // text.
        report::MarkAsResultBox(box.get(), 150250);
    }
    // The box goes first, while everything the base class set up is still there.
    void TearDown() override {
        box.reset();
        PlotCommandTest::TearDown();
    }
    // Counts over the whole text, so the figure rises as plots are added to the same target; the
    // tests expect running totals of 1, 2 and 3.
    static int Pictures(const QString& rtf) { return int(rtf.count(QStringLiteral("\\pict"))); }
    // Reads the most recently drawn picture, so it has to be called before the next plot is drawn.
    QStringList PictureTexts() const {
        QStringList out;
        for (const Drawn& d : Picture())
            if (d.kind == Kind::Text) out << d.text;
        return out;
    }
    // Two studies and their pooled estimate on the effect-size plot.
    static EffectSizeForestPlotArgs TwoStudyEffects() {
        EffectSizeForestPlotArgs a;
        a.estimates = {0.2, 0.6};
        a.lowerLimits = {-0.1, 0.2};
        a.upperLimits = {0.5, 1.0};
        a.pooledEstimate = 0.4;
        a.pooledLower = 0.1;
        a.pooledUpper = 0.7;
        return a;
    }
    report::ReportForm* report = nullptr;
    std::unique_ptr<platform::richtext::RichTextBox> box;
};

TEST_F(AnalysisPlotCallerTest, ForestFunnelAndLabbePlotsReachTheirTargets) {
    // Eleven strata, one excluded, one open at each end: the taller canvas while drawing.
    StrataForestPlotArgs strata;
    // Estimates rise by 0.2 from 1, lower limits by 0.1 from 0.6 and upper limits by 0.5 from 2.
    // Study 2 thus has 1.2 with upper limit 2.5, and Study 3 has 1.4 with lower limit 0.8.
    for (int i = 0; i < 11; ++i) {
        strata.table.push_back({double(i + 1), 2, 10, 10});
        strata.labels << QStringLiteral("Study %1").arg(i + 1);
        strata.weights.push_back(i + 1);
        strata.estimates.push_back(1 + i / 5.0);
        strata.lowerLimits.push_back(0.6 + i / 10.0);
        strata.upperLimits.push_back(2 + i / 2.0);
    }
    // Two zero counts make Study 4 the excluded stratum, printed as "* (excluded)".
    strata.table[3] = {0, 0, 10, 10};
    // Open ends for two different rows: Study 2 becomes "1.20 (0.00, 2.50)" and Study 3 "1.40
    // (0.80, infinity)".
    strata.lowerLimits[1] = 0;
    strata.upperLimits[2] = numeric::InfinityCode;
    strata.pooledEstimate = 1.5;
    strata.pooledLower = 1.2;
    strata.pooledUpper = 1.9;
    // The bracketed words matter: no other field set here mentions the random model, yet the
    // pooled row must read "combined [random]".
    strata.title = QStringLiteral("Odds ratio meta-analysis plot [random effects]");
    strata.measureName = QStringLiteral("odds ratio");
    strata.target = box.get();
    ASSERT_TRUE(DrawStrataForestPlot(strata));
    EXPECT_EQ(Pictures(QString::fromLatin1(box->textRtf())), 1);
    // The taller canvas must not outlast the call, because the later plots and insertions take
    // their size from the same Graph() state.
    EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);
    EXPECT_EQ(Graph().CanvasHeight, 800);
    QStringList texts = PictureTexts();
    for (const char* t :
         {"* (excluded)", "combined [random]", "Study 11", "odds ratio (95% confidence interval)",
          "1.20 (0.00, 2.50)", "1.40 (0.80, infinity)"})
        EXPECT_TRUE(texts.contains(t)) << t;

    // The difference plot into the report editor.
    StrataForestPlotArgs difference = strata;
    // The data are a copy of the strata above; only the target and the two texts change.
    difference.target = report->Out;
    difference.title = QStringLiteral("Risk difference meta-analysis plot [fixed effects]");
    difference.measureName = QStringLiteral("risk difference");
    ASSERT_TRUE(DrawDifferenceForestPlot(difference));
    EXPECT_EQ(Pictures(report->Out->RTFString()), 1);
    EXPECT_TRUE(PictureTexts().contains("risk difference (95% confidence interval)"));

    // The funnel plot into a graph the caller opened, closed and inserted.
    FunnelPlotArgs funnel;
    funnel.estimates = {0.8, 1.6, 1.2};
    funnel.lowerLimits = {0.5, 0.9, 0.9};
    funnel.upperLimits = {1.3, 3.2, 1.6};
    funnel.estimateLabel = QStringLiteral("Odds ratio");
    funnel.logScale = true;
    funnel.pooledEstimate = 1.1;
    // The funnel plot has no target field set, so the caller does the steps around it in this
    // order: open the metafile, draw, close it, then insert the finished picture with the current
    // canvas size.
    ASSERT_TRUE(OpenCloseGraphMetafile(true));
    ASSERT_TRUE(DrawFunnelPlot(funnel));
    OpenCloseGraphMetafile(false);
    report::InsertGraphInReport(box.get(), false, Graph().CanvasWidth, Graph().CanvasHeight);
    EXPECT_EQ(Pictures(QString::fromLatin1(box->textRtf())), 2);
    EXPECT_TRUE(PictureTexts().contains("Bias assessment plot"));

    // L'Abbe into the report, the general forest plot by its caller, and the effect-size plot
    // into the current report.
    LabbePlotArgs labbe;
    labbe.table = {{5, 10, 15, 10}, {8, 6, 12, 14}};
    labbe.ratio = 0.7;
    labbe.target = report->Out;
    ASSERT_TRUE(DrawLabbePlot(labbe));
    EXPECT_EQ(Pictures(report->Out->RTFString()), 2);

    ForestPlotArgs general;
    general.estimates = {0.8, 1.6};
    general.lowerLimits = {0.5, 0.9};
    general.upperLimits = {1.3, 3.2};
    general.logScale = true;
    // Here the caller neither opens nor closes the metafile, but still inserts the picture itself.
    // The standard canvas is restored after the insertion, since the insertion reads the width and
    // height the plot was drawn with.
    ASSERT_TRUE(DrawForestPlot(general));
    report::InsertGraphInReport(box.get(), false, Graph().CanvasWidth, Graph().CanvasHeight);
    RestoreStandardCanvas();
    EXPECT_EQ(Pictures(QString::fromLatin1(box->textRtf())), 3);

    // The target is left unset, so the third picture in the report shows that the plot went to the
    // current report.
    EffectSizeForestPlotArgs effects = TwoStudyEffects();
    effects.firstSizes = {10, 12};
    effects.secondSizes = {11, 9};
    effects.title = QStringLiteral("Effect size meta-analysis plot [fixed effects]");
    ASSERT_TRUE(DrawEffectSizeForestPlot(effects));
    EXPECT_EQ(Pictures(report->Out->RTFString()), 3);
    EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);
    // No help marker follows an analysis plot.
    EXPECT_FALSE(report->Out->RTFString().contains(QStringLiteral("150250")));
}

// Each function must return false and leave the target alone when no value can be plotted. All
// three name the same box, so one count of 0 at the end covers them together.
TEST_F(AnalysisPlotCallerTest, NothingDrawableInsertsNothing) {
    StrataForestPlotArgs strata;
    strata.estimates = {M};
    strata.target = box.get();
    EXPECT_FALSE(DrawStrataForestPlot(strata));
    LabbePlotArgs labbe;
    labbe.table = {{1, 0, 1, 0}};
    labbe.target = box.get();
    EXPECT_FALSE(DrawLabbePlot(labbe));
    EffectSizeForestPlotArgs effects;
    effects.estimates = {M};
    effects.target = box.get();
    EXPECT_FALSE(DrawEffectSizeForestPlot(effects));
    EXPECT_EQ(Pictures(QString::fromLatin1(box->textRtf())), 0);
    // The standard canvas is also required after a refused plot.
    EXPECT_DOUBLE_EQ(Graph().AspectFactor, 1.0);
}

// With the scale request on, typed limits set the linear plots' mapping; limits the wrong way
// round have no mapping and the automatic scale stays.
TEST_F(AnalysisPlotCallerTest, TypedScaleLimitsOfTheLinearPlots) {
    struct Case {
        const char* name;
        bool effectSize;
        QString lower, upper;
        // Whether the typed limits are expected to take effect; if not, the automatic scale is
        // checked instead.
        bool typed;
    };
    // Reversed limits (1, -1) and equal ones (2, 2) are both rejected, since an axis needs a lower
    // limit below its upper one.
    const Case cases[] = {{"difference, wider", false, "-1", "1", true},
                          {"difference, reversed", false, "1", "-1", false},
                          {"effect size, wider", true, "-2", "3", true},
                          {"effect size, equal", true, "2", "2", false}};
    Graph().Options.RequestScales = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew in each pass, so an unused answer cannot reach the next case.
        ScopedScriptedGraphDialogs dialogs;
        // The function runs when the plot opens its dialog, inside the draw call below, so the
        // references it captures are still valid.
        dialogs->Queue(ScriptedGraphDialogService::Press::Ok, [&](GraphOptionDialog& d) {
            auto* f = dynamic_cast<ScaleForm*>(&d);
            ASSERT_NE(f, nullptr);
            // The lower limit goes into Text4 and the upper into Text3; exchanging them would turn
            // the wider cases into reversed ones.
            f->Text4->setText(c.lower);
            f->Text3->setText(c.upper);
        });
        if (c.effectSize) {
            EffectSizeForestPlotArgs a = TwoStudyEffects();
            a.target = box.get();
            ASSERT_TRUE(DrawEffectSizeForestPlot(a));
        } else {
            StrataForestPlotArgs a;
            a.estimates = {-0.1, 0.2};
            a.lowerLimits = {-0.3, 0.1};
            a.upperLimits = {0.1, 0.4};
            a.pooledEstimate = 0.05;
            a.pooledLower = -0.1;
            a.pooledUpper = 0.2;
            a.target = box.get();
            ASSERT_TRUE(DrawDifferenceForestPlot(a));
        }
        // Shows that the dialog did open and took its answer. Without this, the rejected cases
        // would pass even if no limits had been asked for.
        EXPECT_EQ(dialogs->PendingAnswers(), 0u);
        const AxisScale& s = Scale();
        if (c.typed) {
            // Exact equality is intended: typed limits are used as they stand, without rounding to
            // neater axis ends.
            EXPECT_EQ(s.XDataMin, c.lower.toDouble());
            EXPECT_EQ(s.XDataMax, c.upper.toDouble());
        } else {
            // The automatic axis must run upwards and cover the data with their limits: -0.3 to
            // 0.4 for the differences, -0.1 to 1.0 for the effect sizes.
            EXPECT_LT(s.XDataMin, s.XDataMax);
            EXPECT_LE(s.XDataMin, c.effectSize ? -0.1 : -0.3);
            EXPECT_GE(s.XDataMax, c.effectSize ? 1.0 : 0.4);
        }
    }
    // The option is held in Graph(), not in the arguments, so it is switched off again to keep
    // later plots from asking for limits.
    Graph().Options.RequestScales = false;
}

}  // namespace
}  // namespace korvane::graphics

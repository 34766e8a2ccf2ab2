// graph_option_dialogs_test.cpp: the graph option dialogs offscreen through the scripted
// show service: what they show, their interlocks, OK, Cancel and the close box, and the
// settings they write to Korvane.ini.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <tuple>

#include "graphics/axis_scaling.h"
#include "graphics/box_whisker_options.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_option_routines.h"
#include "graphics/graph_settings.h"
#include "graphics/graphics_options_dialog.h"
#include "graphics/histogram_bin_dialog.h"
#include "graphics/scale_limits_dialog.h"
#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_numbers.h"
#include "tests/qt_test_app.h"
#include "tests/support/test_values.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::graphics {
namespace {

using Press = ScriptedGraphDialogService::Press;
using korvane::testing::M;
// Designed positions come back through whole pixels: one pixel either way.
const double kPixelTwips = platform::dialogs::TwipsPerPixel();

// Fixture for the dialog tests. A test queues the button to press and an edit to run on the form,
// then calls the routine that shows the dialog; the edit runs while the form is up and the press
// follows it. What came of it is then read from the in-out arguments, from Graph() and from
// Korvane.ini. State shared by the whole process (the graph state, the settings directory, the
// number format) is set afresh before each test.
class GraphOptionDialogsTest : public ::testing::Test {
protected:
    // The application object comes first because Qt widgets cannot be made without one. The
    // settings directory is redirected before ResetGraphState, so that anything touching
    // Korvane.ini from there on uses the temporary directory and not the user's own settings.
    void SetUp() override {
        korvane::testing::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        oldSettings = qgetenv("KORVANE_SETTINGS_DIR");
        qputenv("KORVANE_SETTINGS_DIR", dir.path().toLocal8Bit());
        // The tests compare box texts such as "7.5" and "1.25" letter by letter, so the decimal
        // symbol and the number of places are fixed here and not left to the machine's regional
        // settings.
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        report::SetDecimalPlaces(6);
        ResetGraphState();
    }
    // Resets the graph state while the variable still points at the temporary directory, and only
    // then puts the old directory back. Without the reset, a flag such as RequestScales set by one
    // test would make dialogs appear in the next.
    void TearDown() override {
        ResetGraphState();
        // qgetenv gives a null array for a variable that was not set. Such a variable is removed
        // again, since setting it to empty text would leave the process with a variable it did not
        // have before.
        if (oldSettings.isNull())
            qunsetenv("KORVANE_SETTINGS_DIR");
        else
            qputenv("KORVANE_SETTINGS_DIR", oldSettings);
    }
    QString stored(const char* section, const char* key) const {
        return platform::profile::ReadProfileString(dir.filePath("Korvane.ini"), section, key,
                                                    QStringLiteral("<none>"));
    }
    static QStringList listItems(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }

    // A new directory for each test, since GoogleTest builds a new fixture object every time;
    // QTemporaryDir deletes it with its Korvane.ini when the fixture is destroyed, which is after
    // TearDown.
    QTemporaryDir dir;
    // The variable's value before SetUp, null if there was none; TearDown needs it to restore the
    // environment.
    QByteArray oldSettings;
    // Lives as long as one test, so Shown() lists the dialogs of that test alone and no queued
    // answer is left for the next.
    ScopedScriptedGraphDialogs dialogs;
};

// --- Scale limits -----------------------------------------------------------------------

TEST_F(GraphOptionDialogsTest, ScaleLimitsOffAsksNothing) {
    double xMin = 1, xMax = 2, yMin = 3, yMax = 4;
    // RequestScales is off after the reset in SetUp, so the call returns without a dialog even
    // though both axes are asked for. Nothing is queued, and the limits must come back as they
    // went in.
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    EXPECT_TRUE(dialogs->Shown().isEmpty());
    EXPECT_EQ(xMin, 1);
    EXPECT_EQ(yMax, 4);
}

TEST_F(GraphOptionDialogsTest, ScaleLimitsShowsAndTakesTypedLimits) {
    Graph().Options.RequestScales = true;
    double xMin = -2.5, xMax = 7.5, yMin = 0, yMax = 10;
    dialogs->Queue(
        Press::Ok, EditAs<ScaleForm>([](ScaleForm& f) {
            EXPECT_TRUE(f.ScalAgain->isChecked());
            // The boxes run from the top of Y to the bottom of X: Text1 is the upper Y limit,
            // Text2 the lower Y, Text3 the upper X and Text4 the lower X. The arguments go in the
            // other order, xMin first.
            EXPECT_EQ(f.Text1->text(), "10");
            EXPECT_EQ(f.Text2->text(), "0");
            EXPECT_EQ(f.Text3->text(), "7.5");
            EXPECT_EQ(f.Text4->text(), "-2.5");
            EXPECT_FALSE(f.PreviewX().isEmpty());  // setting the boxes fired the previews
            f.Text1->setText("1");
            // The preview follows the typing with no button pressed. Limits 0 and 1 are cut into
            // four steps of 0.25, which makes five marks, each with two decimals.
            EXPECT_EQ(f.PreviewY(), (QStringList{"0.00", "0.25", "0.50", "0.75", "1.00"}));
            f.Text4->setText("0");
        }));
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    EXPECT_EQ(dialogs->Shown(), QStringList{"Scale Limits"});
    EXPECT_EQ(yMax, 1);
    EXPECT_EQ(yMin, 0);
    // The box for this limit was not touched, so 7.5 has gone out to text and back. The lower X
    // limit was typed over and changes from -2.5 to 0.
    EXPECT_EQ(xMax, 7.5);
    EXPECT_EQ(xMin, 0);
    // The test set RequestScales in memory only. Pressing OK does not write it; the next tests but
    // a few show that clicking the tick box does.
    EXPECT_EQ(stored("Graphics", "RequestScales"), "<none>");  // the option was not clicked
}

// OK refuses a limit that is no number, and an upper limit not above its lower one, naming
// it while the form stays up; once mended, the limits are taken.
TEST_F(GraphOptionDialogsTest, ScaleLimitsRefusesImpossibleLimitsAndStaysUp) {
    Graph().Options.RequestScales = true;
    platform::dialogs::ScopedScriptedMessages messages;
    double xMin = 0, xMax = 10, yMin = 0, yMax = 10;
    // One row of typed limits, in the order of Text1 to Text4, with the message that must refuse
    // them.
    struct Typed {
        const char *yUpper, *yLower, *xUpper, *xLower;
        const char* message;  // empty: accepted
    };
    // Each row has one fault on one axis, so the message can only come from that fault. Blank text
    // counts as no number, and equal limits (5 and 5) are refused like reversed ones. In the last
    // row 1e308 minus -1e308 is 2e308, beyond the largest double of about 1.8e308, so the
    // difference is infinite though both limits are finite.
    const Typed typed[] = {
        {"10", "0", "abc", "0", "The upper limit of the X axis must be a number."},
        {"10", "", "20", "0", "The lower limit of the Y axis must be a number."},
        {"2", "5", "20", "0", "The upper limit of the Y axis must be above its lower limit."},
        {"5", "5", "20", "0", "The upper limit of the Y axis must be above its lower limit."},
        {"10", "0", "-1", "0", "The upper limit of the X axis must be above its lower limit."},
        // The difference overflows: there is no scale to draw.
        {"10", "0", "1e308", "-1e308",
         "The limits of the X axis are too far apart for a scale: their difference must be a "
         "finite number."},
    };
    // The edit captures by reference, which works because it runs inside RequestScaleLimits below,
    // while messages and typed are still alive. The queued OK is pressed once, after the edit
    // returns, and so meets the mended limits set at its end.
    dialogs->Queue(Press::Ok, EditAs<ScaleForm>([&](ScaleForm& f) {
                       for (const Typed& t : typed) {
                           SCOPED_TRACE(t.message);
                           // All four boxes are filled again for each row, so that nothing wrong
                           // in one row is left standing for the next.
                           f.Text1->setText(QString::fromLatin1(t.yUpper));
                           f.Text2->setText(QString::fromLatin1(t.yLower));
                           f.Text3->setText(QString::fromLatin1(t.xUpper));
                           f.Text4->setText(QString::fromLatin1(t.xLower));
                           const size_t before = messages->Shown().size();
                           // Calc is clicked from within the edit because the queued press happens
                           // only once; this way one showing of the form goes through every
                           // refusal.
                           f.Calc->click();
                           // The count is checked first because back() on an empty list is
                           // undefined. A failed ASSERT here leaves only the lambda, not the whole
                           // test.
                           ASSERT_EQ(messages->Shown().size(), before + 1);
                           EXPECT_EQ(messages->Shown().back().prompt, t.message);
                           EXPECT_EQ(messages->Shown().back().caption, "Scale Limits");
                           EXPECT_TRUE(f.isVisible());
                           // The empty Tag shows that a refused press records no answer, so the
                           // form cannot be taken as accepted later.
                           EXPECT_TRUE(f.Tag().isEmpty());
                       }
                       EXPECT_TRUE(f.PreviewX().isEmpty());  // nor a preview of one
                       f.Text1->setText("8");
                       f.Text2->setText("2");
                       f.Text3->setText("1e3");
                       f.Text4->setText("-1");
                   }));
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    // One message for each row and no more: the final OK with 8 and 2 for Y and 1e3 and -1 for X
    // was accepted silently. Exponent form is a valid number, hence the 1000 below.
    EXPECT_EQ(messages->Shown().size(), std::size(typed));
    EXPECT_EQ(yMax, 8);
    EXPECT_EQ(yMin, 2);
    EXPECT_EQ(xMax, 1000);
    EXPECT_EQ(xMin, -1);
}

// An axis the graph does not ask about is not checked.
TEST_F(GraphOptionDialogsTest, ScaleLimitsChecksOnlyTheAskedAxis) {
    Graph().Options.RequestScales = true;
    platform::dialogs::ScopedScriptedMessages messages;
    double xMin = 1, xMax = 2, yMin = 3, yMax = 4;
    dialogs->Queue(Press::Ok, EditAs<ScaleForm>([](ScaleForm& f) { f.Text1->setText("6"); }));
    // X is not asked for, so its boxes are blank. Blank text is refused on an axis that is asked
    // for, as the test above shows; here OK must pass without a message.
    RequestScaleLimits(xMin, xMax, yMin, yMax, false, true);
    EXPECT_TRUE(messages->Shown().empty());
    EXPECT_EQ(yMax, 6);
}

TEST_F(GraphOptionDialogsTest, ScaleLimitsUnaskedAxisIsDisabledAndKept) {
    Graph().Options.RequestScales = true;
    double xMin = 1, xMax = 2, yMin = 3, yMax = 4;
    dialogs->Queue(
        Press::Ok, EditAs<ScaleForm>([](ScaleForm& f) {
            EXPECT_FALSE(f.Text3->isEnabled());
            EXPECT_FALSE(f.List1->isEnabled());
            EXPECT_FALSE(f.Label4->isEnabled());
            EXPECT_TRUE(f.Text3->text().isEmpty());
            EXPECT_TRUE(f.Text4->text().isEmpty());
            EXPECT_TRUE(f.PreviewX().isEmpty());
            EXPECT_TRUE(f.Text1->isEnabled());
            f.Text3->setText("100");  // even typed into, an unasked axis is not read back
        }));
    // Of the two flags the first stands for X and the second for Y. With X off, the 100 typed into
    // its disabled box must be ignored and xMax stays 2, while the untouched Y boxes give back 3
    // and 4.
    RequestScaleLimits(xMin, xMax, yMin, yMax, false, true);
    EXPECT_EQ(xMin, 1);
    EXPECT_EQ(xMax, 2);
    EXPECT_EQ(yMin, 3);
    EXPECT_EQ(yMax, 4);
}

TEST_F(GraphOptionDialogsTest, ScaleLimitsCloseBoxKeepsTheLimits) {
    Graph().Options.RequestScales = true;
    double xMin = 1, xMax = 2, yMin = 3, yMax = 4;
    // The typed 99 is in the box when the form is closed, so the test shows that limits are copied
    // out on OK only.
    dialogs->Queue(Press::Close, EditAs<ScaleForm>([](ScaleForm& f) { f.Text1->setText("99"); }));
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    EXPECT_EQ(yMax, 4);
}

TEST_F(GraphOptionDialogsTest, ScaleLimitsUntickingStopsLaterRequestsAndIsStored) {
    Graph().Options.RequestScales = true;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    dialogs->Queue(Press::Ok, EditAs<ScaleForm>([](ScaleForm& f) {
                       // click() acts like a user's press and emits clicked; setChecked would
                       // change the tick without that signal. The stored value below depends on
                       // the option having been clicked.
                       f.ScalAgain->click();
                       f.Text1->setText("5");
                   }));
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    EXPECT_EQ(yMax, 5);  // this graph still takes the limits
    EXPECT_FALSE(Graph().Options.RequestScales);
    EXPECT_EQ(stored("Graphics", "RequestScales"), "False");
    // Nothing is queued for this second call: the option is now off, so it returns without a
    // dialog and the count of shown dialogs stays at 1.
    RequestScaleLimits(xMin, xMax, yMin, yMax, true, true);
    EXPECT_EQ(dialogs->Shown().size(), 1);
}

// --- Graphics Options -------------------------------------------------------------------

TEST_F(GraphOptionDialogsTest, GraphicsOptionsLoadsTheSettings) {
    // A reference to the live options, so these changes are what the dialog finds when it loads.
    GraphOptions& o = Graph().Options;
    o.AllBlack = 1;
    o.BoxAxes = true;
    Graph().SeriesStyles[1].Colour = 1234567;  // no swatch shows it
    dialogs->Queue(Press::Cancel, EditAs<GraphicsOptionsForm>([](GraphicsOptionsForm& f) {
                       EXPECT_TRUE(f.Black->isChecked());
                       EXPECT_TRUE(f.boxin->isChecked());
                       EXPECT_FALSE(f.ScalAgain->isChecked());
                       EXPECT_FALSE(f.rotate->isChecked());
                       EXPECT_TRUE(f.Series[0]->isChecked());
                       // The form opens on series 0 and marks the choices of that series only:
                       // shape 0, width 1, solid line and the black swatch.
                       EXPECT_EQ(f.CurrentSeries(), 0);
                       EXPECT_EQ(f.ShapeHigh(), 0);
                       EXPECT_EQ(f.WideHigh(), 1);
                       EXPECT_EQ(f.StyleHigh(), 0);
                       EXPECT_EQ(f.ColHigh(), 7);  // black
                       // While the current series uses one of the fixed swatches, the "Other"
                       // swatch is white (16777215 is 0xFFFFFF). Switching to series 1, whose
                       // colour matches no swatch, moves the highlight to "Other" and paints it
                       // with that colour.
                       EXPECT_EQ(f.SwatchColourOf(kOtherSwatch), 16777215);
                       f.Series[1]->click();
                       EXPECT_EQ(f.ShapeHigh(), 1);
                       EXPECT_EQ(f.ColHigh(), kOtherSwatch);
                       EXPECT_EQ(f.SwatchColourOf(kOtherSwatch), 1234567);
                       // Samples: 14 and 10 points, the label italic.
                       EXPECT_EQ(f.TitleSample->font().pointSize(), 14);
                       EXPECT_EQ(f.LabelSample->font().pointSize(), 10);
                       EXPECT_TRUE(f.LabelSample->font().italic());
                       EXPECT_FALSE(f.TitleSample->font().bold());
                   }));
    ShowGraphicsOptions();
    EXPECT_EQ(dialogs->Shown(), QStringList{"Graphics Options"});
}

TEST_F(GraphOptionDialogsTest, GraphicsMenuOptionsOpensTheDialog) {
    // The routine has to be registered before CallMenuRoutine can find it by name. The test goes
    // through the menu table to show that the menu entry and ShowGraphicsOptions open the same
    // dialog.
    RegisterGraphOptionRoutines();
    dialogs->Queue(Press::Ok, EditAs<GraphicsOptionsForm>(
                                  [](GraphicsOptionsForm& f) { f.boxin->setChecked(true); }));
    worksheet::CallMenuRoutine(QStringLiteral("ShowGraphOptions"), worksheet::MenuCall{15200, 0});
    EXPECT_EQ(dialogs->Shown(), QStringList{"Graphics Options"});
    EXPECT_TRUE(Graph().Options.BoxAxes);
    EXPECT_EQ(stored("Graphics", "BoxAxes"), "True");
    // The fixture's TearDown does not itself touch the menu table, so the test replaces its entry
    // with an empty routine to keep it from staying behind for later tests.
    worksheet::RegisterMenuRoutine(QStringLiteral("ShowGraphOptions"), {});
}

TEST_F(GraphOptionDialogsTest, GraphicsOptionsOkStoresFlagsAndStyles) {
    dialogs->Queue(Press::Ok, EditAs<GraphicsOptionsForm>([](GraphicsOptionsForm& f) {
                       // The style choices below apply to the series selected at that moment, so
                       // series 2 is clicked first; otherwise series 0 would be changed.
                       f.Series[2]->click();
                       f.ImgSel[5]->click();
                       f.Style[2]->click();  // dotted, width 1
                       f.Wide[3]->click();   // width 3 makes it solid
                       // Width and line style exclude each other: only lines of width 1 can be
                       // broken. Picking width 3 sets the style back to solid (0), and picking
                       // dashed sets the width back to 1. The last click wins, so style 1 and
                       // width 1 are what gets saved.
                       EXPECT_EQ(f.StyleHigh(), 0);
                       EXPECT_EQ(f.WideHigh(), 3);
                       f.Style[1]->click();  // dashed goes back to width 1
                       EXPECT_EQ(f.WideHigh(), 1);
                       f.ColSel[12]->click();
                       f.Black->setChecked(true);
                       f.ScalAgain->setChecked(true);
                       f.rotate->setChecked(true);
                   }));
    ShowGraphicsOptions();
    const GraphState& g = Graph();
    EXPECT_EQ(g.SeriesStyles[2].Shape, 5);
    EXPECT_EQ(g.SeriesStyles[2].Style, 1);
    EXPECT_EQ(g.SeriesStyles[2].Width, 1);
    // 8388608 is 0x800000. Blue sits in the high byte and red in the low one, so this is blue at
    // half strength and the 255 used for a font colour further down is full red.
    EXPECT_EQ(g.SeriesStyles[2].Colour, 8388608);  // dark blue
    EXPECT_EQ(g.Options.AllBlack, 1);
    EXPECT_TRUE(g.Options.RequestScales);
    EXPECT_TRUE(g.Options.RotateAllY);
    EXPECT_TRUE(g.Options.RotateY);  // the save set the per-graph flag
    EXPECT_FALSE(g.Options.BoxAxes);
    // AllBlack is held as a number and stored as "1", while true-or-false options are stored as
    // the words True and False.
    EXPECT_EQ(stored("Graphics", "AllBlack"), "1");
    EXPECT_EQ(stored("Graphics", "RotateAllY"), "True");
    // The keys for a series end in its index: Shape2, Style2 and Colour2 belong to
    // SeriesStyles[2].
    EXPECT_EQ(stored("Graphics", "Shape2"), "5");
    EXPECT_EQ(stored("Graphics", "Style2"), "1");
    EXPECT_EQ(stored("Graphics", "Colour2"), "8388608");
}

TEST_F(GraphOptionDialogsTest, GraphicsOptionsCancelRestoresStylesButKeepsFonts) {
    platform::dialogs::ScopedScriptedColourFont fonts;
    Graph().TitleFont.Size = 29;
    platform::dialogs::FontChoice chosen;
    chosen.faceName = "Liberation Serif";
    chosen.size = 16;
    chosen.weight = 700;
    chosen.italic = true;
    chosen.colour = 255;
    // Font and colour answers are queued apart from each other, so it does not matter that the
    // edit below asks for the colour first.
    fonts->QueueFont(chosen);
    fonts->QueueColour(0x123456);
    // This must be a copy. The dialog changes the series styles in Graph() while it is open, and a
    // reference would change along with them and make the comparison after Cancel meaningless.
    const SeriesStyle before = Graph().SeriesStyles[0];
    dialogs->Queue(Press::Cancel, EditAs<GraphicsOptionsForm>([](GraphicsOptionsForm& f) {
                       EXPECT_EQ(f.TitleSample->font().pointSize(), 14);
                       f.ImgSel[3]->click();
                       f.ColSel[kOtherSwatch]->click();  // the colour dialog answers 0x123456
                       // The click has already reached Graph() with no OK pressed. Cancel
                       // therefore has to put the old styles back; merely skipping a save would
                       // not be enough.
                       EXPECT_EQ(Graph().SeriesStyles[0].Colour, 0x123456);
                       EXPECT_EQ(f.ColHigh(), kOtherSwatch);
                       // Command3 opens the font dialog for the title, which answers with the
                       // queued bold italic font; the sample takes it over at once.
                       f.Command3->click();
                       EXPECT_TRUE(f.TitleSample->font().bold());
                       EXPECT_TRUE(f.TitleSample->font().italic());
                   }));
    ShowGraphicsOptions();
    ASSERT_EQ(fonts->FontsShown().size(), 1u);
    EXPECT_EQ(fonts->FontsShown()[0].initial.size, 14);       // 29 / 2, whole-number division
    EXPECT_EQ(fonts->ColoursShown().at(0).colour, 16777215);  // "Other" started white
    const GraphState& g = Graph();
    EXPECT_EQ(g.SeriesStyles[0].Shape, before.Shape);
    EXPECT_EQ(g.SeriesStyles[0].Colour, before.Colour);
    EXPECT_EQ(g.TitleFont.FaceName, "Liberation Serif");
    // Font sizes are held doubled: the 16 points chosen are stored as 32. On the way out the size
    // is halved as a whole number, so the 29 set above was offered as 14.
    EXPECT_EQ(g.TitleFont.Size, 32);
    EXPECT_EQ(g.TitleFont.Weight, 700);
    // Italic is held as a number in which -1 stands for true.
    EXPECT_EQ(g.TitleFont.Italic, -1);
    EXPECT_EQ(g.TitleFont.Colour, 255);
    EXPECT_EQ(stored("Graphics", "TitleSize"), "<none>");  // stored at the next save
}

TEST_F(GraphOptionDialogsTest, GraphicsOptionsSampleBoldOnlyAtWeight700) {
    // Bold is tied to the exact weight 700, not to a threshold: 800 is heavier and still gives a
    // sample that is not bold. The weight is set before each showing because the form reads it
    // when it loads.
    for (const int32_t weight : {600, 700, 800}) {
        Graph().TitleFont.Weight = weight;
        dialogs->Queue(Press::Cancel, EditAs<GraphicsOptionsForm>([weight](GraphicsOptionsForm& f) {
                           EXPECT_EQ(f.TitleSample->font().bold(), weight == 700) << weight;
                       }));
        ShowGraphicsOptions();
    }
}

// --- Chart settings ---------------------------------------------------------------------

TEST_F(GraphOptionDialogsTest, LadderCancelChangesNothing) {
    QString title = "Ladder", y = "Y";
    QStringList titles{"A", "B"};
    Graph().Options.BoxIn = true;
    dialogs->Queue(Press::Cancel, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       f.title->setText("changed");
                       // The autoscale box is the opposite of RequestScales: unticking it asks for
                       // scale limits. The unchanged false value of RequestScales after Cancel
                       // thus proves that the untick was dropped.
                       f.autoscale->setChecked(false);
                       f.boxin->setChecked(false);
                       f.series->item(0)->setText("Z");
                   }));
    EXPECT_FALSE(ShowLadderPlotOptions(title, y, titles));
    EXPECT_EQ(dialogs->Shown(), QStringList{"Chart settings"});
    EXPECT_EQ(title, "Ladder");
    EXPECT_EQ(titles, (QStringList{"A", "B"}));
    EXPECT_FALSE(Graph().Options.RequestScales);
    EXPECT_TRUE(Graph().Options.BoxIn);
    // Escape and the close box are Cancel too.
    dialogs->Queue(Press::Close,
                   EditAs<ChartOptionsForm>([](ChartOptionsForm& f) { f.title->setText("x"); }));
    EXPECT_FALSE(ShowLadderPlotOptions(title, y, titles));
    EXPECT_EQ(title, "Ladder");
}

TEST_F(GraphOptionDialogsTest, LadderOkWritesBackWithPendingEdit) {
    QString title = "Ladder", y = "Y";
    QStringList titles{"A", "B"};
    dialogs->Queue(
        Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
            // The one chart options form serves several kinds of chart. For a ladder plot the join
            // box, the X axis frame and the control chart frame are hidden, and the form is
            // shortened to match.
            EXPECT_TRUE(f.join->isHidden());
            EXPECT_TRUE(f.xaxis->isHidden());
            EXPECT_TRUE(f.ccframe->isHidden());
            EXPECT_EQ(f.HeightTwips(), 5530);
            EXPECT_NEAR(ChartOptionsForm::PositionTwips(f.autoscale).y(), 2450, kPixelTwips);
            EXPECT_EQ(f.series->Labels(), (QStringList{"A", "B"}));
            EXPECT_TRUE(f.autoscale->isChecked());
            f.title->setText("New");
            f.opt_yleft->setChecked(true);
            f.autoscale->setChecked(false);
            f.series->item(0)->setText("  First ");
            // TypeIntoRow leaves the row's editor open. OK has to commit that text before reading
            // the list, or the second title would come back as "B". Titles are also trimmed, so "
            // Second" becomes "Second".
            f.series->TypeIntoRow(1, " Second");  // still being edited when OK is pressed
        }));
    EXPECT_TRUE(ShowLadderPlotOptions(title, y, titles));
    EXPECT_EQ(title, "New");
    EXPECT_EQ(titles, (QStringList{"First", "Second"}));
    EXPECT_TRUE(Graph().Options.RotateY);
    EXPECT_TRUE(Graph().Options.RequestScales);  // for all later graphs
}

TEST_F(GraphOptionDialogsTest, SpreadHidesTheYAxis) {
    QString title = "Spread", x = "X";
    QStringList titles{"A", "B", "C"};
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       // A spread plot has no Y settings: the frame is hidden, its option is
                       // disabled too, and the X axis frame moves up into the space.
                       EXPECT_TRUE(f.yaxis->isHidden());
                       EXPECT_FALSE(f.opt_yleft->isEnabled());
                       EXPECT_NEAR(ChartOptionsForm::PositionTwips(f.xaxis).y(), 1140, kPixelTwips);
                       EXPECT_FALSE(f.opt_xdate->isEnabled());
                       EXPECT_EQ(f.xlabel->text(), "X");
                       f.xlabel->setText("Days");
                       f.boxin->setChecked(true);
                   }));
    EXPECT_TRUE(ShowSpreadPlotOptions(title, x, titles));
    EXPECT_EQ(x, "Days");
    EXPECT_TRUE(Graph().Options.BoxIn);
    // Ticking boxin here sets BoxIn, which is for this graph; BoxAxes, the option set in the
    // Graphics Options dialog, must stay as it was.
    EXPECT_FALSE(Graph().Options.BoxAxes);  // a per-graph choice
}

TEST_F(GraphOptionDialogsTest, XYPlotOneSeriesAndLock) {
    QString title = "Scatter", y = "Y", x = "X";
    QStringList one{"Only"};
    GraphOptions& o = Graph().Options;
    o.Join = true;
    o.BoxIn = false;
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       // With a single series there is nothing to name, so the list and its label
                       // are hidden and the form is 5300 twips high; with three series, further
                       // down, the list is back and the height is 7065.
                       EXPECT_TRUE(f.series->isHidden());
                       EXPECT_TRUE(f.Label2->isHidden());
                       EXPECT_EQ(f.HeightTwips(), 5300);
                       EXPECT_FALSE(f.join->isHidden());
                       EXPECT_FALSE(f.join->isEnabled());
                       EXPECT_FALSE(f.boxin->isEnabled());
                       f.join->setChecked(false);  // disabled boxes do not count
                       f.boxin->setChecked(true);
                       f.ylabel->setText("Weight");
                   }));
    // The last argument locks the join and box choices. Both boxes are disabled and their ticks
    // are not read back, so Join stays true and BoxIn stays false although the edit changed both.
    EXPECT_TRUE(ShowXYPlotOptions(title, y, x, one, true));
    EXPECT_EQ(y, "Weight");
    EXPECT_EQ(one, QStringList{"Only"});
    EXPECT_TRUE(o.Join);
    EXPECT_FALSE(o.BoxIn);

    QStringList three{"a", "b", "c"};
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       EXPECT_FALSE(f.series->isHidden());
                       EXPECT_EQ(f.HeightTwips(), 7065);
                       EXPECT_TRUE(f.join->isChecked());
                       f.join->setChecked(false);
                       f.series->item(2)->setText("C ");
                   }));
    // Unlocked, the same untick of join does take effect. The reference o still points at the live
    // options and so shows the new value.
    EXPECT_TRUE(ShowXYPlotOptions(title, y, x, three, false));
    EXPECT_EQ(three, (QStringList{"a", "b", "C"}));
    EXPECT_FALSE(o.Join);
}

TEST_F(GraphOptionDialogsTest, ControlChartArrangementAndInterlocks) {
    QString title = "Control", y = "Y", x = "X";
    // The values are k, the mean, the standard deviation and then the four warning and control
    // limits.
    ControlChartValues v{50, 10, 2, 0, 0, 0, 0};
    Graph().Options.DateX = true;
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       EXPECT_EQ(f.HeightTwips(), 8235);
                       EXPECT_FALSE(f.ccframe->isHidden());
                       EXPECT_TRUE(f.series->isHidden());
                       EXPECT_NEAR(ChartOptionsForm::PositionTwips(f.ccframe).y(), 4350,
                                   kPixelTwips);
                       // The list offers every k from the one passed in down to 3, hence 50 - 3 +
                       // 1 = 48 entries, with the largest first and selected.
                       EXPECT_EQ(f.klist->count(), 48);  // 50 down to 3
                       EXPECT_EQ(f.klist->itemText(0), "50");
                       EXPECT_EQ(f.klist->currentText(), "50");
                       EXPECT_TRUE(f.opt_xdate->isChecked());
                       EXPECT_FALSE(f.xlabel->isEnabled());
                       for (QCheckBox* c : f.chk) EXPECT_TRUE(c->isChecked());
                       EXPECT_FALSE(f.mean->isEnabled());
                       EXPECT_FALSE(f.lwarn->isEnabled());
                       // Typing the mean and standard deviation and typing the limits exclude each
                       // other: ticking one box enables its own fields and disables the other box.
                       // A user has to untick the first before reaching the second, and the edit
                       // follows that order.
                       f.usermeansd->setChecked(true);
                       EXPECT_TRUE(f.mean->isEnabled());
                       EXPECT_FALSE(f.klist->isEnabled());
                       EXPECT_FALSE(f.userlimits->isEnabled());
                       f.usermeansd->setChecked(false);
                       f.userlimits->setChecked(true);
                       EXPECT_TRUE(f.lwarn->isEnabled());
                       EXPECT_FALSE(f.usermeansd->isEnabled());
                       EXPECT_FALSE(f.chk[0]->isEnabled());
                       f.lwarn->setText("1");
                       f.uwarn->setText("2");
                       f.lcontrol->setText("0.5");
                       f.ucontrol->setText("3");
                       // This tick is the one that comes back as Show2SD, which is why it is off
                       // below while Show3SD is still on.
                       f.chk[2]->setChecked(false);
                   }));
    EXPECT_TRUE(ShowControlChartOptions(title, y, x, v));
    EXPECT_TRUE(x.isEmpty());  // dates on the X axis take no label
    EXPECT_EQ(v.lowerWarning, 1);
    EXPECT_EQ(v.upperWarning, 2);
    EXPECT_EQ(v.lowerControl, 0.5);
    EXPECT_EQ(v.upperControl, 3);
    // The mean is read only when usermeansd is ticked. It was unticked again before OK, so the 10
    // passed in is kept.
    EXPECT_EQ(v.mean, 10);
    const GraphOptions& o = Graph().Options;
    // Manual2 records that the limits were typed, Manual1 that the mean and standard deviation
    // were.
    EXPECT_TRUE(o.Manual2);
    EXPECT_FALSE(o.Manual1);
    EXPECT_FALSE(o.Show2SD);
    EXPECT_TRUE(o.Show3SD);
}

TEST_F(GraphOptionDialogsTest, ControlChartMeanSdAndFirstK) {
    QString title = "Control", y = "Y", x = "X";
    ControlChartValues v{50, 10, 2, 1, 2, 3, 4};
    Graph().Options.Manual2 = true;  // the dialog opens with the limits ticked
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       EXPECT_TRUE(f.userlimits->isChecked());
                       EXPECT_FALSE(f.usermeansd->isEnabled());
                       // The limits tick has to go first, because while it is on the usermeansd
                       // box is disabled.
                       f.userlimits->setChecked(false);
                       f.usermeansd->setChecked(true);
                       f.mean->setText("12");
                       f.sd->setText("1.5");
                   }));
    EXPECT_TRUE(ShowControlChartOptions(title, y, x, v));
    EXPECT_EQ(x, "X");
    EXPECT_EQ(v.mean, 12);
    EXPECT_EQ(v.sd, 1.5);
    // Limits that were not typed do not keep the numbers passed in: with the user's own mean and
    // standard deviation, the lower warning limit comes back as the missing value M.
    EXPECT_EQ(v.lowerWarning, M);
    EXPECT_TRUE(Graph().Options.Manual1);
    EXPECT_FALSE(Graph().Options.Manual2);

    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       f.usermeansd->setChecked(false);
                       // The list can also be typed into, so k need not be picked from it. The 40
                       // is taken because neither kind of manual entry is ticked.
                       f.klist->setEditText("40");
                   }));
    EXPECT_TRUE(ShowControlChartOptions(title, y, x, v));
    EXPECT_EQ(v.k, 40);
    EXPECT_EQ(v.mean, 12);  // left as it was
    EXPECT_FALSE(Graph().Options.Manual1);

    // The smallest case: with k at 3 the list has the single entry 3, and a typed 2 falls below
    // the range and leaves k at 3.
    ControlChartValues three{3, 0, 0, 0, 0, 0, 0};
    dialogs->Queue(Press::Ok, EditAs<ChartOptionsForm>([](ChartOptionsForm& f) {
                       EXPECT_EQ(f.klist->count(), 1);
                       f.klist->setEditText("2");
                   }));
    EXPECT_TRUE(ShowControlChartOptions(title, y, x, three));
    EXPECT_EQ(three.k, 3);
}

TEST_F(GraphOptionDialogsTest, ChartHelpOpensTheCommandsHelp) {
    // A shared pointer, so that the test can still read the recorded calls after handing the
    // recorder to the scoped service.
    auto help = std::make_shared<platform::help::RecordingHelpService>();
    platform::help::ScopedHelpService scoped(help);
    // Set before the dialog is shown. The Help button must ask for the context of the command
    // being run, so this same number has to reach the recorder.
    platform::help::SetCurrentHelpContext(4321);
    QString title, y;
    QStringList titles;
    dialogs->Queue(Press::Cancel,
                   EditAs<ChartOptionsForm>([](ChartOptionsForm& f) { f.Help->click(); }));
    ShowLadderPlotOptions(title, y, titles);
    ASSERT_EQ(help->Calls().size(), 1u);
    EXPECT_EQ(help->Calls()[0].context, 4321);
}

// --- Box and whisker --------------------------------------------------------------------

TEST_F(GraphOptionDialogsTest, BoxWhiskerFillsAndReadsBack) {
    QStringList titles{"Height", "Weight"};
    BoxWhiskerChoice choice;
    dialogs->Queue(Press::Ok, EditAs<BoxWhiskerOptionsForm>([](BoxWhiskerOptionsForm& f) {
                       EXPECT_EQ(f.title->text(), "Box & whisker plot from Book 1");
                       EXPECT_EQ(f.series->Labels(), (QStringList{"Height", "Weight"}));
                       // The message quotes the smallest and largest data values passed to the
                       // call, here 1.25 and 80, as a guide for typing gates.
                       EXPECT_EQ(f.msg->text(), kRangeMessageStart + "1.25 to 80.");
                       EXPECT_TRUE(f.plot[0]->isChecked());
                       f.gatel->setText("2");
                       f.gater->setText("70");
                       // Ticking the fences after typing the gates disables the gate boxes but
                       // keeps their text, so the choice comes back with fences set and the gates
                       // 2 and 70 as well.
                       f.fences->setChecked(true);
                       EXPECT_FALSE(f.gatel->isEnabled());
                       EXPECT_EQ(f.gatel->text(), "2");  // disabled, not emptied
                       f.plot[1]->setChecked(true);
                       f.title->setText("  My plot ");
                       f.series->TypeIntoRow(0, " Tall ");
                   }));
    ASSERT_TRUE(ShowBoxWhiskerOptions("Book 1", titles, 1.25, 80, choice));
    EXPECT_EQ(dialogs->Shown(), QStringList{"Box & whisker plotting options"});
    EXPECT_EQ(choice.title, "My plot");
    EXPECT_TRUE(choice.fences);
    EXPECT_EQ(choice.lowerGate, 2);
    EXPECT_EQ(choice.upperGate, 70);
    // plotType counts from 1 while the buttons count from 0: plot[1] gives 2, and plot[2] in the
    // next test gives 3.
    EXPECT_EQ(choice.plotType, 2);
    EXPECT_EQ(titles, (QStringList{"Tall", "Weight"}));
}

TEST_F(GraphOptionDialogsTest, BoxWhiskerBlankGatesAndCancel) {
    QStringList titles{"A"};
    BoxWhiskerChoice choice;
    dialogs->Queue(Press::Ok, EditAs<BoxWhiskerOptionsForm>([](BoxWhiskerOptionsForm& f) {
                       f.gater->setText("top");
                       f.plot[2]->setChecked(true);
                   }));
    ASSERT_TRUE(ShowBoxWhiskerOptions("data.kvw", titles, 0, 1, choice));
    // A gate is optional, so a blank box and a text that is no number both give the missing value
    // M, without a message. The scale limits dialog refuses the same input.
    EXPECT_EQ(choice.lowerGate, M);
    EXPECT_EQ(choice.upperGate, M);
    EXPECT_EQ(choice.plotType, 3);

    dialogs->Queue(Press::Cancel, EditAs<BoxWhiskerOptionsForm>([](BoxWhiskerOptionsForm& f) {
                       f.series->item(0)->setText("B");
                   }));
    EXPECT_FALSE(ShowBoxWhiskerOptions("data.kvw", titles, 0, 1, choice));
    EXPECT_EQ(titles, QStringList{"A"});
}

// A lower gate above the upper one is refused while the form stays up; equal gates, one gate
// alone, and fences in place of typed gates are taken.
TEST_F(GraphOptionDialogsTest, BoxWhiskerRefusesALowerGateAboveTheUpper) {
    platform::dialogs::ScopedScriptedMessages messages;
    QStringList titles{"A"};
    BoxWhiskerChoice choice;
    dialogs->Queue(Press::Ok, EditAs<BoxWhiskerOptionsForm>([&](BoxWhiskerOptionsForm& f) {
                       f.gatel->setText("70");
                       f.gater->setText("2");
                       // Pressed inside the edit so that the refusal can be looked at while the
                       // form is up; the queued OK follows once the upper gate has been raised to
                       // 70.
                       f.OK->click();
                       ASSERT_EQ(messages->Shown().size(), 1u);
                       EXPECT_EQ(messages->Shown().back().prompt,
                                 "The lower gate (70) must not be above the upper gate (2).");
                       EXPECT_EQ(messages->Shown().back().caption,
                                 "Box & whisker plotting options");
                       EXPECT_TRUE(f.isVisible());
                       // This form's Tag reads "Cancel" here, where the scale limits form has an
                       // empty one: the refused OK has not turned the answer into an acceptance.
                       EXPECT_EQ(f.Tag(), "Cancel");
                       f.gater->setText("70");
                   }));
    ASSERT_TRUE(ShowBoxWhiskerOptions("Book 1", titles, 0, 100, choice));
    EXPECT_EQ(choice.lowerGate, 70);
    EXPECT_EQ(choice.upperGate, 70);
    // The first case has no upper gate to compare with. The second repeats the 70 and 2 refused
    // above, but with fences ticked the typed gates are not used, so their order does not matter.
    for (const auto& [lower, upper, fences] :
         std::vector<std::tuple<QString, QString, bool>>{{"70", "", false}, {"70", "2", true}}) {
        dialogs->Queue(Press::Ok, EditAs<BoxWhiskerOptionsForm>([&](BoxWhiskerOptionsForm& f) {
                           f.gatel->setText(lower);
                           f.gater->setText(upper);
                           f.fences->setChecked(fences);
                       }));
        EXPECT_TRUE(ShowBoxWhiskerOptions("Book 1", titles, 0, 100, choice));
    }
    // Still the one message from the first refusal, so equal gates and both cases of the loop went
    // through without a question.
    EXPECT_EQ(messages->Shown().size(), 1u);
}

// --- Histogram bins ---------------------------------------------------------------------

// A bin interval of 0 or below is refused by Manual Reset and by OK, the form staying up.
TEST_F(GraphOptionDialogsTest, HistogramRefusesAnIntervalOfZeroOrBelow) {
    platform::dialogs::ScopedScriptedMessages messages;
    const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    double min = 1, max = 10;
    int32_t bins = -1;
    double interval = -1, minMid = -1;
    dialogs->Queue(Press::Ok, EditAs<HistogramBinForm>([&](HistogramBinForm& f) {
                       // Kept to show that a refused interval leaves the bin table as it was, and
                       // does not clear it or fill it with the bad value.
                       const QStringList proposed = f.Preview();
                       for (const char* typed : {"-1", "0", "none"}) {
                           SCOPED_TRACE(typed);
                           f.MidInt->setText(QString::fromLatin1(typed));
                           // Both buttons are tried with each text, a negative number, zero and no
                           // number, which makes the 3 x 2 = 6 messages counted at the end.
                           for (QPushButton* b : {f.Manual, f.btn_ok}) {
                               const size_t before = messages->Shown().size();
                               b->click();
                               ASSERT_EQ(messages->Shown().size(), before + 1);
                               EXPECT_EQ(messages->Shown().back().prompt,
                                         "The bin mid-point interval must be greater than 0.");
                               EXPECT_EQ(messages->Shown().back().caption, "Histogram Bin Setup");
                               EXPECT_TRUE(f.isVisible());
                               EXPECT_TRUE(f.Tag().isEmpty());
                               EXPECT_EQ(f.Preview(), proposed);
                           }
                       }
                       // The form is left with a valid interval so that the queued OK is accepted
                       // and the call returns true.
                       f.MidInt->setText("1.5");
                   }));
    ASSERT_TRUE(ShowHistogramBinSetup(v, min, max, bins, interval, minMid));
    EXPECT_EQ(messages->Shown().size(), 6u);
    EXPECT_EQ(interval, 1.5);
}

TEST_F(GraphOptionDialogsTest, HistogramProposesOnShowAndReturnsTheBoxes) {
    const std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    double min = 1, max = 10;
    int32_t bins = -1;
    double interval = -1, minMid = -1;
    dialogs->Queue(Press::Ok, EditAs<HistogramBinForm>([](HistogramBinForm& f) {
                       EXPECT_EQ(f.DataMin->text(), "1");
                       EXPECT_EQ(f.DataMax->text(), "10");
                       // For the data 1 to 10 the form proposes 6 bins with mid-points 0, 2, 4, 6,
                       // 8 and 10. Each reaches 1 to either side, so together they cover -1 to 11.
                       EXPECT_EQ(f.Bins->text(), "6");
                       EXPECT_EQ(f.MidMin->text(), "0");
                       EXPECT_EQ(f.MidInt->text(), "2");
                       // The preview has a heading row before the bins: 6 bins give 7 rows, and
                       // the 20 bins below give 21.
                       EXPECT_EQ(f.Preview().size(), 7);
                       f.Bins->setText("25");
                       f.ResetPartial->click();
                       // The number of bins is capped at 20, and the box itself is corrected to
                       // show it.
                       EXPECT_EQ(f.Bins->text(), "20");
                       EXPECT_EQ(f.Preview().size(), 21);
                       f.Bins->setText("0");
                       f.Manual->click();
                       // With no bins, only the heading row is left in the table.
                       EXPECT_EQ(f.Preview(), QStringList{"Low\tMid-point\tHigh"});
                       // The full reset drops what was typed and returns to the proposal worked
                       // out from the data, hence 6 bins again.
                       f.ResetFull->click();
                       EXPECT_EQ(f.Bins->text(), "6");
                       // Typed without "Manual Reset": still what the histogram uses.
                       f.Bins->setText("4");
                       f.MidMin->setText("2.5");
                       f.MidInt->setText("2.5");
                   }));
    ASSERT_TRUE(ShowHistogramBinSetup(v, min, max, bins, interval, minMid));
    EXPECT_EQ(dialogs->Shown(), QStringList{"Histogram Bin Setup"});
    // The results are read from the boxes when OK is pressed, not from the table last drawn, which
    // still showed the 6 proposed bins.
    EXPECT_EQ(bins, 4);
    EXPECT_EQ(minMid, 2.5);
    EXPECT_EQ(interval, 2.5);
}

TEST_F(GraphOptionDialogsTest, HistogramCancelEndsTheCommand) {
    const std::vector<double> v = {5, 5, 5};
    double min = 5, max = 5;
    // Starting at -1, a value the dialog would not return, lets the test see that Cancel leaves
    // the bin count unwritten.
    int32_t bins = -1;
    double interval = -1, minMid = -1;
    dialogs->Queue(Press::Cancel);
    EXPECT_FALSE(ShowHistogramBinSetup(v, min, max, bins, interval, minMid));
    EXPECT_EQ(bins, -1);
    // min and max are changed as the form proposes its bins, before any button is pressed, so
    // Cancel does not undo it. Equal values of 5 have no width to divide, and the range becomes 4
    // to 6.
    EXPECT_EQ(min, 4);  // the proposal widened the range of equal values
    EXPECT_EQ(max, 6);
    // The close box must end the command just as Cancel does. This second call starts from the
    // widened range of 4 to 6.
    dialogs->Queue(Press::Close);
    EXPECT_FALSE(ShowHistogramBinSetup(v, min, max, bins, interval, minMid));
}

}  // namespace
}  // namespace korvane::graphics

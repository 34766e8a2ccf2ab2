// counts_input_entry_test.cpp: counts typed into the counts calculator as a user types them:
// Tab and Shift+Tab through the grids of strata, of 2 by k and r by c tables, typing landing in
// the cell shown as the active one; input a test cannot take refused with a message naming the
// box, the cell or the table, with nothing computed and nothing rewritten; and each form
// starting with its own values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::counts {
namespace {

namespace dlg = platform::dialogs;
using EntryLauncher = void (*)(int32_t, int16_t);

// Keys as a user presses them, each to the widget that has the focus: a word of the script is
// "Enter", "Tab", "Shift+Tab" or text typed character by character. With settle, pending events run
// after every key, as they do between the keys of a person typing.
void PressKeys(const QString& script, bool settle = true) {
    // Words are cut at spaces and empty parts are dropped, so typed text cannot itself hold a
    // space, and the words Enter, Tab and Shift+Tab cannot be typed as text.
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Looks up the focus afresh for each key, because a key may open a cell editor or move the
        // focus, and the next key then belongs to another widget.
        auto press = [&](Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
            QWidget* focus = QApplication::focusWidget();
            // A failed assertion returns from this lambda and not from PressKeys, so the remaining
            // keys of the script are still tried and may report the same failure again.
            ASSERT_NE(focus, nullptr);
            QKeyEvent down(QEvent::KeyPress, key, mods, text);
            QKeyEvent up(QEvent::KeyRelease, key, mods, text);
            QApplication::sendEvent(focus, &down);
            // The release goes to whichever widget has the focus after the press. When a digit
            // pressed on the grid opens an editor, the editor gets the release, as with a real
            // keyboard.
            QApplication::sendEvent(QApplication::focusWidget(), &up);
            // Without settle the keys follow one another before posted events run, so a grid that
            // puts off part of a move or a commit to the event loop is tested too.
            if (settle) korvane::testing::FlushEvents();
        };
        if (word == QLatin1String("Enter")) {
            press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        } else if (word == QLatin1String("Tab")) {
            press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        } else if (word == QLatin1String("Shift+Tab")) {
            // Qt reports Shift+Tab as Key_Backtab with the shift modifier and not as Key_Tab, so a
            // handler that looks for Key_Tab alone would miss it.
            press(Qt::Key_Backtab, Qt::ShiftModifier, QString());
        } else {
            for (const QChar ch : word) {
                // Qt's key codes for digits, capitals and ASCII punctuation equal their character
                // codes. In "1e300" the 1 becomes Key_0 + 1, and the e is raised to E, giving
                // Key_A + 4 = Key_E; the point of "2.5" and the minus of "-8" pass through as they
                // are. A letter outside A to Z would give a meaningless key code.
                const Qt::Key key = ch.isDigit() ? Qt::Key(Qt::Key_0 + ch.digitValue())
                                    : ch.isLetter()
                                        ? Qt::Key(Qt::Key_A + (ch.toUpper().unicode() - 'A'))
                                        : Qt::Key(ch.unicode());
                // The character typed travels in the text argument, so "abc" arrives in lower case
                // although its key codes are those of the capitals.
                press(key, Qt::NoModifier, QString(ch));
            }
        }
    }
}

// Fixture for tests that work a real counts window. A test hands its steps to Open as a callback,
// and the message boxes shown meanwhile are collected in the messages object, to be compared
// afterwards.
class EntryTest : public korvane::testing::StartedProgramTest {
protected:
    // Queues the work before launching, so that it is waiting when the calculator's dialog comes
    // up. The callbacks capture locals of the test by reference and the tests read Shown()
    // straight after Open, so the work has to be finished by the time launch returns.
    void Open(EntryLauncher launch, const char* section, int16_t subItem,
              std::function<void(CountsWindow&)> work) {
        calculators->Queue([work = std::move(work)](QDialog* d) {
            // The queue hands over a plain QDialog. If the launcher opened another kind of dialog
            // the cast gives null, and the assertion leaves before the test's steps can use it.
            auto* w = qobject_cast<CountsWindow*>(d);
            ASSERT_NE(w, nullptr);
            // PressKeys sends to the application's focus widget, which is null while no window is
            // active. Showing and activating the window and then running the events gives it a
            // focus before the work starts.
            w->show();
            w->activateWindow();
            QApplication::setActiveWindow(w);
            korvane::testing::FlushEvents();
            work(*w);
            // The report is emptied once the work is done, so text from Out() has to be checked
            // inside the callback and not after Open returns.
            w->Out()->clear();
        });
        // The sub-item is passed twice: once inside the help context built from it and the
        // section, and once as the form to open.
        launch(CountsHelpContext(QString::fromLatin1(section), subItem), subItem);
    }
    // A mouse click on a grid cell, then the keys.
    static void ClickCell(CountsWindow& w, int row, int column) {
        platform::grid::GridTableView* t = w.Dat()->table();
        // Rows and columns are counted from 1 in these tests and from 0 in the model, so cell (2,
        // 1) is index (1, 0). visualRect gives viewport coordinates, which is why the click goes
        // to the viewport and not to the table.
        const QRect cell = t->visualRect(t->model()->index(row - 1, column - 1));
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, cell.center());
        korvane::testing::FlushEvents();
    }
    // Replaces what the box holds instead of adding to it, which matters for a box that starts
    // with a value of its own, such as the .5 in the first proportions form.
    static void TypeInBox(CountsWindow& w, int box, const char* text) {
        QLineEdit* v = w.Value(box);
        v->setFocus();
        korvane::testing::FlushEvents();
        // Selecting comes after the focus events have run, so that nothing they do to the cursor
        // or the selection can undo it; otherwise the new text could be added to the old.
        v->selectAll();
        // Typing an empty string sends no key and would leave the selected text in place, so an
        // empty value is entered by pressing Delete on the selection.
        if (*text == '\0')
            QTest::keyClick(v, Qt::Key_Delete);
        else
            QTest::keyClicks(v, QString::fromUtf8(text));
    }
    // Presses the button with the mouse, as a user does, and returns the whole report. A refused
    // calculation is recognised by a report holding nothing but white space.
    static QString Calculate(CountsWindow& w) {
        QTest::mouseClick(w.CalcButton(), Qt::LeftButton);
        korvane::testing::FlushEvents();
        return w.Out()->text();
    }
    // Gives the prompts in the order shown since the last ClearShown. Tests compare the whole
    // list, so an extra message fails them as surely as a missing one.
    std::vector<QString> Shown() {
        std::vector<QString> out;
        for (const dlg::MessageRequest& r : messages->Shown()) out.push_back(r.prompt);
        return out;
    }
};

void ExpectInOrder(const QString& text, std::initializer_list<const char*> parts) {
    // The search for a part starts where the part before it ended: one found at 40 with 5
    // characters moves the start to 45. A missing part leaves the start where it was, so the later
    // parts are still checked.
    int from = 0;
    for (const char* p : parts) {
        const int at = text.indexOf(QString::fromUtf8(p), from);
        EXPECT_GE(at, 0) << "missing, or out of order: " << p << "\n" << text.toStdString();
        // qstrlen counts bytes while the position counts characters; the two agree as long as the
        // parts are plain ASCII.
        if (at >= 0) from = at + int(qstrlen(p));
    }
}

// The cell the grid shows as the current one is the workbook's active cell, with no editor
// left open on another.
void ExpectOneCurrentCell(CountsWindow& w, int row, int column) {
    platform::grid::GridTableView* t = w.Dat()->table();
    EXPECT_EQ(w.DatBook()->activeCell().row, row);
    EXPECT_EQ(w.DatBook()->activeCell().column, column);
    // The workbook counts from 1 and the view from 0, so the active cell (11, 1) must appear as
    // view row 10, column 0.
    EXPECT_EQ(t->currentIndex().row(), row - 1);
    EXPECT_EQ(t->currentIndex().column(), column - 1);
    // A cell still being edited fails here, so a test whose last key was part of a number has to
    // commit the edit before calling this.
    EXPECT_FALSE(t->editing());
}

TEST_F(EntryTest, TabWalksTheStrataInReadingOrder) {
    // Typed with and without pending events running between the keys.
    for (const bool settle : {true, false}) {
        SCOPED_TRACE(settle ? "events between keys" : "keys at once");
        Open(launch::LaunchChiSquareCalculator, "Chi", 6, [&](CountsWindow& w) {
            platform::grid::Workbook* b = w.DatBook();
            // Table t takes three rows from row 3t - 2: its title, then two rows of counts. The
            // first count of Table 1 is therefore in row 2, and the titles are in rows 1, 4, 7 and
            // 10.
            ClickCell(w, 2, 1);
            // Twelve counts, each followed by Tab. The last Tab leaves the third table in row 9
            // and passes the title in row 10, so it lands on the first count of Table 4, in row
            // 11.
            PressKeys(QStringLiteral("10 Tab 5 Tab 8 Tab 12 Tab 6 Tab 4 Tab 5 Tab 9 Tab 3 Tab 3 "
                                     "Tab 2 Tab 6 Tab"),
                      settle);
            // In the pass without events between keys, whatever the grid has put off must run
            // before the cells are read.
            korvane::testing::FlushEvents();
            // Each table's two count rows, the separator rows untouched.
            const int rows[6] = {2, 3, 5, 6, 8, 9};
            // Held as typed, row by row. The report further down lists a table by columns instead,
            // so 10 5 / 8 12 is printed as 10, 8, 5, 12, the order in which R fills an array.
            const double typed[6][2] = {{10, 5}, {8, 12}, {6, 4}, {5, 9}, {3, 3}, {2, 6}};
            for (int i = 0; i < 6; ++i)
                for (int c = 0; c < 2; ++c) {
                    // Labels a failure with row and column as two digits: row 5, column 2 gives
                    // 52.
                    SCOPED_TRACE(rows[i] * 10 + c + 1);
                    // The type is checked besides the value, so a count stored as text is caught.
                    EXPECT_EQ(b->cellType(rows[i], c + 1), platform::grid::kTypeNumber);
                    EXPECT_EQ(b->number(rows[i], c + 1), typed[i][c]);
                }
            // Tab must not have put a count over a title. Four titles are checked although three
            // tables are filled, since the last Tab passed over the fourth.
            for (int t = 1; t <= 4; ++t)
                EXPECT_EQ(b->text(3 * t - 2, 1), QString("Table %1").arg(t));
            ExpectOneCurrentCell(w, 11, 1);
            // Shift+Tab goes back over the separator row into the last cell of the table before;
            // from the first count it stays.
            PressKeys(QStringLiteral("Shift+Tab"), settle);
            ExpectOneCurrentCell(w, 9, 2);
            // From (9, 2) the four steps back are (9, 1), (8, 2), (8, 1) and then (6, 2), passing
            // over the title in row 7.
            PressKeys(QStringLiteral("Shift+Tab Shift+Tab Shift+Tab Shift+Tab"), settle);
            ExpectOneCurrentCell(w, 6, 2);
            ClickCell(w, 2, 1);
            PressKeys(QStringLiteral("Shift+Tab"), settle);
            ExpectOneCurrentCell(w, 2, 1);
            // The answer has to be queued before the button is pressed, because the question comes
            // up during the calculation. The expected estimate is sum(ad/n) / sum(bc/n) over the
            // three tables: (120/35 + 54/24 + 18/14) / (40/35 + 20/24 + 6/14) = 6.9643 / 2.4048 =
            // 2.8960.
            messages->Queue(dlg::kResultNo);  // no exact methods
            // R 4.x: mantelhaen.test(array(c(10,8,5,12, 6,5,4,9, 3,2,3,6), c(2,2,3))):
            // estimate 2.896039604, 95% limits 1.099147960 to 7.630497157, X-squared 3.61161894.
            ExpectInOrder(Calculate(w), {"1\t10\t8\t5\t12", "2\t6\t5\t4\t9", "3\t3\t2\t3\t6",
                                         "(Robins-Breslow-Greenland) = 2.89604",
                                         "= 1.099148 to 7.630497", "Chi-square (M-H) = 3.611619"});
            EXPECT_EQ(Shown(), std::vector<QString>{"Try exact methods?\nThis occasionally "
                                                    "takes a long time."});
            // Messages pile up across windows, so without this the second pass of the loop would
            // find the question twice.
            messages->ClearShown();
        });
    }
}

TEST_F(EntryTest, WoolfPoolsTheCorrectedTablesWithTheirOwnVariances) {
    Open(launch::LaunchChiSquareCalculator, "Chi", 7, [&](CountsWindow& w) {
        ClickCell(w, 2, 1);
        // No Tab follows the 18, so pressing Calculate has to take in a cell still being edited.
        // Table 1 gives L = log(10.5 x 25.5 / (20.5 x 15.5)) = -0.1712 with v = 0.2478, and Table
        // 2 gives L = 0.6603 with v = 0.4055. The pooled variance is 1 / (4.0363 + 2.4658) =
        // 0.1538, and two tables leave 1 degree of freedom.
        PressKeys(QStringLiteral("10 Tab 20 Tab 15 Tab 25 Tab 8 Tab 12 Tab 6 Tab 18"));
        // R 4.x, 0.5 added to every cell of 10 20 / 15 25 and 8 12 / 6 18, the inverse-variance
        // formulas coded by hand: L = log((a+.5)(d+.5)/((b+.5)(c+.5))), v = sum(1/(cells+.5)),
        // pooled variance 1/sum(1/v) = 0.15379589160043, Q = sum(L^2/v) - sum(L/v)^2/sum(1/v)
        // = 1.05835519668144, pooled log odds ratio 0.14412550893507.
        ExpectInOrder(Calculate(w), {"Pooled estimate with 0.5 added to each cell",
                                     "Pooled log odds ratio = 0.144126", "Variance = 0.153796",
                                     "Chi-square for heterogeneity = 1.058355 (DF = 1)"});
        // This form asks nothing about exact methods, unlike the Mantel-Haenszel form, so no
        // answer is queued and no message may appear.
        EXPECT_TRUE(Shown().empty());
    });
}

TEST_F(EntryTest, TabWalksTheTablesOfRows) {
    // One grid form with a key script. The cells listed are row, column and expected value; cells
    // left out of the list are not checked.
    struct Case {
        const char* section;
        int16_t sub;
        EntryLauncher launch;
        const char* keys;
        std::vector<std::tuple<int, int, double>> cells;
        int row, column;  // the active cell after the keys
    };
    // In the scores case the 2 is typed in (2, 3) and two steps back end on (2, 1). In the Enter
    // case 90 is left for (2, 1), two bare Enters pass (2, 1) and (2, 2), and 30 goes into (3, 1).
    // In the r by c case the third Tab reaches (1, 4), a bare Enter moves down to (2, 4), and the
    // Enter after 7 ends on (3, 4).
    const Case cases[] = {
        // 2 by k: along each row of two counts, then to the next row.
        {"Chi",
         1,
         launch::LaunchChiSquareCalculator,
         "10 Tab 90 Tab 20 Tab 80 Tab 30 Tab 70 Tab",
         {{1, 1, 10}, {1, 2, 90}, {2, 1, 20}, {2, 2, 80}, {3, 1, 30}, {3, 2, 70}},
         4,
         1},
        // 2 by k with scores: three columns to a row.
        {"Chi",
         3,
         launch::LaunchChiSquareCalculator,
         "10 Tab 90 Tab 1 Tab 20 Tab 80 Tab 2 Shift+Tab Shift+Tab",
         {{1, 3, 1}, {2, 1, 20}, {2, 3, 2}},
         2,
         1},
        // 2 by k: Enter, typed or not, walks the same way.
        {"Chi",
         2,
         launch::LaunchChiSquareCalculator,
         "10 Enter 90 Enter Enter Enter 30",
         {{1, 1, 10}, {1, 2, 90}, {3, 1, 30}},
         3,
         1},
        // r by c: along the row; Enter goes down one row, typed or not.
        {"Exact",
         3,
         launch::LaunchExactTestsCalculator,
         "4 Tab 5 Tab 6 Tab Enter 7 Enter",
         {{1, 1, 4}, {1, 2, 5}, {1, 3, 6}, {2, 4, 7}},
         3,
         4},
        // Direct standardisation: three columns to a group.
        {"Rate",
         2,
         launch::LaunchRatesCalculator,
         "5 Tab 1000 Tab 6000 Tab 40",
         {{1, 3, 6000}, {2, 1, 40}},
         2,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Open(c.launch, c.section, c.sub, [&](CountsWindow& w) {
            ClickCell(w, 1, 1);
            PressKeys(QString::fromLatin1(c.keys));
            // While a cell is being edited the focus is in an editor inside the viewport and not
            // on the table itself, so either place counts as still being in the grid.
            ASSERT_TRUE(w.Dat()->table()->hasFocus() ||
                        w.Dat()->table()->viewport()->isAncestorOf(QApplication::focusWidget()));
            // Several scripts end in the middle of a number, such as the 40 of the standardisation
            // case. Until it is committed the workbook does not have to hold it, and the check for
            // an open editor would fail.
            w.Dat()->commitEdit();
            for (const auto& [row, column, value] : c.cells) {
                SCOPED_TRACE(row * 10 + column);
                EXPECT_EQ(w.DatBook()->number(row, column), value);
            }
            ExpectOneCurrentCell(w, c.row, c.column);
        });
    }
}

TEST_F(EntryTest, AStratumTypedInPartIsRefusedByName) {
    struct Case {
        const char* keys;
        const char* message;
    };
    // After 12 Tab the cursor is on (5, 1). Two more Tabs reach (6, 1), so 5 and 9 fill just the
    // second row of Table 2; four more reach (8, 1), leaving Table 2 empty. Rows in the messages
    // are counted within the table: grid row 3 is row 2 of Table 1. 1e300 reads as a number and is
    // refused for its size.
    const Case cases[] = {
        // Table 2 without its first row.
        {"10 Tab 5 Tab 8 Tab 12 Tab Tab Tab 5 Tab 9",
         "Error: Table 2 holds 2 of its four counts; type all four, or clear the table."},
        // Table 3 after an empty Table 2 would not be read.
        {"10 Tab 5 Tab 8 Tab 12 Tab Tab Tab Tab Tab 3 Tab 3 Tab 2 Tab 6",
         "Error: Table 2 is empty but Table 3 holds counts; type the tables one after another "
         "from Table 1."},
        {"10 Tab 5 Tab 8 Tab abc",
         "Error: the cell in Table 1, row 2, column 2 does not hold a number."},
        {"10 Tab 5 Tab 8 Tab 1e300",
         "Error: the cell in Table 1, row 2, column 2 holds a count above 2147483647, the largest "
         "the tests take."},
    };
    // Both forms that take strata, Mantel-Haenszel and Woolf, must refuse the same input in the
    // same words.
    for (const int16_t sub : {6, 7})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.keys);
            Open(launch::LaunchChiSquareCalculator, "Chi", sub, [&](CountsWindow& w) {
                ClickCell(w, 2, 1);
                PressKeys(QString::fromLatin1(c.keys));
                EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
            });
            // The list must hold the refusal alone, so in the Mantel-Haenszel form the question
            // about exact methods may not be asked for input that is refused.
            EXPECT_EQ(Shown(), std::vector<QString>{QString::fromUtf8(c.message)});
            messages->ClearShown();
        }
}

// A typed Woolf table with an empty row names the table and the row, as the worksheet route does.
TEST_F(EntryTest, AWoolfTableWithAnEmptyRowIsNamed) {
    Open(launch::LaunchChiSquareCalculator, "Chi", 7, [&](CountsWindow& w) {
        ClickCell(w, 2, 1);
        // The zeros are valid counts and the table is complete, so it passes the checks on single
        // cells; it is refused because its second row adds up to 0.
        PressKeys(QStringLiteral("10 Tab 5 Tab 0 Tab 0"));
        EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
    });
    EXPECT_EQ(Shown(), std::vector<QString>{QStringLiteral(
                           "Error: invalid data input.\nTable 1: its second (control) row holds no "
                           "subject; each row of a table needs a count above 0.")});
}

// One refused input: the form to open, what to type, and the full text of the message expected.
// The name serves to label a failure.
struct Refusal {
    const char* name;
    EntryLauncher launch;
    const char* section;
    int16_t sub;
    // Box number and text, typed in the order listed. In the 2 by 2 forms the numbers run down the
    // columns: 1 and 2 are the first column, 4 and 5 the second, so box 4 is row Present, column
    // Absent.
    std::vector<std::pair<int, const char*>> boxes;
    std::vector<std::tuple<int, int, const char*>> cells;  // typed into the grid
    const char* message;
};

// Compares whole messages, so a change to a caption of a box, row or column that a message quotes
// has to be made here too.
TEST_F(EntryTest, InputATestCannotTakeIsRefusedNamingItsBox) {
    const EntryLauncher chi = launch::LaunchChiSquareCalculator;
    const EntryLauncher exact = launch::LaunchExactTestsCalculator;
    const EntryLauncher misc = launch::LaunchClinicalEpiCalculator;
    const EntryLauncher prop = launch::LaunchProportionsCalculator;
    // Some forms are reached from two calculators, and both routes are tried: time at risk from
    // the rates and the exact sections, matched pairs from the chi-square and the exact sections.
    const EntryLauncher rate = launch::LaunchRatesCalculator;
    // Some cases break a rule for one entry, others a rule that ties entries together: paired
    // counts of 30, 20 and 10 add up to 60 against a total of 50, and a table of zeros has valid
    // cells but no subjects. Single entries come first: the 2 by 2 table with 2.5 also has an
    // empty second row, yet the message is about the 2.5. Limits are tried at their edge, as with
    // a sensitivity of exactly 1.
    const std::vector<Refusal> cases = {
        {"responders above their total",
         prop,
         "Prop",
         2,
         {{0, "50"}, {1, "60"}, {2, "40"}, {3, "10"}},
         {},
         "Error: the box \"Number responding in SAMPLE 1\" holds more than the box \"Total "
         "observations in SAMPLE 1\"."},
        {"responders above the second total",
         prop,
         "Prop",
         2,
         {{0, "50"}, {1, "20"}, {2, "40"}, {3, "41"}},
         {},
         "Error: the box \"Number responding in SAMPLE 2\" holds more than the box \"Total "
         "observations in SAMPLE 2\"."},
        {"no second sample",
         prop,
         "Prop",
         2,
         {{0, "40"}, {1, "15"}, {2, ""}, {3, ""}},
         {},
         "Error: the box \"Total observations in SAMPLE 2\" must hold a count: a whole number of "
         "1 or more."},
        {"paired counts above the total",
         prop,
         "Prop",
         1,
         {{0, "50"}, {1, "30"}, {2, "20"}, {3, "10"}},
         {},
         "Error: the boxes \"Number responding in BOTH categories\", \"Number responding in FIRST "
         "category only\" and \"Number responding in SECOND category only\" add up to more than "
         "the box \"TOTAL number in study\"."},
        {"a fractional total",
         prop,
         "Prop",
         0,
         {{0, "2.5"}, {1, "2"}},
         {},
         "Error: the box \"Total number of observations\" must hold a count: a whole number of 1 "
         "or more."},
        {"treated events above their total",
         misc,
         "Misc",
         4,
         {{0, "100"}, {1, "20"}, {2, "100"}, {3, "150"}},
         {},
         "Error: the box \"Number in TREATED group who suffer an event\" holds more than the box "
         "\"Total number in TREATED group\"."},
        {"text for the expected risk",
         misc,
         "Misc",
         4,
         {{0, "100"}, {1, "20"}, {2, "100"}, {3, "10"}, {6, "abc"}},
         {},
         "Error: the box \"Expected risk of event without treatment (optional)\" does not hold a "
         "number."},
        {"text in a diagnostic cell",
         misc,
         "Misc",
         2,
         {{1, "abc"}, {4, "5"}, {2, "3"}, {5, "27"}},
         {},
         "Error: the box in row \"Positive\", column \"Present\" does not hold a number."},
        {"text for a sensitivity",
         misc,
         "Misc",
         6,
         {{0, "high"}, {1, "0.05"}, {2, "1000"}},
         {},
         "Error: the box \"Probability of a POSITIVE test when subject HAS the test condition "
         "(i.e. sensitivity).\" does not hold a number."},
        {"a fractional 2 by 2 count",
         chi,
         "Chi",
         0,
         {{1, "12"}, {4, "2.5"}, {2, "0"}, {5, "0"}},
         {},
         "Error: the box in row \"Present\", column \"Absent\" must hold a count: a whole number "
         "of 0 or more."},
        {"a negative matched pair count",
         exact,
         "Exact",
         4,
         {{1, "12"}, {4, "9"}, {2, "-3"}, {5, "20"}},
         {},
         "Error: the box in row \"Absent\", column \"Present\" must hold a count: a whole number "
         "of 0 or more."},
        {"sign test subjects above the total",
         exact,
         "Exact",
         0,
         {{0, "10"}, {1, "12"}},
         {},
         "Error: the box \"Subjects with study characteristic\" holds more than the box \"Total "
         "observations in your sample\"."},
        {"no time at risk",
         rate,
         "Rate",
         0,
         {{0, "5"}, {1, "0"}},
         {},
         "Error: the box \"Time at risk of event during observation period (e.g. person-time)\" "
         "must hold a number above 0."},
        {"a negative time at risk, exact section",
         exact,
         "Exact",
         6,
         {{0, "5"}, {1, "-3"}},
         {},
         "Error: the box \"Time at risk of event during observation period (e.g. person-time)\" "
         "must hold a number above 0."},
        {"negative events",
         rate,
         "Rate",
         0,
         {{0, "-5"}, {1, "10"}},
         {},
         "Error: the box \"Number of events observed\" must hold a count: a whole number of 0 "
         "or more."},
        // R 4.2: poisson.test(2.5, 200) stops, the count must be a whole number.
        {"fractional events, exact section",
         exact,
         "Exact",
         6,
         {{0, "2.5"}, {1, "200"}},
         {},
         "Error: the box \"Number of events observed\" must hold a count: a whole number of 0 "
         "or more."},
        {"fractional events",
         rate,
         "Rate",
         0,
         {{0, "0.1"}, {1, "1"}},
         {},
         "Error: the box \"Number of events observed\" must hold a count: a whole number of 0 "
         "or more."},
        {"negative events, exact section",
         exact,
         "Exact",
         6,
         {{0, "-1"}, {1, "1"}},
         {},
         "Error: the box \"Number of events observed\" must hold a count: a whole number of 0 "
         "or more."},
        {"events beyond a count",
         exact,
         "Exact",
         6,
         {{0, "3e9"}, {1, "10"}},
         {},
         "Error: the box \"Number of events observed\" holds a count above 2147483647, the "
         "largest the tests take."},
        {"a negative count of cases",
         rate,
         "Rate",
         1,
         {{1, "-2"}, {4, "10"}, {2, "1000"}, {5, "2000"}},
         {},
         "Error: the box in row \"Cases\", column \"Exposed\" must hold a count: a whole number of "
         "0 or more."},
        {"no cases in either group",
         rate,
         "Rate",
         1,
         {{1, "0"}, {4, "0"}, {2, "1000"}, {5, "2000"}},
         {},
         "Error: the box in row \"Cases\", column \"Exposed\" and the box in row \"Cases\", "
         "column \"Not exposed\" are both 0; at least one case is needed to compare the rates."},
        {"no person-time",
         rate,
         "Rate",
         1,
         {{1, "15"}, {4, "10"}, {2, "1000"}, {5, "abc"}},
         {},
         "Error: the box in row \"Person-time\", column \"Not exposed\" does not hold a number."},
        {"observed deaths beyond a count",
         rate,
         "Rate",
         3,
         {{6, "1e300"}},
         {{1, 1, "50"}, {1, 2, "10000"}},
         "Error: the box \"Number of deaths observed in index population or sample\" holds a count "
         "above 2147483647, the largest the tests take."},
        {"text for a reference rate",
         rate,
         "Rate",
         3,
         {{6, "42"}},
         {{1, 1, "fifty"}, {1, 2, "10000"}},
         "Error: the cell in row \"Group 1\", column \"Reference Rate\" does not hold a number."},
        {"a stratum without person-time",
         rate,
         "Rate",
         2,
         {},
         {{1, 1, "5"}, {1, 2, "1000"}, {1, 3, "6000"}, {2, 1, "40"}, {2, 3, "4000"}},
         "Error: the cell in row \"Group 2\", column \"Index PT\" must hold a number above 0."},
        {"text in a 2 by k table",
         chi,
         "Chi",
         1,
         {},
         {{1, 1, "10"}, {1, 2, "90"}, {2, 1, "abc"}, {2, 2, "80"}},
         "Error: the cell in row 2, column \"+ success\" does not hold a number."},
        {"a fractional r by c count",
         chi,
         "Chi",
         4,
         {},
         {{1, 1, "4"}, {1, 2, "2.5"}, {2, 1, "6"}, {2, 2, "9"}},
         "Error: the cell in row 1, column \"B\" must hold a count: a whole number of 0 or more."},
        {"reference sizes of 0",
         rate,
         "Rate",
         2,
         {},
         {{1, 1, "5"}, {1, 2, "1000"}, {1, 3, "0"}, {2, 1, "40"}, {2, 2, "2000"}, {2, 3, "0"}},
         "Error: invalid data input.\nThe reference group sizes add up to 0: the standardised "
         "rate needs a reference population of 1 or more."},
        {"reference rates of 0",
         rate,
         "Rate",
         3,
         {{6, "5"}},
         {{1, 1, "0"}, {1, 2, "10000"}, {2, 1, "0"}, {2, 2, "5000"}},
         "Error: invalid data input.\nThe rates times the person-times add up to no expected "
         "event: at least one group needs a rate and a person-time above 0."},
        {"a kappa table of zeros",
         misc,
         "Misc",
         5,
         {},
         {{1, 1, "0"}, {1, 2, "0"}, {2, 1, "0"}, {2, 2, "0"}},
         "Error: invalid data input.\nThe table holds no counts: agreement needs a count above "
         "0."},
        {"an r by c table of zeros",
         chi,
         "Chi",
         4,
         {},
         {{1, 1, "0"}, {1, 2, "0"}, {2, 1, "0"}, {2, 2, "0"}},
         "Error: invalid data input.\nThe counts of the table add up to 0: it needs a count above "
         "0."},
        {"a negative likelihood ratio count",
         misc,
         "Misc",
         3,
         {},
         {{1, 1, "10"}, {1, 2, "2"}, {2, 1, "5"}, {2, 2, "-8"}},
         "Error: the cell in row \"Level 2\", column \"- feature\" must hold a count: a whole "
         "number of 0 or more."},
        {"a kappa count beyond a count",
         misc,
         "Misc",
         5,
         {},
         {{1, 1, "20"}, {1, 2, "1e10"}, {2, 1, "10"}, {2, 2, "15"}},
         "Error: the cell in row \"R1 (1)\", column \"R2 (2)\" holds a count above 2147483647, the "
         "largest the tests take."},
        {"no discordant pairs",
         exact,
         "Exact",
         4,
         {{1, "30"}, {4, "0"}, {2, "0"}, {5, "50"}},
         {},
         "Error: the table has no discordant pairs: the box in row \"Present\", column \"Absent\" "
         "and the box in row \"Absent\", column \"Present\" are both 0."},
        // An empty row is refused naming its two boxes, as a negative box is named.
        {"an empty row, expanded Fisher",
         exact,
         "Exact",
         2,
         {{1, "0"}, {4, "0"}, {2, "5"}, {5, "5"}},
         {},
         "Error: invalid data input.\nThe box in row \"Present\", column \"Present\" and the box "
         "in row \"Present\", column \"Absent\" add up to 0: each row and column of the table "
         "needs a count of 1 or more (this row is empty)."},
        {"an empty column, Fisher",
         exact,
         "Exact",
         1,
         {{1, "0"}, {4, "3"}, {2, "0"}, {5, "5"}},
         {},
         "Error: invalid data input.\nThe box in row \"Present\", column \"Present\" and the box "
         "in row \"Absent\", column \"Present\" add up to 0: each row and column of the table "
         "needs a count of 1 or more (this column is empty)."},
        {"no discordant pairs, chi-square section",
         chi,
         "Chi",
         5,
         {{1, "12"}, {4, "0"}, {2, "0"}, {5, "7"}},
         {},
         "Error: the table has no discordant pairs: the box in row \"Present\", column \"Absent\" "
         "and the box in row \"Absent\", column \"Present\" are both 0."},
        {"a screening population of 0",
         misc,
         "Misc",
         6,
         {{0, "0.9"}, {1, "0.05"}, {2, "0"}},
         {},
         "Error: the box \"Enter n where the population case rate for the condition is 1/n.\" must "
         "hold a number of 1 or more."},
        {"a sensitivity of 1",
         misc,
         "Misc",
         6,
         {{0, "1"}, {1, "0.05"}, {2, "1000"}},
         {},
         "Error: the box \"Probability of a POSITIVE test when subject HAS the test condition "
         "(i.e. sensitivity).\" must hold a probability above 0 and below 1."},
        {"a false-positive rate of 0",
         misc,
         "Misc",
         6,
         {{0, "0.9"}, {1, "0"}, {2, "1000"}},
         {},
         "Error: the box \"Probability of a POSITIVE test when subject does NOT have the condition "
         "(i.e. 1-specificity).\" must hold a probability above 0 and below 1."},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.launch, c.section, c.sub, [&](CountsWindow& w) {
            // Boxes are filled before the grid; the expected deaths cases need both, with box 6
            // for the deaths observed and the grid for the groups.
            for (const auto& [box, text] : c.boxes) TypeInBox(w, box, text);
            for (const auto& [row, column, text] : c.cells) {
                // Goes straight to the cell, so these cases do not depend on how Tab walks the
                // grid. Moving there is not enough for typing: PressKeys follows the focus, which
                // is still in a box if one was filled before.
                w.Dat()->goToCell(row, column);
                w.Dat()->table()->setFocus();
                korvane::testing::FlushEvents();
                PressKeys(QString::fromLatin1(text));
                // Each cell is committed before the next goToCell, so no entry depends on what a
                // jump does to an open editor.
                w.Dat()->commitEdit();
            }
            // The report must stay blank, and the boxes are then compared with the text typed, so
            // "2.5" may not turn into 2 or 3, nor "3e9" be written out in full.
            EXPECT_TRUE(Calculate(w).trimmed().isEmpty());
            // Nothing is rewritten.
            for (const auto& [box, text] : c.boxes)
                EXPECT_EQ(w.Value(box)->text(), QString::fromUtf8(text));
        });
        // The first message is added to the failure text; the check for an empty list is needed
        // because front() on an empty vector is undefined.
        EXPECT_EQ(Shown(), std::vector<QString>{QString::fromUtf8(c.message)})
            << (Shown().empty() ? std::string() : Shown().front().toStdString());
        // Keeps the next case's list to its own message.
        messages->ClearShown();
    }
}

TEST_F(EntryTest, EachFormStartsWithItsOwnValues) {
    // Box numbers are shared between forms: box 1 is the time at risk in the first rates form and
    // the exposed cases in the second. Going back and forth shows that the values belong to the
    // form and not to the box.
    Open(launch::LaunchRatesCalculator, "Rate", 0, [&](CountsWindow& w) {
        TypeInBox(w, 0, "5");
        TypeInBox(w, 1, "100");
        w.SectionOption("Rate", 1)->click();
        for (int box : {1, 2, 4, 5}) EXPECT_TRUE(w.Value(box)->text().isEmpty()) << box;
        // Typed into the same box number that held 100 in the other form; it must leave that 100
        // alone, and be back itself when this form is chosen again.
        TypeInBox(w, 1, "15");
        w.SectionOption("Rate", 0)->click();
        EXPECT_EQ(w.Value(0)->text(), "5");
        EXPECT_EQ(w.Value(1)->text(), "100");
        // 5 events over 100 give 0.05. Had the 15 from the other form been used, the rate would be
        // 5 / 15 = 0.333, so this checks the values calculated with and not just those displayed.
        EXPECT_EQ(Calculate(w).count(QStringLiteral("Rate = 0.05")), 1);
        w.SectionOption("Rate", 1)->click();
        EXPECT_EQ(w.Value(1)->text(), "15");
    });
    // The 2 by 2 tables of counts of a section are one table.
    Open(launch::LaunchChiSquareCalculator, "Chi", 0, [&](CountsWindow& w) {
        TypeInBox(w, 1, "10");
        // Here the count has to follow the user into the matched pairs form, the opposite of what
        // the rates forms do.
        w.SectionOption("Chi", 5)->click();
        EXPECT_EQ(w.Value(1)->text(), "10");
    });
    Open(launch::LaunchProportionsCalculator, "Prop", 0, [&](CountsWindow& w) {
        TypeInBox(w, 0, "20");
        TypeInBox(w, 1, "7");
        w.SectionOption("Prop", 2)->click();
        // Box 2 is among those that must be empty, although it holds .5 in the form just left: a
        // starting value may not carry over any more than a typed one.
        for (int box : {0, 1, 2, 3}) EXPECT_TRUE(w.Value(box)->text().isEmpty()) << box;
        w.SectionOption("Prop", 0)->click();
        EXPECT_EQ(w.Value(0)->text(), "20");
        EXPECT_EQ(w.Value(1)->text(), "7");
        // This box was not typed into, so .5 is the form's own starting value, which has to come
        // back after the other form showed the same box empty.
        EXPECT_EQ(w.Value(2)->text(), ".5");
    });
}

}  // namespace
}  // namespace korvane::analyses::counts

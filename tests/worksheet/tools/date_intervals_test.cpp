// date_intervals_test.cpp: Date & Time Intervals from its Data menu item: calendar units, the
// title, plain numbers and texts among the dates, a refused reference, and Undo.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "platform/grid/date_cells.h"
#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/date_intervals_computation.h"
#include "worksheet/tools/date_intervals_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

namespace grid = platform::grid;

double Serial(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return grid::dateSerial(QDate(y, mo, d), QTime(h, mi, s));
}

TEST(DateIntervals, CalendarUnits) {
    const double ref = Serial(2000, 1, 1);
    const double later = Serial(2000, 3, 15, 6, 30, 20);
    // R 4.x: difftime(as.POSIXct("2000-03-15 06:30:20", tz = "UTC"),
    // as.POSIXct("2000-01-01", tz = "UTC"), units = u), truncated: days 74.27, weeks 10.61,
    // hours 1782.51, mins 106950.33, secs 6417020.
    EXPECT_EQ(DateInterval(ref, later, DateUnit::Days), 74);
    EXPECT_EQ(DateInterval(ref, later, DateUnit::Weeks), 10);
    EXPECT_EQ(DateInterval(ref, later, DateUnit::Hours), 1782);
    EXPECT_EQ(DateInterval(ref, later, DateUnit::Minutes), 106950);
    EXPECT_EQ(DateInterval(ref, later, DateUnit::Seconds), 6417020);
    // R 4.x: difftime(as.Date("1999-12-18"), as.Date("2000-01-01"), units = "weeks") = -2.
    EXPECT_EQ(DateInterval(ref, Serial(1999, 12, 18), DateUnit::Weeks), -2);
    // Calendar boundaries, not time elapsed.
    EXPECT_EQ(DateInterval(ref, Serial(2000, 12, 31), DateUnit::Years), 0);
    EXPECT_EQ(DateInterval(ref, Serial(2001, 1, 1), DateUnit::Years), 1);
    EXPECT_EQ(DateInterval(Serial(2000, 1, 31), Serial(2000, 2, 1), DateUnit::Months), 1);
    EXPECT_EQ(DateInterval(Serial(2000, 1, 1, 23, 59), Serial(2000, 1, 2, 0, 1), DateUnit::Days),
              1);
    EXPECT_EQ(DateInterval(Serial(2000, 1, 1, 1, 59), Serial(2000, 1, 1, 2, 1), DateUnit::Hours),
              1);
    EXPECT_EQ(DateInterval(ref, ref + 13, DateUnit::Weeks), 1);
    EXPECT_EQ(DateInterval(ref, ref + 14, DateUnit::Weeks), 2);
    EXPECT_EQ(DateInterval(ref, ref - 13, DateUnit::Weeks), -1);
    // A time alone is that time on day 0.
    EXPECT_EQ(DateInterval(10.0 / 24, Serial(1899, 12, 31, 10), DateUnit::Hours), 24);
}

class DateIntervalsTest : public DataToolsTest {
protected:
    // Runs the tool on A1:A7 with the reference typed and the unit chosen; the results go to
    // the first sheet.
    void Run(const QStringList& references, int unit) {
        korvane::testing::WhenModalShown([=, this](QWidget* w) {
            auto* f = qobject_cast<DatesForm*>(w);
            if (f == nullptr) return;
            shownUnit_ = -1;
            for (int i = 0; i < 7; ++i)
                if (f->Option1(i)->isChecked()) shownUnit_ = i;
            for (const QString& r : references) {
                f->Text1()->setText(r);
                if (unit >= 0) f->Option1(unit)->setChecked(true);
                (unit >= 0 ? f->okButton() : f->cancelButton())->click();
            }
        });
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Select(1, 1, 7, 1);
        Trigger("M_Datax_2");
    }
    std::string Col(int32_t column, int32_t row1, int32_t row2) const {
        return ColumnEntries(column, row1, row2).join(u'|').toStdString();
    }
    int shownUnit_ = -1;
};

TEST_F(DateIntervalsTest, IntervalsStandBesideTheirDates) {
    Book({{"Admitted", "2000-01-01", "2000-03-15 06:30:20", "5", "1999-12-18", "text", "2"}});
    const QStringList before = Snapshot();
    // A reference that is no date is refused and the dialog stays.
    Run({"yesterday", "2000-01-01"}, 1);
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith("Error: "))
        << messages->Shown()[0].prompt.toStdString();
    // "5", "text" and "2" are no dates, and the user is told so.
    EXPECT_TRUE(messages->Shown()[1].prompt.startsWith(
        "3 cells of the selection could not be read as a date or time and got no interval."))
        << messages->Shown()[1].prompt.toStdString();
    const QString reference =
        grid::formatDateSerial(Serial(2000, 1, 1), grid::dateEntryCode(QLocale(), true, false));
    EXPECT_EQ(Col(2, 1, 7), ("Admitted~Weeks from " + reference + "|0|10|*|-2||").toStdString());
    EXPECT_EQ(form_->book().cellType(3, 2), grid::kTypeNumber);
    Undo();
    EXPECT_EQ(Snapshot(), before);
    // The unit is remembered; a time with the reference counts in hours.
    Run({"2000-01-01 06:00"}, 4);
    EXPECT_EQ(Col(2, 2, 3), "-6|1776");
    Run({"2000-01-01"}, -1);  // Cancel
    EXPECT_EQ(shownUnit_, 4);
}

// The hint's example date is one the program reads: typed (keys) into the reference box it is
// accepted, and a cell holding it is a date. Days from 1 March 1970 to 1 January 2000: 10898
// (R: as.Date("2000-01-01") - as.Date("1970-03-01")); a cell that is no date is counted.
TEST_F(DateIntervalsTest, TheHintShowsAFormatThatIsRead) {
    const QString example =
        grid::formatDateSerial(Serial(1970, 3, 1), grid::dateEntryCode(QLocale(), true, false));
    Book({{"Admitted", example.toUtf8().constData(), "2000-01-01", "no date"}});
    QString hint;
    korvane::testing::WhenModalShown([&](QWidget* w) {
        auto* f = qobject_cast<DatesForm*>(w);
        if (f == nullptr) return;
        hint = f->findChild<QLabel*>(QStringLiteral("Label3"))->text();
        f->Text1()->selectAll();
        QTest::keyClicks(f->Text1(), example);
        f->Option1(0)->setChecked(true);
        QTest::mouseClick(f->okButton(), Qt::LeftButton);
    });
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Select(1, 1, 4, 1);
    Trigger("M_Datax_2");
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Enter a date (e.g. ") + example + u')'))
        << hint.toStdString();
    EXPECT_EQ(Col(2, 1, 4), ("Admitted~Days from " + example + "|0|10898|").toStdString());
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_TRUE(messages->Shown()[0].prompt.startsWith(
        "1 cell of the selection could not be read as a date or time"))
        << messages->Shown()[0].prompt.toStdString();
}

TEST_F(DateIntervalsTest, NumbersAreNoDates) {
    // Only a date format makes a date: 36526 is a plain number.
    Book({{"36526", "36527", "2000-01-01 x"}});
    const QStringList before = Snapshot();
    Run({"2000-01-01"}, 0);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "No date data was found.");
    EXPECT_EQ(Snapshot(), before);
    // Without a text cell the title goes into the heading, after the column's letter.
    Book({{"2000-01-05", "2000-01-08"}});
    Run({"2000-01-01"}, 0);
    EXPECT_TRUE(form_->book().columnHeading(2).startsWith("A~Days from "));
    EXPECT_EQ(Col(2, 1, 3), "4|7|");
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing

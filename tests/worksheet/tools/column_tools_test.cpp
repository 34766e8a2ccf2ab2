// column_tools_test.cpp: the one-column tools run from their Data menu items: the prompts, the
// written titles and cells, Cancel, and one Undo taking the whole run back.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/axis_scaling.h"
#include "numeric/expression_evaluator.h"
#include "tests/worksheet/tools/data_tools_fixture.h"

namespace korvane::worksheet::tools::testing {
namespace {

TEST_F(DataToolsTest, EachColumnToolWritesItsTitledColumnAndOneUndoTakesItBack) {
    struct Case {
        const char* item;
        std::vector<const char*> column;  // rows from 1
        int option;                       // -1: no options dialog
        const char* input;                // the constant prompt's answer, or null
        const char* prompt;
        std::vector<QString> written;  // column B from row 1
        const char* heading;           // column B's heading
    };
    const Case cases[] = {
        {"M_transform_1",
         {"Weight", "1", "3", "9"},
         -1,
         nullptr,
         "Select data for transformation",
         {"Log(natural): Weight", "0", "1.09861228866811", "2.19722457733622"},
         ""},
        {"M_transform_1",
         {"W", "0", "1", "3"},
         -1,
         "1",
         "Select data for transformation",
         {"Log(natural): 1 + W", "0", "0.693147180559945", "1.38629436111989"},
         ""},
        {"M_transform_3",
         {"P", "0.5", "0", "1.5"},
         1,
         nullptr,
         "Select data for transformation",
         {"Logit: P", "0", "*", "*"},
         ""},
        // A proportion below 0 is "*" as one above 1 is (R 4.2: qnorm(-0.1), asin(sqrt(-0.1))
        // NaN); qnorm(0.1) + 5 = 3.71844843445540, asin(sqrt(0.1)) in degrees 18.434948822922.
        {"M_transform_4",
         {"P", "-0.1", "0.1", "1.5"},
         1,
         nullptr,
         "Select data for transformation",
         {"Probit: P", "*", "3.7184484344554", "*"},
         ""},
        {"M_transform_5",
         {"P", "-0.1", "0.1", "1.5"},
         1,
         nullptr,
         "Select data for transformation",
         {"Angle: P", "*", "18.434948822922", "*"},
         ""},
        // Under "Descrete data" a negative count is no count: 2 and 8 of the largest, 8.
        {"M_transform_5",
         {"C", "-2", "2", "8"},
         0,
         nullptr,
         "Select data for transformation",
         {"Angle: C", "*", "30", "90"},
         ""},
        {"M_transform_6",
         {"C", "1", "2", "*", "4"},
         -1,
         nullptr,
         "Select data for transformation",
         {"Cumulate: C", "1", "3", "*", "*"},
         ""},
        {"M_Datax_6",
         {"Weight", "5", "3", "5", "1"},
         3,
         nullptr,
         "Select data for RANKING",
         {"Rank: Weight [tie correction = 18]", "3.5", "2", "3.5", "1"},
         ""},
        {"M_Datax_5",
         {"X", "3", "", "1"},
         0,
         nullptr,
         "Select data for NORMAL SCORES",
         // R 4.x: qnorm(2/3) = 0.43072729929545756; AS 241 is 2e-16 below it, which the
         // 15-digit entry shows in its last digit.
         {"Nml Score (vdW): X", "0.430727299295457", "", "-0.430727299295457"},
         ""},
        {"M_Datax_9",
         {"Y", "2", "4", "6"},
         0,
         nullptr,
         "Select data for STANDARDIZATION",
         {"Std ((x-mean)/SD): Y", "-1", "0", "1"},
         ""},
        {"M_Sort_New",
         {"Age", "5", "", "3", "9"},
         1,
         nullptr,
         "Select data for SORTING",
         {"Sort: Age", "9", "", "5", "3"},
         ""},
        // Data from row 1: the title becomes the column heading.
        {"M_Datax_6",
         {"4", "2", "2"},
         0,
         nullptr,
         "Select data for RANKING",
         {"3", "1.5", "1.5"},
         "Rank: A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item + std::string(" ") + c.written[0].toStdString());
        Book({c.column});
        const QStringList before = Snapshot();
        Select(1, 1, int32_t(c.column.size()), 1);
        if (c.option >= 0) ChooseOption(c.option);
        if (c.input) inputs->Queue(QString::fromLatin1(c.input));
        outputChooser->answers = {QStringLiteral("%1 Sheet1").arg(form_->Caption())};
        const size_t prompts = worksheet::selectionScript().prompts.size();
        Trigger(c.item);
        ASSERT_EQ(worksheet::selectionScript().prompts.size(), prompts + 1);
        EXPECT_TRUE(worksheet::selectionScript().prompts.back().startsWith(c.prompt));
        EXPECT_EQ(ColumnEntries(2, 1, int32_t(c.written.size())),
                  QStringList(c.written.begin(), c.written.end()));
        EXPECT_EQ(form_->book().columnHeading(2), c.heading);
        EXPECT_TRUE(form_->record()->Changed);
        EXPECT_TRUE(messages->Shown().empty());
        EXPECT_EQ(options->PendingAnswers(), 0u);
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(DataToolsTest, LadderOfPowersWritesSixRungs) {
    Book({{"W", "1", "4", "*", "0"}});
    const QStringList before = Snapshot();
    Select(1, 1, 5, 1);
    inputs->Queue(QStringLiteral("~~Cancel"));  // the 0 asks for a shift; none is taken
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    Trigger("M_transform_7");
    EXPECT_TRUE(worksheet::selectionScript().prompts.back().startsWith(
        "Select data for ladder of powers transforations"));
    const QStringList rungs[] = {
        {"W^-2", "1", "0.0625", "*", "*"}, {"W^-1", "1", "0.25", "*", "*"},
        {"W^-0.5", "1", "0.5", "*", "*"},  {"ln(W)", "0", "1.38629436111989", "*", "*"},
        {"W^0.5", "1", "2", "*", "0"},     {"W^2", "1", "16", "*", "0"},
    };
    for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(ColumnEntries(2 + k, 1, 5), rungs[k]) << k;
    Undo();
    EXPECT_EQ(Snapshot(), before);
    // A shift names itself in the titles: -2 with c = 3 is v = 1.
    Book({{"W", "-2"}});
    Select(1, 1, 2, 1);
    inputs->Queue(QStringLiteral("3"));
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Trigger("M_transform_7");
    EXPECT_EQ(ColumnEntries(2, 1, 2), (QStringList{"(W + 3)^-2", "1"}));
    EXPECT_EQ(ColumnEntries(5, 1, 2), (QStringList{"ln(W + 3)", "0"}));
}

TEST_F(DataToolsTest, TransformConstantPromptDefaultsAndCancels) {
    Book({{"W", "-3", "-3", "2"}});
    Select(1, 1, 4, 1);
    inputs->Queue(QStringLiteral("~~Cancel"));
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    Trigger("M_transform_1");
    ASSERT_EQ(inputs->Shown().size(), 1u);
    // ln needs x + c > 0, which the constant is asked for (x >= 0 would take ln(0)).
    EXPECT_EQ(inputs->Shown()[0].title, "Transformation where ln(x + c) needs x + c > 0");
    // The default is the start of the graph kit's axis over the data, made positive; the
    // prompt says that an answer that is no number takes it.
    double low = -3, high = 2, start = 0, step = 0;
    graphics::AutoScaleAxis(low, high, 20, start, step);
    EXPECT_EQ(inputs->Shown()[0].prompt,
              "Enter constant c to make all x+c > 0 for ln (x+c), or press cancel to skip "
              "impossible ln(x) values.\r\n\r\nMinimum x in data selected is -3.\r\nText that "
              "is not a number gives " +
                  numeric::NumberText(-start) + ".");
    EXPECT_EQ(inputs->Shown()[0].proposed, numeric::NumberText(-start));
    EXPECT_GT(-start, 3);  // strictly above -min, so ln(x + c) exists for every x

    EXPECT_EQ(ColumnEntries(2, 1, 4),
              (QStringList{"Log(natural): W", "*", "*", "0.693147180559945"}));

    // With 0 the smallest value the axis starts at 0; the default is one step above it.
    Book({{"W", "0", "1", "3"}});
    Select(1, 1, 4, 1);
    inputs->Queue(QStringLiteral("~~Cancel"));
    outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
    Trigger("M_transform_1");
    low = 0, high = 3;
    graphics::AutoScaleAxis(low, high, 20, start, step);
    ASSERT_EQ(start, 0);
    EXPECT_EQ(inputs->Shown().back().proposed, numeric::NumberText(step));
}

TEST_F(DataToolsTest, CancelAtAnyPromptWritesNothing) {
    struct Case {
        const char* item;
        bool cancelOptions;
        bool cancelSelection;
    };
    const Case cases[] = {
        {"M_Datax_6", true, false},   {"M_Datax_6", false, true}, {"M_Datax_6", false, false},
        {"M_Datax_5", true, false},   {"M_Datax_9", false, true}, {"M_transform_4", true, false},
        {"M_Sort_New", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Book({{"X", "1", "2"}});
        const QStringList before = Snapshot();
        if (c.cancelSelection)
            CancelSelection();
        else
            Select(1, 1, 3, 1);
        if (c.cancelOptions) options->Queue(Press::Cancel);
        outputChooser->answers = {QString()};  // the target choice cancelled
        Trigger(c.item);
        EXPECT_EQ(Snapshot(), before);
        EXPECT_TRUE(messages->Shown().empty());
        worksheet::selectionScript().steps.clear();
    }
}

// A column of text alone gives a transformation nothing to work on: the message names the
// column and the worksheet stays as it was (no lone title beside the last cell).
TEST_F(DataToolsTest, AColumnWithNoNumbersIsRefusedAndNothingIsWritten) {
    for (const char* item : {"M_transform_1", "M_transform_2"}) {
        SCOPED_TRACE(item);
        Book({{"Name", "a", "b", "c", "d", "e"}});
        const QStringList before = Snapshot();
        Select(1, 1, 6, 1);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger(item);
        EXPECT_EQ(Snapshot(), before);
        ASSERT_EQ(messages->Shown().size(), 1u);
        EXPECT_EQ(messages->Shown()[0].prompt, "The column \"Name\" holds no numbers.");
        EXPECT_TRUE(inputs->Shown().empty());
        messages->ClearShown();
        worksheet::selectionScript().steps.clear();
    }
}

TEST_F(DataToolsTest, SortedCopyFollowsALinkColumn) {
    Book({{"V", "10", "20", "30"}, {"B", "3", "1", "2"}});
    Select(1, 1, 4, 1);
    options->Queue(Press::Ok, [](launch::OptForm& f) {
        f.Opt(0)->setChecked(true);
        f.Chk(2)->setChecked(true);
    });
    Select(1, 2, 4, 2);
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    Trigger("M_Sort_New");
    EXPECT_TRUE(worksheet::selectionScript().prompts.back().startsWith(
        "Select data to LINK (Cancel for none)"));
    EXPECT_EQ(ColumnEntries(3, 1, 4), (QStringList{"Sort: V (on order of B)", "20", "30", "10"}));
}

// Rows with equal keys (0 and -0 among them) keep their row order in either direction.
TEST_F(DataToolsTest, SortedCopyKeepsTiedRowsInRowOrder) {
    for (bool descending : {false, true}) {
        SCOPED_TRACE(descending);
        Book({{"V", "10", "20", "30", "40", "50", "60"}, {"B", "2", "0", "2", "-0", "3", "0"}});
        const QStringList before = Snapshot();
        Select(1, 1, 7, 1);
        options->Queue(Press::Ok, [descending](launch::OptForm& f) {
            f.Opt(descending ? 1 : 0)->setChecked(true);
            f.Chk(2)->setChecked(true);
        });
        Select(1, 2, 7, 2);
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Sort_New");
        EXPECT_EQ(ColumnEntries(3, 2, 7), descending
                                              ? (QStringList{"50", "10", "30", "20", "40", "60"})
                                              : (QStringList{"20", "40", "60", "10", "30", "50"}));
        Undo();
        EXPECT_EQ(Snapshot(), before);
    }
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing

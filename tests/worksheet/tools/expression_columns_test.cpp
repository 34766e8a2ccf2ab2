// expression_columns_test.cpp: expression columns and fill series, the computation and the
// Data menu's Apply Function and Fill Series in the started program.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/support/test_values.h"
#include "tests/worksheet/tools/data_tools_fixture.h"
#include "worksheet/tools/expression_column_computation.h"
#include "worksheet/tools/expression_columns_window.h"

namespace korvane::worksheet::tools::testing {
namespace {

using korvane::testing::M;

// The value is put into the text before it is evaluated, so the parentheses carry the sign:
// without them V1^2 at -2 would read -2^2, where the power may bind before the minus, and 5-V1
// would read 5--2. The token is matched whatever its case, and the rest of the text stays as
// typed.
TEST(ExpressionColumn, ValuesEnterWholeAndParenthesised) {
    struct Case {
        const char* text;
        const char* token;
        double value;
        const char* out;
    };
    const Case cases[] = {
        {"V1^2", "V1", -2, "(-2)^2"},
        {"5-V1", "V1", -2, "5-(-2)"},
        // Only a free-standing token: not inside a longer name.
        {"V12+LV1+V1", "V1", 3, "V12+LV1+(3)"},
        {"vx*2", "VX", 0.1, "(0.1)*2"},
        {"EXP(VX)", "VX", 1e-20, "EXP((1E-20))"},
        {"VX", "VX", 1.0 / 3, "(0.3333333333333333)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            SubstituteToken(QString::fromLatin1(c.text), QString::fromLatin1(c.token), c.value),
            c.out);

    // Element 0 of each column is unused; rows start at 1. Row 1 gives (-2)^2 = 4. Row 2 is
    // missing although V1 is 3 there and the expression never names V2: a gap in one column is
    // enough.
    const std::vector<std::vector<double>> columns{{0, -2, 3, M}, {0, 1, M, 2}};
    const std::vector<double> squared = ApplyExpression(QStringLiteral("V1^2"), columns);
    EXPECT_EQ(squared, (std::vector<double>{0, 4, M, M}));  // a missing V2 misses the row
    EXPECT_EQ(ApplyExpression(QStringLiteral("5-V1"), {{0, -2}}), (std::vector<double>{0, 7}));
    // A row whose expression cannot be evaluated becomes missing.
    EXPECT_EQ(ApplyExpression(QStringLiteral("LOG(V1)"), {{0, -1}})[1], M);
    // 2e-310 lies below the smallest normal double, about 2.2e-308, and becomes 0.
    EXPECT_EQ(ClampToDoubleRange(2e-310), 0);
    EXPECT_EQ(ClampToDoubleRange(-1.5), -1.5);
}

// Element 1 is the start value itself, and each later element is the formula with VX replaced by
// the one before: 1, 2, 4, 8, 16. Five values therefore take four evaluations, and element 0 is
// unused.
TEST(ExpressionColumn, SeriesRecurrence) {
    EXPECT_EQ(FillSeriesValues(1, QStringLiteral("VX*2"), 5),
              (std::vector<double>{0, 1, 2, 4, 8, 16}));
    // The start value is stored without being evaluated, so -1 stands; the first evaluation,
    // SQRT(-1), fails and gives a missing value.
    const std::vector<double> failed = FillSeriesValues(-1, QStringLiteral("SQRT(VX)"), 3);
    EXPECT_EQ(failed[1], -1);
    EXPECT_EQ(failed[2], M);
}

TEST_F(DataToolsTest, ApplyFunctionWritesTheExpressionColumn) {
    Book({{"weight", "-2", "3", "*"}, {"h", "1", "2", "3"}});
    const QStringList before = Snapshot();
    Select(1, 1, 4, 2);
    outputChooser->answers = {QStringLiteral("Book 1 Sheet1")};
    // The prompts take these answers in order, the expression first and the column name second.
    inputs->Queue(QStringLiteral("v1^2+v2"));
    inputs->Queue(QStringLiteral("Mass"));
    Trigger("M_Datax_0");
    ASSERT_EQ(inputs->Shown().size(), 2u);
    EXPECT_EQ(inputs->Shown()[0].prompt,
              "V1: weight\r\nV2: h\r\nEnter an expression using V1 etc.");
    EXPECT_EQ(inputs->Shown()[0].title, "Apply function to data");
    EXPECT_EQ(inputs->Shown()[1].prompt, "New column name");
    // The name's default is the expression in the columns' titles.
    EXPECT_EQ(inputs->Shown()[1].proposed, "weight^2+h");
    // The expression is remembered in capitals, though it was typed in lower case.
    EXPECT_EQ(LastExpressionText(), "V1^2+V2");
    // Row 2 is (-2)^2+1 = 5 and row 3 is 3^2+2 = 11; row 4 has no weight and gets the missing
    // mark.
    EXPECT_EQ(ColumnEntries(3, 1, 4), (QStringList{"Mass", "5", "11", "*"}));
    Undo();
    EXPECT_EQ(Snapshot(), before);

    // Digit grouping in the expression is refused, nothing written.
    Select(1, 1, 4, 1);
    inputs->Queue(QStringLiteral("V1+1,000"));
    Trigger("M_Datax_0");
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "You must not use digit grouping symbols in the expression");
    EXPECT_EQ(Snapshot(), before);
    // The refused expression does not replace the remembered one.
    EXPECT_EQ(LastExpressionText(), "V1^2+V2");
}

TEST_F(DataToolsTest, FillSeriesFromItsDialog) {
    struct Case {
        const char* length;
        const char* start;
        const char* formula;
        const char* title;
        QStringList written;  // column A from row 1
        // The title takes row 1, so the last row is the length used plus 1: 5 gives 6, "x" falls
        // back to 100 and gives 101, and 70000 is cut to 65000 and gives 65001.
        int32_t lastRow;
    };
    const Case cases[] = {
        {"5", "1", "vx*2", "", {"series=VX*2", "1", "2", "4", "8", "16", ""}, 6},
        {"x", "1", "VX+1", "n", {"n", "1", "2"}, 101},
        {"70000", "0", "VX+1", "", {"series=VX+1", "0"}, 65001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Each case needs an empty sheet, since the series is expected in column A. form_ must
        // follow to the new workbook, because the target's name, Trigger and the checks all go
        // through it.
        NewWorkbook();
        form_ = worksheet::workbookTable().currentWorkbook();
        korvane::testing::WhenModalShown([&c](QWidget* w) {
            auto* f = qobject_cast<FillSeriesForm*>(w);
            if (f == nullptr) return;
            f->length()->setText(QString::fromLatin1(c.length));
            f->startval()->setText(QString::fromLatin1(c.start));
            f->formula()->setText(QString::fromLatin1(c.formula));
            f->title()->setText(QString::fromLatin1(c.title));
            f->okButton()->click();
        });
        outputChooser->answers = {form_->Caption() + QStringLiteral(" Sheet1")};
        Trigger("M_Datax_4");
        EXPECT_EQ(ColumnEntries(1, 1, int32_t(c.written.size())), c.written);
        EXPECT_EQ(form_->book().lastUsedRow(), c.lastRow);
        Undo();
        EXPECT_EQ(form_->book().entry(2, 1), "");
    }
    // A formula of fewer than 3 characters is refused; Cancel writes nothing and keeps the
    // texts for the next showing.
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<FillSeriesForm*>(w)) {
            f->formula()->setText(QStringLiteral("2*"));
            f->okButton()->click();
        }
    });
    Trigger("M_Datax_4");
    // The cases above raised no message either, or the count would be higher.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].caption, "Fill Series");
    QString kept;
    korvane::testing::WhenModalShown([](QWidget* w) {
        if (auto* f = qobject_cast<FillSeriesForm*>(w)) {
            f->length()->setText(QStringLiteral("7"));
            f->cancelButton()->click();
        }
    });
    Trigger("M_Datax_4");
    // This third showing only reads what the cancelled one left behind, and closes through
    // reject() so that leaving by that path is also shown to write nothing.
    korvane::testing::WhenModalShown([&kept](QWidget* w) {
        if (auto* f = qobject_cast<FillSeriesForm*>(w)) {
            kept = f->length()->text();
            f->reject();  // Esc and the close box
        }
    });
    Trigger("M_Datax_4");
    EXPECT_EQ(kept, "7");
    EXPECT_EQ(form_->book().entry(1, 1), "");

    // What a length or start value it cannot use gives (the "x" case above) is said in the
    // dialog, beside the boxes.
    QStringList labels;
    // The texts of all labels are collected, so the check does not depend on which label holds the
    // hint.
    korvane::testing::WhenModalShown([&labels](QWidget* w) {
        if (auto* f = qobject_cast<FillSeriesForm*>(w)) {
            for (const QLabel* l : f->findChildren<QLabel*>()) labels << l->text();
            f->cancelButton()->click();
        }
    });
    Trigger("M_Datax_4");
    EXPECT_TRUE(labels.contains(
        "1 to 65000 (more gives 65000; less, or text that is not a number, gives 100)"))
        << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains("(text that is not a number gives 0)"));
}

}  // namespace
}  // namespace korvane::worksheet::tools::testing

// report_template_test.cpp: the template engine on small templates: field order, case of
// markers, CR LF removal, nested and sibling blocks, the close, a missing template.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_template.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace korvane::report {
namespace {

class TemplateEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SetTemplateFolder(dir_.path());
        messages_.clear();
        SetTemplateMessageHandler([this](const QString& prompt) { messages_ << prompt; });
    }
    void TearDown() override {
        SetTemplateFolder(QString());
        SetTemplateMessageHandler(nullptr);
    }
    void Load(const QByteArray& content, const QString& name = QStringLiteral("t.rtf")) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        ASSERT_TRUE(LoadReportTemplate(name));
    }
    static QString Buffer() { return reportBuffers().TemplateBuffer; }
    static QString Output() { return reportBuffers().ReportOutputBuffer; }

    QTemporaryDir dir_;
    QStringList messages_;
};

// The values go to the first pending field; a later name fills the earlier place.
TEST_F(TemplateEngine, ValueGoesToFirstPendingFieldAndCloseDropsLastCharacter) {
    Load("A/*x/B/*y/C}");
    FillTemplateField("y", "2");
    EXPECT_EQ(Output(), "A2");
    EXPECT_EQ(Buffer(), "B/*y/C}");
    EXPECT_EQ(reportBuffers().TemplateLength, 7);
    FillTemplateField("x", "1");  // no longer pending: dropped
    EXPECT_EQ(Output(), "A2");
    CloseReportText();
    EXPECT_EQ(Output(), "A2B/*y/C }");
    EXPECT_EQ(Buffer(), "B/*y/C}");  // the close leaves the template alone
}

TEST_F(TemplateEngine, FieldsInOrderAndMarkersInAnyCase) {
    Load("{r /*PC/ = /*Res/\\par/BS/[/*lab/]/Bf/ end}");
    FillTemplateField("pc", "0.5");
    FillTemplateField("RES", "\\b 1\\b0");  // RTF goes in verbatim
    RepeatTemplateBlock();
    FillTemplateField("lab", "a");
    DropTemplateBlock();
    CloseReportText();
    EXPECT_EQ(Output(), "{r 0.5 = \\b 1\\b0\\par[a] end }");
    FillTemplateField("absent", "x");
    EXPECT_EQ(Output(), "{r 0.5 = \\b 1\\b0\\par[a] end }");
}

// Each CR LF found is removed and the search goes on one character after its place.
TEST_F(TemplateEngine, LoadRemovesEveryOtherAdjacentLineBreak) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\r\nb", "ab"},
        {"a\r\n\r\nb", "a\r\nb"},
        {"a\r\n\r\n\r\nb", "a\r\nb"},
        {"a\r\n\r\n\r\n\r\nb", "a\r\n\r\nb"},
        {"a\r\r\nb", "a\rb"},
        {"a\rb\nc", "a\rb\nc"},
        {"\r\n", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RemoveTemplateLineBreaks(QString::fromLatin1(c.in)), QString::fromLatin1(c.out))
            << c.in;
        Load(c.in);
        EXPECT_EQ(Buffer(), QString::fromLatin1(c.out));
        EXPECT_EQ(reportBuffers().TemplateLength, Buffer().size());
    }
}

TEST_F(TemplateEngine, NestedBlocksPairTheirMarkers) {
    Load("x/bs/1/bs/2/bf/3/bf/y");
    EXPECT_EQ(FindBlockEnd(5), 16);  // the position of the 3
    EXPECT_EQ(Buffer().mid(16 - 1, 1), "3");
    DropTemplateBlock();
    EXPECT_EQ(Buffer(), "xy");
    Load("x/bs/1/bs/2/bf/3/bf/y");
    EmitTemplateBlock();
    EXPECT_EQ(Buffer(), "x1/bs/2/bf/3y");
}

TEST_F(TemplateEngine, BlockOperationsTakeOnlyTheFirstBlock) {
    Load("/bs/a/bf/-/bs/b/bf/");
    DropTemplateBlock();
    EXPECT_EQ(Buffer(), "-/bs/b/bf/");
    Load("/bs/a/bf/-/bs/b/bf/");
    RepeatTemplateBlock();
    EXPECT_EQ(Buffer(), "a/bs/a/bf/-/bs/b/bf/");

    Load("p/bs/<r/*v/>/bf/q}");
    DropTemplateBlock();  // no rows: no trace
    EXPECT_EQ(Buffer(), "pq}");

    Load("p/bs/<r/*v/>/bf/q}");
    for (int i = 1; i <= 3; ++i) {
        RepeatTemplateBlock();
        FillTemplateField("v", QString::number(i));
    }
    DropTemplateBlock();
    CloseReportText();
    EXPECT_EQ(Output(), "p<r1><r2><r3>q }");
}

// The table of the engine's description: a header block per column, then rows with a label
// and an inner block of cells.
TEST_F(TemplateEngine, NestedTableFillsHeaderRowsAndCells) {
    Load("{/bs/|/*pc//bf/\\par/bs//*lab/:/bs/ /*res//bf/\\par/bf//h//}");
    for (const char* c : {"c1", "c2"}) {
        RepeatTemplateBlock();
        FillTemplateField("pc", c);
    }
    DropTemplateBlock();
    for (int r = 1; r <= 2; ++r) {
        RepeatTemplateBlock();
        FillTemplateField("lab", "r" + QString::number(r));
        for (int c = 1; c <= 2; ++c) {
            RepeatTemplateBlock();
            FillTemplateField("res", QString::number(10 * r + c));
        }
        DropTemplateBlock();
    }
    DropTemplateBlock();
    CloseReportText();
    EXPECT_EQ(Output(), "{|c1|c2\\parr1: 11 12\\parr2: 21 22\\par/h// }");
}

TEST_F(TemplateEngine, LineBreakAndMalformedBlocks) {
    Load("a/*x/b}");
    FillTemplateField("x", "1");
    AppendReportLineBreak();
    EXPECT_EQ(Output(), "a1\r\n\\par");
    // A start without a matching finish is left alone, and nothing reads past the end.
    Load("a/bs/b/bs/c/bf/}");
    RepeatTemplateBlock();
    DropTemplateBlock();
    EmitTemplateBlock();
    EXPECT_EQ(Buffer(), "a/bs/b/bs/c/bf/}");
    EXPECT_EQ(FindBlockEnd(5), -1);
    EXPECT_EQ(FindBlockEnd(400), -1);
}

TEST_F(TemplateEngine, MissingTemplateKeepsBothBuffersAndSaysSo) {
    Load("a/*x/b}");
    FillTemplateField("x", "kept");
    EXPECT_FALSE(LoadReportTemplate("absent.rtf"));
    EXPECT_EQ(Output(), "akept");
    EXPECT_EQ(Buffer(), "b}");
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0], MissingTemplatePrompt("absent.rtf"));
    EXPECT_TRUE(
        messages_[0].startsWith("Error: could not open template: absent.rtf, please check"));
}

TEST_F(TemplateEngine, FirstPendingFieldNamesTheNextMarker) {
    Load("a/*one/b/*two/}");
    QString name;
    ASSERT_TRUE(FirstPendingField(&name));
    EXPECT_EQ(name, "one");
    FillTemplateField("one", "");
    ASSERT_TRUE(FirstPendingField(&name));
    EXPECT_EQ(name, "two");
    FillTemplateField("two", "");
    EXPECT_FALSE(FirstPendingField(&name));
}

}  // namespace
}  // namespace korvane::report

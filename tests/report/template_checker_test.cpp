// template_checker_test.cpp: the template checker catches a misordered fill, a marker left
// at the close, and a template file with something after its closing brace.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/template_checker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korvane::report {
namespace {

// Runs the real template engine on small files in a temporary folder while a TemplateChecker
// watches. The template folder and the message handler are shared by the whole engine, so SetUp
// points them at this fixture and TearDown puts them back. A test creates its checker before the
// load, then loads, fills in marker order and closes.
class Checker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        SetTemplateFolder(dir_.path());
        SetTemplateMessageHandler([](const QString&) {});
        Write("t.rtf", "{a /*n/ /bs/[/*v/]/bf/ /*m/ /h//}");
    }
    void TearDown() override {
        SetTemplateFolder(QString());
        SetTemplateMessageHandler(nullptr);
    }
    // A failed ASSERT here leaves only Write, not the calling test. The file is flushed and closed
    // when f goes out of scope, so it can be loaded straight after.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir_;
};

TEST_F(Checker, CleanRunHasNoProblems) {
    TemplateChecker check;
    ASSERT_TRUE(LoadReportTemplate("t.rtf"));
    FillTemplateField("n", "3");
    for (int i = 0; i < 2; ++i) {
        RepeatTemplateBlock();
        FillTemplateField("v", "x");
    }
    DropTemplateBlock();
    FillTemplateField("m", "1");
    CloseReportText();
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    EXPECT_EQ(check.FilledNames(), QStringList({"n", "v", "v", "m"}));
    EXPECT_EQ(check.ClosedSections(), 1);
}

TEST_F(Checker, MisorderedAndLeftoverFieldsAreReported) {
    TemplateChecker check;
    ASSERT_TRUE(LoadReportTemplate("t.rtf"));
    FillTemplateField("n", "3");
    // Dropping the block without repeating it is the case of no rows, and counts as clean.
    DropTemplateBlock();
    FillTemplateField("m", "1");
    CloseReportText();
    EXPECT_TRUE(check.Problems().isEmpty());

    // The same checker goes on to a second section; the first added no problems, so the two below
    // come from this one.
    ASSERT_TRUE(LoadReportTemplate("t.rtf"));
    FillTemplateField("m", "1");  // lands in the place of "n"
    DropTemplateBlock();
    CloseReportText();  // "m" is still there
    const QStringList p = check.Problems();
    ASSERT_EQ(p.size(), 2) << check.Summary().toStdString();
    EXPECT_EQ(p[0], "t.rtf: \"m\" filled where \"n\" is next");
    EXPECT_EQ(p[1], "t.rtf: field \"m\" left at the close");
}

TEST_F(Checker, BlockLeftOpenAndSectionNeverClosed) {
    TemplateChecker check;
    ASSERT_TRUE(LoadReportTemplate("t.rtf"));
    FillTemplateField("n", "3");
    RepeatTemplateBlock();
    FillTemplateField("v", "x");
    EXPECT_FALSE(check.Problems().isEmpty());  // loaded, not closed
    FillTemplateField("m", "1");               // the marked block is still ahead of "m"
    CloseReportText();
    const QString all = check.Summary();
    EXPECT_TRUE(all.contains("\"m\" filled where \"v\" is next")) << all.toStdString();
    EXPECT_TRUE(all.contains("block marker /bf/ left at the close")) << all.toStdString();
}

TEST_F(Checker, TemplateFileEndsWithItsClosingBrace) {
    Write("crlf.rtf", "{a}\r\n");
    Write("open.rtf", "{a /*x}");
    // One start and two finishes, so the markers do not pair.
    Write("blocks.rtf", "{/bs/a/bf//bf/}");
    EXPECT_TRUE(TemplateFileProblems(dir_.filePath("t.rtf")).isEmpty());
    EXPECT_EQ(TemplateFileProblems(dir_.filePath("crlf.rtf")).size(), 1);
    EXPECT_EQ(TemplateFileProblems(dir_.filePath("open.rtf")).size(), 1);
    EXPECT_EQ(TemplateFileProblems(dir_.filePath("blocks.rtf")).size(), 1);
    // One problem from each of the three bad files and none from t.rtf.
    EXPECT_EQ(TemplateFolderProblems(dir_.path()).size(), 3);
    EXPECT_EQ(TemplateFileProblems(dir_.filePath("absent.rtf")).size(), 1);
}

TEST_F(Checker, MissingTemplateIsAProblem) {
    TemplateChecker check;
    EXPECT_FALSE(LoadReportTemplate("absent.rtf"));
    // A failed load opens no section, so no unclosed section is reported beside it.
    EXPECT_EQ(check.Problems(), QStringList({"absent.rtf: template missing"}));
}

// Every template shipped with the program ends with its closing brace and pairs its blocks.
TEST(ShippedTemplates, AllWellFormed) {
    const QString folder = QStringLiteral(KORVANE_TEST_SOURCE_DIR) + "/templates";
    const QStringList p = TemplateFolderProblems(folder);
    EXPECT_TRUE(p.isEmpty()) << p.join('\n').toStdString();
}

}  // namespace
}  // namespace korvane::report

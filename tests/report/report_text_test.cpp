// report_text_test.cpp: RtfEscape, the finished fragment, a result box's RTF ending and the
// proposed export name.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_text.h"

#include <gtest/gtest.h>

#include "report/rtf_escape.h"

namespace korvane::report {
namespace {

TEST(RtfEscape, SpecialAndNonAsciiCharacters) {
    const struct {
        QString in;
        const char* out;
    } cases[] = {
        {"plain 1.5", "plain 1.5"},
        {"a\\b{c}d", "a\\\\b\\{c\\}d"},
        {QString::fromUtf8("Caf\xc3\xa9 \xc2\xb5g"), "Caf\\'e9 \\'b5g"},
        {QString::fromUtf8("\xe2\x82\xac"), "\\'80"},   // euro sign: 0x80 in Windows-1252
        {QString::fromUtf8("\xce\xb1"), "\\u945?"},     // Greek alpha: not in the code page
        {QString::fromUtf8("\xef\xbf\xbd"), "\\u-3?"},  // U+FFFD as a signed 16-bit number
        {QString::fromUtf8("\xf0\x9f\x98\x80"), "\\u-10179?\\u-8704?"},  // two UTF-16 units
        {"\\b bold", "\\\\b bold"},
    };
    for (const auto& c : cases) EXPECT_EQ(RtfEscape(c.in), QString::fromLatin1(c.out)) << c.out;
}

TEST(ReportText, FinishedFragment) {
    EXPECT_EQ(FinishReportFragment("  abc }", 5), "abc\\par \\par }");
    EXPECT_EQ(FinishReportFragment("{x/H///h//y }", 2310), "{x\\v/h/2310/\\v0/h//y\\par \\par }");
    EXPECT_EQ(FinishReportFragment("{x }", 7), "{x\\par \\par }");
    EXPECT_EQ(FinishReportFragment("", 7), "\\par \\par }");
}

TEST(ReportText, BoxRtfEndsWithBlankParagraph) {
    EXPECT_EQ(EndWithBlankParagraph("{\\rtf1 a\\par b\\par }\r\n"),
              "{\\rtf1 a\\par b\\par \\par }");
    EXPECT_EQ(EndWithBlankParagraph("{\\rtf1 a\\PAR }"), "{\\rtf1 a\\par \\par }");
    EXPECT_EQ(EndWithBlankParagraph("{\\rtf1 a}"), "{\\rtf1 a}");
}

TEST(ReportText, ProposedExportName) {
    EXPECT_EQ(ProposedExportName("Report 2"), "Report 2.txt");
    EXPECT_EQ(ProposedExportName("study.rtf"), "study.txt");
}

}  // namespace
}  // namespace korvane::report

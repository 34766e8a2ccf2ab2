// formatting_rules_test.cpp: help markers, script-run rescaling, the palette, the font module
// and the dispatch table.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/runtime/locale_provider.h"
#include "reporteditor/character_formatting.h"
#include "reporteditor/dispatch_table.h"
#include "reporteditor/font_dialog.h"
#include "reporteditor/help_markers.h"

namespace korvane::reporteditor {
namespace {

// A marker is "/h/" in either case, some text and a closing "/" no more than 20 characters after
// the first one. Only the marker goes: the RTF codes that hide it stay, as the third row shows.
TEST(StripHelpMarkers, RemovesShortMarkersOnly) {
    struct Row {
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        {"x/h/123/y", "xy"},
        {"a/H/7/b/h/8/c", "abc"},
        {"{\\v/h/12/\\v0 text}", "{\\v\\v0 text}"},
        {"/h/ no close", "/h/ no close"},
        {"/h/123456789012345678/ far", "/h/123456789012345678/ far"},  // closing '/' 21 after
        {"/h/12345678901234567/ near", " near"},                       // exactly 20 after
    };
    for (const Row& r : rows) {
        // Markers are removed in place, so each row works on its own copy.
        QString s = QString::fromUtf8(r.in);
        StripHelpMarkers(s);
        EXPECT_EQ(s.toStdString(), r.out) << r.in;
    }
}

TEST(StripHelpMarkers, RemovesEveryMarkerOfALongReportAndKeepsTheRest) {
    // Markers side by side, one whose closing "/" is another's opening, and thousands of
    // them in a report-like text.
    QString pair = QStringLiteral("a/h/1//H/22/b/h/x/h/c");
    // Removal runs from left to right: "/h/1/" and "/H/22/" go, then "/h/x/", whose text need not
    // be a number. That last marker uses up the slash that would have opened "/h/c", so "h/c"
    // stays as plain text.
    StripHelpMarkers(pair);
    EXPECT_EQ(pair, QStringLiteral("abh/c"));
    QString report, kept;
    for (int i = 0; i < 5000; ++i) {
        const QString line = QStringLiteral("\\b Result %1\\b0\\par ").arg(i);
        report += QStringLiteral("{\\v /h/%1/}").arg(1000 + i) + line;
        kept += QStringLiteral("{\\v }") + line;
    }
    StripHelpMarkers(report);
    EXPECT_EQ(report, kept);
}

TEST(ScaleScriptRuns, GivesRunsSeventyPercentAndAProportionalOffset) {
    // The decimal sign is pinned to a point so that the results don't depend on the machine's
    // locale.
    platform::runtime::ScopedLocaleProvider locale(platform::runtime::PointDecimalSymbols());
    struct Row {
        const char* key;
        int factor;
        const char* in;
        const char* out;
    };
    const Row rows[] = {
        // 20 points = 40 half-points: size 28, raise 40 * 8 \ 20 = 16, drop 40 * 4 \ 20 = 8.
        {"\\up", 8, "\\fs40 a\\fs40\\up6 b\\nosupersub", "\\fs40 a\\fs28\\up16 b\\nosupersub"},
        {"\\dn", 4, "\\fs40\\dn6 b", "\\fs28\\dn8 b"},
        // 100 half-points give 70, with fewer digits; the offset is still rewritten.
        {"\\up", 8, "\\fs100\\up12 x", "\\fs70\\up40 x"},
        // A key without a number gets one.
        {"\\up", 8, "\\fs20\\up x", "\\fs14\\up8 x"},
        // Without an \fs before it the key is left alone.
        {"\\up", 8, "\\up6 x\\fs20", "\\up6 x\\fs20"},
        {"\\UP", 8, "\\FS30\\Up2 y", "\\FS21\\Up12 y"},
    };
    for (const Row& r : rows) {
        QString s = QString::fromLatin1(r.in);
        ScaleScriptRuns(s, QString::fromLatin1(r.key), static_cast<int16_t>(r.factor));
        EXPECT_EQ(s.toStdString(), r.out) << r.in;
    }
    // Positions count from 1, so 4 is the first digit, and "12.5,3" makes 6: both decimal signs
    // count as part of a number. The count stops at 21 however long the run of digits is.
    EXPECT_EQ(CountNumberChars(QStringLiteral("\\fs12.5,3x"), 4), 6);
    EXPECT_EQ(CountNumberChars(QString(30, QLatin1Char('9')), 1), 21);
    EXPECT_EQ(ParseSize(QStringLiteral(" 6")), 6.0f);
    EXPECT_EQ(ParseSize(QStringLiteral("abc")), 0.0f);
}

// Swatch 0 is a real one, so a miss is reported as -1.
TEST(Palette, HitsOnlyStrictlyInsideASwatch) {
    EXPECT_EQ(PaletteSwatchAt(100, 100), 0);
    EXPECT_EQ(PaletteSwatchAt(500, 400), 25);
    EXPECT_EQ(PaletteSwatchAt(900, 2050), 23);
    EXPECT_EQ(PaletteSwatchAt(60, 100), -1);   // on the left edge
    EXPECT_EQ(PaletteSwatchAt(375, 100), -1);  // on the right edge
    EXPECT_EQ(PaletteSwatchAt(100, 270), -1);  // between rows
    EXPECT_EQ(PaletteSwatchColour(9), 0xC0u);
    EXPECT_EQ(PaletteSwatchColour(26), 0u);
}

TEST(FontModule, ScalingNamesAndFaceBytes) {
    // The result is the first number times the second over the third, rounded with halves going to
    // the even neighbour: 1.5 and 2.5 both give 2, and 10 * 96 / 72 = 13.33 gives 13. A zero
    // divisor gives -1.
    EXPECT_EQ(ScaleLong(3, 1, 2), 2);
    EXPECT_EQ(ScaleLong(5, 1, 2), 2);
    EXPECT_EQ(ScaleLong(7, 9, 0), -1);
    EXPECT_EQ(ScaleLong(10, 96, 72), 13);
    EXPECT_EQ(ScaleLong(10, 120, 72), 17);
    EXPECT_EQ(ScaleLong(9, 96, 72), 12);
    const struct {
        int set;
        const char* name;
    } names[] = {{0, "Western"},
                 {1, "Western"},
                 {130, "Korean"},
                 {238, "Central and Eastern Europe"},
                 {255, "MS-DOS"}};
    for (const auto& n : names) {
        SetSystemCharacterSet(n.set);
        EXPECT_EQ(CharacterSetName().toStdString(), n.name);
    }
    // The character set is kept outside the test, so it is put back to 0 for whatever runs next.
    SetSystemCharacterSet(0);
    const uint8_t bytes[] = {'A', 'r', 'i', 'a', 'l', 0, 'x'};
    // The name ends at the zero byte even though the count of 7 takes in the "x" after it.
    EXPECT_EQ(FaceNameFromBytes(bytes, 7), QStringLiteral("Arial"));
    uint8_t face[33] = {};
    FontChoice c;
    c.faceName = QString(40, QLatin1Char('F'));
    // A buffer of 33 bytes holds 32 characters and the closing zero, so the 40 letters are cut to
    // 32.
    FaceNameToBytes(c, face, 33);
    EXPECT_EQ(FaceNameFromBytes(face, 33).size(), 32);
}

TEST(FontModule, DialogRecordAndCharacterSetReset) {
    struct Script {
        int32_t pointTenths;
        int charSet;
        bool accept;
    };
    std::vector<QString> messages;
    int32_t heightSeen = 0;
    Script script{};
    // Stands in for the font dialog: it notes the height it was offered, then either cancels
    // without touching the record or writes the scripted choice into it. The second function
    // collects the messages.
    SetFontDialogServices({[&](LogicalFont& lf, int32_t& tenths, int32_t&, QWidget*) {
                               heightSeen = lf.height();
                               if (!script.accept) return false;
                               tenths = script.pointTenths;
                               lf.charSet() = static_cast<uint8_t>(script.charSet);
                               lf.setWeight(700);
                               return true;
                           },
                           [&](const QString& text, const QString& title, int32_t help) {
                               EXPECT_EQ(title, QStringLiteral("Font"));
                               EXPECT_EQ(help, 12897);
                               messages.push_back(text);
                           }});
    SetSystemCharacterSet(0);
    FontChoice c;
    c.faceName = QStringLiteral("Arial");
    c.size = 10;
    script = {105, 2, true};
    EXPECT_TRUE(ChooseFontDialog(c, nullptr));
    EXPECT_EQ(heightSeen, -13);    // 10 points at 96 per inch
    EXPECT_EQ(c.size, 10);         // 10.5 to the even neighbour
    EXPECT_EQ(c.characterSet, 2);  // symbol stays, no message
    EXPECT_EQ(c.weight, 700);
    EXPECT_TRUE(messages.empty());
    // 11.5 points go to the even 12, as 10.5 went to 10. Set 204 is neither the symbol set nor the
    // system's 0, so it is put back to 0 and the user is told.
    script = {115, 204, true};
    EXPECT_TRUE(ChooseFontDialog(c, nullptr));
    EXPECT_EQ(c.size, 12);
    EXPECT_EQ(c.characterSet, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              QStringLiteral(
                  "The font character set has been re-set to be your system's default: Western."));
    script.accept = false;
    // Set to a value that differs from the last choice, so a cancelled dialog that still wrote its
    // size would show.
    c.size = 9;
    EXPECT_FALSE(ChooseFontDialog(c, nullptr));
    EXPECT_EQ(c.size, 9);
    // The services hold references to this test's local variables and must be removed before those
    // go out of scope.
    SetFontDialogServices({});
}

TEST(DispatchTable, NamesAndNumbers) {
    // Names are looked up without regard to case.
    ASSERT_NE(FindMember(QStringLiteral("insertstringrtf")), nullptr);
    EXPECT_EQ(FindMember(QStringLiteral("InsertStringRTF"))->dispatchNumber, 0x600300CEu);
    EXPECT_STREQ(FindMember(0x6803009Cu)->name, "Redraw");
    EXPECT_STREQ(FindMember(0x600300D7u)->name, "ShowPrintPreview");
    EXPECT_STREQ(FindMember(0x600300DBu)->name, "ShowSearchDialog");
    EXPECT_EQ(FindMember(0x12345678u), nullptr);
    for (const MemberInfo& m : RichTextEditorMembers()) {
        // Comparing addresses checks that the lookup returns the table's own entry, and that no
        // two members share a number, since the later one would then get the earlier one's
        // address.
        EXPECT_EQ(FindMember(m.dispatchNumber), &m) << m.name;
    }
    EXPECT_EQ(RichTextEditorEvents()[3].dispatchNumber, 4);
}

}  // namespace
}  // namespace korvane::reporteditor

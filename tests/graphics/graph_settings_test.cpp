// graph_settings_test.cpp: the "Graphics" and "Chart" settings read from and written to a
// temporary Korvane.ini: defaults, round trip, conversions, key order, the save handler.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_settings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "graphics/graph_state.h"
#include "platform/profile/profile_file.h"

namespace korvane::graphics {
namespace {

namespace pf = platform::profile;

// Moves the graph settings between the shared graph state and an ini file in a temporary folder,
// and checks both ends. Loading and saving work on the state behind Graph(), while the profile
// functions read or write the raw texts, so a stored form can be checked apart from the loader.
// Each test starts from a reset state and a folder without the file. A round trip has to save,
// reset and then load, or the old values in memory would hide a failed load.
class GraphSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("Korvane.ini"));
        ResetGraphState();
    }
    void TearDown() override {
        // A handler may capture a test's local variables by reference, so it must not outlive that
        // test.
        SetSaveSettingsHandler({});
        ResetGraphState();
    }
    // The fallback text makes an absent key distinguishable from a key stored with an empty value.
    QString read(const QString& section, const QString& key) const {
        return pf::ReadProfileString(file, section, key, QStringLiteral("<none>"));
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(GraphSettingsTest, MissingFileGivesTheDefaults) {
    GraphState& g = Graph();
    // Leave traces that a load must overwrite with the defaults.
    g.TitleFont.FaceName = QStringLiteral("Courier New");
    g.Options.ShowMean = false;
    g.Options.RequestScales = true;
    g.SeriesStyles[3].Colour = 7;
    // The file does not exist yet, so loading has to assign every default checked below, not just
    // skip absent keys.
    LoadGraphSettings(file);
    EXPECT_EQ(g.TitleFont.FaceName, QStringLiteral("Arial"));
    EXPECT_EQ(g.TitleFont.Size, 28);  // 14 points
    EXPECT_EQ(g.TitleFont.Weight, 400);
    EXPECT_EQ(g.TitleFont.Italic, 0);
    EXPECT_EQ(g.LabelFont.FaceName, QStringLiteral("Arial"));
    EXPECT_EQ(g.LabelFont.Size, 20);  // 10 points
    // The font's truth values are whole numbers, -1 for on and 0 for off.
    EXPECT_EQ(g.LabelFont.Italic, -1);
    const GraphOptions& o = g.Options;
    EXPECT_EQ(o.AllBlack, 0);
    EXPECT_FALSE(o.RequestScales || o.BoxAxes || o.RotateAllY || o.BoxIn || o.RotateY);
    EXPECT_FALSE(o.Join || o.DateX || o.Manual1 || o.Manual2);
    EXPECT_TRUE(o.ShowMean && o.Show1SD && o.Show2SD && o.Show3SD);
    // Shapes wrap after 7 and colours repeat from entry 7, but no pair of the ten styles shares
    // both. Entries 1 and 7 both have colour 255, with shapes 1 and 7.
    const int32_t shapes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
    const int32_t colours[10] = {0,        255,   65280, 16711680, 16776960,
                                 16711935, 65535, 255,   65280,    16776960};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(g.SeriesStyles[i].Shape, shapes[i]) << i;
        EXPECT_EQ(g.SeriesStyles[i].Colour, colours[i]) << i;
        EXPECT_EQ(g.SeriesStyles[i].Width, 1) << i;
        EXPECT_EQ(g.SeriesStyles[i].Style, 0) << i;
    }
}

TEST_F(GraphSettingsTest, WrittenSettingsReadBack) {
    GraphState& g = Graph();
    // After the face name come size, weight, italic, underline, strike-out and colour. The two
    // fonts differ in nearly all of them, so title and label keys that were mixed up would show.
    g.TitleFont = GraphFont{QStringLiteral("Times New Roman"), 36, 700, -1, -1, -1, 255, 0, 0};
    g.LabelFont = GraphFont{QStringLiteral("Courier New"), 16, 400, 0, 0, -1, 65280, 0, 0};
    GraphOptions& o = g.Options;
    o.AllBlack = 1;
    o.RequestScales = o.BoxAxes = o.RotateAllY = o.Join = o.DateX = o.Manual1 = o.Manual2 = true;
    o.ShowMean = o.Show2SD = false;
    // Entry 9 becomes shape 6, colour 9001, width 2 and style 4. Such a wide line with a style
    // other than 0 must read back unchanged: loading does not apply the width and pen style
    // interlock.
    for (size_t i = 0; i < 10; ++i)
        g.SeriesStyles[i] =
            SeriesStyle{static_cast<int32_t>(7 - i % 8), static_cast<int32_t>(1000 * i + 1),
                        static_cast<int32_t>(1 + i % 4), static_cast<int32_t>(i % 5), 0};
    // This has to be a copy, because g refers to the shared state that the reset below clears.
    const GraphState saved = g;
    SaveGraphSettings(file);

    ResetGraphState();
    LoadGraphSettings(file);
    EXPECT_EQ(g.TitleFont.FaceName, saved.TitleFont.FaceName);
    EXPECT_EQ(g.TitleFont.Size, 36);
    EXPECT_EQ(g.TitleFont.Weight, 700);
    EXPECT_EQ(g.TitleFont.Italic, -1);
    EXPECT_EQ(g.TitleFont.Underline, -1);
    EXPECT_EQ(g.TitleFont.StrikeOut, -1);
    EXPECT_EQ(g.TitleFont.Colour, 255);
    EXPECT_EQ(g.LabelFont.FaceName, QStringLiteral("Courier New"));
    EXPECT_EQ(g.LabelFont.Size, 16);
    EXPECT_EQ(g.LabelFont.Italic, 0);
    EXPECT_EQ(g.LabelFont.StrikeOut, -1);
    EXPECT_EQ(g.LabelFont.Colour, 65280);
    EXPECT_EQ(o.AllBlack, 1);
    EXPECT_TRUE(o.RequestScales && o.BoxAxes && o.RotateAllY && o.Join && o.DateX);
    EXPECT_TRUE(o.Manual1 && o.Manual2 && o.Show1SD && o.Show3SD);
    EXPECT_FALSE(o.ShowMean || o.Show2SD);
    // These two have no keys of their own: BoxIn is taken from BoxAxes and RotateY from
    // RotateAllY, both saved as true above.
    EXPECT_TRUE(o.BoxIn && o.RotateY);  // follow the stored defaults
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(g.SeriesStyles[i].Shape, saved.SeriesStyles[i].Shape) << i;
        EXPECT_EQ(g.SeriesStyles[i].Colour, saved.SeriesStyles[i].Colour) << i;
        EXPECT_EQ(g.SeriesStyles[i].Width, saved.SeriesStyles[i].Width) << i;
        EXPECT_EQ(g.SeriesStyles[i].Style, saved.SeriesStyles[i].Style) << i;
    }
    // The stored texts: whole numbers in decimal, truth values as words.
    EXPECT_EQ(read("Graphics", "TitleSize"), "36");
    EXPECT_EQ(read("Graphics", "TitleItalic"), "-1");
    EXPECT_EQ(read("Graphics", "AllBlack"), "1");
    EXPECT_EQ(read("Graphics", "BoxAxes"), "True");
    EXPECT_EQ(read("Chart", "Mean"), "False");
    EXPECT_EQ(read("Chart", "1SD"), "True");
}

TEST_F(GraphSettingsTest, KeysAreWrittenInTheirFixedOrder) {
    SaveGraphSettings(file);
    EXPECT_EQ(pf::ProfileSectionNames(file), (QStringList{"Graphics", "Chart"}));
    QStringList graphics{"TitleFont",     "TitleSize",   "TitleBold",   "TitleItalic", "TitleUline",
                         "TitleStrike",   "TitleColour", "LabelFont",   "LabelSize",   "LabelBold",
                         "LabelItalic",   "LabelUline",  "LabelStrike", "LabelColour", "AllBlack",
                         "RequestScales", "BoxAxes",     "RotateAllY"};
    // The four keys of one series stay together: Shape0, Colour0, Width0, Style0, then Shape1.
    // Only series 0 to 9 are stored, which adds 40 keys to the 18 above.
    for (int i = 0; i < 10; ++i)
        for (const char* k : {"Shape", "Colour", "Width", "Style"})
            graphics << QString::fromLatin1(k) + QString::number(i);
    EXPECT_EQ(pf::ProfileKeyNames(file, "Graphics"), graphics);
    EXPECT_EQ(pf::ProfileKeyNames(file, "Chart"),
              (QStringList{"Join", "DateX", "Mean", "1SD", "2SD", "3SD", "Manual1", "Manual2"}));
}

TEST_F(GraphSettingsTest, StoredTextsConvertOrLeaveTheFieldAlone) {
    struct Row {
        const char* section;
        const char* key;
        const char* text;
    };
    // A field that "stays" keeps its default, since the state was reset before the load. Truth
    // values are accepted as words in capitals too, or as numbers, where 0 is false.
    const Row rows[] = {
        {"Graphics", "TitleSize", "28.5"},   // halves to even: 28
        {"Graphics", "LabelSize", "21.5"},   // 22
        {"Graphics", "TitleBold", "bold"},   // not a number: stays 400
        {"Graphics", "RequestScales", "1"},  // a number: non-zero is true
        {"Graphics", "BoxAxes", "maybe"},    // stays False
        {"Chart", "Mean", "0"},
        {"Chart", "Join", "TRUE"},
        {"Graphics", "Shape4", "x"},  // stays 4
        {"Graphics", "Colour4", "123.4"},
        {"Graphics", "TitleFont", "  Liberation Sans"},
    };
    // Written past SaveGraphSettings, so that texts it would not produce itself reach the loader.
    for (const Row& r : rows) pf::WriteProfileString(file, r.section, r.key, r.text);
    // Style 10 is never stored; whatever the file holds, the fixed entry comes back.
    pf::WriteProfileString(file, "Graphics", "Style10", "0");
    // Every field that the load must restore is first given another value, apart from the last
    // one, which is not checked.
    Graph().SeriesStyles[10] = SeriesStyle{3, 255, 4, 0, 0};
    LoadGraphSettings(file);
    const GraphState& g = Graph();
    EXPECT_EQ(g.TitleFont.Size, 28);
    EXPECT_EQ(g.LabelFont.Size, 22);
    EXPECT_EQ(g.TitleFont.Weight, 400);
    EXPECT_TRUE(g.Options.RequestScales);
    EXPECT_FALSE(g.Options.BoxAxes);
    EXPECT_FALSE(g.Options.ShowMean);
    EXPECT_TRUE(g.Options.Join);
    EXPECT_EQ(g.SeriesStyles[4].Shape, 4);
    EXPECT_EQ(g.SeriesStyles[4].Colour, 123);
    EXPECT_EQ(g.TitleFont.FaceName, QStringLiteral("Liberation Sans"));  // blanks around drop
    const SeriesStyle& fixed = g.SeriesStyles[10];
    EXPECT_EQ(fixed.Shape, 0);
    EXPECT_EQ(fixed.Colour, 0);
    EXPECT_EQ(fixed.Width, 1);
    EXPECT_EQ(fixed.Style, 2);
}

TEST_F(GraphSettingsTest, SavingSetsThePerGraphFlagsBackToTheDefaults) {
    GraphOptions& o = Graph().Options;
    // Each per-graph flag starts opposite to its stored default: BoxIn against BoxAxes, RotateY
    // against RotateAllY. Saving therefore has to change the state in memory as well as the file.
    o.BoxAxes = true;
    o.RotateAllY = false;
    o.BoxIn = false;
    o.RotateY = true;
    SaveGraphSettings(file);
    EXPECT_TRUE(o.BoxIn);
    EXPECT_FALSE(o.RotateY);
}

TEST_F(GraphSettingsTest, SaveHandlerDefaultsToTheSettingsFolder) {
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end.
    const QByteArray old = qgetenv("KORVANE_SETTINGS_DIR");
    qputenv("KORVANE_SETTINGS_DIR", dir.path().toLocal8Bit());
    EXPECT_EQ(DefaultGraphSettingsFile(), file);
    Graph().Options.Join = true;
    // No handler is set at this point, so the call itself writes to the default file.
    CallSaveSettings();
    EXPECT_EQ(read("Chart", "Join"), "True");
    int calls = 0;
    // Once a handler is set, the call runs it and writes nothing itself: Join is now false in
    // memory, but the file still says "True".
    SetSaveSettingsHandler([&] { ++calls; });
    Graph().Options.Join = false;
    CallSaveSettings();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read("Chart", "Join"), "True");  // the program's handler saves instead
    // A null value means the variable was not set, which differs from set but empty, so it is
    // removed again. The checks above are not fatal, so this runs even when one of them fails.
    if (old.isNull())
        qunsetenv("KORVANE_SETTINGS_DIR");
    else
        qputenv("KORVANE_SETTINGS_DIR", old);
}

}  // namespace
}  // namespace korvane::graphics

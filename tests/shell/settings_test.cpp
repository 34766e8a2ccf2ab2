// settings_test.cpp: value texts, reading rules, first-run defaults and the load/save round
// trip in a fresh settings folder.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "graphics/graph_settings.h"
#include "graphics/graph_state.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/desktop_programs.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/regional_symbols.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"

namespace sv = korvane::services;
namespace rt = korvane::platform::runtime;
namespace dlg = korvane::platform::dialogs;
namespace gr = korvane::graphics;

namespace {

// Checks how settings travel between the settings file and memory. A test makes the file with Put
// or WriteDefaultSettings, LoadSettings fills sv::Settings(), gr::Graph() and the data folder from
// it, and SaveSettings writes them back; Key then reads single values straight from the file, past
// the loaded state. That state is shared by the tests, so SetUp resets it and points the settings
// folder and HOME at temporary folders. Results also depend on the decimal symbol and on the
// measuring unit, which SetUp fixes and some tests change.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
        // The environment variable and the explicit call name the same folder, so either way of
        // finding the settings leads to this test's own copy.
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toLocal8Bit());
        sv::SetSettingsFolder(dir_.path());
        // 567 twips make a centimetre, so margins are in centimetres unless a test switches to
        // 1440, the inch.
        sv::SetMeasureUnitTwips(567);
        sv::ResetSettings();
        gr::ResetGraphState();
        // A folder left here by an earlier test would be saved as the data folder, as the file
        // dialog's folder takes the place of the stored one.
        dlg::FileDialogRequest() = {};
        rt::SetDecimalSymbol(".");
        // A home of the test's own, with a documents folder, for the data folder's default.
        ASSERT_TRUE(home_.isValid());
        ASSERT_TRUE(QDir(home_.path()).mkpath("Documents"));
        qputenv("HOME", home_.path().toLocal8Bit());
    }
    void TearDown() override {
        qputenv("HOME", home_before_);
        gr::ResetGraphState();
    }
    QString Documents() const { return home_.path() + "/Documents/"; }
    // Opening with WriteOnly truncates, so the text replaces the whole file. The file is flushed
    // and closed when f goes out of scope, before the caller goes on to load it.
    void Put(const QByteArray& text) {
        QFile f(sv::SettingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QString Key(const char* section, const char* key) {
        return korvane::platform::profile::ReadProfileString(sv::SettingsFile(), section, key,
                                                             "<none>");
    }
    rt::ScopedLocaleProvider locale_{rt::PointDecimalSymbols()};
    QTemporaryDir dir_;
    QTemporaryDir home_;
    // Taken while the fixture is constructed, before SetUp points HOME elsewhere, so that TearDown
    // has the real value to put back.
    QByteArray home_before_ = qgetenv("HOME");
};

// The folder may be given with or without an end slash; the path gets a single slash in both
// cases.
TEST_F(SettingsTest, SettingsFileFollowsTheFolder) {
    EXPECT_EQ(sv::SettingsFile(), dir_.path() + "/Korvane.ini");
    sv::SetSettingsFolder(dir_.path() + "/other/");
    EXPECT_EQ(sv::SettingsFile(), dir_.path() + "/other/Korvane.ini");
}

TEST_F(SettingsTest, ValueTexts) {
    EXPECT_EQ(sv::IniText(int32_t{-12}), "-12");
    EXPECT_EQ(sv::IniText(true), "True");
    EXPECT_EQ(sv::IniText(0.5), "0.5");
    EXPECT_EQ(sv::IniText(0.39f), "0.39");  // shortest single digits, not 0.389999985694885
    // The quotient is about 0.15354331, and seven digits are enough to identify the single value,
    // so the text stops there.
    EXPECT_EQ(sv::IniText(0.39f / 2.54f), "0.1535433");
    rt::ScopedLocaleProvider comma(rt::CommaDecimalSymbols());
    EXPECT_EQ(sv::IniText(0.5), "0,5");
}

// Several odd values are loaded over settings made non-default beforehand, so that a value that
// was kept can be told from one that was read or defaulted.
TEST_F(SettingsTest, ReadingRulesOfTheSettingsFile) {
    // The settings file's own examples.
    Put("[Graphics]\nTitleSize=\nTitleBold=700.5\nLabelBold=701.5\nRequestScales=-1\nBoxAxes=true\n"
        "RotateAllY=yes\n[paths]\nData=" +
        dir_.path().toUtf8() + "//\n[ANALYSES]\nDecimalPlaces=1\nDecimalPlacesP=9\n");
    sv::ProgramSettings& s = sv::Settings();
    gr::GraphState& g = gr::Graph();
    g.TitleFont.Size = 33;
    g.Options.RotateAllY = true;
    sv::LoadSettings();
    EXPECT_EQ(g.TitleFont.Size, 33);  // empty value: no default, the setting keeps its value
    // Halves round to the even neighbour: 700.5 becomes 700, while 701.5 just below becomes 702.
    EXPECT_EQ(g.TitleFont.Weight, 700);
    EXPECT_EQ(g.LabelFont.Weight, 702);
    // A flag may be stored as the number -1 as well as by a word, and the lower-case "true" of
    // BoxAxes counts like the "True" that a save writes.
    EXPECT_TRUE(g.Options.RequestScales);
    EXPECT_TRUE(g.Options.BoxAxes);
    // The file has no key for BoxIn; it comes out set together with BoxAxes.
    EXPECT_TRUE(g.Options.BoxIn);
    EXPECT_TRUE(g.Options.RotateAllY);  // "yes" leaves the flag as it was
    // The 1 and 9 in the file do not stand: the settings come out as 6 and 3. That 3 differs from
    // the 4 that WriteDefaultSettings stores for DecimalPlacesP in a new file.
    EXPECT_EQ(s.DecimalPlaces, 6);
    EXPECT_EQ(s.DecimalPlacesP, 3);
    // The section is spelled [paths] here and its value is still read, so section names match
    // whatever their case.
    EXPECT_EQ(dlg::DataFolder(), dir_.path() + "/");  // a doubled end slash loses one
    EXPECT_EQ(s.DecimalSeparator, ".");
    // A save writes styles 0 to 9, so entry 10 has no key in the file and its value comes from the
    // program.
    EXPECT_EQ(g.SeriesStyles[10].Style, 2);
    EXPECT_EQ(g.CanvasWidth, 1132);
}

// The point is accepted in both locales, the comma only where it is the decimal symbol. Text that
// cannot be read gives 0 and not an error, so a result of 0 does not tell a stored zero from bad
// text.
TEST_F(SettingsTest, DecimalSettingsInBothLocales) {
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting("0.39"), 0.39);
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting("0,39"), 0.0);
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting("abc"), 0.0);
    rt::SetDecimalSymbol(",");
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting("0,39"), 0.39);
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting("0.39"), 0.39);
    // Blanks inside the number are dropped and the text after it is ignored, which leaves "1,5".
    EXPECT_DOUBLE_EQ(sv::ParseDecimalSetting(" 1 ,5 cm"), 1.5);
}

TEST_F(SettingsTest, FirstRunDefaultsWrittenOnceThenLoaded) {
    ASSERT_TRUE(sv::WriteDefaultSettings());
    EXPECT_EQ(Key("MainWindow", "R1"), "False");
    EXPECT_EQ(Key("FileHistory", "Caption1"), "&1 test.kvw");
    EXPECT_EQ(Key("Varform", "WindowState"), "0");
    // The user changes a value; a second call must not write the defaults again.
    korvane::platform::profile::WriteProfileString(sv::SettingsFile(), "Analyses", "DecimalPlaces",
                                                   "9");
    // Returns true although nothing is written this time: R1 now reads False, which marks the
    // defaults as already stored.
    ASSERT_TRUE(sv::WriteDefaultSettings());
    EXPECT_EQ(Key("Analyses", "DecimalPlaces"), "9");

    sv::LoadSettings();
    const sv::ProgramSettings& s = sv::Settings();
    // One file and the "-" entry that closes the list.
    ASSERT_EQ(s.RecentFiles.size(), 2u);
    EXPECT_EQ(s.RecentFiles[0].Caption, "&1 test.kvw");
    EXPECT_EQ(s.RecentFiles[1].Caption, "-");
    // The opening dialog's list is derived from the captions: "&1 test.kvw" loses its "&1 "
    // prefix, and the "-" entry is left out.
    EXPECT_EQ(s.OpeningRecentList, QStringList{"test.kvw"});
    EXPECT_EQ(s.MainWindow.State, 2);
    EXPECT_EQ(s.DefaultConfidence, 95);
    EXPECT_EQ(gr::Graph().TitleFont.FaceName, "Arial");
    EXPECT_EQ(gr::Graph().LabelFont.Italic, -1);
    EXPECT_EQ(gr::Graph().SeriesStyles[3].Colour, 16711680);
    EXPECT_FLOAT_EQ(s.Page.PrintMarginLeft, 1.0f);
    EXPECT_FLOAT_EQ(s.Page.PageIndentHanging, 0.25f);
    EXPECT_TRUE(s.Meta.ExactMethods);
    // The data folder starts as the user's documents folder, never the program's own.
    EXPECT_EQ(Key("Paths", "Data"), Documents());
    EXPECT_EQ(dlg::DataFolder(), Documents());
}

// A data folder the settings name is kept while it exists; one that is gone, or none named,
// gives the documents folder.
TEST_F(SettingsTest, DataFolderDefaultsToTheDocumentsFolder) {
    const struct {
        QByteArray stored;
        QString expected;
    } rows[] = {{"[Paths]\nData=" + dir_.path().toUtf8() + "/\n", dir_.path() + "/"},
                {"[Paths]\nData=" + dir_.path().toUtf8() + "/gone/\n", Documents()},
                {"[Paths]\n", Documents()}};
    // Nothing is reset between rows, so each load has to set the folder afresh; the second row
    // would fail if the folder from the first were kept.
    for (const auto& row : rows) {
        Put(row.stored);
        sv::LoadSettings();
        EXPECT_EQ(dlg::DataFolder(), row.expected) << row.stored.toStdString();
    }
}

// A settings file far larger than any the program writes is not cut down to what was read: it
// stays as it is, and the user is told once, however many keys fail.
TEST_F(SettingsTest, OversizedSettingsFileIsKeptAndReportedOnce) {
    // A readable key stands ahead of the padding. A save that rewrote the file from a partial read
    // would keep this key and lose the rest, which the byte comparison below would catch.
    QByteArray big = "[Analyses]\r\nDecimalPlaces=9\r\n";
    // The padding alone is as long as the limit, so the lines around it put the file over.
    big += QByteArray(korvane::platform::profile::kMaxProfileFileBytes, ';') + "\r\n";
    Put(big);
    // Installed before the first call that touches the file, so the one message is caught
    // whichever of the four calls raises it.
    dlg::ScopedScriptedMessages messages;
    sv::WriteDefaultSettings();
    sv::LoadSettings();
    sv::SaveSettings();
    sv::SaveSettings();
    QFile f(sv::SettingsFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of a megabyte each.
    EXPECT_TRUE(f.readAll() == big);
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The settings file " + sv::SettingsFile() +
                  " is larger than 1024 KB, which no settings file of Korvane is. It is left "
                  "unchanged, and Korvane works with its default settings.");
    EXPECT_EQ(messages->Shown()[0].caption, "Korvane Settings");
}

// The program's settings (beside the graph's, which go on their own) are one rewrite of the
// file, and they read back as they were set.
TEST_F(SettingsTest, SavedSettingsAreOneWriteOfTheFile) {
    namespace pf = korvane::platform::profile;
    ASSERT_TRUE(sv::WriteDefaultSettings());
    sv::LoadSettings();
    const QString file = sv::SettingsFile();
    // Counts are compared as differences, because the defaults written above have already raised
    // the counter for this file.
    int writes = pf::ProfileFileWrites(file);
    // The graph's settings are saved alone first to learn what they cost. If that is 1 write, the
    // full save below must take exactly 2, however many program keys it changes.
    gr::SaveGraphSettings(file);
    const int graphWrites = pf::ProfileFileWrites(file) - writes;
    sv::Settings().DecimalPlaces = 9;
    // Entry 0 exists because the defaults were loaded above. The list counts from 0 and the file's
    // keys from 1, so this becomes Path1.
    sv::Settings().RecentFiles[0].Path = "/data/b.kvw";
    writes = pf::ProfileFileWrites(file);
    sv::SaveSettings();
    EXPECT_EQ(pf::ProfileFileWrites(file) - writes, graphWrites + 1);
    EXPECT_EQ(Key("Analyses", "DecimalPlaces"), "9");
    EXPECT_EQ(Key("FileHistory", "Path1"), "/data/b.kvw");
    EXPECT_EQ(Key("MainWindow", "State"), "2");
}

TEST_F(SettingsTest, FailedSettingsWriteIsReportedOnce) {
    // The settings file's place is taken by a folder: no write can succeed.
    ASSERT_TRUE(QDir().mkpath(sv::SettingsFile()));
    dlg::ScopedScriptedMessages messages;
    // Saved twice on purpose: the second failure must not bring up the message again.
    sv::SaveSettings();
    sv::SaveSettings();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The settings could not be saved in " + sv::SettingsFile() + ".");
}

// A marker that is present but is neither true nor false makes the call return false and leave the
// file alone, which the missing Caption1 shows.
TEST_F(SettingsTest, AFirstRunMarkerThatIsNoBooleanWritesNothing) {
    Put("[MainWindow]\nR1=maybe\n");
    EXPECT_FALSE(sv::WriteDefaultSettings());
    EXPECT_EQ(Key("FileHistory", "Caption1"), "<none>");
}

// Values are set, saved, wiped from memory and loaded again. Without the two resets the checks
// would pass on what was still in memory, even if the file held nothing.
TEST_F(SettingsTest, RoundTripKeepsEveryValue) {
    sv::WriteDefaultSettings();
    sv::LoadSettings();
    // s and g are used again after the resets, so ResetSettings and ResetGraphState have to change
    // these same objects in place.
    sv::ProgramSettings& s = sv::Settings();
    gr::GraphState& g = gr::Graph();
    // The fields are filled by position: face, size 31, weight 700, italic -1, then the remaining
    // flags, with colour 255 last. Reordering the struct's members would silently shift these
    // values.
    g.TitleFont = {"Liberation Serif", 31, 700, -1, -1, 0, 255};
    g.LabelFont.Colour = 65280;
    g.Options.AllBlack = 1;
    g.Options.Join = true;
    g.Options.Show2SD = false;
    g.Options.RotateAllY = true;
    g.SeriesStyles[7] = {3, 123456, 2, 1};
    s.DefaultConfidence = 90;
    s.UseGroupID = true;
    s.DecimalPlaces = 8;
    s.DecimalPlacesP = 5;
    s.Meta = {0.25, true, false, 3, false};
    // Also positional: 1.5 is the top margin, 2.25 the bottom one and the final 0.1 the right
    // indent, as the checks below read them.
    s.Page = {1.5f, 2.25f, 0.75f, 1.25f, 0.5f, 0.125f, 0.1f};
    s.MainWindow = {0, 150, 300, 9000, 6000};
    s.RecentFiles = {{"&1 a.kvw", "/x/a.kvw"}, {"&2 b.rtf", "/x/b.rtf"}, {"-", ""}};
    sv::SaveSettings();
    // Read back after the save, so the load is compared with the name the graph state held then,
    // not with the literal set above.
    const QString savedFace = g.TitleFont.FaceName;
    sv::ResetSettings();
    gr::ResetGraphState();
    sv::LoadSettings();
    EXPECT_EQ(g.TitleFont.FaceName, savedFace);
    EXPECT_EQ(g.TitleFont.Size, 31);
    EXPECT_EQ(g.TitleFont.Italic, -1);
    EXPECT_EQ(g.TitleFont.Colour, 255);
    EXPECT_EQ(g.LabelFont.Colour, 65280);
    EXPECT_EQ(g.Options.AllBlack, 1);
    EXPECT_TRUE(g.Options.Join);
    EXPECT_FALSE(g.Options.Show2SD);
    // Only RotateAllY was set before the save; RotateY is turned on along with it.
    EXPECT_TRUE(g.Options.RotateY);
    EXPECT_EQ(g.SeriesStyles[7].Colour, 123456);
    EXPECT_EQ(g.SeriesStyles[7].Style, 1);
    EXPECT_EQ(s.DefaultConfidence, 90);
    EXPECT_TRUE(s.UseGroupID);
    EXPECT_EQ(s.DecimalPlaces, 8);
    EXPECT_EQ(s.DecimalPlacesP, 5);
    EXPECT_DOUBLE_EQ(s.Meta.ContinuityCorrection, 0.25);
    EXPECT_TRUE(s.Meta.DelayedCorrection);
    EXPECT_FALSE(s.Meta.ExactMethods);
    EXPECT_EQ(s.Meta.BiasPlotAxis, 3);
    EXPECT_FLOAT_EQ(s.Page.PrintMarginTop, 1.5f);
    EXPECT_FLOAT_EQ(s.Page.PrintMarginBottom, 2.25f);
    EXPECT_FLOAT_EQ(s.Page.PageIndentRight, 0.1f);
    EXPECT_EQ(s.MainWindow.Left, 150);
    EXPECT_EQ(s.MainWindow.Height, 6000);
    // The two files and the closing "-" entry.
    ASSERT_EQ(s.RecentFiles.size(), 3u);
    EXPECT_EQ(s.RecentFiles[1].Path, "/x/b.rtf");
    // A save records the unit in force, so a later load can tell what the stored margins are
    // measured in.
    EXPECT_EQ(Key("Report", "Units"), "567");
}

// The whole file a save writes after the first-run defaults: sections, key order and value
// texts are the file format other versions and the user's own edits rely on.
TEST_F(SettingsTest, ASaveAfterTheFirstRunWritesThisFile) {
    ASSERT_TRUE(sv::WriteDefaultSettings());
    sv::LoadSettings();
    // A few values are changed on top of the defaults, so the expected text shows changed keys
    // among untouched ones and proves that a save keeps both.
    gr::Graph().TitleFont.FaceName = "Liberation Serif";
    gr::Graph().LabelFont.Weight = 700;
    gr::Graph().Options.Join = true;
    gr::Graph().Options.Show2SD = false;
    // Becomes Shape2=4, Colour2=4242, Width2=2 and Style2=0 in the expected text.
    gr::Graph().SeriesStyles[2] = {4, 4242, 2, 0, 0};
    sv::ProgramSettings& s = sv::Settings();
    s.DecimalPlaces = 8;
    s.Meta.ContinuityCorrection = 0.25;
    s.Page.PrintMarginTop = 1.5f;
    // The "-" entry is not written to the file. One real file fills Caption1 and Path1, and the
    // keys for 2 to 4 are written empty, so no older entry can linger there.
    s.RecentFiles = {{"&1 a.kvw", "/x/a.kvw"}, {"-", ""}};
    sv::SaveSettings();

    QFile file(sv::SettingsFile());
    // Opened without the Text flag, so line ends reach the comparison exactly as they are stored.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines end in CR LF.
    const QString expected =
        QString::fromUtf8(R"([MainWindow]
R1=False
State=2
[KVCalc]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[Analysis]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[Formula]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[pdf]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[Regress]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[Varform]
Top=1200
Left=1200
Width=9600
Height=9600
WindowState=0
[Analyses]
UseGroupID=False
DecimalPlaces=8
DecimalPlacesP=4
DefaultConfidence=95
MetaCC=0.25
MetaDelay=False
MetaExact=True
MetaPlot=1
MetaPlotCI=True
[FileHistory]
Caption1=&1 a.kvw
Path1=/x/a.kvw
Caption2=
Path2=
Caption3=
Path3=
Caption4=
Path4=
[Paths]
Data=<documents>
[Tools]
Caption1=&Calculator
CommandLine1=<program>/KorvaneCalculator
Caption2=Korvane &Update
CommandLine2=<program>/KorvaneUpdater
Caption3=&Notepad
CommandLine3=<editor>
Caption4=&Wordpad
CommandLine4=<writer>
[Graphics]
TitleFont=Liberation Serif
TitleSize=28
TitleBold=400
TitleItalic=0
TitleUline=0
TitleStrike=0
TitleColour=0
LabelFont=Arial
LabelSize=20
LabelBold=700
LabelItalic=-1
LabelUline=0
LabelStrike=0
LabelColour=0
AllBlack=0
RequestScales=False
BoxAxes=False
RotateAllY=False
Shape0=0
Colour0=0
Width0=1
Style0=0
Shape1=1
Colour1=255
Width1=1
Style1=0
Shape2=4
Colour2=4242
Width2=2
Style2=0
Shape3=3
Colour3=16711680
Width3=1
Style3=0
Shape4=4
Colour4=16776960
Width4=1
Style4=0
Shape5=5
Colour5=16711935
Width5=1
Style5=0
Shape6=6
Colour6=65535
Width6=1
Style6=0
Shape7=7
Colour7=255
Width7=1
Style7=0
Shape8=0
Colour8=65280
Width8=1
Style8=0
Shape9=1
Colour9=16776960
Width9=1
Style9=0
[Chart]
Join=True
DateX=False
Mean=True
1SD=True
2SD=False
3SD=True
Manual1=False
Manual2=False
[Report]
Units=567
PrintMarginLeft=1
PrintMarginRight=1
PrintMarginTop=1.5
PrintMarginBottom=1
PageIndentLeft=0.25
PageIndentHanging=0.25
PageIndentRight=0
)")
            .replace(QStringLiteral("<program>"), rt::ProgramFolder())
            .replace(QStringLiteral("<documents>"), Documents())
            .replace(QStringLiteral("<editor>"), rt::DefaultTextEditorCommand())
            .replace(QStringLiteral("<writer>"), rt::DefaultWordProcessorCommand())
            .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    // Whole texts are compared, so a new, renamed or moved key fails here and the expected text
    // has to be changed with it.
    EXPECT_EQ(file.readAll().toStdString(), expected.toStdString());
}

TEST_F(SettingsTest, NoUnitsKeyMeansTheCurrentUnit) {
    // An inch user without a Units key keeps the stored margins as inches.
    sv::SetMeasureUnitTwips(1440);
    Put("[Report]\nPrintMarginLeft=0.5\n");
    sv::LoadSettings();
    EXPECT_FLOAT_EQ(sv::Settings().Page.PrintMarginLeft, 0.5f);
    // This margin has no key, so it takes the default for inches. 0.39 is close to one centimetre:
    // 1 / 2.54 = 0.3937.
    EXPECT_FLOAT_EQ(sv::Settings().Page.PrintMarginTop, 0.39f);
    sv::SaveSettings();
    EXPECT_EQ(Key("Report", "Units"), "1440");
    EXPECT_EQ(Key("Report", "PrintMarginTop"), "0.39");
}

// The factor is 2.54 exactly, not the ratio of the units: 1440 / 567 is about 2.5397, which
// EXPECT_FLOAT_EQ would reject.
TEST_F(SettingsTest, StoredUnitsConvertByTwoPointFiveFour) {
    Put("[Report]\nUnits=1440\nPrintMarginLeft=1\n");
    sv::LoadSettings();  // centimetres now
    EXPECT_FLOAT_EQ(sv::Settings().Page.PrintMarginLeft, 2.54f);
    // The other direction: the file is now in centimetres and the program in inches, so 2.54 has
    // to come back as 1.
    sv::SetMeasureUnitTwips(1440);
    Put("[Report]\nUnits=567\nPrintMarginLeft=2.54\n");
    sv::LoadSettings();
    EXPECT_FLOAT_EQ(sv::Settings().Page.PrintMarginLeft, 1.0f);
}

TEST_F(SettingsTest, DataFolderKeptWithoutAFileDialogAndNeverATemporaryOne) {
    Put("[Paths]\nData=/home/u/kept/\n");
    sv::LoadSettings();
    // No file dialog has named a folder yet, so the save leaves the stored text as it was.
    sv::SaveSettings();
    EXPECT_EQ(Key("Paths", "Data"), "/home/u/kept/");
    // A file dialog that last stood in the program's private temporary folder must not turn that
    // folder into the data folder, so the stored one stays.
    dlg::FileDialogRequest().Folder = rt::PrivateTempDir();
    sv::SaveSettings();
    EXPECT_EQ(Key("Paths", "Data"), "/home/u/kept/");
    dlg::FileDialogRequest().Folder = dir_.path() + "/";
    // The test's own folder may lie under the system temporary folder; use one that does not.
    dlg::FileDialogRequest().Folder = "/home/u/used/";
    sv::SaveSettings();
    EXPECT_EQ(Key("Paths", "Data"), "/home/u/used/");
}

// The empty Caption3 ends the list even though Path3 is filled, so the complete fourth entry is
// not reached. What loads is two files and the closing "-", three entries.
TEST_F(SettingsTest, RecentFilesStopAtTheFirstGap) {
    Put("[FileHistory]\nCaption1=&1 a.kvw\nPath1=/a.kvw\nCaption2=b.kvw\nPath2=/b.kvw\nCaption3=\n"
        "Path3=/c.kvw\nCaption4=&4 d.kvw\nPath4=/d.kvw\n");
    sv::LoadSettings();
    const auto& s = sv::Settings();
    ASSERT_EQ(s.RecentFiles.size(), 3u);
    EXPECT_EQ(s.RecentFiles[2].Caption, "-");
    // "b.kvw" was stored without a number prefix and is taken as it stands, while "&1 a.kvw" loses
    // its prefix.
    EXPECT_EQ(s.OpeningRecentList, (QStringList{"a.kvw", "b.kvw"}));
}

}  // namespace

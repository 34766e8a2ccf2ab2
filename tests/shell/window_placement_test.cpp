// window_placement_test.cpp: the placement arithmetic and a restore/save round trip.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/window_placement.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"

namespace sv = korvane::services;
namespace dlg = korvane::platform::dialogs;

namespace {

// Checks where a window opens, first as plain arithmetic on rectangles and then with widgets and a
// settings file in a temporary folder. PlaceFromStored turns a stored place into a rectangle, or
// into a request to centre on the main window. SaveFormPlacement and RestoreFormPlacement keep
// that place in a section named after the widget's object name. Stored places are in twips while
// widget geometry is in pixels, so the widget tests convert or allow a small tolerance.
const QSize kScreen(14400, 10800);  // twips

TEST(PlacementArithmetic, CasesOfTheRestore) {
    // Its size is the one used when keepSize is set: the row off the right edge ends up 4000 by
    // 3000, not the stored 9000 by 9000.
    const QRect current(100, 200, 4000, 3000);
    // A stored place lists top, left, width, height and state, while QRect takes left before top.
    // The first row stores exactly the current place and is centred on the main window.
    const struct {
        const char* what;
        sv::StoredPlacement stored;
        bool keepSize;
        bool centre;
        QRect expected;
    } rows[] = {
        {"nothing stored", {200, 100, 4000, 3000, 0}, false, true, {}},
        {"fits", {500, 600, 5000, 4000, 0}, false, false, {600, 500, 5000, 4000}},
        {"partly below the bottom: height kept, centred vertically",
         {9000, 600, 5000, 4000, 0},
         false,
         false,
         {600, 3400, 5000, 4000}},
        {"top above the screen", {-30, 600, 5000, 4000, 0}, false, false, {600, 3400, 5000, 4000}},
        {"taller than the screen", {0, 600, 5000, 12000, 0}, false, false, {600, 1080, 5000, 8640}},
        {"fixed size off the right edge",
         {500, 12000, 9000, 9000, 0},
         true,
         false,
         {5200, 500, 4000, 3000}},
        {"wider than the screen, resizable",
         {500, 0, 20000, 3000, 0},
         false,
         false,
         {1440, 500, 11520, 3000}},
    };
    // Worked rows: top 9000 plus height 4000 passes 10800, so top becomes (10800 - 4000) / 2 =
    // 3400. Height 12000 exceeds the screen and becomes 80 percent, 8640, with top 1080. Left
    // 12000 plus the kept width 4000 passes 14400, so left becomes 5200.
    for (const auto& r : rows) {
        const sv::PlacementResult p = sv::PlaceFromStored(r.stored, current, kScreen, r.keepSize);
        EXPECT_EQ(p.centreOnMain, r.centre) << r.what;
        // The rectangle is not compared when centring is asked for, as that row states no expected
        // place.
        if (!r.centre) {
            EXPECT_EQ(p.rect, r.expected) << r.what;
        }
    }
}

TEST(PlacementArithmetic, OnlyStateTwoMaximises) {
    const QRect current(0, 0, 100, 100);
    EXPECT_TRUE(sv::PlaceFromStored({10, 10, 50, 50, 2}, current, kScreen, false).maximise);
    EXPECT_FALSE(sv::PlaceFromStored({10, 10, 50, 50, 1}, current, kScreen, false).maximise);
}

class PlacementWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toLocal8Bit());
        sv::SetSettingsFolder(dir_.path());
        main_.setGeometry(0, 0, 960, 720);
        dlg::SetMainWindow(&main_);
    }
    void TearDown() override {
        // The main window is a member of this fixture, so the shared pointer to it is cleared
        // before it is destroyed.
        dlg::SetMainWindow(nullptr);
        // Restoring a window sets the shared screen pointer to 11; it is put back so the next test
        // does not start with it.
        dlg::SetScreenPointer(0);
    }
    // Declared before main_ because a QWidget needs the application object to exist; members are
    // destroyed in reverse, so it also outlives the widget.
    korvane::testing::AppGuard app_;
    QTemporaryDir dir_;
    QWidget main_;
};

TEST_F(PlacementWindowTest, UnknownWindowIsCentredOverTheMainWindowInTheNormalState) {
    QWidget w;
    w.setObjectName("Regress");
    w.resize(200, 100);
    sv::RestoreFormPlacement(&w, false);
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    EXPECT_NEAR(w.frameGeometry().center().x(), main_.frameGeometry().center().x(), 2);
    EXPECT_EQ(dlg::ScreenPointer(), 11);  // the busy pointer until the window paints
}

TEST_F(PlacementWindowTest, SaveThenRestoreAndMaximisedKeepsTheNormalPlace) {
    QWidget w;
    w.setObjectName("Analysis");
    w.setGeometry(30, 40, 300, 200);
    sv::SaveFormPlacement(&w);
    const QString file = sv::SettingsFile();
    // Read under "analysis" although the widget is called "Analysis": section names match without
    // regard to case.
    const QString storedTop =
        korvane::platform::profile::ReadProfileString(file, "analysis", "Top", "");
    EXPECT_EQ(storedTop,
              QString::number(static_cast<int>(dlg::PixelsToTwips(w.frameGeometry().top()))));
    w.setWindowState(Qt::WindowMaximized);
    sv::SaveFormPlacement(&w);
    EXPECT_EQ(korvane::platform::profile::ReadProfileString(file, "Analysis", "WindowState", ""),
              "2");
    // Saving while maximised changes the state to 2 but leaves the earlier Top, so the normal
    // place is not lost.
    EXPECT_EQ(korvane::platform::profile::ReadProfileString(file, "Analysis", "Top", ""),
              storedTop);

    QWidget again;
    again.setObjectName("Analysis");
    // Placed elsewhere and not maximised, so the maximised state can come only from the file.
    again.setGeometry(500, 500, 100, 100);
    sv::RestoreFormPlacement(&again, false);
    EXPECT_TRUE(again.windowState() & Qt::WindowMaximized);
}

TEST_F(PlacementWindowTest, ShownWindowSavedAndRestoredComesBackAtTheSameSize) {
    // Saved while shown, with its frame; restored before it is shown again, without one.
    for (int opening = 0; opening < 3; ++opening) {
        QWidget w;
        w.setObjectName("Analysis");
        w.setGeometry(40, 50, 300, 200);
        sv::RestoreFormPlacement(&w, false);
        w.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), QSize(300, 200)) << "opening " << opening;
        sv::SaveFormPlacement(&w);
    }
}

TEST_F(PlacementWindowTest, StoredBelowTheOffscreenScreenIsCentredVertically) {
    // Against the offscreen platform's own screen: a window stored partly below its bottom
    // keeps its stored height and left, and is centred vertically.
    const QSize screen = dlg::ScreenSizeTwips();
    const QString file = sv::SettingsFile();
    const int height = screen.height() / 3;
    auto put = [&](const char* key, int v) {
        korvane::platform::profile::WriteProfileString(file, "Formula", key, QString::number(v));
    };
    // Half the height hangs below the screen. With a screen 9000 high, height is 3000 and top
    // 7500, so the bottom would be at 10500; the expected top is 4500 - 1500 = 3000.
    put("Top", screen.height() - height / 2);
    put("Left", 1500);
    put("Width", 6000);
    put("Height", height);
    put("WindowState", 1);
    QWidget w;
    w.setObjectName("formula");  // section names match without regard to case
    w.setGeometry(10, 10, 100, 100);
    sv::RestoreFormPlacement(&w, false);
    const QRect f = dlg::FrameTwips(&w);
    // One pixel of tolerance, since a widget sits on whole pixels and its twips can differ from
    // the stored ones by that much.
    const double tpp = dlg::TwipsPerPixel();
    EXPECT_NEAR(f.height(), height, tpp);
    EXPECT_NEAR(f.left(), 1500, tpp);
    EXPECT_NEAR(f.top(), screen.height() / 2 - height / 2, tpp);
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);  // a stored 1 opens normal
}

// A close saves its five keys with one read and one replace of the settings file; when the
// file cannot be written the user hears of it once, as of any settings write.
TEST_F(PlacementWindowTest, PlaceIsSavedInOneWriteAndAFailureIsReportedOnce) {
    namespace pf = korvane::platform::profile;
    QWidget w;
    w.setObjectName("Analysis");
    w.setGeometry(30, 40, 300, 200);
    const QString file = sv::SettingsFile();
    // The counts run on from earlier use of the file, so the test compares differences.
    const int reads = pf::ProfileFileReads(file);
    const int writes = pf::ProfileFileWrites(file);
    sv::SaveFormPlacement(&w);
    EXPECT_EQ(pf::ProfileFileReads(file), reads + 1);
    EXPECT_EQ(pf::ProfileFileWrites(file), writes + 1);
    EXPECT_EQ(pf::ProfileKeyNames(file, "Analysis"),
              QStringList({"Top", "Left", "Width", "Height", "WindowState"}));
    EXPECT_EQ(pf::ReadProfileString(file, "Analysis", "Width", ""),
              sv::IniText(static_cast<float>(std::nearbyint(dlg::PixelsToTwips(300)))));
    sv::WriteWindowDefaults("KVCalc");
    // Writing the window defaults also costs a single write, the second since the count was taken.
    EXPECT_EQ(pf::ProfileFileWrites(file), writes + 2);

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));  // a folder in the file's place: no write can succeed
    dlg::ScopedScriptedMessages messages;
    sv::SaveFormPlacement(&w);
    sv::WriteWindowDefaults("KVCalc");
    // Both calls fail to write, yet one message is shown for the two.
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt, "The settings could not be saved in " + file + ".");
}

TEST_F(PlacementWindowTest, WindowDefaultsAreFractionsOfTheScreen) {
    sv::WriteWindowDefaults("KVCalc");
    const QSize s = dlg::ScreenSizeTwips();
    const QString file = sv::SettingsFile();
    // The default width is 80 percent of the screen, the same share an oversized window is cut to.
    EXPECT_EQ(korvane::platform::profile::ReadProfileString(file, "KVCalc", "Width", ""),
              sv::IniText(0.8 * s.width()));
    EXPECT_EQ(korvane::platform::profile::ReadProfileString(file, "KVCalc", "WindowState", ""),
              "0");
}

}  // namespace

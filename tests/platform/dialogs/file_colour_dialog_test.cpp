// file_colour_dialog_test.cpp: ChooseFile with FileDialogRequest, SplitChosenPath,
// ChooseColour and ChooseFont through their scripted forms, and the centring arithmetic.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/window_centering.h"
#include "tests/qt_test_app.h"

namespace dlg = korvane::platform::dialogs;

namespace {

TEST(ChooseFile, FolderPatternAndResultFields) {
    korvane::testing::EnsureApp();
    dlg::ScopedScriptedFileDialogs script;
    auto& r = dlg::FileDialogRequest();
    r = {};
    r.Title = "Open Workbook";
    r.Folder = "/home/u/data/";
    r.DefaultExtension = "kvw";
    r.Filter = "Korvane Workbook (*.kvw)|*.kvw|Text|*.txt;*.csv";
    r.FilterIndex = 1;
    r.Action = dlg::kFileDialogOpen;
    r.Flags = 0x1000;
    r.HelpContext = 12;
    script->QueueChoice("/home/u/other/test.kvw", 2);
    ASSERT_TRUE(dlg::ChooseFile());
    const auto& shown = script->Shown().at(0);
    EXPECT_EQ(shown.folder, "/home/u/data");
    EXPECT_EQ(shown.fileName, "*.kvw");
    EXPECT_EQ(shown.title, "Open Workbook");
    EXPECT_EQ(shown.flags, 0x1000 | 0x816);
    EXPECT_EQ(shown.nameFilters, (QStringList{"Korvane Workbook (*.kvw)", "Text (*.txt *.csv)"}));
    EXPECT_EQ(shown.helpContext, 12);
    EXPECT_EQ(r.Title, "/home/u/other/test.kvw");
    EXPECT_EQ(dlg::CurrentFilePath(), "/home/u/other/test.kvw");
    EXPECT_EQ(r.Folder, "/home/u/other/");
    EXPECT_EQ(r.FilePattern, "test.kvw");
    EXPECT_EQ(r.FilterIndex, 2);
    EXPECT_EQ(r.Flags, 0x1000);  // the caller's flags stay
}

TEST(ChooseFile, CancelKeepsTheFieldsWithTheirPreparation) {
    dlg::ScopedScriptedFileDialogs script;
    auto& r = dlg::FileDialogRequest();
    r = {};
    r.Title = "Save Report";
    r.Folder = "/tmp/x/";
    r.DefaultExtension = "rtf";
    script->QueueCancel();
    EXPECT_FALSE(dlg::ChooseFile());
    EXPECT_EQ(r.Title, "Save Report");
    EXPECT_EQ(r.Folder, "/tmp/x");
    EXPECT_EQ(r.FilePattern, "*.rtf");
    EXPECT_FALSE(dlg::ChooseFile());  // an empty queue is Cancel too
}

// In a save dialog the typed extension that names a filter's type selects that filter; the
// filter shown stays when it takes the extension too, or when no filter does. An open dialog
// keeps the filter chosen.
TEST(ChooseFile, ATypedExtensionOfAnOfferedTypeSelectsItsFilter) {
    korvane::testing::EnsureApp();
    const QString filter =
        "Korvane (*.kvw)|*.kvw|Excel 8/97 (*.xls)|*.xls|Excel 5 (*.xls)|*.xls|"
        "Tabbed Text (*.tab)|*.tab;*.TXT|All|*.*";
    const struct {
        const char* path;
        int32_t shown, action, chosen;
    } cases[] = {
        {"/d/survey.kvw", 2, dlg::kFileDialogSave, 1},
        {"/d/survey.KVW", 3, dlg::kFileDialogSave, 1},
        {"/d/survey.xls", 1, dlg::kFileDialogSave, 2},
        {"/d/survey.xls", 3, dlg::kFileDialogSave, 3},
        {"/d/survey.txt", 1, dlg::kFileDialogSave, 4},
        {"/d/survey.dat", 2, dlg::kFileDialogSave, 2},
        {"/d/survey", 2, dlg::kFileDialogSave, 2},
        {"/d.x/survey", 2, dlg::kFileDialogSave, 2},
        {"/d/survey.kvw", 2, dlg::kFileDialogOpen, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.shown));
        dlg::ScopedScriptedFileDialogs script;
        auto& r = dlg::FileDialogRequest();
        r = {};
        r.Filter = filter;
        r.Action = c.action;
        r.FilePattern = "survey";
        script->QueueChoice(c.path, c.shown);
        ASSERT_TRUE(dlg::ChooseFile());
        EXPECT_EQ(r.FilterIndex, c.chosen);
    }
}

TEST(ChooseFile, BareNameTakesTheDataFolder) {
    dlg::SetDataFolder("/data/");
    dlg::CurrentFilePath() = "plain.kvw";
    dlg::SplitChosenPath();
    EXPECT_EQ(dlg::FileDialogRequest().FilePattern, "plain.kvw");
    EXPECT_EQ(dlg::FileDialogRequest().Folder, "/data/");
}

TEST(ChooseColour, CancelReturnsTheColourGiven) {
    dlg::ScopedScriptedColourFont script;
    script->QueueColour(std::nullopt);
    script->QueueColour(0x00FF00);
    EXPECT_EQ(dlg::ChooseColour(nullptr, 255), 255);
    EXPECT_EQ(dlg::ChooseColour(nullptr, 255), 0x00FF00);
    EXPECT_EQ(script->ColoursShown().at(0).title, "Select Colour");
    EXPECT_EQ(script->ColoursShown().at(0).helpContext, 1509);
    EXPECT_EQ(script->ColoursShown().at(0).colour, 255);
    // Windows RGB order: red in the low byte.
    EXPECT_EQ(dlg::RgbValueToQColor(255), QColor(255, 0, 0));
    EXPECT_EQ(dlg::QColorToRgbValue(QColor(0, 0, 255)), 16711680u);
}

TEST(ChooseFont, OkUpdatesCancelKeeps) {
    dlg::ScopedScriptedColourFont script;
    dlg::FontChoice f{"Arial", 10, 400, false, false, false, 0};
    dlg::FontChoice bold = f;
    bold.weight = 700;
    script->QueueFontCancel();
    script->QueueFont(bold);
    EXPECT_FALSE(dlg::ChooseFont(nullptr, f));
    EXPECT_EQ(f.weight, 400);
    EXPECT_TRUE(dlg::ChooseFont(nullptr, f, "Title Font"));
    EXPECT_EQ(f.weight, 700);
    EXPECT_EQ(script->FontsShown().at(1).title, "Title Font");
}

TEST(Centring, FormKeptOffTheBottomAndRightEdges) {
    const QSize screen(19200, 14400);
    // A 2000-twip form on a parent whose centre is 500 twips above the bottom: its bottom
    // ends 100 twips above the screen's bottom edge.
    const QPoint p =
        dlg::CenteredFormPosition(QSize(3000, 2000), QRect(0, 12900, 6000, 1000), screen);
    EXPECT_EQ(p.y() + 2000, 14400 - 100);
    EXPECT_EQ(p.x(), 1500);
    // Off the right edge: 100 twips from it; the top and left edges are not tested.
    const QPoint q =
        dlg::CenteredFormPosition(QSize(4001, 1001), QRect(17000, -3000, 4000, 1000), screen);
    EXPECT_EQ(q.x() + 4001 / 2 * 2, 19200 - 100);
    EXPECT_EQ(q.y(), -2500 - 500);
    // Odd parent sizes halve toward zero.
    EXPECT_EQ(dlg::CenteredFormPosition(QSize(100, 100), QRect(0, 0, 301, 301), screen),
              QPoint(100, 100));
}

TEST(Centring, MessageBoxOnOwnerRoundsHalvesToEven) {
    // left = 0 + 101/2 - 50/2 = 25.5 -> 26 (even); top = 0 + 103/2 - 100/2 = 1.5 -> 2
    EXPECT_EQ(dlg::CenteredBoxPosition(QRect(0, 0, 101, 103), QSize(50, 100)), QPoint(26, 2));
    // 0 + 99/2 - 50/2 = 24.5 -> 24
    EXPECT_EQ(dlg::CenteredBoxPosition(QRect(0, 0, 99, 99), QSize(50, 50)), QPoint(24, 24));
    // Not kept on the screen: an owner in a corner puts the box partly off it.
    EXPECT_EQ(dlg::CenteredBoxPosition(QRect(-400, -300, 200, 100), QSize(300, 200)),
              QPoint(-450, -350));
}

}  // namespace

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/dialogs/print_dialog.h"

namespace {

TEST(ChoosePrinter, ScriptedPrintToFileAndCancel) {
    korvane::testing::EnsureApp();
    dlg::ScopedScriptedPrintDialog script;
    QTemporaryDir dir;
    const QString out = dir.path() + "/page.pdf";
    script->QueuePrint(out);
    QPrinter printer;
    ASSERT_TRUE(dlg::ChoosePrinter(printer, nullptr, "Print Report", 1, 3));
    {
        QPainter p(&printer);
        p.drawText(100, 100, "x");
    }
    EXPECT_TRUE(QFileInfo(out).size() > 0);
    EXPECT_EQ(script->Shown().at(0).title, "Print Report");
    EXPECT_EQ(script->Shown().at(0).toPage, 3);
    EXPECT_FALSE(dlg::ChoosePrinter(printer));  // empty queue: Cancel
}

}  // namespace

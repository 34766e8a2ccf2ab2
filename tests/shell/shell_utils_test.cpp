// shell_utils_test.cpp: command-line forms, the recent-files list, captions and the tab list,
// without any window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell_utils.h"

#include <gtest/gtest.h>

namespace korvane::shell {
namespace {

TEST(CommandText, FormsAndPaths) {
    struct Case {
        const char* raw;
        CommandForm form;
        const char* path;
    };
    const Case cases[] = {
        // A pair of quotes around a path goes when more than 2 characters remain, so a quoted
        // path with blanks opens.
        {"  \"/data/my trial.kvw\"  ", CommandForm::BarePath, "/data/my trial.kvw"},
        {"\"a", CommandForm::BarePath, "\"a"},
        {"fileopen /d/x.kvw", CommandForm::FileOpen, "/d/x.kvw"},
        {"FILEOPEN \"/d/a b.kvw\"", CommandForm::FileOpen, "/d/a b.kvw"},
        // A quote inside a name is a character of it.
        {"q\"x.kvw", CommandForm::BarePath, "q\"x.kvw"},
        {"FileOpen /d/q\"x.kvw", CommandForm::FileOpen, "/d/q\"x.kvw"},
        {"\"FileOpen /d/a\"b.kvw\"", CommandForm::FileOpen, "/d/a\"b.kvw"},
        {"FileConvert \"/d/\"s\".kvw\"", CommandForm::FileConvert, "/d/\"s\".kvw"},
        // Two characters after the blank open nothing; three open those three.
        {"FileOpen ab", CommandForm::FileOpen, ""},
        {"FileOpen abc", CommandForm::FileOpen, "abc"},
        {"FileOpen", CommandForm::FileOpen, ""},
        {"FileConvert /d/study.kvw", CommandForm::FileConvert, "/d/study.kvw"},
        {"FileConvert", CommandForm::FileConvert, ""},
        // A command word later in the text is part of a path, not a command.
        {"/home/u/FileOpen notes.kvw", CommandForm::BarePath, "/home/u/FileOpen notes.kvw"},
        {"/d/FileConvert.kvw", CommandForm::BarePath, "/d/FileConvert.kvw"},
        {"   ", CommandForm::Empty, ""},
    };
    for (const Case& c : cases) {
        const ParsedCommand p = ParseCommandText(QString::fromUtf8(c.raw));
        EXPECT_EQ(p.form, c.form) << c.raw;
        EXPECT_EQ(p.path, QString::fromUtf8(c.path)) << c.raw;
    }
    EXPECT_EQ(CommandLineText({"FileOpen", "/d/my trial.kvw"}),
              QStringLiteral("FileOpen /d/my trial.kvw"));
}

TEST(CommandText, ConversionTargetAndHandOverForms) {
    EXPECT_EQ(ConvertTargetPath(QStringLiteral("/data/study.kvw")),
              QStringLiteral("/data/study~fromkv2.xls"));
    EXPECT_EQ(ConvertTargetPath(QStringLiteral("/data/STUDY.KVW")),
              QStringLiteral("/data/STUDY~fromkv2.xls"));
    EXPECT_TRUE(ConvertTargetPath(QStringLiteral("/data/study.xls")).isEmpty());

    EXPECT_TRUE(IsAcceptableHandOver(QStringLiteral("FileOpen /d/x.kvw")));
    EXPECT_TRUE(IsAcceptableHandOver(QStringLiteral("/d/x.kvw")));
    EXPECT_TRUE(IsAcceptableHandOver(QStringLiteral("FileConvert /d/x.kvw")));
    // A bare FileConvert would close an idle instance from outside; no path, no command.
    EXPECT_FALSE(IsAcceptableHandOver(QStringLiteral("FileConvert")));
    EXPECT_FALSE(IsAcceptableHandOver(QStringLiteral("FileOpen ab")));
    EXPECT_FALSE(IsAcceptableHandOver(QString()));
    EXPECT_FALSE(IsAcceptableHandOver(QStringLiteral("/d/x.kvw\nFileConvert /d/y.kvw")));
    EXPECT_FALSE(IsAcceptableHandOver(QString(5000, u'a')));
}

std::vector<services::RecentFileItem> Listed(std::initializer_list<const char*> paths) {
    std::vector<services::RecentFileItem> items;
    for (const char* p : paths)
        AddRecentFile(items, QString::fromUtf8(p), u' ' + QString::fromUtf8(p));
    if (items.empty()) items.push_back({QStringLiteral("-"), QString()});
    return items;
}

QStringList Captions(const std::vector<services::RecentFileItem>& items) {
    QStringList out;
    for (int k = 0; k < RecentFileCount(items); ++k) out << items[size_t(k)].Caption;
    return out;
}

TEST(RecentFiles, GrowToFourThenNewFilesGoOnTop) {
    std::vector<services::RecentFileItem> items{{QStringLiteral("-"), QString()}};
    for (const char* p : {"A", "B", "C"})
        EXPECT_TRUE(AddRecentFile(items, p, QStringLiteral(" ") + p));
    EXPECT_EQ(Captions(items), QStringList({"&1 A", "&2 B", "&3 C"}));
    AddRecentFile(items, QStringLiteral("D"), QStringLiteral(" D"));
    EXPECT_EQ(Captions(items), QStringList({"&1 A", "&2 B", "&3 C", "&4 D"}));
    AddRecentFile(items, QStringLiteral("E"), QStringLiteral(" E"));
    EXPECT_EQ(Captions(items), QStringList({"&1 E", "&2 A", "&3 B", "&4 C"}));
    EXPECT_EQ(items[0].Path, QStringLiteral("E"));
    EXPECT_EQ(items[3].Path, QStringLiteral("C"));
    EXPECT_EQ(items[4].Caption, QStringLiteral("-"));
}

TEST(RecentFiles, ReusedFileSwapsWithTheFirstAndCaseIsIgnored) {
    auto items = Listed({"A", "B", "C", "D"});
    EXPECT_TRUE(AddRecentFile(items, QStringLiteral("c"), QStringLiteral(" c")));
    EXPECT_EQ(Captions(items), QStringList({"&1 C", "&2 B", "&3 A", "&4 D"}));
    EXPECT_EQ(items[0].Path, QStringLiteral("C"));
    // The first entry again: nothing changes, so no refresh is asked for.
    EXPECT_FALSE(AddRecentFile(items, QStringLiteral("C"), QStringLiteral(" C")));
    EXPECT_FALSE(BringRecentFileToTop(items, 1));
    EXPECT_EQ(Captions(items), QStringList({"&1 C", "&2 B", "&3 A", "&4 D"}));
}

TEST(RecentFiles, FifthEntryFromTheSettingsStaysInPlace) {
    std::vector<services::RecentFileItem> items;
    for (int i = 1; i <= 5; ++i)
        items.push_back({QStringLiteral("&%1 f%1").arg(i), QStringLiteral("/d/f%1").arg(i)});
    items.push_back({QStringLiteral("-"), QString()});
    EXPECT_EQ(RecentFileCount(items), 5);
    AddRecentFile(items, QStringLiteral("/d/new"), QStringLiteral(" new"));
    EXPECT_EQ(Captions(items), QStringList({"&1 new", "&2 f1", "&3 f2", "&4 f3", "&5 f5"}));
}

TEST(RecentFiles, Labels) {
    const QString data = QStringLiteral("/work/Data/");
    const QString program = QStringLiteral("/opt/korvane");
    struct Case {
        const char* path;
        const char* label;
    };
    const Case cases[] = {
        {"/work/Data/trial.kvw", " trial.kvw"},
        {"/WORK/data/Sub/trial.kvw", " Sub/trial.kvw"},
        {"/opt/korvane/Data/test.kvw", " test.kvw"},
        {"/a.kvw", " /a.kvw"},
        // 35 characters outside both data folders.
        {"/d/projects/2019/survey/results.kvw", " /d/../results.kvw"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecentFileLabel(QString::fromUtf8(c.path), data, program),
                  QString::fromUtf8(c.label))
            << c.path;
    const QString longName =
        QStringLiteral("/work/Data/") + QString(80, u'x') + QStringLiteral(".kvw");
    const QString label = RecentFileLabel(longName, data, program);
    EXPECT_EQ(label.size(), 65);
    EXPECT_TRUE(label.endsWith(QStringLiteral("x..")));

    EXPECT_EQ(RecentFileFullPath(QStringLiteral("test.kvw"), data),
              QStringLiteral("/work/Data/test.kvw"));
    EXPECT_EQ(RecentFileFullPath(QStringLiteral("/x/test.kvw"), data),
              QStringLiteral("/x/test.kvw"));
    EXPECT_EQ(NotAvailableText(QStringLiteral("/d/Gone.kvw")),
              QStringLiteral("/D/GONE.KVW IS NOT AVAILABLE"));
    auto items = Listed({"A", "B", "C", "D"});
    EXPECT_EQ(RecentFileListCaptions(items, 4), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(RecentFileListCaptions(items, 2), QStringList({"A", "B"}));
}

TEST(WindowCaptions, WorkbookNumbersSkipCaptionsThatContainThem) {
    EXPECT_EQ(NextWorkbookCaption(0, {}), QStringLiteral("Book 1"));
    EXPECT_EQ(NextWorkbookCaption(1, {"Book 1"}), QStringLiteral("Book 2"));
    // A window saved as "Book 1.kvw", or one captioned Book 10, holds the candidate Book 1.
    EXPECT_EQ(NextWorkbookCaption(0, {"book 1.kvw"}), QStringLiteral("Book 2"));
    EXPECT_EQ(NextWorkbookCaption(0, {"Book 10"}), QStringLiteral("Book 2"));
    EXPECT_EQ(NextWorkbookCaption(3, {}), QStringLiteral("Book 4"));
    EXPECT_EQ(ReportCaption(0), QStringLiteral("Report 1"));

    EXPECT_EQ(FileBaseName(QStringLiteral("  Book 1  ")), QStringLiteral("Book 1"));
    EXPECT_EQ(FileBaseName(QStringLiteral("/data/trial.old.kvw")), QStringLiteral("trial.old"));
    EXPECT_EQ(FileBaseName(QStringLiteral("report.rtf")), QStringLiteral("report"));
    EXPECT_EQ(FileBaseName(QStringLiteral(".kvw")), QString());
}

TEST(TabBar, ThirteenthTabBringsTheScrollBar) {
    TabBarModel tabs;  // 1200-twip tabs on a 15360-twip bar: 12 slots
    for (int i = 1; i <= 12; ++i) {
        tabs.Add(QStringLiteral("Book %1").arg(i));
        tabs.Select(QStringLiteral("Book %1").arg(i));
    }
    EXPECT_FALSE(tabs.ScrollVisible());
    EXPECT_EQ(tabs.TabLeft(), 45);
    EXPECT_EQ(tabs.TabInSlot(0), 0);
    tabs.Add(QStringLiteral("Book 13"));
    tabs.Select(QStringLiteral("book 13"));
    EXPECT_TRUE(tabs.ScrollVisible());
    EXPECT_EQ(tabs.TabsFitting(), 11);
    EXPECT_EQ(tabs.ScrollMax(), 2);
    EXPECT_EQ(tabs.ScrollValue(), 2);
    EXPECT_EQ(tabs.TabLeft(), 1200);
    // The scroll bar holds slot 0; slot 1 is the first visible tab.
    EXPECT_EQ(tabs.SlotAt(1200 + 10), 1);
    EXPECT_EQ(tabs.TabInSlot(1), 2);

    // Selecting a tab out of view scrolls to it; one in view does not scroll.
    tabs.Select(QStringLiteral("Book 1"));
    EXPECT_EQ(tabs.ScrollValue(), 0);
    tabs.Select(QStringLiteral("Book 5"));
    EXPECT_EQ(tabs.ScrollValue(), 0);
    // A click on the first visible tab of a scrolled strip uncovers the one before it.
    tabs.SetScrollValue(2);
    EXPECT_EQ(tabs.Click(1), 2);
    EXPECT_EQ(tabs.Selected(), 2);
    EXPECT_EQ(tabs.ScrollValue(), 1);

    // Back to twelve tabs, they fit again: no scroll bar.
    tabs.Remove(QStringLiteral("Book 13"));
    EXPECT_FALSE(tabs.ScrollVisible());
    EXPECT_EQ(tabs.ScrollValue(), 0);
}

TEST(TabBar, TargetsRenameRemoveAndFullStrip) {
    TabBarModel tabs;
    tabs.Add(QStringLiteral("Book 1"));
    tabs.Add(QStringLiteral("Report 1"));
    EXPECT_EQ(tabs.Selected(), 1);
    EXPECT_EQ(tabs.Target(0), QStringLiteral("Book 1 (not saved)"));
    tabs.Rename(QStringLiteral("BOOK 1"), QStringLiteral("trial.kvw"),
                QStringLiteral("/data/trial.kvw"));
    EXPECT_EQ(tabs.Caption(0), QStringLiteral("trial.kvw"));
    EXPECT_EQ(tabs.Target(0), QStringLiteral("/data/trial.kvw"));
    tabs.Rename(QStringLiteral("nothing"), QStringLiteral("x"), QStringLiteral("y"));
    tabs.Remove(QStringLiteral("no such tab"));
    EXPECT_EQ(tabs.Count(), 2);
    tabs.Remove(QStringLiteral("trial.kvw"));
    EXPECT_EQ(tabs.Count(), 1);
    EXPECT_EQ(tabs.Caption(0), QStringLiteral("Report 1"));
    // A click right of the last tab hits no tab.
    EXPECT_EQ(tabs.Click(5), -1);

    TabBarModel full;
    for (int i = 0; i < TabBarModel::kMaxTabs; ++i)
        EXPECT_TRUE(full.Add(QStringLiteral("W%1").arg(i)));
    EXPECT_FALSE(full.Add(QStringLiteral("one too many")));
    EXPECT_EQ(full.Count(), TabBarModel::kMaxTabs);
}

// Cascaded windows each keep most of the work area, one title bar apart; many windows start
// again at the top left past a quarter of the area's height rather than shrink.
TEST(WindowArrangement, CascadeKeepsMostOfTheAreaForEveryWindow) {
    const struct {
        QRect area;
        int count, step;
        QSize size;
        QPoint last;
    } cases[] = {
        {QRect(0, 0, 1920, 950), 2, 24, QSize(1896, 926), QPoint(24, 24)},
        {QRect(0, 0, 1280, 890), 2, 24, QSize(1256, 866), QPoint(24, 24)},
        {QRect(0, 0, 1280, 890), 1, 24, QSize(1280, 890), QPoint(0, 0)},
        // A quarter of 890 holds nine steps of 24: windows 11 and 12 start again at the top.
        {QRect(0, 0, 1280, 890), 12, 24, QSize(1280 - 9 * 24, 890 - 9 * 24), QPoint(24, 24)},
        {QRect(10, 20, 800, 600), 3, 30, QSize(740, 540), QPoint(70, 80)},
    };
    for (const auto& c : cases) {
        const std::vector<QRect> places = CascadeGeometry(c.area, c.count, c.step);
        ASSERT_EQ(int(places.size()), c.count);
        EXPECT_EQ(places.front().topLeft(), c.area.topLeft());
        EXPECT_EQ(places.back().topLeft(), c.last) << c.count;
        for (const QRect& r : places) {
            EXPECT_EQ(r.size(), c.size) << c.count;
            EXPECT_TRUE(c.area.contains(r)) << c.count;
        }
    }
    EXPECT_TRUE(CascadeGeometry(QRect(0, 0, 800, 600), 0, 24).empty());
}

TEST(StartUp, VersionTextAndCharacterSets) {
    EXPECT_EQ(VersionText(2, 7, 8, QStringLiteral("."), QStringLiteral("05/03/2013")),
              QStringLiteral("2.7.8 (05/03/2013)"));
    EXPECT_EQ(VersionText(2, 7, 8, QStringLiteral(","), QStringLiteral("05/03/2013")),
              QStringLiteral("2,7,8 (05/03/2013)"));
    EXPECT_EQ(VersionText(1, 12, 0, QStringLiteral("."), QStringLiteral("d")),
              QStringLiteral("1.1.0 (d)"));
    EXPECT_EQ(KnownCharacterSet(204), 204);
    EXPECT_EQ(KnownCharacterSet(1), 0);
    EXPECT_EQ(KnownCharacterSet(100), 0);
}

}  // namespace
}  // namespace korvane::shell

// help_viewer_test.cpp: the context map, the shipped help content, and the viewer.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/help/help_viewer.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <set>

#include "platform/help/help_map.h"
#include "platform/help/help_service.h"
#include "tests/qt_test_app.h"

namespace help = korvane::platform::help;

namespace {

const QString kShippedMap = QStringLiteral(KORVANE_TEST_SOURCE_DIR "/help/contexts.map");

TEST(HelpMap, ParsesLinesAndSkipsBadOnes) {
    QTemporaryDir dir;
    QFile f(dir.path() + "/contexts.map");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "# comment\n10\ta.html\tAlpha\tfirst, one\nbad line\nx\tb.html\tNo number\n"
        "20\t../etc/passwd\tOutside\n0\tc.html\tContents only\n");
    f.close();
    const help::HelpMap m = help::LoadHelpMap(f.fileName());
    ASSERT_TRUE(m.loaded);
    ASSERT_EQ(m.topics.size(), 2u);
    EXPECT_EQ(help::FindTopic(m, 10)->page, "a.html");
    EXPECT_EQ(help::FindTopic(m, 0), nullptr);
    EXPECT_EQ(help::FindTopic(m, 20), nullptr);
    const auto index = help::IndexEntries(m);
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[0].first, "Alpha");
    EXPECT_EQ(index[1].first, "Contents only");
    EXPECT_EQ(index[2].first, "first");
    EXPECT_FALSE(help::LoadHelpMap(dir.path() + "/none.map").loaded);
}

TEST(HelpContent, EveryTopicPageExistsAndKnownContextsAreMapped) {
    const help::HelpMap m = help::LoadHelpMap(kShippedMap);
    ASSERT_TRUE(m.loaded);
    ASSERT_FALSE(m.topics.empty());
    for (const auto& t : m.topics) {
        EXPECT_TRUE(QFileInfo::exists(m.folder + help::PageFile(t))) << t.page.toStdString();
        // A section named is one the page holds.
        if (const QString section = help::PageSection(t); !section.isEmpty()) {
            QFile f(m.folder + help::PageFile(t));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t.page.toStdString();
            EXPECT_TRUE(
                QString::fromUtf8(f.readAll()).contains(QStringLiteral("id=\"%1\"").arg(section)))
                << t.page.toStdString();
        }
    }
    // The method-selection topic of the Help menus, the colour dialog's topic and that of the
    // font dialog's character-set message.
    for (const int32_t context : {120999, 1509, 12897})
        EXPECT_NE(help::FindTopic(m, context), nullptr) << context;
}

// Every page has a title, lies in the map (so the contents reach it), and links only to pages
// that exist.
TEST(HelpContent, PagesHaveTitlesAreMappedAndLinkToExistingPages) {
    const help::HelpMap m = help::LoadHelpMap(kShippedMap);
    ASSERT_TRUE(m.loaded);
    std::set<QString> mapped;
    for (const auto& t : m.topics) mapped.insert(help::PageFile(t));
    const QDir folder(m.folder);
    const QStringList pages = folder.entryList({"*.html"}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    static const QRegularExpression title(QStringLiteral("<title>([^<]+)</title>"));
    static const QRegularExpression link(QStringLiteral("href=\"([^\"#]+)"));
    for (const QString& page : pages) {
        QFile f(folder.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(f.readAll());
        EXPECT_FALSE(title.match(html).captured(1).trimmed().isEmpty()) << page.toStdString();
        EXPECT_TRUE(mapped.count(page)) << page.toStdString() << " is in no contents entry";
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(folder.exists(target))
                << page.toStdString() << " links to " << target.toStdString();
        }
    }
}

TEST(HelpViewer, TopicByContextIndexAndCloseAll) {
    korvane::testing::EnsureApp();
    help::HelpViewerService service;
    service.ShowTopic(nullptr, kShippedMap, 120999);
    help::HelpViewerWindow* w = service.Window(kShippedMap);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ShownContext(), 120999);
    EXPECT_TRUE(w->Page()->toPlainText().contains("Choosing a method"));
    service.ShowTopic(nullptr, kShippedMap, 987654);  // no such topic: the viewer says so
    EXPECT_EQ(w->ShownContext(), 0);
    EXPECT_TRUE(w->Page()->toPlainText().contains("Topic not available"));
    // A topic that is a section of a shared page opens at its section, the title the contents
    // highlight: Set Page Defaults is not the page's general heading, "Formatting a report".
    service.ShowTopic(nullptr, kShippedMap, 21730);
    EXPECT_EQ(w->Page()->source().fileName(), "report_formatting.html");
    EXPECT_EQ(w->Page()->source().fragment(), "page_defaults");
    ASSERT_NE(w->Contents()->currentItem(), nullptr);
    EXPECT_EQ(w->Contents()->currentItem()->text(), "Default Page Settings for Reports");
    EXPECT_TRUE(w->Page()->toPlainText().contains("Default Page Settings for Reports"));
    service.ShowIndex(nullptr, kShippedMap);
    EXPECT_EQ(w->Tabs()->currentIndex(), 1);
    EXPECT_GT(w->Index()->count(), w->Contents()->count());
    service.CloseAll();
    EXPECT_EQ(service.Window(kShippedMap), nullptr);
}

TEST(HelpViewer, MissingHelpFileIsReportedInTheViewer) {
    korvane::testing::EnsureApp();
    help::HelpViewerService service;
    service.ShowTopic(nullptr, "/nonexistent/contexts.map", 5);
    ASSERT_NE(service.Window("/nonexistent/contexts.map"), nullptr);
    EXPECT_TRUE(service.Window("/nonexistent/contexts.map")
                    ->Page()
                    ->toPlainText()
                    .contains("Help not available"));
}

// Help asked for from a modal dialog (the opening dialog, an options window) can be read: the
// viewer is not blocked by the dialog, so a click on its contents opens that topic; the
// dialog's F1 asks for the dialog's topic.
TEST(HelpViewer, ViewerOverAModalDialogTakesTheUsersClicks) {
    korvane::testing::EnsureApp();
    auto service = std::make_shared<help::HelpViewerService>();
    help::ScopedHelpService scope(service);
    help::SetApplicationHelpFile(kShippedMap);
    QDialog dialog;
    dialog.setWindowTitle("Open or Create File");
    help::InstallHelpKey(&dialog, 50100);
    int32_t keyed = -1, clicked = -1;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClick(&dialog, Qt::Key_F1);
        if (help::HelpViewerWindow* w = service->Window(kShippedMap)) {
            keyed = w->ShownContext();
            QListWidget* contents = w->Contents();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
            const QRect item = contents->visualItemRect(contents->item(0));
            QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, item.center());
            clicked = w->ShownContext();
        }
        dialog.reject();
    });
    dialog.exec();
    help::SetApplicationHelpFile(QString());
    EXPECT_EQ(keyed, 50100);
    EXPECT_EQ(clicked, 0);  // the first entry of the contents, the welcome page
    service->CloseAll();
}

}  // namespace

// updater_window_test.cpp: the updater against a local server that serves "update.htm": the
// status line and buttons after each kind of page, a server that is down or too slow, install
// with no main program running, and the start's refusal and hand-over to a running updater.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/updater_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs/message_box.h"
#include "tests/qt_test_app.h"
#include "tests/support/local_http_server.h"
#include "updater/updater_start.h"
#include "updater/version_check.h"

namespace korvane::updater {
namespace {

namespace dlg = platform::dialogs;

class UpdaterWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::EnsureApp();
        ASSERT_TRUE(runtime_.isValid());
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime_); }

    UpdaterSetup LocalSetup() {
        UpdaterSetup s;
        s.serverAddress = server_.Address();
        s.timeoutMs = 5000;
        s.mainProgramSocket = runtime_.filePath(QStringLiteral("no-main-program"));
        s.openUrl = [this](const QUrl& url) {
            opened_ << url.toString();
            return openResult_;
        };
        return s;
    }
    // Shows the window and waits for the check that showing starts.
    static bool Checked(UpdaterWindow& w) {
        QSignalSpy spy(&w, &UpdaterWindow::versionChecked);
        w.show();
        return QTest::qWaitFor([&] { return spy.count() == 1; }, 20000);
    }

    QTemporaryDir runtime_;
    QByteArray savedRuntime_;
    testing::LocalHttpServer server_;
    dlg::ScopedScriptedMessages messages_;
    QStringList opened_;
    bool openResult_ = true;
};

TEST_F(UpdaterWindowTest, StatusAndButtonsAfterEachPage) {
    const struct {
        const char* what;
        QByteArray page;
        int status;
        const char* installed;
        const char* shown;
        bool install;
    } cases[] = {
        {"newer", "<p>Current version 2.8.1 released</p>", 200, "2.8.0", "latest version: 2.8.1",
         true},
        {"equal", "<p>Current version 2.8.1 released</p>", 200, "2.8.1", "latest version: 2.8.1",
         false},
        {"older", "<p>Current version 2.7.9 released</p>", 200, "2.8.0", "latest version: 2.7.9",
         false},
        {"2.8 against 2.8.0", "Current version 2.8 released", 200, "2.8.0", "latest version: 2.8",
         false},
        {"markup after the version", "<b>Current version 2.10</b><br>", 200, "2.9.3",
         "latest version: 2.10", true},
        {"no Current version", "<html><body>Welcome</body></html>", 200, "2.8.0",
         "unable to retrieve current version", false},
        {"an empty page", "", 200, "2.8.0", "unable to contact update site", false},
        {"an error page", "<p>Current version 9.0 gone</p>", 500, "2.8.0",
         "unable to contact update site", false},
    };
    for (const auto& c : cases) {
        server_.Serve("/update.htm", {c.page, c.status, 0, {}});
        UpdaterWindow w(InstalledVersionParts(QString::fromUtf8(c.installed) + ",extra"),
                        LocalSetup());
        ASSERT_TRUE(Checked(w)) << c.what;
        EXPECT_EQ(w.Label1->text(), QString::fromUtf8(c.shown)) << c.what;
        EXPECT_EQ(w.Label2->text(), QStringLiteral("installed version: ") + c.installed) << c.what;
        EXPECT_EQ(w.Button[1]->isEnabled(), c.install) << c.what;
        EXPECT_TRUE(w.Button[0]->isEnabled()) << c.what;
        EXPECT_TRUE(w.closebtn->isEnabled()) << c.what;
    }
    EXPECT_EQ(server_.Requests().value(0), "/update.htm");
}

TEST_F(UpdaterWindowTest, ServerDownOrTooSlowCannotBeContacted) {
    server_.Serve("/update.htm", {"Current version 9.9.9 released", 200, 3000, {}});
    UpdaterSetup slow = LocalSetup();
    slow.timeoutMs = 300;
    UpdaterWindow late(InstalledVersionParts("2.8.0"), slow);
    ASSERT_TRUE(Checked(late));
    EXPECT_EQ(late.Label1->text(), "unable to contact update site");
    EXPECT_FALSE(late.Button[1]->isEnabled());
    EXPECT_TRUE(late.Button[0]->isEnabled());

    server_.Stop();
    UpdaterWindow down(InstalledVersionParts("2.8.0"), LocalSetup());
    ASSERT_TRUE(Checked(down));
    EXPECT_EQ(down.Label1->text(), "unable to contact update site");
    EXPECT_FALSE(down.Button[1]->isEnabled());

    // Only HTTPS leaves this machine: a plain address elsewhere is not even asked.
    UpdaterSetup plain = LocalSetup();
    plain.serverAddress = QStringLiteral("http://www.example.org");
    UpdaterWindow refused(InstalledVersionParts("2.8.0"), plain);
    ASSERT_TRUE(Checked(refused));
    EXPECT_EQ(refused.Label1->text(), "unable to contact update site");
}

TEST_F(UpdaterWindowTest, CheckVersionButtonChecksAgain) {
    server_.Serve("/update.htm", {"Current version 2.8.0 released", 200, 0, {}});
    UpdaterWindow w(InstalledVersionParts("2.8.0"), LocalSetup());
    ASSERT_TRUE(Checked(w));
    EXPECT_FALSE(w.Button[1]->isEnabled());
    server_.Serve("/update.htm", {"Current version 2.8.2 released", 200, 0, {}});
    QSignalSpy spy(&w, &UpdaterWindow::versionChecked);
    w.Button[0]->click();
    EXPECT_EQ(w.Label1->text(), "Checking version...");
    EXPECT_FALSE(w.Button[0]->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 20000));
    EXPECT_EQ(w.Label1->text(), "latest version: 2.8.2");
    EXPECT_TRUE(w.Button[1]->isEnabled());
}

TEST_F(UpdaterWindowTest, InstallWithoutAMainProgramOpensTheDownloadPageAndEnds) {
    server_.Serve("/update.htm", {"Current version 2.9 released", 200, 0, {}});
    UpdaterWindow w(InstalledVersionParts("2.8.0"), LocalSetup());
    ASSERT_TRUE(Checked(w));
    QSignalSpy done(&w, &UpdaterWindow::installFinished);
    w.Button[1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 20000));
    EXPECT_TRUE(done.at(0).at(0).toBool());
    EXPECT_EQ(opened_, QStringList{server_.Address() + "/download/"});
    EXPECT_TRUE(messages_->Shown().empty());  // nothing to close, nothing asked
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UpdaterWindowTest, FailureToOpenTheDownloadPageIsReported) {
    openResult_ = false;
    server_.Serve("/update.htm", {"Current version 2.9 released", 200, 0, {}});
    UpdaterWindow w(InstalledVersionParts("2.8.0"), LocalSetup());
    ASSERT_TRUE(Checked(w));
    QSignalSpy done(&w, &UpdaterWindow::installFinished);
    w.Button[1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 20000));
    EXPECT_FALSE(done.at(0).at(0).toBool());
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              "Could not open the download page " + server_.Address() + "/download/");
    EXPECT_EQ(messages_->Shown()[0].caption, "Korvane Updater");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Button[0]->isEnabled());
    EXPECT_TRUE(w.Button[1]->isEnabled());
}

TEST_F(UpdaterWindowTest, EmptyCommandLineIsRefused) {
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("  ")}}) {
        messages_->ClearShown();
        EXPECT_EQ(StartUpdater(args, LocalSetup()), nullptr);
        ASSERT_EQ(messages_->Shown().size(), 1u);
        EXPECT_EQ(messages_->Shown()[0].prompt,
                  "This application is not for use outside Korvane software");
        EXPECT_EQ(messages_->Shown()[0].style, dlg::kCritical);
        EXPECT_EQ(messages_->Shown()[0].caption, "Korvane Updater");
    }
}

// The second start is the real program in a process of its own, as the Tools menu starts it.
TEST_F(UpdaterWindowTest, SecondUpdaterBringsTheFirstToTheFront) {
    server_.Serve("/update.htm", {"Current version 2.8.0 released", 200, 0, {}});
    std::unique_ptr<UpdaterWindow> first(StartUpdater({QStringLiteral("2.8.0")}, LocalSetup()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), "Korvane Updater");
    first->showMinimized();
    ASSERT_TRUE(first->isMinimized());

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(KORVANE_TEST_BIN_DIR "/KorvaneUpdater"), {QStringLiteral("2.8.0")});
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first->isMinimized(); }, 5000));
    EXPECT_TRUE(first->isVisible());

    // Once the first is gone, a start runs as the updater itself.
    first.reset();
    std::unique_ptr<UpdaterWindow> next(StartUpdater({QStringLiteral("2.8.0")}, LocalSetup()));
    EXPECT_NE(next, nullptr);
}

}  // namespace
}  // namespace korvane::updater

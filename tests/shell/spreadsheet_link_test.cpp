// spreadsheet_link_test.cpp: installing and removing the add-in with a stand-in application,
// the start-up's once-per-user installation, and the state without an application.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/spreadsheet_link.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWidget>

#include "platform/profile/profile_file.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"

namespace sh = korvane::shell;

namespace sv = korvane::services;
namespace profile = korvane::platform::profile;

namespace {

// Path and add-in queries are answered from plain public fields, so a test sets them to whatever
// the link code should find.
class StandInApplication : public sh::SpreadsheetApplication {
public:
    bool Available() const override { return true; }
    QString StartupPath() const override { return startup; }
    QString LibraryPath() const override { return library; }
    QStringList AddInFullNames() const override { return addIns; }
    void SetAddInInstalled(const QString& name, bool on) override {
        // Only requests to switch an add-in off are recorded, and addIns itself stays unchanged; a
        // request to switch one on leaves no trace for a test to check.
        if (!on) uninstalled << name;
    }
    QString startup, library;
    QStringList addIns, uninstalled;
};

class SpreadsheetLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        korvane::testing::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
        sv::SetSettingsFolder(dir_.path() + "/settings");
        QDir(dir_.path()).mkpath("settings");
        QDir(dir_.path()).mkpath("program");
        QDir(dir_.path()).mkpath("startup");
        QDir(dir_.path()).mkpath("library");
        app_ = std::make_shared<StandInApplication>();
        app_->startup = dir_.path() + "/startup";
        app_->library = dir_.path() + "/library";
        source_ = dir_.path() + "/program/" + sh::kSpreadsheetAddInFile;
        writeFile(source_, "add-in v1");
    }
    // The registration outlives the fixture, so it is dropped here; otherwise the test without an
    // application would depend on the order of the tests.
    void TearDown() override { sh::SetSpreadsheetApplication(nullptr); }
    // Opening with WriteOnly empties an existing file first. The ASSERT needs a void function, and
    // its failure leaves only this helper, not the calling test.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    QString addInState() { return sv::ReadIniKeyText("Excel", "AddIn", "<none>"); }

    QTemporaryDir dir_;
    std::shared_ptr<StandInApplication> app_;
    QString source_;
};

TEST_F(SpreadsheetLinkTest, InstallCopiesToStartupOnceAndRemovesTheLibraryCopy) {
    sh::SetSpreadsheetApplication(app_);
    const QString startupCopy = app_->startup + "/" + sh::kSpreadsheetAddInFile;
    const QString libraryCopy = app_->library + "/" + sh::kSpreadsheetAddInFile;
    writeFile(libraryCopy, "old");
    EXPECT_TRUE(sh::InstallSpreadsheetAddIn(sh::kSpreadsheetAddInFile, dir_.path() + "/program"));
    EXPECT_EQ(readFile(startupCopy), "add-in v1");
    EXPECT_FALSE(QFileInfo::exists(libraryCopy));
    EXPECT_EQ(addInState(), "True");

    // Same time: left alone even when the copy's content differs.
    writeFile(startupCopy, "edited copy");
    // The write above gave the copy a new modification time, so the source's time is put back
    // afterwards. ReadWrite, unlike WriteOnly, keeps the content, so "edited copy" is still there
    // to be checked.
    QFile copy(startupCopy);
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    copy.setFileTime(QFileInfo(source_).lastModified(), QFileDevice::FileModificationTime);
    copy.close();
    sh::InstallSpreadsheetAddIn(sh::kSpreadsheetAddInFile, dir_.path() + "/program");
    EXPECT_EQ(readFile(startupCopy), "edited copy");

    // Another time: replaced.
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    copy.setFileTime(QFileInfo(source_).lastModified().addSecs(-3600),
                     QFileDevice::FileModificationTime);
    copy.close();
    sh::InstallSpreadsheetAddIn(sh::kSpreadsheetAddInFile, dir_.path() + "/program");
    EXPECT_EQ(readFile(startupCopy), "add-in v1");
}

TEST_F(SpreadsheetLinkTest, RemoveDeletesBothCopiesAndUninstallsEveryMatchingAddIn) {
    sh::SetSpreadsheetApplication(app_);
    writeFile(app_->startup + "/" + sh::kSpreadsheetAddInFile, "x");
    writeFile(app_->library + "/" + sh::kSpreadsheetAddInFile, "x");
    // The first and third names share "korvaneexcel" when case is ignored, though their folders
    // and endings differ; solver.xla must stay installed.
    app_->addIns = {"/elsewhere/KORVANEEXCELLINK.XLA", "/x/solver.xla", "/y/korvaneexcel_old.xla"};
    // Set beforehand so that the last check can show the removal leaves the key as it was.
    sv::WriteIniKey(QStringLiteral("Excel"), QStringLiteral("AddIn"), true);
    sh::RemoveSpreadsheetAddIn(sh::kSpreadsheetAddInFile);
    EXPECT_FALSE(QFileInfo::exists(app_->startup + "/" + sh::kSpreadsheetAddInFile));
    EXPECT_FALSE(QFileInfo::exists(app_->library + "/" + sh::kSpreadsheetAddInFile));
    EXPECT_EQ(app_->uninstalled,
              QStringList({"/elsewhere/KORVANEEXCELLINK.XLA", "/y/korvaneexcel_old.xla"}));
    EXPECT_EQ(addInState(), "True");  // the dialog writes it, not the removal
}

TEST_F(SpreadsheetLinkTest, WithoutAnApplicationNothingIsCopiedNorMarkedInstalled) {
    EXPECT_FALSE(sh::InstallSpreadsheetAddIn(sh::kSpreadsheetAddInFile, dir_.path() + "/program"));
    EXPECT_EQ(addInState(), "False");
    EXPECT_TRUE(QDir(app_->startup).isEmpty());
}

TEST_F(SpreadsheetLinkTest, StartupWritesTheFoldersAndInstallsOncePerUser) {
    sh::SetSpreadsheetApplication(app_);
    const QString link = sh::LinkSettingsFile();
    EXPECT_EQ(link, dir_.path() + "/settings/KorvaneLink.ini");
    // The data folder goes in with a trailing slash and is stored without it: "/home/u/data/"
    // becomes "/home/u/data".
    sh::UpdateSpreadsheetLinkAtStartup(dir_.path() + "/program", "/home/u/data/");
    EXPECT_EQ(profile::ReadProfileString(link, "Paths", "Help", ""), dir_.path() + "/program");
    EXPECT_EQ(profile::ReadProfileString(link, "Paths", "Data", ""), "/home/u/data");
    EXPECT_EQ(profile::ReadProfileString(link, "Paths", "Ask", ""), "1");
    const QString startupCopy = app_->startup + "/" + sh::kSpreadsheetAddInFile;
    EXPECT_TRUE(QFileInfo::exists(startupCopy));
    // Deleting the copy makes a repeated installation visible: if the second start installed
    // again, the file would be back.
    QFile::remove(startupCopy);
    sh::UpdateSpreadsheetLinkAtStartup(dir_.path() + "/program", "/home/u/data/");
    EXPECT_FALSE(QFileInfo::exists(startupCopy));
}

}  // namespace

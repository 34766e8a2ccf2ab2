// tools_menu_test.cpp: loading and saving the tools list, the menu items built from it, running
// entries through argument vectors, and the setup dialog's OK and link switch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/tools_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/desktop_programs.h"
#include "services/settings.h"
#include "services/settings_file.h"
#include "tests/qt_test_app.h"

namespace sh = korvane::shell;

namespace sv = korvane::services;
namespace dlg = korvane::platform::dialogs;
namespace rt = korvane::platform::runtime;

namespace {

// Runs the tools list from settings text to started program, in a throwaway settings folder. Text
// in the settings file is loaded into ToolsTable, saved back, turned into menu items and run by
// number through RunTool. The fixture swaps the launchers for lambdas that record the request, so
// most tests compare programs and argument vectors without starting a process; two tests clear the
// launchers to reach the real start. Row 0 of the table is a blank placeholder, so entries count
// from 1 and a table of n tools has n + 1 rows.
struct Started {
    QString program;
    QStringList arguments;
};

// The user's documents folder for one test: a folder of its own, named in the environment.
class ScopedDocumentsFolder {
public:
    // The temporary folders are members, so they exist before this body runs. The old values are
    // recorded before qputenv replaces them.
    ScopedDocumentsFolder() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"})
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv("XDG_CONFIG_HOME", configDir_.path().toLocal8Bit());
        qputenv("XDG_DOCUMENTS_DIR", dir_.path().toLocal8Bit());
    }
    // This body runs before the members are destroyed, so the variables stop naming the temporary
    // folders before those are deleted.
    ~ScopedDocumentsFolder() {
        for (const Saved& s : saved_)
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
    }
    ScopedDocumentsFolder(const ScopedDocumentsFolder&) = delete;
    ScopedDocumentsFolder& operator=(const ScopedDocumentsFolder&) = delete;
    QString path() const { return dir_.path(); }

private:
    struct Saved {
        const char* name;
        // Kept apart from the value because qgetenv gives an empty array both for an unset
        // variable and for one set to nothing, and the two are restored differently.
        bool set;
        QByteArray value;
    };
    std::vector<Saved> saved_;
    QTemporaryDir configDir_, dir_;
};

class ToolsMenuTest : public ::testing::Test {
protected:
    // The application object comes first. The settings folder is then pointed at dir_ before a
    // test touches the list, so loads and saves go to this test's own file.
    void SetUp() override {
        korvane::testing::EnsureApp();
        ASSERT_TRUE(dir_.isValid());
        qputenv("KORVANE_SETTINGS_DIR", dir_.path().toLocal8Bit());
        sv::SetSettingsFolder(dir_.path());
        sh::ToolLaunchers l;
        l.startProgram = [this](const QString& p, const QStringList& a) {
            started_.push_back({p, a});
            // Read when the tool is run, not when the lambda is made, so a test can set
            // startResult_ to false after SetUp to imitate a failed start.
            return startResult_;
        };
        l.openDocument = [this](const QString& p) {
            opened_.push_back(p);
            return true;
        };
        l.showCalculator = [this] { ++calculatorShown_; };
        l.versionText = [] { return QStringLiteral("2.7.8"); };
        sh::SetToolLaunchers(l);
    }
    // The recording lambdas hold this fixture's address, so they must be dropped before it is
    // destroyed.
    void TearDown() override { sh::SetToolLaunchers({}); }
    // Opening with WriteOnly truncates, so a call replaces the whole settings file. The text is
    // flushed when f goes out of scope, before the caller loads the list.
    void put(const QByteArray& text) {
        QFile f(sv::SettingsFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // The fallback differs from an empty string, so an expected "" means the key is there with no
    // value, not that it is absent.
    QString key(const QString& k) {
        return korvane::platform::profile::ReadProfileString(sv::SettingsFile(), "Tools", k,
                                                             "<none>");
    }
    // Puts the blank row 0 in front, so the first entry passed is tool 1. The vector is taken by
    // value, which lets a caller resize and pass its own list again without the placeholder in it.
    void useTools(std::vector<sh::ToolEntry> entries) {
        entries.insert(entries.begin(), sh::ToolEntry{});
        sh::ToolsTable() = std::move(entries);
    }
    // Hidden actions are skipped, so positions in this list can differ from positions in
    // menu.actions().
    QStringList itemTexts(QMenu& menu) {
        QStringList texts;
        for (QAction* a : menu.actions())
            if (a->isVisible()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }

    QTemporaryDir dir_;
    dlg::ScopedScriptedMessages messages_;
    std::vector<Started> started_;
    std::vector<QString> opened_;
    int calculatorShown_ = 0;
    bool startResult_ = true;
};

TEST_F(ToolsMenuTest, ListEndsAtTheFirstIncompletePairAndFallsBackToTwoDefaults) {
    // Pair 3 has a caption but a blank command and so ends the list; the complete pair 4 behind it
    // is not reached. The blanks around the first caption and command are there to be trimmed.
    put("[Tools]\r\nCaption1=  &Editor  \r\nCommandLine1= gedit "
        "\r\nCaption2=&Sheet\r\nCommandLine2=gnumeric\r\n"
        "Caption3=&Third\r\nCommandLine3=\r\nCaption4=&Fourth\r\nCommandLine4=four\r\n");
    sh::LoadToolsList();
    ASSERT_EQ(sh::ToolsTable().size(), 3u);
    EXPECT_EQ(sh::ToolsTable()[1].Caption, "&Editor");
    EXPECT_EQ(sh::ToolsTable()[1].CommandLine, "gedit");
    EXPECT_EQ(sh::ToolsTable()[2].CommandLine, "gnumeric");

    // One stored entry is dropped for the two defaults.
    put("[Tools]\r\nCaption1=&Editor\r\nCommandLine1=gedit\r\n");
    sh::LoadToolsList();
    // Three rows again, but now the placeholder and the two defaults; the stored gedit pair is not
    // among them.
    ASSERT_EQ(sh::ToolsTable().size(), 3u);
    EXPECT_EQ(sh::ToolsTable()[1].Caption, "&Calculator");
    EXPECT_EQ(sh::ToolsTable()[1].CommandLine, rt::ProgramFolder() + "/KorvaneCalculator");
    EXPECT_EQ(sh::ToolsTable()[2].Caption, "Korvane &Update");
    EXPECT_EQ(sh::ToolsTable()[2].CommandLine, rt::ProgramFolder() + "/KorvaneUpdater");
}

TEST_F(ToolsMenuTest, SavingFewerEntriesEndsTheListAndLeavesLaterPairsUnread) {
    std::vector<sh::ToolEntry> nine;
    for (int k = 1; k <= 9; ++k)
        nine.push_back({QStringLiteral("T%1").arg(k), QStringLiteral("c%1").arg(k)});
    // Nine pairs are saved first so that the shorter save of six finds old pairs 7 to 9 in the
    // file.
    useTools(nine);
    sh::SaveToolsList();
    nine.resize(6);
    useTools(nine);
    sh::SaveToolsList();
    EXPECT_EQ(key("Caption6"), "T6");
    // The pair after the last one is blanked as an end mark. T8 from the first save is still
    // stored, but loading stops at pair 7, which gives 6 tools and the placeholder, 7 rows.
    EXPECT_EQ(key("Caption7"), "");
    EXPECT_EQ(key("CommandLine7"), "");
    EXPECT_EQ(key("Caption8"), "T8");
    sh::LoadToolsList();
    EXPECT_EQ(sh::ToolsTable().size(), 7u);
}

TEST_F(ToolsMenuTest, MenuHoldsTheEntriesThenTheSetupItemAndIsRebuiltInPlace) {
    QMenu menu;
    // With nothing but the placeholder in the table, the menu shows the text handed to
    // BuildToolsMenu, here a single blank, where the tools would be.
    sh::ToolsTable() = {sh::ToolEntry{}};
    sh::BuildToolsMenu(menu, " ");
    EXPECT_EQ(itemTexts(menu), QStringList({" ", "-", "&Setup Tools..."}));
    useTools({{"&One", "one"}, {"&Two", "two"}});
    // No menu is passed: the one given to BuildToolsMenu earlier is refilled, first growing to two
    // tools and then shrinking to one.
    sh::RebuildToolsMenus();
    EXPECT_EQ(itemTexts(menu), QStringList({"&One", "&Two", "-", "&Setup Tools..."}));
    useTools({{"&Three", "three"}});
    sh::RebuildToolsMenus();
    EXPECT_EQ(itemTexts(menu), QStringList({"&Three", "-", "&Setup Tools..."}));
    // Index 1 is the first tool because the placeholder still holds index 0 as a hidden action,
    // which itemTexts leaves out.
    menu.actions()[1]->trigger();  // menu item 1 runs entry 1
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, "three");
}

TEST_F(ToolsMenuTest, SpecialWordsAndCommandsRunWithoutAShell) {
    QTemporaryDir files;
    const QString document = files.path() + "/notes.txt";
    QFile file(document);
    // Opened and closed just to create it, so that entry 4 names a document that exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    useTools({{"&Calc", "/opt/other/KORVANECALCULATOR.exe"},
              {"&Up", "/opt/other/KorvaneUpdater"},
              {"&Edit", "gedit --new-window \"my file.txt\""},
              {"&Doc", document},
              {"&Sneaky", "true; rm -rf /tmp/x"},
              {"&Their updater", "/usr/bin/Some-Updater --check"}});
    // The calculator is known by its program name whatever the folder, letter case or .exe ending,
    // and is shown through showCalculator without a program start.
    sh::RunTool(1);
    EXPECT_EQ(calculatorShown_, 1);
    EXPECT_TRUE(started_.empty());
    sh::RunTool(2);
    ASSERT_EQ(started_.size(), 1u);
    // The updater is started from the program's own folder, not from the /opt/other path in the
    // entry, and is given the text from versionText as its argument.
    EXPECT_EQ(started_[0].program, rt::ProgramFolder() + "/KorvaneUpdater");
    EXPECT_EQ(started_[0].arguments, QStringList({"2.7.8"}));
    sh::RunTool(3);
    EXPECT_EQ(started_[1].program, "gedit");
    // Quotes keep "my file.txt" together as one argument and are themselves removed.
    EXPECT_EQ(started_[1].arguments, QStringList({"--new-window", "my file.txt"}));
    sh::RunTool(4);
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(opened_[0], document);
    sh::RunTool(5);
    // With no shell to read it, the semicolon stays part of the program name and the rest become
    // plain arguments.
    EXPECT_EQ(started_[2].program, "true;");
    EXPECT_EQ(started_[2].arguments, QStringList({"rm", "-rf", "/tmp/x"}));
    // A program of another name that mentions updating is just that program.
    sh::RunTool(6);
    // Entries 2, 3, 5 and 6 were started; entry 1 went to the calculator and entry 4 to
    // openDocument.
    ASSERT_EQ(started_.size(), 4u);
    EXPECT_EQ(started_[3].program, "/usr/bin/Some-Updater");
    EXPECT_EQ(started_[3].arguments, QStringList({"--check"}));
    EXPECT_TRUE(messages_->Shown().empty());
}

// The first start's editor and word processor entries run on a system with none of the
// listed programs: each opens a new, empty file of its type in the desktop's own program.
TEST_F(ToolsMenuTest, DefaultEditorEntriesOpenANewFileOfTheirType) {
    const ScopedDocumentsFolder documents;
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir emptyPath;
    // PATH points at an empty folder while the defaults are written, so none of the listed
    // programs can be found, and is put back straight afterwards.
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    ASSERT_TRUE(sv::WriteDefaultSettings());
    qputenv("PATH", path);
    sh::LoadToolsList();
    ASSERT_EQ(sh::ToolsTable().size(), 5u);
    EXPECT_EQ(sh::ToolsTable()[3].Caption, "&Notepad");
    EXPECT_EQ(sh::ToolsTable()[4].Caption, "&Wordpad");
    sh::RunTool(3);
    sh::RunTool(4);
    // Entry 3 runs a second time to show that a new file is made per run; opened_[0] and
    // opened_[2] come from the same entry.
    sh::RunTool(3);
    EXPECT_TRUE(messages_->Shown().empty());
    EXPECT_TRUE(started_.empty());
    ASSERT_EQ(opened_.size(), 3u);
    EXPECT_TRUE(opened_[0].endsWith(".txt")) << opened_[0].toStdString();
    EXPECT_TRUE(opened_[1].endsWith(".odt")) << opened_[1].toStdString();
    EXPECT_NE(opened_[0], opened_[2]);  // each a file of its own
    for (const QString& file : opened_) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        EXPECT_EQ(QFileInfo(file).size(), 0) << file.toStdString();
        // Among the user's documents, where the text is looked for later.
        EXPECT_EQ(QFileInfo(file).absolutePath(), documents.path()) << file.toStdString();
    }
}

// The word processor's entry on a machine where nothing opens the type: the desktop's opener
// itself starts and ends with its failure code (3, as xdg-open ends), and the user is told
// by name. Where the opener takes the file, the file stays and nothing is said. Either way
// nothing is left in the temporary folder.
TEST_F(ToolsMenuTest, NewDocumentToolThatCannotOpenItSaysSoAndLeavesNoFile) {
    // Drops the recording launchers, so the entry goes through the real opener and started_ and
    // opened_ play no part.
    sh::SetToolLaunchers({});
    const ScopedDocumentsFolder documents;
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    // The script written below becomes the one xdg-open that PATH can find. It still runs, as it
    // names /bin/sh in full and echo is built into the shell.
    qputenv("PATH", bin.path().toLocal8Bit());
    const auto tempDocuments = [] {
        return QDir(QDir::tempPath()).entryList({"Korvane document*"}, QDir::Files);
    };
    // Compared with a second listing at the end, so files that were in the temporary folder
    // beforehand do not matter.
    const QStringList tempBefore = tempDocuments();
    const struct {
        int exitCode;
        bool told;
    } cases[] = {{3, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        messages_->ClearShown();
        QFile opener(bin.filePath("xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script stores the path it was handed in the file "opened" and then ends with the
        // exit code of the case.
        opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1/opened'\nexit %2\n")
                         .arg(bin.path())
                         .arg(c.exitCode)
                         .toUtf8());
        // Closed before the run so that the whole script is on disk; without the execute
        // permission set next it could not be started.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Removed so that its presence later proves that the opener ran in this round.
        QFile::remove(bin.filePath("opened"));
        useTools({{"&Wordpad", rt::NewFileCommand(".odt")}});
        sh::RunTool(1);
        // The opener runs on while the program goes on; its end is waited for.
        for (int i = 0; i < 1000 && messages_->Shown().empty() &&
                        !(QFileInfo::exists(bin.filePath("opened")) && !c.told);
             ++i)
            QTest::qWait(10);
        // The shell creates "opened" before echo fills it and before the script exits. The extra
        // wait lets the path be written and gives an unwanted message time to appear. The loop
        // above gives up after about 10 seconds.
        QTest::qWait(50);
        QFile opened(bin.filePath("opened"));
        ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
        const QString file = QString::fromLocal8Bit(opened.readAll()).trimmed();
        EXPECT_EQ(QFileInfo(file).absolutePath(), documents.path());
        EXPECT_TRUE(file.endsWith(".odt")) << file.toStdString();
        if (c.told) {
            ASSERT_EQ(messages_->Shown().size(), 1u);
            EXPECT_EQ(messages_->Shown()[0].prompt,
                      "Could not run external application\r\nxdg-open");
            EXPECT_EQ(messages_->Shown()[0].style, 48);
            // After the opener has failed, the new empty document is deleted again.
            EXPECT_FALSE(QFileInfo::exists(file));
        } else {
            EXPECT_TRUE(messages_->Shown().empty());
            EXPECT_TRUE(QFileInfo(file).isFile());
        }
    }
    qputenv("PATH", path);
    EXPECT_EQ(tempDocuments(), tempBefore);
}

// The updater's entry is the one whose program is KorvaneUpdater, nothing else.
TEST_F(ToolsMenuTest, UpdaterEntryIsKnownByItsProgramName) {
    // Letter case, an .exe ending, outer blanks, quotes and arguments make no difference, but the
    // last part of the program's path must match in full. A folder called KorvaneUpdater does not
    // count, nor does the longer name KorvaneUpdater2.
    const struct {
        const char* command;
        bool updater;
    } cases[] = {
        {"/opt/korvane/KorvaneUpdater", true},
        {"  korvaneupdater.EXE  ", true},
        {"KorvaneUpdater 2.8.0", true},
        {"\"/opt/my tools/KorvaneUpdater\" --x", true},
        {"update", false},
        {"/usr/bin/apt update", false},
        {"/usr/bin/Some-Updater", false},
        {"/opt/KorvaneUpdater/gedit", false},
        {"KorvaneUpdater2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sh::IsUpdaterCommand(QString::fromUtf8(c.command)), c.updater) << c.command;
}

TEST_F(ToolsMenuTest, FailuresToStartAreReported) {
    // The launcher still records the request but reports failure, so RunTool has to tell the user.
    startResult_ = false;
    useTools({{"&Up", "KorvaneUpdater"}, {"&Other", "no-such-program"}});
    sh::RunTool(1);
    sh::RunTool(2);
    ASSERT_EQ(messages_->Shown().size(), 2u);
    // The updater has a message of its own without a program name; other tools are named on a
    // second line.
    EXPECT_EQ(messages_->Shown()[0].prompt, "Could not run updater");
    EXPECT_EQ(messages_->Shown()[1].prompt,
              "Could not run external application\r\nno-such-program");
    EXPECT_EQ(messages_->Shown()[1].style, 48);
    EXPECT_EQ(messages_->Shown()[1].caption, "Korvane");
}

TEST_F(ToolsMenuTest, RealStartOfAMissingProgramFails) {
    // Without the recording launchers a real start is attempted. The message names the program
    // without its --flag argument.
    sh::SetToolLaunchers({});
    useTools({{"&Gone", "korvane-no-such-program-anywhere --flag"}});
    sh::RunTool(1);
    ASSERT_EQ(messages_->Shown().size(), 1u);
    EXPECT_EQ(messages_->Shown()[0].prompt,
              "Could not run external application\r\nkorvane-no-such-program-anywhere");
}

TEST_F(ToolsMenuTest, DialogShowsTheListAndOkStoresTheEditedRows) {
    // LoadToolsList is not called here: the dialog gets its rows from the stored list itself.
    put("[Tools]\r\nCaption1=&A\r\nCommandLine1=a\r\nCaption2=&B\r\nCommandLine2=b\r\n");
    sh::AppsDialog dialog;
    dialog.Activate();
    EXPECT_EQ(dialog.windowTitle(), "Setup Tools Menu");
    EXPECT_EQ(dialog.book().text(2, 1), "&B");
    EXPECT_EQ(dialog.book().columnHeading(1), "Menu Entry");
    EXPECT_EQ(dialog.book().columnHeading(2), "Command Line");
    EXPECT_TRUE(dialog.xloff->isChecked());
    // Row 3 is the first free row after the two stored tools. Filling caption and command makes a
    // complete pair, so OK leaves 3 tools and the placeholder, 4 rows.
    dialog.book().setText(3, 1, "&C");
    dialog.book().setText(3, 2, "c");
    dialog.OK();
    EXPECT_EQ(sh::ToolsTable().size(), 4u);
    EXPECT_EQ(key("Caption3"), "&C");
    EXPECT_EQ(key("Caption4"), "");

    // Clearing every caption keeps the old list.
    dialog.Activate();
    // The commands stay in column 2, but a row without a caption is no entry. With no entry left,
    // OK leaves both the table and the file as they were.
    for (int r = 1; r <= 3; ++r) dialog.book().setText(r, 1, QString());
    dialog.OK();
    EXPECT_EQ(sh::ToolsTable().size(), 4u);
    EXPECT_EQ(key("Caption1"), "&A");
}

TEST_F(ToolsMenuTest, LinkSwitchStaysOffWithoutASpreadsheetApplication) {
    // Stored as on beforehand, so the "False" read below shows that opening the dialog already
    // switched it off, before the click.
    sv::WriteIniKey(QStringLiteral("Excel"), QStringLiteral("AddIn"), true);
    sh::AppsDialog dialog;
    dialog.Activate();
    EXPECT_TRUE(dialog.xloff->isChecked());
    EXPECT_EQ(sv::ReadIniKeyText("Excel", "AddIn", "<none>"), "False");
    // The click on the other button does not hold: the off button is checked again and the stored
    // value stays False.
    dialog.xlon->click();
    EXPECT_TRUE(dialog.xloff->isChecked());
    EXPECT_EQ(sv::ReadIniKeyText("Excel", "AddIn", "<none>"), "False");
}

}  // namespace

// main_program_close_test.cpp: the updater and the started main program meeting over the main
// program's instance socket: a close request with the unsaved-work question answered, kept
// open, or still unanswered, and the Tools menu's start of the updater.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "platform/instance/single_instance.h"
#include "platform/runtime/app_folders.h"
#include "tests/support/local_http_server.h"
#include "tests/support/started_program.h"
#include "updater/updater_window.h"
#include "updater/version_check.h"

namespace korvane::updater {
namespace {

namespace dlg = platform::dialogs;
namespace inst = platform::instance;

const QString kQuestion = QStringLiteral(
    "Korvane must be closed down before it can be updated.\n\nClose it now or let the updater "
    "close it.");

class MainProgramCloseTest : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        ASSERT_TRUE(server_.Start());
        server_.Serve("/update.htm", {"Current version 99.0 released", 200, 0, {}});
    }
    // A workbook with unsaved work, so that the close-down asks about it.
    void ChangedWorkbook() {
        worksheet::WorksheetForm* book = NewWorkbook();
        ASSERT_NE(book, nullptr);
        book->book().setEntry(1, 1, QStringLiteral("7"));
        book->record()->Changed = true;
    }
    std::unique_ptr<UpdaterWindow> CheckedUpdater() {
        UpdaterSetup s;
        s.serverAddress = server_.Address();
        s.mainProgramSocket = inst::InstanceSocketPath();
        s.openUrl = [this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        };
        auto w = std::make_unique<UpdaterWindow>(QStringList{QStringLiteral("2.8.0")}, s);
        QSignalSpy checked(w.get(), &UpdaterWindow::versionChecked);
        w->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return checked.count() == 1; }, 20000));
        EXPECT_TRUE(w->Button[1]->isEnabled());
        return w;
    }
    // Runs "&Install" to its end.
    bool Install(UpdaterWindow& w) {
        QSignalSpy done(&w, &UpdaterWindow::installFinished);
        w.Button[1]->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.count() == 1; }, 30000));
        return !done.isEmpty() && done.at(0).at(0).toBool();
    }
    QStringList Prompts() {
        QStringList p;
        for (const dlg::MessageRequest& r : messages->Shown()) p << r.prompt;
        return p;
    }

    korvane::testing::LocalHttpServer server_;
    QStringList opened_;
};

TEST_F(MainProgramCloseTest, InstallClosesTheMainProgramAfterItsQuestionThenOpensTheDownloadPage) {
    ChangedWorkbook();
    std::unique_ptr<UpdaterWindow> w = CheckedUpdater();
    messages->Queue(dlg::kResultOk);  // the updater's question
    messages->Queue(dlg::kResultNo);  // the main program's: do not save the workbook
    EXPECT_TRUE(Install(*w));
    EXPECT_EQ(Prompts(), QStringList({kQuestion, QStringLiteral("Save changes to Book 1?")}));
    const dlg::MessageRequest& asked = messages->Shown()[0];
    EXPECT_EQ(asked.caption, "Korvane Updater");
    EXPECT_EQ(asked.style, dlg::kOkCancel | dlg::kInformation | dlg::kSystemModal);
    EXPECT_TRUE(main->isHidden());
    EXPECT_EQ(opened_, QStringList{server_.Address() + "/download/"});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(MainProgramCloseTest, MainProgramKeptOpenLeavesTheUpdaterAsItWas) {
    ChangedWorkbook();
    std::unique_ptr<UpdaterWindow> w = CheckedUpdater();
    messages->Queue(dlg::kResultOk);      // close it
    messages->Queue(dlg::kResultCancel);  // but the main program's question is cancelled
    messages->Queue(dlg::kResultCancel);  // so the updater asks again: leave it running
    EXPECT_FALSE(Install(*w));
    EXPECT_EQ(Prompts(),
              QStringList({kQuestion, QStringLiteral("Save changes to Book 1?"), kQuestion}));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 1);
    EXPECT_TRUE(opened_.isEmpty());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->Button[0]->isEnabled());
    EXPECT_TRUE(w->Button[1]->isEnabled());
}

// A second request while the close-down's question waits for the user is refused at once; the
// question's own answer (Cancel) then refuses the first.
TEST_F(MainProgramCloseTest, CloseRequestIsRefusedWhileAQuestionIsUnanswered) {
    ChangedWorkbook();
    const QString path = inst::InstanceSocketPath();
    // The program's questions as the user sees them.
    dlg::SetMessageService(std::make_shared<dlg::InteractiveMessageService>());
    std::optional<inst::CloseAnswer> first, second;
    QString asked;
    korvane::testing::WhenModalShown([&](QWidget* box) {
        if (auto* prompt = box->findChild<QLabel*>(QStringLiteral("prompt")))
            asked = prompt->text();
        new inst::CloseRequest(path, qApp, [&, box = QPointer<QWidget>(box)](inst::CloseAnswer a) {
            second = a;
            // Esc: the question's Cancel.
            if (auto* d = qobject_cast<QDialog*>(box.data())) d->reject();
        });
    });
    new inst::CloseRequest(path, qApp, [&](inst::CloseAnswer a) { first = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.has_value(); }, 30000));
    dlg::SetMessageService(std::shared_ptr<dlg::MessageService>(&*messages, [](auto*) {}));
    EXPECT_EQ(asked, "Save changes to Book 1?");
    EXPECT_EQ(second, inst::CloseAnswer::Refused);
    EXPECT_EQ(first, inst::CloseAnswer::Refused);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(worksheet::workbookTable().OpenWorkbookCount, 1);

    // Nothing waits now: the same request closes the program.
    messages->Queue(dlg::kResultNo);
    std::optional<inst::CloseAnswer> third;
    new inst::CloseRequest(path, qApp, [&](inst::CloseAnswer a) { third = a; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return third.has_value(); }, 30000));
    EXPECT_EQ(third, inst::CloseAnswer::Closed);
    EXPECT_TRUE(main->isHidden());
}

// A dialog of the program that waits for the user (its code is on the stack) keeps the
// program open: closing it then would pull the windows away under that code.
TEST_F(MainProgramCloseTest, CloseRequestIsRefusedWhileADialogWaitsForTheUser) {
    const QString path = inst::InstanceSocketPath();
    std::optional<inst::CloseAnswer> during;
    QString shown;
    korvane::testing::WhenModalShown([&](QWidget* dialog) {
        shown = QString::fromLatin1(dialog->metaObject()->className());
        new inst::CloseRequest(path, qApp,
                               [&, dialog = QPointer<QWidget>(dialog)](inst::CloseAnswer a) {
                                   during = a;
                                   if (dialog) dialog->close();
                               });
    });
    QAction* about = main->MenuAction(QStringLiteral("About Korvane..."));
    ASSERT_NE(about, nullptr);
    about->trigger();
    EXPECT_EQ(shown, "korvane::shell::AboutBox");
    EXPECT_EQ(during, inst::CloseAnswer::Refused);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(messages->Shown().empty());
}

// The Tools menu's update entry starts the program folder's updater with the running version,
// as a list of arguments.
TEST_F(MainProgramCloseTest, ToolsMenuStartsTheUpdaterWithTheRunningVersion) {
    struct Start {
        QString program;
        QStringList arguments;
    };
    std::vector<Start> starts;
    shell::ToolLaunchers tools;
    tools.startProgram = [&](const QString& program, const QStringList& arguments) {
        starts.push_back({program, arguments});
        return true;
    };
    shell::SetToolLaunchers(tools);
    QAction* item = nullptr;
    for (QAction* a : main->findChildren<QAction*>())
        if (a->text() == QStringLiteral("Korvane &Update")) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, platform::runtime::ProgramFolder() + "/KorvaneUpdater");
    EXPECT_EQ(starts[0].arguments, QStringList{QStringLiteral(KORVANE_TEST_PROGRAM_VERSION)});
    EXPECT_TRUE(messages->Shown().empty());
}

}  // namespace
}  // namespace korvane::updater

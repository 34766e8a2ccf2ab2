// updater_window.cpp: the updater's window and its check, install and close of the main program.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/updater_window.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/instance/single_instance.h"
#include "platform/net/page_fetch.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "updater/version_check.h"

namespace korvane::updater {

namespace dlg = platform::dialogs;
namespace inst = platform::instance;

namespace {

// Checks the server's version page and, on Install, gets the main program closed before handing
// the download page to the browser. The first show starts CheckVersion, whose reply goes through
// applyCheck, and that decides whether Install is enabled. Install passes a continuation to
// CloseMainProgram, which may call it at once or only after a close request is answered. Callbacks
// can arrive while the window is being torn down, so they test destroying_ before using any of it.
const QString kCloseQuestion = QStringLiteral(
    "Korvane must be closed down before it can be updated.\n\nClose it now or let the updater "
    "close it.");

}  // namespace

// The address is trimmed before the empty test, so a setting of blanks also falls back to
// kDefaultServer. timeoutMs keeps the default from the struct.
UpdaterSetup DefaultUpdaterSetup() {
    UpdaterSetup setup;
    const QString file =
        platform::runtime::DefaultSettingsFolder() + QStringLiteral("/Korvane.ini");
    setup.serverAddress = platform::profile::ReadProfileString(file, QStringLiteral("Updater"),
                                                               QStringLiteral("Server"), QString())
                              .trimmed();
    if (setup.serverAddress.isEmpty()) setup.serverAddress = kDefaultServer;
    setup.mainProgramSocket = inst::InstanceSocketPath();
    setup.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return setup;
}

UpdaterWindow::UpdaterWindow(const QStringList& installedVersionParts, UpdaterSetup setup,
                             QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      parts_(installedVersionParts),
      setup_(std::move(setup)),
      net(new QNetworkAccessManager(this)) {
    setObjectName(QStringLiteral("updater"));
    setWindowTitle(kUpdaterTitle);
    setFixedSize(dlg::TwipsToPixels(5430), dlg::TwipsToPixels(1635));

    QFont bold = font();
    bold.setBold(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(bold);
    // value(0) yields an empty string when the list of parts is empty, where indexing would be out
    // of range.
    Label2 = new QLabel(kInstalledPrefix + parts_.value(0), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    Button[0] = new QPushButton(QStringLiteral("Check &Version"), this);
    Button[0]->setObjectName(QStringLiteral("Button0"));
    Button[1] = new QPushButton(QStringLiteral("&Install"), this);
    Button[1]->setObjectName(QStringLiteral("Button1"));
    // Stays disabled until a check allows an install.
    Button[1]->setEnabled(false);
    closebtn = new QPushButton(QStringLiteral("&Close"), this);
    closebtn->setObjectName(QStringLiteral("closebtn"));
    connect(Button[0], &QPushButton::clicked, this, &UpdaterWindow::CheckVersion);
    connect(Button[1], &QPushButton::clicked, this, &UpdaterWindow::Install);
    connect(closebtn, &QPushButton::clicked, this, &QWidget::close);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label1, 0, 1);
    grid->addWidget(Label2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button[0]);
    buttons->addWidget(Button[1]);
    buttons->addStretch();
    buttons->addWidget(closebtn);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    // rect() starts at 0,0, so subtracting its centre turns the screen's centre into the window's
    // top left corner. A 362 by 109 window with the screen centre at 959,519 goes to 779,465.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

UpdaterWindow::~UpdaterWindow() {
    // Replies still on their way finish while the manager goes: nothing of the window is used.
    destroying_ = true;
    // Deleted here rather than left to the parent's cleanup, which runs after this class's
    // members, destroying_ among them, are gone.
    delete net;
    net = nullptr;
    // The fetch callback returns early during destruction, so a check cut short has not put the
    // pointer back.
    if (checking_) dlg::SetScreenPointer(0);
}

// Later shows, such as the restore after minimising, do not check again. The zero timer lets the
// show event finish before the check starts.
void UpdaterWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (checkedOnce_) return;
    checkedOnce_ = true;
    QTimer::singleShot(0, this, &UpdaterWindow::CheckVersion);
}

// Covers Check Version and Install only; Close stays usable throughout.
void UpdaterWindow::SetUpdaterButtonsEnabled(bool enabled) {
    for (QPushButton* b : Button) b->setEnabled(enabled);
}

void UpdaterWindow::BringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// checking_ allows one fetch at a time and is cleared in applyCheck, so each finished fetch must
// reach that method.
void UpdaterWindow::CheckVersion() {
    if (checking_) return;
    checking_ = true;
    Label1->setText(kCheckingText);
    Label2->setText(kInstalledPrefix + parts_.value(0));
    SetUpdaterButtonsEnabled(false);
    dlg::SetScreenPointer(11);
    platform::net::FetchPage(
        *net, VersionPageUrl(setup_.serverAddress), setup_.timeoutMs, this,
        [this](const platform::net::PageResult& result) {
            if (destroying_) return;
            dlg::SetScreenPointer(0);
            // A failed fetch is passed on as nullopt, which keeps it distinct from a page that
            // arrived empty.
            applyCheck(result.ok ? std::optional<QString>(result.text) : std::nullopt);
        });
}

// checking_ is cleared first and the signal sent last, so a slot on versionChecked finds the final
// button states and can start another check.
void UpdaterWindow::applyCheck(const std::optional<QString>& page) {
    checking_ = false;
    const CheckOutcome outcome = OutcomeOfCheck(page, parts_.value(0));
    Label1->setText(outcome.status);
    Button[1]->setEnabled(outcome.installAllowed);
    Button[0]->setEnabled(true);
    emit versionChecked();
}

void UpdaterWindow::Install() {
    SetUpdaterButtonsEnabled(false);
    dlg::SetScreenPointer(11);
    CloseMainProgram([this](bool closed) {
        dlg::SetScreenPointer(0);
        if (!closed) {
            // Install could only be clicked while enabled, so turning both buttons on restores the
            // state before the click.
            SetUpdaterButtonsEnabled(true);
            emit installFinished(false);
            return;
        }
        // Nothing downloaded is ever run here: the user's browser shows the download page.
        const QUrl page = DownloadPageUrl(setup_.serverAddress);
        // The order matters: the address is tested before anything is opened, and an empty openUrl
        // is caught before the call, which would otherwise throw.
        const bool opened =
            platform::net::IsAllowedAddress(page) && setup_.openUrl && setup_.openUrl(page);
        if (!opened) {
            dlg::ShowCenteredMessage(
                QStringLiteral("Could not open the download page ") + page.toString(),
                dlg::kStyleOkExclamation, kUpdaterTitle, std::nullopt, std::nullopt, this);
            SetUpdaterButtonsEnabled(true);
            emit installFinished(false);
            return;
        }
        emit installFinished(true);
        close();
    });
}

// Calls done(true) at once when nothing listens on the socket and done(false) on any answer but
// OK. After OK it sends a close request; an answer other than Closed starts the method over, and
// its first test then also covers a program that has gone in the meantime.
void UpdaterWindow::CloseMainProgram(std::function<void(bool)> done) {
    const QString path = setup_.mainProgramSocket;
    if (!inst::InstanceListening(path)) {
        done(true);
        return;
    }
    // The caller's pointer is put aside while the question is open and restored afterwards, since
    // Install resets it only in its continuation.
    const int pointer = dlg::ScreenPointer();
    dlg::SetScreenPointer(0);
    const int answer = dlg::ShowCenteredMessage(
        kCloseQuestion, dlg::kOkCancel | dlg::kInformation | dlg::kSystemModal, kUpdaterTitle,
        std::nullopt, std::nullopt, this);
    dlg::SetScreenPointer(pointer);
    if (answer != dlg::kResultOk) {
        done(false);
        return;
    }
    // The user may have closed it meanwhile.
    if (!inst::InstanceListening(path)) {
        done(true);
        return;
    }
    // Out of the way of the main program's own questions while it closes down.
    showMinimized();
    // done is copied into the callback, so it remains valid after this method has returned.
    new inst::CloseRequest(path, this, [this, done](inst::CloseAnswer answer) {
        // done leads back into Install's use of the window, so it is not called during
        // destruction.
        if (destroying_) return;
        // Restored before the next step, so a repeated question or an error message does not
        // belong to a minimised window.
        showNormal();
        if (answer == inst::CloseAnswer::Closed) {
            done(true);
            return;
        }
        // Refused (a question open there, or the user kept it), or gone without a word: look
        // again, and ask again while it runs.
        CloseMainProgram(done);
    });
}

}  // namespace korvane::updater

// updater_window.h: the updater's window: the status line, the installed version, "Check
// &Version", "&Install" and "&Close", the version check against the server, and closing the
// main program before the download page opens.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/runtime/program_version.h"

class QLabel;
class QNetworkAccessManager;
class QPushButton;

namespace korvane::updater {

// What the updater reaches outside itself; DefaultUpdaterSetup fills it from the settings file.
struct UpdaterSetup {
    QString serverAddress;      // the maker's server, https (or http to this machine)
    int timeoutMs = 15000;      // for the whole version page
    QString mainProgramSocket;  // the main program's instance socket
    // Opens an address in the user's browser; false when it could not.
    std::function<bool(const QUrl&)> openUrl;
};

// The settings file's [Updater] Server (https://www.korvane.org by default), the main
// program's socket, and the desktop's browser.
UpdaterSetup DefaultUpdaterSetup();
inline const QString kDefaultServer = platform::runtime::kMakerWebAddress;

inline const QString kUpdaterTitle = QStringLiteral("Korvane Updater");

class UpdaterWindow final : public QWidget {
    Q_OBJECT
public:
    UpdaterWindow(const QStringList& installedVersionParts, UpdaterSetup setup,
                  QWidget* parent = nullptr);
    ~UpdaterWindow() override;

    QLabel* Label1 = nullptr;  // status line
    QLabel* Label2 = nullptr;  // installed version
    QLabel* Image1 = nullptr;
    QPushButton* Button[2] = {nullptr, nullptr};  // "Check &Version", "&Install"
    QPushButton* closebtn = nullptr;

    // Fetches the version page, shows both versions and sets the buttons; versionChecked
    // follows when the answer (or the time limit) is in.
    void CheckVersion();
    void SetUpdaterButtonsEnabled(bool enabled);
    // Brings the window to the front, restored when minimised (a second start asks for it).
    void BringToFront();
    // "&Install": the main program closed with the user's consent, then the download page.
    void Install();

signals:
    void versionChecked();
    // Install has run its course: the page opened (the updater then closes) or not.
    void installFinished(bool pageOpened);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Calls done(true) when no main program runs any more, done(false) when the user keeps
    // it; a main program that refuses is asked about again.
    void CloseMainProgram(std::function<void(bool)> done);
    void applyCheck(const std::optional<QString>& page);

    QStringList parts_;
    UpdaterSetup setup_;
    QNetworkAccessManager* net = nullptr;
    bool checkedOnce_ = false;
    bool checking_ = false;
    bool destroying_ = false;
};

}  // namespace korvane::updater

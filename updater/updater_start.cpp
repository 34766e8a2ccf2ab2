// updater_start.cpp: StartUpdater.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "updater/updater_start.h"

#include "platform/dialogs/message_box.h"
#include "platform/instance/single_instance.h"
#include "updater/version_check.h"

namespace korvane::updater {

namespace inst = platform::instance;

namespace {

// The one request the updater's socket takes.
const QString kRaise = QStringLiteral("Raise");

// Brings a running updater to the front; true when one took the request.
bool FindRunningUpdater(const QString& path) {
    return inst::HandOverCommand(kRaise, path) == inst::HandOverResult::Delivered;
}

}  // namespace

QString UpdaterSocketPath() { return inst::InstanceSocketPath(QStringLiteral("KorvaneUpdater")); }

UpdaterWindow* StartUpdater(const QStringList& arguments, UpdaterSetup setup) {
    const QString path = UpdaterSocketPath();
    if (FindRunningUpdater(path)) return nullptr;
    const QString commandLine = arguments.join(u' ').trimmed();
    if (commandLine.isEmpty()) {
        platform::dialogs::ShowCenteredMessage(kRefusalText, platform::dialogs::kCritical,
                                               kUpdaterTitle);
        return nullptr;
    }
    auto* window = new UpdaterWindow(InstalledVersionParts(commandLine), std::move(setup));
    auto* server =
        new inst::InstanceServer([](const QString& text) { return text == kRaise; }, window);
    if (!server->Listen(path)) {
        // Another updater took the socket since the first look.
        if (FindRunningUpdater(path)) {
            delete window;
            return nullptr;
        }
    }
    QObject::connect(server, &inst::InstanceServer::commandReceived, window,
                     &UpdaterWindow::BringToFront);
    window->show();
    return window;
}

}  // namespace korvane::updater

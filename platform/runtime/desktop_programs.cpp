// desktop_programs.cpp: default text editor and word processor commands.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/runtime/desktop_programs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace korvane::platform::runtime {

namespace {

const QString kOpener = QStringLiteral("xdg-open");

// LibreOffice built without its windows (the "nogui" packages the tests install) has no
// window-system plug-in beside its program and cannot show a document.
bool OfficeHasWindows() {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (soffice.isEmpty()) return false;
    const QDir program = QFileInfo(QFileInfo(soffice).canonicalFilePath()).dir();
    return !program.entryList({QStringLiteral("libvclplug_*")}, QDir::Files).isEmpty();
}

}  // namespace

QString FirstInstalledCommand(const QStringList& commands) {
    for (const QString& command : commands) {
        const QString program = QProcess::splitCommand(command).value(0);
        if (!program.isEmpty() && !QStandardPaths::findExecutable(program).isEmpty())
            return command;
    }
    return {};
}

QString NewFileCommand(const QString& extension) { return kOpener + u' ' + extension; }

QString NewFileCommandExtension(const QString& command) {
    static const QRegularExpression form(QStringLiteral("^xdg-open\\s+(\\.[A-Za-z0-9]+)$"));
    return form.match(command.trimmed()).captured(1);
}

// Editors of the Debian desktops, the desktop's own first.
QString DefaultTextEditorCommand() {
    const QString found = FirstInstalledCommand(
        {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
         QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("pluma"),
         QStringLiteral("xed"), QStringLiteral("featherpad"), QStringLiteral("leafpad")});
    return found.isEmpty() ? NewFileCommand(QStringLiteral(".txt")) : found;
}

QString DefaultWordProcessorCommand() {
    QStringList candidates{QStringLiteral("abiword"), QStringLiteral("calligrawords")};
    if (OfficeHasWindows()) candidates.prepend(QStringLiteral("libreoffice --writer"));
    const QString found = FirstInstalledCommand(candidates);
    return found.isEmpty() ? NewFileCommand(QStringLiteral(".odt")) : found;
}

}  // namespace korvane::platform::runtime

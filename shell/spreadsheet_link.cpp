// The spreadsheet-application link.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/spreadsheet_link.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/profile/profile_file.h"
#include "services/busy_state.h"
#include "services/settings_file.h"

namespace korvane::shell {

namespace {

// Connects the program with a spreadsheet application by placing an add-in file in that
// application's start-up folder and keeping a small settings file of paths. The application is
// reached through one shared, replaceable object; until one is set, a default object stands in, so
// callers need no null test. The start-up step writes the folders on each run but installs the
// add-in only while the file's Ask key is still 0. Installing and removing both build their target
// paths from the application's folders, and an empty path means there is no such copy to touch.
std::shared_ptr<SpreadsheetApplication>& installed() {
    static std::shared_ptr<SpreadsheetApplication> application;
    return application;
}

const QString kPaths = QStringLiteral("Paths");

QString withoutTrailingSlash(QString folder) {
    while (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
    return folder;
}

// An empty folder gives an empty path and not "/file", which would point to the root of the disk;
// the callers test for that before they touch a file.
QString copyPath(const QString& folder, const QString& file) {
    return folder.isEmpty() ? QString() : withoutTrailingSlash(folder) + u'/' + file;
}

// The modification time as the text the comparison uses, to the second.
QString timeText(const QString& path) {
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A copy keeps its source's time, so an unchanged add-in is not copied again at the next start.
void copyWithTime(const QString& source, const QString& target) {
    // QFile::copy does not overwrite, so an existing target has to be removed first.
    if (QFile::exists(target)) QFile::remove(target);
    if (!QFile::copy(source, target)) return;
    // setFileTime works only on an open file, hence the second opening of the finished copy.
    QFile copy(target);
    if (copy.open(QIODevice::ReadWrite))
        copy.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
}

}  // namespace

SpreadsheetApplication& spreadsheetApplication() {
    static SpreadsheetApplication none;
    return installed() ? *installed() : none;
}

void SetSpreadsheetApplication(std::shared_ptr<SpreadsheetApplication> application) {
    // Replacing the application releases this module's hold on the old one, so a reference from
    // spreadsheetApplication should not be kept across this call.
    installed() = std::move(application);
}

QString LinkSettingsFile() {
    return services::SettingsFolder() + QStringLiteral("/KorvaneLink.ini");
}

bool InstallSpreadsheetAddIn(const QString& addInFile, const QString& sourceFolder) {
    services::SetBusyCursor();
    const QString source = copyPath(sourceFolder, addInFile);
    SpreadsheetApplication& app = spreadsheetApplication();
    const bool available = app.Available();
    // Without an application both paths stay empty, and its folders are not asked for.
    const QString startupCopy = available ? copyPath(app.StartupPath(), addInFile) : QString();
    const QString libraryCopy = available ? copyPath(app.LibraryPath(), addInFile) : QString();
    QCoreApplication::processEvents();
    if (available && QFileInfo::exists(source)) {
        if (!startupCopy.isEmpty() &&
            (!QFileInfo::exists(startupCopy) || timeText(source) != timeText(startupCopy)))
            copyWithTime(source, startupCopy);
        // The add-in is kept in the start-up folder alone; a copy in the library folder is
        // deleted, but only when the source exists to take its place.
        if (!libraryCopy.isEmpty() && QFileInfo::exists(libraryCopy)) QFile::remove(libraryCopy);
    }
    // Without a spreadsheet application nothing was installed, and the switch must say so.
    services::WriteIniKey(QStringLiteral("Excel"), QStringLiteral("AddIn"), available);
    services::ClearBusyCursor();
    // The result tells whether a spreadsheet application is available, the same value as the AddIn
    // key.
    return available;
}

void RemoveSpreadsheetAddIn(const QString& addInFile) {
    services::SetBusyCursor();
    SpreadsheetApplication& app = spreadsheetApplication();
    if (app.Available()) {
        const QString startupCopy = copyPath(app.StartupPath(), addInFile);
        const QString libraryCopy = copyPath(app.LibraryPath(), addInFile);
        QCoreApplication::processEvents();
        if (!startupCopy.isEmpty() && QFileInfo::exists(startupCopy)) QFile::remove(startupCopy);
        if (!libraryCopy.isEmpty() && QFileInfo::exists(libraryCopy)) QFile::remove(libraryCopy);
        // Deleting the files does not clear the application's own list of add-ins, so matching
        // entries are switched off as well. The name is lowered first because the text compared
        // with is in small letters.
        for (const QString& name : app.AddInFullNames())
            if (name.toLower().contains(QLatin1String("korvaneexcel")))
                app.SetAddInInstalled(name, false);
    }
    services::ClearBusyCursor();
}

void UpdateSpreadsheetLinkAtStartup(const QString& programFolder, const QString& dataFolder) {
    namespace profile = platform::profile;
    const QString file = LinkSettingsFile();
    // The paths are written before the Ask test, so a moved program or data folder reaches the
    // link file even when the add-in was dealt with long ago.
    profile::WriteProfileString(file, kPaths, QStringLiteral("Help"),
                                withoutTrailingSlash(programFolder));
    profile::WriteProfileString(file, kPaths, QStringLiteral("Data"),
                                withoutTrailingSlash(dataFolder));
    const QString ask =
        profile::ReadProfileString(file, kPaths, QStringLiteral("Ask"), QStringLiteral("0"));
    // A missing key reads as 0 and leads to the installation; any other value ends the step here.
    if (ask.compare(QLatin1String("0"), Qt::CaseInsensitive) != 0) return;
    InstallSpreadsheetAddIn(kSpreadsheetAddInFile, programFolder);
    // Ask becomes 1 whatever the installation returned, so this step does not try again at the
    // next start.
    profile::WriteProfileString(file, kPaths, QStringLiteral("Ask"), QStringLiteral("1"));
}

}  // namespace korvane::shell

// file_dialog.cpp: ChooseFile over the file dialog service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/file_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>

#include "platform/help/help_service.h"

namespace korvane::platform::dialogs {

namespace {

struct FileState {
    FileDialogRequestRecord request;
    QString dataFolder;
    std::shared_ptr<FileDialogService> service = std::make_shared<InteractiveFileDialogService>();
};

FileState& State() {
    static FileState s;
    return s;
}

std::shared_ptr<FileDialogService> Exchange(std::shared_ptr<FileDialogService> next) {
    if (!next) next = std::make_shared<InteractiveFileDialogService>();
    std::swap(State().service, next);
    return next;
}

}  // namespace

FileDialogRequestRecord& FileDialogRequest() { return State().request; }
QString& CurrentFilePath() { return State().request.Title; }
QString DataFolder() { return State().dataFolder; }
void SetDataFolder(const QString& folder) { State().dataFolder = folder; }

QStringList NameFiltersFromFilter(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(u'|');
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(trailingPatterns);
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out << description.trimmed() + QStringLiteral(" (") + patterns.simplified() + u')';
    }
    return out;
}

int32_t FilterIndexForName(const QString& filter, const QString& fileName, int32_t chosen) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || fileName.indexOf(u'/', dot) >= 0) return 0;
    const QString pattern = u'*' + fileName.mid(dot);
    const QStringList parts = filter.split(u'|');
    int32_t first = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const auto index = int32_t(i / 2 + 1);
        for (const QString& p : parts[i + 1].split(u';'))
            if (p.trimmed().compare(pattern, Qt::CaseInsensitive) == 0) {
                if (index == chosen) return chosen;
                if (first == 0) first = index;
            }
    }
    return first;
}

FileDialogAnswer InteractiveFileDialogService::Run(const FileDialogShown& d) {
    FileDialogAnswer a;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return a;
    // On the heap and watched: the owner may close while the dialog is up and take it along.
    QPointer<QFileDialog> holder = new QFileDialog(d.owner.data(), d.title, d.folder);
    QFileDialog& dialog = *holder;
    // The help topic needs a Help button and F1, which only the toolkit's own dialog has room
    // for; a desktop's native dialog would have neither.
    if (d.helpContext > 0) dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(d.action == kFileDialogSave ? QFileDialog::AcceptSave
                                                     : QFileDialog::AcceptOpen);
    if (d.action != kFileDialogSave && (d.flags & kFileMustExist))
        dialog.setFileMode(QFileDialog::ExistingFile);
    else
        dialog.setFileMode(QFileDialog::AnyFile);
    if (!d.nameFilters.isEmpty()) {
        dialog.setNameFilters(d.nameFilters);
        if (d.filterIndex >= 1 && d.filterIndex <= d.nameFilters.size())
            dialog.selectNameFilter(d.nameFilters[d.filterIndex - 1]);
    }
    if (!d.fileName.isEmpty() && !d.fileName.contains(u'*')) dialog.selectFile(d.fileName);
    // Once the accept mode has set the dialog's buttons, which it replaces.
    help::GiveDialogHelp(&dialog, dialog.findChild<QDialogButtonBox*>(), d.helpContext);
    const int result = dialog.exec();
    if (holder.isNull()) return a;
    if (result == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        a.ok = true;
        a.path = dialog.selectedFiles().front();
        a.filterIndex =
            static_cast<int32_t>(d.nameFilters.indexOf(dialog.selectedNameFilter())) + 1;
    }
    delete holder.data();
    return a;
}

FileDialogAnswer ScriptedFileDialogService::Run(const FileDialogShown& dialog) {
    shown_.push_back(dialog);
    if (answers_.empty()) return {};
    FileDialogAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

FileDialogService& CurrentFileDialogService() { return *State().service; }
void SetFileDialogService(std::shared_ptr<FileDialogService> service) {
    Exchange(std::move(service));
}

ScopedScriptedFileDialogs::ScopedScriptedFileDialogs()
    : service_(std::make_shared<ScriptedFileDialogService>()), previous_(Exchange(service_)) {}
ScopedScriptedFileDialogs::~ScopedScriptedFileDialogs() { Exchange(previous_); }

bool ChooseFile(QWidget* owner) {
    FileDialogRequestRecord& r = State().request;
    if (r.Folder.endsWith(u'/') && r.Folder.size() > 1) r.Folder.chop(1);
    if (r.FilePattern.isEmpty()) r.FilePattern = QStringLiteral("*.") + r.DefaultExtension;
    FileDialogShown d;
    d.action = r.Action;
    d.title = r.Title;
    d.folder = r.Folder;
    d.fileName = r.FilePattern;
    d.nameFilters = NameFiltersFromFilter(r.Filter);
    // A pattern in the name box acts as the first filter, as the platform dialog would show.
    if (r.FilePattern.contains(u'*') && d.nameFilters.isEmpty()) d.nameFilters << r.FilePattern;
    d.filterIndex = r.FilterIndex;
    d.flags = r.Flags | kFileDialogForcedFlags;
    d.helpContext = r.HelpContext;
    d.owner = owner;
    const std::shared_ptr<FileDialogService> service = State().service;
    const FileDialogAnswer a = service->Run(d);
    if (!a.ok || a.path.isEmpty()) return false;
    r.Title = a.path;
    if (a.filterIndex > 0) r.FilterIndex = a.filterIndex;
    // A name typed with the extension of a type the list offers is saved in that type, whichever
    // the list showed: "survey.kvw" with Excel 8/97 selected is a workbook of the program's own.
    if (r.Action == kFileDialogSave)
        if (const int32_t typed = FilterIndexForName(r.Filter, a.path, r.FilterIndex); typed > 0)
            r.FilterIndex = typed;
    SplitChosenPath();
    return true;
}

void SplitChosenPath() {
    FileDialogRequestRecord& r = State().request;
    const qsizetype slash = r.Title.lastIndexOf(u'/');
    r.Folder = r.Title.left(slash + 1);
    r.FilePattern = r.Title.mid(slash + 1);
    if (r.Folder.isEmpty()) r.Folder = State().dataFolder;
}

}  // namespace korvane::platform::dialogs

// file_dialog.h: the open and save dialogs run from the program-wide FileDialogRequest, which
// keeps the last folder and file name between dialogs; interactive and scripted forms.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace korvane::platform::dialogs {

inline constexpr int32_t kFileDialogOpen = 1;
inline constexpr int32_t kFileDialogSave = 2;
// Flags every dialog gets: overwrite prompt 0x2, no read-only box 0x4, Help 0x10, path must
// exist 0x800.
inline constexpr int32_t kFileDialogForcedFlags = 0x816;
inline constexpr int32_t kFileMustExist = 0x1000;

struct FileDialogRequestRecord {
    QString Title;   // before: the dialog title; after a successful call: the full path chosen
    QString Filter;  // "Description|pattern|Description|pattern"
    int32_t FilterIndex = 0;  // from 1
    int32_t Flags = 0;
    int32_t Action = 0;        // 1 open, 2 save
    QString DefaultExtension;  // without point; used only while FilePattern is empty
    QString FilePattern;       // the name or pattern offered; after: the chosen name
    QString Folder;  // the folder to start in; after: the chosen folder with a trailing "/"
    int32_t HelpContext = 0;
};

// The program-wide request. Title doubles as CurrentFilePath.
FileDialogRequestRecord& FileDialogRequest();
QString& CurrentFilePath();

// The data folder used when a chosen path has no folder; the settings loader sets it.
QString DataFolder();
void SetDataFolder(const QString& folder);

// One dialog as the platform is asked to show it.
struct FileDialogShown {
    int32_t action = 0;
    QString title;
    QString folder;           // without trailing "/"
    QString fileName;         // the name box
    QStringList nameFilters;  // Qt form, "Description (*.a *.b)"
    int32_t filterIndex = 0;
    int32_t flags = 0;
    int32_t helpContext = 0;
    QPointer<QWidget> owner;
};

struct FileDialogAnswer {
    bool ok = false;
    QString path;             // full path
    int32_t filterIndex = 0;  // from 1; 0 keeps the one offered
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual FileDialogAnswer Run(const FileDialogShown& dialog) = 0;
};

class InteractiveFileDialogService final : public FileDialogService {
public:
    FileDialogAnswer Run(const FileDialogShown& dialog) override;
};

// For tests: answers from a queue; with the queue empty, Cancel. Every dialog is recorded.
class ScriptedFileDialogService final : public FileDialogService {
public:
    FileDialogAnswer Run(const FileDialogShown& dialog) override;
    void QueueChoice(const QString& path, int32_t filterIndex = 0) {
        answers_.push_back({true, path, filterIndex});
    }
    void QueueCancel() { answers_.push_back({}); }
    const std::vector<FileDialogShown>& Shown() const { return shown_; }

private:
    std::deque<FileDialogAnswer> answers_;
    std::vector<FileDialogShown> shown_;
};

FileDialogService& CurrentFileDialogService();
void SetFileDialogService(std::shared_ptr<FileDialogService> service);

class ScopedScriptedFileDialogs {
public:
    ScopedScriptedFileDialogs();
    ~ScopedScriptedFileDialogs();
    ScopedScriptedFileDialogs(const ScopedScriptedFileDialogs&) = delete;
    ScopedScriptedFileDialogs& operator=(const ScopedScriptedFileDialogs&) = delete;
    ScriptedFileDialogService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedFileDialogService> service_;
    std::shared_ptr<FileDialogService> previous_;
};

// "Text (*.txt)|*.txt|All|*.*" as Qt name filters.
QStringList NameFiltersFromFilter(const QString& filter);

// The filter (from 1) of "Description|*.a;*.b|..." whose patterns take the name's extension:
// `chosen` when it does, else the first that does; 0 when none does.
int32_t FilterIndexForName(const QString& filter, const QString& fileName, int32_t chosen);

// Runs the dialog FileDialogRequest describes; True after OK, False after Cancel or failure.
// In a save dialog, a name whose extension one of the filters takes selects that filter.
bool ChooseFile(QWidget* owner = nullptr);

// Folder and FilePattern from CurrentFilePath; a bare name gets DataFolder.
void SplitChosenPath();

}  // namespace korvane::platform::dialogs

// Opening documents by file type: the Open dialog, the file classes by the last three
// characters of the name, the workbook reader with the spreadsheet application's conversion,
// the delimited-text and DOS imports in a new workbook, and the report reader.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace korvane::shell::files {

enum class FileClass { Workbook, Delimited, Report, Other };

// The last three characters of the name, lower-cased (survey.xlsx gives lsx, notes gives tes).
QString FileClassKey(const QString& fileName);
FileClass ClassifyFile(const QString& fileName);

// What ConvertWorkbookWithSpreadsheetApp answers when no spreadsheet application can be started.
inline constexpr int32_t kSpreadsheetAppUnavailable = 21001;
// The converter: 0 when the source was saved as the target in a type the grid reads, else an
// error number. The default one answers kSpreadsheetAppUnavailable; nullptr restores it.
using WorkbookConverter =
    std::function<int32_t(const QString& sourcePath, const QString& targetPath)>;
void SetWorkbookConverter(WorkbookConverter converter);
int32_t ConvertWorkbookWithSpreadsheetApp(const QString& sourcePath, const QString& targetPath);

// Reads CurrentFilePath into the current (just created) workbook or report window; on failure
// the window is closed and the failure shown.
bool ReadWorkbookFile();
bool ReadReportFile();

// Opens the file of the open request (CurrentFilePath and the FilePattern and Folder fields of
// FileDialogRequest) in a new document window; true when the window holds the file's content.
bool OpenDocumentFile();
// Sets the open request from a full path and opens it.
bool OpenDocumentPath(const QString& path);

// The Open File command of the main, workbook and report windows.
void ShowOpenFileDialog(QWidget* owner);

}  // namespace korvane::shell::files

// Saving the current document window: a workbook through the grid's file writer in the type
// it remembers, a report as rich text; Save As with its type table and forced extension.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace korvane::shell::files {

struct WorkbookSaveType {
    QString extension;
    int16_t fileType;
};

// The extension and grid file type of a filter index of the workbook Save As dialog; any
// index outside 1..7 gives the native type.
WorkbookSaveType WorkbookSaveTypeOf(int32_t filterIndex);

// A name ending in "." and three characters gets them replaced, any other gets "." and the
// extension appended: survey.dat and xls give survey.xls, Book 1 and kvw give Book 1.kvw.
QString ForceExtension(const QString& fileName, const QString& extension);

// What Save As proposes for a workbook captioned so: filter index, default extension and
// file name.
struct SaveProposal {
    int32_t filterIndex = 1;
    QString defaultExtension;
    QString fileName;
};
SaveProposal ProposeWorkbookSaveName(const QString& caption);

// The system's description of a file error number of the report control.
QString FileErrorDescription(int32_t error);

// True when the current document was written (which clears its modified flag).
bool SaveDocument();
// True when the user chose a name and the document was written under it.
bool SaveDocumentAs();

}  // namespace korvane::shell::files

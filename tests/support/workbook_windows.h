// workbook_windows.h: closing the workbook windows a test opened, without the question about
// unsaved changes, and emptying the workbook table.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_WORKBOOK_WINDOWS_H
#define KORVANE_TESTS_SUPPORT_WORKBOOK_WINDOWS_H

#include <QApplication>

#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::testing {

inline void CloseAllWorkbooks() {
    worksheet::WorkbookTable& table = worksheet::workbookTable();
    for (auto& form : table.Forms)
        if (form) {
            if (worksheet::WindowRecord* r = form->record()) r->Changed = false;
            form->closeWithQuestion(1);
        }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    table = worksheet::WorkbookTable{};
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_WORKBOOK_WINDOWS_H

// workbook_test_support.h: closing the workbooks a graph tool test opened, without the
// question about unsaved changes.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

#include <QApplication>

namespace korvane::graphics::testing {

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

}  // namespace korvane::graphics::testing

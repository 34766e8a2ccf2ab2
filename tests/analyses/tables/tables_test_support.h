// tables_test_support.h: worksheets of classified records for the table analyses, and the
// Scores window answered while it is up.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <vector>

#include "tests/analyses/frame/analysis_test_support.h"

namespace korvane::analyses::tables::testing {

// A number of records with the same labels in each classifier column.
struct RecordGroup {
    std::vector<QString> labels;
    int count = 0;
};

// One worksheet column per classifier, titled, holding the groups' records in order.
inline std::vector<analyses::testing::SheetColumn> RecordColumns(
    const std::vector<QString>& titles, const std::vector<RecordGroup>& groups) {
    std::vector<analyses::testing::SheetColumn> columns;
    for (const QString& t : titles) columns.push_back({t, {}});
    for (const RecordGroup& g : groups)
        for (int n = 0; n < g.count; ++n)
            for (size_t k = 0; k < titles.size(); ++k) columns[k].entries.push_back(g.labels[k]);
    return columns;
}

// The next modal window that opens gets its button (object name) pressed, after edit.
// Events processed before the window opens find none and look again.
inline void PressInNextModal(const QString& button, std::function<void(QWidget*)> edit = {},
                             int tries = 200) {
    QTimer::singleShot(10, [button, edit, tries] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            if (tries > 0) PressInNextModal(button, edit, tries - 1);
            return;
        }
        if (edit) edit(w);
        if (auto* b = w->findChild<QPushButton*>(button)) b->click();
    });
}

}  // namespace korvane::analyses::tables::testing

// analysis_menu.h: finding an item of a workbook window's menus by its path of texts, as the
// user would reach it: each menu shown in turn, the '&' of a shortcut ignored.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_ANALYSIS_MENU_H
#define KORVANE_TESTS_SUPPORT_ANALYSIS_MENU_H

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

#include "worksheet/worksheet_form.h"

namespace korvane::testing {

inline QAction* FindMenuItem(QMenu* menu, const QStringList& path) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        QString text = a->text();
        text.remove(u'&');
        if (text != path.front()) continue;
        if (path.size() == 1) return a;
        if (a->menu()) return FindMenuItem(a->menu(), path.mid(1));
    }
    return nullptr;
}

// The item at path below the workbook window's Analysis menu; nullptr where there is none.
inline QAction* AnalysisMenuItem(worksheet::WorksheetForm* form, const QStringList& path) {
    for (QAction* top : form->menuBar()->actions()) {
        QString text = top->text();
        text.remove(u'&');
        if (text == QStringLiteral("Analysis") && top->menu())
            return FindMenuItem(top->menu(), path);
    }
    return nullptr;
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_ANALYSIS_MENU_H

// grouped_glm_test_support.h: the started program with a workbook of typed columns, for the
// end-to-end runs of the conditional logistic and grouped linear commands.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <vector>

#include "platform/grid/workbook.h"
#include "report/report_table.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::glm {

class GroupedGlmProgram : public korvane::testing::StartedProgramTest {
public:
    // A new workbook whose column c holds title titles[c] in row 1 and cells[c] below it (an
    // empty text leaves the cell empty).
    worksheet::WorksheetForm* Book(const QStringList& titles,
                                   const std::vector<QStringList>& cells) {
        worksheet::WorksheetForm* form = NewWorkbook();
        if (form == nullptr) return nullptr;
        platform::grid::Workbook& book = form->book();
        for (int c = 0; c < titles.size(); ++c) {
            book.setEntry(1, c + 1, titles[c]);
            for (int r = 0; r < cells[size_t(c)].size(); ++r)
                if (!cells[size_t(c)][r].isEmpty())
                    book.setEntry(r + 2, c + 1, cells[size_t(c)][r]);
        }
        return form;
    }

    // One selection of worksheet columns first..last, rows 1..lastRow.
    static void Select(int32_t first, int32_t last, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{{1, first, lastRow, last}}, worksheet::ScriptedSelection::Action::Ok});
    }

    // A menu caption as the user reads it: "&Regression && Correlation" is
    // "Regression & Correlation".
    static QString Clean(QString caption) {
        caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        caption.remove(u'&');
        return caption.replace(u'\x01', u'&');
    }
    static QAction* Find(QMenu* menu, const QStringList& path) {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (Clean(a->text()) != path.front()) continue;
            if (path.size() == 1) return a;
            if (a->menu()) return Find(a->menu(), path.mid(1));
        }
        return nullptr;
    }
    static QAction* AnalysisItem(worksheet::WorksheetForm* form, const QStringList& path) {
        for (QAction* top : form->menuBar()->actions())
            if (Clean(top->text()) == QStringLiteral("Analysis") && top->menu())
                return Find(top->menu(), path);
        return nullptr;
    }

    // Triggers Analysis > path into a new report and returns the report's text.
    QString Run(worksheet::WorksheetForm* form, const QStringList& path) {
        listChooser->answers.push_back(QStringLiteral("New Report"));
        QAction* action = AnalysisItem(form, path);
        EXPECT_NE(action, nullptr) << path.join(u'/').toStdString();
        if (action == nullptr) return {};
        EXPECT_TRUE(action->isEnabled()) << path.join(u'/').toStdString();
        if (!action->isEnabled()) return {};
        action->trigger();
        korvane::testing::FlushEvents();
        report::ReportForm* report = report::reportTable().currentReport();
        return report ? report->Out->TextString() : QString();
    }

    static QStringList Numbers(const std::vector<double>& values) {
        QStringList out;
        for (double v : values) out << QString::number(v, 'g', 15);
        return out;
    }
};

// Every expected line appears in the text.
inline void ExpectHolds(const QString& text, const std::vector<const char*>& lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\nin:\n"
                                                            << text.toStdString();
}

}  // namespace korvane::analyses::glm

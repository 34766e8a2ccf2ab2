// regression_window_run.h: an analysis of the regression window run from a workbook's Analysis
// menu, as the user runs it, in a started program.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_ANALYSES_REGRESSION_REGRESSION_WINDOW_RUN_H
#define KORVANE_TESTS_ANALYSES_REGRESSION_REGRESSION_WINDOW_RUN_H

#include <QAction>
#include <QStringList>
#include <functional>

#include "analyses/regression/regression_window.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::testing {

// Triggers the item at path below the Analysis menu; work runs on the shown window, which then
// closes, copying its results to a new report.
inline void RunRegressionWindow(StartedProgramTest& program, worksheet::WorksheetForm* form,
                                const QStringList& path,
                                std::function<void(analyses::regression::RegressionWindow&)> work) {
    program.calculators->Queue([&program, work = std::move(work)](QDialog* d) {
        auto* w = qobject_cast<analyses::regression::RegressionWindow*>(d);
        ASSERT_NE(w, nullptr);
        w->show();
        work(*w);
        program.messages->Queue(platform::dialogs::kResultYes);
        program.listChooser->answers.push_back(QStringLiteral("New Report"));
        w->close();
    });
    QAction* action = AnalysisMenuItem(form, path);
    ASSERT_NE(action, nullptr) << path.join(u'>').toStdString();
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    FlushEvents();
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_ANALYSES_REGRESSION_REGRESSION_WINDOW_RUN_H

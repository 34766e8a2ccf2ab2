// descriptive_routines.cpp: binds the descriptive summary commands to their menu rows.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/descriptive_routines.h"

#include "analyses/describe/quick_summary.h"
#include "analyses/describe/univariate_summary.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::describe {

// Binds two descriptive commands to their menu names through lambdas that pass on the parts of the
// menu call each one needs. The names are lookup keys and must match the menu rows exactly.
void RegisterDescriptiveRoutines() {
    using worksheet::MenuCall;
    worksheet::RegisterMenuRoutine(QStringLiteral("RunUnivariateDescriptives"),
                                   [](const MenuCall& call) {
                                       RunUnivariateDescriptives(call.help, call.k);
                                       return false;
                                   });
    worksheet::RegisterMenuRoutine(QStringLiteral("ShowQuickSummary"), [](const MenuCall& call) {
        // The help context is not passed on, as this command takes only k.
        ShowQuickSummary(call.k);
        return false;
    });
}

}  // namespace korvane::analyses::describe

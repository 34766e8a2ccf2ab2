// program_wiring.cpp: the routines of the menus by name, the workbook converter, the report
// engine's messages and number settings.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/program_wiring.h"

#include "analyses/anova/anova_routines.h"
#include "analyses/counts/counts_routines.h"
#include "analyses/counts/rates_routines.h"
#include "analyses/cox/cox_routines.h"
#include "analyses/describe/describe_routines.h"
#include "analyses/design/design_routines.h"
#include "analyses/glm/glm_routines.h"
#include "analyses/glm/grouped_glm_routines.h"
#include "analyses/meta/meta_routines.h"
#include "analyses/nonparametric/nonparametric_routines.h"
#include "analyses/regression/regression_routines.h"
#include "analyses/survival/survival_routines.h"
#include "analyses/tables/tables_routines.h"
#include "calculator/calculator_routines.h"
#include "graphics/graph_command_routines.h"
#include "graphics/graph_option_routines.h"
#include "graphics/graph_settings.h"
#include "graphics/graph_tool_routines.h"
#include "launch/calculator_launchers.h"
#include "launch/confidence_options.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/runtime/app_folders.h"
#include "platform/spreadsheetapp/spreadsheet_app.h"
#include "report/report_numbers.h"
#include "report/report_table.h"
#include "services/settings.h"
#include "shell/about_box.h"
#include "shell/document_open.h"
#include "shell/main_window.h"
#include "shell/spreadsheet_link.h"
#include "shell/tools_menu.h"
#include "worksheet/tools/tools_routines.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {

namespace {

// Fills the tables through which menus reach their routines by name, and hands the lower layers
// the handlers they call back into the shell. There are two tables, the shell's own, whose
// routines take a help number and a sub number, and the worksheet's, whose routines take a
// MenuCall and return a bool; some names go into both. InstallProgramRoutines does the binding in
// a fixed order, because some steps use what earlier ones registered. ApplyNumberSettings and
// UpdateSpreadsheetLink are separate steps that carry settings and folders to other layers.
void RegisterCalculatorLaunchers() {
    launch::BindAvailableLaunchers(
        [](const QString& name, std::function<void(int32_t, int16_t)> run) {
            // Both lambdas capture run by value, since they are called from the menus long after
            // this callback has returned. The shell's table passes a plain int, which is narrowed
            // to the 16 bits the launcher takes.
            RegisterMenuRoutine(name, [run](int help, int sub) { run(help, int16_t(sub)); });
            worksheet::RegisterMenuRoutine(name, [run](const worksheet::MenuCall& call) {
                run(call.help, call.k);
                return false;
            });
        });
}

}  // namespace

void InstallProgramRoutines() {
    // This stands before the guard, so a repeated call sets the save handler again while the
    // bindings below are made only once.
    graphics::SetSaveSettingsHandler([] { services::SaveSettings(); });
    static bool done = false;
    if (done) return;
    done = true;
    RegisterMenuRoutine(QStringLiteral("SetupTools"), [](int, int) { ShowSetupToolsDialog(); });
    RegisterMenuRoutine(QStringLiteral("ShowAboutBox"), [](int, int) { ShowAboutBox(); });
    RegisterMenuRoutine(QStringLiteral("AnalysisOptionsDialog"), [](int, int) {
        // The new decimal places reach the report and numeric layers only through
        // ApplyNumberSettings, so it has to follow when the dialog reports true; without it the
        // old precision would stay in use.
        if (launch::AnalysisOptionsDialog()) ApplyNumberSettings();
    });
    // The workbook window's Analysis "Options..." reaches it through the worksheet's names.
    worksheet::RegisterMenuRoutine(QStringLiteral("AnalysisOptionsDialog"),
                                   [](const worksheet::MenuCall&) {
                                       if (launch::AnalysisOptionsDialog()) ApplyNumberSettings();
                                       return false;
                                   });
    // The graph tools register the plotter's window with the launchers, so they come first.
    graphics::RegisterGraphToolRoutines();
    graphics::RegisterGraphOptionRoutines();
    graphics::RegisterGraphCommandRoutines();
    analyses::describe::RegisterFrameRoutines();
    analyses::describe::RegisterDescriptiveRoutines();
    analyses::describe::RegisterRangeRoutines();
    analyses::describe::RegisterTTestRoutines();
    analyses::survival::RegisterSurvivalRoutines();
    analyses::nonparametric::RegisterNonparametricRoutines();
    analyses::regression::RegisterRegressionRoutines();
    analyses::glm::RegisterGlmRoutines();
    analyses::anova::RegisterAnovaRoutines();
    analyses::cox::RegisterCoxRoutines();
    worksheet::tools::RegisterDataToolRoutines();
    analyses::tables::RegisterTablesRoutines();
    analyses::meta::RegisterMetaRoutines();
    analyses::glm::RegisterGroupedGlmRoutines();
    analyses::counts::RegisterRatesRoutines();
    // The t tests from summary data need no workbook: the main window offers them too.
    for (const QString& name :
         {QStringLiteral("RunSingleSampleTFromSummary"), QStringLiteral("RunUnpairedTFromSummary")})
        if (worksheet::IsMenuRoutineRegistered(name))
            RegisterMenuRoutine(name, [name](int help, int sub) {
                // The main window's entry forwards by name to the worksheet's routine. The
                // registration test runs once, during installation, so whatever registers these
                // two names must stay above this loop, or the main window silently goes without
                // them. The name is captured by value because the list it comes from ends with the
                // loop.
                worksheet::CallMenuRoutine(name, {help, int16_t(sub)});
            });
    // The calculator's window registers with the launchers, so it comes before them.
    analyses::design::RegisterDesignRoutines();
    analyses::counts::RegisterCountsRoutines();
    calculator::RegisterCalculatorRoutines();
    SetCalculatorOpener(calculator::OpenCalculatorWindow);
    RegisterCalculatorLaunchers();
    services::SetToolsLoader([] { LoadToolsList(); });
    // The converter's result goes straight back to the code that opens documents, so a failed
    // conversion is reported there and not here.
    files::SetWorkbookConverter([](const QString& source, const QString& target) {
        return platform::spreadsheetapp::ConvertToWorkbook(source, target);
    });
    report::InstallReportMessages();
}

// The two layers are given their numbers by value from the settings, statistics in one and P
// values in the other. Changing the settings alone therefore alters nothing until this runs again.
void ApplyNumberSettings() {
    const services::ProgramSettings& s = services::Settings();
    report::SetDecimalPlaces(s.DecimalPlaces);
    numeric::SetDecimalPlacesP(s.DecimalPlacesP);
}

void UpdateSpreadsheetLink() {
    // The program folder serves twice in the start-up step, as the link file's Help path and as
    // the folder the add-in is copied from; the data folder is only written to the link file.
    UpdateSpreadsheetLinkAtStartup(platform::runtime::ProgramFolder(),
                                   platform::dialogs::DataFolder());
}

}  // namespace korvane::shell

// program_hosts.h: the program's hosts of the graph kit and the numeric computations, the
// report windows as receivers of graphs, and the graph routines of the workbook menus.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "graphics/graph_host.h"
#include "numeric/computation_hooks.h"

namespace korvane::shell {

// The graph kit's view of the shell: busy pointer, the message service, the selected columns'
// titles and the calculation state.
class ShellGraphHost final : public graphics::GraphHost {
public:
    int32_t MousePointer() const override;
    void SetMousePointer(int32_t pointer) override;
    void SetBusyCursor() override;
    void ClearBusyCursor() override;
    int32_t ShowCenteredMessage(const QString& prompt, int32_t style,
                                const QString& title) override;
    QStringList CategoryTitles() const override;
    void BeginCalculation() override;
    void EndCalculation() override;
};

// The long computations' progress window with its Cancel, and their error messages.
class ShellComputationHooks final : public numeric::ComputationHooks {
public:
    void ShowProgress(const QString& text) override;
    bool UpdateProgress(double fraction) override;
    void SetBusyCursor() override;
    void ClearBusyCursor() override;
    void ShowInvalidInputError() override;
    void ShowCalculationError(const QString& text) override;
};

// Installs the graph host, the report windows' graph sink and the computation hooks, and binds
// the routines the workbook menus call after a plot (sending the graph to a report, resetting
// the graph kit's aspect and height, unlocking the report choice).
void InstallProgramHosts();

}  // namespace korvane::shell

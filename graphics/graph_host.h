// graph_host.h: what the graph kit needs of the program around it (busy cursor, message box,
// the selected columns' titles, the calculation state), with quiet defaults so that the kit
// runs headless; the program installs its own host at start-up.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace korvane::graphics {

class GraphHost {
public:
    virtual ~GraphHost() = default;

    // The busy pointer while a metafile opens or closes; restored afterwards.
    virtual int32_t MousePointer() const { return 0; }
    virtual void SetMousePointer(int32_t pointer) { (void)pointer; }
    virtual void SetBusyCursor() {}
    virtual void ClearBusyCursor() {}
    // A message box centred on the main window; an empty title is the program title.
    // Returns the button pressed (1 = OK).
    virtual int32_t ShowCenteredMessage(const QString& prompt, int32_t style,
                                        const QString& title) {
        (void)prompt;
        (void)style;
        (void)title;
        return 1;
    }
    // Titles of the selected columns 0..DataLastColumn: one category slot each.
    virtual QStringList CategoryTitles() const { return {}; }
    virtual void BeginCalculation() {}
    virtual void EndCalculation() {}
};

// The installed host (a default one until SetGraphHost); the kit does not own it.
GraphHost& CurrentGraphHost();
void SetGraphHost(GraphHost* host);

}  // namespace korvane::graphics

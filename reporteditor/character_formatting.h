// character_formatting.h: the text rules of character formatting: sizes in RTF code and the
// rescaling of superscript and subscript runs.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_CHARACTER_FORMATTING_H
#define KORVANE_REPORTEDITOR_CHARACTER_FORMATTING_H

#include <QString>
#include <cstdint>

#include "reporteditor/korvane_ed_export.h"

namespace korvane::reporteditor {

// Characters from 1-based position start that belong to "0123456789,."; at most 21 are looked at.
KORVANE_ED_EXPORT int32_t CountNumberChars(const QString& text, int32_t start);
// The value of a size text under the regional number format, or 0.
KORVANE_ED_EXPORT float ParseSize(const QString& text);
// Gives every run after key ("\up" or "\dn", any letter case) 70 percent of the size of the
// nearest "\fs" before it and an offset of size * factor \ 20 half-points.
KORVANE_ED_EXPORT void ScaleScriptRuns(QString& rtf, const QString& key, int16_t factor);
// Index of the colour swatch strictly containing (x, y) twips of the palette, or -1.
KORVANE_ED_EXPORT int PaletteSwatchAt(int32_t x, int32_t y);
// Colour (0x00BBGGRR) of swatch index 0 ... 26.
KORVANE_ED_EXPORT uint32_t PaletteSwatchColour(int index);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_CHARACTER_FORMATTING_H

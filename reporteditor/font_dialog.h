// font_dialog.h: the font dialog module: the font record, the logical-font buffer, character
// set names and the installed font families.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_FONT_DIALOG_H
#define KORVANE_REPORTEDITOR_FONT_DIALOG_H

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "reporteditor/korvane_ed_export.h"

class QComboBox;
class QWidget;

namespace korvane::reporteditor {

struct FontChoice {
    QString faceName;
    int32_t weight = 0;  // 0 default, 400 normal, 700 bold
    int32_t size = 0;    // whole points
    bool underline = false;
    bool italic = false;
    bool strikeOut = false;
    int32_t colour = 0;  // red in the low byte
    int32_t characterSet = 0;
};

// The platform's ANSI logical-font record, kept as its 61 bytes.
struct LogicalFont {
    static constexpr int kSize = 61;
    static constexpr int kFaceOffset = 28;
    std::array<uint8_t, kSize> bytes{};
    int32_t height() const { return field(0); }
    void setHeight(int32_t v) { setField(0, v); }
    int32_t weight() const { return field(16); }
    void setWeight(int32_t v) { setField(16, v); }
    uint8_t& italic() { return bytes[20]; }
    uint8_t& underline() { return bytes[21]; }
    uint8_t& strikeOut() { return bytes[22]; }
    uint8_t& charSet() { return bytes[23]; }

private:
    int32_t field(int o) const {
        return static_cast<int32_t>(bytes[o] | (bytes[o + 1] << 8) | (bytes[o + 2] << 16) |
                                    (static_cast<uint32_t>(bytes[o + 3]) << 24));
    }
    void setField(int o, int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[o + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    }
};

// Character set of the system's default font, shared by every control of the process.
KORVANE_ED_EXPORT int32_t SystemCharacterSet();
KORVANE_ED_EXPORT void SetSystemCharacterSet(int32_t characterSet);

KORVANE_ED_EXPORT QString CharacterSetName();
// a * b / c, nearest, halves to even; -1 when c is 0. a * b wraps as a 32-bit product.
KORVANE_ED_EXPORT int32_t ScaleLong(int32_t a, int32_t b, int32_t c);
KORVANE_ED_EXPORT int32_t PointsToDeviceHeight(int32_t points, const QWidget* window);
// At most (size - 1) characters, one Windows-1252 byte each; characters outside it are skipped
// and leave their byte as it was.
KORVANE_ED_EXPORT void FaceNameToBytes(const FontChoice& choice, uint8_t* bytes, int size);
KORVANE_ED_EXPORT QString FaceNameFromBytes(const uint8_t* bytes, int size);

// Opens the font dialog over owner; true when the user accepted it.
KORVANE_ED_EXPORT bool ChooseFontDialog(FontChoice& choice, QWidget* owner);
KORVANE_ED_EXPORT void FillFontFamilies(QComboBox* list);

// The dialog and the reset message go through the program's font dialog and message services
// by default; a host or test may replace them here.
struct FontDialogServices {
    // Shows the dialog on the logical font; returns false when cancelled. pointTenths and
    // colour are in and out.
    std::function<bool(LogicalFont& font, int32_t& pointTenths, int32_t& colour, QWidget* owner)>
        dialog;
    // Message text, title, help context.
    std::function<void(const QString& text, const QString& title, int32_t helpContext)> message;
};
KORVANE_ED_EXPORT void SetFontDialogServices(FontDialogServices services);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_FONT_DIALOG_H

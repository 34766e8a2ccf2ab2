// font_dialog.cpp: the font dialog module: the font record, the logical-font buffer, character
// set names and the installed font families.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/font_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QWidget>
#include <cmath>

#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/metafile/windows1252.h"

namespace korvane::reporteditor {

namespace {

// The system font's character set, which every editor's start records.
struct FontState {
    int32_t systemCharacterSet = 0;
};

FontState& fontState() {
    static FontState s;
    return s;
}

bool defaultDialog(LogicalFont& font, int32_t& pointTenths, int32_t& colour, QWidget* owner) {
    platform::dialogs::FontRequest request;
    request.title = QStringLiteral("Font");
    request.owner = owner;
    request.initial.faceName = FaceNameFromBytes(font.bytes.data() + LogicalFont::kFaceOffset, 33);
    request.initial.size = pointTenths / 10.0;
    request.initial.weight = font.weight();
    request.initial.italic = font.italic() != 0;
    request.initial.underline = font.underline() != 0;
    request.initial.strikeOut = font.strikeOut() != 0;
    request.initial.colour = colour;
    const auto chosen = platform::dialogs::CurrentColourFontService().RunFont(request);
    if (!chosen) return false;
    FontChoice face;
    face.faceName = chosen->faceName;
    std::fill(font.bytes.begin() + LogicalFont::kFaceOffset, font.bytes.end(), 0);
    FaceNameToBytes(face, font.bytes.data() + LogicalFont::kFaceOffset, 33);
    font.setWeight(chosen->weight);
    font.italic() = chosen->italic ? 1 : 0;
    font.underline() = chosen->underline ? 1 : 0;
    font.strikeOut() = chosen->strikeOut ? 1 : 0;
    pointTenths = static_cast<int32_t>(std::lround(chosen->size * 10));
    colour = chosen->colour;
    return true;
}

// The library names no help file, so Help shows nothing.
void defaultMessage(const QString& text, const QString& title, int32_t helpContext) {
    platform::dialogs::ShowCenteredMessage(text,
                                           platform::dialogs::kOkOnly |
                                               platform::dialogs::kInformation |
                                               platform::dialogs::kHelpButton,
                                           title, QString(), helpContext);
}

FontDialogServices& services() {
    static FontDialogServices s{defaultDialog, defaultMessage};
    return s;
}

}  // namespace

int32_t SystemCharacterSet() { return fontState().systemCharacterSet; }
void SetSystemCharacterSet(int32_t characterSet) { fontState().systemCharacterSet = characterSet; }

void SetFontDialogServices(FontDialogServices s) {
    if (!s.dialog) s.dialog = defaultDialog;
    if (!s.message) s.message = defaultMessage;
    services() = std::move(s);
}

QString CharacterSetName() {
    switch (fontState().systemCharacterSet) {
        case 2:
            return QStringLiteral("Symbol");
        case 77:
            return QStringLiteral("Macintosh");
        case 128:
            return QStringLiteral("Japanese");
        case 129:
        case 130:
            return QStringLiteral("Korean");
        case 134:
        case 136:
            return QStringLiteral("Chinese");
        case 161:
            return QStringLiteral("Greek");
        case 162:
            return QStringLiteral("Turkish");
        case 163:
            return QStringLiteral("Vietnamese");
        case 177:
            return QStringLiteral("Hebrew");
        case 178:
            return QStringLiteral("Arabic");
        case 186:
            return QStringLiteral("Baltic");
        case 204:
            return QStringLiteral("Cyrillic");
        case 222:
            return QStringLiteral("Thai");
        case 238:
            return QStringLiteral("Central and Eastern Europe");
        case 255:
            return QStringLiteral("MS-DOS");
        default:
            return QStringLiteral("Western");
    }
}

int32_t ScaleLong(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    // The product wraps like the 32-bit multiplication it stands for.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    const double q = std::nearbyint(static_cast<double>(product) / c);
    return static_cast<int32_t>(std::clamp(q, -2147483648.0, 2147483647.0));
}

int32_t PointsToDeviceHeight(int32_t points, const QWidget* window) {
    const int dpi = window ? window->logicalDpiY() : 96;
    return ScaleLong(points, dpi, 72);
}

void FaceNameToBytes(const FontChoice& choice, uint8_t* bytes, int size) {
    const int n = std::min<int>(static_cast<int>(choice.faceName.size()), size - 1);
    for (int i = 0; i < n; ++i) {
        const int b = platform::metafile::charToWindows1252(choice.faceName[i]);
        if (b >= 0) bytes[i] = static_cast<uint8_t>(b);
    }
}

QString FaceNameFromBytes(const uint8_t* bytes, int size) {
    QString out;
    for (int i = 0; i < size && bytes[i] != 0; ++i)
        out.append(platform::metafile::windows1252ToChar(bytes[i]));
    return out;
}

bool ChooseFontDialog(FontChoice& choice, QWidget* owner) {
    LogicalFont lf;
    lf.setHeight(-PointsToDeviceHeight(choice.size, owner));
    lf.setWeight(choice.weight);
    lf.italic() = choice.italic ? 1 : 0;
    lf.underline() = choice.underline ? 1 : 0;
    lf.strikeOut() = choice.strikeOut ? 1 : 0;
    if (choice.characterSet >= 0 && choice.characterSet <= 255)
        lf.charSet() = static_cast<uint8_t>(choice.characterSet);
    FaceNameToBytes(choice, lf.bytes.data() + LogicalFont::kFaceOffset, 33);
    int32_t tenths = choice.size * 10;
    int32_t colour = choice.colour;
    bool accepted = false;
    if (services().dialog(lf, tenths, colour, owner)) {
        choice.weight = lf.weight();
        choice.italic = lf.italic() != 0;
        choice.strikeOut = lf.strikeOut() != 0;
        choice.underline = lf.underline() != 0;
        choice.faceName = FaceNameFromBytes(lf.bytes.data() + LogicalFont::kFaceOffset, 33);
        choice.size = static_cast<int32_t>(std::nearbyint(tenths / 10.0));
        choice.colour = colour;
        choice.characterSet = lf.charSet();
        accepted = true;
    }
    if (choice.characterSet != fontState().systemCharacterSet && choice.characterSet != 2) {
        if (services().message)
            services().message(
                QStringLiteral(
                    "The font character set has been re-set to be your system's default: ") +
                    CharacterSetName() + QLatin1Char('.'),
                QStringLiteral("Font"), 12897);
        choice.characterSet = fontState().systemCharacterSet;
    }
    return accepted;
}

void FillFontFamilies(QComboBox* list) {
    if (!list) return;
    list->clear();
    for (const QString& family : QFontDatabase::families()) list->addItem(family);
}

}  // namespace korvane::reporteditor

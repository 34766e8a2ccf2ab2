// character_formatting.cpp: font name, size, colour and script offsets of the selection.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/character_formatting.h"

#include <cmath>

#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"
#include "reporteditor/font_dialog.h"
#include "reporteditor/rich_text_editor.h"
#include "reporteditor/rich_text_editor_p.h"

namespace korvane::reporteditor {

namespace {

// Applies font name, size, colour and script offsets to the selection of the editor's box, and
// holds the colour palette with its hit test. The operations that must also work at a bare caret
// run between two WrapEmptySelection calls, which share wrapStart and wrapLength in the private
// object. Sizes go through ApplyFontSize, which sets the size and then has ScaleScriptRuns rewrite
// the selection's RTF so that raised and lowered runs stay smaller than the text around them.
struct Swatch {
    int index;
    int r, g, b;
};
// Row by row, columns at left 60, 420 and 780 twips.
constexpr Swatch kPalette[9][3] = {
    {{0, 254, 254, 254}, {8, 192, 192, 192}, {16, 128, 128, 128}},
    {{24, 224, 224, 224}, {25, 64, 64, 64}, {26, 0, 0, 0}},
    {{1, 255, 0, 0}, {9, 192, 0, 0}, {17, 128, 0, 0}},
    {{2, 255, 128, 0}, {10, 192, 64, 0}, {18, 128, 64, 0}},
    {{3, 255, 255, 0}, {11, 192, 192, 0}, {19, 128, 128, 0}},
    {{4, 0, 255, 0}, {12, 0, 192, 0}, {20, 0, 128, 0}},
    {{5, 0, 255, 255}, {13, 0, 192, 192}, {21, 0, 128, 128}},
    {{6, 0, 0, 255}, {14, 0, 0, 192}, {22, 0, 0, 128}},
    {{7, 255, 0, 255}, {15, 192, 0, 192}, {23, 128, 0, 128}},
};
// In twips and in column order of kPalette. With swatches 315 wide the columns cover 60 to 375,
// 420 to 735 and 780 to 1095, which leaves gaps that belong to no swatch.
constexpr int kSwatchLeft[3] = {60, 420, 780};

}  // namespace

int32_t CountNumberChars(const QString& text, int32_t start) {
    int32_t n = 0;
    // A start of 0 or one beyond the text gives 0. For "\fs24\b" and start 4 the count is 2, as
    // the backslash ends the number.
    for (int32_t i = start - 1; i >= 0 && i < text.size() && i < start - 1 + 21; ++i) {
        const QChar c = text[i];
        // isDigit also accepts digits of other scripts, hence the ASCII limit.
        if (!(c.isDigit() && c.unicode() < 0x80) && c != QLatin1Char(',') && c != QLatin1Char('.'))
            break;
        ++n;
    }
    return n;
}

float ParseSize(const QString& text) {
    // Text that is no number gives 0, which SetFont takes as no size given.
    if (!platform::runtime::IsNumeric(text)) return 0;
    return static_cast<float>(platform::runtime::CDbl(text).value_or(0));
}

void ScaleScriptRuns(QString& rtf, const QString& key, int16_t factor) {
    qsizetype from = 0;
    for (;;) {
        qsizetype at = rtf.indexOf(key, from, Qt::CaseInsensitive);
        if (at < 0) return;
        const qsizetype after = at + key.size();
        const qsizetype fsAt = rtf.lastIndexOf(QLatin1String("\\fs"), after, Qt::CaseInsensitive);
        // Without a size before the key there is nothing to scale from; the run is left alone and
        // the search moves past it.
        if (fsAt < 0 || fsAt >= at) {
            from = after;
            continue;
        }
        const qsizetype digitsAt = fsAt + 3;
        // The count takes a 1-based position, digitsAt is 0-based.
        const int32_t n = CountNumberChars(rtf, static_cast<int32_t>(digitsAt + 1));
        const float fs = ParseSize(rtf.mid(digitsAt, n));
        const float scaled = 0.7f * fs;  // single precision, as the size is kept
        const QString newSize = platform::runtime::FormatNumber(scaled, QStringLiteral("0"));
        rtf.replace(digitsAt, n, newSize);
        // The size stands before the key, so a number of another length moves the key: "\fs12"
        // becomes "\fs8" and at drops by one.
        at += newSize.size() - n;
        const qsizetype numberAt = at + key.size();
        const int32_t m = CountNumberChars(rtf, static_cast<int32_t>(numberAt + 1));
        // The product is rounded to a whole number first and the division by 20 then drops the
        // fraction: size 22 with factor 8 gives 176 and an offset of 8.
        const int32_t product =
            platform::runtime::CLng(static_cast<double>(fs) * factor).value_or(0);
        rtf.replace(numberAt, m,
                    platform::runtime::FormatNumber(product / 20, QStringLiteral("0")));
        // Going on behind the key keeps the same run from being scaled again and lets the loop
        // end.
        from = at + key.size();
    }
}

int PaletteSwatchAt(int32_t x, int32_t y) {
    for (int index = 0; index <= 26; ++index)
        for (int row = 0; row < 9; ++row)
            for (int col = 0; col < 3; ++col) {
                if (kPalette[row][col].index != index) continue;
                // Point (500, 100) lies in the second column, 420 to 735, and the first row, 60 to
                // 255, and gives index 8. A point on a border is outside.
                const int left = kSwatchLeft[col], top = 60 + 240 * row;
                if (left < x && x < left + 315 && top < y && y < top + 195) return index;
            }
    return -1;
}

uint32_t PaletteSwatchColour(int index) {
    // Red is the lowest byte: index 2 (255, 128, 0) gives 0x000080FF.
    for (const auto& row : kPalette)
        for (const Swatch& s : row)
            if (s.index == index) return static_cast<uint32_t>(s.r | (s.g << 8) | (s.b << 16));
    // An unknown index gives 0, the same value as the black swatch 26.
    return 0;
}

// --- the control's operations ---------------------------------------------------------------

void RichTextEditor::WrapEmptySelection(bool& begin) {
    platform::richtext::RichTextBox* box = d->rtf;
    if (begin) {
        // Kept for the finishing call, which must follow in the same operation; a second pair
        // begun in between would overwrite both values.
        d->wrapStart = box->selStart();
        d->wrapLength = box->selLength();
        if (d->wrapLength == 0) {
            // The selected space gives the formatting something to act on when nothing is
            // selected.
            box->setSelText(QStringLiteral(" "));
            box->setSelStart(d->wrapStart);
            box->setSelLength(1);
        }
    } else if (d->wrapLength == 0) {
        // Deleting the formatted placeholder leaves its format on the caret.
        box->setSelText(QString());
        box->setSelLength(0);
        box->setSelStart(d->wrapStart);
    }
}

bool RichTextEditorPrivate::ApplyFontSize(float& size) {
    // A size refused (the document would grow too long to lay out) leaves the text as it was.
    if (!rtf->setSelFontSize(size)) return false;
    // Replacing the RTF below disturbs the selection, so it is noted here and set again
    // afterwards.
    const int32_t s = rtf->selStart(), l = rtf->selLength();
    if (l == 0) return true;  // nothing selected: the caret carries the size
    QString r = QString::fromLatin1(rtf->selRtf());
    // Setting one size has made script runs as large as the rest. The factors put subscripts down
    // by a fifth of the size and superscripts up by two fifths.
    ScaleScriptRuns(r, QStringLiteral("\\dn"), 4);
    ScaleScriptRuns(r, QStringLiteral("\\up"), 8);
    rtf->setSelRtf(r.toLatin1());
    rtf->setSelStart(s);
    rtf->setSelLength(l);
    return true;
}

// Both WrapEmptySelection calls are needed: without the second, a placeholder space would stay in
// the text.
void RichTextEditorPrivate::ApplyFontName(const QString& name) {
    rtf->setFocus();
    bool begin = true;
    q->WrapEmptySelection(begin);
    rtf->setSelFontName(name);
    rtf->setFontCharSet(SystemCharacterSet());
    begin = false;
    q->WrapEmptySelection(begin);
}

void RichTextEditorPrivate::ApplySizeText(const QString& text) {
    rtf->setFocus();
    q->setRedraw(false);
    bool begin = true;
    q->WrapEmptySelection(begin);
    float size = ParseSize(text);
    // The result is not looked at, because the placeholder must be removed and redrawing switched
    // on again whether or not the size was accepted.
    ApplyFontSize(size);
    begin = false;
    q->WrapEmptySelection(begin);
    q->setRedraw(true);
}

void RichTextEditor::SetScriptOffset(bool pressed, int16_t factor) {
    platform::richtext::RichTextBox* box = d->rtf;
    setRedraw(false);
    const int32_t l = box->selLength(), s = box->selStart();
    // The caret visits the start of the document to read its font size. That size, or 10 when the
    // box gives none, is the base for both directions, whatever size the selection has.
    box->setSelStart(1);
    box->setSelLength(0);
    box->setSelStart(0);
    const float base = box->selFontSize().value_or(10);
    box->setSelStart(s);
    box->setSelLength(l);
    if (pressed) {
        // Shrinks only text whose offset is exactly 0. Text already offset, or a selection of
        // mixed offsets, keeps its size, so pressing again does not shrink it twice.
        const bool shrunk =
            box->selCharOffset() == std::optional<int32_t>(0) && box->setSelFontSize(base * 0.7f);
        // An offset refused takes back the smaller size it came with.
        if (!box->setSelCharOffset(static_cast<int32_t>(std::lround(base * factor))) && shrunk)
            box->setSelFontSize(base);
    } else {
        // Taking the offset away also sets the base size over the whole selection, not the size it
        // had before.
        box->setSelLength(l);
        box->setSelCharOffset(0);
        box->setSelFontSize(base);
    }
    d->UpdateOffsetButtons();
    setRedraw(true);
}

void RichTextEditor::SetFont(QString fontName, float fontSize) {
    d->rtf->setFocus();
    // An empty name or a size of 0 or less means leave that property alone; with both, the call
    // only moves the focus.
    if (fontName.isEmpty() && fontSize <= 0) return;
    setRedraw(false);
    bool begin = true;
    WrapEmptySelection(begin);
    if (!fontName.isEmpty()) d->rtf->setSelFontName(fontName);
    d->rtf->setFontCharSet(SystemCharacterSet());
    if (fontSize > 0) d->ApplyFontSize(fontSize);
    begin = false;
    WrapEmptySelection(begin);
    setRedraw(true);
}

void RichTextEditor::ShowFontDialog() {
    platform::richtext::RichTextBox* box = d->rtf;
    FontChoice choice;
    choice.faceName = box->selFontName().value_or(QString());
    const auto bold = box->selBold();
    // Mixed bold and normal text is shown as weight 0, so choosing either 400 or 700 counts as a
    // change and is applied.
    choice.weight = bold ? (*bold ? 700 : 400) : 0;
    choice.size =
        platform::runtime::CLng(static_cast<double>(box->selFontSize().value_or(0))).value_or(0);
    choice.italic = box->selItalic().value_or(false);
    choice.underline = box->selUnderline().value_or(false);
    choice.strikeOut = box->selStrikeThru().value_or(false);
    choice.colour = static_cast<int32_t>(box->selColor().value_or(0));
    choice.characterSet = box->fontCharSet();
    // The rounded values shown are the baseline: a size of 10.5 appears as a whole number, and an
    // unchanged OK does not round the text.
    const FontChoice shown = choice;
    if (ChooseFontDialog(choice, this)) {
        // Only what the user changed is applied: a selection of mixed fonts or sizes keeps
        // them through an unchanged OK. A size the box refuses (saying why) changes nothing.
        setRedraw(false);
        bool begin = true;
        WrapEmptySelection(begin);
        bool applied = true;
        if (choice.size != shown.size) {
            float size = static_cast<float>(choice.size);
            // The size goes first because it can be refused; then none of the other changes are
            // made either.
            applied = d->ApplyFontSize(size);
        }
        if (applied) {
            if (choice.faceName != shown.faceName) box->setSelFontName(choice.faceName);
            if (choice.weight != shown.weight) box->setSelBold(choice.weight == 700);
            if (choice.italic != shown.italic) box->setSelItalic(choice.italic);
            if (choice.strikeOut != shown.strikeOut) box->setSelStrikeThru(choice.strikeOut);
            if (choice.underline != shown.underline) box->setSelUnderline(choice.underline);
            if (choice.colour != shown.colour)
                box->setSelColor(static_cast<uint32_t>(choice.colour));
            if (choice.characterSet != shown.characterSet) box->setFontCharSet(choice.characterSet);
        }
        // Runs after a refused size too, as the placeholder has to go in any case.
        begin = false;
        WrapEmptySelection(begin);
        setRedraw(true);
    }
    box->setFocus();
}

}  // namespace korvane::reporteditor

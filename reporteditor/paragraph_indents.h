// paragraph_indents.h: the indent arithmetic of the selected paragraphs, shared by the ruler,
// the paragraph dialog and SetIndents: readings, writes with read-back correction, unit texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PARAGRAPH_INDENTS_H
#define KORVANE_REPORTEDITOR_PARAGRAPH_INDENTS_H

#include <QString>
#include <cstdint>
#include <optional>

#include "reporteditor/korvane_ed_export.h"

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::reporteditor {

// The three indents of the selected paragraphs, twips. Left is the first line's left edge,
// hanging the following lines' distance from the first line, right the distance from the wrap
// width. A reading is nullopt when the selected paragraphs differ.
class KORVANE_ED_EXPORT IndentAccess {
public:
    virtual ~IndentAccess() = default;
    virtual std::optional<int32_t> LeftIndent() const = 0;
    virtual std::optional<int32_t> HangingIndent() const = 0;
    virtual std::optional<int32_t> RightIndent() const = 0;
    virtual void SetLeftIndent(int32_t twips) = 0;
    virtual void SetHangingIndent(int32_t twips) = 0;
    virtual void SetRightIndent(int32_t twips) = 0;
};

// The selection of a rich-text box as indent access.
class KORVANE_ED_EXPORT BoxIndentAccess final : public IndentAccess {
public:
    explicit BoxIndentAccess(platform::richtext::RichTextBox& box) : box_(box) {}
    std::optional<int32_t> LeftIndent() const override;
    std::optional<int32_t> HangingIndent() const override;
    std::optional<int32_t> RightIndent() const override;
    void SetLeftIndent(int32_t twips) override;
    void SetHangingIndent(int32_t twips) override;
    void SetRightIndent(int32_t twips) override;

private:
    platform::richtext::RichTextBox& box_;
};

// Where the ruler's markers stand, twips from the text's left edge. Readings that differ count
// as 0; the right marker then stands at the wrap width.
struct IndentMarkers {
    int32_t first = 0;          // first-line marker: the left indent
    int32_t hanging = 0;        // hanging indent, relative to the first line
    int32_t rightPosition = 0;  // wrap width less the right indent
    int32_t followingLines() const { return first + hanging; }  // the hanging marker
};
KORVANE_ED_EXPORT IndentMarkers ReadIndentMarkers(const IndentAccess& access, int32_t wrapWidth);

enum class IndentKind { Left, Hanging, Right };

// Writes v, reads it back as r and writes v - (r - v), so a box that shifts what it is given
// ends where v was meant. Returns the shift r - v seen after the first write (a reading that
// differs counts as 0).
KORVANE_ED_EXPORT int32_t WriteIndentCorrected(IndentAccess& access, IndentKind kind, int32_t v);

// The writes of a finished ruler drag to position p (twips), from the markers read when the
// drag began.
// Hanging marker: only the following lines move.
KORVANE_ED_EXPORT void MoveHangingIndent(IndentAccess& access, const IndentMarkers& markers,
                                         int32_t p);
// First-line marker: only the first line moves; the following lines keep their place.
KORVANE_ED_EXPORT void MoveFirstLineIndent(IndentAccess& access, const IndentMarkers& markers,
                                           int32_t p);
// The box under the hanging marker: first line and following lines move together.
KORVANE_ED_EXPORT void MoveBothIndents(IndentAccess& access, const IndentMarkers& markers,
                                       int32_t p);
// Right-indent marker.
KORVANE_ED_EXPORT void MoveRightIndent(IndentAccess& access, int32_t wrapWidth, int32_t p);

// The host's SetIndents: values in the control's unit, a negative one leaves that indent alone;
// the hanging value is relative to the first line, as the box keeps it. A product that does not
// fit a 16-bit integer (beyond 32767 twips) leaves that indent alone.
KORVANE_ED_EXPORT void ApplyUnitIndents(IndentAccess& access, float left, float right,
                                        float hanging, double twipsPerUnit);

// Units of the paragraph dialog: "inch" with "0.00", or "cm" with "0.0".
KORVANE_ED_EXPORT QString IndentUnitText(bool inches);
KORVANE_ED_EXPORT QString IndentNumberFormat(bool inches);
// A number of units in the unit's format, with the user's decimal separator.
KORVANE_ED_EXPORT QString FormatUnits(double units, bool inches);
// The number a text reads as in the user's locale, or 0 for any other text (also an empty one).
KORVANE_ED_EXPORT double NumberOrZero(const QString& text);

// The dialog's three indent fields: "Left", "Hanging" (the following lines' left edge, from the
// text's left edge) and "Right". A reading that differs gives an empty field; when only the left
// indent differs, "Hanging" shows the hanging indent alone.
struct IndentFields {
    QString left, hanging, right;
};
KORVANE_ED_EXPORT IndentFields FormatIndentFields(const IndentAccess& access, double twipsPerUnit,
                                                  bool inches);

// What the dialog showed when it opened: its fields, and the indents read then (twips, nullopt
// where the selected paragraphs differ).
struct IndentOpening {
    IndentFields shown;
    std::optional<int32_t> left, hanging, right;
};
KORVANE_ED_EXPORT IndentOpening ReadIndentOpening(const IndentAccess& access, double twipsPerUnit,
                                                  bool inches);

// Writes back what the user changed: a field left as it was shown keeps each paragraph's own
// indent (when only "Left" changed, the following lines stay where "Hanging" showed them); an
// empty field leaves its indent alone; any other text that is no number counts as 0.
KORVANE_ED_EXPORT void ApplyIndentFields(IndentAccess& access, const IndentFields& fields,
                                         const IndentOpening& opening, double twipsPerUnit);

// Why the fields cannot be applied to a text textWidth twips wide, or nullopt when they can: a
// changed "Left", or the following lines' left edge it or "Hanging" gives, below 0 would put
// text before the page's left edge; and the left and right indents (of the first and of the
// following lines) must leave room for text. Fields as shown keep the indents read at opening;
// a width of 0 (wrapping at the window) is not checked for room.
KORVANE_ED_EXPORT std::optional<QString> IndentFieldsProblem(const IndentFields& fields,
                                                             const IndentOpening& opening,
                                                             double twipsPerUnit, bool inches,
                                                             int32_t textWidth);

// A twips value kept by the box: nearest whole number, halves to even; nullopt beyond the
// 32-bit range or when not finite.
KORVANE_ED_EXPORT std::optional<int32_t> BoxTwips(double twips);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PARAGRAPH_INDENTS_H

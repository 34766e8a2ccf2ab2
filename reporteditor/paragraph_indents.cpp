// paragraph_indents.cpp: indent readings and writes of the selected paragraphs, and the unit
// texts of the paragraph dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/paragraph_indents.h"

#include <algorithm>
#include <cmath>

#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::reporteditor {

namespace {

// Indents are read, converted and written here for the ruler, the dialog and SetIndents, all
// through IndentAccess, so the arithmetic does not depend on the box itself. The ruler functions
// take twips and the markers read when a drag began. The dialog functions take text:
// ReadIndentOpening records what is shown, and Resolve compares the typed fields with that record.
// IndentFieldsProblem and ApplyIndentFields both go through Resolve, so the indents checked are
// those that get written. The box stores the hanging indent from the first line, while the dialog
// shows it from the text's left edge, and much of the code converts between the two.
std::optional<int32_t> readIndent(const IndentAccess& a, IndentKind kind) {
    switch (kind) {
        case IndentKind::Left:
            return a.LeftIndent();
        case IndentKind::Hanging:
            return a.HangingIndent();
        case IndentKind::Right:
            return a.RightIndent();
    }
    return std::nullopt;
}

void writeIndent(IndentAccess& a, IndentKind kind, int32_t twips) {
    switch (kind) {
        case IndentKind::Left:
            a.SetLeftIndent(twips);
            break;
        case IndentKind::Hanging:
            a.SetHangingIndent(twips);
            break;
        case IndentKind::Right:
            a.SetRightIndent(twips);
            break;
    }
}

// A dialog value in single precision, as the box is given it, then to whole twips.
void writeSingle(IndentAccess& a, IndentKind kind, double twips) {
    // A value that BoxTwips cannot hold is dropped, and that indent stays as it was.
    if (const auto v = BoxTwips(static_cast<float>(twips))) writeIndent(a, kind, *v);
}

}  // namespace

// Nothing is cached: every call goes to the box, so a reading after a write gives what the box
// really kept, as the corrections below need. The box must outlive this object.
std::optional<int32_t> BoxIndentAccess::LeftIndent() const { return box_.selIndent(); }
std::optional<int32_t> BoxIndentAccess::HangingIndent() const { return box_.selHangingIndent(); }
std::optional<int32_t> BoxIndentAccess::RightIndent() const { return box_.selRightIndent(); }
void BoxIndentAccess::SetLeftIndent(int32_t twips) { box_.setSelIndent(twips); }
void BoxIndentAccess::SetHangingIndent(int32_t twips) { box_.setSelHangingIndent(twips); }
void BoxIndentAccess::SetRightIndent(int32_t twips) { box_.setSelRightIndent(twips); }

// Halves go to the even neighbour: 720.5 gives 720 and 721.5 gives 722.
std::optional<int32_t> BoxTwips(double twips) { return platform::runtime::CLng(twips); }

// With a wrap width of 9000 and a right indent of 720 the right marker stands at 8280.
IndentMarkers ReadIndentMarkers(const IndentAccess& access, int32_t wrapWidth) {
    IndentMarkers m;
    m.first = access.LeftIndent().value_or(0);
    m.hanging = access.HangingIndent().value_or(0);
    const auto right = access.RightIndent();
    m.rightPosition = right ? wrapWidth - *right : wrapWidth;
    return m;
}

// If 700 is written and the box reports 705, the shift is 5 and the second write is 695, which the
// same shift brings to 700.
int32_t WriteIndentCorrected(IndentAccess& access, IndentKind kind, int32_t v) {
    writeIndent(access, kind, v);
    const int32_t e = readIndent(access, kind).value_or(0) - v;
    writeIndent(access, kind, v - e);
    return e;
}

void MoveHangingIndent(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    WriteIndentCorrected(access, IndentKind::Hanging, p - markers.first);
}

// With the first line at 300 and a hanging indent of 400, the following lines stand at 700.
// Dragging the first line to 500 makes the hanging indent 200, so they remain at 700. The left
// indent is read back first, so a shift by the box is allowed for.
void MoveFirstLineIndent(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    access.SetLeftIndent(p);
    // The box keeps the hanging indent relative to the first line, so the following lines
    // are put back where they stood.
    const int32_t nowLeft = access.LeftIndent().value_or(0);
    WriteIndentCorrected(access, IndentKind::Hanging, markers.followingLines() - nowLeft);
}

// Here p is the new place of the following lines. With a hanging indent of 400 and p at 1000, the
// first line goes to 600 and the hanging indent is again 400. The shift seen on the left write is
// taken off the hanging value in advance, which assumes that the box shifts both alike.
void MoveBothIndents(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    const int32_t e = WriteIndentCorrected(access, IndentKind::Left, p - markers.hanging);
    const int32_t nowLeft = access.LeftIndent().value_or(0);
    access.SetHangingIndent((p - nowLeft) - e);
}

// The inverse of the right marker's reading: a position becomes a distance from the wrap width.
void MoveRightIndent(IndentAccess& access, int32_t wrapWidth, int32_t p) {
    access.SetRightIndent(wrapWidth - p);
}

void ApplyUnitIndents(IndentAccess& access, float left, float right, float hanging,
                      double twipsPerUnit) {
    const auto write = [&](float value, IndentKind kind) {
        // The negated test also skips a value that is not a number; 0 is a valid indent and is
        // written.
        if (!(value >= 0)) return;
        // The indent is handed over as a 16-bit number of twips; a value beyond it is dropped.
        if (const auto twips = platform::runtime::CInt(static_cast<double>(value) * twipsPerUnit))
            writeIndent(access, kind, *twips);
    };
    write(left, IndentKind::Left);
    write(right, IndentKind::Right);
    write(hanging, IndentKind::Hanging);
}

// ParaDlg::AddTab recognises inches by this caption, so the text "inch" must stay the same in both
// places.
QString IndentUnitText(bool inches) {
    return inches ? QStringLiteral("inch") : QStringLiteral("cm");
}

QString IndentNumberFormat(bool inches) {
    return inches ? QStringLiteral("0.00") : QStringLiteral("0.0");
}

QString FormatUnits(double units, bool inches) {
    return platform::runtime::FormatNumber(units, IndentNumberFormat(inches));
}

double NumberOrZero(const QString& text) { return platform::runtime::CDbl(text).value_or(0.0); }

IndentFields FormatIndentFields(const IndentAccess& access, double twipsPerUnit, bool inches) {
    IndentFields f;
    if (!(twipsPerUnit > 0)) return f;
    const auto left = access.LeftIndent();
    // When the left indents differ, l stays 0 and the hanging field shows the bare hanging indent.
    // Otherwise, at 1440 twips per unit, a left indent of 720 and a hanging one of 360 are shown
    // as "0.50" and "0.75".
    const double l = left ? *left / twipsPerUnit : 0.0;
    if (left) f.left = FormatUnits(l, inches);
    if (const auto hanging = access.HangingIndent())
        f.hanging = FormatUnits(*hanging / twipsPerUnit + l, inches);
    if (const auto right = access.RightIndent())
        f.right = FormatUnits(*right / twipsPerUnit, inches);
    return f;
}

// The exact twips are kept beside the rounded texts, so an indent the user leaves alone is
// reckoned with at its true value.
IndentOpening ReadIndentOpening(const IndentAccess& access, double twipsPerUnit, bool inches) {
    return {FormatIndentFields(access, twipsPerUnit, inches), access.LeftIndent(),
            access.HangingIndent(), access.RightIndent()};
}

namespace {

enum class FieldState { Empty, AsShown, Changed };

// Texts are compared, not numbers: "0.5" typed over "0.50" counts as changed. The empty test comes
// first, so a field shown empty and left so is Empty, not AsShown.
FieldState StateOf(const QString& typed, const QString& shown) {
    if (typed.isEmpty()) return FieldState::Empty;
    return typed == shown ? FieldState::AsShown : FieldState::Changed;
}

// The indents OK gives, twips: what is written (nullopt: left alone) and where the first line,
// the following lines and the right edge then stand (nullopt: each paragraph's own, differing).
struct ResolvedIndents {
    std::optional<double> writeLeft, writeHanging, writeRight;
    std::optional<double> left, following, right;
    bool leftChanged = false, hangingChanged = false;
};

ResolvedIndents Resolve(const IndentFields& fields, const IndentOpening& opening,
                        double twipsPerUnit) {
    ResolvedIndents r;
    if (StateOf(fields.left, opening.shown.left) == FieldState::Changed) {
        // Single precision, as the box is given it.
        r.writeLeft = static_cast<float>(NumberOrZero(fields.left) * twipsPerUnit);
        r.left = r.writeLeft;
        r.leftChanged = true;
    } else if (opening.left) {
        r.left = *opening.left;
    }
    // The left indent has to be settled first, since the hanging value is reckoned from it. If it
    // is unknown, 0 makes a typed hanging value count as relative to the first line, just as the
    // field showed it.
    const double lt = r.left.value_or(0);
    // "Hanging" is measured from the text's left edge; the box keeps it from the first line.
    const FieldState hanging = StateOf(fields.hanging, opening.shown.hanging);
    if (hanging == FieldState::Changed) {
        r.following = NumberOrZero(fields.hanging) * twipsPerUnit;
        // With the left indent at 720 and "1.00" typed at 1440 twips per unit, the following lines
        // go to 1440 and 720 is written.
        r.writeHanging = *r.following - lt;
        r.hangingChanged = true;
    } else if (r.left && opening.hanging) {
        if (hanging == FieldState::AsShown && opening.left) {
            // Left as it was shown: the following lines stay where the field showed them.
            r.following = double(*opening.left) + *opening.hanging;
            // Moving the first line from 720 to 1440 with a hanging indent of 360 keeps the
            // following lines at 1080, so -360 is written.
            if (r.leftChanged) r.writeHanging = *r.following - lt;
        } else {
            // This is reached when the hanging field is empty or the left indents differed at
            // opening. Nothing is written, and the following lines move with the first.
            r.following = *r.left + *opening.hanging;  // each paragraph's own hanging indent
        }
    }
    if (StateOf(fields.right, opening.shown.right) == FieldState::Changed) {
        r.writeRight = NumberOrZero(fields.right) * twipsPerUnit;
        r.right = r.writeRight;
    } else if (opening.right) {
        r.right = *opening.right;
    }
    return r;
}

}  // namespace

void ApplyIndentFields(IndentAccess& access, const IndentFields& fields,
                       const IndentOpening& opening, double twipsPerUnit) {
    const ResolvedIndents r = Resolve(fields, opening, twipsPerUnit);
    // Left goes before hanging because the hanging value was worked out against the new left
    // indent.
    if (r.writeLeft) writeSingle(access, IndentKind::Left, *r.writeLeft);
    if (r.writeHanging) writeSingle(access, IndentKind::Hanging, *r.writeHanging);
    if (r.writeRight) writeSingle(access, IndentKind::Right, *r.writeRight);
}

std::optional<QString> IndentFieldsProblem(const IndentFields& fields, const IndentOpening& opening,
                                           double twipsPerUnit, bool inches, int32_t textWidth) {
    const ResolvedIndents r = Resolve(fields, opening, twipsPerUnit);
    const auto length = [&](double twips) {
        return FormatUnits(twips / twipsPerUnit, inches) + u' ' + IndentUnitText(inches);
    };
    // Only a changed field is tested, so a negative indent already in the text does not keep the
    // user from pressing OK.
    if (r.leftChanged && *r.left < 0)
        return QStringLiteral(
                   "The Left indent must be 0 or more: %1 would put the text before the left "
                   "edge of the page.")
            .arg(length(*r.left));
    // A change of Left alone can end here too, when the hanging indent kept by the paragraphs is
    // negative enough to take the following lines below 0.
    if ((r.leftChanged || r.hangingChanged) && r.following && *r.following < 0)
        return QStringLiteral(
                   "The Hanging indent must be 0 or more: the following lines would begin at %1, "
                   "before the left edge of the page.")
            .arg(length(*r.following));
    if (textWidth <= 0) return std::nullopt;
    const double left = r.left.value_or(0);
    // Unknown following lines count as level with the first line, and an unknown left or right
    // indent counts as 0.
    const double following = r.following.value_or(left);
    // The line reaching further in decides, and an exact fit is refused: left 1440, following 1080
    // and right 7560 add up to 9000, which is not less than a width of 9000.
    if (std::max(left, following) + r.right.value_or(0) < textWidth) return std::nullopt;
    return QStringLiteral(
               "The indents leave no room for the text: the left (or hanging) and right indents "
               "together must be less than the width of the text on the page, %1.")
        .arg(length(textWidth));
}

}  // namespace korvane::reporteditor

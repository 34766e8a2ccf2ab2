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
    if (const auto v = BoxTwips(static_cast<float>(twips))) writeIndent(a, kind, *v);
}

}  // namespace

std::optional<int32_t> BoxIndentAccess::LeftIndent() const { return box_.selIndent(); }
std::optional<int32_t> BoxIndentAccess::HangingIndent() const { return box_.selHangingIndent(); }
std::optional<int32_t> BoxIndentAccess::RightIndent() const { return box_.selRightIndent(); }
void BoxIndentAccess::SetLeftIndent(int32_t twips) { box_.setSelIndent(twips); }
void BoxIndentAccess::SetHangingIndent(int32_t twips) { box_.setSelHangingIndent(twips); }
void BoxIndentAccess::SetRightIndent(int32_t twips) { box_.setSelRightIndent(twips); }

std::optional<int32_t> BoxTwips(double twips) { return platform::runtime::CLng(twips); }

IndentMarkers ReadIndentMarkers(const IndentAccess& access, int32_t wrapWidth) {
    IndentMarkers m;
    m.first = access.LeftIndent().value_or(0);
    m.hanging = access.HangingIndent().value_or(0);
    const auto right = access.RightIndent();
    m.rightPosition = right ? wrapWidth - *right : wrapWidth;
    return m;
}

int32_t WriteIndentCorrected(IndentAccess& access, IndentKind kind, int32_t v) {
    writeIndent(access, kind, v);
    const int32_t e = readIndent(access, kind).value_or(0) - v;
    writeIndent(access, kind, v - e);
    return e;
}

void MoveHangingIndent(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    WriteIndentCorrected(access, IndentKind::Hanging, p - markers.first);
}

void MoveFirstLineIndent(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    access.SetLeftIndent(p);
    // The box keeps the hanging indent relative to the first line, so the following lines
    // are put back where they stood.
    const int32_t nowLeft = access.LeftIndent().value_or(0);
    WriteIndentCorrected(access, IndentKind::Hanging, markers.followingLines() - nowLeft);
}

void MoveBothIndents(IndentAccess& access, const IndentMarkers& markers, int32_t p) {
    const int32_t e = WriteIndentCorrected(access, IndentKind::Left, p - markers.hanging);
    const int32_t nowLeft = access.LeftIndent().value_or(0);
    access.SetHangingIndent((p - nowLeft) - e);
}

void MoveRightIndent(IndentAccess& access, int32_t wrapWidth, int32_t p) {
    access.SetRightIndent(wrapWidth - p);
}

void ApplyUnitIndents(IndentAccess& access, float left, float right, float hanging,
                      double twipsPerUnit) {
    const auto write = [&](float value, IndentKind kind) {
        if (!(value >= 0)) return;
        // The indent is handed over as a 16-bit number of twips; a value beyond it is dropped.
        if (const auto twips = platform::runtime::CInt(static_cast<double>(value) * twipsPerUnit))
            writeIndent(access, kind, *twips);
    };
    write(left, IndentKind::Left);
    write(right, IndentKind::Right);
    write(hanging, IndentKind::Hanging);
}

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
    const double l = left ? *left / twipsPerUnit : 0.0;
    if (left) f.left = FormatUnits(l, inches);
    if (const auto hanging = access.HangingIndent())
        f.hanging = FormatUnits(*hanging / twipsPerUnit + l, inches);
    if (const auto right = access.RightIndent())
        f.right = FormatUnits(*right / twipsPerUnit, inches);
    return f;
}

void ApplyIndentFields(IndentAccess& access, const IndentFields& fields,
                       std::optional<int32_t> leftAtOpen, double twipsPerUnit) {
    double lt = leftAtOpen.value_or(0);
    if (!fields.left.isEmpty()) {
        lt = static_cast<float>(NumberOrZero(fields.left) * twipsPerUnit);
        writeSingle(access, IndentKind::Left, lt);
    }
    // "Hanging" is measured from the text's left edge; the box keeps it from the first line.
    if (!fields.hanging.isEmpty())
        writeSingle(access, IndentKind::Hanging, NumberOrZero(fields.hanging) * twipsPerUnit - lt);
    if (!fields.right.isEmpty())
        writeSingle(access, IndentKind::Right, NumberOrZero(fields.right) * twipsPerUnit);
}

std::optional<QString> IndentFieldsProblem(const IndentFields& fields,
                                           std::optional<int32_t> leftAtOpen,
                                           std::optional<int32_t> rightAtOpen, double twipsPerUnit,
                                           bool inches, int32_t textWidth) {
    if (textWidth <= 0) return std::nullopt;
    const double left =
        fields.left.isEmpty() ? leftAtOpen.value_or(0) : NumberOrZero(fields.left) * twipsPerUnit;
    const double following =
        fields.hanging.isEmpty() ? left : NumberOrZero(fields.hanging) * twipsPerUnit;
    const double right = fields.right.isEmpty() ? rightAtOpen.value_or(0)
                                                : NumberOrZero(fields.right) * twipsPerUnit;
    if (std::max(left, following) + right < textWidth) return std::nullopt;
    return QStringLiteral(
               "The indents leave no room for the text: the left (or hanging) and right indents "
               "together must be less than the width of the text on the page, %1 %2.")
        .arg(FormatUnits(textWidth / twipsPerUnit, inches), IndentUnitText(inches));
}

}  // namespace korvane::reporteditor

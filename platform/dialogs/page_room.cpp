// page_room.cpp: the margins' room rule and its message.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/page_room.h"

#include <QPageLayout>
#include <QPrinter>
#include <cmath>

#include "platform/runtime/number_format.h"

namespace korvane::platform::dialogs {

namespace {

// Checks whether page margins or paragraph indents leave the least room for text and, if not,
// words the message; an empty string means there is room. All comparing is done in whole twips,
// and Length turns them into inches or centimetres only for the wording. The printer form converts
// its layout to twips and goes through PageRoomProblem, so typed and printer margins meet the same
// rule.
QString Length(int64_t twips, bool inches) {
    const double perUnit = inches ? 1440.0 : 567.0;
    return runtime::FormatNumber(double(twips) / perUnit,
                                 inches ? QStringLiteral("0.00") : QStringLiteral("0.0")) +
           (inches ? QStringLiteral(" inch") : QStringLiteral(" cm"));
}

}  // namespace

QString PageRoomProblem(int32_t paperWidth, int32_t paperHeight, int32_t left, int32_t right,
                        int32_t top, int32_t bottom, bool inches) {
    const auto length = [inches](int64_t twips) { return Length(twips, inches); };
    const auto problem = [&](int32_t first, int32_t second, int32_t paper, const char* pair,
                             const char* way, const char* size) {
        // Widened to 64 bits first, so extreme margins cannot overflow the subtraction. Exactly
        // the least room passes: paper of 11906 with margins of 5669 and 5670 leaves 567, while
        // 5671 for the second leaves 566 and gives the message.
        if (int64_t(paper) - first - second >= kMinTextRoomTwips) return QString();
        return QStringLiteral(
                   "The %1 margins (%2 and %3) leave no room for text %4 the page, "
                   "which is %5 %6: together they must be at least %7 less than that.")
            .arg(QLatin1String(pair), length(first), length(second), QLatin1String(way),
                 length(paper), QLatin1String(size), length(kMinTextRoomTwips));
    };
    const QString across = problem(left, right, paperWidth, "left and right", "across", "wide");
    const QString down = problem(top, bottom, paperHeight, "top and bottom", "down", "high");
    // Both directions can fail at once; each then gets its own line.
    if (!across.isEmpty() && !down.isEmpty()) return across + u'\n' + down;
    return across.isEmpty() ? down : across;
}

QString IndentRoomProblem(int32_t textWidth, int32_t left, int32_t hanging, int32_t right,
                          bool inches) {
    const bool hangingFurther = hanging > left;
    // Only the further of the two positions takes room: width 3000, left 500, hanging 1000 and
    // right 1500 leave 500, so the message names Hanging. A tie names Left.
    const int64_t start = hangingFurther ? hanging : left;
    if (int64_t(textWidth) - start - right >= kMinTextRoomTwips) return QString();
    return QStringLiteral(
               "The %1 and Right indents (%2 and %3) leave no room for text between the margins, "
               "which are %4 apart: together they must be at least %5 less than that.")
        .arg(hangingFurther ? QStringLiteral("Hanging") : QStringLiteral("Left"),
             Length(start, inches), Length(right, inches), Length(textWidth, inches),
             Length(kMinTextRoomTwips, inches));
}

QString PrinterPageRoomProblem(const QPrinter& printer, bool inches) {
    const QPageLayout layout = printer.pageLayout();
    // In millimetres, which keep the margins as typed (points would round them to whole
    // points); 1440 twips to 25.4 mm.
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const auto twips = [](double mm) {
        // Rounded, not cut: 10 mm is 566.93 twips and must count as 567.
        return static_cast<int32_t>(std::lround(mm * 1440.0 / 25.4));
    };
    return PageRoomProblem(twips(paper.width()), twips(paper.height()), twips(margins.left()),
                           twips(margins.right()), twips(margins.top()), twips(margins.bottom()),
                           inches);
}

}  // namespace korvane::platform::dialogs

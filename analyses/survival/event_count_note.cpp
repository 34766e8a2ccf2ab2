// event_count_note.cpp: the note on event values read as numbers of events.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/survival/event_count_note.h"

#include "platform/runtime/missing_value.h"

namespace korvane::analyses::survival {

int32_t CountMultipleEventRows(const std::vector<double>& events, size_t first, size_t last) {
    int32_t rows = 0;
    for (size_t i = first; i <= last && i < events.size(); ++i)
        if (events[i] != platform::runtime::MissingValue && events[i] > 1) ++rows;
    return rows;
}

QString MultipleEventsNote(const QString& column, int32_t rows) {
    if (rows <= 0) return QString();
    // A coding such as 1 and 2 for censored and dead would otherwise pass unseen as counts.
    return QStringLiteral("Note: the event column \"") + column +
           QStringLiteral(
               "\" holds values other than 0 and 1 (%1 %2): values above 1 are read "
               "as numbers of events.")
               .arg(rows)
               .arg(rows == 1 ? QStringLiteral("row") : QStringLiteral("rows"));
}

}  // namespace korvane::analyses::survival

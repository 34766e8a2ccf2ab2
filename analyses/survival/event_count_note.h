// event_count_note.h: the note of every survival analysis whose event column holds counts
// above 1, which it reads as that many events at the row's time.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::analyses::survival {

// The rows first..last of events whose value (not missing) is above 1.
int32_t CountMultipleEventRows(const std::vector<double>& events, size_t first, size_t last);

// "Note: the event column ..." naming the column and the count of such rows; empty for none.
// Plain text: a report escapes it.
QString MultipleEventsNote(const QString& column, int32_t rows);

}  // namespace korvane::analyses::survival

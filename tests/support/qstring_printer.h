// qstring_printer.h: readable QString values in GoogleTest's failure output.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_QSTRING_PRINTER_H
#define KORVANE_TESTS_SUPPORT_QSTRING_PRINTER_H

#include <QString>
#include <ostream>

// Found by argument-dependent lookup, so it stands in QString's own (the global) namespace.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

#endif  // KORVANE_TESTS_SUPPORT_QSTRING_PRINTER_H

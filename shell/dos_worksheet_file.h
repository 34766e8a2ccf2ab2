// The DOS worksheet files of the older programs, read from their decoded text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace korvane::platform::grid {
class Workbook;
}

namespace korvane::shell {

struct ImportResult {
    bool ok = true;
    QString error;             // the failure's description when !ok
    QString note;              // read, but the user is told what of the file did not fit
    int32_t linesRead = 0;     // lines (or variables) entered into the sheet
    bool dataDropped = false;  // fields beyond the last column or row of the sheet
    bool cancelled = false;
};

// The DOS worksheet file's text: a variable count, a date and a text; a title and a value count
// per variable; then the values, one block per variable, from the active cell. Every count is
// checked against the sheet and the text before it is used. `progress` gets the fraction read
// after each variable and answers true to stop.
ImportResult ReadBriselDosText(platform::grid::Workbook& book, const QString& text,
                               const std::function<bool(double)>& progress);

// True when the text's first three items are a number, a date of the current locale and a text.
bool LooksLikeBriselDosText(const QString& text);
// A date in the order of the locale's short date format (day, month and year in numbers with
// "/", "-" or "." between them), or in year-month-day order.
bool IsLocaleDate(const QString& text);

}  // namespace korvane::shell

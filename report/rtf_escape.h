// rtf_escape.h: text from the worksheet or typed by the user made safe to fill into RTF.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace korvane::report {

// "\" "{" "}" get a backslash; characters beyond 7-bit ASCII become \'xx when Windows-1252
// has them, else \uN? (N signed 16-bit, one per UTF-16 unit). Template fields take values
// verbatim, so every title, label or legend from data passes through here first.
QString RtfEscape(const QString& text);

}  // namespace korvane::report

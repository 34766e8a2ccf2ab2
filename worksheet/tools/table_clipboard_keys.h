// table_clipboard_keys.h: the clipboard keys of the tools' small editable tables: Ctrl+Insert
// copies the selected cells, Shift+Insert pastes at the current cell (both held: copy, then
// paste), Shift+Delete cuts; Delete never reaches the table.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QTableWidget;

namespace korvane::worksheet::tools {

void InstallClipboardKeys(QTableWidget* table);

}  // namespace korvane::worksheet::tools

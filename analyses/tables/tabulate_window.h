// tabulate_window.h: Data > Grouping > Tabulate (records counted by two classifiers into
// tables on the worksheet) and Detabulate (a table of counts expanded into records).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::analyses::tables {

void RunTabulate();
void RunDetabulate();

}  // namespace korvane::analyses::tables

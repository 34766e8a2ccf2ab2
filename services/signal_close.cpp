// signal_close.cpp: whether the program is closing because the system asked it to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/signal_close.h"

namespace korvane::services {

namespace {
bool closingOnSignal = false;
}  // namespace

bool ClosingOnSignal() { return closingOnSignal; }
void SetClosingOnSignal(bool closing) { closingOnSignal = closing; }

}  // namespace korvane::services

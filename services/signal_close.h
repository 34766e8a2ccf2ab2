// signal_close.h: whether the program is closing because the system asked it to end.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace korvane::services {

// Set while the program closes on a signal (a logout's SIGTERM): nobody is there to answer,
// so a question whose No would lose work takes the answer that keeps it.
bool ClosingOnSignal();
void SetClosingOnSignal(bool closing);

}  // namespace korvane::services

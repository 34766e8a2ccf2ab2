// regional_check.cpp: the regional settings check and its messages.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/regional_check.h"

#include <QStringList>

#include "platform/dialogs/message_box.h"
#include "platform/runtime/regional_symbols.h"

namespace korvane::services {

namespace rt = platform::runtime;
namespace dlg = platform::dialogs;

// Compares the decimal symbols after refreshing them and shows a centred message when they differ,
// as a warning in one check and as a critical message in the other. Both return true silently when
// the symbols agree. They keep no state of their own, so each call tests and reports anew, and
// acting on a false result is left to the caller.
QString RegionalWarningText() {
    // The empty entry in the list becomes the blank line before the last sentence.
    return QStringList{
        QStringLiteral("Please adjust your system's settings for 'Decimal symbol' and 'Digit "
                       "grouping symbol'"),
        QStringLiteral("so that they are the same under the 'Numeric' tab as they are under the "
                       "'Currency' tab"),
        QStringLiteral("in 'Regional Options' in Windows 'Control Pannel'."), QString(),
        QStringLiteral("Korvane will not properly run until you make these changes.")}
        .join(QStringLiteral("\r\n"));
}

QString RegionalStartupText() {
    // Differs from RegionalWarningText only in its first and last lines, so a change to the shared
    // lines belongs in both.
    return QStringList{
        QStringLiteral(
            "Please adjust your system settings for 'Decimal symbol' and 'Digit grouping symbol'"),
        QStringLiteral("so that they are the same under the 'Numeric' tab as they are under the "
                       "'Currency' tab"),
        QStringLiteral("in 'Regional Options' in Windows 'Control Pannel'."), QString(),
        QStringLiteral("Korvane will not run until you make these changes.")}
        .join(QStringLiteral("\r\n"));
}

bool CheckRegionalSettings() {
    // Refreshed first, so that a change made while the program runs counts.
    rt::RefreshDecimalSymbol();
    if (!rt::DecimalSymbolsDiffer()) return true;
    dlg::ShowCenteredMessage(RegionalWarningText(), dlg::kOkOnly | dlg::kExclamation,
                             QStringLiteral("Regional Settings Need Updating"));
    return false;
}

bool StartupRegionalCheck() {
    rt::RefreshDecimalSymbol();
    if (!rt::DecimalSymbolsDiffer()) return true;
    dlg::ShowCenteredMessage(RegionalStartupText(), dlg::kOkOnly | dlg::kCritical,
                             QStringLiteral("Regional Settings Need Updating"));
    return false;
}

}  // namespace korvane::services

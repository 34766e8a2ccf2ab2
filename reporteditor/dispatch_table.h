// dispatch_table.h: the members of the report editor control's interface with their fixed
// dispatch numbers, for hosts that bind by name or by number.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_DISPATCH_TABLE_H
#define KORVANE_REPORTEDITOR_DISPATCH_TABLE_H

#include <QStringView>
#include <cstdint>
#include <span>

#include "reporteditor/korvane_ed_export.h"

namespace korvane::reporteditor {

enum class MemberKind { Method, PropertyGet, PropertyLet, PropertyGetLet };

struct MemberInfo {
    const char* name;
    uint32_t dispatchNumber;
    MemberKind kind;
};

KORVANE_ED_EXPORT std::span<const MemberInfo> RichTextEditorMembers();
// Member by name (ignoring case) or by dispatch number; nullptr when there is none.
KORVANE_ED_EXPORT const MemberInfo* FindMember(QStringView name);
KORVANE_ED_EXPORT const MemberInfo* FindMember(uint32_t dispatchNumber);

struct EventInfo {
    const char* name;
    int32_t dispatchNumber;
};
KORVANE_ED_EXPORT std::span<const EventInfo> RichTextEditorEvents();

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_DISPATCH_TABLE_H

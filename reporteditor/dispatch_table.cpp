// dispatch_table.cpp: the members of the report editor control's interface with their fixed
// dispatch numbers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/dispatch_table.h"

#include <QString>
#include <array>

namespace korvane::reporteditor {

namespace {

using K = MemberKind;
// Holds fixed tables of the control's members and events and answers lookups by name or number
// with a linear search. Hosts bind to these numbers, so an existing entry must keep its own.
// Property numbers begin with 0x6803 and method numbers with 0x6003. The array size has to match
// the list: too small does not compile, and too large leaves blank entries at the end that an
// empty name or number 0 would find.
constexpr std::array<MemberInfo, 38> kMembers{{
    {"BottomMargin", 0x68030094, K::PropertyGetLet},
    {"TopMargin", 0x68030095, K::PropertyGetLet},
    {"RightMargin", 0x68030096, K::PropertyGetLet},
    {"LeftMargin", 0x68030097, K::PropertyGetLet},
    {"Statusbar", 0x68030098, K::PropertyGetLet},
    {"Ruler", 0x68030099, K::PropertyGetLet},
    {"Toolbar", 0x6803009A, K::PropertyGetLet},
    {"TextString", 0x6803009B, K::PropertyGet},
    {"Redraw", 0x6803009C, K::PropertyGetLet},
    {"RTFString", 0x6803009D, K::PropertyGet},
    {"MeasureInches", 0x6803009E, K::PropertyGetLet},
    {"hWnd", 0x6803009F, K::PropertyGet},
    {"Changed", 0x680300A0, K::PropertyGetLet},
    {"Clear", 0x600300A3, K::Method},
    {"CursorEnd", 0x600300A4, K::Method},
    {"CursorStart", 0x600300A5, K::Method},
    {"OpenFileText", 0x600300B2, K::Method},
    {"PreviousField", 0x600300B3, K::Method},
    {"Refresh", 0x600300B5, K::Method},
    {"SelectText", 0x600300B6, K::Method},
    {"SetFont", 0x600300B7, K::Method},
    {"Copy", 0x600300BA, K::Method},
    {"Cut", 0x600300BB, K::Method},
    {"Delete", 0x600300BC, K::Method},
    {"InsertPictureFile", 0x600300C7, K::Method},
    {"InsertFileRTF", 0x600300C8, K::Method},
    {"OpenFileRTF", 0x600300C9, K::Method},
    {"Paste", 0x600300CA, K::Method},
    {"InsertPictureObject", 0x600300CB, K::Method},
    {"InsertStringHidden", 0x600300CC, K::Method},
    {"InsertStringText", 0x600300CD, K::Method},
    {"InsertStringRTF", 0x600300CE, K::Method},
    {"SaveFileRTF", 0x600300D5, K::Method},
    {"ShowFontDialog", 0x600300D6, K::Method},
    {"ShowPrintPreview", 0x600300D7, K::Method},
    {"ShowSearchDialog", 0x600300DB, K::Method},
    {"Undo", 0x600300DD, K::Method},
    {"RTFObj", 0x680300DE, K::PropertyGet},
}};

// Events count from 1 in a numbering of their own; FindMember does not search them.
constexpr std::array<EventInfo, 5> kEvents{
    {{"Change", 1}, {"Click", 2}, {"DblClick", 3}, {"RClick", 4}, {"ToolbarClick", 5}}};

}  // namespace

// The spans and the pointers from FindMember refer to constant tables with static storage, so
// callers may keep them and must not free them.
std::span<const MemberInfo> RichTextEditorMembers() { return kMembers; }
std::span<const EventInfo> RichTextEditorEvents() { return kEvents; }

// Whole names are compared, so "rtfstring" finds RTFString but "RTF" finds nothing.
const MemberInfo* FindMember(QStringView name) {
    for (const MemberInfo& m : kMembers)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) return &m;
    return nullptr;
}

// Get and let of a property share one number; kind tells which of them exist.
const MemberInfo* FindMember(uint32_t dispatchNumber) {
    for (const MemberInfo& m : kMembers)
        if (m.dispatchNumber == dispatchNumber) return &m;
    return nullptr;
}

}  // namespace korvane::reporteditor

// shell_utils.h: the shell's rules kept apart from its windows: the command-line forms, the
// recent-files list, the window tab list and its scrolling, window captions, version text.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "services/settings.h"

namespace korvane::shell {

// ---- Command line ---------------------------------------------------------------------

enum class CommandForm { Empty, FileOpen, FileConvert, BarePath };

struct ParsedCommand {
    CommandForm form = CommandForm::Empty;
    QString text;  // trimmed, without one pair of double quotes around the whole
    QString path;  // the path to act on; empty when the command names none usable
};

// The command word counts only as the first word, in any letter case; the path of a command
// is everything after its first blank, when more than 2 characters follow it. One pair of
// double quotes around the text or around the path goes; every other character is kept.
ParsedCommand ParseCommandText(const QString& raw);
// The program's arguments as one command text.
QString CommandLineText(const QStringList& arguments);
// The file a conversion writes: the path without its 4-character extension followed by
// "~fromkv2.xls"; empty unless the path ends in "kvw" (any letter case).
QString ConvertTargetPath(const QString& path);
// What another process may hand over: one of the three forms, with a usable path, no
// control characters and no longer than a command line.
bool IsAcceptableHandOver(const QString& text);

// ---- Recent files (the items 1.. of the main window's recent-file menu array) ----------

// n: the index of the first item from 1 to 5 whose caption is "-", minus 1 (5 when none; an
// item that does not exist counts as the separator).
int RecentFileCount(const std::vector<services::RecentFileItem>& items);
// The label of a path, beginning with a blank (see the rules in the implementation).
QString RecentFileLabel(const QString& path, const QString& dataFolder,
                        const QString& programFolder);
// Puts the path into the list; True when the list changed (the copies need a refresh).
bool AddRecentFile(std::vector<services::RecentFileItem>& items, const QString& path,
                   const QString& label);
// Exchanges entry index (from 1) with entry 1; True when anything moved.
bool BringRecentFileToTop(std::vector<services::RecentFileItem>& items, int index);
// The opening dialog's list: the captions of entries 1 to max (at most), stopping at a blank
// path or a separator, without the "&N " prefix.
QStringList RecentFileListCaptions(const std::vector<services::RecentFileItem>& items, int max);
// A stored entry's path as a full path: a bare file name lies in the data folder.
QString RecentFileFullPath(const QString& stored, const QString& dataFolder);
// The message for a file that is not there: the path and " is not available", in capitals.
QString NotAvailableText(const QString& path);

// ---- Window captions ------------------------------------------------------------------

// "Book " + (slot + j) for the first j >= 1 that no open workbook caption contains (letter
// case ignored).
QString NextWorkbookCaption(int slot, const QStringList& openCaptions);
QString ReportCaption(int slot);
// The caption trimmed, without everything up to its last "/" (or "\") and from its last ".".
QString FileBaseName(const QString& text);

// ---- Tab list -------------------------------------------------------------------------

// The tabs of the document windows and the strip's scrolling, in twips.
class TabBarModel {
public:
    static constexpr int kMaxTabs = 129;

    // Width of a tab slot (the scroll bar's design width), the bar's scale width, 3 pixels.
    int tabWidth = 1200;
    int barWidth = 15360;
    int threePixels = 45;
    int scrollWidth = 1200;

    int Count() const { return int(captions_.size()); }
    int Selected() const { return selected_; }
    QString Caption(int index) const;
    QString Target(int index) const;
    // -1 when no tab has the caption.
    int Find(const QString& caption) const;

    // Appends a tab and selects it; False (no tab) once kMaxTabs exist.
    bool Add(const QString& caption);
    void Select(const QString& caption);
    void Rename(const QString& oldCaption, const QString& newCaption, const QString& target);
    void Remove(const QString& caption);
    void Layout();

    // The tab in a slot under the mouse, or -1 right of the last tab.
    int TabInSlot(int slot) const;
    // The slot under x in the tab row.
    int SlotAt(int x) const;
    // A click on a slot: selects and scrolls as a click does; the tab clicked or -1.
    int Click(int slot);

    bool ScrollVisible() const { return scrollVisible_; }
    int ScrollValue() const { return scrollValue_; }
    int ScrollMax() const { return scrollMax_; }
    int TabsFitting() const { return tabsFitting_; }
    int TabLeft() const { return tabLeft_; }
    void SetScrollValue(int value);

private:
    QStringList captions_;
    QStringList targets_;
    int selected_ = 0;
    bool scrollVisible_ = false;
    int scrollValue_ = 0;
    int scrollMax_ = 0;
    int tabsFitting_ = 0;
    int tabLeft_ = 45;
};

// ---- Window arrangement ---------------------------------------------------------------

// The places of count cascaded windows in a work area, the first at the top left: each one
// step (a title bar's height) below and right of the one before, all of one size, the largest
// the area leaves. Past a quarter of the area's height the cascade starts again at the top left,
// so that many windows keep most of the area each.
std::vector<QRect> CascadeGeometry(const QRect& area, int count, int step);

// ---- Start-up -------------------------------------------------------------------------

// major, the decimal symbol, the first digit of minor, the symbol, revision, " (date)".
QString VersionText(int major, int minor, int revision, const QString& decimalSymbol,
                    const QString& date);
// A character set number the system reports, kept when it is one of the known sets, else 0.
int32_t KnownCharacterSet(int32_t charset);

}  // namespace korvane::shell

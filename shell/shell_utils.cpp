// shell_utils.cpp: command-line forms, recent files, captions, the tab list.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/shell_utils.h"

#include <algorithm>
#include <array>

namespace korvane::shell {

namespace {

// Holds the shell's rules as functions of their arguments, without touching windows or files:
// command text is parsed into a form and a path, the recent-file list is edited in place, and
// captions and window places are computed. The recent-file functions share one layout, numbered
// captions from entry 1 closed by a "-" item, which each edit has to preserve. TabBarModel keeps
// state between calls: captions and targets run in parallel, and Layout derives the scrolling
// figures that selecting, hit testing and clicking rely on. Layout therefore has to run after the
// tab count or the widths change.
constexpr Qt::CaseSensitivity kNoCase = Qt::CaseInsensitive;
// Counted in characters, and a text of exactly this length still passes.
constexpr int kMaxHandOverLength = 4096;

bool SameText(const QString& a, const QString& b) { return QString::compare(a, b, kNoCase) == 0; }

// Everything after the first blank when more than 2 characters follow it.
QString PathAfterFirstBlank(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    // A rest of one or two characters counts as no path, so "FileOpen ab" yields an empty path and
    // "FileOpen abc" yields "abc".
    if (blank < 0 || text.size() - blank - 1 <= 2) return {};
    return text.mid(blank + 1);
}

// A path in one pair of double quotes, as a shortcut or a Windows command line gives it, loses
// that pair; a quote anywhere else is a character of the file's name.
QString Unquoted(const QString& text) {
    // The size test keeps a lone quote, which both starts and ends with itself, and an empty pair
    // of quotes as they are.
    if (text.size() > 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

}  // namespace

// ---- Command line ---------------------------------------------------------------------

ParsedCommand ParseCommandText(const QString& raw) {
    ParsedCommand out;
    // Quotes are removed in two places because they can enclose the whole text or just the path.
    // In FileOpen "C:/My Data/a.kvw" the text does not begin with a quote, so nothing goes here
    // and the pair is taken off the path below.
    out.text = Unquoted(raw.trimmed());
    if (out.text.isEmpty()) return out;
    const QString first = out.text.section(u' ', 0, 0);
    if (SameText(first, QStringLiteral("FileOpen"))) {
        out.form = CommandForm::FileOpen;
        out.path = Unquoted(PathAfterFirstBlank(out.text));
    } else if (SameText(first, QStringLiteral("FileConvert"))) {
        out.form = CommandForm::FileConvert;
        out.path = Unquoted(PathAfterFirstBlank(out.text));
    } else {
        // Without a command word the whole text is the path, blanks included, so an unquoted
        // "C:/My Data/a.kvw" stays in one piece.
        out.form = CommandForm::BarePath;
        out.path = out.text;
    }
    return out;
}

QString CommandLineText(const QStringList& arguments) { return arguments.join(u' '); }

QString ConvertTargetPath(const QString& path) {
    if (path.size() < 4 || !path.right(3).toLower().endsWith(QStringLiteral("kvw"))) return {};
    // Four characters go, the dot and the extension: "C:/d/trial.kvw" becomes
    // "C:/d/trial~fromkv2.xls".
    return path.left(path.size() - 4) + QStringLiteral("~fromkv2.xls");
}

bool IsAcceptableHandOver(const QString& text) {
    if (text.size() > kMaxHandOverLength) return false;
    // The raw text is tested before parsing trims it, so even a line break at the very end causes
    // a refusal.
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
    const ParsedCommand cmd = ParseCommandText(text);
    return cmd.form != CommandForm::Empty && !cmd.path.trimmed().isEmpty();
}

// ---- Recent files ---------------------------------------------------------------------

int RecentFileCount(const std::vector<services::RecentFileItem>& items) {
    // A missing item is treated like the separator, so an empty list counts 0 and three entries
    // without a closing "-" count 3.
    for (int k = 1; k <= 5; ++k)
        if (size_t(k) > items.size() || items[size_t(k - 1)].Caption == QStringLiteral("-"))
            return k - 1;
    return 5;
}

QString RecentFileLabel(const QString& path, const QString& dataFolder,
                        const QString& programFolder) {
    const QString upper = path.toUpper();
    // Finds the folder in the path regardless of letter case and keeps what follows it. The slash
    // is added first so that a folder "C:/Data" does not match inside "C:/Database/a.kvw".
    auto after = [&](QString prefix, QString& label) {
        if (prefix.size() > 1 && !prefix.endsWith(u'/')) prefix += u'/';
        const qsizetype p = upper.indexOf(prefix.toUpper());
        if (p < 0) return false;
        label = u' ' + path.mid(p + prefix.size());
        return true;
    };
    // The data folder is tried first, then the program's own Data folder. A path outside both is
    // shown whole up to 25 characters; a longer one keeps its first three characters and its file
    // name, so "C:/Projects/Studies/2020/trial.kvw" becomes " C:/../trial.kvw".
    QString label;
    if (!after(dataFolder, label) && !after(programFolder + QStringLiteral("/Data/"), label)) {
        if (path.size() < 26)
            label = u' ' + path;
        else
            label = u' ' + path.left(3) + QStringLiteral("..") + path.mid(path.lastIndexOf(u'/'));
    }
    // The cut leaves 63 characters plus the two dots, so a label has at most 65.
    if (label.size() > 65) label = label.left(63) + QStringLiteral("..");
    return label;
}

namespace {

// Grows the list when the entry does not exist yet. Growing can move the items, so a reference
// from an earlier call must not be used after a later one.
services::RecentFileItem& ItemAt(std::vector<services::RecentFileItem>& items, int index) {
    if (items.size() < size_t(index)) items.resize(size_t(index));
    return items[size_t(index - 1)];
}

// Replaces the first two characters, "&" and one digit, and keeps the blank and label behind them.
// This holds only for numbers from 1 to 9.
QString Renumbered(const QString& caption, int number) {
    return u'&' + QString::number(number) + caption.mid(2);
}

}  // namespace

bool AddRecentFile(std::vector<services::RecentFileItem>& items, const QString& path,
                   const QString& label) {
    const int n = RecentFileCount(items);
    if (n > 0 && SameText(items[0].Path, path)) return false;
    // A path already listed changes places with entry 1 instead of being added again, so the list
    // gains no duplicate.
    for (int k = 2; k <= n; ++k)
        if (SameText(items[size_t(k - 1)].Path, path)) return BringRecentFileToTop(items, k);
    if (n >= 4) {
        // The shift runs from the bottom up, so each entry is read before it is overwritten. Entry
        // 4 drops out, entries 1 to 3 become 2 to 4, and the new file takes place 1.
        for (int k = 4; k >= 2; --k) {
            const services::RecentFileItem above = ItemAt(items, k - 1);
            ItemAt(items, k) = {Renumbered(above.Caption, k), above.Path};
        }
        ItemAt(items, 1) = {QStringLiteral("&1") + label, path};
    } else {
        // A shorter list grows at its end: with two entries the new file becomes entry 3 and the
        // separator moves to item 4, which keeps RecentFileCount right.
        ItemAt(items, n + 1) = {u'&' + QString::number(n + 1) + label, path};
        ItemAt(items, n + 2) = {QStringLiteral("-"), QString()};
    }
    return true;
}

bool BringRecentFileToTop(std::vector<services::RecentFileItem>& items, int index) {
    if (index < 2 || size_t(index) > items.size()) return false;
    services::RecentFileItem& first = items[0];
    services::RecentFileItem& other = items[size_t(index - 1)];
    // This is an exchange, not a rotation: bringing up entry 3 puts the old first entry in place 3
    // and leaves entry 2 alone. The numbers travel with the captions, so both are rewritten
    // afterwards.
    std::swap(first.Path, other.Path);
    std::swap(first.Caption, other.Caption);
    first.Caption = Renumbered(first.Caption, 1);
    other.Caption = Renumbered(other.Caption, index);
    return true;
}

QStringList RecentFileListCaptions(const std::vector<services::RecentFileItem>& items, int max) {
    QStringList out;
    for (int k = 1; k <= max && size_t(k) <= items.size(); ++k) {
        const services::RecentFileItem& item = items[size_t(k - 1)];
        if (item.Path.trimmed().isEmpty() || item.Caption == QStringLiteral("-")) break;
        out << (item.Caption.startsWith(u'&') ? item.Caption.mid(3) : item.Caption);
    }
    return out;
}

QString RecentFileFullPath(const QString& stored, const QString& dataFolder) {
    // Nothing is put between the two parts, so dataFolder has to end with a slash.
    return stored.contains(u'/') ? stored : dataFolder + stored;
}

QString NotAvailableText(const QString& path) {
    return (path + QStringLiteral(" is not available")).toUpper();
}

// ---- Window captions ------------------------------------------------------------------

QString NextWorkbookCaption(int slot, const QStringList& openCaptions) {
    for (int j = 1;; ++j) {
        // The test is for containment, so an open "Book 10" also blocks "Book 1"; with slot 0 the
        // next caption is then "Book 2".
        const QString candidate = QStringLiteral("Book ") + QString::number(slot + j);
        const bool taken =
            std::any_of(openCaptions.begin(), openCaptions.end(),
                        [&](const QString& c) { return c.contains(candidate, kNoCase); });
        if (!taken) return candidate;
    }
}

QString ReportCaption(int slot) { return QStringLiteral("Report ") + QString::number(slot + 1); }

QString FileBaseName(const QString& text) {
    QString s = text.trimmed();
    const qsizetype slash = std::max(s.lastIndexOf(u'/'), s.lastIndexOf(u'\\'));
    if (slash >= 0) s = s.mid(slash + 1);
    // The dot is looked for after the folders are gone, so a dot in a folder name does no harm.
    // "C:/v1.2/trial.b.kvw" gives "trial.b".
    const qsizetype dot = s.lastIndexOf(u'.');
    if (dot >= 0) s = s.left(dot);
    return s;
}

// ---- Tab list -------------------------------------------------------------------------

QString TabBarModel::Caption(int index) const {
    return index >= 0 && index < Count() ? captions_[index] : QString();
}
QString TabBarModel::Target(int index) const {
    return index >= 0 && index < Count() ? targets_[index] : QString();
}

int TabBarModel::Find(const QString& caption) const {
    for (int k = 0; k < Count(); ++k)
        if (SameText(captions_[k], caption)) return k;
    return -1;
}

bool TabBarModel::Add(const QString& caption) {
    if (Count() >= kMaxTabs) return false;
    captions_ << caption;
    targets_ << caption + QStringLiteral(" (not saved)");
    // The new tab is selected, but the scrolling figures stay as they were until Layout runs.
    selected_ = Count() - 1;
    return true;
}

void TabBarModel::SetScrollValue(int value) {
    // The inner max keeps the upper limit from falling below 0, which std::clamp requires.
    scrollValue_ = std::clamp(value, 0, std::max(0, scrollMax_));
}

void TabBarModel::Select(const QString& caption) {
    const int found = Find(caption);
    // An unknown caption selects the index one past the last tab, for which Caption and Target
    // return empty strings.
    const int k = found < 0 ? Count() : found;
    selected_ = k;
    if (k == Count() - 1) {
        Layout();
        return;
    }
    // An earlier tab scrolls to the left edge. A later one lands one slot before the last whole
    // slot, so its right neighbour shows too: with 11 fitting and scroll value 0, tab 10 moves the
    // strip to 1, showing tabs 1 to 11.
    const int v = scrollValue_;
    if (k < v)
        SetScrollValue(k);
    else if (k > v + tabsFitting_ - 2)
        SetScrollValue(k - (tabsFitting_ - 2));
}

void TabBarModel::Rename(const QString& oldCaption, const QString& newCaption,
                         const QString& target) {
    const int k = Find(oldCaption);
    if (k < 0) return;
    captions_[k] = newCaption;
    targets_[k] = target;
}

void TabBarModel::Remove(const QString& caption) {
    const int k = Find(caption);
    if (k >= 0) {
        captions_.removeAt(k);
        targets_.removeAt(k);
    }
    Layout();
}

void TabBarModel::Layout() {
    // With the default widths 15360 / 1200 gives 12 tabs. A 13th brings in the scroll bar, which
    // costs one slot: 11 fit, the maximum becomes 2, and selecting tab 12 scrolls to 2 so that
    // tabs 2 to 12 show.
    tabsFitting_ = tabWidth > 0 ? barWidth / tabWidth : 0;
    if (Count() > tabsFitting_) {
        tabsFitting_ -= 1;
        scrollVisible_ = true;
        tabLeft_ = scrollWidth;
        scrollMax_ = std::max(1, Count() - tabsFitting_);
        if (selected_ + 1 > scrollValue_ + tabsFitting_)
            SetScrollValue(selected_ + 1 - tabsFitting_);
        else if (selected_ < scrollValue_)
            SetScrollValue(selected_);
    } else {
        scrollVisible_ = false;
        scrollMax_ = 0;
        scrollValue_ = 0;
        tabLeft_ = threePixels;
    }
}

int TabBarModel::TabInSlot(int slot) const {
    // While the scroll bar shows, it occupies slot 0 and the first visible tab is slot 1. At
    // scroll value 2, slot 1 is therefore tab 2.
    const int t = slot + scrollValue_ - (scrollVisible_ ? 1 : 0);
    return t >= 0 && t < Count() ? t : -1;
}

int TabBarModel::SlotAt(int x) const {
    if (tabWidth <= 0) return 0;
    return (x - tabLeft_) / tabWidth + (scrollVisible_ ? 1 : 0);
}

int TabBarModel::Click(int slot) {
    const int t = TabInSlot(slot);
    if (t < 0) return -1;
    selected_ = t;
    // A click beyond the last whole slot uncovers one more tab on the right, one on the first
    // visible tab of a scrolled strip one more on the left.
    if (slot > tabsFitting_ && scrollValue_ < scrollMax_)
        SetScrollValue(scrollValue_ + 1);
    else if (slot == 1 && scrollValue_ >= 1)
        SetScrollValue(scrollValue_ - 1);
    return t;
}

// ---- Window arrangement ---------------------------------------------------------------

std::vector<QRect> CascadeGeometry(const QRect& area, int count, int step) {
    std::vector<QRect> places;
    if (count <= 0 || area.isEmpty()) return places;
    step = std::max(step, 1);
    // The number of places down the diagonal before the cascade starts again.
    const int rows = std::clamp(std::min(area.height(), area.width()) / 4 / step + 1, 1, count);
    const QSize size(std::max(1, area.width() - (rows - 1) * step),
                     std::max(1, area.height() - (rows - 1) * step));
    for (int i = 0; i < count; ++i) {
        const int offset = (i % rows) * step;
        places.emplace_back(area.topLeft() + QPoint(offset, offset), size);
    }
    return places;
}

// ---- Start-up -------------------------------------------------------------------------

QString VersionText(int major, int minor, int revision, const QString& decimalSymbol,
                    const QString& date) {
    // Only the first digit of minor appears: 4, 25 and 3 with a point give "4.2.3" before the
    // date.
    return QString::number(major) + decimalSymbol + QString::number(minor).left(1) + decimalSymbol +
           QString::number(revision) + QStringLiteral(" (") + date + u')';
}

int32_t KnownCharacterSet(int32_t charset) {
    static constexpr std::array<int32_t, 17> kKnown{2,   77,  128, 129, 130, 134, 136, 161, 162,
                                                    163, 177, 178, 186, 204, 222, 238, 255};
    return std::find(kKnown.begin(), kKnown.end(), charset) != kKnown.end() ? charset : 0;
}

}  // namespace korvane::shell

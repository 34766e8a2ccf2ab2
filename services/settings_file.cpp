// settings_file.cpp: settings folder, key reads and writes, value texts.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings_file.h"

#include <QSet>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/dialogs/message_box.h"
#include "platform/profile/profile_file.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::services {

namespace rt = platform::runtime;

namespace {

// Locates the settings file, turns values into their stored text and back, and reads or writes
// keys singly or in a batch. The folder, the measurement unit and the record of reported failures
// share one state object. The file path is rebuilt from that folder at each read and write, so a
// changed folder takes effect with the next call. A batch first tries one rewrite of the file and
// falls back to single-key writes, where a failure is reported once per file path.
struct FileState {
    QString folder;
    bool folderSet = false;
    // Zero or less means that no unit is set, and MeasureUnitTwips then goes by the locale.
    double measureUnit = 0;
    QSet<QString> failedWrites;  // settings files whose failed write the user was told of
};

FileState& State() {
    static FileState s;
    return s;
}

}  // namespace

QString SettingsFolder() {
    return State().folderSet ? State().folder : rt::DefaultSettingsFolder();
}

void SetSettingsFolder(const QString& folder) {
    // SettingsFile adds its own slash, so trailing ones go: "/a/b//" becomes "/a/b", while a lone
    // "/" stays. An empty folder brings the default one back.
    QString f = folder;
    while (f.size() > 1 && f.endsWith(u'/')) f.chop(1);
    State().folder = f;
    State().folderSet = !f.isEmpty();
}

QString SettingsFile() { return SettingsFolder() + QStringLiteral("/Korvane.ini"); }

double MeasureUnitTwips() {
    if (State().measureUnit > 0) return State().measureUnit;
    return rt::CurrentLocaleSymbols().metric ? 567.0 : 1440.0;
}

void SetMeasureUnitTwips(double twips) { State().measureUnit = twips; }

QString IniText(const QString& value) { return value; }
QString IniText(const char* value) { return QString::fromUtf8(value); }
QString IniText(int32_t value) { return rt::CStr(value); }
QString IniText(int16_t value) { return rt::CStr(value); }
QString IniText(bool value) { return rt::CStr(value); }
QString IniText(double value) { return rt::FormatGeneral(value); }

QString IniText(float value) {
    if (!std::isfinite(value)) return rt::FormatGeneral(static_cast<double>(value));
    // Seven significant digits, the precision of a single, so 0.39f is "0.39", not
    // 0.389999985694885.
    char buf[32];
    // The detour through text drops the binary error that widening a float would keep. Both
    // conversions use a point whatever the locale, so the regional symbol comes in only with
    // FormatGeneral.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 7);
    double shortest = 0;
    std::from_chars(buf, res.ptr, shortest);
    return rt::FormatGeneral(shortest);
}

QString ReadIniKeyText(const QString& section, const QString& key, const QString& defText) {
    return platform::profile::ReadProfileString(SettingsFile(), section, key, defText);
}

void WriteIniKeyText(const QString& section, const QString& key, const QString& text) {
    const QString file = SettingsFile();
    if (platform::profile::WriteProfileString(file, section, key, text)) return;
    // Settings are written key by key: one message says it for all of them.
    if (State().failedWrites.contains(file)) return;
    // Entered before the message opens, so another failed write while it is shown adds no second
    // one. Entries are not removed, so a file is reported once per run even when later writes to
    // it succeed.
    State().failedWrites.insert(file);
    const QString prompt =
        platform::profile::ProfileFileTooLarge(file)
            ? QStringLiteral(
                  "The settings file %1 is larger than %2 KB, which no settings file "
                  "of Korvane is. It is left unchanged, and Korvane works with its "
                  "default settings.")
                  .arg(file)
                  .arg(platform::profile::kMaxProfileFileBytes / 1024)
            : QStringLiteral("The settings could not be saved in %1.").arg(file);
    platform::dialogs::ShowCenteredMessage(prompt, platform::dialogs::kStyleOkExclamation,
                                           QStringLiteral("Korvane Settings"));
}

void IniKeyBatch::Write() {
    if (entries_.empty()) return;
    if (!platform::profile::WriteProfileStrings(SettingsFile(), entries_))
        for (const auto& e : entries_) WriteIniKeyText(e.section, e.key, e.value);
    // Emptied on both paths, so a second Write does not store the same keys again.
    entries_.clear();
}

std::optional<int32_t> IniToLong(const QString& text) { return rt::CLng(text); }
std::optional<int16_t> IniToInteger(const QString& text) { return rt::CInt(text); }
std::optional<bool> IniToBool(const QString& text) { return rt::CBool(text); }
std::optional<double> IniToDouble(const QString& text) { return rt::CDbl(text); }

double ParseDecimalSetting(const QString& text) {
    QString t = text;
    const QString symbol = rt::DecimalSymbol();
    // With "," as the symbol, both "2,5" and "2.5" reach Val as "2.5".
    if (!symbol.isEmpty() && symbol != QStringLiteral("."))
        t.replace(symbol, QStringLiteral("."), Qt::CaseInsensitive);
    return rt::Val(t);
}

}  // namespace korvane::services

// settings_file.h: the settings folder and file, ReadIniKey/WriteIniKey with the text form of
// each value type, and ParseDecimalSetting.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/profile/profile_file.h"

namespace korvane::services {

// The folder that holds Korvane.ini (no trailing "/"); start-up chooses it, the default is
// the per-user settings folder.
QString SettingsFolder();
void SetSettingsFolder(const QString& folder);
// SettingsFolder + "/Korvane.ini", built anew at every call.
QString SettingsFile();

// Twips per unit of the user's measurement system: 567 (centimetres) or 1440 (inches).
double MeasureUnitTwips();
void SetMeasureUnitTwips(double twips);

// The text form of values: strings as they are, whole numbers in decimal, Booleans "True"/
// "False", floating values in the general format with the regional decimal symbol
// (single-precision ones with seven significant digits).
QString IniText(const QString& value);
QString IniText(const char* value);
QString IniText(int32_t value);
QString IniText(int16_t value);
QString IniText(bool value);
QString IniText(double value);
QString IniText(float value);

// The stored text of the key, or the default turned into text.
template <class T>
QString ReadIniKey(const QString& section, const QString& key, const T& def);
QString ReadIniKeyText(const QString& section, const QString& key, const QString& defText);

// Stores the value as text, replacing an earlier value; failures are ignored.
template <class T>
void WriteIniKey(const QString& section, const QString& key, const T& value);
void WriteIniKeyText(const QString& section, const QString& key, const QString& text);

// Conversions of stored text to a setting's type; empty when the text does not convert
// (the setting then keeps its value).
std::optional<int32_t> IniToLong(const QString& text);
std::optional<int16_t> IniToInteger(const QString& text);
std::optional<bool> IniToBool(const QString& text);
std::optional<double> IniToDouble(const QString& text);

// The leading number of a settings value written with the regional decimal symbol or a
// point; 0 when it does not begin with a number.
double ParseDecimalSetting(const QString& text);

template <class T>
QString ReadIniKey(const QString& section, const QString& key, const T& def) {
    return ReadIniKeyText(section, key, IniText(def));
}

template <class T>
void WriteIniKey(const QString& section, const QString& key, const T& value) {
    WriteIniKeyText(section, key, IniText(value));
}

// Keys gathered for one rewrite of the settings file, made by Write. When that fails they go
// key by key, which writes what it can and reports the failure as WriteIniKey does.
class IniKeyBatch {
public:
    template <class T>
    void Add(const QString& section, const QString& key, const T& value) {
        entries_.push_back({section, key, IniText(value)});
    }
    void AddText(const QString& section, const QString& key, const QString& text) {
        entries_.push_back({section, key, text});
    }
    void Write();

private:
    std::vector<platform::profile::ProfileEntry> entries_;
};

}  // namespace korvane::services

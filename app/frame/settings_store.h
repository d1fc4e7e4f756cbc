// The registry form of AppSettings: the program's name list of section "Settings" (entry 0 the
// section name, then the 90 value names in their fixed order), the kind of each value and how it
// is converted, and the reading and writing of the whole section through a registry profile.
//
// Conversions: numbers as 32-bit values; bools 1 or 0 (read true only for 1); lengths as
// thousandths and intervals as hundredths, rounded to the nearest with halves away from zero, so
// that negative lengths come back as they were saved; coordinates, heights and tolerances as text
// ("%.10lf", "%.5lf", "%.3lf") that leaves the member unchanged when it is missing or does not
// parse. The four secrets are written protected (platform/registry/data_protection.h); a stored
// text that does not unprotect is taken as it stands (values written before protection).
#pragma once

#include "app/frame/app_settings.h"

#include <string>
#include <variant>
#include <vector>

namespace registry {
class Profile;
}

enum class SettingKind { Unused, Int, Bool, Text, Secret, Length, Interval, Coordinate, Height, Tolerance };

struct SettingEntry {
    const wchar_t* name;
    SettingKind kind;
    std::variant<std::monostate, int AppSettings::*, bool AppSettings::*, std::wstring AppSettings::*,
                 double AppSettings::*, float AppSettings::*>
        member;
    bool read;    // read by the load
    bool written; // written by the save
};

inline constexpr const wchar_t* kSettingsSection = L"Settings";

// The 91 entries: index 0 the section, then the value names 1 to 90.
const std::vector<SettingEntry>& SettingsNameList();

// Reads every readable value into `settings` (missing values take the defaults of a fresh
// AppSettings, as the member had them), then applies the load fixes: a stored LogMode above 1 reads
// as LogMode 0 with VertexMode 1; DistUnits outside 0 to 2 becomes 0; zero averaging times and
// logging intervals take their defaults.
void ReadSettings(const registry::Profile& profile, AppSettings& settings);

// Writes every writable value; false when any write failed.
bool WriteSettings(registry::Profile& profile, const AppSettings& settings);

// The stored numbers of lengths and intervals.
int LengthToStored(double metres);
int IntervalToStored(float seconds);

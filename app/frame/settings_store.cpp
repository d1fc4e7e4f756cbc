/*
 * Drives both the load and the save of the settings section from one table. Each entry pairs a
 * registry name with a member pointer and a kind; ReadSettings and WriteSettings walk the same
 * list and switch on the kind, so the two conversions of a kind must be changed together. A
 * setting of an existing kind needs just its line in the list, while a new kind needs a case in
 * both switches. The corrections at the end of ReadSettings depend on the whole list having been
 * read.
 */
#include "app/frame/settings_store.h"

#include "platform/registry/data_protection.h"
#include "platform/registry/profile.h"
#include "platform/text/format.h"
#include "platform/text/scan.h"

#include <cmath>
#include <cstdio>

namespace {

using S = AppSettings;
using K = SettingKind;

// Kind and member type must agree: Int takes an int, Text and Secret a wstring, Interval a float,
// Length and the kinds stored as decimal text a double. The compiler does not check this; on a
// mismatch the std::get in the switches throws std::bad_variant_access.
SettingEntry E(const wchar_t* name, SettingKind kind, auto member, bool read = true, bool written = true) {
    return SettingEntry{name, kind, member, read, written};
}
// Keeps a name's place in the list without a member behind it. Both flags are false, so the load
// and the save pass it by.
SettingEntry Unused(const wchar_t* name) {
    return SettingEntry{name, K::Unused, std::monostate{}, false, false};
}

// Plain truncation would lose a step to binary fractions: 0.7f is slightly below 0.7, so times 100
// it would be cut to 69 instead of 70. The result must fit an int, which limits lengths to about
// 2147483 m.
int RoundHalfAway(double value) {
    return static_cast<int>(std::lround(value));
}

const wchar_t* TextFormat(SettingKind kind) {
    switch (kind) {
    case K::Coordinate:
        return L"%.10lf";
    case K::Height:
        return L"%.5lf";
    // Tolerance is the kind that lands here. Another kind stored as text would also get three
    // decimals unless it has its own case.
    default:
        return L"%.3lf";
    }
}

} // namespace

// Whole millimetres are kept: 0.0634 m is stored as 63 and comes back as 0.063, and -0.0304 m is
// stored as -30.
int LengthToStored(double metres) {
    return RoundHalfAway(metres * 1000.0);
}

// Stored in hundredths of a second, so 0.05 s becomes 5 and 1 s becomes 100.
int IntervalToStored(float seconds) {
    return RoundHalfAway(static_cast<double>(seconds) * 100.0);
}

// The names are the registry value names themselves, so respelling one, NtripMountPoit included,
// would cut users off from the value already saved under it. The list is built at the first call
// and shared from then on. BarInitTime is read but not written, so a save leaves its stored value
// as it is.
const std::vector<SettingEntry>& SettingsNameList() {
    static const std::vector<SettingEntry> list = {
        Unused(kSettingsSection),
        E(L"SurveyType", K::Int, &S::SurveyType),
        E(L"SurveyMode", K::Int, &S::SurveyMode),
        E(L"AntennaHeight", K::Length, &S::AntennaHeight),
        E(L"AntennaSlant", K::Bool, &S::AntennaSlant),
        E(L"AntennaRadius", K::Length, &S::AntennaRadius),
        E(L"AntennaVerticalOffset", K::Length, &S::AntennaVerticalOffset),
        E(L"AntennaName", K::Text, &S::AntennaName),
        E(L"TimeOnPoint", K::Int, &S::TimeOnPoint),
        E(L"BarInitTime", K::Int, &S::BarInitTime, true, false),
        E(L"AveragingTime", K::Int, &S::AveragingTime),
        E(L"LogMode", K::Int, &S::LogMode),
        E(L"LogTimeInterval", K::Int, &S::LogTimeInterval),
        E(L"LogDistInterval", K::Int, &S::LogDistInterval),
        Unused(L"LogTrajectory"),
        E(L"VertexMode", K::Int, &S::VertexMode),
        E(L"VertexAveragingTime", K::Int, &S::VertexAveragingTime),
        E(L"LogWithOffset", K::Bool, &S::LogWithOffset),
        E(L"StoreFixedOnly", K::Bool, &S::StoreFixedOnly),
        E(L"DistUnits", K::Int, &S::DistUnits),
        E(L"AreaUnits", K::Int, &S::AreaUnits),
        E(L"AngleFormat", K::Int, &S::AngleFormat),
        Unused(L"Scale"), // the view's own value
        E(L"UseSBAS", K::Bool, &S::UseSBAS),
        E(L"RecRawData", K::Bool, &S::RecRawData),
        Unused(L"RecGpx"),
        E(L"RawDataStorage", K::Int, &S::RawDataStorage),
        E(L"BaseRawDataStorage", K::Int, &S::BaseRawDataStorage),
        E(L"UserStatus", K::Int, &S::UserStatus),
        E(L"PasswordLayerModification", K::Secret, &S::PasswordLayerModification),
        E(L"MaxPDOP", K::Int, &S::MaxPDOP),
        E(L"MapOrientation", K::Int, &S::MapOrientation),
        E(L"UseECompass", K::Bool, &S::UseECompass),
        E(L"TruPulseDevicePort", K::Text, &S::TruPulseDevicePort),
        E(L"MarkerLocatorDevicePort", K::Text, &S::MarkerLocatorDevicePort),
        E(L"MarkerLocatorDeviceBaudRateIndex", K::Int, &S::MarkerLocatorDeviceBaudRateIndex),
        E(L"RD8000LocatorDevicePort", K::Text, &S::RD8000LocatorDevicePort),
        E(L"RD8000LocatorDeviceBaudRateIndex", K::Int, &S::RD8000LocatorDeviceBaudRateIndex),
        E(L"VLocProLocatorDevicePort", K::Text, &S::VLocProLocatorDevicePort),
        E(L"VLocProLocatorDeviceBaudRateIndex", K::Int, &S::VLocProLocatorDeviceBaudRateIndex),
        E(L"ConfigType", K::Int, &S::ConfigType),
        E(L"IsExternalGps", K::Bool, &S::IsExternalGps),
        E(L"LastUsedExternalRoverComPort", K::Text, &S::LastUsedExternalRoverComPort),
        E(L"LastUsedExternalBaseComPort", K::Text, &S::LastUsedExternalBaseComPort),
        E(L"LastUsedBaseBluetoothAddress", K::Text, &S::LastUsedBaseBluetoothAddress),
        E(L"LastUsedRoverBluetoothAddress", K::Text, &S::LastUsedRoverBluetoothAddress),
        E(L"IsUsedRoverBluetoothAddress", K::Bool, &S::IsUsedRoverBluetoothAddress),
        E(L"IsUsedBaseBluetoothAddress", K::Bool, &S::IsUsedBaseBluetoothAddress),
        E(L"IsExternalGpsBase", K::Bool, &S::IsExternalGpsBase),
        E(L"BaseSiteId", K::Text, &S::BaseSiteId),
        E(L"BaseLat", K::Coordinate, &S::BaseLat),
        E(L"BaseLon", K::Coordinate, &S::BaseLon),
        E(L"BaseAlt", K::Height, &S::BaseAlt),
        E(L"BaseAntennaHeight", K::Length, &S::BaseAntennaHeight),
        E(L"BaseAntennaSlant", K::Bool, &S::BaseAntennaSlant),
        E(L"BaseAntennaRadius", K::Length, &S::BaseAntennaRadius),
        E(L"BaseAntennaVerticalOffset", K::Length, &S::BaseAntennaVerticalOffset),
        E(L"BaseAntennaName", K::Text, &S::BaseAntennaName),
        E(L"VirtualAntenna", K::Bool, &S::VirtualAntenna),
        E(L"BaseDataLink", K::Int, &S::BaseDataLink),
        E(L"NetworkProtocol", K::Int, &S::NetworkProtocol),
        E(L"GsmPinCode", K::Secret, &S::GsmPinCode),
        E(L"GprsAccessPoint", K::Text, &S::GprsAccessPoint),
        E(L"GprsUser", K::Text, &S::GprsUser),
        E(L"GprsPassword", K::Secret, &S::GprsPassword),
        E(L"NtripAddress", K::Text, &S::NtripAddress),
        E(L"NtripPort", K::Int, &S::NtripPort),
        E(L"NtripUser", K::Text, &S::NtripUser),
        E(L"NtripPassword", K::Secret, &S::NtripPassword),
        E(L"NtripMountPoit", K::Text, &S::NtripMountPoit),
        E(L"IpAddress", K::Text, &S::IpAddress),
        E(L"IpPort", K::Int, &S::IpPort),
        E(L"BaseFormat", K::Int, &S::BaseFormat),
        E(L"BaseStationId", K::Int, &S::BaseStationId),
        E(L"RawDataIntervalExtended", K::Interval, &S::RawDataIntervalExtended),
        E(L"BaseRawDataIntervalExtended", K::Interval, &S::BaseRawDataIntervalExtended),
        E(L"ConnectNtrip", K::Bool, &S::ConnectNtrip),
        E(L"ConnectIp", K::Bool, &S::ConnectIp),
        E(L"DialGsm", K::Bool, &S::DialGsm),
        E(L"ExternalPort", K::Text, &S::ExternalPort),
        Unused(L"ExtendedGpsStatus"),
        Unused(L"ShowAltitude"),
        E(L"StakeoutHRMS", K::Tolerance, &S::StakeoutHRMS),
        E(L"StakeoutVRMS", K::Tolerance, &S::StakeoutVRMS),
        E(L"StakeoutTolerance", K::Tolerance, &S::StakeoutTolerance),
        E(L"EnableVoiceGuidance", K::Bool, &S::EnableVoiceGuidance),
        E(L"UseLargeKeyboard", K::Bool, &S::UseLargeKeyboard),
        E(L"RTCMCoordTransform", K::Bool, &S::RTCMCoordTransform),
        E(L"ListBluetoothDevices", K::Text, &S::ListBluetoothDevices),
        E(L"ListBluetoothLongRangeDevices", K::Text, &S::ListBluetoothLongRangeDevices),
        E(L"LastUsedBluetoothLongRangeName", K::Text, &S::LastUsedBluetoothLongRangeName),
    };
    return list;
}

void ReadSettings(const registry::Profile& profile, AppSettings& settings) {
    // The numeric and bool kinds fall back to this fresh object and not to what the caller's
    // settings hold, so reading again into a used object resets those missing from the registry.
    const AppSettings defaults;
    for (const SettingEntry& e : SettingsNameList()) {
        if (!e.read)
            continue;
        switch (e.kind) {
        case K::Int: {
            auto m = std::get<int S::*>(e.member);
            settings.*m = profile.GetInt(kSettingsSection, e.name, defaults.*m);
            break;
        }
        case K::Bool: {
            auto m = std::get<bool S::*>(e.member);
            // The default goes in as 1 or 0 so that a missing value passes through the same
            // comparison; a stored 2 or -1 reads as false.
            settings.*m = profile.GetInt(kSettingsSection, e.name, defaults.*m ? 1 : 0) == 1;
            break;
        }
        case K::Text:
            settings.*std::get<std::wstring S::*>(e.member) = profile.GetString(kSettingsSection, e.name);
            break;
        case K::Secret: {
            // The entry name passed here is the one WriteSettings gives to ProtectText; keep the
            // two calls in step. A text taken as it stands is written protected at the next
            // successful save.
            std::wstring stored = profile.GetString(kSettingsSection, e.name);
            std::wstring plain;
            settings.*std::get<std::wstring S::*>(e.member) =
                registry::UnprotectText(stored, e.name, plain) ? plain : stored;
            break;
        }
        case K::Length: {
            auto m = std::get<double S::*>(e.member);
            // The default takes the same route as a stored number, so it too is rounded to a
            // millimetre: a default of 0.0634 would read as 0.063.
            settings.*m = profile.GetInt(kSettingsSection, e.name, LengthToStored(defaults.*m)) / 1000.0;
            break;
        }
        case K::Interval: {
            auto m = std::get<float S::*>(e.member);
            settings.*m =
                static_cast<float>(profile.GetInt(kSettingsSection, e.name, IntervalToStored(defaults.*m)) / 100.0);
            break;
        }
        case K::Coordinate:
        case K::Height:
        case K::Tolerance: {
            const std::wstring text = profile.GetString(kSettingsSection, e.name);
            double value = 0;
            // Unlike the integer kinds, these keep what the caller's object already held when the
            // text is missing, is not a number, or scans to infinity or NaN.
            if (!text.empty() && text::Scan(text.c_str(), L"%lf", &value) == 1 && std::isfinite(value))
                settings.*std::get<double S::*>(e.member) = value;
            break;
        }
        case K::Unused:
            break;
        }
    }
    // This has to wait until the loop is done: VertexMode comes after LogMode in the list, so a
    // value set while LogMode was being read would be overwritten. A stored 2 ends as LogMode 0
    // with VertexMode 1, whatever VertexMode was stored.
    if (settings.LogMode > 1) {
        settings.VertexMode = 1;
        settings.LogMode = 0;
    }
    // Both 3 and -1 become 0. Like the other corrections, this changes the object in memory; the
    // registry keeps the old number until the next save.
    if (settings.DistUnits < 0 || settings.DistUnits > 2)
        settings.DistUnits = 0;
    // Here and in the tests below an exact zero is replaced, and any other stored number is kept
    // as it is.
    if (settings.AveragingTime == 0)
        settings.AveragingTime = 10;
    if (settings.TimeOnPoint == 0)
        settings.TimeOnPoint = 5;
    if (settings.VertexAveragingTime == 0)
        settings.VertexAveragingTime = 10;
    if (settings.LogTimeInterval == 0)
        settings.LogTimeInterval = 5;
    if (settings.LogDistInterval == 0)
        settings.LogDistInterval = 5;
}

bool WriteSettings(registry::Profile& profile, const AppSettings& settings) {
    // The results are gathered with &=, which still evaluates its right side after a failure, so
    // one failed write does not keep the later values from being saved. Rewriting it as ok = ok &&
    // would skip them.
    bool ok = true;
    for (const SettingEntry& e : SettingsNameList()) {
        // An entry that is skipped keeps whatever the registry holds for it; nothing is deleted.
        if (!e.written)
            continue;
        switch (e.kind) {
        case K::Int:
            ok &= profile.WriteInt(kSettingsSection, e.name, settings.*std::get<int S::*>(e.member));
            break;
        case K::Bool:
            ok &= profile.WriteInt(kSettingsSection, e.name, settings.*std::get<bool S::*>(e.member) ? 1 : 0);
            break;
        case K::Text:
            ok &= profile.WriteString(kSettingsSection, e.name, settings.*std::get<std::wstring S::*>(e.member));
            break;
        case K::Secret: {
            // Never in the clear: without a key the secret is not stored at all.
            std::wstring sealed;
            if (registry::ProtectText(settings.*std::get<std::wstring S::*>(e.member), e.name, sealed)) {
                ok &= profile.WriteString(kSettingsSection, e.name, sealed);
            } else {
                std::fprintf(stderr, "settings: %ls not saved: no data protection key\n", e.name);
                // Without this, an earlier text of the secret would stay in the registry and be
                // read back at the next load as if it were current. The save still goes on with
                // the remaining entries and reports false at the end.
                profile.DeleteEntry(kSettingsSection, e.name);
                ok = false;
            }
            break;
        }
        case K::Length:
            ok &= profile.WriteInt(kSettingsSection, e.name, LengthToStored(settings.*std::get<double S::*>(e.member)));
            break;
        case K::Interval:
            ok &=
                profile.WriteInt(kSettingsSection, e.name, IntervalToStored(settings.*std::get<float S::*>(e.member)));
            break;
        case K::Coordinate:
        case K::Height:
        case K::Tolerance: {
            // The text is rounded to the decimals of its kind, so a tolerance of 0.06 is written
            // as 0.060 and 0.12345 comes back as 0.123.
            ok &= profile.WriteString(kSettingsSection, e.name,
                                      text::Format(TextFormat(e.kind), settings.*std::get<double S::*>(e.member)));
            break;
        }
        // Needs no action, since these entries have written set to false and are skipped above.
        case K::Unused:
            break;
        }
    }
    return ok;
}

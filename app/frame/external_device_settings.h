// The settings of the four serial field devices, one row a kind in the order start-up opens them:
// the device's name on the external devices page, its port setting ("COM5", empty when not used)
// and its baud index setting (none for the rangefinder, always read at 4800 baud).
#pragma once

#include "app/config/external_devices.h"
#include "app/frame/app_settings.h"

#include <array>
#include <string>

struct ExternalDeviceSetting {
    const wchar_t* name;
    std::wstring* port;
    int* baudIndex; // null: index 0
};

inline std::array<ExternalDeviceSetting, 4> ExternalDeviceSettings(AppSettings& settings) {
    return {{
        {external_devices::kRangefinder, &settings.TruPulseDevicePort, nullptr},
        {external_devices::kMarkerLocator, &settings.MarkerLocatorDevicePort,
         &settings.MarkerLocatorDeviceBaudRateIndex},
        {external_devices::kRD8000, &settings.RD8000LocatorDevicePort, &settings.RD8000LocatorDeviceBaudRateIndex},
        {external_devices::kVLocPro, &settings.VLocProLocatorDevicePort, &settings.VLocProLocatorDeviceBaudRateIndex},
    }};
}

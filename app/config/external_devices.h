// The serial field devices as the external devices page connects them: their display names, the
// document's drivers behind them, and the RD8000's incoming Bluetooth serial port in the registry.
#pragma once

#include <string>

class MarkerLocator;
class CLocatorRD8000;
class CLocatorVLocPro;
class TruPulse;

namespace external_devices {

// The names the page lists and compares (exactly, case and all).
inline constexpr const wchar_t* kRangefinder = L"LTI Rangefinder";
inline constexpr const wchar_t* kMarkerLocator = L"3M Dynatel Locator";
inline constexpr const wchar_t* kRD8000 = L"Radiodetection RD8000";
inline constexpr const wchar_t* kVLocPro = L"Vivax vLocPro";
inline constexpr const wchar_t* kNone = L"None";

// The incoming serial port key of the handheld's Bluetooth stack, under HKEY_LOCAL_MACHINE.
inline constexpr const wchar_t* kIncomingPortKey = L"Software\\Microsoft\\Bluetooth\\Serial\\Ports\\Incoming";

// The document's drivers (not owned); a kind whose driver is missing cannot be connected.
struct Drivers {
    MarkerLocator* marker = nullptr;
    CLocatorRD8000* rd8000 = nullptr;
    CLocatorVLocPro* vlocPro = nullptr;
    TruPulse* rangefinder = nullptr;
};

// Closes the kind's driver and opens it on `port` ("COM5", without the colon); the rangefinder always
// at 4800 baud (index 0). False for a name that is no kind or has no driver, and when Open fails.
bool OpenDriver(const Drivers& drivers, const std::wstring& name, const std::wstring& port, int baudIndex);
// Closes the kind's driver; nothing for another name.
void CloseDriver(const Drivers& drivers, const std::wstring& name);

// Writes the incoming Bluetooth serial port key anew for `port`: an existing key is deleted first (when
// it cannot be, nothing is written), then the key and its six values (Port, RemoteDCB 0, KeepDCD 0,
// Encryption 1, Authentication 1, Server 1) are written. Every write is checked: when one fails the
// partly written key is deleted again. True when the whole key was written.
bool WriteIncomingBluetoothPort(const std::wstring& port);

} // namespace external_devices

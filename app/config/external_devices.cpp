/*
 * Maps a device name to its driver to open or close it, and writes the registry key of the
 * incoming Bluetooth port. The drivers belong to the caller, and the functions keep no state
 * between calls; success or failure is told by the returned bool.
 */
#include "app/config/external_devices.h"

#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"
#include "platform/registry/registry.h"

namespace external_devices {

namespace {

// Closes the driver before opening it, so a device already connected can be opened again or moved
// to another port. The colon is added here: "COM5" is opened as "COM5:". A null driver gives
// false.
template <class Driver> bool Reopen(Driver* driver, const std::wstring& port, int baudIndex) {
    if (driver == nullptr)
        return false;
    driver->Close();
    return driver->Open(port + L":", baudIndex);
}

// The parent of kIncomingPortKey, which is this path followed by kIncoming. Deletion needs the
// parent's handle and the child's name, so the three constants must stay in step.
constexpr const wchar_t* kPortsKey = L"Software\\Microsoft\\Bluetooth\\Serial\\Ports";
constexpr const wchar_t* kIncoming = L"Incoming";

} // namespace

bool OpenDriver(const Drivers& drivers, const std::wstring& name, const std::wstring& port, int baudIndex) {
    if (name == kRangefinder)
        return Reopen(drivers.rangefinder, port, 0);
    if (name == kMarkerLocator)
        return Reopen(drivers.marker, port, baudIndex);
    if (name == kRD8000)
        return Reopen(drivers.rd8000, port, baudIndex);
    if (name == kVLocPro)
        return Reopen(drivers.vlocPro, port, baudIndex);
    return false;
}

void CloseDriver(const Drivers& drivers, const std::wstring& name) {
    if (name == kRangefinder && drivers.rangefinder)
        drivers.rangefinder->Close();
    else if (name == kMarkerLocator && drivers.marker)
        drivers.marker->Close();
    else if (name == kRD8000 && drivers.rd8000)
        drivers.rd8000->Close();
    else if (name == kVLocPro && drivers.vlocPro)
        drivers.vlocPro->Close();
}

bool WriteIncomingBluetoothPort(const std::wstring& port) {
    using registry::kLocalMachine;
    registry::ScopedKey existing;
    // A key that cannot be opened is taken as absent, and the code goes straight on to create it.
    if (registry::OpenKey(kLocalMachine, kIncomingPortKey, existing.Out()) == registry::kSuccess) {
        // This handle was needed only to find out whether the key exists; it is released before
        // the key is deleted.
        existing.Reset();
        registry::ScopedKey ports;
        if (registry::OpenKey(kLocalMachine, kPortsKey, ports.Out()) != registry::kSuccess ||
            registry::DeleteKey(ports.Get(), kIncoming) != registry::kSuccess)
            return false;
    }
    registry::ScopedKey key;
    if (registry::CreateKey(kLocalMachine, kIncomingPortKey, key.Out()) != registry::kSuccess)
        return false;
    const struct {
        const wchar_t* name;
        registry::Value value;
    } values[] = {
        {L"Port", registry::Value::String(port)},       {L"RemoteDCB", registry::Value::Dword(0)},
        {L"KeepDCD", registry::Value::Dword(0)},        {L"Encryption", registry::Value::Dword(1)},
        {L"Authentication", registry::Value::Dword(1)}, {L"Server", registry::Value::Dword(1)},
    };
    for (const auto& v : values)
        if (registry::SetValue(key.Get(), v.name, v.value) != registry::kSuccess) {
            // A key with some of its values would pass for a configured port: take it back.
            key.Reset();
            registry::DeleteKey(kLocalMachine, kIncomingPortKey);
            return false;
        }
    return true;
}

} // namespace external_devices

// The program's BlueZ pairing agent: an org.bluez.Agent1 object on D-Bus that answers BlueZ's
// RequestPinCode from the PINs kept in this process (StorePin), for the pairings this program starts.
//
// It registers with BlueZ's agent manager only when bluetoothd runs, and never asks to be the
// default agent, so the desktop's own agent keeps answering every other pairing. Every request
// other than a PIN for a device with a stored PIN is rejected. PINs reach no log and no error text.
#pragma once

#include "platform/bluetooth/bluetooth.h"

#include <memory>
#include <string>
#include <string_view>

namespace bluetooth {

// The address of a BlueZ device object path, "/org/bluez/hci0/dev_00_11_22_33_44_55" giving
// 0x001122334455: the last element must be "dev_" and six pairs of hexadecimal digits joined by
// "_". False for any other text.
bool AddressFromDevicePath(std::string_view path, Address& address);

class PairingAgent {
public:
    // The agent's object path and the input it offers BlueZ (it can type a PIN, it shows nothing).
    static constexpr const char* kObjectPath = "/org/veltra/PairingAgent";
    static constexpr const char* kCapability = "KeyboardOnly";

    PairingAgent();
    ~PairingAgent();
    PairingAgent(const PairingAgent&) = delete;
    PairingAgent& operator=(const PairingAgent&) = delete;

    // Connects to the bus at `busAddress` (the system bus when empty) and, when `service` has an
    // owner there, exports the agent, registers it with the service's org.bluez.AgentManager1 at
    // "/org/bluez" and answers requests on a thread of its own. False with `error` when the bus
    // cannot be reached, bluetoothd does not run or the registration is refused.
    bool Start(const std::string& busAddress, std::string& error, const std::string& service = "org.bluez");
    // Unregisters (when registered) and leaves the bus.
    void Stop();
    bool IsRegistered() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The program's own agent on the system bus, started on the first call and again after a call that
// found bluetoothd absent; true when it is registered.
bool EnsurePairingAgent(std::string& error);

} // namespace bluetooth

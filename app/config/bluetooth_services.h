// The program's Bluetooth device string and the handheld's radio.
//
// A device is named everywhere by its device string "%ls (%04X%08X):%d": the name, a blank, the
// 48-bit address in twelve upper-case hexadecimal digits inside parentheses, ":" and the RFCOMM
// channel.
#pragma once

#include "platform/bluetooth/bluetooth.h"

#include <cstdint>
#include <string>
#include <vector>

// 0-9 for "0".."9", 10-15 for upper-case "A".."F", -1 for anything else (lower case included).
int HexDigitValue(wchar_t c);

// Reads the address and the channel of a device string. The digits are accumulated into
// `address`, so the caller sets it to 0 first. The address is taken after the last "(" up to the
// ")" that follows it, upper-cased (lower-case digits pass); the channel is the number after the
// last "):". False on any malformed part.
bool ParseBluetoothDeviceString(const std::wstring& device, uint64_t& address, int& channel);

// The device string of a name, an address and a channel.
std::wstring FormatBluetoothDeviceString(const std::wstring& name, uint64_t address, int channel);

// Under BluetoothNameLock: true when the radio is on, or was off and could be made connectable.
// A mode that cannot be read counts as off.
bool EnsureBluetoothRadioOn();
// Under BluetoothNameLock: true when the mode reads and is not off.
bool IsBluetoothRadioOn();

// The radio calls behind the two functions above; tests put a fake radio here. Null restores the
// system's radio.
struct BluetoothRadio {
    bool (*getMode)(bluetooth::RadioMode& mode, std::string& error);
    bool (*setMode)(bluetooth::RadioMode mode, std::string& error);
};
void SetBluetoothRadio(const BluetoothRadio* radio);

// How a scan for devices ended, so that the user can be told why it found nothing.
enum class BluetoothScanOutcome {
    Found,          // one device or more
    NothingInRange, // the inquiry ran and no device answered
    NoAdapter,      // no Bluetooth adapter (or no Bluetooth in the kernel)
    RadioOff,       // the adapter is off and cannot be switched on
    Failed,         // the inquiry itself could not run
};

// The devices in reach, by an inquiry of about 10 s under BluetoothNameLock, as device strings with
// channel 1 in the order found. False, with the list as it was and the reason in `error` when
// asked for, when the radio cannot be switched on or the inquiry cannot run; `outcome`, when asked
// for, tells which.
bool FindBluetoothDevices(std::vector<std::wstring>& devices, std::string* error = nullptr,
                          BluetoothScanOutcome* outcome = nullptr);

// Keeps the PIN (in the system's 8-bit code page) for the pairing of the device, and has the
// program's pairing agent registered with BlueZ where bluetoothd runs. An empty PIN succeeds and
// does nothing; a device string that does not parse or a PIN over 16 bytes fails.
bool SetBluetoothPin(const std::wstring& device, const std::wstring& pin);
// Forgets the device's PIN (and the system's link key, so that it pairs again); true whenever the
// device string parses, whether anything was kept or not.
bool RevokeBluetoothPin(const std::wstring& device);

// Starts the desktop's Bluetooth settings: the program VELTRA_BLUETOOTH_SETTINGS names, by default
// "blueman-manager" (looked up on PATH). True when it started.
bool OpenBluetoothSettingsApplet();

// The inquiry behind FindBluetoothDevices; tests put a fake here. Null restores the system's.
using BluetoothInquiry = bool (*)(std::vector<bluetooth::FoundDevice>& devices, int seconds, std::string& error);
void SetBluetoothInquiry(BluetoothInquiry inquiry);

// The program's Bluetooth device string and the handheld's radio.
//
// A device is named everywhere by its device string "%ls (%04X%08X):%d": the name, a blank, the
// 48-bit address in twelve upper-case hexadecimal digits inside parentheses, ":" and the RFCOMM
// channel.
#pragma once

#include "platform/bluetooth/bluetooth.h"

#include <cstdint>
#include <string>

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

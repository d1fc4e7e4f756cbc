#include "app/config/bluetooth_services.h"

#include "app/config/bluetooth_name_lock.h"

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace {

const BluetoothRadio kSystemRadio = {bluetooth::GetRadioMode, bluetooth::SetRadioMode};
std::atomic<const BluetoothRadio*> radio{&kSystemRadio};

} // namespace

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

bool ParseBluetoothDeviceString(const std::wstring& device, uint64_t& address, int& channel) {
    // The address is the last parenthesis of the string and the channel follows it, so a name that
    // holds "(" or ")" itself neither fails nor gives the digits of another part of the name.
    const std::size_t open = device.rfind(L'(');
    if (open == std::wstring::npos)
        return false;
    const std::size_t close = device.find(L')', open);
    if (close == std::wstring::npos)
        return false;
    std::wstring text = device.substr(open, close - open);
    if (text.empty())
        return false;
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    for (std::size_t i = 1; i <= 12; ++i) {
        const int digit = i < text.size() ? HexDigitValue(text[i]) : -1;
        if (digit < 0)
            return false;
        address = (address << 4) + static_cast<uint64_t>(digit);
    }
    if (text.size() > 13 && text[13] != L')')
        return false;
    const std::size_t tail = device.rfind(L"):");
    if (tail == std::wstring::npos || tail < open)
        return false;
    channel = static_cast<int>(std::wcstol(device.c_str() + tail + 2, nullptr, 10));
    return true;
}

std::wstring FormatBluetoothDeviceString(const std::wstring& name, uint64_t address, int channel) {
    wchar_t tail[40];
    std::swprintf(tail, sizeof tail / sizeof tail[0], L" (%04X%08X):%d", static_cast<unsigned>(address >> 32 & 0xFFFF),
                  static_cast<unsigned>(address & 0xFFFFFFFF), channel);
    return name + tail;
}

bool EnsureBluetoothRadioOn() {
    CriticalSection::Lock lock(BluetoothNameLock);
    const BluetoothRadio* r = radio.load();
    std::string error;
    bluetooth::RadioMode mode = bluetooth::RadioMode::Off;
    if (!r->getMode(mode, error))
        mode = bluetooth::RadioMode::Off;
    if (mode != bluetooth::RadioMode::Off)
        return true;
    return r->setMode(bluetooth::RadioMode::Connectable, error);
}

bool IsBluetoothRadioOn() {
    CriticalSection::Lock lock(BluetoothNameLock);
    std::string error;
    bluetooth::RadioMode mode = bluetooth::RadioMode::Off;
    return radio.load()->getMode(mode, error) && mode != bluetooth::RadioMode::Off;
}

void SetBluetoothRadio(const BluetoothRadio* r) {
    radio = r ? r : &kSystemRadio;
}

#include "app/config/bluetooth_services.h"

#include "app/config/bluetooth_name_lock.h"
#include "platform/bluetooth/pairing_agent.h"
#include "platform/shell/process.h"
#include "platform/text/code_page.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace {

const BluetoothRadio kSystemRadio = {bluetooth::GetRadioMode, bluetooth::SetRadioMode};
std::atomic<const BluetoothRadio*> radio{&kSystemRadio};
std::atomic<BluetoothInquiry> inquiry{bluetooth::Inquire};

// The seconds an inquiry listens, as the handheld's lookup did.
constexpr int kInquirySeconds = 10;

// True when the radio is on or could be switched on; otherwise `outcome` says whether there is an
// adapter at all (a mode that cannot be read) or one that stays off.
bool SwitchRadioOn(std::string& error, BluetoothScanOutcome& outcome) {
    CriticalSection::Lock lock(BluetoothNameLock);
    const BluetoothRadio* r = radio.load();
    bluetooth::RadioMode mode = bluetooth::RadioMode::Off;
    const bool modeRead = r->getMode(mode, error);
    if (!modeRead)
        mode = bluetooth::RadioMode::Off;
    if (mode != bluetooth::RadioMode::Off)
        return true;
    std::string readError;
    readError.swap(error);
    if (r->setMode(bluetooth::RadioMode::Connectable, error))
        return true;
    outcome = modeRead ? BluetoothScanOutcome::RadioOff : BluetoothScanOutcome::NoAdapter;
    if (!modeRead && !readError.empty())
        error = readError;
    return false;
}

bool SwitchRadioOn(std::string& error) {
    BluetoothScanOutcome ignored;
    return SwitchRadioOn(error, ignored);
}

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
    std::string error;
    return SwitchRadioOn(error);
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

bool FindBluetoothDevices(std::vector<std::wstring>& devices, std::string* error, BluetoothScanOutcome* outcome) {
    CriticalSection::Lock lock(BluetoothNameLock);
    std::string reason;
    std::vector<bluetooth::FoundDevice> found;
    BluetoothScanOutcome ended = BluetoothScanOutcome::Failed;
    if (!SwitchRadioOn(reason, ended)) {
        if (error)
            *error = reason.empty() ? "Bluetooth radio cannot be switched on" : reason;
        if (outcome)
            *outcome = ended;
        return false;
    }
    if (!inquiry.load()(found, kInquirySeconds, reason)) {
        if (error)
            *error = reason.empty() ? "Bluetooth inquiry failed" : reason;
        if (outcome)
            *outcome = BluetoothScanOutcome::Failed;
        return false;
    }
    devices.clear();
    for (const bluetooth::FoundDevice& d : found)
        devices.push_back(FormatBluetoothDeviceString(d.name, d.address, 1));
    if (outcome)
        *outcome = devices.empty() ? BluetoothScanOutcome::NothingInRange : BluetoothScanOutcome::Found;
    return true;
}

bool SetBluetoothPin(const std::wstring& device, const std::wstring& pin) {
    if (pin.empty())
        return true;
    uint64_t address = 0;
    int channel = 0;
    if (!ParseBluetoothDeviceString(device, address, channel))
        return false;
    if (!bluetooth::StorePin(address, text::WideToAnsi(pin)))
        return false;
    // BlueZ asks a registered agent for the PIN when the pairing starts; where bluetoothd does not
    // run yet, the next PIN tries again, and the PIN is kept meanwhile.
    std::string ignored;
    bluetooth::EnsurePairingAgent(ignored);
    return true;
}

bool RevokeBluetoothPin(const std::wstring& device) {
    uint64_t address = 0;
    int channel = 0;
    if (!ParseBluetoothDeviceString(device, address, channel))
        return false;
    bluetooth::RevokePin(address); // nothing kept is as good as revoked
    return true;
}

bool OpenBluetoothSettingsApplet() {
    const char* named = std::getenv("VELTRA_BLUETOOTH_SETTINGS");
    std::string program;
    if (!shell::FindProgram(named && *named ? named : "blueman-manager", program))
        return false;
    return shell::LaunchProcess(program, {});
}

void SetBluetoothInquiry(BluetoothInquiry i) {
    inquiry = i ? i : bluetooth::Inquire;
}

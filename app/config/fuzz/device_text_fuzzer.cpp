// The Bluetooth device string and the long-range device list on any text. A parsed string gives a
// 48-bit address that its formatted form parses back to, with the same channel; the list split gives
// non-empty entries without ";" whose joined text begins the input and splits back to them.
#include "app/config/bluetooth_services.h"
#include "app/config/links/long_range_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8)); // UTF-16 code units, as the device had

    uint64_t address = 0;
    int channel = 0;
    if (ParseBluetoothDeviceString(text, address, channel)) {
        if (address >> 48 != 0)
            std::abort();
        uint64_t again = 0;
        int againChannel = 0;
        if (!ParseBluetoothDeviceString(FormatBluetoothDeviceString(L"name", address, channel), again, againChannel) ||
            again != address || againChannel != channel)
            std::abort();
    }

    const std::vector<std::wstring> entries = SplitLongRangeList(text);
    for (const std::wstring& entry : entries)
        if (entry.empty() || entry.find(L';') != std::wstring::npos)
            std::abort();
    const std::wstring joined = JoinLongRangeList(entries);
    if (text.compare(0, joined.size(), joined) != 0 || SplitLongRangeList(joined) != entries)
        std::abort();
    return 0;
}

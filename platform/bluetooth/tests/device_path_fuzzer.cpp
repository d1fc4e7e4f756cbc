// BlueZ's device object path on any text. A path that parses gives a 48-bit address, and the path
// BlueZ would build for that address parses back to it.
#include "platform/bluetooth/pairing_agent.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    bluetooth::Address address = 0;
    if (!bluetooth::AddressFromDevicePath(path, address))
        return 0;
    if (address >> 48 != 0)
        std::abort();
    std::string rebuilt = "/org/bluez/hci0/dev_" + bluetooth::AddressText(address);
    for (char& c : rebuilt)
        if (c == ':')
            c = '_';
    bluetooth::Address again = 0;
    if (!bluetooth::AddressFromDevicePath(rebuilt, again) || again != address)
        std::abort();
    return 0;
}

// The framing and parsing of RD8000 sentences on arbitrary bytes.
#include "app/devices/rd8000_protocol.h"
#include "device_protocol_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device_fuzz::Feed<Rd8000Protocol>(data, size,
                                      [](const LocatorData& record) { device_fuzz::CheckLocatorRecord(record, 50); });
    return 0;
}

// The framing and parsing of vLocPro log lines on arbitrary bytes.
#include "app/devices/vlocpro_protocol.h"
#include "device_protocol_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device_fuzz::Feed<VLocProProtocol>(data, size,
                                       [](const LocatorData& record) { device_fuzz::CheckLocatorRecord(record, 50); });
    return 0;
}

// The framing and parsing of marker locator blocks on arbitrary bytes.
#include "app/devices/marker_protocol.h"
#include "device_protocol_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device_fuzz::Feed<MarkerLocatorProtocol>(data, size, [](const LocatorData& record) {
        device_fuzz::CheckLocatorRecord(record, MarkerLocatorProtocol::kMaxLines);
    });
    return 0;
}

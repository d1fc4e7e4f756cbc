// The stream drivers' reply decoder on arbitrary bytes: the first four bytes give the caller's
// output capacity, the rest is what arrived. A complete frame never exceeds the capacity or the bytes
// that arrived, and encodes back to exactly the bytes it was decoded from.
#include "platform/devices/stream_frames.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    uint32_t capacity = 0;
    std::memcpy(&capacity, data, 4);
    capacity %= 2 * devices::kMaxFramePayload;
    std::vector<uint8_t> bytes(data + 4, data + size);
    devices::StreamReply reply;
    size_t consumed = 0;
    const devices::FrameStatus status = devices::DecodeReply(bytes.data(), bytes.size(), capacity, reply, consumed);
    if (status != devices::FrameStatus::Complete)
        return 0;
    fuzz_support::Check(consumed <= bytes.size());
    fuzz_support::Check(reply.output.size() <= capacity);
    const std::vector<uint8_t> again = devices::EncodeReply(reply);
    fuzz_support::Check(again.size() == consumed && std::memcmp(again.data(), bytes.data(), consumed) == 0);
    // The requests the simulator decodes go through the same framing.
    devices::StreamRequest request;
    size_t used = 0;
    if (devices::DecodeRequest(bytes.data(), bytes.size(), request, used) == devices::FrameStatus::Complete) {
        const std::vector<uint8_t> encoded = devices::EncodeRequest(request);
        fuzz_support::Check(encoded.size() == used && std::memcmp(encoded.data(), bytes.data(), used) == 0);
    }
    return 0;
}

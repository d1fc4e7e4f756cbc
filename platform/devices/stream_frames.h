// Frames of the device stream drivers ("GSR1:", "ECM1:"...) on Linux. A driver is a FIFO pair in the
// device root's Devices folder: Devices/<NAME> carries requests to the device and Devices/<NAME>.reply
// its answers. All fields are little-endian:
//   request  u32 code, u32 input length, input bytes, u32 output capacity
//   reply    i32 result (the I/O control's BOOL), u32 output length, output bytes
// A reply longer than the caller's output buffer is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace devices {

// Input and output lengths above this are not frames of these drivers.
inline constexpr uint32_t kMaxFramePayload = 4096;

struct StreamRequest {
    uint32_t code = 0;
    std::vector<uint8_t> input;
    uint32_t outputCapacity = 0;
};

struct StreamReply {
    int32_t result = 0;
    std::vector<uint8_t> output;
};

enum class FrameStatus { Complete, Incomplete, Invalid };

std::vector<uint8_t> EncodeRequest(const StreamRequest& request);
std::vector<uint8_t> EncodeReply(const StreamReply& reply);

// Decodes the frame at the start of data; `consumed` is its length when Complete. Invalid: a length
// beyond kMaxFramePayload (or, for a reply, beyond outputCapacity).
FrameStatus DecodeRequest(const uint8_t* data, size_t size, StreamRequest& request, size_t& consumed);
FrameStatus DecodeReply(const uint8_t* data, size_t size, uint32_t outputCapacity, StreamReply& reply,
                        size_t& consumed);

} // namespace devices

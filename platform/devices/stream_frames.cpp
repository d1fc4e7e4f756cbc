/*
 * Converts requests and replies to and from their byte frames. The encoders append fields in wire
 * order, and the decoders read a frame from the start of a buffer that may still be filling.
 * Incomplete asks the caller to come back with more bytes, while Invalid means that more bytes
 * would not help. No state is kept between calls, so the caller holds the buffer and passes it
 * from its beginning each time.
 */
#include "platform/devices/stream_frames.h"

namespace devices {

namespace {

// Lowest byte first whatever the host's order: 0x1234 becomes 34 12 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
    // Each byte is widened to unsigned before the shift, because a promoted int could overflow
    // when moved up by 24 bits.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

std::vector<uint8_t> EncodeRequest(const StreamRequest& request) {
    std::vector<uint8_t> out;
    PutU32(out, request.code);
    // The payload limit is not checked when encoding; DeviceIoControl tests the input length
    // before it gets here.
    PutU32(out, static_cast<uint32_t>(request.input.size()));
    out.insert(out.end(), request.input.begin(), request.input.end());
    PutU32(out, request.outputCapacity);
    return out;
}

std::vector<uint8_t> EncodeReply(const StreamReply& reply) {
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(reply.result));
    PutU32(out, static_cast<uint32_t>(reply.output.size()));
    out.insert(out.end(), reply.output.begin(), reply.output.end());
    return out;
}

FrameStatus DecodeRequest(const uint8_t* data, size_t size, StreamRequest& request, size_t& consumed) {
    if (size < 8)
        return FrameStatus::Incomplete;
    const uint32_t length = GetU32(data + 4);
    // Tested before waiting for the payload, so an impossible length is refused as soon as the
    // first 8 bytes are there.
    if (length > kMaxFramePayload)
        return FrameStatus::Invalid;
    // Three 4-byte fields surround the input: with 3 input bytes the frame is 15 long.
    if (size < 12 + static_cast<size_t>(length))
        return FrameStatus::Incomplete;
    request.code = GetU32(data);
    request.input.assign(data + 8, data + 8 + length);
    request.outputCapacity = GetU32(data + 8 + length);
    // The capacity lies behind the input, so it can be judged only once the whole frame is
    // present. On this refusal request has already been overwritten, while consumed has not.
    if (request.outputCapacity > kMaxFramePayload)
        return FrameStatus::Invalid;
    consumed = 12 + length;
    return FrameStatus::Complete;
}

FrameStatus DecodeReply(const uint8_t* data, size_t size, uint32_t outputCapacity, StreamReply& reply,
                        size_t& consumed) {
    if (size < 8)
        return FrameStatus::Incomplete;
    const uint32_t length = GetU32(data + 4);
    // With a capacity of 16, a length of 20 is refused from the header alone. Here reply and
    // consumed change only when the frame is Complete.
    if (length > kMaxFramePayload || length > outputCapacity)
        return FrameStatus::Invalid;
    if (size < 8 + static_cast<size_t>(length))
        return FrameStatus::Incomplete;
    reply.result = static_cast<int32_t>(GetU32(data));
    reply.output.assign(data + 8, data + 8 + length);
    consumed = 8 + length;
    return FrameStatus::Complete;
}

} // namespace devices

/*
 * Walks the chunks of a WAV to find its format and the place of its samples, and builds the header
 * of a plain file. The format chunk must come before the data chunk, because the frame size it
 * gives is needed to cut the data to whole frames. The walk ends at the first data chunk. The
 * format is gathered in a local and handed over only on success, so a refusal leaves the caller's
 * result blank.
 */
#include "platform/sound/wav_reader.h"

namespace sound {

namespace {

// The caller must have made sure that four bytes lie at `at`. Going through unsigned char keeps a
// byte of 0x80 or more from being sign-extended over the higher ones.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t Le16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

void PutLe32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutLe16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

constexpr std::uint16_t kPcm = 1;

// The "fmt " chunk: format tag, channels, rate, bytes per second, block align, bits.
bool ReadFmt(std::string_view body, WavFormat& format) {
    // A longer body, such as one of 18 bytes, is accepted and its extra bytes are not read.
    if (body.size() < 16 || Le16(body, 0) != kPcm)
        return false;
    const std::uint16_t channels = Le16(body, 2);
    const std::uint32_t rate = Le32(body, 4);
    const std::uint16_t align = Le16(body, 12);
    const std::uint16_t bits = Le16(body, 14);
    // Stereo 16-bit must have an align of 2 * 2 = 4. Past this check the frame size is 1 to 4
    // bytes, so the modulo in ReadWavHeader cannot divide by zero.
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate == 0 || rate > 384000 ||
        align != channels * (bits / 8))
        return false;
    format.channels = channels;
    format.sampleRate = rate;
    format.bitsPerSample = bits;
    return true;
}

} // namespace

bool ReadWavHeader(std::string_view file, WavFormat& result) {
    result = WavFormat{};
    WavFormat format;
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE")
        return false;
    bool haveFmt = false;
    std::size_t at = 12;
    // `at` stays within the file, so the unsigned subtraction does not wrap. Fewer than 8 bytes
    // cannot hold an id and a size.
    while (file.size() - at >= 8) {
        const std::string_view id = file.substr(at, 4);
        const std::uint64_t size = Le32(file, at + 4);
        const std::size_t body = at + 8;
        const std::size_t available = file.size() - body;
        if (id == "data") {
            if (!haveFmt)
                return false;
            // With 1000 bytes claimed, 7 present and frames of 4 bytes, `length` is 7 and
            // `dataLength` becomes 4.
            const std::size_t length = size < available ? static_cast<std::size_t>(size) : available;
            format.dataOffset = body;
            format.dataLength = length - length % format.FrameBytes();
            result = format;
            return true;
        }
        // Only a data chunk may claim more than is there; for others the body or the next chunk
        // could not be found.
        if (size > available)
            return false;
        if (id == "fmt ") {
            if (!ReadFmt(file.substr(body, static_cast<std::size_t>(size)), format))
                return false;
            haveFmt = true;
        }
        // Chunks are padded to an even length; the pad byte may be missing at the very end.
        const std::uint64_t next = body + size + (size & 1);
        // An odd-sized chunk that ends exactly with the file puts `next` one past the end. The
        // walk then stops, and the file is refused for want of a data chunk.
        if (next > file.size())
            break;
        at = static_cast<std::size_t>(next);
    }
    return false;
}

std::string PlainWavHeader(const WavFormat& format, std::uint32_t dataLength) {
    std::string out;
    out.reserve(44);
    out += "RIFF";
    // 36 is the 44-byte header without the 8 bytes of the RIFF id and its size field.
    PutLe32(out, 36 + dataLength);
    out += "WAVEfmt ";
    PutLe32(out, 16);
    PutLe16(out, kPcm);
    PutLe16(out, format.channels);
    PutLe32(out, format.sampleRate);
    PutLe32(out, static_cast<std::uint32_t>(format.sampleRate * format.FrameBytes()));
    PutLe16(out, static_cast<std::uint16_t>(format.FrameBytes()));
    PutLe16(out, format.bitsPerSample);
    out += "data";
    PutLe32(out, dataLength);
    return out;
}

} // namespace sound

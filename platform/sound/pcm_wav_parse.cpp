#include "platform/sound/pcm_wav_parse.h"

#include <cstring>

namespace sound {

namespace {

std::uint32_t Le16(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}

} // namespace

bool ParsePcmWav(const std::uint8_t* bytes, std::size_t size, PcmWav& wav) {
    if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    int rate = 0, channels = 0;
    std::size_t at = 12;
    while (size - at >= 8) {
        const std::uint8_t* chunk = bytes + at;
        const std::uint64_t length = Le32(chunk + 4);
        const std::size_t body = at + 8;
        const std::size_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16)
                return false;
            const std::uint8_t* f = bytes + body;
            if (Le16(f) != 1 || Le16(f + 14) != 16)
                return false;
            channels = static_cast<int>(Le16(f + 2));
            const std::uint32_t r = Le32(f + 4);
            if (channels < 1 || channels > 8 || r == 0 || r > 1000000)
                return false;
            rate = static_cast<int>(r);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            const std::uint64_t usable = length < available ? length : available;
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * 2;
            const std::size_t frames = static_cast<std::size_t>(usable / frameBytes);
            wav.sampleRate = rate;
            wav.channels = channels;
            wav.samples.resize(frames * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<std::int16_t>(Le16(bytes + body + 2 * i));
            return true;
        }
        const std::uint64_t next = static_cast<std::uint64_t>(body) + length + (length & 1);
        if (next > size)
            return false;
        at = static_cast<std::size_t>(next);
    }
    return false;
}

} // namespace sound

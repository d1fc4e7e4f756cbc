/*
 * Turns a 16-bit WAV image in memory into signed samples, leaving the header checks to
 * ReadWavHeader and writing to the result only after they pass.
 */
#include "platform/sound/pcm_wav_parse.h"

#include "platform/sound/wav_reader.h"

#include <string_view>

namespace sound {

bool ParsePcmWav(const std::uint8_t* bytes, std::size_t size, PcmWav& wav) {
    if (bytes == nullptr)
        return false;
    const std::string_view file(reinterpret_cast<const char*>(bytes), size);
    WavFormat format;
    if (!ReadWavHeader(file, format) || format.bitsPerSample != 16)
        return false;
    wav.sampleRate = static_cast<int>(format.sampleRate);
    wav.channels = format.channels;
    wav.samples.resize(format.Frames() * format.channels);
    const std::uint8_t* data = bytes + format.dataOffset;
    // Samples are stored low byte first: bytes 34 12 (hex) give 0x1234, and FF FF gives 65535,
    // which becomes -1 as a signed value.
    for (std::size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    return true;
}

} // namespace sound

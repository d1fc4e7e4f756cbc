// Small WAV files built in memory for the sound tests.
#pragma once

#include "platform/sound/wav_reader.h"

#include <string>

namespace sound::testing {

inline WavFormat Format(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    WavFormat f;
    f.channels = channels;
    f.sampleRate = rate;
    f.bitsPerSample = bits;
    return f;
}

// A plain PCM file holding `samples`.
inline std::string Wav(const WavFormat& format, const std::string& samples) {
    return PlainWavHeader(format, static_cast<std::uint32_t>(samples.size())) + samples;
}

} // namespace sound::testing

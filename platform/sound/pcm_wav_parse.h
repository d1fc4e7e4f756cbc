// Reads the samples of a 16-bit PCM WAV file held in memory: RIFF "WAVE" with a "fmt " chunk
// (format 1, 16 bits a sample, mono or stereo) before the "data" chunk, as ReadWavHeader reads it; other
// chunks are skipped (each padded to an even size). A data chunk that claims more bytes than the
// file holds gives the whole frames that are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound {

struct PcmWav {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples; // interleaved, a whole number of frames
};

// False for anything but such a file.
bool ParsePcmWav(const std::uint8_t* bytes, std::size_t size, PcmWav& wav);

} // namespace sound

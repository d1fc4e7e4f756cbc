// The WAV files the program plays: RIFF/WAVE with a PCM "fmt " chunk (8 or 16 bits, mono or stereo)
// and a "data" chunk. The header is parsed here, from the bytes, so a piece cut from a voice base or a
// file from a card is checked before a single sample reaches the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sound {

// The format of a PCM stream and where its samples lie in the file.
struct WavFormat {
    std::uint16_t channels = 0;      // 1 or 2
    std::uint32_t sampleRate = 0;    // frames per second, 1 to 384000
    std::uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)
    std::size_t dataOffset = 0;      // byte offset of the first sample
    std::size_t dataLength = 0;      // bytes of whole frames from dataOffset, never past the end

    std::size_t FrameBytes() const { return std::size_t{channels} * (bitsPerSample / 8); }
    std::size_t Frames() const { return FrameBytes() ? dataLength / FrameBytes() : 0; }
    // The playing time of the samples, in seconds.
    double Seconds() const { return sampleRate ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

// Reads the header of a whole WAV file. False for anything but RIFF/WAVE PCM of the kinds above, a
// "data" chunk before "fmt ", or a missing "data" chunk. A data chunk claiming more bytes than the
// file holds is cut to what is there (a recording whose header was never finished still plays), and
// to whole frames; chunks are walked with their sizes checked against the end, never trusted.
bool ReadWavHeader(std::string_view file, WavFormat& format);

// The 44-byte header of a plain PCM file holding `dataLength` bytes of samples in `format`.
std::string PlainWavHeader(const WavFormat& format, std::uint32_t dataLength);

} // namespace sound

// The WAV reader on arbitrary bytes: a header it takes describes whole frames of a PCM kind it plays,
// lying inside the input, and a plain header of that format reads back the same.
#include "platform/sound/wav_reader.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz_support::Check;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    sound::WavFormat f;
    if (!sound::ReadWavHeader(bytes, f)) {
        Check(f.dataLength == 0 && f.channels == 0);
        return 0;
    }
    Check(f.channels == 1 || f.channels == 2);
    Check(f.bitsPerSample == 8 || f.bitsPerSample == 16);
    Check(f.sampleRate > 0 && f.sampleRate <= 384000);
    Check(f.dataOffset >= 44 && f.dataOffset <= size && f.dataLength <= size - f.dataOffset);
    Check(f.dataLength % f.FrameBytes() == 0);
    const std::string again = sound::PlainWavHeader(f, static_cast<std::uint32_t>(f.dataLength)) +
                              std::string(bytes.substr(f.dataOffset, f.dataLength));
    sound::WavFormat r;
    Check(sound::ReadWavHeader(again, r));
    Check(r.channels == f.channels && r.sampleRate == f.sampleRate && r.bitsPerSample == f.bitsPerSample);
    Check(r.dataOffset == 44 && r.dataLength == f.dataLength);
    return 0;
}

// The WAV reading of the file capture backend on any bytes: whatever it accepts is whole frames of
// a format it names.
#include "platform/sound/pcm_wav_parse.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sound::PcmWav wav;
    if (!sound::ParsePcmWav(data, size, wav))
        return 0;
    if (wav.channels < 1 || wav.channels > 8 || wav.sampleRate <= 0 ||
        wav.samples.size() % static_cast<std::size_t>(wav.channels) != 0 || wav.samples.size() * 2 > size)
        std::abort();
    return 0;
}

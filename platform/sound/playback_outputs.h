// The outputs a sound is played to: one ALSA PCM, a host WAV file that grows, and silence that takes
// the sound's time. Each takes whole frames in the format it was opened with.
#pragma once

#include "platform/sound/wav_reader.h"

#include <memory>
#include <string>
#include <string_view>

namespace sound {

class PlaybackOutput {
public:
    virtual ~PlaybackOutput() = default;
    // Takes one period of frames; false when the output failed.
    virtual bool Write(std::string_view frames) = 0;
    // After the last period: waits until what was written has been heard.
    virtual void Finish() = 0;
    // Drops what was written and not yet heard (a stop).
    virtual void Abandon() {}
};

// The output VELTRA_SOUND_OUT names for this format (sound_player.h); null when a named file cannot
// be opened or does not match. A device that does not open gives the silent output.
std::unique_ptr<PlaybackOutput> OpenPlaybackOutput(const WavFormat& format);

// The outputs themselves, for the checks that pick one.
std::unique_ptr<PlaybackOutput> OpenAlsaOutput(const std::string& pcm, const WavFormat& format);
std::unique_ptr<PlaybackOutput> OpenFileOutput(const std::string& hostPath, const WavFormat& format);
std::unique_ptr<PlaybackOutput> OpenSilentOutput(const WavFormat& format);

} // namespace sound

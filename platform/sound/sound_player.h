// Synchronous playback of WAV files, as the platform's sound player gives it: the call returns when
// the sound has ended (or was stopped). The output is chosen by VELTRA_SOUND_OUT, read at each play:
//   alsa:<pcm>   the ALSA PCM of that name ("alsa:file:'out.wav',wav" writes ALSA's own file);
//   file:<path>  a WAV file on the host, opened for appending: each play adds its samples (the first
//                play writes the header; later plays must have the same format);
//   unset/empty  ALSA's "default".
// When the device does not open (no sound card, as on CI), the silent output waits the sound's
// playing time instead, so callers keep the pace of a real device.
#pragma once

#include "platform/sound/wav_reader.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace sound {

// Plays the WAV file at a device path. False when the file cannot be read or is not a WAV this
// player takes (wav_reader.h), or when the output fails; true when the sound played to its end or
// `stop` was raised (looked at once per period of about 50 ms).
bool PlaySoundFile(const std::wstring& devicePath, const std::atomic<bool>* stop = nullptr);

// The same for a WAV file held in memory; `name` is what a test hook sees.
bool PlayWav(std::string_view wav, const std::wstring& name, const std::atomic<bool>* stop = nullptr);

// What a test hook receives for one play: the name played, its format and its samples.
struct PlayedSound {
    std::wstring name;
    WavFormat format;
    std::string samples;
};

// Takes every play over for this object's lifetime (the hook's result is the play's); the hook runs
// on the playing thread. Hooks nest.
class ScopedPlaybackHook {
public:
    explicit ScopedPlaybackHook(std::function<bool(const PlayedSound&)> hook);
    ~ScopedPlaybackHook();
    ScopedPlaybackHook(const ScopedPlaybackHook&) = delete;
    ScopedPlaybackHook& operator=(const ScopedPlaybackHook&) = delete;

private:
    std::function<bool(const PlayedSound&)> previous_;
};

} // namespace sound

// Sound capture for voice memos: 16-bit mono samples at 16 kHz from one backend, chosen once at
// start from VELTRA_SOUND_IN:
// - unset or "alsa": ALSA's "default" capture device;
// - "file:<host path>": the samples of a 16 kHz mono 16-bit PCM WAV, as fast as they are read, then
//   the end (tests, scripted runs);
// - "silent": silence at the pace of the clock (headless runs).
// When the chosen backend cannot open (no capture device, a missing or unfit file) the capture is
// silent, and one line on stderr says why. Reads never wait: the owner reads what has arrived on
// its own timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace sound {

inline constexpr int kCaptureRate = 16000;
inline constexpr int kCaptureChannels = 1;

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Copies up to `maxFrames` frames that have arrived; 0 when none has yet, -1 when the source
    // has ended (the file is used up) or failed.
    virtual long Read(std::int16_t* frames, std::size_t maxFrames) = 0;
};

// The backend specification in force: VELTRA_SOUND_IN at first use, or what SelectCaptureBackend set.
std::string CaptureBackend();
// Replaces the choice (the program's start, and tests).
void SelectCaptureBackend(const std::string& specification);

// Opens a capture on the chosen backend, falling back to silence.
std::unique_ptr<CaptureSource> OpenCapture();

// The silent source alone: `clock` gives monotonic milliseconds (a seam for tests; null for the
// steady clock).
std::unique_ptr<CaptureSource> OpenSilentCapture(std::int64_t (*clock)() = nullptr);

} // namespace sound

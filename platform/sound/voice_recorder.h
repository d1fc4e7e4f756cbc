// Records one voice memo: the capture backend's samples into a 16 kHz mono 16-bit PCM WAV file.
// The owner calls Pump on a timer while recording (nothing here waits or runs a thread); Stop
// completes the file under its name, or leaves none when nothing was recorded.
#pragma once

#include "platform/sound/capture_source.h"
#include "platform/sound/wav_writer.h"

#include <memory>
#include <string>

namespace sound {

class VoiceRecorder {
public:
    // Starts recording into `hostPath`; false when the file cannot be started.
    bool Start(const std::string& hostPath);
    // Writes what has arrived; false once the capture has ended or a write failed (the owner stops).
    bool Pump();
    // Ends the recording: true when the file now holds at least one frame under its name.
    bool Stop();

    bool IsRecording() const { return capture_ != nullptr; }
    // Whole seconds recorded so far.
    int ElapsedSeconds() const { return static_cast<int>(writer_.Frames() / kCaptureRate); }
    std::uint64_t Frames() const { return writer_.Frames(); }

private:
    std::unique_ptr<CaptureSource> capture_;
    WavWriter writer_;
};

} // namespace sound

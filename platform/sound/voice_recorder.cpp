/*
 * Moves captured samples into a temporary WAV until no more are there for the moment, and ends by
 * committing or abandoning that file. A set capture marks a recording under way, so Start sets it
 * only once the writer is open, and Stop clears it before settling the file.
 */
#include "platform/sound/voice_recorder.h"

#include <vector>

namespace sound {

bool VoiceRecorder::Start(const std::string& hostPath) {
    Stop();
    if (!writer_.Open(hostPath, kCaptureRate, kCaptureChannels))
        return false;
    capture_ = OpenCapture();
    return true;
}

bool VoiceRecorder::Pump() {
    if (capture_ == nullptr)
        return false;
    std::vector<std::int16_t> block(static_cast<std::size_t>(kCaptureRate / 10) * kCaptureChannels);
    for (;;) {
        const long n = capture_->Read(block.data(), block.size() / kCaptureChannels);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writer_.Append(block.data(), static_cast<std::size_t>(n)))
            return false;
    }
}

bool VoiceRecorder::Stop() {
    if (capture_ == nullptr)
        return false;
    // Fetches what arrived since the owner's last Pump; it would be lost once the capture is
    // released.
    Pump();
    capture_.reset();
    if (writer_.Frames() == 0) {
        writer_.Abandon();
        return false;
    }
    return writer_.Commit();
}

} // namespace sound

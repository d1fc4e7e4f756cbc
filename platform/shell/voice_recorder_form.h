// The voice recorder: a small modal form with Record and Stop, the seconds recorded, and the close
// box, recording one memo into a WAV file (platform/sound: 16 kHz mono, through the capture
// backend chosen at start). Record starts (again, from the beginning, after a Stop), Stop ends the
// recording; closing the form while recording stops it first.
#pragma once

#include "platform/sound/voice_recorder.h"
#include "platform/ui/dialog.h"

#include <string>

namespace shell {

class VoiceRecorderForm : public ui::Dialog {
public:
    static constexpr int kRecordId = 100;
    static constexpr int kStopId = 101;
    static constexpr int kElapsedId = 102;

    // Records into `hostPath`.
    explicit VoiceRecorderForm(const std::string& hostPath, ui::Window* parent = nullptr);

    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnCancel() override;
    void OnOK() override;

    // Whether the file holds a recording once the form has closed.
    bool Recorded() const { return recorded_; }

private:
    void Record();
    void Stop();
    void ShowState();

    std::string path_;
    sound::VoiceRecorder recorder_;
    bool recorded_ = false;
};

// Runs the form modally; true when `hostPath` then holds a recording.
bool RecordVoice(ui::Window* parent, const std::string& hostPath);

} // namespace shell

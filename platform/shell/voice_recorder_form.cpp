/*
 * This form drives a sound recorder from a dialog: the buttons start and stop it, and a repeating
 * timer moves captured sound along while it runs. Each change of state ends in ShowState, which
 * sets the label and buttons from the recorder itself, so the form keeps no second copy of that
 * state. Both ways of closing stop the recorder first, so the result is settled before RecordVoice
 * reads it.
 */
#include "platform/shell/voice_recorder_form.h"

#include "platform/text/format.h"

namespace shell {

namespace {

constexpr int kPumpTimer = 1;
constexpr int kPumpMilliseconds = 100;

ui::ControlTemplate Control(int id, ui::ControlKind kind, const char* keyword, ui::Rect rect, const wchar_t* text) {
    ui::ControlTemplate c;
    c.id = id;
    c.kind = kind;
    c.keyword = keyword;
    c.rect = rect;
    c.text = text;
    return c;
}

ui::DialogTemplate RecorderTemplate() {
    ui::DialogTemplate form;
    form.rect = {0, 0, 140, 50};
    form.caption = L"Recorder";
    form.flags = {"POPUP", "CAPTION", "SYSMENU"};
    form.controls = {
        Control(VoiceRecorderForm::kElapsedId, ui::ControlKind::Label, "LTEXT", {8, 6, 132, 16}, L"0 s"),
        Control(VoiceRecorderForm::kRecordId, ui::ControlKind::Button, "DEFPUSHBUTTON", {8, 26, 66, 42}, L"Record"),
        Control(VoiceRecorderForm::kStopId, ui::ControlKind::Button, "PUSHBUTTON", {74, 26, 132, 42}, L"Stop"),
    };
    return form;
}

} // namespace

VoiceRecorderForm::VoiceRecorderForm(const std::string& hostPath, ui::Window* parent)
    : ui::Dialog(RecorderTemplate(), parent), path_(hostPath) {
    OnCommand(kRecordId, [this] { Record(); });
    OnCommand(kStopId, [this] { Stop(); });
}

bool VoiceRecorderForm::OnInitDialog() {
    const bool result = ui::Dialog::OnInitDialog();
    ShowState();
    return result;
}

void VoiceRecorderForm::Record() {
    if (recorder_.IsRecording())
        return;
    // Cleared before the start, so a failed restart does not report the earlier memo as a
    // recording.
    recorded_ = false;
    if (!recorder_.Start(path_))
        return;
    // Pumping ten times a second moves sound on in small portions and keeps the seconds shown
    // current.
    SetTimer(kPumpTimer, kPumpMilliseconds);
    ShowState();
}

void VoiceRecorderForm::Stop() {
    if (!recorder_.IsRecording())
        return;
    KillTimer(kPumpTimer);
    // The recorder's own result decides whether the file counts as a recording. The early return
    // above keeps a second Stop, such as on closing, from overwriting it.
    recorded_ = recorder_.Stop();
    ShowState();
}

void VoiceRecorderForm::OnTimer(int id) {
    if (id != kPumpTimer)
        return;
    if (!recorder_.Pump())
        Stop(); // the input ended or the file cannot grow
    ShowState();
}

void VoiceRecorderForm::OnCancel() {
    Stop();
    ui::Dialog::OnCancel();
}

void VoiceRecorderForm::OnOK() {
    Stop();
    EndDialog(ui::IdOk);
}

// Exactly one of the two buttons is enabled at a time, and a control missing from the form is
// skipped.
void VoiceRecorderForm::ShowState() {
    if (ui::Control* elapsed = Item(kElapsedId))
        elapsed->SetText(text::Format(L"%d s", recorder_.ElapsedSeconds()));
    if (ui::Control* record = Item(kRecordId))
        record->Enable(!recorder_.IsRecording());
    if (ui::Control* stop = Item(kStopId))
        stop->Enable(recorder_.IsRecording());
}

// DoModal's result is ignored because closing by the close box keeps a finished recording too.
bool RecordVoice(ui::Window* parent, const std::string& hostPath) {
    VoiceRecorderForm form(hostPath, parent);
    form.DoModal();
    return form.Recorded();
}

} // namespace shell

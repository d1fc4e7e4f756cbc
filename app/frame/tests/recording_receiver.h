// A scripted receiver that also notes the commands the document sends, in order ("SetDynamics 2",
// "StartOccupation0 1 0007 gate"), answers the model query with `model`, and refuses the commands
// named in `refused`. Commands may come from the wait form's worker: the log is locked.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/receiver/position/tests/scripted_receiver.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"

// The overrides that stand for commands end in Note, which writes the log line and decides the
// result, so a new command needs only an override that formats its arguments. The lock covers the
// log alone: the public members are plain, so a test sets them before a worker can read them.
class RecordingReceiver : public ScriptedReceiver {
public:
    int model = 4;
    // Bare command names without arguments: "SetDynamics", not "SetDynamics 2".
    std::set<std::string> refused;
    // The antenna state the tick reads.
    bool antennaReported = false, antennaConnected = false, antennaShorted = false;
    // Stays as the test set it: ClearRecordingFlag is only logged and does not reset it.
    bool recordingStopped = false;

    // Returns a copy made under the lock, so the caller can walk it while a worker still adds
    // commands.
    std::vector<std::string> Sent() {
        std::lock_guard<std::mutex> lock(logLock_);
        return sent_;
    }
    void ClearSent() {
        std::lock_guard<std::mutex> lock(logLock_);
        sent_.clear();
    }

    // Succeeds whatever `refused` holds and leaves no log entry, since it bypasses Note.
    bool QueryReceiverId(int& answer, int) override {
        answer = model;
        return true;
    }
    bool SetDynamics(int d) override { return Note("SetDynamics", text::Format("%d", d)); }
    bool StartOccupation0(int kind, const std::wstring& name, const std::wstring& description) override {
        return Note("StartOccupation0", Words(kind, name, description));
    }
    bool StartOccupation1(int kind, const std::wstring& name, const std::wstring& description) override {
        return Note("StartOccupation1", Words(kind, name, description));
    }
    // %g drops trailing zeros: 0.5 is logged as "SetRecordingInterval 0.5", but 1.0 as
    // "SetRecordingInterval 1".
    bool SetRecordingInterval(double seconds) override { return Note("SetRecordingInterval", text::Format("%g", seconds)); }
    bool SetMemory(int memory) override { return Note("SetMemory", text::Format("%d", memory)); }
    bool SetRecording(bool on) override { return Note("SetRecording", on ? "1" : "0"); }
    bool ResetObi() override { return Note("ResetObi", ""); }
    // Three fixed decimals, unlike %g: 1.5, 0.095 and 0 give "SetAntenna 1.500 0.095 0.000".
    bool SetAntenna(double height, double radius, double offset) override {
        return Note("SetAntenna", text::Format("%.3f %.3f %.3f", height, radius, offset));
    }
    bool SetAntennaHeight(double height, int method) override {
        return Note("SetAntennaHeight", text::Format("%.3f %d", height, method));
    }
    bool SetAntennaName(const std::wstring& name) override { return Note("SetAntennaName", text::WideToAnsi(name)); }
    bool SetArrayMode(bool on) override { return Note("SetArrayMode", on ? "1" : "0"); }
    bool SetArrayLength(double metres) override { return Note("SetArrayLength", text::Format("%g", metres)); }
    bool ResetRtk() override { return Note("ResetRtk", ""); }
    bool SetKnownPoint(double lat, double lon, double height, int reference) override {
        return Note("SetKnownPoint", text::Format("%.6f %.6f %.3f %d", lat, lon, height, reference));
    }
    bool HasAntennaStatus() override { return antennaReported; }
    bool IsExternalAntennaConnected() override { return antennaConnected; }
    bool IsExternalAntennaShorted() override { return antennaShorted; }
    bool IsRecordingStopped() override { return recordingStopped; }
    // Returns nothing, so naming this command in `refused` has no effect.
    void ClearRecordingFlag() override { Note("ClearRecordingFlag", ""); }

protected:
    // Notes `command` with its arguments; false when the command is refused.
    bool NoteCommand(const std::string& command, const std::string& arguments) { return Note(command, arguments); }

private:
    // The converted strings are temporaries that live until the end of the full expression, so
    // their c_str() pointers hold during Format. An empty description leaves a trailing space: 1,
    // "0007", "" gives "1 0007 ".
    static std::string Words(int kind, const std::wstring& name, const std::wstring& description) {
        return text::Format("%d %s %s", kind, text::WideToAnsi(name).c_str(), text::WideToAnsi(description).c_str());
    }
    // Logs first and looks up the refusal afterwards, so a refused command still appears in
    // Sent(). Empty arguments add no space: "ResetObi".
    bool Note(const std::string& command, const std::string& arguments) {
        std::lock_guard<std::mutex> lock(logLock_);
        sent_.push_back(arguments.empty() ? command : command + " " + arguments);
        return refused.count(command) == 0;
    }

    std::mutex logLock_;
    std::vector<std::string> sent_;
};

// A receiver driver that notes the configuration pages' commands as the maker's driver would send
// them, answers from fields the test sets, and refuses the commands the test names.
#pragma once

#include "app/receiver/gps_com.h"
#include "platform/text/code_page.h"
#include "platform/text/format.h"

#include <array>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class RecordingGps : public GpsCom {
public:
    int model = 5;
    std::set<std::string> refused; // command words ("ANT", "ANH", "ANP", ...) answered with NAK
    std::set<std::string> silent;  // query words that get no reply
    std::wstring currentFile;      // FIL,CUR
    std::wstring filePath = L"\\SD\\RAW"; // FIL,PTH
    int memory = 0;                // MEM
    // ATL replies, one a query (the last one repeats): first value, second value, recording.
    std::vector<std::array<int, 3>> atlReplies{{1, 0, 0}};
    int userCommandResult = 1; // 0 refused, 1 acknowledged, 2 no answer

    std::vector<std::string> Sent() const {
        std::lock_guard lock(m_);
        return sent_;
    }
    void ClearSent() {
        std::lock_guard lock(m_);
        sent_.clear();
    }

    int GetReceiverKind() override { return 2; }
    void SetReceiverKind(int) override {}
    bool QueryReceiverId(int& m, int ask) override {
        m = model;
        return ask == 0 || Note("$PZEBQ,RID", "RID");
    }
    bool SetAntenna(double height, double radius, double offset) override {
        return Note(text::Format("$PZEBS,ANT,%.3lf,%.4lf,%.4lf", height, radius, offset), "ANT");
    }
    bool SetAntennaHeight(double height, int method) override {
        return Note(text::Format("$PZEBS,ANH,%f,%s", height, method == 1 ? "S" : "V"), "ANH");
    }
    bool SetAntennaName(const std::wstring& name) override {
        return Note("$PZEBS,ANP,OWN," + text::WideToAnsi(name), "ANP");
    }

    bool QueryCurrentFile(std::wstring& name) override {
        name = currentFile;
        return Query("$PZEBQ,FIL,CUR", "FIL");
    }
    bool QueryFilePath(std::wstring& path) override {
        path = filePath;
        return Query("$PZEBQ,FIL,PTH", "PTH");
    }
    bool QueryMemory(int& m) override {
        m = memory;
        return Query("$PZEBQ,MEM", "MEM");
    }
    bool SetMemory(int m) override { return Note(text::Format("$PZEBS,MEM,%d", m), "MEM"); }
    bool SetAtl(bool on) override { return Note(on ? "$PZEBS,ATL,ON" : "$PZEBS,ATL,OFF", "ATL"); }
    bool QueryAtl2(int& on, int& value, int& recording) override {
        std::array<int, 3> reply;
        {
            std::lock_guard lock(m_);
            reply = atlReplies.front();
            if (atlReplies.size() > 1)
                atlReplies.erase(atlReplies.begin());
        }
        on = reply[0];
        value = reply[1];
        recording = reply[2];
        return Query("$PZEBQ,ATL", "ATL");
    }
    int SendUserCommand(const std::string& command) override {
        Note(command, "");
        return userCommandResult;
    }

protected:
    bool Query(const std::string& command, const std::string& word) {
        std::lock_guard lock(m_);
        sent_.push_back(command);
        return silent.count(word) == 0;
    }

    bool Note(const std::string& command, const std::string& word) {
        std::lock_guard lock(m_);
        sent_.push_back(command);
        return refused.count(word) == 0;
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> sent_;
};

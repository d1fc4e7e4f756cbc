// A receiver for the link forms' tests that answers from its fields and logs every call in order,
// as "Name(arguments)", so a test compares the exact sequence a form sent.
#pragma once

#include "app/config/ntrip_station.h"
#include "app/receiver/gps_com.h"
#include "platform/text/code_page.h"

#include <cstring>
#include <string>
#include <vector>

// Stands in for a receiver: queries copy the public fields out, and commands only record their
// text. A test sets the fields, lets the form work and then compares the recorded calls. Both
// kinds of call go through Log, which also supplies the common success or failure, while
// GetPosition has its own switch and is not recorded.
class FakeLinkReceiver : public GpsCom {
public:
    // Nothing in this class clears the list, so it holds all recorded calls since construction.
    std::vector<std::string> calls;

    // Answers.
    bool answers = true; // false: every query and command fails, as a receiver that does not answer
    std::wstring ntripHost = L"old.caster", ntripLogin = L"olduser", ntripPassword = L"oldpass";
    int ntripPort = 2101;
    std::vector<NtripStation> table;
    // False fails the table alone, while the other calls still succeed.
    bool tableLoads = true;
    GpsPositionRecord position;
    bool hasPosition = false;
    uint8_t brd = 0;

    int GetReceiverKind() override { return 0; }
    void SetReceiverKind(int) override {}

    bool GetPosition(GpsPositionRecord& p) override {
        if (!hasPosition)
            return false;
        p = position;
        return true;
    }
    // On failure the caller's value stays untouched.
    bool QueryBrd(uint8_t& on) override {
        Log("QueryBrd()");
        if (answers)
            on = brd;
        return answers;
    }
    bool SetModemGprs(int protocol) override { return Log("SetModemGprs(" + std::to_string(protocol) + ")"); }
    bool InitModem() override { return Log("InitModem()"); }
    bool SetModemGprsAccess(const std::wstring& pin, const std::wstring& apn, const std::wstring& login,
                            const std::wstring& password) override {
        return Log("SetModemGprsAccess(" + A(pin) + "," + A(apn) + "," + A(login) + "," + A(password) + ")");
    }
    // Only the name is recorded, because the arguments are outputs.
    bool QueryNtrip(std::wstring& host, int& port, std::wstring& login, std::wstring& password) override {
        Log("QueryNtrip()");
        if (!answers)
            return false;
        host = ntripHost, port = ntripPort, login = ntripLogin, password = ntripPassword;
        return true;
    }
    bool SetNtrip(const std::wstring& host, int port, const std::wstring& login, const std::wstring& password,
                  int type) override {
        return Log("SetNtrip(" + A(host) + "," + std::to_string(port) + "," + A(login) + "," + A(password) + "," +
                   std::to_string(type) + ")");
    }
    bool LoadNtripTable(NtripStationList& list) override {
        // Recorded before the checks, so a failed load shows up in the sequence too.
        Log("LoadNtripTable()");
        if (!answers || !tableLoads)
            return false;
        // Stations are appended; what the list already held stays.
        for (const NtripStation& s : table)
            list.Add(s);
        return true;
    }

    static NtripStation Station(const char* mountPoint, const char* identifier, double lat, double lon, int nmea = 0,
                                int carrier = 2) {
        NtripStation s;
        // Keep both texts below 100 characters: strncpy adds no terminator to longer ones.
        std::strncpy(s.mountPoint, mountPoint, 100);
        std::strncpy(s.identifier, identifier, 100);
        s.latitude = lat, s.longitude = lon, s.nmea = nmea, s.carrier = carrier;
        return s;
    }

protected:
    // Returning the common answer lets a command record and reply in one expression:
    // SetModemGprs(1) appends "SetModemGprs(1)" and returns true unless answers is false.
    bool Log(const std::string& call) {
        calls.push_back(call);
        return answers;
    }
    // Narrows wide arguments so that the recorded calls are plain strings.
    static std::string A(const std::wstring& w) { return text::WideToAnsi(w); }
};

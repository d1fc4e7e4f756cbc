// The receiver configuration, branch by branch: the commands a receiver is sent, in order, and the
// messages of the refused ones.
#include "app/frame/configure_receiver.h"

#include "app/frame/tests/logging_fixture.h"

namespace {

using frame_testing::Sent;

// Notes the configuration commands too; the modem answers `modemState`, the radio type 3.
class ConfigRecorder : public RecordingReceiver {
public:
    // No case changes it, and with the answer 0 a QueryModem is followed by "SetModemKvn 0" in the
    // expected lists.
    int modemState = 0;
    // Reported when the settings carry no antenna name; the last test finds it in the setup.
    std::wstring antennaName = L"ANT1";

    bool QueryPort(int& port, int& baud) override {
        port = 0, baud = 0;
        return Note("QueryPort");
    }
    bool SetAntennaReduction(int r) override { return Note("SetAntennaReduction", r); }
    bool ClearBluetoothNetwork() override { return Note("ClearBluetoothNetwork"); }
    bool DifferentialOutputOff() override { return Note("DifferentialOutputOff"); }
    int Reserved113() override { return Note("Reserved113") ? 1 : 0; }
    bool DirectIpOff() override { return Note("DirectIpOff"); }
    bool MountPointOff() override { return Note("MountPointOff"); }
    bool BaseOutputOff() override { return Note("BaseOutputOff"); }
    bool SetRtkMode(int m) override { return Note("SetRtkMode", m); }
    bool SetRtkModeEx(int m, int s) override { return Note("SetRtkModeEx", m, s); }
    bool QueryAntennaName(std::wstring& name) override {
        name = antennaName;
        return Note("QueryAntennaName");
    }
    bool SetVirtualAntenna(bool on) override { return Note("SetVirtualAntenna", on); }
    bool SetStationId(const std::wstring& id) override { return Note("SetStationId " + text::WideToAnsi(id)); }
    // The fixed decimals make the text comparable: longitude 15 is noted as 15.000000 and height
    // 10 as 10.000.
    bool SetBasePosition(double lat, double lon, double h, int reference) override {
        return Note(text::Format("SetBasePosition %.6f %.6f %.3f %d", lat, lon, h, reference));
    }
    bool SetBaseMessageTypes(int f) override { return Note("SetBaseMessageTypes", f); }
    // Here the port is noted first, in SetBaseOutput below the format: "SetBaseOutput2 4 1" is
    // port 4 with format 1, "SetBaseOutput 2 3" is format 2 on port 3. Mind this when writing an
    // expected list.
    bool SetBaseOutput2(int port, int format) override { return Note("SetBaseOutput2", port, format); }
    bool SetBaseOutput(int format, int port) override { return Note("SetBaseOutput", format, port); }
    bool SetModemCsd() override { return Note("SetModemCsd"); }
    bool InitModem() override { return Note("InitModem"); }
    bool SetModemGprs(int p) override { return Note("SetModemGprs", p); }
    // Of the four arguments just the access point is noted, so the expected lists say nothing
    // about the others.
    bool SetModemGprsAccess(const std::wstring&, const std::wstring& apn, const std::wstring&,
                            const std::wstring&) override {
        return Note("SetModemGprsAccess " + text::WideToAnsi(apn));
    }
    // The two strings between port and type are left out of the note; "SetNtrip caster 2101 1" is
    // host, port and type.
    bool SetNtrip(const std::wstring& host, int port, const std::wstring&, const std::wstring&, int type) override {
        return Note("SetNtrip " + text::WideToAnsi(host) + text::Format(" %d %d", port, type));
    }
    bool SetMountPoint(const std::wstring& m) override { return Note("SetMountPoint " + text::WideToAnsi(m)); }
    bool SetDirectIp(const std::wstring& host, int port) override {
        return Note("SetDirectIp " + text::WideToAnsi(host) + text::Format(" %d", port));
    }
    bool SetBluetoothPort(const std::wstring& v) override { return Note("SetBluetoothPort " + text::WideToAnsi(v)); }
    bool EnableA2dOutput() override { return Note("EnableA2dOutput"); }
    bool SetObiOutput(bool on) override { return Note("SetObiOutput", on); }
    bool EnableWtiOutput() override { return Note("EnableWtiOutput"); }
    bool SetLocalCoordSystem(bool on) override { return Note("SetLocalCoordSystem", on); }
    bool StartOccupation1Ex() override { return Note("StartOccupation1Ex"); }
    bool QueryModem(int& state) override {
        state = modemState;
        return Note("QueryModem");
    }
    bool SetModemKvn(bool on) override { return Note("SetModemKvn", on); }
    bool QueryRadioType(int port, int& type) override {
        type = 3;
        return Note("QueryRadioType", port);
    }

private:
    // Splits at the first space, so "SetBaseOutput2 1 2" becomes the command SetBaseOutput2 with
    // the arguments "1 2", and a test can refuse a command by its bare name. Text without a space
    // gets empty arguments; without that check npos + 1 would wrap to 0 and the whole text would
    // be passed as its own arguments.
    bool Note(const std::string& words) {
        const size_t space = words.find(' ');
        return RecordingReceiver::NoteCommand(words.substr(0, space),
                                              space == std::string::npos ? "" : words.substr(space + 1));
    }
    // Flags come through here too, converted to int, which is why they appear as 0 or 1 in the
    // expected lists.
    bool Note(const std::string& command, int a) { return Note(command + text::Format(" %d", a)); }
    bool Note(const std::string& command, int a, int b) { return Note(command + text::Format(" %d %d", a, b)); }
};

// One row of the table: a receiver model and settings, with the commands and message numbers that
// must result, both in order.
struct Case {
    // More than a name for failure output: a label containing "refused" makes the receiver refuse
    // SetDirectIp and SetRecording.
    const char* label;
    int model;
    // Applied on top of the station id and base position that the loop sets, so a row states just
    // what differs.
    std::function<void(AppSettings&)> settings;
    Sent sent;
    std::vector<int> messages;
};

// Sent whole by the bases on the radio or a Bluetooth port and by the post-processing one. The
// GSM, NTRIP and direct IP rows spell out a shorter list, for instance without DirectIpOff when
// direct IP is the link.
const Sent kLinksOff = {"Reserved113", "DirectIpOff", "MountPointOff", "BaseOutputOff"};

// The commands every base sends before its correction output: the antenna (without a name, so it
// is asked for), the virtual antenna, the station id and the position (reference point `reference`).
Sent BaseStart(int reference) {
    // Station 7, longitude 15 and height 10 come from the settings made in the loop below. The
    // reference is 0 in the model 4 rows and 3 in those for models 9 and 10. The post-processing
    // base doesn't use this list: it sends no station id or position.
    return {"QueryPort",
            "SetAntennaReduction 1",
            "SetAntennaHeight 0.000 0",
            "QueryAntennaName",
            "SetVirtualAntenna 0",
            "SetStationId 7",
            text::Format("SetBasePosition 0.000000 15.000000 10.000 %d", reference)};
}

// Concatenates the parts in the order given, which matters because the lists are compared element
// by element.
Sent Join(std::initializer_list<Sent> parts) {
    Sent all;
    for (const Sent& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Starts the library afresh on the program root before each test. The base class's SetUp has to
// run first, since Root() is handed to the library.
class ConfigureReceiverTest : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        KRAVStartLibrary(Root().c_str(), files::kProgramFile);
    }
};

// Runs each row on its own document and recorder, so no command or message carries over, then
// compares the full command list and the messages. An extra, lacking or reordered command fails
// the row.
TEST_F(ConfigureReceiverTest, each_branch_sends_its_commands_in_order) {
    // The common tail of the real-time bases. The NTRIP row, which has no EnableA2dOutput, and the
    // model 10 row, which has no modem commands, write out their own.
    const Sent baseEnd = {"EnableA2dOutput", "StartOccupation1Ex", "SetRecording 0", "QueryModem", "SetModemKvn 0"};
    // Makes the settings change for a real-time base; link and format are captured by value, so
    // they outlast the call. Links 0 to 4 are the UHF radio, GSM modem, network, other device and
    // Bluetooth long range. The format is translated before it is sent: on model 4, settings 8, 3,
    // 5, 4 and 2 go out as 2, 4, 1, 3 and 5 in SetBaseOutput2.
    auto base = [](int link, int format) {
        return [=](AppSettings& s) {
            s.ConfigType = 0;
            s.SurveyMode = 0;
            s.BaseDataLink = link;
            s.BaseFormat = format;
        };
    };
    const Case cases[] = {
        {"rover, real time, unidentified receiver", 0,
         [](AppSettings& s) {
             // With a name set, SetAntennaName is expected in place of QueryAntennaName.
             s.SurveyMode = 0;
             s.AntennaName = L"X";
         },
         {"QueryPort", "SetAntennaReduction 1", "SetRtkModeEx 1 0", "SetAntennaHeight 0.000 0", "SetAntennaName X",
          "SetObiOutput 1", "EnableWtiOutput", "EnableA2dOutput", "SetLocalCoordSystem 0", "SetRecording 0",
          "QueryModem", "SetModemKvn 0"},
         {}},
        {"rover, post-processing, model 10, external, slant, raw data", 10,
         [](AppSettings& s) {
             s.SurveyMode = 1;
             s.IsExternalGps = true;
             s.AntennaSlant = true;
             s.AntennaHeight = 1.5;
             // Raw data replaces the plain "SetRecording 0" with four commands: interval, memory,
             // clearing the flag, then "SetRecording 1".
             s.RecRawData = true;
         },
         {"QueryPort", "SetAntennaReduction 1", "ClearBluetoothNetwork", "DifferentialOutputOff", "SetRtkMode 1",
          "SetAntennaHeight 1.500 1", "QueryAntennaName", "SetLocalCoordSystem 0", "SetRecordingInterval 1",
          "SetMemory 0", "ClearRecordingFlag", "SetRecording 1"},
         {}},
        {"rover, slant with a foreign antenna on model 4", 4,
         [](AppSettings& s) {
             s.SurveyMode = 0;
             s.AntennaSlant = true;
             s.AntennaHeight = 2;
             s.AntennaRadius = 0.1;
             s.AntennaVerticalOffset = 0.05;
             // For this antenna neither SetAntennaName nor QueryAntennaName is expected, although
             // a name is set.
             s.AntennaName = L"Veltra G1/G2";
             // Turns the expected "SetLocalCoordSystem 0" into 1.
             s.RTCMCoordTransform = true;
         },
         {"QueryPort", "SetAntennaReduction 1", "SetRtkModeEx 1 0", "SetAntennaHeight 2.000 1", "SetObiOutput 1",
          "EnableWtiOutput", "EnableA2dOutput", "SetLocalCoordSystem 1", "SetRecording 0", "QueryModem",
          "SetModemKvn 0"},
         {}},
        {"base, post-processing, raw data with its site", 4,
         [](AppSettings& s) {
             s.ConfigType = 0;
             s.SurveyMode = 1;
             s.RecRawData = true;
             // The site goes out with StartOccupation0, which stands here in place of
             // StartOccupation1Ex. The space at the end of "StartOccupation0 0 S1 " belongs to the
             // noted text and must stay.
             s.BaseSiteId = L"S1";
         },
         Join({{"QueryPort", "SetAntennaReduction 1", "SetAntennaHeight 0.000 0", "QueryAntennaName"}, kLinksOff,
               {"SetRtkModeEx 1 0", "EnableA2dOutput", "SetRecordingInterval 1", "SetMemory 0", "ClearRecordingFlag",
                "SetRecording 1", "StartOccupation0 0 S1 ", "QueryModem", "SetModemKvn 0"}}),
         {}},
        {"base, UHF radio, RTCM 3.2 on model 4 becomes 3.0", 4, base(0, 8),
         Join({BaseStart(0), {"SetBaseMessageTypes 4"}, kLinksOff, {"SetBaseOutput2 1 2", "SetRtkModeEx 0 0"},
               baseEnd}),
         {}},
        {"base, network link on model 10 becomes the radio of its port", 10, base(2, 0),
         Join({BaseStart(3), {"ClearBluetoothNetwork", "DifferentialOutputOff", "QueryRadioType 3", "SetBaseOutput 2 3",
                              "SetRtkMode 0", "EnableA2dOutput", "StartOccupation1Ex", "SetRecording 0"}}),
         {}},
        {"base, GSM modem", 4, base(1, 3),
         Join({BaseStart(0), {"SetBaseMessageTypes 7", "DirectIpOff", "MountPointOff", "SetModemCsd", "InitModem",
                              "SetBaseOutput2 4 4", "SetRtkModeEx 0 0"},
               baseEnd}),
         {}},
        {"base, NTRIP from an external base", 4,
         [&](AppSettings& s) {
             // The common base settings are applied first, then those of the link. NetworkProtocol
             // 1 selects NTRIP and 0, in the next row, direct IP.
             base(2, 5)(s);
             s.NetworkProtocol = 1;
             s.IsExternalGpsBase = true;
             s.GprsAccessPoint = L"apn";
             s.NtripAddress = L"caster";
             s.NtripPort = 2101;
             s.NtripMountPoit = L"MP";
         },
         Join({BaseStart(0),
               {"SetBaseMessageTypes 5", "Reserved113", "DirectIpOff", "SetModemGprs 0", "SetModemGprsAccess apn",
                "InitModem", "SetBaseOutput2 4 1", "SetRtkModeEx 0 0", "SetNtrip caster 2101 1", "SetMountPoint MP",
                "StartOccupation1Ex", "SetRecording 0", "QueryModem", "SetModemKvn 0"}}),
         {}},
        {"base, direct IP, refused", 4,
         [&](AppSettings& s) {
             // The refused SetDirectIp gives message 571 and the configuration carries on to its
             // end. SetRecording is refused here as well, but as it is switching recording off, no
             // message is expected for it.
             base(2, 4)(s);
             s.NetworkProtocol = 0;
             s.IpAddress = L"host";
             s.IpPort = 5000;
         },
         Join({BaseStart(0), {"SetBaseMessageTypes 7", "Reserved113", "MountPointOff", "SetModemGprs 0", "InitModem",
                              "SetBaseOutput2 4 3", "SetRtkModeEx 0 0", "SetDirectIp host 5000"},
               baseEnd}),
         {571}},
        {"base, other device on a Bluetooth port", 4,
         [&](AppSettings& s) {
             base(3, 2)(s);
             // The port name leads to "SetBluetoothPort BT1" ahead of the output on port 2.
             s.ExternalPort = L"BT1";
         },
         Join({BaseStart(0), {"SetBaseMessageTypes 0"}, kLinksOff,
               {"SetBluetoothPort BT1", "SetBaseOutput2 2 5", "SetRtkModeEx 0 0"}, baseEnd}),
         {}},
        {"base, Bluetooth long range on model 9", 9, base(4, 8),
         Join({BaseStart(3), {"ClearBluetoothNetwork", "DifferentialOutputOff", "SetBaseOutput 3 7", "SetRtkMode 0"},
               baseEnd}),
         {}},
        {"rover, raw data refused", 4,
         [](AppSettings& s) {
             s.SurveyMode = 0;
             // Here the refused command is "SetRecording 1", which gives message 478; the modem
             // commands after it are still sent.
             s.RecRawData = true;
             s.AntennaName = L"X";
         },
         {"QueryPort", "SetAntennaReduction 1", "SetRtkModeEx 1 0", "SetAntennaHeight 0.000 0", "SetAntennaName X",
          "SetObiOutput 1", "EnableWtiOutput", "EnableA2dOutput", "SetLocalCoordSystem 0", "SetRecordingInterval 1",
          "SetMemory 0", "ClearRecordingFlag", "SetRecording 1", "QueryModem", "SetModemKvn 0"},
         {478}},
    };
    for (const Case& c : cases) {
        CKVBDoc doc;
        ConfigRecorder gps;
        gps.model = c.model;
        // The document's processor reads the recording flag of this receiver.
        doc.Process().Handler().SetReceiver(&gps);
        if (std::string(c.label).find("refused") != std::string::npos)
            gps.refused = {"SetDirectIp", "SetRecording"};
        AppSettings settings;
        settings.BaseStationId = 7;
        settings.BaseLat = 0;
        settings.BaseLon = 15;
        settings.BaseAlt = 10;
        // Called after the defaults, so a row may override them.
        c.settings(settings);
        // A fix at the base position: the plausibility check passes at its first try.
        gps.SetCurrent(Epoch(0, 15, 10));
        ReceiverSetup setup(settings, 10);
        setup.Run(gps, &doc);
        EXPECT_EQ(gps.Sent(), c.sent) << c.label;
        EXPECT_EQ(setup.Messages, c.messages) << c.label;
        // Holds for the refused raw data row: the setup must also clear its own raw data flag, not
        // just report the failure.
        if (!c.messages.empty() && c.messages.back() == 478) {
            EXPECT_FALSE(setup.RecRawData) << c.label;
        }
    }
}

// Refusing SetBasePosition makes the sending visible in the messages: 565 can appear just if the
// command was tried. At 0 m it stands alone; at 150 m the distance message 829 comes before it,
// which shows that the warning doesn't stop the command.
TEST_F(ConfigureReceiverTest, a_far_base_position_is_told_and_still_sent) {
    for (double distance : {0.0, 150.0}) {
        CKVBDoc doc;
        ConfigRecorder gps;
        gps.refused = {"SetBasePosition"};
        AppSettings settings;
        settings.ConfigType = 0;
        settings.SurveyMode = 0;
        settings.BaseLat = 0;
        settings.BaseLon = 15;
        settings.BaseAlt = 10;
        // 150 m east of the base on the equator.
        gps.SetCurrent(Epoch(0, 15 + distance / 111319.49, 10));
        ReceiverSetup setup(settings, 10);
        setup.Run(gps, &doc);
        const std::vector<int> expected = distance > 100 ? std::vector<int>{829, 565} : std::vector<int>{565};
        EXPECT_EQ(setup.Messages, expected) << distance;
    }
}

// The settings are left at their defaults, without an antenna name, so the setup asks the receiver
// and must keep the answer.
TEST_F(ConfigureReceiverTest, the_rover_keeps_the_antenna_name_the_receiver_reports) {
    CKVBDoc doc;
    ConfigRecorder gps;
    AppSettings settings;
    ReceiverSetup setup(settings, 10);
    setup.Run(gps, &doc);
    EXPECT_EQ(setup.AntennaName, L"ANT1");
}

} // namespace

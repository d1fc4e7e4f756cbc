// The receiver configuration on the real driver and the simulated receiver on a pseudo-terminal:
// for each branch the sentences the receiver received, in order, and the messages of the steps it
// refused; and the antenna alerts the tick raises from the state the receiver reports over time.
#include "app/config/tests/simulated_receiver.h"
#include "app/frame/configure_receiver.h"
#include "app/frame/kvb_doc.h"
#include "app/frame/resource_ids.h"
#include "app/frame/tests/frame_fixture.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_folders.h"
#include "platform/ui/modal_hooks.h"
#include "platform/ui/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using Sentences = std::vector<std::string>;

// The base position of every case, where the simulated receiver stands, so that the plausibility
// check passes at once.
constexpr double kLatitude = 46.0512345, kLongitude = 14.5054321, kHeight = 342.25;

struct Case {
    const char* label;
    int model;
    std::vector<std::string> refused; // command words the receiver answers NAK
    std::function<void(AppSettings&)> settings;
    Sentences sent;
    std::vector<int> messages;
};

std::function<void(AppSettings&)> Base(int link, int format, std::function<void(AppSettings&)> more = {}) {
    return [=](AppSettings& s) {
        s.ConfigType = 0;
        s.SurveyMode = 0;
        s.BaseDataLink = link;
        s.BaseFormat = format;
        if (more)
            more(s);
    };
}

Sentences Join(std::initializer_list<Sentences> parts) {
    Sentences all;
    for (const Sentences& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class ReceiverSetupOnSimulator : public frame_testing::FreshProgramRoot {
protected:
    void SetUp() override {
        FreshProgramRoot::SetUp();
        static const int started = KRAVStartLibrary(Root().c_str(), files::ProgramFile().c_str());
        (void)started;
        ui::SetProgramResources(ui::ResourceModule::Embedded("rudizodiv"));
        std::filesystem::create_directories(Host("Devices"));
    }

    simreceiver::SimConfig Config(int model) {
        simreceiver::SimConfig config;
        config.model = model;
        config.track.latitude = kLatitude;
        config.track.longitude = kLongitude;
        config.track.altitude = kHeight - config.track.separation;
        return config;
    }
};

TEST_F(ReceiverSetupOnSimulator, each_branch_sends_its_sentences_in_order) {
    const Sentences rover = {"$PZEBQ,PRT", "$PZEBS,ANR,ON", "$PZEBS,CPD,MOD,ROV,0"};
    const Sentences roverOutputs = {"$PZEBS,NME,OBI,A,ON,1.00", "$PZEBS,NME,WTI,A,ON,1.00", "$PZEBS,NME,A2D,A,ON,1.00"};
    const Sentences rawData = {"$PZEBS,DRI,1.000000", "$PZEBS,MEM,0", "$PZEBS,REC,Y"};
    const Sentences kvn = {"$PZEBQ,MDM", "$PZEBS,MDM,PAR,KVN,N"};
    const Sentences linksOff = {"$PZEBS,DIP,OFF", "$PZEBS,NTR,MTP,OFF", "$PZEBS,BAS,OFF"};
    const Sentences baseEnd = {"$PZEBS,NME,A2D,A,ON,1.00", "$PZEBQ,OCC", "$PZEBQ,FIL,CUR", "$PZEBS,REC,N"};
    const std::string position = "$PZEBS,POS,4603.0740700,N,01430.3259260,E,342.2500";
    // Every base: the antenna (its name asked for), no virtual antenna, the station id, the position.
    const auto baseStart = [&](const char* reference) {
        return Sentences{"$PZEBQ,PRT",         "$PZEBS,ANR,ON", "$PZEBS,ANH,0.000000,V", "$PZEBQ,ANP,OWN",
                         "$PZEBS,ANP,OUT,OFF", "$PZEBS,STI,7",  position + reference};
    };
    const Sentences rtcm30 = {"$PZEBS,RTC,TYP,1000", "$PZEBS,RTC,TYP,1004,1", "$PZEBS,RTC,TYP,1006,13",
                              "$PZEBS,RTC,TYP,1012,1", "$PZEBS,RTC,TYP,1033,31"};
    const Sentences cmr = {"$PZEBS,CMR,TYP,0,1", "$PZEBS,CMR,TYP,1,30", "$PZEBS,CMR,TYP,2,30", "$PZEBS,CMR,TYP,3,1"};
    const Sentences gprs = {"$PZEBS,MDM,PAR,PTC,1,IPT,0"};
    const Sentences modemOn = {"$PZEBQ,MDM", "$PZEBS,MDM,ON", "$PZEBS,MDM,INI", "$PZEBQ,MDM"};
    const auto ntrip = [](const wchar_t* mountPoint) {
        return Base(2, 5, [=](AppSettings& s) {
            s.NetworkProtocol = 1;
            s.IsExternalGpsBase = true;
            s.GprsAccessPoint = L"apn";
            s.NtripAddress = L"caster";
            s.NtripPort = 2101;
            s.NtripMountPoit = mountPoint;
        });
    };
    const Sentences ntripStart = Join(
        {baseStart(""),
         {"$PZEBS,RTC,TYP,0", "$PZEBS,RTC,TYP,18,1", "$PZEBS,RTC,TYP,23,31", "$PZEBS,RTC,TYP,24,13", "$PZEBS,DIP,OFF"},
         gprs,
         {"$PZEBS,MDM,PAR,PTC,1,APN,apn,LGN,,PWD,"},
         modemOn,
         {"$PZEBS,BAS,E,RT2", "$PZEBS,CPD,MOD,BAS,0", "$PZEBS,NTR,PAR,ADD,caster,PRT,2101,LGN,,PWD,,TYP,1"}});
    const Sentences ntripEnd = {"$PZEBQ,OCC", "$PZEBQ,FIL,CUR", "$PZEBS,REC,N"};
    const auto roverWithName = [](bool rawData) {
        return [=](AppSettings& s) {
            s.SurveyMode = 0;
            s.AntennaName = L"X";
            s.RecRawData = rawData;
        };
    };
    const Case cases[] = {
        {"rover, real time",
         4,
         {},
         roverWithName(false),
         Join({rover,
               {"$PZEBS,ANH,0.000000,V", "$PZEBS,ANP,OWN,X"},
               roverOutputs,
               {"$PZEBS,LCS,OFF", "$PZEBS,REC,N"},
               kvn}),
         {}},
        {"rover, post-processing, model 10, external, slant, raw data",
         10,
         {},
         [](AppSettings& s) {
             s.SurveyMode = 1;
             s.IsExternalGps = true;
             s.AntennaSlant = true;
             s.AntennaHeight = 1.5;
             s.RecRawData = true;
         },
         Join({{"$PZEBQ,PRT", "$PZEBS,ANR,ON", "$PZEBS,BTH,NET,OFF", "$PZEBS,OUT,DIF,OFF", "$PZEBS,CPD,MOD,ROV",
                "$PZEBS,ANH,1.500000,S", "$PZEBQ,ANP,OWN", "$PZEBS,LCS,OFF"},
               rawData,
               {"$PZEBQ,REC"}}),
         {}},
        {"rover, slant with a foreign antenna on model 4, receiver coordinates",
         4,
         {},
         [](AppSettings& s) {
             s.SurveyMode = 0;
             s.AntennaSlant = true;
             s.AntennaHeight = 2;
             s.AntennaRadius = 0.1;
             s.AntennaVerticalOffset = 0.05;
             s.AntennaName = L"Veltra G1/G2";
             s.RTCMCoordTransform = true;
         },
         Join({rover, {"$PZEBS,ANH,2.000000,S"}, roverOutputs, {"$PZEBS,LCS,ON", "$PZEBS,REC,N"}, kvn}),
         {}},
        {"base, post-processing, raw data with its site",
         4,
         {},
         [](AppSettings& s) {
             s.ConfigType = 0;
             s.SurveyMode = 1;
             s.RecRawData = true;
             s.BaseSiteId = L"S1";
         },
         Join({{"$PZEBQ,PRT", "$PZEBS,ANR,ON", "$PZEBS,ANH,0.000000,V", "$PZEBQ,ANP,OWN"},
               linksOff,
               {"$PZEBS,CPD,MOD,ROV,0", "$PZEBS,NME,A2D,A,ON,1.00"},
               rawData,
               {"$PZEBQ,REC", "$PZEBS,OCC,0,0,S1,"},
               kvn}),
         {}},
        {"base, UHF radio, RTCM 3.2 on model 4 becomes 3.0",
         4,
         {},
         Base(0, 8),
         Join({baseStart(""), rtcm30, linksOff, {"$PZEBS,BAS,B,RT3", "$PZEBS,CPD,MOD,BAS,0"}, baseEnd, kvn}),
         {}},
        {"base, network link on model 10 becomes the radio of its port",
         10,
         {},
         Base(2, 0),
         Join({baseStart(",SPT"),
               {"$PZEBS,BTH,NET,OFF", "$PZEBS,OUT,DIF,OFF", "$PZEBQ,RDP,TYP,D", "$PZEBS,OBX,RNX,A,ON,1.00,&SCN,101",
                "$PZEBS,OBX,ATR,A,ON,31,&ANM,RNM", "$PZEBS,CPD,MOD,BAS"},
               baseEnd}),
         {}},
        {"base, GSM modem",
         4,
         {},
         Base(1, 3),
         Join({baseStart(""),
               cmr,
               {"$PZEBS,DIP,OFF", "$PZEBS,NTR,MTP,OFF", "$PZEBS,MDM,PAR,PTC,0"},
               modemOn,
               {"$PZEBS,BAS,E,CMP", "$PZEBS,CPD,MOD,BAS,0"},
               baseEnd,
               kvn}),
         {}},
        {"base, NTRIP from an external base",
         4,
         {},
         ntrip(L"SIM1"),
         Join({ntripStart, {"$PZEBS,NTR,MTP,SIM1"}, ntripEnd, kvn}),
         {}},
        // The caster's table has no such mount point: the receiver answers that it cannot connect.
        {"base, NTRIP to a mount point the caster lacks",
         4,
         {},
         ntrip(L"MP"),
         Join({ntripStart, {"$PZEBS,NTR,MTP,MP"}, ntripEnd, kvn}),
         {IDS_NETWORK_FAILED}},
        {"base, direct IP, refused",
         4,
         {"DIP,RIP"},
         Base(2, 4,
              [](AppSettings& s) {
                  s.NetworkProtocol = 0;
                  s.IpAddress = L"host";
                  s.IpPort = 5000;
              }),
         Join({baseStart(""),
               cmr,
               {"$PZEBS,NTR,MTP,OFF"},
               gprs,
               modemOn,
               {"$PZEBS,BAS,E,CMR", "$PZEBS,CPD,MOD,BAS,0", "$PZEBS,DIP,RIP,host,PRT,5000"},
               baseEnd,
               kvn}),
         {IDS_NETWORK_FAILED}},
        {"base, other device on a Bluetooth port",
         4,
         {},
         Base(3, 2, [](AppSettings& s) { s.ExternalPort = L"BT1"; }),
         Join({baseStart(""),
               {"$PZEBS,RNX,TYP,4,1,31"},
               linksOff,
               {"$PZEBS,BTH,PRT,BT1", "$PZEBS,PRT,C,,ON", "$PZEBS,BAS,C,OBX", "$PZEBS,CPD,MOD,BAS,0"},
               baseEnd,
               kvn}),
         {}},
        {"base, Bluetooth long range on model 9",
         9,
         {},
         Base(4, 8),
         Join({baseStart(",SPT"),
               {"$PZEBS,BTH,NET,OFF", "$PZEBS,OUT,DIF,OFF", "$PZEBS,RT3,ALL,H,OFF", "$PZEBS,RT3,1006,H,ON,13.00",
                "$PZEBS,RT3,1033,H,ON,31.00", "$PZEBS,RT3,1230,H,ON,13.00", "$PZEBS,RT3,1074,H,ON,1.00",
                "$PZEBS,RT3,1084,H,ON,1.00", "$PZEBS,RT3,1094,H,ON,1.00", "$PZEBS,RT3,1104,H,ON,1.00",
                "$PZEBS,RT3,1114,H,ON,1.00", "$PZEBS,RT3,1124,H,ON,1.00", "$PZEBS,CPD,MOD,BAS"},
               baseEnd,
               kvn}),
         {}},
        // A refused step is told and the rest still runs.
        {"base, position refused",
         4,
         {"POS"},
         Base(0, 8),
         Join({baseStart(""), rtcm30, linksOff, {"$PZEBS,BAS,B,RT3", "$PZEBS,CPD,MOD,BAS,0"}, baseEnd, kvn}),
         {IDS_BASE_POSITION_FAILED}},
        {"rover, raw data refused",
         4,
         {"REC,Y"},
         roverWithName(true),
         Join({rover, {"$PZEBS,ANH,0.000000,V", "$PZEBS,ANP,OWN,X"}, roverOutputs, {"$PZEBS,LCS,OFF"}, rawData, kvn}),
         {IDS_CANNOT_RECORD_RAW}},
        {"rover, antenna height and name refused",
         4,
         {"ANH", "ANP,OWN"},
         roverWithName(false),
         Join({rover,
               {"$PZEBS,ANH,0.000000,V", "$PZEBS,ANP,OWN,X"},
               roverOutputs,
               {"$PZEBS,LCS,OFF", "$PZEBS,REC,N"},
               kvn}),
         {IDS_ANTENNA_HEIGHT_FAILED, IDS_ANTENNA_TYPE_FAILED}},
    };
    for (const Case& c : cases) {
        simreceiver::SimConfig config = Config(c.model);
        config.conditions.refused = c.refused;
        SimulatedReceiver receiver(Root(), config);
        ASSERT_TRUE(receiver.Opened()) << c.label;
        CKVBDoc doc;
        doc.Process().Handler().SetReceiver(&receiver.Driver());
        AppSettings settings;
        settings.BaseStationId = 7;
        settings.BaseLat = kLatitude;
        settings.BaseLon = kLongitude;
        settings.BaseAlt = kHeight;
        c.settings(settings);
        // The base's plausibility check gives the driver 2 s for a fix, as a configuration started
        // long after the receiver was connected would; a starved simulator can take longer for its
        // first epoch, so the first fix is in first (the parser publishes none without a position).
        ASSERT_TRUE(receiver.WaitForFix()) << c.label << ": no fix from the simulator within 30 s";
        receiver.Mark();
        ReceiverSetup setup(settings, 10);
        setup.Run(receiver.Driver(), &doc);
        // The recording query after switching recording on goes out without a wait for its answer.
        for (size_t before = 0, i = 0; i < 20 && receiver.Commands().size() != before; ++i) {
            before = receiver.Commands().size();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        EXPECT_EQ(receiver.Commands(), c.sent) << c.label;
        EXPECT_EQ(setup.Messages, c.messages) << c.label;
        if (std::find(c.messages.begin(), c.messages.end(), IDS_CANNOT_RECORD_RAW) != c.messages.end()) {
            EXPECT_FALSE(setup.RecRawData) << c.label;
        }
        doc.Process().Handler().SetReceiver(nullptr);
    }
}

// The tick's alerts on a receiver whose external antenna and used satellites change over time: each
// change is told once, in the order the receiver went through them, and nothing else is told.
TEST_F(ReceiverSetupOnSimulator, the_tick_tells_each_change_the_receiver_reports) {
    const std::wstring connected = L"External antenna connected", shorted = L"External antenna shorted",
                       none = L"No external antenna", lossOfLock = L"Loss of lock.\nPlease initialize.";
    struct Row {
        const char* antenna;    // empty: the receiver reports no antenna state
        const char* satellites; // empty: every satellite in view is used
        std::vector<std::wstring> alerts;
    } rows[] = {
        // An antenna connected from the start is no news; a shorted one is still connected, so only
        // its own alert comes.
        {"connected:4,shorted:3,none:3,connected", "", {shorted, none, connected}},
        // Fewer than four satellites lose the lock; six regain it, so two satellites lose it again.
        {"", "8:4,3:3,6:3,2", {lossOfLock, lossOfLock}},
    };
    // The ticks start within the first two steps (the same alerts either way) and last until the
    // receiver has played the last step for a while; it sends one epoch a second.
    constexpr std::uint64_t kWatchedEpochs = 15;
    // One run of a row: the alerts shown, and how many came of a silent receiver.
    auto run = [&](const Row& row, std::vector<std::wstring>& shown, int& silences) {
        simreceiver::SimConfig config = Config(4);
        std::string error;
        if (*row.antenna != '\0') {
            ASSERT_TRUE(simreceiver::ParseAntennaScript(row.antenna, config.conditions.antenna, error)) << error;
        }
        if (*row.satellites != '\0') {
            ASSERT_TRUE(simreceiver::ParseSatelliteScript(row.satellites, config.conditions.satellites, error))
                << error;
        }
        SimulatedReceiver receiver(Root(), config);
        ASSERT_TRUE(receiver.Opened()) << row.antenna << row.satellites;
        // The alerts read the document's own receiver.
        ZebGpsCom& driver = receiver.Driver();
        CKVBDoc doc;
        doc.SetReceiver(receiver.ReleaseDriver());
        doc.Process().Start();
        // The first position comes before the first tick, as the view starts ticking on a fix.
        double x, y, z;
        GpsPositionRecord record{};
        for (int i = 0; i < 300 && !doc.Process().Handler().GetPosition(x, y, z, record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(doc.Process().Handler().GetPosition(x, y, z, record));
        // The antenna state is streamed once the configuration asks for it.
        if (*row.antenna != '\0') {
            ASSERT_TRUE(driver.EnableA2dOutput());
        }
        // A receiver that sends nothing for 1.5 s loses the lock too, whatever it used last: on a
        // starved machine the simulator's epoch can come that late. Such an alert is told apart by
        // the satellites of the record it came with, read as it shows (the position thread moves
        // on only at the next epoch, a second later), and kept out of the scripted ones.
        shown.clear();
        silences = 0;
        ui::ScopedMessageBoxHook hook([&](const ui::MessageBoxCall& call) {
            double hx, hy, hz;
            GpsPositionRecord now{};
            doc.Process().Handler().GetPosition(hx, hy, hz, now);
            if (call.text == lossOfLock && now.satellitesUsed >= 4)
                ++silences;
            else
                shown.push_back(call.text);
            return ui::IdOk;
        });
        while (receiver.Sim().EpochCount() < kWatchedEpochs) {
            doc.CheckStatusAlerts();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    // A silence merges with the scripted change next to it (the lock is lost already), so a run with
    // one says nothing of the alerts: the row is run again, and a run without silence must hold.
    for (const Row& row : rows) {
        std::vector<std::wstring> shown;
        int silences = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            run(row, shown, silences);
            if (HasFatalFailure() || silences == 0)
                break;
        }
        ASSERT_EQ(silences, 0) << row.antenna << row.satellites << ": every run met a silent receiver";
        EXPECT_EQ(shown, row.alerts) << row.antenna << row.satellites;
    }
}

} // namespace

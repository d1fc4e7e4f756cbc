// The command families of the maker's receivers over a pseudo-terminal, against a scripted
// receiver: the exact text of each command, the composites' order and stops, the queries' copies,
// and the texts refused before anything is sent.
#include "app/receiver/zeb_gps_com.h"

#include "app/config/ntrip_station.h"
#include "platform/time/tick_count.h"
#include "tools/simreceiver/receiver_protocol.h"

#include "sentences.h"
#include "test_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_sentences::Nmea;

// Answers by exact line first, then by prefix; other settings get the default (ACK).
class Replies {
public:
    // Replaces an earlier reply for the same line, so a test can change what the receiver says
    // between two commands.
    void Set(const std::string& line, const std::string& reply) {
        std::lock_guard lock(m_);
        exact_[line] = reply;
    }
    void SetPrefix(const std::string& prefix, const std::string& reply) {
        // The newest prefix goes to the front of the list, so when two prefixes fit a line the one
        // set last answers.
        std::lock_guard lock(m_);
        prefix_.insert(prefix_.begin(), {prefix, reply});
    }
    // Once `line` was answered, `changed` is answered with `reply`: the receiver's state moved on.
    void SetAfter(const std::string& line, const std::string& changed, const std::string& reply) {
        // The change waits until `line` is seen. It stays registered afterwards, so each later
        // `line` puts `reply` back over whatever Set gave `changed` in the meantime.
        std::lock_guard lock(m_);
        after_[line] = {changed, reply};
    }
    // Runs on the receiver's thread while the test may be setting replies on its own, hence the
    // lock. Looks in order at the pending state changes, the exact lines, the prefixes and then
    // the default.
    std::string operator()(const std::string& line) {
        std::lock_guard lock(m_);
        // Done before the lookup, so the new state already holds for the next query, and also for
        // this very line if it is its own `changed`.
        if (auto it = after_.find(line); it != after_.end())
            exact_[it->second.first] = it->second.second;
        if (auto it = exact_.find(line); it != exact_.end())
            return it->second;
        for (const auto& [prefix, reply] : prefix_)
            if (line.rfind(prefix, 0) == 0)
                return reply;
        // A setting without a script is acknowledged. A query without one gets an empty reply,
        // which ScriptedReceiver does not send, so the driver's command has to end by its silence
        // time.
        return line.rfind("$PZEBS,", 0) == 0 ? Nmea("PZEBR,ACK") : std::string();
    }

private:
    std::mutex m_;
    std::map<std::string, std::string> exact_;
    // Keyed by the line that causes the change; the value is the line whose answer changes, then
    // its new reply.
    std::map<std::string, std::pair<std::string, std::string>> after_;
    std::vector<std::pair<std::string, std::string>> prefix_;
};

// The identity reply for a model, with its fields taken from the simulator so that test and
// simulator agree. EXPECT is used because an ASSERT cannot stand in a function that returns a
// value.
std::string Rid(int model) {
    std::string fields;
    EXPECT_TRUE(simreceiver::RidFields(model, fields)) << model;
    return Nmea("PZEBR,RID," + fields);
}

// An open driver on COM7 with the receiver of the given model; the lines of the opening are cleared.
class CommandTest : public ::testing::Test {
protected:
    // The replies are set before the receiver's thread starts, so the queries of the opening find
    // them. A failed ASSERT returns from this helper alone: in SetUp it makes gtest skip the test
    // body, but a body that calls the helper itself runs on.
    void OpenWithModel(int model, ZebGpsCom& driver) {
        replies_.Set("$PZEBQ,PRT", Nmea("PZEBR,PRT,B,6"));
        replies_.Set("$PZEBQ,RID", Rid(model));
        replies_.Set("$PZEBQ,NPT", Nmea("PZEBR,NPT,1,0"));
        // A previous receiver must be gone by now. The assignment builds the new one before it
        // destroys the old one, and two threads reading the same master would take parts of each
        // other's lines. Tests that reopen therefore call TearDown first.
        receiver_ = std::make_unique<test_link::ScriptedReceiver>(
            pty_, [this](const std::string& line, speed_t) { return replies_(line); });
        ASSERT_TRUE(driver.Open(L"COM7"));
        // From here on Sent() holds what the test itself caused, which lets the tests compare
        // whole lists.
        receiver_->ClearLines();
    }
    void OpenWithModel(int model) { OpenWithModel(model, driver_); }
    void SetUp() override { OpenWithModel(5); }
    // The driver closes while the receiver still runs. Some tests call this in their body to
    // reopen with another model or driver, and gtest calls it again at the end, so both steps must
    // bear being repeated.
    void TearDown() override {
        driver_.Close();
        receiver_.reset();
    }
    // ScriptedReceiver records a line before it replies to it, so once a command has returned with
    // its answer, its line is in this list.
    std::vector<std::string> Sent() { return receiver_->Lines(); }
    std::string Last() {
        const auto lines = Sent();
        return lines.empty() ? std::string() : lines.back();
    }

    // The order of these members matters: they are destroyed from the last to the first. The
    // driver goes before the receiver, and the receiver's thread is joined before the replies and
    // the pseudo-terminal it uses disappear.
    test_link::PtyPort pty_{"COM7"};
    Replies replies_;
    std::unique_ptr<test_link::ScriptedReceiver> receiver_;
    ZebGpsCom driver_{test_link::AnsweredTimings()};
};

// Each case must put exactly one line on the link, so the whole list is compared and an additional
// command fails the test as much as a wrong text.
TEST_F(CommandTest, set_commands_write_their_exact_text) {
    ZebGpsCom& d = driver_;
    // Positions are written as degrees and minutes: -33.5 is 33 degrees 30 minutes, so
    // 3330.0000000,S, and longitudes have three digits for the degrees. 45.999999999999 has
    // 59.99999999994 minutes, which would round to 60 at seven decimals; it must carry over to
    // 4600, not appear as 4560. Texts that are too long are cut: a PIN of 12 digits to 9, a phone
    // number of 24 digits to 20. An empty PIN drops its field altogether.
    const struct {
        std::function<bool()> send;
        const char* line;
    } cases[] = {
        {[&] { return d.SetMemory(1); }, "$PZEBS,MEM,1"},
        {[&] { return d.SetRecording(false); }, "$PZEBS,REC,N"},
        {[&] { return d.SetRecordingInterval(0.5); }, "$PZEBS,DRI,0.500000"},
        {[&] { return d.SetFilePath(L"\\Storage Card\\Raw"); }, "$PZEBS,FIL,PTH,\\Storage Card\\Raw"},
        {[&] { return d.SetNrc(true); }, "$PZEBS,NRC,ON"},
        {[&] { return d.SetNrcFile(L"site4"); }, "$PZEBS,NRC,FIL,site4"},
        {[&] { return d.StartOccupation0(3, L"P12", L"fence post"); }, "$PZEBS,OCC,3,0,P12,fence post"},
        {[&] { return d.StartOccupation1(2, L"P13", L""); }, "$PZEBS,OCC,2,1,P13,"},
        {[&] { return d.SetAtl(false); }, "$PZEBS,ATL,OFF"},
        {[&] { return d.SetBrd(true); }, "$PZEBS,BRD,ON"},
        {[&] { return d.ResetObi(); }, "$PZEBS,OBI,RST"},
        {[&] { return d.SetStationId(L"0042"); }, "$PZEBS,STI,0042"},
        {[&] { return d.SetBasePosition(-33.5, 151.25, 12.3, 2); },
         "$PZEBS,POS,3330.0000000,S,15115.0000000,E,12.3000,ARP"},
        {[&] { return d.SetBasePosition(52.25, -1.5, -3.25, 0); }, "$PZEBS,POS,5215.0000000,N,00130.0000000,W,-3.2500"},
        {[&] { return d.SetBasePosition(45.999999999999, 7.0, 0, 1); },
         "$PZEBS,POS,4600.0000000,N,00700.0000000,E,0.0000,PC1"},
        {[&] { return d.SetKnownPoint(10.5, 20.25, 1, 0); }, "$PZEBS,KPI,1030.0000000,N,02015.0000000,E,1.0000,PC1"},
        {[&] { return d.SetKnownPoint(10.5, 20.25, 1, 5); }, "$PZEBS,KPI,1030.0000000,N,02015.0000000,E,1.0000,SPT"},
        {[&] { return d.SetRtkMode(0); }, "$PZEBS,CPD,MOD,BAS"},
        {[&] { return d.SetRtkModeEx(1, 2); }, "$PZEBS,CPD,MOD,ROV,2"},
        {[&] { return d.ResetRtk(); }, "$PZEBS,CPD,RST"},
        {[&] { return d.SetArrayLength(1.25); }, "$PZEBS,CPD,ARR,LEN,1.250000"},
        {[&] { return d.SetBaseOutput4(0, 2, 3, 9); }, "$PZEBS,BAS,A,RT3,D,RT3"},
        {[&] { return d.SetBaseOutput2(7, 5); }, "$PZEBS,BAS,A,OBX"},
        {[&] { return d.SetRtcmType(1000, 5); }, "$PZEBS,RTC,TYP,1000"},
        {[&] { return d.SetRtcmType(1006, 13); }, "$PZEBS,RTC,TYP,1006,13"},
        {[&] { return d.SetRtcmOutput(15, 0, 1); }, "$PZEBS,RT2,ALL,T,OFF"},
        {[&] { return d.SetRtcmOutput(2, 18, 1); }, "$PZEBS,RT2,18,C,ON,1.00"},
        {[&] { return d.SetRtcmOutput(1, 1006, 0); }, "$PZEBS,RT3,1006,B,OFF"},
        {[&] { return d.SetRtcmOutput(4, 1000, 1); }, "$PZEBS,RT3,ALL,A,OFF"},
        {[&] { return d.SetOrbaOutput(9, 4, 0, 31); }, "$PZEBS,OBX,RNX,M,OFF,&SCN,4"},
        {[&] { return d.SetCmrOutput(7, 1, 30); }, "$PZEBS,CMR,1,H,ON,30.00"},
        {[&] { return d.SetReferenceReceiver("TRM", 1); }, "$PZEBS,RCP,REF,TRM,1"},
        {[&] { return d.SetModemGsm(L"", L"+4930123456"); }, "$PZEBS,MDM,PAR,PTC,0,PHN,+4930123456"},
        {[&] { return d.SetModemGsm(L"123456789012", L"012345678901234567890123"); },
         "$PZEBS,MDM,PAR,PIN,123456789,PTC,0,PHN,01234567890123456789"},
        {[&] { return d.SetModemGprsAccess(L"1234", L"web", L"u", L"p"); },
         "$PZEBS,MDM,PAR,PIN,1234,PTC,1,APN,web,LGN,u,PWD,p"},
        {[&] { return d.SetModemGprs(1); }, "$PZEBS,MDM,PAR,PTC,1,IPT,1"},
        {[&] { return d.SetModemKvn(false); }, "$PZEBS,MDM,PAR,KVN,N"},
        {[&] { return d.SetModemAutoDial(); }, "$PZEBS,MDM,DAL,1"},
        {[&] { return d.SetDirectIp(L"192.0.2.1", 9000); }, "$PZEBS,DIP,RIP,192.0.2.1,PRT,9000"},
        {[&] { return d.SetDirectIpLogin(L"h", 1, L"l", L"p"); }, "$PZEBS,DIP,RIP,h,PRT,1,LGN,l,PWD,p"},
        {[&] { return d.SetNtrip(L"caster.example", 2101, L"rover", L"pw", 0); },
         "$PZEBS,NTR,PAR,ADD,caster.example,PRT,2101,LGN,rover,PWD,pw,TYP,0"},
        {[&] { return d.MountPointOff(); }, "$PZEBS,NTR,MTP,OFF"},
        {[&] { return d.SetRadioType(3, 3); }, "$PZEBS,RDP,TYP,D,KVQ"},
        {[&] { return d.SetRadioType(2, 9); }, "$PZEBS,RDP,TYP,A,NONE"},
        {[&] { return d.SetRadioTypeD("KVN"); }, "$PZEBS,RDP,TYP,D,KVN"},
        {[&] { return d.SetRadioParameters(1, 1, 3, 5, 2, 3, 0, 0, 1); }, "$PZEBS,RDP,PAR,B,KVN,5,,3,9600,HIG,1,0"},
        {[&] { return d.SetRadioParameters(3, 2, 9, 7, 9, 12, 1, 2, 2); }, "$PZEBS,RDP,PAR,D,KVQ,7,MAN,0,,LOW"},
        {[&] { return d.SetRadioParameters(0, 0, 0, 1, 0, 1, 0, 1, 2); }, "$PZEBS,RDP,PAR,A,KVM,1,,1,4800,LOW,,1"},
        {[&] { return d.SetRadioParameters(0, 0, 0, 1, 0, 1, 0, 2, 1); }, "$PZEBS,RDP,PAR,A,KVM,1,,1,4800,LOW,1,"},
        {[&] { return d.SetRadioParameters(5, 4, 0, 12, 0, 1, 0, 1, 1); }, "$PZEBS,RDP,PAR,F,QUR,12"},
        {[&] { return d.SetRadioParameters(1, 5, 5, 2, 3, 8, 0, 1, 1); }, "$PZEBS,RDP,PAR,B,KVP,2,,8,19200,OFF"},
        {[&] { return d.ClearBluetoothNetwork(); }, "$PZEBS,BTH,NET,OFF"},
        {[&] { return d.SetAntennaHeight(1.8, 1); }, "$PZEBS,ANH,1.800000,S"},
        {[&] { return d.SetAntenna(1.5, 0.0325, -0.01); }, "$PZEBS,ANT,1.500,0.0325,-0.0100"},
        {[&] { return d.SetAntennaReduction(7); }, "$PZEBS,ANR,ON"},
        {[&] { return d.SetAntennaReduction(2); }, "$PZEBS,ANR,ARP"},
        {[&] { return d.SetAntennaName(L"ZEB ANT 2"); }, "$PZEBS,ANP,OWN,ZEB ANT 2"},
        {[&] { return d.SetVirtualAntenna(true); }, "$PZEBS,ANP,OUT,ADVNULLANTENNA"},
        {[&] { return d.SetQzss(false); }, "$PZEBS,QZS,OFF"},
        {[&] { return d.SetConfiguration(3); }, "$PZEBS,CFG,DSE"},
        {[&] { return d.SetElevationMask(10); }, "$PZEBS,PEM,10"},
        {[&] { return d.SetDynamics(2); }, "$PZEBS,DYN,2"},
        {[&] { return d.SetLocalCoordSystem(true); }, "$PZEBS,LCS,ON"},
        {[&] { return d.Initialize(1); }, "$PZEBS,INI,1"},
        {[&] { return d.Reset(); }, "$PZEBS,RST"},
        {[&] { return d.PowerOff(); }, "$PZEBS,PWR,OFF"},
    };
    for (const auto& c : cases) {
        receiver_->ClearLines();
        EXPECT_TRUE(c.send()) << c.line;
        EXPECT_EQ(Sent(), std::vector<std::string>{c.line});
    }
    // Takes the place of the default ACK for settings, so the same kind of command that passed
    // above must now report false.
    replies_.SetPrefix("$PZEBS,", Nmea("PZEBR,NAK"));
    EXPECT_FALSE(driver_.SetMemory(0));
    EXPECT_FALSE(driver_.PowerOff());
}

// The two calls differ in the port alone. Port D carries AUT after the channel number 5, while
// port B leaves that field empty but keeps its comma, so the fields behind it do not shift.
TEST_F(CommandTest, radio_power_mode_is_written_only_on_port_d_of_the_receivers_that_have_it) {
    // The model is given to the driver by the identity reply during the opening, so another model
    // needs a new opening.
    TearDown();
    OpenWithModel(9);
    EXPECT_TRUE(driver_.SetRadioParameters(3, 1, 3, 5, 2, 3, 0, 0, 1));
    EXPECT_EQ(Last(), "$PZEBS,RDP,PAR,D,KVN,5,AUT,3,9600,HIG,1,0");
    EXPECT_TRUE(driver_.SetRadioParameters(1, 1, 3, 5, 2, 3, 0, 0, 1));
    EXPECT_EQ(Last(), "$PZEBS,RDP,PAR,B,KVN,5,,3,9600,HIG,1,0");
}

// Covers two outcomes without a line on the link: an argument that has no command gives false,
// while a request that needs no command gives true.
TEST_F(CommandTest, operations_without_a_command_send_nothing) {
    EXPECT_FALSE(driver_.SetRadioType(0, 8));
    EXPECT_FALSE(driver_.SetRadioType(0, 10));
    EXPECT_FALSE(driver_.SetRadioParameters(0, 8, 0, 1, 0, 1, 0, 0, 0));
    EXPECT_FALSE(driver_.SetRtcmOutput(0, -1, 1));
    EXPECT_FALSE(driver_.SetAntennaHeight(1, 2));
    EXPECT_FALSE(driver_.SetConfiguration(4));
    EXPECT_FALSE(driver_.SetRtkMode(2));
    EXPECT_FALSE(driver_.SetModemGprs(2));
    EXPECT_TRUE(driver_.SetBaseMessageTypes(3)) << "RTCM 3 MSM needs no message types";
    EXPECT_TRUE(driver_.SetBaseOutput(9, 1));
    EXPECT_TRUE(Sent().empty());

    TearDown();
    // The table of exact texts shows the same call succeeding on model 5, so the refusal here
    // comes from the model.
    OpenWithModel(7);
    EXPECT_FALSE(driver_.SetModemAutoDial()) << "this receiver does not dial";
    EXPECT_TRUE(Sent().empty());
}

// A comma would start a new field, an asterisk a checksum, a dollar sign or line end a new
// command, and a zero character would cut the text short. Each of these in a text must stop the
// command before it reaches the link.
TEST_F(CommandTest, texts_that_would_add_fields_or_commands_are_refused_unsent) {
    ZebGpsCom& d = driver_;
    // `field` is how the error text has to begin, and `value` is the part of the refused text that
    // must not appear in it. The password with the zero character is built with its length of 4,
    // since a plain literal would end at the zero and lose the case.
    const struct {
        std::function<bool()> send;
        const wchar_t* field;
        const wchar_t* value;
    } cases[] = {
        {[&] { return d.SetNtrip(L"caster.example", 2101, L"rover", L"pw,TYP,1", 0); }, L"The password", L"pw,TYP,1"},
        {[&] { return d.SetNtrip(L"c", 1, L"a*b", L"pw", 0); }, L"The login name", L"a*b"},
        {[&] { return d.SetMountPoint(L"EPS\r\n$PZEBS,PWR,OFF"); }, L"The mount point", L"EPS"},
        {[&] { return d.SetModemGsm(L"12$4", L"1"); }, L"The PIN", L"12$4"},
        {[&] { return d.SetModemGprsAccess(L"", L"apn", L"l", std::wstring(L"pz\0q", 4)); }, L"The password", L"pz"},
        {[&] { return d.SetDirectIpLogin(L"h,PRT,9", 1, L"l", L"p"); }, L"The server address", L"h,PRT"},
        {[&] { return d.SetStationId(L"1,2"); }, L"The station id", L"1,2"},
        {[&] { return d.StartOccupation0(1, L"P1", L"a,b"); }, L"The occupation description", L"a,b"},
        {[&] { return d.SetAntennaName(L"ANT\n"); }, L"The antenna name", L"ANT"},
        {[&] { return d.AddBluetoothNetwork(L"(001122334455)", 2, L"x,y"); }, L"The device text", L"x,y"},
        {[&] { return d.SetBluetoothPort(L"C*"); }, L"The Bluetooth port", L"C*"},
        {[&] { return d.SetReferenceReceiver("A,B", 1); }, L"The reference receiver", L"A,B"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.send()) << c.field;
        // Read right after its own command, because the next one replaces or clears the reason.
        const std::wstring error = driver_.LastCommandError();
        // rfind with position 0 looks at the start alone, so this means "begins with".
        EXPECT_EQ(error.rfind(c.field, 0), 0u) << c.field;
        EXPECT_EQ(error.find(c.value), std::wstring::npos) << "the refused value is not shown";
    }
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(driver_.SetAntennaName(L"ANT"));
    EXPECT_TRUE(driver_.LastCommandError().empty()) << "a command that went out clears the reason";
}

// A composite sends its next command after the previous one was acknowledged. Here the third is
// refused, so the list has to end with it and the call has to report false.
TEST_F(CommandTest, composites_stop_at_the_first_refused_command) {
    replies_.Set("$PZEBS,RT3,1006,B,ON,13.00", Nmea("PZEBR,NAK"));
    EXPECT_FALSE(driver_.SetBaseOutput(4, 1));
    const std::vector<std::string> sent = {"$PZEBS,RT3,ALL,B,OFF", "$PZEBS,RT3,1004,B,ON,1.00",
                                           "$PZEBS,RT3,1006,B,ON,13.00"};
    EXPECT_EQ(Sent(), sent);

    receiver_->ClearLines();
    // The default ACK lets these composites run to their end, so the lists show the full order of
    // their commands.
    EXPECT_TRUE(driver_.SetBaseMessageTypes(7));
    const std::vector<std::string> cmr = {"$PZEBS,CMR,TYP,0,1", "$PZEBS,CMR,TYP,1,30", "$PZEBS,CMR,TYP,2,30",
                                          "$PZEBS,CMR,TYP,3,1"};
    EXPECT_EQ(Sent(), cmr);

    receiver_->ClearLines();
    // The second argument is the port counted from 0: 3 gives port D here, as 1 gave port B above.
    EXPECT_TRUE(driver_.SetBaseOutput(1, 3));
    const std::vector<std::string> orba = {"$PZEBS,OBX,RNX,D,ON,1.00,&SCN,100", "$PZEBS,OBX,ATR,D,ON,31,&ANM,RNM"};
    EXPECT_EQ(Sent(), orba);
}

// GPS is switched on first in each mode, and the modes without GPS switch it off last, once
// GLONASS has been acknowledged. In this order the receiver is not left with both systems off on
// the way.
TEST_F(CommandTest, operating_modes_are_set_in_a_safe_order_and_read_back) {
    // Mode 4 shows the full path: GPS on, configuration SSL, GLONASS on, GPS off. Mode 7 does not
    // exist; the call fails, though the leading GPS command has gone out by then.
    const struct {
        int mode;
        std::vector<std::string> sent;
        bool ok;
    } setCases[] = {
        {0, {"$PZEBS,GPS,ON", "$PZEBS,CFG,SSL", "$PZEBS,GLO,OFF"}, true},
        {3, {"$PZEBS,GPS,ON", "$PZEBS,CFG,DSE", "$PZEBS,GLO,ON"}, true},
        {4, {"$PZEBS,GPS,ON", "$PZEBS,CFG,SSL", "$PZEBS,GLO,ON", "$PZEBS,GPS,OFF"}, true},
        {7, {"$PZEBS,GPS,ON"}, false},
    };
    for (const auto& c : setCases) {
        receiver_->ClearLines();
        EXPECT_EQ(driver_.SetOperatingMode(c.mode), c.ok) << c.mode;
        EXPECT_EQ(Sent(), c.sent) << c.mode;
    }
    // Mode 5 would end with GPS off. With GLONASS refused the sequence breaks off before that
    // step.
    replies_.Set("$PZEBS,GLO,ON", Nmea("PZEBR,NAK"));
    receiver_->ClearLines();
    EXPECT_FALSE(driver_.SetOperatingMode(5));
    const std::vector<std::string> stopped = {"$PZEBS,GPS,ON", "$PZEBS,CFG,DSE", "$PZEBS,GLO,ON"};
    EXPECT_EQ(Sent(), stopped) << "GPS stays on when GLONASS did not come on";

    // The mode follows from three answers together: SSL with GPS alone is 0, with both systems 2,
    // with GLONASS alone 4. TSL gives 6 whatever the two systems report, as the last two rows
    // show.
    const struct {
        const char* cfg;
        const char* gps;
        const char* glo;
        int mode;
    } getCases[] = {
        {"SSL", "ON", "OFF", 0}, {"DSL", "ON", "ON", 1},  {"SSL", "ON", "ON", 2}, {"DSE", "ON", "ON", 3},
        {"SSL", "OFF", "ON", 4}, {"DSE", "OFF", "ON", 5}, {"TSL", "ON", "ON", 6}, {"TSL", "OFF", "OFF", 6},
    };
    for (const auto& c : getCases) {
        replies_.Set("$PZEBQ,CFG", Nmea(std::string("PZEBR,CFG,") + c.cfg));
        replies_.Set("$PZEBQ,GPS", Nmea(std::string("PZEBR,GPS,") + c.gps));
        replies_.Set("$PZEBQ,GLO", Nmea(std::string("PZEBR,GLO,") + c.glo));
        // Starts from a value that is no mode, so an output left unwritten cannot pass for the
        // result of the round before.
        int mode = -1;
        ASSERT_TRUE(driver_.GetOperatingMode(mode, 0)) << c.cfg;
        EXPECT_EQ(mode, c.mode) << c.cfg << c.gps << c.glo;
    }
}

TEST_F(CommandTest, link_queries_copy_the_reply_records) {
    // The replies come in two shapes, and each query has to read its own: MDM and NTR carry
    // name:value fields, DIP has names and values in turn, separated by commas.
    replies_.Set("$PZEBQ,MDM", Nmea("PZEBR,MDM,DIALING,PIN:1234,PTC:1,APN:web,LGN:me,PWD:pw,PHN:555"));
    replies_.Set("$PZEBQ,DIP", Nmea("PZEBR,DIP,RIP,192.0.2.9,PRT,2102,LGN,base,PWD,pw2"));
    replies_.Set("$PZEBQ,NTR", Nmea("PZEBR,NTR,ADD:caster.example,PRT:2101,LGN:rover,PWD:pw3"));
    // The mount point query begins with the text of the query above it. Exact lines keep the two
    // answers apart; a prefix would catch both.
    replies_.Set("$PZEBQ,NTR,MTP", Nmea("PZEBR,NTR,MTP,EPS"));
    replies_.Set("$PZEBQ,RDP,PAR,F", Nmea("PZEBR,RDP,PAR,F,KVN,ON,05,MAN,3,9600,HIG,x,x,25,x,x,x,0,1,x,x,GMSK"));
    replies_.Set("$PZEBQ,BTH,STS", Nmea("PZEBR,BTH,STS,1,1,Rover A,(0011A2B3C4D5),0"));
    replies_.Set("$PZEBQ,BTH", Nmea("PZEBR,BTH,,C,NONE"));

    int state = -1, gprs = -1;
    EXPECT_TRUE(driver_.QueryModemSignal(gprs, state));
    EXPECT_EQ(state, 4);
    EXPECT_EQ(gprs, 1);
    std::wstring pin, apn, login, password;
    EXPECT_TRUE(driver_.QueryModemGprs(pin, apn, login, password));
    // Comparing the four texts joined checks each of them and their order at once; the modem's
    // phone number is in the reply but not among the outputs.
    EXPECT_EQ(pin + apn + login + password, L"1234webmepw");
    std::wstring host;
    int port = 0;
    // `login` and `password` still hold the modem's values here, so the checks that follow also
    // prove that each query overwrites them.
    EXPECT_TRUE(driver_.QueryDirectIp(host, port, login, password));
    EXPECT_EQ(host, L"192.0.2.9");
    EXPECT_EQ(port, 2102);
    EXPECT_EQ(login + password, L"basepw2");
    EXPECT_TRUE(driver_.QueryNtrip(host, port, login, password));
    EXPECT_EQ(host, L"caster.example");
    EXPECT_EQ(port, 2101);
    EXPECT_EQ(password, L"pw3");
    std::wstring mount;
    EXPECT_TRUE(driver_.QueryMountPoint(mount));
    EXPECT_EQ(mount, L"EPS");
    int values[9] = {};
    // Port 5 is asked for as F. In the numbers, channel "05" becomes 5 and the speed 9600 becomes
    // the index 2, the form in which SetRadioParameters takes them.
    EXPECT_TRUE(driver_.QueryRadioParametersEx(5, values));
    EXPECT_EQ(Last(), "$PZEBQ,RDP,PAR,F");
    const int expected[9] = {1, 0, 3, 5, 2, 3, 1, 1, 1};
    EXPECT_TRUE(std::equal(values, values + 9, expected));
    BluetoothStatusReply status;
    EXPECT_TRUE(driver_.QueryBluetoothState(status));
    // The address keeps its parentheses, the same form that AddBluetoothNetwork is given.
    EXPECT_STREQ(status.devices[0].second, "(0011A2B3C4D5)");
    std::wstring setting;
    EXPECT_TRUE(driver_.QueryBluetooth(setting));
    EXPECT_EQ(setting, L"NONE");

    // Without an answer the outputs stay as they were.
    int untouched = 77;
    // No reply is set for this query and the default ACK covers settings alone, so the call waits
    // out the silence time and then fails.
    EXPECT_FALSE(driver_.QueryRadioType(1, untouched));
    EXPECT_EQ(untouched, 77);
}

// The steps depend on the first state query. A modem already in INIT needs nothing but a second
// query that confirms it.
TEST_F(CommandTest, modem_initialisation_runs_from_the_state_it_finds) {
    replies_.Set("$PZEBQ,MDM", Nmea("PZEBR,MDM,INIT"));
    EXPECT_TRUE(driver_.InitModem());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$PZEBQ,MDM", "$PZEBQ,MDM"}));

    // Off: switched on, initialised (ACK, then the result), checked.
    receiver_->ClearLines();
    replies_.Set("$PZEBQ,MDM", Nmea("PZEBR,MDM,OFF"));
    replies_.Set("$PZEBS,MDM,ON", Nmea("PZEBR,ACK"));
    replies_.Set("$PZEBS,MDM,INI", Nmea("PZEBR,ACK") + Nmea("PZEBR,MDM,INI,OK"));
    // Without this change the closing check would still read OFF. The answer must switch in the
    // middle of one InitModem call, where the test cannot step in.
    replies_.SetAfter("$PZEBS,MDM,INI", "$PZEBQ,MDM", Nmea("PZEBR,MDM,INIT"));
    EXPECT_TRUE(driver_.InitModem());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$PZEBQ,MDM", "$PZEBS,MDM,ON", "$PZEBS,MDM,INI", "$PZEBQ,MDM"}));

    replies_.Set("$PZEBQ,MDM", Nmea("PZEBR,MDM,ON"));
    // The change registered above is still in force, so after this MDM,INI the state query would
    // answer INIT. The call must fail all the same, because the result was FAIL.
    replies_.Set("$PZEBS,MDM,INI", Nmea("PZEBR,ACK") + Nmea("PZEBR,MDM,INI,FAIL"));
    EXPECT_FALSE(driver_.InitModem());
    // A modem that is dialing is neither ready nor to be initialised, so the call reports false.
    replies_.Set("$PZEBQ,MDM", Nmea("PZEBR,MDM,DIALING"));
    EXPECT_FALSE(driver_.InitModem());
}

// Builds the receiver's table reply from a recorded caster log: a header line, then the log from
// SOURCETABLE on. The log needs that word, since substr throws when find returns npos.
std::string CasterAnswer() {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/links/ntrip_sourcetable.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string log = s.str();
    log = log.substr(log.find("SOURCETABLE"));
    std::string out = "$PZEBR,NTR,TBL\r\n";
    for (char c : log) {
        // The log is expected to end its lines with a bare line feed, and the link uses CR LF. A
        // log that already had CR LF would get a second CR.
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

TEST_F(CommandTest, caster_table_is_loaded_after_the_caster_answered) {
    // Two sentences arrive for one command: the ACK for the command itself, then the outcome at
    // the caster. The table is asked for after the second.
    replies_.Set("$PZEBS,NTR,LOD", Nmea("PZEBR,ACK") + Nmea("PZEBR,NTR,OK"));
    replies_.Set("$PZEBQ,NTR,TBL", CasterAnswer());
    NtripStationList list;
    ASSERT_TRUE(driver_.LoadNtripTable(list));
    EXPECT_EQ(list.Count(), 4);
    NtripStation last;
    // Positions count from 0, so 3 is the last of the four stations.
    list.GetAt(3, last);
    EXPECT_STREQ(last.mountPoint, "EPS");

    // The caster refuses: no table query, the list stays as it was.
    replies_.Set("$PZEBS,NTR,LOD", Nmea("PZEBR,ACK") + Nmea("PZEBR,NTR,FAIL"));
    receiver_->ClearLines();
    EXPECT_FALSE(driver_.LoadNtripTable(list));
    EXPECT_EQ(Sent(), std::vector<std::string>{"$PZEBS,NTR,LOD"});
    EXPECT_EQ(list.Count(), 4);

    // The table never comes.
    replies_.Set("$PZEBS,NTR,LOD", Nmea("PZEBR,NTR,OK"));
    replies_.Set("$PZEBQ,NTR,TBL", "");
    EXPECT_FALSE(driver_.LoadNtripTable(list));
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(CommandTest, mount_point_result_follows_the_acknowledgement) {
    // A link that never counts as silent: only an answer ends a wait, and a NAK or a result that
    // did not end it would hold the command for its two-minute result wait.
    TearDown();
    // Overrides just the silence time, with one hour. The timings are given to the constructor, so
    // the fixture's own driver cannot be used and a local one takes over the port.
    auto timings = test_link::AnsweredTimings();
    timings.silenceMs = 3600000;
    ZebGpsCom driver(timings);
    OpenWithModel(5, driver);
    const struct {
        std::string reply;
        bool ok;
    } cases[] = {
        {Nmea("PZEBR,ACK") + Nmea("PZEBR,NTR,OK"), true},
        {Nmea("PZEBR,ACK") + Nmea("PZEBR,NTR,FAIL"), false},
        {Nmea("PZEBR,NAK"), false},
    };
    for (const auto& c : cases) {
        replies_.Set("$PZEBS,NTR,MTP,EPS", c.reply);
        // The command runs on another thread so that the test can give up after one minute, before
        // the two-minute result wait could end the command by itself and hide the fault. The
        // future from std::async waits in its destructor, so even after a failed ASSERT the
        // command ends before `driver` and `c` go away.
        auto done = std::async(std::launch::async, [&] { return driver.SetMountPoint(L"EPS"); });
        ASSERT_EQ(done.wait_for(std::chrono::minutes(1)), std::future_status::ready)
            << "hang: the answer did not end the wait";
        EXPECT_EQ(done.get(), c.ok);
    }
    // TearDown closes the fixture's driver, not this one, so it is closed here while the receiver
    // still runs.
    driver.Close();
}

// The result is 0 for a refusal, 1 for an ACK and 2 for a reply of the query's own kind.
TEST_F(CommandTest, user_commands_go_out_unchanged_and_report_the_answer) {
    replies_.Set("$PZEBS,XYZ,1", Nmea("PZEBR,NAK"));
    replies_.Set("$PZEBS,ELM,5", Nmea("PZEBR,ACK"));
    replies_.Set("$PZEBQ,PEM", Nmea("PZEBR,PEM,10"));
    replies_.Set("$PZEBQ,NTR,MTP", Nmea("PZEBR,NTR,MTP,EPS"));
    replies_.Set("$PZEBS,NTR,MTP,X", Nmea("PZEBR,ACK") + Nmea("PZEBR,NTR,FAIL"));
    // Run first on purpose: the commands after it, the mount point query among them, must report
    // their own answers and not this old failure.
    EXPECT_FALSE(driver_.SetMountPoint(L"X")) << "its FAIL flag is left behind";
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,XYZ,1"), 0);
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,ELM,5"), 1);
    EXPECT_EQ(driver_.SendUserCommand("$PZEBQ,PEM"), 2) << "an own reply, no ACK";
    EXPECT_EQ(driver_.SendUserCommand("$PZEBQ,NTR,MTP"), 2);
    receiver_->ClearLines();
    // A line end inside the text would make two commands of it. It is refused with a reason and
    // must not show up in the list checked below.
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,ELM,5\r\n$PZEBS,PWR,OFF"), 0);
    EXPECT_FALSE(driver_.LastCommandError().empty());
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,A,B*12"), 1) << "commas and checksums of the user's own are kept";
    EXPECT_EQ(Sent(), std::vector<std::string>{"$PZEBS,A,B*12"});
}

TEST_F(CommandTest, recording_state_is_polled_at_most_every_ten_seconds) {
    // Time now moves by Advance alone, so the ten-second limit can be tested to the millisecond
    // without waiting.
    devclock::ScopedManualTicks ticks;
    EXPECT_TRUE(driver_.SetRecording(true));
    // The poll that follows the start may reach the receiver after SetRecording has returned, so
    // the test waits for it before it compares the lines.
    ASSERT_TRUE(test_link::Eventually([&] { return Sent().size() >= 2; }));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$PZEBS,REC,Y", "$PZEBQ,REC"}));

    // The lines arrive in order: a poll sent before the marker query would show before it.
    const auto pollsBeforeMarker = [&] {
        receiver_->ClearLines();
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(driver_.IsRecordingStopped());
        int memory = 0;
        // This query waits for its answer, so when it returns the receiver has read each line sent
        // before it, and the count is final.
        EXPECT_TRUE(driver_.QueryMemory(memory));
        const auto lines = Sent();
        return std::count(lines.begin(), lines.end(), "$PZEBQ,REC");
    };
    replies_.Set("$PZEBQ,MEM", Nmea("PZEBR,MEM,1"));
    EXPECT_EQ(pollsBeforeMarker(), 0) << "the start already polled";
    ticks.Advance(10000);
    EXPECT_EQ(pollsBeforeMarker(), 0) << "ten seconds are not yet more than ten";
    // 10001 ms since the last poll is the first moment that counts as more than ten seconds. The
    // check after this one shows that the new poll starts the period again.
    ticks.Advance(1);
    EXPECT_EQ(pollsBeforeMarker(), 1) << "one poll, however often it is asked";
    EXPECT_EQ(pollsBeforeMarker(), 0);

    // The receiver reports the stop unasked here. The polls above had no scripted answer, so
    // nothing had set the flag before.
    pty_.Send(Nmea("PZEBR,REC,S"));
    ASSERT_TRUE(test_link::Eventually([&] { return driver_.IsRecordingStopped(); }));
    // The flag stays set until it is cleared, since reading it does not reset it.
    driver_.ClearRecordingFlag();
    EXPECT_FALSE(driver_.IsRecordingStopped());
}

TEST_F(CommandTest, file_and_occupation_queries) {
    replies_.Set("$PZEBQ,FIL,CUR", Nmea("PZEBR,FIL,CUR,NONE"));
    std::wstring name = L"kept";
    // NONE means that no file is open: the query was answered but still reports false, and `name`
    // keeps its old text.
    EXPECT_FALSE(driver_.QueryCurrentFile(name));
    EXPECT_EQ(name, L"kept");
    replies_.Set("$PZEBQ,FIL,CUR", Nmea("PZEBR,FIL,CUR,A1234160305.ZEB"));
    EXPECT_TRUE(driver_.QueryCurrentFile(name));
    EXPECT_EQ(name, L"A1234160305.ZEB");

    // A running occupation (second number not 0) is not restarted.
    replies_.Set("$PZEBQ,OCC", Nmea("PZEBR,OCC,2,1,P7,post"));
    receiver_->ClearLines();
    EXPECT_FALSE(driver_.StartOccupation1Ex());
    EXPECT_EQ(Sent(), std::vector<std::string>{"$PZEBQ,OCC"});
    replies_.Set("$PZEBQ,OCC", Nmea("PZEBR,OCC,2,0,P7,post"));
    receiver_->ClearLines();
    // The start is put together from the answer: 2, P7 and post are taken over, and the second
    // number becomes 1. The current file is asked for in between, and the name set above answers
    // it.
    EXPECT_TRUE(driver_.StartOccupation1Ex());
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$PZEBQ,OCC", "$PZEBQ,FIL,CUR", "$PZEBS,OCC,2,1,P7,post"}));
}

TEST_F(CommandTest, bluetooth_scan_and_network) {
    replies_.Set("$PZEBS,BTH,SCN", Nmea("PZEBR,ACK") + Nmea("PZEBR,BTH,OK"));
    // Each record carries its own number and the total, here 1 of 2 and 2 of 2, and the results
    // come back as one array once both are in.
    replies_.Set("$PZEBQ,BTH,SCN", Nmea("PZEBR,BTH,SCN,1,2,Rover A,(0011A2B3C4D5),1") +
                                       Nmea("PZEBR,BTH,SCN,2,2,Rover B,(0011A2B3C4D6),0"));
    EXPECT_TRUE(driver_.StartBluetoothScan());
    BthDevice* devices = nullptr;
    int count = 0;
    ASSERT_TRUE(driver_.GetBluetoothScanResults(devices, count));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(devices[1].first, "Rover B");
    // The query allocates the array and the caller owns it, so it has to be freed with delete[].
    delete[] devices;

    replies_.Set("$PZEBS,BTH,NET,ADD,(0011A2B3C4D5),C", Nmea("PZEBR,ACK") + Nmea("PZEBR,BTH,OK"));
    receiver_->ClearLines();
    // Port 2 is written as C, and an empty device text leaves out its field together with the
    // comma.
    EXPECT_TRUE(driver_.AddBluetoothNetwork(L"(0011A2B3C4D5)", 2, L""));
    // The comparison respects case. "none" counts as a port name, so port C is switched on after
    // it; "NONE" means no port and switches C off.
    EXPECT_TRUE(driver_.SetBluetoothPort(L"none"));
    EXPECT_TRUE(driver_.SetBluetoothPort(L"NONE"));
    const std::vector<std::string> sent = {"$PZEBS,BTH,NET,ADD,(0011A2B3C4D5),C", "$PZEBS,BTH,PRT,none",
                                           "$PZEBS,PRT,C,,ON", "$PZEBS,BTH,PRT,NONE", "$PZEBS,PRT,C,,OFF"};
    EXPECT_EQ(Sent(), sent);
}

} // namespace

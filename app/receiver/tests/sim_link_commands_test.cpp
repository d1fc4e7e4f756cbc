// The link commands end to end against the simulated receiver over a pseudo-terminal: the
// simulator keeps the settings they change, runs the modem, NTRIP and radio states, and answers
// the queries with the replies the driver parses.
#include "app/receiver/zeb_gps_com.h"

#include "app/config/ntrip_station.h"
#include "tools/simreceiver/sim_receiver.h"

#include "test_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test a fresh simulator and an open driver, joined through the port name COM5. Most
// checks set a value with one driver call and read it back with another, so both the command text
// and the parsing of the reply have to be right. Where the driver has no matching query, some
// tests look at the simulator's own state instead.
class SimulatedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        simreceiver::SimConfig config;
        config.baudRate = 57600;
        config.port = 1;
        sim_ = std::make_unique<simreceiver::SimReceiver>(config);
        // The simulator has to be running before its terminal path can be linked to COM5, and the
        // link has to exist before the driver opens that name. A failed assertion here skips the
        // test body but still runs TearDown.
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
        test_link::LinkPort("COM5", sim_->SlavePath());
        ASSERT_TRUE(driver_.Open(L"COM5"));
    }
    void TearDown() override {
        // The driver lets go of the port before the simulator behind it is destroyed.
        driver_.Close();
        sim_.reset();
    }

    // Declared before the driver, so it is also destroyed after it.
    std::unique_ptr<simreceiver::SimReceiver> sim_;
    ZebGpsCom driver_{test_link::AnsweredTimings()};
};

TEST_F(SimulatedLinks, modem_is_initialised_configured_and_dials) {
    int state = -1;
    ASSERT_TRUE(driver_.QueryModem(state));
    // The modem starts switched off, which makes the InitModem call below go through power-on as
    // well as initialisation.
    EXPECT_EQ(state, ModemReply::kOff);
    EXPECT_TRUE(driver_.InitModem()) << "off: switched on, initialised";
    // Read from the simulator directly, because another QueryModem could move the modem state on.
    EXPECT_EQ(sim_->State().links.modemState, "INIT");

    EXPECT_TRUE(driver_.SetModemGprsAccess(L"4711", L"web.example", L"surveyor", L"s3cret"));
    EXPECT_TRUE(driver_.SetModemGprs(1));
    std::wstring pin, apn, login, password;
    ASSERT_TRUE(driver_.QueryModemGprs(pin, apn, login, password));
    EXPECT_EQ(pin, L"4711");
    EXPECT_EQ(apn, L"web.example");
    EXPECT_EQ(login, L"surveyor");
    EXPECT_EQ(password, L"s3cret");
    int gprs = 0;
    // Despite its name this call reports the GPRS setting made above, not the dialling state that
    // QueryModem returns.
    EXPECT_TRUE(driver_.QueryModemState(gprs));
    EXPECT_EQ(gprs, 1);

    EXPECT_TRUE(driver_.SetModemAutoDial());
    // Dialling advances with the queries: the first one after the dial command reports dialling,
    // the next one online. An extra query between them would break the test.
    EXPECT_TRUE(driver_.QueryModem(state));
    EXPECT_EQ(state, ModemReply::kDialing);
    EXPECT_TRUE(driver_.QueryModem(state));
    EXPECT_EQ(state, ModemReply::kOnline);
    EXPECT_TRUE(driver_.ModemOff());
    EXPECT_TRUE(driver_.QueryModem(state));
    EXPECT_EQ(state, ModemReply::kOff);
}

TEST_F(SimulatedLinks, caster_settings_table_and_mount_point) {
    NtripStationList list;
    // The call fails and the list stays empty, so a caller can tell a refusal from a table by the
    // return value.
    EXPECT_FALSE(driver_.LoadNtripTable(list)) << "no caster set: the receiver reports FAIL";
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(driver_.SetNtrip(L"caster.example", 2101, L"rover7", L"pw", 0));
    std::wstring host, login, password;
    int port = 0;
    ASSERT_TRUE(driver_.QueryNtrip(host, port, login, password));
    EXPECT_EQ(host, L"caster.example");
    EXPECT_EQ(port, 2101);
    EXPECT_EQ(login, L"rover7");
    EXPECT_EQ(password, L"pw");

    ASSERT_TRUE(driver_.LoadNtripTable(list));
    ASSERT_EQ(list.Count(), 2);
    NtripStation second;
    // Indexes start at 0, so this is the second and last entry of the table.
    list.GetAt(1, second);
    EXPECT_STREQ(second.mountPoint, "SIM2");
    EXPECT_STREQ(second.identifier, "Potsdam");
    EXPECT_EQ(second.nmea, 1);
    EXPECT_EQ(second.bitRate, 4800);

    EXPECT_TRUE(driver_.SetMountPoint(L"SIM2"));
    std::wstring mount;
    EXPECT_TRUE(driver_.QueryMountPoint(mount));
    EXPECT_EQ(mount, L"SIM2");
    // The mount point is checked against the caster's streams, so a refusal by the receiver comes
    // back to the caller as false.
    EXPECT_FALSE(driver_.SetMountPoint(L"NOPE")) << "the caster has no such stream";
    EXPECT_TRUE(driver_.MountPointOff());
    // The simulator's state shows that the stream was really dropped, which the driver's return
    // value alone would not.
    EXPECT_TRUE(sim_->State().links.mountPoint.empty());
}

TEST_F(SimulatedLinks, direct_ip_round_trip) {
    EXPECT_TRUE(driver_.SetDirectIpLogin(L"192.0.2.44", 9001, L"base", L"pw2"));
    std::wstring host, login, password;
    int port = 0;
    ASSERT_TRUE(driver_.QueryDirectIp(host, port, login, password));
    EXPECT_EQ(host, L"192.0.2.44");
    EXPECT_EQ(port, 9001);
    EXPECT_EQ(login, L"base");
    EXPECT_EQ(password, L"pw2");
    // The form without credentials replaces the whole setting: the login "base" from the first
    // call must not survive it.
    EXPECT_TRUE(driver_.SetDirectIp(L"192.0.2.45", 9002));
    ASSERT_TRUE(driver_.QueryDirectIp(host, port, login, password));
    EXPECT_EQ(port, 9002);
    EXPECT_TRUE(login.empty());
    EXPECT_TRUE(driver_.DirectIpOff());
}

TEST_F(SimulatedLinks, radio_type_parameters_and_power) {
    EXPECT_TRUE(driver_.SetRadioType(3, 1));
    int model = -1;
    ASSERT_TRUE(driver_.QueryRadioType(3, model));
    EXPECT_EQ(model, 1);
    // Port 3 and model 1 repeat what SetRadioType chose. Channel 5 and power level 2 are the
    // fourth and fifth arguments, as the readback below shows.
    EXPECT_TRUE(driver_.SetRadioParameters(3, 1, 3, 5, 2, 3, 0, 0, 1));
    EXPECT_TRUE(driver_.SetRadioOn());
    RadioReply radio;
    ASSERT_TRUE(driver_.QueryRadioParameters(3, radio));
    EXPECT_EQ(radio.port, 3);
    EXPECT_EQ(radio.model, 1);
    EXPECT_EQ(radio.powerState, 0);
    EXPECT_EQ(radio.channel, 5);
    EXPECT_EQ(radio.protocol, 3);
    EXPECT_EQ(radio.airSpeed, 3);
    EXPECT_EQ(radio.powerLevel, 2);
    int count = 0;
    EXPECT_TRUE(driver_.QueryRadioChannelTable(3, count));
    // The simulated radio offers two channels.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(driver_.SetRadioOff());
    EXPECT_FALSE(sim_->State().links.radioOn);
}

TEST_F(SimulatedLinks, engine_antenna_and_recording_settings_read_back) {
    EXPECT_TRUE(driver_.SetOperatingMode(3));
    int mode = -1;
    ASSERT_TRUE(driver_.GetOperatingMode(mode, 1));
    EXPECT_EQ(mode, 3);
    EXPECT_TRUE(driver_.SetOperatingMode(5));
    ASSERT_TRUE(driver_.GetOperatingMode(mode, 1));
    EXPECT_EQ(mode, 5);
    // Selecting mode 5 switches GPS off in the receiver, a side effect that the mode query does
    // not show.
    EXPECT_EQ(sim_->State().settings.at("GPS"), "OFF");

    EXPECT_TRUE(driver_.SetSbas(true));
    uint8_t on = 0;
    EXPECT_TRUE(driver_.QuerySbas(on));
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(driver_.SetElevationMask(15));
    int mask = 0;
    EXPECT_TRUE(driver_.QueryElevationMask(mask));
    EXPECT_EQ(mask, 15);

    EXPECT_TRUE(driver_.SetAntennaHeight(1.8, 1));
    double height = 0;
    int method = -1;
    EXPECT_TRUE(driver_.QueryAntennaHeight(height, method));
    // The height travels as text both ways and must still compare equal to 1.8.
    EXPECT_DOUBLE_EQ(height, 1.8);
    EXPECT_EQ(method, 1);
    EXPECT_TRUE(driver_.SetAntennaReduction(2));
    int reduction = -1;
    EXPECT_TRUE(driver_.QueryAntennaReduction(reduction));
    EXPECT_EQ(reduction, 2);
    // The blank inside the name has to survive the trip in both directions.
    EXPECT_TRUE(driver_.SetAntennaName(L"ZEB GX"));
    std::wstring name;
    EXPECT_TRUE(driver_.QueryAntennaName(name));
    EXPECT_EQ(name, L"ZEB GX");
    EXPECT_TRUE(driver_.SetStationId(L"0042"));
    std::wstring station;
    EXPECT_TRUE(driver_.QueryStationId(station));
    // The station id is text here, so its leading zeros must come back unchanged.
    EXPECT_EQ(station, L"0042");

    EXPECT_TRUE(driver_.SetMemory(1));
    int memory = -1;
    EXPECT_TRUE(driver_.QueryMemory(memory));
    EXPECT_EQ(memory, 1);
    EXPECT_TRUE(driver_.SetRecordingInterval(0.5));
    double interval = 0;
    EXPECT_TRUE(driver_.QueryRecordingInterval(interval));
    EXPECT_DOUBLE_EQ(interval, 0.5);
    EXPECT_TRUE(driver_.SetRecording(true));
    EXPECT_EQ(sim_->State().settings.at("REC"), "Y");
    EXPECT_TRUE(driver_.Initialize(1));
    // The result tells an accepted command from a refused one: 0 for the unknown word, 1 for the
    // known one, whose value then appears in the simulator's settings.
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,XYZ,1"), 0) << "a word the receiver does not know";
    EXPECT_EQ(driver_.SendUserCommand("$PZEBS,DYN,3"), 1);
    EXPECT_EQ(sim_->State().settings.at("DYN"), "3");
}

TEST_F(SimulatedLinks, base_outputs_and_reference_read_back) {
    // The arguments are two pairs of port and format, and the query returns them in the same
    // order.
    EXPECT_TRUE(driver_.SetBaseOutput4(1, 2, 3, 3));
    // The outputs start at -1, a value no expected result has, so a query that succeeds without
    // filling them is noticed.
    int p1 = -1, f1 = -1, p2 = -1, f2 = -1;
    ASSERT_TRUE(driver_.QueryBaseOutput(p1, f1, p2, f2));
    EXPECT_EQ(p1, 1);
    EXPECT_EQ(f1, 2);
    EXPECT_EQ(p2, 3);
    EXPECT_EQ(f2, 3);
    EXPECT_TRUE(driver_.SetRtkModeEx(0, 1));
    int mode = -1, submode = -1;
    ASSERT_TRUE(driver_.QueryRtkMode(mode, submode));
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(submode, 1);
    EXPECT_TRUE(driver_.SetBasePosition(-33.5, 151.25, 12.3, 2));
    double lat = 0, lon = 0, height = 0;
    ASSERT_TRUE(driver_.QueryBasePosition(lat, lon, height));
    // The southern latitude must come back negative. The tolerance of 1e-9 degrees is about a
    // tenth of a millimetre on the ground and leaves room for rounding in the text.
    EXPECT_NEAR(lat, -33.5, 1e-9);
    EXPECT_NEAR(lon, 151.25, 1e-9);
    EXPECT_NEAR(height, 12.3, 1e-9);
    EXPECT_TRUE(driver_.SetReferenceReceiver("TRM", 1));
    std::string maker;
    uint8_t flag = 0;
    ASSERT_TRUE(driver_.QueryReferenceReceiver(maker, flag));
    EXPECT_EQ(maker, "TRM");
    EXPECT_EQ(flag, 1);
    // Runs through formats 0 to 7 and checks that the receiver acknowledges both the message types
    // and the output for each.
    for (int format = 0; format <= 7; ++format) {
        EXPECT_TRUE(driver_.SetBaseMessageTypes(format)) << format;
        EXPECT_TRUE(driver_.SetBaseOutput(format, 1)) << format;
    }
    EXPECT_TRUE(driver_.SetKnownPoint(10.5, 20.25, 1, 0));
    EXPECT_TRUE(driver_.DifferentialOutputOff());
    EXPECT_TRUE(driver_.BaseOutputOff());
}

TEST_F(SimulatedLinks, files_occupations_and_debug_data_read_back) {
    std::wstring name = L"kept";
    EXPECT_FALSE(driver_.QueryCurrentFile(name)) << "the receiver records nothing yet";
    // A failed query leaves the caller's variable as it was, so an old name is not overwritten
    // with an empty one.
    EXPECT_EQ(name, L"kept");
    EXPECT_TRUE(driver_.SetFilePath(L"\\SD\\RAW"));
    std::wstring path;
    ASSERT_TRUE(driver_.QueryFilePath(path));
    EXPECT_EQ(path, L"\\SD\\RAW");
    EXPECT_TRUE(driver_.SetNrc(true));
    uint8_t on = 0;
    EXPECT_TRUE(driver_.QueryNrc(on));
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(driver_.SetNrcFile(L"site4"));
    EXPECT_TRUE(driver_.QueryNrcFile(name));
    EXPECT_EQ(name, L"site4");
    EXPECT_TRUE(driver_.StartOccupation1(2, L"P7", L"post"));
    OccupationReply occupation;
    // The reply repeats the occupation number 2 and the point name P7 given at the start.
    ASSERT_TRUE(driver_.QueryOccupation(occupation));
    EXPECT_EQ(occupation.first, 2);
    EXPECT_EQ(occupation.second, 1);
    EXPECT_STREQ(occupation.firstText, "P7");
    // The receiver refuses a second start while the first occupation is running, and the driver
    // passes the refusal on.
    EXPECT_FALSE(driver_.StartOccupation1Ex()) << "an occupation runs";
    EXPECT_TRUE(driver_.SetAtl(true));
    int atlOn = -1, value = -1, rFlag = -1;
    ASSERT_TRUE(driver_.QueryAtl2(atlOn, value, rFlag));
    EXPECT_EQ(atlOn, 1);
    EXPECT_TRUE(driver_.SetBrd(true));
    EXPECT_TRUE(driver_.QueryBrd(on));
    EXPECT_EQ(on, 1);
    EXPECT_TRUE(driver_.ResetObi());
}

TEST_F(SimulatedLinks, receiver_bluetooth_scan_network_and_port) {
    EXPECT_TRUE(driver_.StartBluetoothScan());
    BthDevice* devices = nullptr;
    int count = 0;
    // On success the driver hands over an array that belongs to the caller, who has to release it
    // with delete[] as below.
    ASSERT_TRUE(driver_.GetBluetoothScanResults(devices, count));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(devices[0].first, "Rover A");
    EXPECT_STREQ(devices[1].second, "(0011A2B3C4D6)");
    delete[] devices;
    // Clearing the network first means the added device is expected in entry 0, and entry 1 must
    // then be unused.
    EXPECT_TRUE(driver_.ClearBluetoothNetwork());
    // The address is passed in the bracketed form that the scan results use.
    EXPECT_TRUE(driver_.AddBluetoothNetwork(L"(0011A2B3C4D5)", 2, L""));
    BluetoothStatusReply status;
    ASSERT_TRUE(driver_.QueryBluetoothState(status));
    EXPECT_EQ(status.devices[0].flag, 1);
    EXPECT_STREQ(status.devices[0].second, "(0011A2B3C4D5)");
    EXPECT_EQ(status.devices[1].flag, 0);
    EXPECT_TRUE(driver_.SetBluetoothPort(L"LONG"));
    std::wstring setting;
    ASSERT_TRUE(driver_.QueryBluetooth(setting));
    EXPECT_EQ(setting, L"LONG");
}

} // namespace

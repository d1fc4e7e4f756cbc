/*
 * Runs the sensor board code against a simulator that plays its drivers under a temporary device
 * root. A test describes a board with a SensorScript, serves it, starts it with SensorStart, and
 * then checks the counts ReadAll stored or the requests the simulator logged. SensorStart and
 * SensorStop act on one shared board reached through SensorBoard(), so tests that go through
 * several kinds stop the board and then the simulator before serving the next. Where timing
 * matters, a manual tick clock replaces real waiting. The battery test stands apart and reads a
 * made-up power supply folder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/devices/tests/sensor_fixture.h"
#include "platform/devices/stream_device.h"
#include "platform/time/tick_count.h"

namespace {

using simsensors::SensorScript;

// The offsets differ from axis to axis, so swapped axes or a dropped correction show up as wrong
// counts. Fields not set here keep the defaults of SensorScript.
SensorScript Script(int kind) {
    SensorScript s;
    s.boardKind = kind;
    s.heading = 30;
    s.hardIron[0] = 300;
    s.hardIron[1] = -200;
    s.hardIron[2] = 50;
    s.scale[1] = 1150;
    s.setResetOffset[0] = 40;
    s.setResetOffset[1] = -30;
    s.setResetOffset[2] = 12;
    s.accelOffset[0] = 5;
    return s;
}

// Every board kind is found by its drivers, and its conversions bring back the simulator's counts.
TEST_F(SensorBoardTest, probing_finds_each_board_kind_and_reads_its_counts) {
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        Serve(Script(kind));
        devclock::ScopedManualTicks ticks;
        ASSERT_EQ(SensorStart(0), 1);
        EXPECT_EQ(SensorBoardKind(), kind);
        C_SensorNorvalt* board = SensorBoard();
        ASSERT_NE(board, nullptr);
        // Temperature and pressure are two channels of one driver, so they must share its handle.
        EXPECT_EQ(board->TemperatureChannel()->handle, board->PressureChannel()->handle);
        ASSERT_EQ(board->ReadAll(-1), 1);
        double compass[3], accel[3];
        sim_->IdealReadings(compass, accel);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(board->Compass()->raw[i], std::lround(compass[i])) << i;
            EXPECT_EQ(board->Accelerometer()->raw[i], std::lround(accel[i])) << i;
            // ReadAll(-1) succeeds without touching the pressure channel, which keeps its "no
            // value" mark.
            EXPECT_EQ(board->PressureChannel()->raw[i], kNoValue);
        }
        // The board stops while the simulator still serves, because stopping can itself send a
        // request, as kind 3 does to power off.
        EXPECT_EQ(SensorStop(), 1);
        EXPECT_EQ(SensorBoard(), nullptr);
        sim_->Stop();
    }
}

TEST_F(SensorBoardTest, without_drivers_no_board_starts) {
    EXPECT_EQ(SensorStart(0), 0);
    EXPECT_EQ(SensorBoard(), nullptr);
    // Drivers whose FIFOs exist but that nobody serves do not open either.
    std::filesystem::create_directories(root_ + "/Devices");
    // Each driver is a pair of FIFOs, one for requests and one for replies. Both are made here, so
    // a missing file cannot be the reason the open fails.
    for (const char* name : {"GSR1", "GSR1.reply", "ECM1", "ECM1.reply"})
        ASSERT_EQ(mkfifo((root_ + "/Devices/" + name).c_str(), 0600), 0);
    EXPECT_EQ(devices::OpenStreamDevice(L"GSR1:"), devices::kInvalidDevice);
    EXPECT_EQ(SensorStart(0), 0);
    EXPECT_EQ(SensorBoard(), nullptr);
}

TEST_F(SensorBoardTest, kind_zero_needs_the_pressure_driver_and_a_load_needs_a_file) {
    SensorScript s = Script(0);
    Serve(s);
    // With the load flag set and no calibration file the start fails and leaves no board.
    EXPECT_EQ(SensorStart(1), 0);
    EXPECT_EQ(SensorBoard(), nullptr);
    // The same simulator now starts with flag 0, so only the load flag made the first start fail.
    ASSERT_EQ(SensorStart(0), 1);
    EXPECT_EQ(SensorCalibrationLoaded(), 0);
}

TEST_F(SensorBoardTest, an_exclusive_open_locks_the_driver) {
    Serve(Script(2));
    const int first = devices::OpenStreamDevice(L"ACC1:", true);
    ASSERT_NE(first, devices::kInvalidDevice);
    // The second open is not exclusive and writes the name in lower case without the colon, and it
    // must still be refused while the first handle is held.
    EXPECT_EQ(devices::OpenStreamDevice(L"acc1", false), devices::kInvalidDevice);
    EXPECT_EQ(devices::OpenStreamDevice(L"ACC1:", true), devices::kInvalidDevice);
    EXPECT_TRUE(devices::CloseStreamDevice(first));
    const int again = devices::OpenStreamDevice(L"ACC1:", true);
    EXPECT_NE(again, devices::kInvalidDevice);
    devices::CloseStreamDevice(again);
}

TEST_F(SensorBoardTest, a_compass_axis_that_is_zero_or_missing_stores_nothing) {
    for (int kind : {0, 1, 3}) {
        SCOPED_TRACE(kind);
        Serve(Script(kind));
        devclock::ScopedManualTicks ticks;
        ASSERT_EQ(SensorStart(0), 1);
        C_SensorNorvalt* board = SensorBoard();
        ASSERT_EQ(board->ReadAll(-1), 1);
        // Copied before the script changes, since later reads work on the same board object.
        const int kept[3] = {board->Compass()->raw[0], board->Compass()->raw[1], board->Compass()->raw[2]};
        const int accelKept = board->Accelerometer()->raw[0];
        // Turning and tilting the board along with zeroing axis 1 changes what the good axes would
        // read, so storing them before the bad axis is noticed would show.
        sim_->Change([](SensorScript& s) {
            s.zeroAxis = 1;
            s.heading += 90;
            s.pitch = 10;
        });
        EXPECT_EQ(board->ReadAll(-1), 0);
        sim_->Change([kind](SensorScript& s) {
            s.zeroAxis = -1;
            s.missingAxis = kind == 0 ? 2 : -1;
        });
        // Only kind 0 still has a bad axis here. For kinds 1 and 3 the fault is gone, and another
        // read could replace the counts compared below.
        if (kind == 0) {
            EXPECT_EQ(board->ReadAll(-1), 0);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(board->Compass()->raw[i], kept[i]);
        // The accelerometer follows the same rule: a read that fails on the compass leaves its
        // count alone too.
        EXPECT_EQ(board->Accelerometer()->raw[0], accelKept);
        SensorStop();
        sim_->Stop();
    }
}

TEST_F(SensorBoardTest, board_kind_two_takes_accelerations_only_within_two_thousand) {
    struct Row {
        double gravity;
        int read;
    };
    for (const Row& r : {Row{1000, 1}, Row{1999, 1}, Row{2100, 0}}) {
        SensorScript s = Script(2);
        s.gravity = r.gravity;
        Serve(s);
        ASSERT_EQ(SensorStart(0), 1);
        EXPECT_EQ(SensorBoard()->ReadAll(0), r.read) << r.gravity;
        // The script leaves the board level, so axis 2 reads minus gravity, for example -1999. The
        // refused 2100 leaves "no value", which also shows that each start begins without the
        // previous row's counts.
        EXPECT_EQ(SensorBoard()->Accelerometer()->raw[2], r.read ? -static_cast<int>(r.gravity) : kNoValue);
        SensorStop();
        sim_->Stop();
    }
}

TEST_F(SensorBoardTest, enable_sends_only_changes) {
    Serve(Script(0));
    ASSERT_EQ(SensorStart(0), 1);
    C_SensorNorvalt* board = SensorBoard();
    EXPECT_EQ(CountRequests(0x42F3C), 1); // SensorStart's Enable(1)
    EXPECT_EQ(board->Enable(1), 1);
    EXPECT_EQ(board->Enable(1), 1);
    // Still 1: the board was already on, so neither Enable(1) sent anything, though both report
    // success.
    EXPECT_EQ(CountRequests(0x42F3C), 1);
    EXPECT_EQ(board->Enable(0), 1);
    EXPECT_EQ(SensorEnabled(), 0);
    EXPECT_EQ(CountRequests(0x42F3C), 2);
    // The power request carries the wanted state as a single byte, here 0 for off.
    EXPECT_EQ(sim_->Requests().back().input, std::vector<uint8_t>{0});
    // A read finds the sensor off by its power check and powers it again first.
    EXPECT_EQ(board->ReadAll(-1), 1);
    // Counts run from the simulator's start, so this is the first power check. The power requests
    // are then on, off and on again, 3 in all.
    EXPECT_EQ(CountRequests(0x42F44), 1);
    EXPECT_EQ(CountRequests(0x42F3C), 3);
    EXPECT_EQ(SensorEnabled(), 1);
    // Board kind 3 powers through the accelerometer's driver; kind 2 has no power request.
    SensorStop();
    sim_->Stop();
    Serve(Script(3));
    ASSERT_EQ(SensorStart(0), 1);
    EXPECT_EQ(CountRequests(0x01012FE0), 1);
    SensorStop();
    EXPECT_EQ(CountRequests(0x01012FE4), 1);
    sim_->Stop();
    Serve(Script(2));
    ASSERT_EQ(SensorStart(0), 1);
    EXPECT_EQ(SensorEnabled(), 1);
    // Kind 2 counts as enabled although starting it logged no request.
    EXPECT_TRUE(sim_->Requests().empty());
}

// The set/reset refresh: about 2 s after the first read, then every 5 minutes; never on kind 1.
TEST_F(SensorBoardTest, set_reset_offsets_refresh_on_their_schedule) {
    for (int kind : {0, 3, 1}) {
        SCOPED_TRACE(kind);
        Serve(Script(kind));
        devclock::ScopedManualTicks ticks(50000);
        ASSERT_EQ(SensorStart(0), 1);
        C_SensorNorvalt* board = SensorBoard();
        ASSERT_EQ(board->ReadAll(-1), 1);
        // The first read only starts the wait. Reads then come 1900 and 2100 ms after it, on
        // either side of the 2 s mark.
        EXPECT_EQ(CountRequests(0x42F40), 0);
        ticks.Advance(1900);
        board->ReadAll(-1);
        EXPECT_EQ(CountRequests(0x42F40), 0);
        ticks.Advance(200);
        board->ReadAll(-1);
        const int expectRefresh = kind == 1 ? 0 : 1;
        EXPECT_EQ(CountRequests(0x42F40), expectRefresh);
        EXPECT_EQ(CountRequests(0x42F4C), expectRefresh);
        if (kind != 1) {
            // Half the sum of the readings after the two pulses is the bridge offset.
            const SensorScript s = sim_->Script();
            for (int i = 0; i < 3; ++i) {
                // The first refresh also sets the reference refrOff, so offset and reference are
                // both 40, -30 and 12, and no drift is seen yet.
                EXPECT_EQ(board->Compass()->setResetOffset[i], s.setResetOffset[i]) << i;
                EXPECT_EQ(board->Compass()->refrOff[i], s.setResetOffset[i]) << i;
            }
        }
        // Counted from the refresh, this read comes at 299 s, just short of 5 minutes, and the
        // next at 301 s. Kind 1 expects 0 throughout.
        ticks.Advance(299000);
        board->ReadAll(-1);
        EXPECT_EQ(CountRequests(0x42F40), expectRefresh);
        ticks.Advance(2000);
        board->ReadAll(-1);
        EXPECT_EQ(CountRequests(0x42F40), 2 * expectRefresh);
        SensorStop();
        sim_->Stop();
    }
}

TEST_F(SensorBoardTest, compass_value_follows_the_bridge_drift_only_with_a_reference) {
    Serve(Script(0));
    devclock::ScopedManualTicks ticks;
    ASSERT_EQ(SensorStart(0), 1);
    C_SensorNorvalt* board = SensorBoard();
    SSensorCompass* c = board->Compass();
    c->raw[0] = 1000;
    c->raw[1] = 2000;
    c->raw[2] = 3000;
    c->zeroOff[0] = 100;
    c->setResetOffset[0] = 50;
    c->setResetOffset[2] = 7;
    struct Row {
        double refr0, refr1, expected0;
    };
    // Drift counts only when the references of axes 0 and 1 are both non-zero. Otherwise the value
    // is 1000 - 100 = 900; with 20 and 10 it is 1000 - 100 - (50 - 20) = 870.
    for (const Row& r : {Row{0, 0, 900}, Row{20, 0, 900}, Row{0, 20, 900}, Row{20, 10, 870}}) {
        c->refrOff[0] = r.refr0;
        c->refrOff[1] = r.refr1;
        EXPECT_EQ(c->GetValue(0), r.expected0) << r.refr0 << " " << r.refr1;
    }
    // The last row's references still hold, so axis 2 also loses its drift from its own reference
    // of 0, which is 7. An axis number past the end gives 0.
    EXPECT_EQ(c->GetValue(2), 3000 - 7);
    EXPECT_EQ(c->GetValue(3), 0.0);
    board->Accelerometer()->raw[1] = 40;
    board->Accelerometer()->zeroOff[1] = 15;
    EXPECT_EQ(board->Accelerometer()->GetValue(1), 25);
}

TEST_F(SensorBoardTest, default_calibration_from_one_reading) {
    Serve(Script(0));
    devclock::ScopedManualTicks ticks;
    ASSERT_EQ(SensorStart(0), 1);
    C_SensorNorvalt* board = SensorBoard();
    // No ReadAll comes first: the call takes its own reading, and the raw counts it leaves are
    // used below.
    ASSERT_EQ(board->InitDefaultCalibration(), 1);
    SSensorCompass* c = board->Compass();
    SSensorAccel* a = board->Accelerometer();
    EXPECT_EQ(c->range[0], 0.0);
    EXPECT_EQ(a->range[0], 0.0);
    for (int i = 0; i < 3; ++i) {
        // All three compass zeros come from axis 2 alone, while the accelerometer's are the mean
        // of axes 0 and 1. The raw counts are whole numbers, so the half of an odd sum is dropped:
        // 5 and 0 give 2.
        EXPECT_EQ(c->zeroOff[i], c->raw[2]);
        EXPECT_EQ(a->zeroOff[i], (a->raw[0] + a->raw[1]) / 2);
    }
    EXPECT_EQ(c->history.Count(), 20);
    EXPECT_EQ(board->historyLength, 20);
    EXPECT_EQ(board->resetSecond, 100);
}

TEST(SensorBattery, percent_of_the_first_battery_or_unknown) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "power_supply_" + std::to_string(getpid());
    std::filesystem::create_directories(folder + "/AC");
    std::ofstream(folder + "/AC/type") << "Mains\n";
    // 255 means unknown. A mains supply alone gives it, as does a folder that does not exist, so
    // callers must not take it for a percentage.
    EXPECT_EQ(BatteryPercentFrom(folder.c_str()), 255.0);
    std::filesystem::create_directories(folder + "/BAT0");
    std::ofstream(folder + "/BAT0/type") << "Battery\n";
    std::ofstream(folder + "/BAT0/capacity") << "87\n";
    EXPECT_EQ(BatteryPercentFrom(folder.c_str()), 87.0);
    EXPECT_EQ(BatteryPercentFrom("/nonexistent-power-supply"), 255.0);
    std::filesystem::remove_all(folder);
}

} // namespace

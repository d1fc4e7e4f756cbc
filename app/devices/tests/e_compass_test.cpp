#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/devices/e_compass.h"
#include "app/devices/sensor_channels.h"
#include "app/devices/sensor_norvalt.h"
#include "app/devices/tests/sensor_fixture.h"
#include "platform/time/tick_count.h"

namespace {

using simsensors::SensorScript;

size_t ThreadCount() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

double AngleError(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

TEST(ECompassHeading, vector_to_degrees) {
    struct Row {
        double x, y, heading;
    };
    for (const Row& r : {Row{0, 1, 0}, Row{1, 0, 90}, Row{0, -1, 180}, Row{-1, 0, 270}, Row{-1e-17, 1, 0}}) {
        const double h = ECompass::HeadingFromVector(r.x, r.y);
        EXPECT_NEAR(h, r.heading, 1e-12) << r.x << " " << r.y;
        EXPECT_GE(h, 0.0);
        EXPECT_LT(h, 360.0);
    }
}

// The units of tests/data/make_tilt_cases.py, turned by scipy's Rotation: the heading comes back
// from what each measures at every tilt up to 45 degrees about both axes.
TEST(ECompassHeading, tilted_units_give_back_scipys_heading) {
    std::ifstream in(std::string(VELTRA_TEST_DATA) + "/tilt_cases.txt");
    double heading, aboutSide, aboutForward, field[3], gravity[3];
    int count = 0;
    double worst = 0;
    while (in >> heading >> aboutSide >> aboutForward >> field[0] >> field[1] >> field[2] >> gravity[0] >> gravity[1] >>
           gravity[2]) {
        ++count;
        double x = 0, y = 0;
        ASSERT_TRUE(LevelHeadingVector(field, gravity, x, y)) << heading;
        const double error = AngleError(ECompass::HeadingFromVector(x, y), heading);
        worst = std::max(worst, error);
        EXPECT_LT(error, 0.5) << heading << " " << aboutSide << " " << aboutForward;
    }
    EXPECT_EQ(count, 280);
    std::printf("largest heading error over %d tilted units: %.2e degrees\n", count, worst);
}

class ECompassTest : public SensorBoardTest {
protected:
    void TearDown() override {
        compass_.Stop();
        SensorBoardTest::TearDown();
    }
    static SensorScript Truth() {
        SensorScript s;
        s.hardIron[0] = 300;
        s.hardIron[1] = -200;
        s.hardIron[2] = 50;
        s.scale[1] = 1150;
        s.setResetOffset[0] = 40;
        s.setResetOffset[1] = -30;
        s.setResetOffset[2] = 12;
        s.accelOffset[0] = 8;
        s.accelOffset[1] = -6;
        return s;
    }
    // A user calibration file of the simulator's true errors.
    static void WriteTruthCalibration(const SensorScript& s, const wchar_t* name) {
        C_SensorCalibBase calib;
        for (int i = 0; i < 3; ++i) {
            calib.compass->range[i] = s.scale[i];
            calib.compass->zeroOff[i] = s.setResetOffset[i] + s.hardIron[i];
            calib.compass->refrOff[i] = s.setResetOffset[i];
            calib.accel->zeroOff[i] = s.accelOffset[i];
            calib.accel->range[i] = s.gravity;
        }
        ASSERT_EQ(calib.SaveCalibration(name), 1);
    }
    // Waits for the heading thread to take n more readings. A loaded machine only makes the wait
    // longer; a thread that stops reading fails here, not as a heading error later.
    void Settle(int n) {
        const int until = sim_->CompassReads() + n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sim_->CompassReads() < until && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (sim_->CompassReads() < until)
            ADD_FAILURE() << "the heading thread took " << sim_->CompassReads() - (until - n) << " of " << n
                          << " readings in 60 s";
    }
    // The largest heading error over a full turn at a tilt.
    double TurnError(double pitch, double roll) {
        double worst = 0.0;
        for (int step = 0; step < 24; ++step) {
            const double truth = step * 15.0;
            // Under the board's lock: a set/reset refresh (every five minutes of the manual clock the
            // heading thread's sleeps advance) reads the bridge twice within that lock, and a turn
            // of 15 degrees between its two readings, which no hand makes in a few milliseconds,
            // would leave a false offset until the next refresh.
            SensorBoard()->Lock();
            sim_->Change([&](SensorScript& s) {
                s.heading = truth;
                s.pitch = pitch;
                s.roll = roll;
            });
            SensorBoard()->Unlock();
            Settle(40);
            worst = std::max(worst, AngleError(compass_.GetHeading(), truth));
        }
        return worst;
    }

    ECompass compass_;
};

TEST_F(ECompassTest, nothing_without_a_board) {
    EXPECT_EQ(compass_.GetHeading(), 0.0);
    EXPECT_EQ(compass_.Start(), 0);
    EXPECT_EQ(compass_.IsRunning(), 0);
    EXPECT_EQ(compass_.Stop(), 0);
    EXPECT_EQ(compass_.LoadCalibration(), 0);
    EXPECT_EQ(compass_.GetCompassChannel(), nullptr);
    EXPECT_EQ(compass_.ReadAll(), 0);
    EXPECT_EQ(compass_.StartThread(), 0);
}

TEST_F(ECompassTest, start_twice_keeps_one_thread_and_stop_ends_it) {
    Serve(Truth());
    devclock::ScopedManualTicks ticks;
    const size_t before = ThreadCount();
    ASSERT_EQ(compass_.Start(), 1);
    const size_t running = ThreadCount();
    EXPECT_EQ(running, before + 1);
    EXPECT_EQ(compass_.Start(), 1);
    EXPECT_EQ(ThreadCount(), running);
    EXPECT_EQ(compass_.IsRunning(), 1);
    // Without a calibration file the default calibration is used and none counts as loaded.
    EXPECT_EQ(compass_.IsCalibrationLoaded(), 0);
    EXPECT_EQ(compass_.Stop(), 1);
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_EQ(compass_.GetHeading(), 0.0);
    EXPECT_EQ(SensorBoard(), nullptr);
}

TEST_F(ECompassTest, calibration_chain_user_then_factory_then_default) {
    const SensorScript s = Truth();
    Serve(s);
    devclock::ScopedManualTicks ticks;
    WriteTruthCalibration(s, L"SensorFactCalib.bin");
    ASSERT_EQ(compass_.Start(), 1);
    EXPECT_EQ(compass_.IsCalibrationLoaded(), 1);
    EXPECT_EQ(compass_.GetCompassChannel()->range[1], 1150);
    SensorScript user = s;
    user.scale[1] = 999;
    WriteTruthCalibration(user, L"SensorUserCalib.bin");
    ASSERT_EQ(compass_.LoadCalibration(), 1);
    EXPECT_EQ(compass_.GetCompassChannel()->range[1], 999);
    std::filesystem::remove(root_ + "/SensorUserCalib.bin");
    std::filesystem::remove(root_ + "/SensorFactCalib.bin");
    ASSERT_EQ(compass_.LoadCalibration(), 1);
    EXPECT_EQ(compass_.IsCalibrationLoaded(), 0);
    EXPECT_EQ(compass_.GetCompassChannel()->range[0], 0.0);
}

// With the simulator's true calibration the heading follows the true heading over a full turn, level
// and tilted about either axis or both.
TEST_F(ECompassTest, follows_the_true_heading_over_a_turn_and_under_tilt) {
    const SensorScript s = Truth();
    Serve(s);
    WriteTruthCalibration(s, L"SensorUserCalib.bin");
    devclock::ScopedManualTicks ticks;
    ASSERT_EQ(compass_.Start(), 1);
    ASSERT_EQ(compass_.IsCalibrationLoaded(), 1);
    EXPECT_LT(TurnError(0, 0), 0.5);
    struct Tilt {
        double pitch, roll, bound;
    };
    for (const Tilt& t : {Tilt{30, 0, 0.5}, Tilt{0, 30, 0.5}, Tilt{-30, 0, 0.5}, Tilt{15, 15, 0.5}, Tilt{30, 30, 0.5},
                          Tilt{-30, 20, 0.5}, Tilt{45, -45, 0.5}}) {
        const double error = TurnError(t.pitch, t.roll);
        std::printf("heading error over a turn at pitch %g, roll %g: %.2f degrees\n", t.pitch, t.roll, error);
        EXPECT_LT(error, t.bound) << t.pitch << " " << t.roll;
    }
}

// The heading thread against a reader thread as the position processing is, with the calibration
// dialog's stop and restart of the thread in between.
TEST_F(ECompassTest, heading_thread_against_a_reader_and_restarts) {
    SensorScript s = Truth();
    s.headingRatePerSecond = 90;
    Serve(s);
    WriteTruthCalibration(s, L"SensorUserCalib.bin");
    ASSERT_EQ(compass_.Start(), 1);
    std::atomic<bool> done{false};
    std::atomic<int> outside{0};
    std::thread reader([&] {
        while (!done.load()) {
            const double h = compass_.GetHeading();
            if (h < 0.0 || h >= 360.0)
                ++outside;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    for (int cycle = 0; cycle < 3; ++cycle) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        ASSERT_EQ(compass_.StopThread(), 1);
        compass_.Lock();
        compass_.ReadAll();
        compass_.AccumulateMeans();
        compass_.Unlock();
        ASSERT_EQ(compass_.StartThread(), 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_NE(compass_.GetHeading(), 0.0);
    done.store(true);
    reader.join();
    EXPECT_EQ(outside.load(), 0);
    EXPECT_EQ(compass_.Stop(), 1);
}

} // namespace

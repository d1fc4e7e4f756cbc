/*
 * Runs the position thread against a live compass thread and checks that the published course
 * follows a turning sensor heading while the compass thread is stopped and restarted. SetUp starts
 * simulated sensors and saves a calibration file that matches them, so it must come before the
 * compass starts. The test publishes scripted epochs and polls the resulting record until its
 * course settles. Teardown goes from consumer to source: processor, compass, simulator.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/devices/e_compass.h"
#include "app/devices/sensor_calib_base.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/magnetic_declination.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/position/tests/scripted_receiver.h"
#include "coordinates/transform/engine/library_state.h"
#include "tools/simsensors/sim_sensors.h"

namespace {

// The position thread reading the real e-compass, whose heading thread reads the simulated sensor
// board; also run under ThreadSanitizer.
class GPSProcessCompassTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
        for (LogState& state : logStates_)
            state.Reset();
        simsensors::SensorScript script;
        script.heading = 123;
        script.hardIron[0] = 300;
        script.hardIron[1] = -200;
        sim_ = std::make_unique<simsensors::SimSensors>(script);
        ASSERT_TRUE(sim_->Start(root_));
        // The simulator's true calibration as the user file.
        C_SensorCalibBase calib;
        for (int i = 0; i < 3; ++i) {
            // The file repeats the script's scale, offsets and gravity. Without the matching
            // offsets, the 300 and -200 added to two magnetic axes would pull the computed heading
            // away from the scripted one.
            calib.compass->range[i] = script.scale[i];
            calib.compass->zeroOff[i] = script.hardIron[i];
            calib.accel->range[i] = script.gravity;
        }
        ASSERT_EQ(calib.SaveCalibration(L"SensorUserCalib.bin"), 1);
    }
    void TearDown() override {
        if (process_)
            process_->Stop();
        // The processor holds pointers to the compass and the other records, so it goes before
        // they are stopped or destroyed.
        process_.reset();
        compass_.Stop();
        sim_->Stop();
        DeviceRootTest::TearDown();
    }
    double PublishedCourse() {
        GpsPositionRecord record;
        double x, y, z;
        process_->Handler().GetPosition(x, y, z, record);
        return record.course;
    }

    JobCoordSystem job_;
    LogState logStates_[2];
    DistanceAzimuth distance_;
    AreaAccumulator areas_[2];
    ECompass compass_;
    MagneticDeclination magnetic_;
    ScriptedReceiver receiver_;
    std::unique_ptr<simsensors::SimSensors> sim_;
    std::unique_ptr<GPSProcess> process_;
};

TEST_F(GPSProcessCompassTest, course_follows_the_compass_while_it_turns_and_restarts) {
    ASSERT_EQ(compass_.Start(), 1);
    process_ = std::make_unique<GPSProcess>(nullptr, &job_, logStates_, &distance_, areas_, &compass_, &magnetic_);
    GPSProcess::ThreadHandler& handler = process_->Handler();
    handler.SetReceiver(&receiver_);
    handler.lastLoggingSlot.store(1);
    process_->Start();
    handler.useECompass.store(true);
    // No magnetic model beside the program: the course is the compass heading itself.
    for (double heading : {123.0, 140.0, 155.0}) {
        sim_->Change([heading](simsensors::SensorScript& s) { s.heading = heading; });
        double course = 0.0;
        // Up to 100 rounds of 50 ms, about five seconds, let a new heading travel from the
        // simulator to the record. Starting from 0 guarantees at least one epoch, as each tested
        // heading is more than 0.5 away.
        for (int i = 0; i < 100 && std::fabs(course - heading) > 0.5; ++i) {
            receiver_.Publish(Epoch(46, 14, 300));
            course = PublishedCourse();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_NEAR(course, heading, 0.5);
        // The calibration dialog's stop and restart of the heading thread under the position thread.
        ASSERT_EQ(compass_.StopThread(), 1);
        // This epoch arrives while the heading thread is stopped, so the position thread may ask
        // for a heading in that gap.
        receiver_.Publish(Epoch(46, 14, 300));
        ASSERT_EQ(compass_.StartThread(), 1);
    }
}

} // namespace

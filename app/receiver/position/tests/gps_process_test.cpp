/*
 * Feeds the position processor one epoch at a time and checks the published position and course,
 * validity, averages, logged vertices and points, and the distance to a target. The fixture's
 * Start wires its records, a settable compass and a scripted receiver into a processor and runs
 * its thread with the receiver held idle, so a test can read an epoch's result right after
 * Publish. Logging slots are armed and stopped under the handler's TransformationLock, because the
 * position thread is already running by then.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/devices/e_compass.h"
#include "app/map/attribute_value.h"
#include "app/receiver/nmea_fields.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/magnetic_declination.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/position/tests/scripted_receiver.h"
#include "app/receiver/position/tests/test_map.h"
#include "app/receiver/sentence_parser.h"
#include "coordinates/transform/engine/library_state.h"

namespace {

// Replaces the sensor heading with a value the test sets. It is atomic because the test thread
// writes it while the position thread reads it.
class FixedCompass : public ECompass {
public:
    double GetHeading() override { return heading.load(); }
    std::atomic<double> heading{0.0};
};

// The document's side of the processor: the records it owns and the processor on them.
class GPSProcessTest : public DeviceRootTest {
protected:
    void SetUp() override {
        DeviceRootTest::SetUp();
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);
        for (LogState& state : logStates_)
            state.Reset();
    }
    void TearDown() override {
        // The hold must go before Stop, since a held thread would not notice the request to end.
        // Both pointers are null if a test ended before calling Start.
        if (receiver_)
            receiver_->HoldIdle(false);
        if (process_)
            process_->Stop();
        process_.reset();
        DeviceRootTest::TearDown();
    }
    // The rate is in epochs a second and decides how many epochs an averaging time stands for: 5
    // seconds at rate 2 are 10 epochs.
    GPSProcess::ThreadHandler& Start(int rate = 1) {
        receiver_ = std::make_unique<ScriptedReceiver>(rate);
        receiver_->HoldIdle(true); // what a test reads after Publish is that epoch's result
        // Created here and not with the fixture, so that it is constructed after a test has put a
        // model file beside the program.
        magnetic_ = std::make_unique<MagneticDeclination>();
        process_ =
            std::make_unique<GPSProcess>(nullptr, &job_, logStates_, &distance_, areas_, &compass_, magnetic_.get());
        GPSProcess::ThreadHandler& handler = process_->Handler();
        // Attached before the thread starts, so its first round already has a receiver.
        handler.SetReceiver(receiver_.get());
        handler.lastLoggingSlot.store(1);
        process_->Start();
        return handler;
    }
    // Returns the record and, through the references, the job position. No test here gives the job
    // a working projection, so x is the longitude and y the latitude, in degrees.
    GpsPositionRecord Published(double& x, double& y, double& z) {
        GpsPositionRecord record;
        process_->Handler().GetPosition(x, y, z, record);
        return record;
    }

    JobCoordSystem job_;
    LogState logStates_[2];
    DistanceAzimuth distance_;
    AreaAccumulator areas_[2];
    FixedCompass compass_;
    std::unique_ptr<MagneticDeclination> magnetic_;
    std::unique_ptr<ScriptedReceiver> receiver_;
    // Declared last and therefore destroyed first, while the records and the receiver it points to
    // still exist.
    std::unique_ptr<GPSProcess> process_;
};

TEST_F(GPSProcessTest, course_is_the_compass_heading_turned_by_the_declination) {
    InstallBesideProgram(VELTRA_TEST_DATA "/WMM.COF", L"WMM.COF");
    // The magnetic model changes with time, so the date is pinned to keep the declinations near
    // the values the cases rely on.
    SetDeviceDate(2026, 6, 1);
    MagneticDeclination model;
    struct Case {
        double lat, lon, heading;
    };
    // Declination about +15 at the first place and about -22 at the second.
    const Case cases[] = {{-52, -75, 350}, {-57, 3, 10}, {-52, -75, 100}};
    GPSProcess::ThreadHandler& handler = Start();
    handler.useECompass.store(true);
    for (const Case& c : cases) {
        compass_.heading.store(c.heading);
        receiver_->Publish(Epoch(c.lat, c.lon, 0));
        const double declination = model.Compute(c.lat, c.lon, 0);
        double expected = c.heading + declination;
        // The three cases cover both wraps and none: 350 + 15 = 365 becomes 5, 10 - 22 = -12
        // becomes 348, and 100 + 15 stays 115.
        expected += expected > 360 ? -360 : expected < 0 ? 360 : 0;
        double x, y, z;
        EXPECT_NEAR(Published(x, y, z).course, expected, 1e-9) << c.lat;
        EXPECT_TRUE(expected > 0 && expected < 360);
    }
    // Without an epoch the published course follows the compass alone.
    compass_.heading.store(123.5);
    receiver_->WaitIdleRounds(2);
    double x, y, z;
    // Exact equality shows that no declination is added here, although the last epoch's place has
    // one of about 15 degrees.
    EXPECT_EQ(Published(x, y, z).course, 123.5);
    EXPECT_FALSE(handler.positionValid.load());
}

TEST_F(GPSProcessTest, a_second_start_leaves_one_thread_running) {
    // As when a receiver is replaced while start-up is still connecting: the first thread must not
    // go on unowned, to outlive the document it writes to.
    Start();
    receiver_->HoldIdle(false); // a held thread would not see the stop
    process_->Start();
    receiver_->WaitIdleRounds(6);
    // The peak would be 2 if the first thread went on polling beside the second.
    EXPECT_EQ(receiver_->MostThreadsWaiting(), 1);
}

TEST_F(GPSProcessTest, a_course_of_exactly_360_stays) {
    // No model beside the program: the declination is 0.
    GPSProcess::ThreadHandler& handler = Start();
    handler.useECompass.store(true);
    compass_.heading.store(360.0);
    receiver_->Publish(Epoch(46, 14, 0));
    double x, y, z;
    // Only a sum above 360 is turned back, so exactly 360 is published unchanged and not as 0.
    EXPECT_EQ(Published(x, y, z).course, 360.0);
}

TEST_F(GPSProcessTest, first_fix_sets_the_device_clock_once_and_fix_class_picks_the_realisation) {
    GPSProcess::ThreadHandler& handler = Start();
    struct Step {
        int status;
        uint16_t year;
        bool realisation;
    };
    // Statuses 1 and 2 expect the flag set, 5 and 3 expect it clear; the repeated 5 checks that it
    // holds when the class stays the same. The year jumps to 2031 after the first step, so setting
    // the clock a second time would show.
    const Step steps[] = {{1, 2027, true}, {5, 2031, false}, {5, 2031, false}, {2, 2031, true}, {3, 2031, false}};
    for (const Step& step : steps) {
        GpsPositionRecord record = Epoch(46, 14, 300, step.status);
        record.utc[0] = step.year;
        record.utc[1] = 3;
        record.utc[2] = 4;
        receiver_->Publish(record);
        EXPECT_EQ(handler.realisationFlag.load(), step.realisation) << step.status;
        EXPECT_TRUE(handler.positionValid.load());
    }
    const devclock::SystemTime now = devclock::GetSystemTime();
    EXPECT_EQ(now.year, 2027); // the first fix only
    EXPECT_EQ(now.month, 3);
    EXPECT_EQ(now.day, 4);
}

TEST_F(GPSProcessTest, epoch_without_fix_keeps_the_last_fix_and_is_not_valid) {
    GPSProcess::ThreadHandler& handler = Start();
    receiver_->Publish(Epoch(46.5, 14.5, 300));
    ASSERT_TRUE(handler.positionValid.load());
    struct Case {
        int status, satellites;
    };
    // Either condition alone is enough: status 0 despite nine satellites, or a fix status with no
    // satellites. The position 10, 10 differs from the earlier fix, so it would show if it
    // replaced that fix.
    for (const Case& c : {Case{0, 9}, Case{3, 0}}) {
        receiver_->Publish(Epoch(10, 10, 10, c.status, c.satellites));
        EXPECT_FALSE(handler.positionValid.load()) << c.status;
        double x, y, z;
        EXPECT_EQ(Published(x, y, z).latitude, 46.5);
        EXPECT_NEAR(x, 14.5, 1e-12);
    }
}

// The receiver's GGA quality decides the record, the processor decides the position: a simulated
// fix (quality 8) is autonomous and valid, a fix with no satellites used is no position.
TEST_F(GPSProcessTest, parsed_gga_quality_and_satellites_decide_whether_a_position_is_valid) {
    GPSProcess::ThreadHandler& handler = Start();
    const struct {
        const char* gga;
        bool valid;
    } cases[] = {
        {"$GPGGA,120000.00,4630.0,N,01430.0,E,8,07,1.0,300.0,M,0.0,M,,*", true},
        {"$GPGGA,120000.00,4630.0,N,01430.0,E,1,00,1.0,300.0,M,0.0,M,,*", false},
        {"$GPGGA,120000.00,4630.0,N,01430.0,E,1,07,1.0,300.0,M,0.0,M,,*", true},
    };
    for (const auto& c : cases) {
        // A new parser for each case, so no state carries over from the previous sentences.
        SentenceParser parser;
        for (std::string sentence : {std::string(c.gga), std::string("$PZEBR,VEC,,0,0,0,0,0*")}) {
            char sum[3];
            std::snprintf(sum, sizeof sum, "%02X",
                          NmeaChecksumOf(std::string_view(sentence).substr(1, sentence.size() - 2)));
            sentence += sum;
            sentence += "\r\n";
            parser.ProcessBytes(sentence.data(), sentence.size());
        }
        GpsPositionRecord record;
        parser.GetPosition(record);
        // The record says autonomous in all three cases, so the refusal of the second can only
        // come from its satellite count of 00.
        ASSERT_EQ(record.fixStatus, 1) << c.gga;
        // A GGA sentence carries a time but no date, and the first fix sets the device clock, so
        // the test supplies the date.
        record.utc[0] = 2027;
        record.utc[1] = record.utc[2] = 1;
        receiver_->Publish(record);
        EXPECT_EQ(handler.positionValid.load(), c.valid) << c.gga;
    }
}

TEST_F(GPSProcessTest, averaging_counts_epochs_within_the_pdop_mask_then_logs_the_mean) {
    GPSProcess::ThreadHandler& handler = Start(2);
    handler.pdopMask.store(2.0f);
    MemoryLine line;
    {
        CriticalSection::Lock lock(handler.TransformationLock);
        // Mode 0 with 1.0 takes a vertex by time, one a second, which is why two epochs are
        // published at the end for one more vertex.
        logStates_[0].Start(&line, nullptr, 0, 1.0, 0);
    }
    // This becomes the first sample when averaging starts, without passing as an epoch. The mean
    // therefore divides by accepted + 1, and by 11 at the end.
    receiver_->SetCurrent(Epoch(46.0, 14.0, 100));
    handler.StartAveraging(5); // 2 epochs a second: 10 accepted epochs
    double sumLat = 46.0, sumLon = 14.0, sumH = 100;
    int accepted = 0;
    // Every fourth epoch exceeds the mask: i = 3, 7 and 11 are refused, so the tenth accepted
    // epoch is i = 12. Heights show the running mean: after i = 0 and 1 it is (100 + 100 + 101) /
    // 3 = 100.33.
    for (int i = 0; accepted < 10; ++i) {
        const bool rejected = i % 4 == 3;
        const double lat = 46.0 + 0.00001 * i, lon = 14.0 - 0.00002 * i, h = 100 + i;
        receiver_->Publish(Epoch(lat, lon, h, 5, 9, rejected ? 2.5f : 2.0f)); // equal to the mask passes
        EXPECT_EQ(handler.pdopWithinMask.load(), !rejected);
        if (rejected)
            continue;
        sumLat += lat;
        sumLon += lon;
        sumH += h;
        ++accepted;
        double ax, ay, az;
        handler.GetAveragedPosition(ax, ay, az);
        EXPECT_NEAR(ax, sumLon / (accepted + 1), 1e-11);
        EXPECT_NEAR(ay, sumLat / (accepted + 1), 1e-11);
        EXPECT_NEAR(az, sumH / (accepted + 1), 1e-6);
        // Logging waits for the end of the averaging and then takes the mean.
        ASSERT_EQ(line.GetPointCount(), accepted == 10 ? 1 : 0) << accepted;
    }
    MapPoint vertex;
    line.GetPoint(0, vertex);
    EXPECT_NEAR(vertex.x, sumLon / 11, 1e-11);
    EXPECT_NEAR(vertex.y, sumLat / 11, 1e-11);
    // Averaging over: each epoch logs as itself again.
    receiver_->Publish(Epoch(47, 15, 0));
    receiver_->Publish(Epoch(47, 15, 0)); // one second later at 2 epochs a second
    ASSERT_EQ(line.GetPointCount(), 2);
    line.GetPoint(1, vertex);
    EXPECT_NEAR(vertex.y, 47, 1e-12);
}

TEST_F(GPSProcessTest, point_offset_moves_the_averaged_position) {
    GPSProcess::ThreadHandler& handler = Start();
    receiver_->SetCurrent(Epoch(45.0, 10.0, 0));
    handler.SetPointOffset(100.0, 0.0);
    // One second at rate 1 is a single epoch. It lies at the same place as the starting sample, so
    // any shift in the mean comes from the offset.
    handler.StartAveraging(1);
    receiver_->Publish(Epoch(45.0, 10.0, 0));
    double x, y, z;
    handler.GetAveragedPosition(x, y, z);
    // 100 m at bearing 0 is due north. At latitude 45 a degree of latitude is about 111131.745 m,
    // so y grows by 0.00089983 and x stays.
    EXPECT_NEAR(y - 45.0, 100 / 111131.745, 1e-7);
    EXPECT_NEAR(x, 10.0, 1e-12);
}

TEST_F(GPSProcessTest, line_offset_moves_vertices_across_the_course) {
    GPSProcess::ThreadHandler& handler = Start();
    MemoryLayer layer(L"\\My Documents\\points.csv");
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    struct Case {
        int side;
        double bearing;
        double eastSign;
    };
    // With course 0 the line runs north, so side 1 moves the point east at bearing 90 and side 0
    // moves it west at -90.
    for (const Case& c : {Case{1, 90, 1}, Case{0, -90, -1}}) {
        layer.storage.stored.clear();
        {
            CriticalSection::Lock lock(handler.TransformationLock);
            logStates_[1].StartVertices(&layer, next, 1, 0.0, false);
        }
        handler.SetLineOffset(2.0, c.side, 1);
        GpsPositionRecord record = Epoch(46.0, 14.0, 0);
        record.course = 0.0;
        receiver_->Publish(record);
        ASSERT_EQ(layer.storage.stored.size(), 1u);
        const StoredPoint& point = layer.storage.stored[0];
        EXPECT_EQ(point.data.offsetBearing, c.bearing);
        EXPECT_EQ(point.data.offsetDistance, 2.0);
        // Turns the longitude difference into metres: a degree is about 77329 m at latitude 46, so
        // 2 m is about 0.0000259 degrees.
        EXPECT_NEAR((point.point.x - 14.0) * 111320 * std::cos(46.0 * 3.14159265358979 / 180), 2.0 * c.eastSign, 0.01);
        EXPECT_NEAR(point.point.y, 46.0, 1e-9);
        CriticalSection::Lock lock(handler.TransformationLock);
        // The slot is stopped before the next case arms it again; the lock lasts to the end of the
        // loop body.
        logStates_[1].Stop(false);
    }
}

TEST_F(GPSProcessTest, failed_conversion_is_not_a_valid_position) {
    GPSProcess::ThreadHandler& handler = Start();
    MemoryLine line;
    {
        // One lock spans the arming and the change of the job system, as the running position
        // thread uses both.
        CriticalSection::Lock lock(handler.TransformationLock);
        logStates_[0].Start(&line, nullptr, 2, 0, 0);
        // A job system the transformation cannot start: nothing converts.
        EXPECT_FALSE(
            job_.SetWkt(L"PROJCS[\"P\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
                        L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Polyconic\"],"
                        L"UNIT[\"Meters\",1]]",
                        false));
    }
    receiver_->Publish(Epoch(46.0, 14.0, 300));
    EXPECT_FALSE(handler.positionValid.load());
    // Starting from -1 shows that the zero checked below was written by the call and not left
    // over.
    double x = -1, y = -1, z = -1;
    EXPECT_EQ(Published(x, y, z).latitude, 46.0); // the fix itself is shown
    EXPECT_EQ(x, 0.0);                            // but no job position was made up
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_TRUE(logStates_[0].IsActive()) << "the manual vertex waits for a converted epoch";
}

TEST_F(GPSProcessTest, distance_to_target_follows_the_raw_epoch) {
    Start();
    distance_.SetOrigin(0.0, 1.0);
    receiver_->Publish(Epoch(0.0, 0.0, 0));
    double azimuth, distance;
    distance_.Get(azimuth, distance);
    EXPECT_NEAR(azimuth, 90.0, 1e-9);
    // The target lies one degree of longitude east along the equator. On a sphere of radius 6371
    // km that is about 111194.93 m, with azimuth 90.
    EXPECT_NEAR(distance, 6.371e6 * 3.141592653589793 / 180, 1e-6);
}

TEST_F(GPSProcessTest, stops_while_no_receiver_sends_and_starts_again) {
    Start();
    // Makes sure the thread is already going round without epochs when Stop is called.
    receiver_->WaitIdleRounds(2);
    process_->Stop();
    EXPECT_FALSE(process_->IsRunning());
    // The hold is set before the restart, so the validity read after Publish belongs to that epoch
    // and not to a later idle round.
    receiver_->HoldIdle(true);
    process_->Start();
    receiver_->Publish(Epoch(46.0, 14.0, 300));
    EXPECT_TRUE(process_->Handler().positionValid.load());
}

} // namespace

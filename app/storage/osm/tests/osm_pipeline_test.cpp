// An OpenStreetMap layer loads into a projected job while the position thread, fed by the
// simulated receiver, converts through the same transformation library; the view draws and hits
// the layer meanwhile. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/zeb_gps_com.h"
#include "app/storage/csv/csv_token.h"
#include "app/storage/osm/osm_layer_imitation.h"
#include "app/storage/osm/tests/osm_test_support.h"
#include "coordinates/transform/engine/library_state.h"
#include "tools/simreceiver/sim_receiver.h"

namespace {

// The central meridian is 9 with a false easting of 500000, so a position east of 9 degrees has an
// x above 500000.
const wchar_t* const kUtm32 =
    L"PROJCS[\"UTM 32N\",GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
    L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],"
    L"AXIS[\"Lat\",NORTH]],PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
    L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],"
    L"PARAMETER[\"false_northing\",0],UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

// The condition is tested before the clock, so one that already holds returns true at once.
// Otherwise it is polled every 5 ms until the limit passes, which gives false instead of a hanging
// test.
template <typename Condition> bool WaitUntil(Condition condition, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Held outside the fixture because the job source is a lambda without captures, which cannot reach
// the member job_.
JobCoordSystem* theJob = nullptr;

class OsmPipelineTest : public files::testing::TempRoot {
protected:
    // The order follows who uses whom: the position process stops before the driver it reads from
    // closes, and the simulator behind the port goes last. The null checks matter because a failed
    // assertion can end the test before these objects exist.
    void TearDown() override {
        if (process_)
            process_->Stop();
        if (driver_)
            driver_->Close();
        process_.reset();
        driver_.reset();
        if (sim_)
            sim_->Stop();
        CsvToken::SetJobSystemSource(nullptr);
        theJob = nullptr;
        TempRoot::TearDown();
    }

    // The process is given the addresses of these members, so they are declared before it and
    // outlive it.
    JobCoordSystem job_;
    LogState logStates_[2];
    DistanceAzimuth distance_;
    AreaAccumulator areas_[2];
    std::unique_ptr<simreceiver::SimReceiver> sim_;
    std::unique_ptr<ZebGpsCom> driver_;
    std::unique_ptr<GPSProcess> process_;
};

TEST_F(OsmPipelineTest, loads_in_a_projected_job_beside_the_position_thread) {
    ASSERT_TRUE(files::CreateFolders(files::ProgramFolder()));
    osm_test::WriteDeviceFile(files::OsmRulesFile(), osm_test::ReadSample("peer_rules.txt"));
    osm_test::WriteDeviceFile(L"\\My Documents\\k.osm", osm_test::ReadSample("karlsruhe.osm.bz2"));

    simreceiver::SimConfig config;
    config.rate = 5;
    config.replayFile = VELTRA_SOURCE_ROOT "/app/receiver/position/tests/data/moving.nmea";
    // The replay loops so that positions keep arriving however long the layer takes to load.
    config.replayLoop = true;
    sim_ = std::make_unique<simreceiver::SimReceiver>(config);
    std::string error;
    ASSERT_TRUE(sim_->Start(error)) << error;
    std::filesystem::create_directories(Root() + "/Devices");
    // The link makes the simulator's port appear as COM4 below the test root, and it has to exist
    // before the driver opens that name.
    std::filesystem::create_symlink(sim_->SlavePath(), Root() + "/Devices/COM4");
    KRAVStartLibrary(Root().c_str(), files::kProgramFile);
    ZebGpsCom::Timings timings;
    timings.readTimeoutMs = 50;
    timings.replyWaitMs = 1000;
    timings.startWaitMs = 2000;
    driver_ = std::make_unique<ZebGpsCom>(timings);
    driver_->SetNmeaRate(5);
    // The job system is set before the process starts, so the position thread has its target
    // system from the first fix.
    ASSERT_TRUE(job_.SetWkt(kUtm32, false));
    theJob = &job_;
    CsvToken::SetJobSystemSource([] { return theJob; });
    for (LogState& state : logStates_)
        state.Reset();
    process_ = std::make_unique<GPSProcess>(nullptr, &job_, logStates_, &distance_, areas_, nullptr, nullptr);
    process_->Handler().SetReceiver(driver_.get());
    ASSERT_TRUE(driver_->Open(L"COM4:"));
    process_->Start();
    // Waiting for a valid position makes sure the thread is already at work when loading begins;
    // otherwise the two might not overlap.
    ASSERT_TRUE(WaitUntil([&] { return process_->Handler().positionValid.load(); }));

    Osm::LayerImitation layer(L"\\My Documents\\k.osm");
    ASSERT_EQ(layer.StartLoading(), 1);
    // The view meanwhile: draws (uses the map when there is one) and hits, as the tick would.
    int draws = 0;
    // The cap on draws ends the loop even if loading never finishes, and the wait after it then
    // decides. UseMap's result is ignored here because there may be no map yet.
    while (layer.IsBusy() == 1 && draws < 100000) {
        layer.UseMap([](Osm::Map& map) { EXPECT_GT(map.GetLayerCount(), 0); });
        layer.Imitation().GetFieldCount();
        ++draws;
        std::this_thread::yield();
    }
    ASSERT_TRUE(WaitUntil([&] { return layer.IsBusy() == 0; }));
    // The position thread went on converting into the job's system meanwhile (the track lies near
    // 14.5 E, some 400 km east of the zone's meridian).
    double x = 0, y = 0, z = 0;
    GpsPositionRecord record;
    ASSERT_TRUE(process_->Handler().GetPosition(x, y, z, record));
    // The false easting of 500000 plus some 400 km gives about 900000, so the limit is passed by a
    // converted position but not by one left in degrees.
    EXPECT_GT(x, 800000);

    // An assertion that fails inside the lambda leaves the lambda, not the test, but the failure
    // is still recorded.
    ASSERT_TRUE(layer.UseMap([&](Osm::Map& map) {
        EXPECT_EQ(map.PositionSystem(), job_.GetWkt());
        const std::vector<std::string> expected = osm_test::ReadLines("karlsruhe.utm32");
        ASSERT_EQ(expected.size(), map.Nodes().size());
        double worst = 0;
        for (const std::string& line : expected) {
            long long id = 0;
            double easting = 0, northing = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lld %lf %lf", &id, &easting, &northing), 3);
            const MapPoint* node = map.GetNode(id);
            ASSERT_NE(node, nullptr);
            // The largest error in either axis over all nodes is kept, so a bad conversion gives
            // one failure rather than one per node. The limit of 0.001 is a millimetre.
            worst = std::max({worst, std::fabs(node->x - easting), std::fabs(node->y - northing)});
        }
        EXPECT_LT(worst, 0.001);
    }));
}

} // namespace

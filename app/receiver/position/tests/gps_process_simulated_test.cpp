// End to end: the simulated receiver replays a recorded track over a pseudo-terminal, the driver
// reads it, and the position thread turns it into UTM zone 33N job coordinates, averages and
// logs, compared with PROJ's conversion of the positions as the sentences write them
// (tests/data/make_track_data.py). The user interface side arms and reads the logged line from
// its own threads meanwhile, as the view does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "app/map/attribute_value.h"
#include "app/receiver/position/area_accumulator.h"
#include "app/receiver/position/distance_azimuth.h"
#include "app/receiver/position/gps_process.h"
#include "app/receiver/position/job_coord_system.h"
#include "app/receiver/position/log_state.h"
#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/receiver/position/tests/test_map.h"
#include "app/receiver/zeb_gps_com.h"
#include "coordinates/transform/engine/library_state.h"
#include "platform/text/format.h"
#include "tools/simreceiver/sim_receiver.h"

namespace {

const wchar_t* const kUtm33 =
    L"PROJCS[\"WGS 84 / UTM zone 33N\",GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
    L"298.257223563],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
    L"PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",15],"
    L"PARAMETER[\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0],"
    L"UNIT[\"Meters\",1],AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";

struct Expected {
    std::string time; // hhmmss.ss of the GGA sentence
    double easting, northing, height;
};

std::vector<Expected> ReadExpected(const std::string& name) {
    std::ifstream in(std::string(VELTRA_TEST_DATA "/") + name);
    std::vector<Expected> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Expected row;
        fields >> row.time >> row.easting >> row.northing >> row.height;
        rows.push_back(row);
    }
    return rows;
}

std::string TimeKey(const GpsData& data) {
    return text::Format("%02d%02d%02d.%02d", data.hour, data.minute, data.second, data.millisecond / 10);
}

template <typename Condition> bool WaitUntil(Condition condition, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class GPSProcessSimulated : public DeviceRootTest {
protected:
    void Open(const std::string& replay, int rate) {
        simreceiver::SimConfig config;
        config.rate = rate;
        config.replayFile = std::string(VELTRA_TEST_DATA "/") + replay;
        config.replayLoop = true;
        sim_ = std::make_unique<simreceiver::SimReceiver>(config);
        std::string error;
        ASSERT_TRUE(sim_->Start(error)) << error;
        std::filesystem::create_directories(root_ + "/Devices");
        std::filesystem::create_symlink(sim_->SlavePath(), root_ + "/Devices/COM4");
        KRAVStartLibrary(root_.c_str(), files::kProgramFile);

        ZebGpsCom::Timings timings;
        timings.readTimeoutMs = 50;
        timings.replyWaitMs = 1000;
        timings.startWaitMs = 2000;
        driver_ = std::make_unique<ZebGpsCom>(timings);
        driver_->SetNmeaRate(rate);
        ASSERT_TRUE(job_.SetWkt(kUtm33, false));
        for (LogState& state : logStates_)
            state.Reset();
        process_ = std::make_unique<GPSProcess>(nullptr, &job_, logStates_, &distance_, areas_, nullptr, nullptr);
        process_->Handler().SetReceiver(driver_.get());
        process_->Handler().lastLoggingSlot.store(1);
        ASSERT_TRUE(driver_->Open(L"COM4:"));
        process_->Start();
        ASSERT_TRUE(WaitUntil([&] { return process_->Handler().positionValid.load(); }));
    }
    void TearDown() override {
        if (process_)
            process_->Stop();
        if (driver_)
            driver_->Close();
        process_.reset();
        driver_.reset();
        if (sim_)
            sim_->Stop();
        DeviceRootTest::TearDown();
    }

    JobCoordSystem job_;
    LogState logStates_[2];
    DistanceAzimuth distance_;
    AreaAccumulator areas_[2];
    std::unique_ptr<simreceiver::SimReceiver> sim_;
    std::unique_ptr<ZebGpsCom> driver_;
    std::unique_ptr<GPSProcess> process_;
};

TEST_F(GPSProcessSimulated, track_in_utm_and_line_by_distance_while_the_view_reads_it) {
    Open("moving.nmea", 4);
    const std::vector<Expected> expected = ReadExpected("moving.expected");
    ASSERT_EQ(expected.size(), 40u);
    std::map<std::string, Expected> byTime;
    for (const Expected& row : expected)
        byTime[row.time] = row;

    MemoryLine line;
    MemoryLayer layer(L"\\My Documents\\track.csv");
    AttributeValues next{};
    SetAttributeText(next[0], L"0001");
    // Armed from the user interface thread without the processor's lock: the active flag hands
    // the slot over.
    // Slot 1 logs every epoch as a point (interval 0): the epochs as the thread processed them.
    // It is armed first and stopped last, so it sees every epoch that slot 0 sees.
    logStates_[1].StartVertices(&layer, next, 1, 0.0, false);
    logStates_[0].Start(&line, nullptr, 1, 5.0, 0);

    // The view: reads the growing line as it draws, all points under the line's lock.
    std::atomic<bool> drawing{true};
    std::atomic<int> drawn{0};
    std::thread view([&] {
        while (drawing.load()) {
            Line::Guard guard(line);
            const int count = line.GetPointCount();
            double extent[4];
            line.GetExtent(extent);
            for (int i = 0; i < count; ++i) {
                MapPoint point;
                line.GetPoint(i, point);
                EXPECT_TRUE(count == 1 || (point.x >= extent[0] && point.x <= extent[2]));
            }
            drawn.fetch_add(1);
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return line.GetPointCount() >= 10; }, 60));
    logStates_[0].Stop(false);
    // One more epoch for the points: the line may have taken a vertex of the epoch it was stopped
    // in, which the points slot, served after it, must see too.
    const size_t pointsAtStop = layer.storage.Copy().size();
    ASSERT_TRUE(WaitUntil([&] { return layer.storage.Copy().size() > pointsAtStop; }, 30));
    logStates_[1].Stop(false);
    drawing.store(false);
    view.join();
    process_->Stop();
    EXPECT_GT(drawn.load(), 0);

    // Every epoch in job coordinates within a millimetre of PROJ, its height ellipsoidal.
    const std::vector<StoredPoint> points = layer.storage.Copy();
    for (const StoredPoint& point : points) {
        const auto found = byTime.find(TimeKey(point.data));
        ASSERT_NE(found, byTime.end()) << TimeKey(point.data);
        EXPECT_NEAR(point.point.x, found->second.easting, 1e-3) << found->first;
        EXPECT_NEAR(point.point.y, found->second.northing, 1e-3) << found->first;
        EXPECT_NEAR(point.point.z, found->second.height, 1e-3) << found->first;
        EXPECT_EQ(point.data.status, 5);
    }
    // The line by distance: starting at its first vertex, a vertex wherever the grid distances
    // summed over the processed epochs reach 5 m, the sum then starting again at 0. The epochs
    // are 2 m apart, so every third one; the jump back when the recording starts over is one too.
    const std::vector<MapPoint> vertices = line.Points();
    ASSERT_GE(vertices.size(), 10u);
    size_t start = 0;
    while (start < points.size() && !(points[start].point.x == vertices[0].x && points[start].point.y == vertices[0].y))
        ++start;
    ASSERT_LT(start, points.size()) << "the first vertex is an epoch the points saw";
    std::vector<MapPoint> rule{points[start].point};
    double sum = 0;
    for (size_t i = start + 1; i < points.size(); ++i) {
        sum += std::hypot(points[i].point.x - points[i - 1].point.x, points[i].point.y - points[i - 1].point.y);
        if (sum >= 5.0) {
            rule.push_back(points[i].point);
            sum = 0;
        }
    }
    ASSERT_GE(rule.size(), vertices.size());
    int third = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(vertices[i].x, rule[i].x) << "vertex " << i;
        EXPECT_EQ(vertices[i].y, rule[i].y) << "vertex " << i;
        for (size_t k = 0; k + 3 < expected.size(); ++k)
            if (i > 0 && std::fabs(vertices[i - 1].x - expected[k].easting) < 1e-3 &&
                std::fabs(vertices[i].x - expected[k + 3].easting) < 1e-3)
                ++third;
    }
    EXPECT_GE(third, static_cast<int>(vertices.size()) / 2) << "mostly every third epoch";
}

TEST_F(GPSProcessSimulated, static_occupation_averages_to_the_mean) {
    Open("static.nmea", 2);
    const std::vector<Expected> expected = ReadExpected("static.expected");
    ASSERT_EQ(expected.size(), 10u);
    GPSProcess::ThreadHandler& handler = process_->Handler();

    // The first sample is the driver's record when averaging starts; read it on both sides.
    GpsPositionRecord before, after;
    for (int attempt = 0; attempt < 10; ++attempt) {
        driver_->GetPosition(before);
        handler.StartAveraging(5); // 2 epochs a second: 10 epochs, one whole cycle of the recording
        driver_->GetPosition(after);
        if (std::equal(std::begin(before.utc), std::end(before.utc), std::begin(after.utc)))
            break;
    }
    ASSERT_TRUE(std::equal(std::begin(before.utc), std::end(before.utc), std::begin(after.utc)));
    GpsData first;
    MakeGpxPoint(first, before);

    // Ten more epochs are averaged; wait for them and one more.
    int seen = 0;
    std::string last = TimeKey(first);
    ASSERT_TRUE(WaitUntil([&] {
        double x, y, z;
        GpsPositionRecord record;
        handler.GetPosition(x, y, z, record);
        GpsData data;
        MakeGpxPoint(data, record);
        if (TimeKey(data) != last) {
            last = TimeKey(data);
            ++seen;
        }
        return seen >= 12;
    }));

    size_t firstRow = expected.size();
    for (size_t k = 0; k < expected.size(); ++k)
        if (expected[k].time == TimeKey(first))
            firstRow = k;
    ASSERT_LT(firstRow, expected.size()) << TimeKey(first);
    const Expected& firstSample = expected[firstRow];
    const double firstE = firstSample.easting, firstN = firstSample.northing;
    EXPECT_EQ(handler.AveragingEpochsLeft(), 0);
    double x, y, z;
    handler.GetAveragedPosition(x, y, z);

    // The processor averages the first sample and the next ten epochs it takes: it counts the
    // epochs it averaged, not the time, so a short occupation never has fewer. Undisturbed, those
    // are one whole cycle of the recording; on a starved machine it can miss an epoch (it reads the
    // latest), so the ten are taken in order from the next twelve of the recording with at most two
    // missed. Over centimetres the mean of the positions and the mean of their grid coordinates
    // agree far below a millimetre.
    const size_t window = 12;
    bool matched = false;
    std::string closest;
    double closestMiss = 1e9, closestE = 0, closestN = 0;
    for (size_t missedA = 0; missedA <= window && !matched; ++missedA)
        for (size_t missedB = missedA; missedB <= window && !matched; ++missedB) {
            // missedA == missedB == window: none missed; missedB == window: one missed.
            if (missedA == missedB && missedA != window)
                continue;
            double sumE = firstSample.easting, sumN = firstSample.northing, sumH = firstSample.height;
            int taken = 0;
            for (size_t k = 0; k < window && taken < 10; ++k) {
                if (k == missedA || k == missedB)
                    continue;
                const Expected& row = expected[(firstRow + 1 + k) % expected.size()];
                sumE += row.easting;
                sumN += row.northing;
                sumH += row.height;
                ++taken;
            }
            const double miss =
                std::max({std::fabs(x - sumE / 11), std::fabs(y - sumN / 11), std::fabs(z - sumH / 11)});
            if (miss < closestMiss) {
                closestMiss = miss;
                closestE = sumE / 11;
                closestN = sumN / 11;
                closest = text::Format("missed %d, %d", int(missedA), int(missedB));
            }
            matched = miss <= 1e-3;
        }
    EXPECT_TRUE(matched) << "closest mean of ten following epochs (" << closest << ") is " << closestMiss << " m off";
    // And it is not simply the first sample: it lies far nearer that mean than the first sample does
    // (at least 1.3 mm away for every start in the recording).
    EXPECT_LT(std::hypot(x - closestE, y - closestN), 0.1 * std::hypot(firstE - closestE, firstN - closestN));
}

} // namespace

// The stakeout deviation, an averaged stop-and-go point and the vertices of a line logged by
// distance against the peers' values of the same cases (GeographicLib's CartConvert and GeodSolve,
// PROJ's cs2cs), made by tests/data/make_peer_data.sh.
#include "app/frame/tests/logging_fixture.h"

#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/device_root.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string PeerData(const char* name) {
    return std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/" + name;
}

class PeerCheckTest : public frame_testing::DocumentOnReceiver {};

TEST_F(PeerCheckTest, geographic_stakeout_deviation_is_cartconverts_local_position) {
    std::ifstream cases(PeerData("stakeout_deviation.txt"));
    ASSERT_TRUE(cases.good());
    int count = 0;
    double plat, plon, ph, tlat, tlon, th, east, north, up;
    while (cases >> plat >> plon >> ph >> tlat >> tlon >> th >> east >> north >> up) {
        ++count;
        GeodeticToEcef(tlat, tlon, th, doc_->targetEcef[0], doc_->targetEcef[1], doc_->targetEcef[2]);
        double e, n, u;
        doc_->GetStakeoutDeviation(plon, plat, ph, e, n, u);
        EXPECT_NEAR(e, east, 1e-6) << count;
        EXPECT_NEAR(n, north, 1e-6) << count;
        EXPECT_NEAR(u, up, 1e-6) << count;
    }
    EXPECT_EQ(count, 4);
}

TEST_F(PeerCheckTest, five_second_point_in_a_utm_job_is_the_projected_mean_of_its_epochs) {
    {
        CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    }
    FakeLayer& layer = UseLayer(kGeometryPoint);
    std::ifstream expected(PeerData("averaged_utm.txt"));
    double x, y, z;
    ASSERT_TRUE(expected >> x >> y >> z);
    epochAt = [](int k) { return Epoch(60.1 + k * 1e-6, 15.2 + k * 2e-6, 50 + k / 10.0); };
    app_.TimeOnPoint = 5;
    Fix(0);
    averagingWalk = {1, 2, 3, 4, 5};
    doc_->OnLog();
    ASSERT_EQ(layer.storage.points.size(), 1u);
    EXPECT_NEAR(layer.storage.points[0].x, x, 0.001);
    EXPECT_NEAR(layer.storage.points[0].y, y, 0.001);
    EXPECT_NEAR(layer.storage.points[0].z, z, 0.001);
}

// A straight walk logged by distance into a UTM job: consecutive vertices lie the interval apart
// on the ground, plus less than the last epoch's step, by GeodSolve's distances between the epochs
// they were logged at (times the grid scale, 0.9996 this close to the central meridian).
TEST_F(PeerCheckTest, vertices_logged_by_distance_lie_the_interval_apart_by_geodsolve) {
    struct WalkEpoch {
        double lat, lon, h, east, north;
    };
    std::vector<WalkEpoch> walk;
    {
        std::ifstream in(PeerData("distance_walk.txt"));
        int k;
        WalkEpoch e;
        while (in >> k >> e.lat >> e.lon >> e.h >> e.east >> e.north)
            walk.push_back(e);
    }
    std::map<std::pair<int, int>, double> geodesic;
    {
        std::ifstream in(PeerData("distance_geodesics.txt"));
        int i, j;
        double s;
        while (in >> i >> j >> s)
            geodesic[{i, j}] = s;
    }
    ASSERT_EQ(walk.size(), 61u);
    ASSERT_FALSE(geodesic.empty());
    {
        CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    }
    FakeLayer& layer = UseLayer(kGeometryLine);
    app_.SurveyType = 2;
    app_.LogMode = 1;
    app_.LogDistInterval = 5;
    epochAt = [&walk](int k) { return Epoch(walk[k].lat, walk[k].lon, walk[k].h); };
    Fix(0);
    doc_->OnLog();
    for (int k = 1; k < static_cast<int>(walk.size()); ++k)
        Fix(k);
    doc_->StopLogging();
    ASSERT_EQ(layer.storage.lines.size(), 1u);
    const std::vector<MapPoint>& vertices = layer.storage.lines[0];
    ASSERT_GE(vertices.size(), 6u);
    // The epoch each vertex was logged at, by its position (ours within 1 mm of cs2cs's).
    std::vector<int> at;
    for (const MapPoint& v : vertices) {
        int found = -1;
        for (size_t k = 0; k < walk.size(); ++k)
            if (std::abs(v.x - walk[k].east) < 0.001 && std::abs(v.y - walk[k].north) < 0.001)
                found = static_cast<int>(k);
        ASSERT_GE(found, 0) << v.x << " " << v.y;
        at.push_back(found);
    }
    constexpr double kGridScale = 0.9996, kInterval = 5;
    for (size_t n = 1; n < at.size(); ++n) {
        const int a = at[n - 1], b = at[n];
        ASSERT_LT(a, b);
        ASSERT_TRUE(geodesic.count({a, b})) << a << " " << b;
        const double apart = geodesic[{a, b}] * kGridScale, step = geodesic[{b - 1, b}] * kGridScale;
        EXPECT_GE(apart, kInterval - 1e-4) << a << " " << b;
        EXPECT_LT(apart, kInterval + step) << a << " " << b;
    }
}

} // namespace

namespace {

class LoggedShapefileTest : public frame_testing::DocumentOnReceiver {};

// A line logged into a line shapefile job reads back through GDAL with the same vertices.
TEST_F(LoggedShapefileTest, ogrinfo_reads_the_logged_vertices) {
    const std::wstring path = L"\\My Documents\\walk.shp";
    {
        SurveyShapeFile job(kGeometryLine);
        job.SetCoordinateSystem(GetWgs84Wkt());
        ASSERT_EQ(job.Save(path), 1);
    }
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    ASSERT_EQ(doc_->jobReady, 1);
    app_.SurveyType = 2;
    Fix(0);
    doc_->OnLog();
    for (int k = 1; k <= 4; ++k)
        Fix(k);
    doc_->StopLogging();
    std::string host;
    ASSERT_TRUE(files::ToHostPath(path, host));
    const std::string command = "ogrinfo -al -q '" + host + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << output;
    const size_t start = output.find("LINESTRING");
    ASSERT_NE(start, std::string::npos) << output;
    std::istringstream coordinates(output.substr(output.find('(', start) + 1));
    for (int k = 1; k <= 4; ++k) {
        double x, y, z;
        char separator;
        ASSERT_TRUE(coordinates >> x >> y >> z) << output;
        EXPECT_NEAR(x, Walk(k).longitude, 1e-9) << k;
        EXPECT_NEAR(y, Walk(k).latitude, 1e-9) << k;
        EXPECT_NEAR(z, Walk(k).ellipsoidHeight, 1e-6) << k;
        coordinates >> separator;
    }
}

} // namespace

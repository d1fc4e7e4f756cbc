// The stakeout deviation and an averaged stop-and-go point against the peers' values of the same
// cases (GeographicLib's CartConvert, PROJ's cs2cs), made by tests/data/make_peer_data.sh.
#include "app/frame/tests/logging_fixture.h"

#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/device_root.h"

#include <cstdio>
#include <fstream>
#include <sstream>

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

// The stakeout deviation, an averaged stop-and-go point, the vertices of a line logged by distance
// and the sizes of logged lines and areas against the peers' values of the same cases
// (GeographicLib's CartConvert and GeodSolve, PROJ's cs2cs, pyproj's Geod), made by
// tests/data/make_peer_data.sh and tests/data/make_feature_size_data.py.
#include "app/frame/tests/logging_fixture.h"

#include "app/storage/shape/survey_shape_file.h"
#include "platform/files/device_root.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

namespace {

using frame_testing::PeerOutput;

// Builds the path from the source root compiled in as VELTRA_SOURCE_ROOT, so the data files are
// found whatever directory the tests run in.
std::string PeerData(const char* name) {
    return std::string(VELTRA_SOURCE_ROOT) + "/app/frame/tests/data/" + name;
}

class PeerCheckTest : public frame_testing::DocumentOnReceiver {};

// No projection is set here, so the deviation is taken in a geographic job. Each row holds a
// position, a target and the peer's east, north and up. The target goes straight into targetEcef
// as GetStakeoutDeviation expects it. Mind the argument order: GeodeticToEcef takes latitude
// first, GetStakeoutDeviation longitude first.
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
    // The loop ends without a word at the first row that does not parse, so the count is what
    // proves that all four cases were compared.
    EXPECT_EQ(count, 4);
}

TEST_F(PeerCheckTest, five_second_point_in_a_utm_job_is_the_projected_mean_of_its_epochs) {
    {
        // The lock covers only the change of coordinate system. The block ends before any fix or
        // logging, so nothing later runs with it held.
        CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    }
    FakeLayer& layer = UseLayer(kGeometryPoint);
    std::ifstream expected(PeerData("averaged_utm.txt"));
    double x, y, z;
    ASSERT_TRUE(expected >> x >> y >> z);
    // The walk is linear, so the mean of epochs 1 to 5 is epoch 3: 60.100003, 15.200006 and height
    // 50.3. If epoch 0 slipped into the mean, the height would come out as 50.25, far outside the
    // 1 mm tolerance.
    epochAt = [](int k) { return Epoch(60.1 + k * 1e-6, 15.2 + k * 2e-6, 50 + k / 10.0); };
    app_.TimeOnPoint = 5;
    Fix(0);
    // These epochs are consumed while OnLog averages, so they have to be in place before the call;
    // the point is already stored when OnLog returns.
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
        // The index k is read but not kept. An epoch's number is its place in the vector, so the
        // rows must be in epoch order starting at 0.
        while (in >> k >> e.lat >> e.lon >> e.h >> e.east >> e.north)
            walk.push_back(e);
    }
    // Keyed by a pair of epoch numbers, the earlier one first. The lookups below rely on that
    // order.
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
    // Captures the walk by reference, so the vector must stay alive and unchanged until the last
    // Fix.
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
        // -1 marks a vertex that matches no epoch, which fails the test instead of being skipped.
        int found = -1;
        for (size_t k = 0; k < walk.size(); ++k)
            if (std::abs(v.x - walk[k].east) < 0.001 && std::abs(v.y - walk[k].north) < 0.001)
                found = static_cast<int>(k);
        ASSERT_GE(found, 0) << v.x << " " << v.y;
        at.push_back(found);
    }
    constexpr double kGridScale = 0.9996, kInterval = 5;
    // A vertex is due at the first epoch b that lies at least 5 m from the vertex at a. At b - 1
    // the distance was still below 5 m, so it can exceed the interval by less than the step from b
    // - 1 to b. With steps of 1.3 m, for instance, the next vertex lies from 5 m up to just under
    // 6.3 m away.
    for (size_t n = 1; n < at.size(); ++n) {
        const int a = at[n - 1], b = at[n];
        ASSERT_LT(a, b);
        // Checked before the lookup because operator[] would insert a missing pair with distance
        // 0, and the failure would then look like a wrong interval.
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
        // Writes an empty line job in WGS 84 for the document to open. Since the job is
        // geographic, the vertices are stored as longitude and latitude in degrees, which is what
        // the comparison below expects as x and y.
        SurveyShapeFile job(kGeometryLine);
        job.SetCoordinateSystem(GetWgs84Wkt());
        ASSERT_EQ(job.Save(path), 1);
    }
    ASSERT_TRUE(doc_->OnOpenDocument(path));
    ASSERT_EQ(doc_->jobReady, 1);
    app_.SurveyType = 2;
    // This fix only gives the document a position before logging starts. The line begins with
    // epoch 1, so the vertices are compared from k = 1.
    Fix(0);
    doc_->OnLog();
    for (int k = 1; k <= 4; ++k)
        Fix(k);
    doc_->StopLogging();
    std::string host;
    ASSERT_TRUE(files::ToHostPath(path, host));
    std::string output;
    ASSERT_TRUE(PeerOutput("ogrinfo -al -q '" + host + "' 2>&1", output)) << output;
    const size_t start = output.find("LINESTRING");
    ASSERT_NE(start, std::string::npos) << output;
    // Searches for the parenthesis after the geometry's name, so a dimension suffix such as "Z"
    // between the two does no harm.
    std::istringstream coordinates(output.substr(output.find('(', start) + 1));
    for (int k = 1; k <= 4; ++k) {
        double x, y, z;
        char separator;
        ASSERT_TRUE(coordinates >> x >> y >> z) << output;
        EXPECT_NEAR(x, Walk(k).longitude, 1e-9) << k;
        EXPECT_NEAR(y, Walk(k).latitude, 1e-9) << k;
        EXPECT_NEAR(z, Walk(k).ellipsoidHeight, 1e-6) << k;
        // Takes the comma between vertices, or the closing parenthesis after the last one, so that
        // the next read starts at a number.
        coordinates >> separator;
    }
}

} // namespace

namespace {

// Fixture for fields the program fills in by itself when a feature is stored. The tests give a
// fake layer such fields, log a feature and compare the stored values with the peer's or with sums
// made here.
class AutomaticFieldsTest : public frame_testing::DocumentOnReceiver {
protected:
    // Lengths and perimeters are in metres and areas in square metres, whereas the program stores
    // lengths and perimeters in kilometres.
    struct Size {
        double length = 0, perimeter = 0, area = 0;
    };
    // pyproj Geod's sizes of a walk (make_feature_size_data.py).
    static Size PeerSize(const std::string& walk) {
        std::ifstream in(PeerData("feature_sizes.txt"));
        std::string name;
        Size size;
        while (in >> name >> size.length >> size.perimeter >> size.area)
            if (name == walk)
                return size;
        // A function that returns a value cannot use ASSERT, so a missing name is recorded as a
        // failure and zeros are returned.
        ADD_FAILURE() << "no sizes for " << walk;
        return {};
    }
    // Logs a stop-and-go line or area of `vertices` epochs, one averaged vertex each.
    void LogStopAndGo(int vertices) {
        // OnLog takes the first vertex at epoch 0, and each OnPause adds one more. For 5 vertices
        // the loop therefore runs over epochs 1 to 4. averagingWalk is set before OnPause because
        // the averaging happens inside that call.
        app_.SurveyType = 1;
        Fix(0);
        doc_->OnLog();
        app_.TimeOnPoint = 1;
        for (int k = 1; k < vertices; ++k) {
            Fix(k);
            averagingWalk = {k};
            doc_->OnPause();
        }
        // Cleared so that neither StopLogging nor the OnLog of a second call in the same test
        // meets the averaging time.
        app_.TimeOnPoint = 0;
        doc_->StopLogging();
    }
    // Uses at(), so a missing field throws instead of reading past the end.
    static std::wstring Text(const std::vector<AttributeValue>& values, int k) { return values.at(k).text; }
};

TEST_F(AutomaticFieldsTest, every_point_logged_stores_the_quality_of_its_fix) {
    const int kinds[] = {1, 0, 2}; // stop-and-go, static, a continuous trajectory
    for (int surveyType : kinds) {
        FakeLayer& layer = UseLayer(kGeometryPoint);
        // "Satellites" appears twice on purpose: as a text field at index 1, which must be filled
        // in, and as a numeric field at index 4, which must keep its value.
        layer.storage.fields = {{L"Name", 0, 20, 0},
                                {L"Satellites", 0, 3, 0},
                                {L"PDOP", 0, 6, 0},
                                {L"Status", 0, 10, 0},
                                {L"Satellites", 1, 3, 0}};
        SetAttributeText(doc_->CurrentValues()[1], L"");
        doc_->CurrentValues()[4].number = 2.5;
        app_.SurveyType = surveyType;
        Fix(0);
        doc_->OnLog();
        // The other two survey types have stored their point when OnLog returns; a trajectory
        // needs further fixes and a stop.
        if (surveyType == 2) {
            Fix(1);
            Fix(2);
            doc_->StopLogging();
        }
        ASSERT_FALSE(layer.storage.pointValues.empty()) << surveyType;
        for (const std::vector<AttributeValue>& values : layer.storage.pointValues) {
            EXPECT_EQ(Text(values, 1), L"9") << surveyType;
            EXPECT_EQ(Text(values, 2), L"1.5") << surveyType;
            EXPECT_EQ(Text(values, 3), L"FIXED") << surveyType;
            EXPECT_EQ(values[4].number, 2.5) << "a numeric field of that name is no automatic field";
        }
    }
}

TEST_F(AutomaticFieldsTest, a_geographic_line_and_area_store_the_sizes_geod_measures) {
    const Size equator = PeerSize("equator"), block = PeerSize("block");
    FakeLayer& line = UseLayer(kGeometryLine);
    line.storage.fields = {{L"Name", 0, 20, 0}, {L"Length", 1, 15, 3}};
    LogStopAndGo(5);
    ASSERT_EQ(line.storage.lineValues.size(), 1u);
    ASSERT_EQ(line.storage.lines[0].size(), 5u);
    EXPECT_NEAR(line.storage.lines[0][4].x, 15.0004, 1e-9);
    // The running sizes are summed on a sphere of 6371 km: on the equator within 0.2 % of the
    // ellipsoid's, at 60 N within 0.6 % (the area goes with the square of the radius).
    EXPECT_NEAR(line.storage.lineValues[0][1].number * 1000, equator.length, equator.length * 0.002) << "km";

    // A nearly square block with sides of about 56 m: at this latitude 0.001 degrees of longitude
    // is about as long as 0.0005 degrees of latitude.
    const std::pair<double, double> corners[] = {{60.1, 15.0}, {60.1, 15.001}, {60.1005, 15.001}, {60.1005, 15.0}};
    epochAt = [&corners](int k) { return Epoch(corners[k].first, corners[k].second, 50); };
    FakeLayer& area = UseLayer(kGeometryArea);
    area.storage.fields = {{L"Perimeter", 1, 15, 3}, {L"Area", 1, 15, 6}, {L"Length", 1, 15, 3}};
    // Index 2 is the "Length" field. The 7 stands for a value entered by the user, which storing
    // an area must leave alone.
    doc_->CurrentValues()[2].number = 7;
    LogStopAndGo(4);
    ASSERT_EQ(area.storage.lineValues.size(), 1u);
    const std::vector<AttributeValue>& values = area.storage.lineValues[0];
    // Here the sphere makes east-west sides about 0.36 % short and north-south sides about 0.20 %.
    // That puts the perimeter about 0.28 % low and the area about 0.56 %, hence the two
    // tolerances.
    EXPECT_NEAR(values[0].number * 1000, block.perimeter, block.perimeter * 0.004);
    EXPECT_NEAR(values[1].number, block.area, block.area * 0.008) << "square metres";
    EXPECT_EQ(values[2].number, 7) << "an area has no automatic length";
}

TEST_F(AutomaticFieldsTest, a_projected_continuous_area_stores_its_plane_perimeter_and_area) {
    {
        CriticalSection::Lock lock(doc_->Process().Handler().TransformationLock);
        ASSERT_TRUE(doc_->CoordSystem().SetWkt(frame_testing::kUtm33, false));
    }
    epochAt = [](int k) {
        // Only epochs 0 to 4 exist, so no Fix in this test may go beyond 4.
        const double lat[] = {60.1, 60.1, 60.1004, 60.1006, 60.1003};
        const double lon[] = {15.0, 15.0012, 15.0013, 15.0002, 14.9998};
        return Epoch(lat[k], lon[k], 50);
    };
    FakeLayer& area = UseLayer(kGeometryArea);
    area.storage.fields = {{L"Perimeter", 1, 15, 3}, {L"Area", 1, 15, 6}};
    app_.SurveyType = 2;
    Fix(0);
    doc_->OnLog();
    for (int k = 1; k < 5; ++k)
        Fix(k);
    doc_->StopLogging();
    ASSERT_EQ(area.storage.lines.size(), 1u);
    const std::vector<MapPoint>& ring = area.storage.lines[0];
    ASSERT_EQ(ring.size(), 5u) << "the four epochs after Log, closed";
    double perimeter = 0, twiceArea = 0;
    // The ring repeats its first vertex at the end, so pairs of neighbours cover every side
    // without wrapping round. The second sum is the shoelace formula, whose sign follows the
    // walking direction; hence the fabs below.
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
        perimeter += std::hypot(ring[i + 1].x - ring[i].x, ring[i + 1].y - ring[i].y);
        twiceArea += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    }
    const std::vector<AttributeValue>& values = area.storage.lineValues.at(0);
    EXPECT_NEAR(values[0].number * 1000, perimeter, 1e-6);
    // Eastings near 500000 times northings near 6.66 million give products of about 3.3e12, where
    // neighbouring doubles are about 0.0005 apart. The area therefore cannot be held to the 1e-6
    // used for the perimeter.
    EXPECT_NEAR(values[1].number, std::fabs(twiceArea) / 2, 1e-3);
}

} // namespace

namespace {

class PhotoPeerTest : public frame_testing::DocumentOnReceiver {
protected:
    // A photo without EXIF in "My Documents", as the camera's copy leaves it.
    std::wstring Photo(const std::string& name) {
        // copy_file throws if the target exists, so each photo in a test needs a name of its own.
        std::filesystem::copy_file(std::string(VELTRA_SOURCE_ROOT) + "/app/map/exif/tests/data/inputs/jfif.jpg",
                                   Host("My Documents/" + name));
        return L"\\My Documents\\" + std::wstring(name.begin(), name.end());
    }
    // The latitude exiftool and exiv2 read from the photo, in degrees.
    static void PeerLatitudes(const std::wstring& photo, double& exiftool, double& exiv2) {
        // ASSERT leaves only this helper, which is why it is void and returns its results by
        // reference. The caller starts both at 0, so its own comparisons fail too if a tool gives
        // nothing.
        std::string host, output;
        ASSERT_TRUE(files::ToHostPath(photo, host));
        ASSERT_TRUE(PeerOutput("exiftool -n -s3 -GPSLatitude '" + host + "'", output)) << output;
        exiftool = std::stod(output);
        output.clear();
        ASSERT_TRUE(PeerOutput("exiv2 -q -K Exif.GPSInfo.GPSLatitude -Pv '" + host + "'", output)) << output;
        double parts[3] = {0, 0, 0};
        std::istringstream in(output);
        // exiv2 prints degrees, minutes and seconds as three fractions. For example, 45/1 30/1
        // 108/100 gives 45 + 30/60 + 1.08/3600 = 45.5003.
        for (double& part : parts) {
            double numerator = 0, denominator = 1;
            char slash = 0;
            ASSERT_TRUE(in >> numerator >> slash >> denominator) << output;
            part = numerator / denominator;
        }
        exiv2 = parts[0] + parts[1] / 60 + parts[2] / 3600;
    }
    // A shapefile job of one layer of `kind` with a picture field after the species.
    FakeLayer& UsePhotoLayer(int kind, const wchar_t* file) {
        auto map = std::make_unique<MapFile>();
        auto* layer = new FakeLayer(file);
        layer->storage.kind = kind;
        // The picture is field 1, the index the test's sheetEdit writes the photo's path to.
        layer->storage.fields = {{L"Species", 0, 20, 0}, {L"Picture", 0, 200, 0}};
        map->AddLayer(layer);
        doc_->SetJobMap(std::move(map), CKVBDoc::kSurveyShapeJob);
        return *layer;
    }
};

// A photo chosen in the logging sheet is stamped when its feature is stored: a point's with the
// point, a line's with its last vertex, as exiftool and exiv2 read them.
TEST_F(PhotoPeerTest, photos_of_stored_features_carry_their_position) {
    // Each epoch moves 0.0001 degrees north, a hundred times the tolerance. A line stamped with
    // its first vertex, 45.5001, would thus be told apart from one stamped with its last, 45.5003.
    epochAt = [](int k) { return Epoch(45.5 + 1e-4 * k, 15.0, 100.0); };
    struct Case {
        const char* label;
        int kind, surveyType;
        std::string photo;
        double latitude;
    };
    const Case cases[] = {
        {"stop-and-go point", kGeometryPoint, 1, "tree.jpg", 45.5},
        {"continuous line", kGeometryLine, 2, "hedge.jpg", 45.5003},
    };
    for (const Case& c : cases) {
        UsePhotoLayer(c.kind, c.kind == kGeometryPoint ? L"\\My Documents\\trees.shp" : L"\\My Documents\\hedges.shp");
        const std::wstring photo = Photo(c.photo);
        // Stands in for the user picking a photo in the sheet. It must be set before OnLog and
        // refers to this round's photo, so every case installs its own.
        sheetEdit = [&photo](CSurveyLogSheet& sheet) { SetAttributeText(sheet.attributePage.values[1], photo); };
        app_.SurveyType = c.surveyType;
        Fix(0);
        // Set up before OnLog so that it catches each message from logging and stamping; a
        // successful case shows none.
        ui::MessageBoxRecorder boxes;
        doc_->OnLog();
        if (c.surveyType == 2) {
            for (int k = 1; k <= 3; ++k)
                Fix(k);
            doc_->StopLogging();
        }
        EXPECT_TRUE(boxes.Calls().empty())
            << c.label << ": " << std::string(boxes.LastText().begin(), boxes.LastText().end());
        double exiftool = 0, exiv2 = 0;
        PeerLatitudes(photo, exiftool, exiv2);
        EXPECT_NEAR(exiftool, c.latitude, 1e-6) << c.label;
        EXPECT_NEAR(exiv2, c.latitude, 1e-6) << c.label;
    }
}

} // namespace

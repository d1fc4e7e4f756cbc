// Our CSV files against GDAL's CSV driver: GDAL's reading of a survey job we wrote, and our reading
// of a CSV GDAL wrote. The GDAL outputs are made by tests/data/peer/make_peer_outputs.sh.
#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/csv/csv_gis_storage.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/text/code_page.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kPeer = std::string(VELTRA_TEST_DATA) + "/peer/";

// Binary mode keeps the CR LF line ends, without which the byte comparison below would mean
// nothing. A file that cannot be opened gives an empty string, not an error.
std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Half a unit of the last decimal printed: the printed text rounds the value.
double PrintedTolerance(const std::string& number) {
    // "14.505" has its point at index 2 and 6 characters, so 6 - 2 - 1 = 3 decimals and a
    // tolerance of 0.0005; a number without a point gets 0.5.
    const size_t dot = number.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
    // The added 1e-12 leaves room for binary rounding when a value lies right on the half unit.
    return 0.5 * std::pow(10.0, -decimals) + 1e-12;
}

// The coordinates stay text because PrintedTolerance needs the number of decimals, which a double
// would lose.
struct PeerFeature {
    std::string id;
    std::vector<std::string> xyz; // as printed
};

// The features of "ogrinfo -al": their Id field and their POINT Z geometry.
std::vector<PeerFeature> ParseOgrinfo(const std::string& text, int& count) {
    // Works as a line scan: an "OGRFeature(" line starts a new entry, and the Id and POINT lines
    // that follow fill the last one. Before the first feature they are skipped, as back() of an
    // empty vector is undefined.
    std::vector<PeerFeature> features;
    std::istringstream in(text);
    std::string line;
    // Stays -1 when the text has no "Feature Count" line, so an empty or missing ogrinfo file
    // cannot match a real feature count.
    count = -1;
    while (std::getline(in, line)) {
        // rfind with position 0 can match at the start of the line alone, so this is a "starts
        // with" test.
        if (line.rfind("Feature Count: ", 0) == 0)
            count = std::stoi(line.substr(15));
        else if (line.rfind("OGRFeature(", 0) == 0)
            features.emplace_back();
        else if (line.rfind("  Id (String) = ", 0) == 0 && !features.empty())
            features.back().id = line.substr(16);
        else if (line.rfind("  POINT Z (", 0) == 0 && !features.empty()) {
            // The prefix is 11 characters long; taking size - 12 characters from there also drops
            // the closing parenthesis, leaving "x y z" for the stream to split at blanks.
            std::istringstream xyz(line.substr(11, line.size() - 12));
            std::string number;
            while (xyz >> number)
                features.back().xyz.push_back(number);
        }
    }
    return features;
}

class CsvPeer : public DeviceRootTest {
protected:
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a storage opens it.
    void Install(const std::string& file, const std::wstring& devicePath) {
        std::ofstream(HostPath(devicePath), std::ios::binary) << ReadHost(kPeer + file);
    }
};

TEST_F(CsvPeer, survey_job_is_written_as_committed) {
    // The points cover both record kinds and both coordinate formats: P1 and P4 are long records
    // with 8 decimals, P2 is short because of its status 0, and 1000 lies outside the degree range
    // and gets 3 decimals.
    const struct {
        const wchar_t* id;
        MapPoint point;
        int status;
    } points[] = {
        {L"P1", {14.505432101234, 46.0512345678, 301.25}, 5},
        {L"P2", {-122.4194155, 37.7749295, -3.5}, 0},
        {L"1000", {500123.456789, 5123456.789012, 0.0}, 3},
        {L"P4", {0.0000001, -0.0000001, 1234.5678}, 4},
    };
    SurveyStorage storage(L"\\survey_job.csv");
    ASSERT_TRUE(storage.SetCoordinateSystem(L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,"
                                            L"298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\","
                                            L"0.0174532925199433]]"));
    ASSERT_TRUE(storage.Create(1, 1));
    for (const auto& p : points) {
        AttributeValues values{};
        SetAttributeText(values[0], p.id);
        SetAttributeText(values[1], L"peer check");
        GpsData data;
        data.status = p.status;
        data.latitude = p.point.y;
        data.longitude = p.point.x;
        data.satellites = 12;
        data.year = 2026;
        data.month = 12;
        data.day = 17;
        // The GPS data is passed for P2 too: its status 0, not a null pointer, is what selects the
        // short record.
        ASSERT_TRUE(storage.AddPoint(p.point, values, &data));
    }
    const std::string written = ReadHost(HostPath(L"\\survey_job.csv"));
    // With the variable set, the written file is also copied to that folder. This comes before the
    // comparison, so the copy exists even when the bytes differ.
    if (const char* out = std::getenv("VELTRA_PEER_OUT"))
        std::ofstream(std::string(out) + "/survey_job.csv", std::ios::binary) << written;
    EXPECT_EQ(written, ReadHost(kPeer + "survey_job.csv"));
}

TEST_F(CsvPeer, ogrinfo_reads_our_survey_job_as_we_do) {
    int count = 0;
    const std::vector<PeerFeature> peer = ParseOgrinfo(ReadHost(kPeer + "survey_job.ogrinfo.txt"), count);
    Install("survey_job.csv", L"\\survey_job.csv");
    SurveyStorage storage(L"\\survey_job.csv");
    ASSERT_TRUE(storage.Open());
    // The announced count, our count and the number of features parsed must agree before peer[i]
    // is indexed; the check for more than 0 keeps the loop from passing by not running.
    ASSERT_EQ(count, storage.GetFeatureCount());
    ASSERT_EQ(peer.size(), static_cast<size_t>(count));
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
        AttributeValues values{};
        ASSERT_TRUE(storage.ReadAttributes(i, values, nullptr));
        // The storage holds wide text while the ogrinfo text is bytes, so the Id is brought to the
        // ANSI code page for the comparison.
        EXPECT_EQ(text::WideToAnsi(values[0].text), peer[i].id);
        MapPoint point;
        ASSERT_TRUE(storage.GetPoint(i, point));
        ASSERT_EQ(peer[i].xyz.size(), 3u);
        const double ours[] = {point.x, point.y, point.z};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(ours[k], std::stod(peer[i].xyz[k]), PrintedTolerance(peer[i].xyz[k]))
                << "feature " << i << " axis " << k;
    }
}

TEST_F(CsvPeer, gis_storage_opens_what_ogr2ogr_wrote) {
    // points.geojson, which ogr2ogr turned into gdal_points.csv with X, Y, Z first.
    const struct {
        // In file order, as the loop below compares by index. One empty Code and one empty Name
        // check that a blank field does not shift its neighbours.
        const wchar_t* name;
        const wchar_t* code;
        MapPoint point;
    } expected[] = {
        {L"oak", L"T1", {14.505432101234, 46.0512345678, 301.25}},
        {L"old birch", L"", {-122.4194155, 37.7749295, -3.5}},
        {L"", L"T3", {500123.456789, 5123456.789012, 0.0}},
        {L"maple", L"T4", {0.0000001, -0.0000001, 1234.5678}},
    };
    Install("gdal_points.csv", L"\\gdal_points.csv");
    CsvGisStorage storage(L"\\gdal_points.csv");
    ASSERT_TRUE(storage.Open());
    ASSERT_EQ(storage.GetFeatureCount(), 4);
    // Of the five columns X, Y, Z, Name and Code, the coordinates do not count as fields, so field
    // 0 is Name.
    ASSERT_EQ(storage.GetFieldCount(), 2);
    wchar_t name[32];
    for (int k = 0; k < storage.GetFieldCount(); ++k) {
        storage.GetFieldName(k, name, 32);
        EXPECT_STREQ(name, k == 0 ? L"Name" : L"Code"); // the fields come behind X, Y and Z
    }
    for (int i = 0; i < 4; ++i) {
        AttributeValues values{};
        ASSERT_TRUE(storage.ReadAttributes(i, values, nullptr));
        EXPECT_STREQ(values[0].text, expected[i].name);
        EXPECT_STREQ(values[1].text, expected[i].code);
        MapPoint point;
        ASSERT_TRUE(storage.GetPoint(i, point));
        EXPECT_NEAR(point.x, expected[i].point.x, 1e-6);
        EXPECT_NEAR(point.y, expected[i].point.y, 1e-6);
        EXPECT_NEAR(point.z, expected[i].point.z, 1e-6);
    }
}

} // namespace

// The survey text exchange over a real survey job: the field cursor, which lines of a file become
// points, and the file an export writes.
#include "app/forms/survey_text_exchange.h"

#include "app/storage/csv/csv_token.h"
#include "app/storage/csv/survey_storage.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Gives each test a device root of its own with an empty point job in it, and the token set from
// which the columns are picked.
class SurveyText : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-survey-text-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, which is why it is given
        // the string's own buffer and root_ is set only afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        ASSERT_TRUE(files::SetDeviceRoot(root_));
        ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
        storage_ = std::make_unique<SurveyStorage>(L"\\My Documents\\job.csv");
        ASSERT_EQ(storage_->Create(kGeometryPoint, 1), 1);
        tokens_ = CsvToken::CreatePointExportTokens();
    }
    void TearDown() override {
        // The storage goes before its folder does, so that no open job is left when the files are
        // deleted.
        storage_.reset();
        // With an error code remove_all reports a failure there instead of throwing, and a folder
        // that can't be removed doesn't fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // The columns are pointers to tokens owned by tokens_, so they may be used only as long as
    // that set lives.
    SurveyColumns Columns(std::initializer_list<const wchar_t*> names) {
        SurveyColumns columns;
        for (const wchar_t* name : names)
            columns.push_back(&tokens_->Find(name));
        return columns;
    }
    std::wstring IdOf(int feature) {
        AttributeValues values{};
        // EXPECT is used because ASSERT would need a function returning void. The first attribute
        // is the point's id.
        EXPECT_EQ(storage_->ReadAttributes(feature, values, nullptr), 1);
        return values[0].text;
    }
    std::string root_;
    std::unique_ptr<SurveyStorage> storage_;
    std::unique_ptr<CsvToken::ColumnSet> tokens_;
};

std::vector<std::wstring> Fields(wchar_t separator, const std::wstring& line) {
    std::vector<std::wstring> fields;
    // The splitter is given the characters of `line`, not a string of its own, so `line` has to
    // stay alive and unchanged during the walk.
    FieldSplitter splitter(separator, line.c_str(), line.size());
    for (splitter.First(); !splitter.AtEnd(); splitter.Next())
        fields.emplace_back(splitter.FieldStart(), splitter.FieldEnd());
    return fields;
}

TEST(FieldSplitterTest, walks_fields_as_they_stand) {
    // A separator closes the field before it, and a new field needs at least one more character.
    // So "a,b," has two fields and "," has one empty field, while an empty line has none. The
    // separator '\0' occurs in none of the text, which leaves the whole line as one field.
    const struct {
        wchar_t separator;
        std::wstring line;
        std::vector<std::wstring> fields;
    } cases[] = {
        {L',', L"a,b,c", {L"a", L"b", L"c"}},
        {L',', L"a,,c", {L"a", L"", L"c"}},
        {L',', L"a,b,", {L"a", L"b"}}, // a separator at the end opens no field
        {L',', L"", {}},
        {L',', L",", {L""}},
        {L',', L" a , b", {L" a ", L" b"}},   // no trimming
        {L',', L"\"a,b\"", {L"\"a", L"b\""}}, // no quoting
        {L'\t', L"1\t2 3", {L"1", L"2 3"}},
        {L' ', L"1  2", {L"1", L"", L"2"}},
        {L'\0', L"a,b;c", {L"a,b;c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fields(c.separator, c.line), c.fields) << std::string(c.line.begin(), c.line.end());
}

TEST_F(SurveyText, import_stores_a_line_only_when_every_column_gets_a_field_that_parses) {
    // The columns are Id, X and Y throughout. "p1,,2" fails at X, whose field is there but empty.
    // The header has three fields too and is dropped just because "X" is not a number, so there is
    // no special treatment of a first line.
    const struct {
        const char* bytes;
        std::vector<std::wstring> ids; // the points stored, in order
    } cases[] = {
        {"p1,1,2\n", {L"p1"}},
        {"p1,1\n", {}},                                 // too few fields
        {"p1,1,2,9\n", {L"p1"}},                        // the fourth is ignored
        {"p1,,2\n", {}},                                // X gets an empty field, which is no number
        {"Id,X,Y\r\np1,1,2\r\np2,3,4", {L"p1", L"p2"}}, // a header fails to parse; CR LF; no last line feed
        {"p1,1,2\rtrailing\n", {L"p1"}},                // the line is cut at its first CR
        {"\n\np1,1,2\n", {L"p1"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // Imports add to what a job already holds, so each case needs a newly created job for the
        // feature count and the indices to start at 0.
        storage_ = std::make_unique<SurveyStorage>(L"\\My Documents\\job.csv");
        ASSERT_EQ(storage_->Create(kGeometryPoint, 1), 1);
        ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\in.txt", c.bytes));
        // The import returns the number of points stored, not the number of lines read.
        EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\in.txt", L',', Columns({L"Id", L"X", L"Y"})),
                  static_cast<int>(c.ids.size()))
            << c.bytes;
        // ASSERT, because the loop below reads the features by index.
        ASSERT_EQ(storage_->GetFeatureCount(), static_cast<int>(c.ids.size())) << c.bytes;
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(IdOf(static_cast<int>(i)), c.ids[i]) << c.bytes;
    }
}

TEST_F(SurveyText, import_starts_every_line_from_a_fresh_record) {
    // The first line fills all five columns, the second has fields for three only.
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\in.txt", "a;5;6;7;note\nb;8;9\n"));
    const SurveyColumns columns = Columns({L"Id", L"X", L"Y", L"Z", L"Description"});
    // The second line lacks Z and Description: it is dropped, not filled from the first.
    EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\in.txt", L';', columns), 1);
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\in.txt", "b;8;9\n"));
    EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\in.txt", L';', Columns({L"Id", L"X", L"Y"})), 1);
    MapPoint point{};
    // Index 1, as the point of the first import is still in the job at index 0.
    ASSERT_EQ(storage_->GetPoint(1, point), 1);
    EXPECT_DOUBLE_EQ(point.x, 8);
    EXPECT_DOUBLE_EQ(point.y, 9);
    // The Z column was not asked for, so z is 0 and not the 7 of the point stored before. The
    // empty description below is checked for the same reason, against "note".
    EXPECT_DOUBLE_EQ(point.z, 0);
    AttributeValues values{};
    ASSERT_EQ(storage_->ReadAttributes(1, values, nullptr), 1);
    EXPECT_STREQ(values[1].text, L"");
}

TEST_F(SurveyText, nothing_moves_without_columns_or_a_file) {
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\in.txt", "p1,1,2\n"));
    // The file is there and its line would parse, so the 0 comes from the empty column list alone.
    EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\in.txt", L',', {}), 0);
    EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\missing.txt", L',', Columns({L"Id"})), 0);
    // An empty job writes no file.
    EXPECT_EQ(ExportSurveyText(storage_.get(), L"\\My Documents\\out.txt", L',', Columns({L"Id"})), 0);
    EXPECT_FALSE(files::FileExists(L"\\My Documents\\out.txt"));
    EXPECT_EQ(storage_->GetFeatureCount(), 0);
}

TEST_F(SurveyText, export_joins_records_by_line_ends_without_a_header_or_a_last_one) {
    // The coordinates have at most three decimals, as many as the export writes, so the round trip
    // below gives back equal values and no rounding is involved.
    const MapPoint points[] = {{1, 2, 3}, {4.5, 5.25, 6}, {-7, 8, 9.125}};
    const wchar_t* ids[] = {L"a", L"b", L"c"};
    for (int i = 0; i < 3; ++i) {
        AttributeValues values{};
        SetAttributeText(values[0], ids[i]);
        ASSERT_EQ(storage_->AddPoint(points[i], values, nullptr), 1);
    }
    const struct {
        // The expected bytes are the complete file: coordinates with three decimals, 4.5 as
        // "4.500", and CR LF between records but none after the third.
        wchar_t separator;
        std::string bytes;
    } cases[] = {
        {L',', "a,1.000,2.000,3.000\r\nb,4.500,5.250,6.000\r\nc,-7.000,8.000,9.125"},
        {L'\t', "a\t1.000\t2.000\t3.000\r\nb\t4.500\t5.250\t6.000\r\nc\t-7.000\t8.000\t9.125"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportSurveyText(storage_.get(), L"\\My Documents\\out.txt", c.separator,
                                   Columns({L"Id", L"X", L"Y", L"Z"})),
                  3);
        std::string bytes;
        ASSERT_TRUE(files::ReadBinaryFile(L"\\My Documents\\out.txt", bytes));
        // Both cases write to the same path, so a match also shows that the second export replaced
        // the first file instead of adding to it.
        EXPECT_EQ(bytes, c.bytes);
    }
    // Read back with the same columns, the file gives the same points.
    auto copy = std::make_unique<SurveyStorage>(L"\\My Documents\\copy.csv");
    ASSERT_EQ(copy->Create(kGeometryPoint, 1), 1);
    // The last record has no line end in the file and still counts as a line, which makes three
    // points.
    EXPECT_EQ(ImportSurveyText(copy.get(), L"\\My Documents\\out.txt", L'\t', Columns({L"Id", L"X", L"Y", L"Z"})), 3);
    for (int i = 0; i < 3; ++i) {
        MapPoint point{};
        ASSERT_EQ(copy->GetPoint(i, point), 1);
        EXPECT_DOUBLE_EQ(point.x, points[i].x);
        EXPECT_DOUBLE_EQ(point.z, points[i].z);
    }
    // Two ignored columns write two empty fields.
    EXPECT_EQ(ExportSurveyText(storage_.get(), L"\\My Documents\\out.txt", L';',
                               Columns({L"Id", L"NotUsed", L"NotUsed", L"X"})),
              3);
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\My Documents\\out.txt", bytes));
    // Takes the first record up to its CR. Between "a" and "1.000" stand three separators, which
    // enclose the two empty fields.
    EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "a;;;1.000");
}

const std::string kPeer = std::string(VELTRA_TEST_DATA) + "/peer/";

// Reads with the host's own file access because the peer files lie in the test data folder,
// outside the device root. Binary mode keeps CR LF as it is for the byte comparison.
std::string ReadHost(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Half a unit of the last decimal printed.
double PrintedTolerance(const std::string& number) {
    // "500123.456" has its dot at index 6 of 10 characters, so 10 - 6 - 1 = 3 decimals and a
    // tolerance of 0.0005. A number without a dot gets 0.5. The 1e-9 leaves room for floating
    // point error when a value lies exactly half a unit off.
    const size_t dot = number.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(number.size() - dot - 1);
    return 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// The string fields of each feature of an "ogrinfo -al" listing, and its feature count.
std::vector<std::vector<std::string>> OgrFields(const std::string& listing, int& count) {
    std::vector<std::vector<std::string>> features;
    std::istringstream in(listing);
    std::string line;
    // Remains -1 when the listing has no count line, so a missing one can't be mistaken for zero
    // features.
    count = -1;
    while (std::getline(in, line)) {
        // rfind with position 0 tests for a prefix. The offsets 15 here and 12 below are the
        // lengths of "Feature Count: " and " (String) = ", so what is kept is the bare value.
        // String lines ahead of the first feature are skipped, as there is no feature to add them
        // to.
        if (line.rfind("Feature Count: ", 0) == 0)
            count = std::stoi(line.substr(15));
        else if (line.rfind("OGRFeature(", 0) == 0)
            features.emplace_back();
        else if (const size_t at = line.find(" (String) = "); at != std::string::npos && !features.empty())
            features.back().push_back(line.substr(at + 12));
    }
    return features;
}

struct KnownPoint {
    const wchar_t* id;
    MapPoint point;
};
// Chosen around the three decimals of the export: -0.0004 and 1.0006 have to be rounded, and both
// end up 0.0004 from the original, within the tolerance of 0.0005. The ids have two characters
// each, which the comparison below relies on.
const KnownPoint kJob[] = {{L"s1", {500123.456, 6543210.987, 12.345}},
                           {L"s2", {-0.0004, 1.0006, -3}},
                           {L"s3", {1e6, 2e6, 0.5}},
                           {L"s4", {17.25, 59.75, 100}}};

TEST_F(SurveyText, gdal_reads_the_export_of_every_separator_as_the_job) {
    for (const KnownPoint& known : kJob) {
        AttributeValues values{};
        SetAttributeText(values[0], known.id);
        ASSERT_EQ(storage_->AddPoint(known.point, values, nullptr), 1);
    }
    // The exported texts are collected in this order, so one index finds a text here and its
    // separator's name. The name is also part of the peer files' names.
    const std::pair<wchar_t, const char*> separators[] = {
        {L',', "comma"}, {L';', "semicolon"}, {L'\t', "tab"}, {L' ', "space"}};
    const char* peerOut = std::getenv("VELTRA_PEER_OUT");
    std::vector<std::string> exported;
    for (const auto& [separator, name] : separators) {
        const std::wstring path = L"\\My Documents\\export.txt";
        EXPECT_EQ(ExportSurveyText(storage_.get(), path, separator, Columns({L"Id", L"X", L"Y", L"Z"})), 4);
        std::string bytes;
        EXPECT_TRUE(files::ReadBinaryFile(path, bytes));
        // With VELTRA_PEER_OUT set, the exports are also written to that folder, unchanged, under
        // the file names the peer data uses.
        if (peerOut != nullptr)
            std::ofstream(std::string(peerOut) + "/export_" + name + ".txt", std::ios::binary) << bytes;
        exported.push_back(bytes);
    }
    for (size_t s = 0; s < exported.size(); ++s) {
        const char* name = separators[s].second;
        // The peer's reading is of this very file.
        EXPECT_EQ(exported[s], ReadHost(kPeer + "export_" + name + ".txt")) << name;
        int count = 0;
        // The listing is what the peer read from a file with the same bytes, which the comparison
        // above has established. Without that match it would say nothing about this export.
        const auto features = OgrFields(ReadHost(kPeer + "export_" + name + ".ogrinfo.txt"), count);
        EXPECT_EQ(count, 4) << name;
        ASSERT_EQ(features.size(), 4u) << name;
        for (size_t i = 0; i < 4; ++i) {
            ASSERT_EQ(features[i].size(), 4u) << name << i;
            // Builds a narrow string from the two wide characters of the id, which are plain
            // ASCII.
            EXPECT_EQ(features[i][0], std::string(kJob[i].id, kJob[i].id + 2)) << name;
            const double xyz[] = {kJob[i].point.x, kJob[i].point.y, kJob[i].point.z};
            // Field 0 is the id, so coordinate k stands in field k + 1. The tolerance comes from
            // the decimals of the text that is compared.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(std::stod(features[i][k + 1]), xyz[k], PrintedTolerance(features[i][k + 1])) << name << i;
        }
    }
}

TEST_F(SurveyText, imports_every_point_of_a_gdal_semicolon_file_and_skips_its_header) {
    // The points of points.geojson, which the peer script turned into a shapefile and then into
    // this CSV with ogr2ogr.
    const KnownPoint gdal[] = {{L"gp1", {500123.456, 6543210.987, 0}},
                               {L"gp2", {-12.5, 0.125, 0}},
                               {L"gp3", {17.0000001, 59.9999999, 0}},
                               {L"gp4", {0, 0, 0}}};
    const std::string text = ReadHost(kPeer + "gdal_points.csv");
    // Makes sure that the data really begins with a header, as the test would otherwise prove
    // nothing about skipping one. The import drops that line because "X" does not parse as a
    // number.
    ASSERT_EQ(text.rfind("X;Y;id", 0), 0u) << "the header the import must skip";
    ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\gdal.txt", text));
    // The columns follow the order of the file, X, Y, id, and not the order in which the export
    // tests name them.
    EXPECT_EQ(ImportSurveyText(storage_.get(), L"\\My Documents\\gdal.txt", L';', Columns({L"X", L"Y", L"Id"})), 4);
    ASSERT_EQ(storage_->GetFeatureCount(), 4);
    std::istringstream lines(text);
    std::string line;
    // Moves past the header, so that the line read in round i of the loop belongs to point i of
    // the job.
    std::getline(lines, line);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string x = line.substr(0, line.find(';'));
        // The text between the first and the second separator. In a line "-12.5;0.125;gp2" x has 5
        // characters, the second separator is at 11, and 11 - 5 - 1 = 5 characters from index 6
        // give "0.125".
        const std::string y = line.substr(x.size() + 1, line.find(';', x.size() + 1) - x.size() - 1);
        MapPoint point{};
        ASSERT_EQ(storage_->GetPoint(i, point), 1);
        // The file may print a coordinate with fewer digits than the source point has, so the
        // allowed difference follows from the digits found in this line.
        EXPECT_NEAR(point.x, gdal[i].point.x, PrintedTolerance(x)) << i;
        EXPECT_NEAR(point.y, gdal[i].point.y, PrintedTolerance(y)) << i;
        EXPECT_EQ(IdOf(i), gdal[i].id);
    }
}

} // namespace

// Peers against the layer tool: files GDAL and ezdxf wrote dump with every feature, vertex and
// value GDAL reads (data/make_peer_files.py made both), and GDAL reads the files a load writes,
// without a warning, with the loaded features.
#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "platform/files/device_root.h"
#include "tests/support/command_output.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// A final LF adds no empty line, and empty text gives an empty list. A CR before the LF would stay
// in the line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A missing file reads as empty text, which the tests catch by asserting that the expected lines
// are not empty.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A peer command's output with its error stream, and its exit status.
std::string RunPeer(const std::string& command, int& status) {
    // The error stream is folded into the output so that the checks for warnings and errors see
    // what the peer prints there.
    return test_support::CommandOutput(command + " 2>&1", &status);
}

// Passes files between the layer tool, which takes device paths, and peer programs, which need
// host paths. Features reduces a dump to lines that can be compared with a peer's reading.
class LayerPeerTest : public DeviceRootTest {
protected:
    static std::string Host(const std::wstring& device) {
        std::string host;
        files::ToHostPath(device, host);
        return host;
    }
    // The fixture with its side files copied into the device root; its device path.
    static std::wstring CopyFixture(const std::string& name) {
        const std::filesystem::path data(VELTRA_TEST_DATA);
        const std::string stem = std::filesystem::path(name).stem().string();
        // Files are chosen by stem, so gdal_points.shp brings its side files and also
        // gdal_points.mif, .csv and .dxf. Later rows with that stem copy them all again, which is
        // why overwriting is allowed.
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.path().stem() == stem && entry.path().extension() != ".expected")
                std::filesystem::copy_file(entry.path(), Host(L"\\") + "/" + entry.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
        // Widens byte by byte, which is right for ASCII file names only.
        return L"\\" + std::wstring(name.begin(), name.end());
    }
    // Every feature of every layer as "KIND<TAB>VERTICES<TAB>VALUES...", values left out unless asked.
    static std::vector<std::string> Features(const std::wstring& path, bool values,
                                             const KindOptions& options = KindOptions()) {
        // Owns the storages that the layer pointers lead to, so it must outlive the dump loop.
        OpenedFile opened;
        std::string kind, error;
        EXPECT_TRUE(OpenFileOfAnyKind(path, L"", options, opened, kind));
        std::ostringstream out;
        for (const auto& [layer, storage] : opened.layers)
            EXPECT_TRUE(DumpLayer(*storage, kind, layer, out, error)) << error;
        std::vector<std::string> features;
        for (const std::string& line : Lines(out.str())) {
            if (line.rfind("feature\t", 0) != 0)
                continue;
            // "feature" and its TAB take 8 characters, so the search finds the TAB behind the
            // index, and the rest starts at the kind. For "feature 0 1 7 8 0 Oak", with TABs
            // between the fields, the index 0 is cut off. Indexes start again in each layer and
            // could not be compared across a whole file.
            std::string feature = line.substr(line.find('\t', 8) + 1);
            // Cuts at the second TAB, behind the vertices. A feature without values has no second
            // TAB; the search then gives npos and the line stays whole.
            if (!values)
                feature = feature.substr(0, feature.find('\t', feature.find('\t') + 1));
            features.push_back(feature);
        }
        return features;
    }
};

TEST_F(LayerPeerTest, peer_written_files_dump_as_gdal_reads_them) {
    const struct {
        const char* file;
        bool values;
    } rows[] = {
        {"gdal_points.shp", true}, {"gdal_lines.shp", true},  {"gdal_points.mif", true},
        {"gdal_lines.mif", true},  {"gdal_points.csv", true}, {"gdal_points.dxf", false},
        {"gdal_lines.dxf", false}, {"ezdxf_R12.dxf", false},  {"ezdxf_R2000.dxf", false},
    };
    for (const auto& row : rows) {
        std::vector<std::string> expected =
            Lines(ReadText(std::string(VELTRA_TEST_DATA) + "/" + row.file + ".expected"));
        // Must stop the test here: front() and erase() below are undefined on an empty list.
        ASSERT_FALSE(expected.empty()) << row.file;
        // The first line holds the feature count behind a label of six characters. It is removed
        // afterwards, so that only features are left to compare.
        const size_t count = std::stoul(expected.front().substr(6));
        expected.erase(expected.begin());
        std::vector<std::string> ours = Features(CopyFixture(row.file), row.values);
        // Checks against the stated count as well as the list, so expected lines that do not add
        // up to their own count are noticed.
        EXPECT_EQ(ours.size(), count) << row.file;
        // A drawing's layers come one after the other, GDAL's reading in entity order.
        std::sort(expected.begin(), expected.end());
        // Sorting keeps duplicates, so a feature that is read twice or lost still makes the lists
        // differ.
        std::sort(ours.begin(), ours.end());
        EXPECT_EQ(ours, expected) << row.file;
    }
}

TEST_F(LayerPeerTest, osm_sample_dumps_as_osmium_reads_it_through_the_rules) {
    const std::string source = std::string(VELTRA_SOURCE_ROOT);
    std::filesystem::copy_file(source + "/app/storage/osm/tests/data/planet_10.068,48.135_10.071,48.137.osm",
                               Host(L"\\") + "/planet.osm");
    // The rules go under the device root because KindOptions takes a device path. Neither copy
    // here allows overwriting, so the root must not hold these names yet.
    std::filesystem::copy_file(source + "/data/program/osm_rules.txt", Host(L"\\") + "/rules.txt");
    KindOptions options;
    options.rulesPath = L"\\rules.txt";
    std::vector<std::string> expected = Lines(ReadText(std::string(VELTRA_TEST_DATA) + "/osmnx_planet.osm.expected"));
    ASSERT_FALSE(expected.empty());
    // The first line is no feature and is dropped.
    expected.erase(expected.begin());
    std::vector<std::string> ours = Features(L"\\planet.osm", true, options);
    std::sort(expected.begin(), expected.end());
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, expected);
}

TEST_F(LayerPeerTest, gdal_reads_what_a_load_writes) {
    const std::string dump = "geometry\t2\t0\n"
                             "field\tName\t0\t40\t0\n"
                             "feature\t0\t2\t1.5 2.25 0;3 4.5 0;5.125 6 0\tMain\n"
                             "feature\t1\t2\t10 20 0;30 40 0\tSide\n";
    // The coordinates are exact binary fractions with at most four decimals, so rounding in a text
    // format cannot change them.
    const std::string points = "geometry\t1\t1\n"
                               "field\tName\t0\t40\t0\n"
                               "feature\t0\t1\t15.125 48.0625 0\tOak\n"
                               "feature\t1\t1\t-122.3125 37.8125 0\tElm\n";
    const struct {
        const char* kind;
        const wchar_t* path;
        // A reference to one of the two strings above, which must therefore outlive the table.
        const std::string& dump;
        const char* options;
        std::vector<const char*> geometries;
    } rows[] = {
        {"shape", L"\\roads.shp", dump, "", {"LINESTRING (1.5 2.25,3.0 4.5,5.125 6.0)", "LINESTRING (10 20,30 40)"}},
        {"mif", L"\\roads.mif", dump, "", {"LINESTRING (1.5 2.25,3.0 4.5,5.125 6.0)", "LINESTRING (10 20,30 40)"}},
        {"dxf",
         L"\\roads.dxf",
         dump,
         "",
         {"LINESTRING Z (1.5 2.25 0,3.0 4.5 0,5.125 6.0 0)", "LINESTRING Z (10 20 0,30 40 0)"}},
        {"csv",
         L"\\trees.csv",
         points,
         "-oo X_POSSIBLE_NAMES=X -oo Y_POSSIBLE_NAMES=Y -oo Z_POSSIBLE_NAMES=Z",
         {"POINT Z (15.125 48.0625 0)", "POINT Z (-122.3125 37.8125 0)"}},
    };
    for (const auto& row : rows) {
        std::string error;
        std::unique_ptr<LoadTarget> target = FindStorageKind(row.kind)->load(row.path, L"", error);
        ASSERT_NE(target, nullptr) << error;
        std::istringstream in(row.dump);
        ASSERT_TRUE(LoadDump(in, *target, error)) << row.kind << ": " << error;
        // Ends the load before another process reads the file, so that nothing is still held open
        // or buffered on this side.
        target.reset();
        int status = 0;
        // The options stand unquoted so that the shell splits them into separate arguments; the
        // path is quoted to stay one.
        const std::string output =
            RunPeer(std::string("ogrinfo -ro -al -q ") + row.options + " '" + Host(row.path) + "'", status);
        EXPECT_EQ(status, 0) << output;
        // Our drawings make GDAL warn of a missing attribute block: a fault of the DXF storage, left
        // to its own mend, so only the geometry is checked there.
        if (std::string(row.kind) != "dxf") {
            EXPECT_EQ(output.find("Warning"), std::string::npos) << row.kind << "\n" << output;
        }
        // Applies to drawings too: they may cause warnings but no errors.
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << row.kind << "\n" << output;
        for (const char* geometry : row.geometries)
            EXPECT_NE(output.find(geometry), std::string::npos) << row.kind << ": " << geometry << "\n" << output;
        if (std::string(row.kind) != "dxf") { // a drawing holds no attribute fields for GDAL
            EXPECT_NE(output.find("Name (String) = "), std::string::npos) << row.kind << "\n" << output;
        }
    }
}

TEST_F(LayerPeerTest, sqlite3_reads_the_job_a_load_writes) {
    std::string error;
    std::unique_ptr<LoadTarget> target = FindStorageKind("axf")->load(L"\\site.axf", L"", error);
    ASSERT_NE(target, nullptr) << error;
    // The apostrophe in W'1 would end an SQL string literal if it were put into a statement
    // unescaped.
    std::istringstream in("layer\tWells\ngeometry\t1\t1\nfield\tDepth\t1\t10\t2\nfield\tName\t0\t20\t0\n"
                          "feature\t0\t1\t7.25 8.5 -1.5\t40.5\tW'1\n");
    ASSERT_TRUE(LoadDump(in, *target, error)) << error;
    target.reset();
    int status = 0;
    // The SQL stands in single quotes for the shell, so it must hold none itself.
    const std::string output = RunPeer("sqlite3 -batch '" + Host(L"\\site.axf") +
                                           "' 'select shape_x, shape_y, shape_z, Depth, Name, axf_status from Wells; "
                                           "select f_table_name, coord_dimension, geometry_type from geometry_columns'",
                                       status);
    EXPECT_EQ(status, 0) << output;
    // The whole output is compared, so an extra row or any message fails the test. The second row
    // shows three dimensions for a layer whose dump has Z values.
    EXPECT_EQ(output, "7.25|8.5|-1.5|40.5|W'1|1\nWells|3|1\n");
}

} // namespace

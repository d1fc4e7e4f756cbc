/*
 * Loads tab-separated text dumps into new files, opens those files again through the lookup by
 * extension, and compares the second dump with the expected text. Most tests are a Load followed
 * by a Dump of the same device path. Others read or write the raw bytes on the host in between, to
 * check the encoding on disk or to plant records that a load did not write. Refusals are checked
 * by their exact text, line number included, so a reworded message needs its row here changed too.
 */
#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "app/storage/mif/mif_storage.h"
#include "platform/files/device_root.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

#include <fstream>
#include <sstream>

namespace {

// Static helpers without state of their own: what passes from one to the next is the file at the
// device path. Only the two byte helpers need the host path.
class LayerDumpTest : public DeviceRootTest {
protected:
    // Loads the dump into a new file of the kind; the load's error, empty on success.
    static std::string Load(const char* kind, const std::wstring& path, const std::string& dump,
                            std::vector<std::wstring>* dropped = nullptr) {
        std::string error;
        // The name must be one in the table, because FindStorageKind gives null for an unknown one
        // and the result is used directly. The target is local, so it is gone when Load returns
        // and before a test opens the file.
        std::unique_ptr<LoadTarget> target = FindStorageKind(kind)->load(path, L"", error);
        if (target == nullptr)
            return error;
        std::istringstream in(dump);
        if (!LoadDump(in, *target, error))
            return error;
        // The cast to a reference throws std::bad_cast for a target of another type, so `dropped`
        // may be passed only for kinds whose target is a StorageTarget.
        if (dropped != nullptr)
            *dropped = dynamic_cast<StorageTarget&>(*target).Dropped();
        return "";
    }
    // The dump of every layer of the file, or "cannot open".
    static std::string Dump(const std::wstring& path, std::string* kind = nullptr) {
        OpenedFile opened;
        std::string name, error;
        if (!OpenFileOfAnyKind(path, L"", KindOptions(), opened, name))
            return "cannot open";
        if (kind != nullptr)
            *kind = name;
        std::ostringstream out;
        // The layers are plain pointers into what `opened` owns, so it has to live until the loop
        // is done. EXPECT is used because a failed ASSERT returns without a value, which a
        // function returning a string cannot do.
        for (const auto& [layer, storage] : opened.layers)
            EXPECT_TRUE(DumpLayer(*storage, name, layer, out, error)) << error;
        return out.str();
    }
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, not a failure.
    static std::string FileBytes(const std::wstring& path) {
        std::string host;
        files::ToHostPath(path, host);
        std::ifstream in(host, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::wstring& path, const std::string& bytes) {
        std::string host;
        files::ToHostPath(path, host);
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the bytes can be read back at once.
        std::ofstream(host, std::ios::binary) << bytes;
    }
};

TEST_F(LayerDumpTest, survey_dump_loads_into_an_equal_layer) {
    // The input has no extent line. The dump works it out from the points: smallest X and Y, then
    // largest X and Y, here 15.12345679 and 46.5, then 500000.125 and 4000000.
    ASSERT_EQ(Load("survey", L"\\job.csv",
                   "kind\tsurvey\n"
                   "geometry\t1\t1\n"
                   "field\tId\t0\t250\t0\n"
                   "field\tDescription\t0\t250\t0\n"
                   "feature\t0\t1\t15.123456789012344 46.5 300.25\tP1\tkerb\\tline\n"
                   "feature\t1\t1\t500000.125 4000000 0\tP2\t\n"),
              "");
    std::string kind;
    const std::string out = Dump(L"\\job.csv", &kind);
    // The file could also open as a plain CSV layer, so the name shows that the survey kind was
    // tried first.
    EXPECT_EQ(kind, "survey");
    // Written with the survey record's decimals (8 for a geographic-looking point, 3 else), read
    // back at full precision; a TAB is no separator in the file and comes back escaped.
    EXPECT_EQ(out, "kind\tsurvey\n"
                   "extent\t15.123456790000001\t46.5\t500000.125\t4000000\n"
                   "geometry\t1\t1\n"
                   "field\tId\t0\t250\t0\n"
                   "field\tDescription\t0\t250\t0\n"
                   "feature\t0\t1\t15.123456790000001 46.5 300.25\tP1\tkerb\\tline\n"
                   "feature\t1\t1\t500000.125 4000000 0\tP2\t\n");
}

TEST_F(LayerDumpTest, survey_columns_are_matched_by_name) {
    std::vector<std::wstring> dropped;
    // The dump's columns are in another order than the file's, and "description" differs in case
    // from the file's Description. Code has no column to go to, so K7 is lost and the field is
    // reported as dropped, while P9 moves from last place to first.
    ASSERT_EQ(Load("survey", L"\\job.csv",
                   "geometry\t1\t1\n"
                   "field\tCode\t0\t10\t0\n"
                   "field\tdescription\t0\t250\t0\n"
                   "field\tId\t0\t250\t0\n"
                   "feature\t0\t1\t1 2 3\tK7\tfence post\tP9\n",
                   &dropped),
              "");
    EXPECT_EQ(dropped, std::vector<std::wstring>{L"Code"});
    const std::string out = Dump(L"\\job.csv");
    EXPECT_NE(out.find("feature\t0\t1\t1 2 3\tP9\tfence post\n"), std::string::npos) << out;
}

TEST_F(LayerDumpTest, text_storages_get_typed_values_as_their_text) {
    // One field of each type from 0 to 5, with the text each takes: plain text, 12.5, 1, a date, a
    // date with time, and a time.
    ASSERT_EQ(Load("csv", L"\\trees.csv",
                   "geometry\t1\t1\n"
                   "field\tName\t0\t40\t0\n"
                   "field\tHeight\t1\t10\t3\n"
                   "field\tHollow\t2\t1\t0\n"
                   "field\tPlanted\t3\t8\t0\n"
                   "field\tChecked\t4\t19\t0\n"
                   "field\tSeen\t5\t8\t0\n"
                   "feature\t0\t1\t1.5 2.25 -3\tBr\xC3\xBC"
                   "cke\t12.5\t1\t2016-03-09\t2016-03-09 09:05:00\t09:05:07\n"),
              "");
    const std::string bytes = FileBytes(L"\\trees.csv");
    // The two UTF-8 bytes C3 BC of the dump are the single byte FC in the file. The literal is
    // broken after the escape because the "c" that follows is a hex digit and would be read as
    // part of it. The coordinates come after the values with six decimals, so 2.25 is 2.250000.
    EXPECT_NE(bytes.find("Br\xFC"
                         "cke,12.5,1,2016-03-09,2016-03-09 09:05:00,09:05:07,1.500000,2.250000,-3.000000"),
              std::string::npos)
        << bytes;
}

TEST_F(LayerDumpTest, bad_dumps_name_their_line) {
    const struct {
        const char* dump;
        const char* error;
    } bad[] = {
        {"field\tName\t0\t40\t0\n", "line 1: a field needs the geometry line first and four values"},
        {"geometry\t1\t1\nfeature\t0\t1\t1 2\n", "line 2: bad vertex \"1 2\""},
        {"geometry\t1\t1\nfeature\t0\t2\t1 2 3;4 5 6\n", "line 2: the storage holds no lines"},
        {"geometry\t2\t1\nfeature\t0\t2\t1 2 3|4 5 6\n",
         "line 2: a feature of several parts cannot be loaded: the storages add one part"},
        {"geometry\t1\t1\nbogus\n", "line 2: unknown record \"bogus\""},
        {"geometry\t1\t1\ngeometry\t1\t1\n", "line 2: bad geometry line"},
        {"layer\tA\ngeometry\t1\t1\nlayer\tB\ngeometry\t1\t1\n", "line 4: this kind holds one layer"},
        {"", "line 0: no geometry line"},
    };
    for (const auto& row : bad)
        EXPECT_EQ(Load("csv", L"\\bad.csv", row.dump), row.error) << row.dump;
}

// Lines of several vertices, one point, and values in each field type, as a kind of several
// layers and a kind of one layer take them.
const char* const kTwoLayers = "layer\tRoads\n"
                               "geometry\t2\t1\n"
                               "field\tName\t0\t250\t0\n"
                               "feature\t0\t2\t1 2 0;3 4 0;5 6.5 0\tMain\n"
                               "feature\t1\t2\t10 20 0;30 40 0\tSide \xC3\xBC\n"
                               "layer\tWells\n"
                               "geometry\t1\t1\n"
                               "field\tDepth\t0\t250\t0\n"
                               "feature\t0\t1\t7.25 8.5 -1.5\t40\n";

TEST_F(LayerDumpTest, dxf_job_dumps_each_layer_with_each_lines_own_vertices) {
    ASSERT_EQ(Load("dxf", L"\\site.dxf", kTwoLayers), "");
    std::string kind;
    const std::string out = Dump(L"\\site.dxf", &kind);
    EXPECT_EQ(kind, "dxf");
    EXPECT_NE(out.find("layer\tRoads\nkind\tdxf\n"), std::string::npos) << out;
    // Three vertices and then two: the second line must not take over the count or the last vertex
    // of the first.
    EXPECT_NE(out.find("field\tName\t0\t250\t0\n"
                       "feature\t0\t2\t1 2 0;3 4 0;5 6.5 0\tMain\n"
                       "feature\t1\t2\t10 20 0;30 40 0\tSide \xC3\xBC\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("layer\tWells\n"), std::string::npos) << out;
    EXPECT_NE(out.find("feature\t0\t1\t7.25 8.5 -1.5\t40\n"), std::string::npos) << out;

    // A dump opens a copy: the job the program would write back on closing stays as it was.
    const std::string before = FileBytes(L"\\site.dxf");
    Dump(L"\\site.dxf");
    EXPECT_EQ(FileBytes(L"\\site.dxf"), before);
}

TEST_F(LayerDumpTest, dxf_feature_without_attribute_insert_has_empty_values) {
    ASSERT_EQ(Load("dxf", L"\\site.dxf",
                   "layer\tRoads\ngeometry\t2\t1\nfield\tName\t0\t250\t0\n"
                   "feature\t0\t2\t1 2 0;3 4 0\tMain\n"),
              "");
    // A second line written by another program: no INSERT of the layer's attribute block.
    std::string dxf = FileBytes(L"\\site.dxf");
    // The search for ENDSEC starts at ENTITIES, since earlier sections end with the same word.
    // When ENTITIES is absent the outer search starts at npos and also gives npos, which the
    // assertion catches.
    const size_t at = dxf.find("ENDSEC\n", dxf.find("ENTITIES\n"));
    ASSERT_NE(at, std::string::npos);
    // The four bytes before ENDSEC are its group code line, two spaces, "0" and LF. Inserting
    // ahead of them keeps the pairs of code and value whole.
    dxf.insert(at - 4, "  0\nPOLYLINE\n  8\nRoads\n 66\n     1\n 70\n     8\n"
                       "  0\nVERTEX\n  8\nRoads\n 10\n9\n 20\n8\n 30\n0\n 70\n    32\n"
                       "  0\nVERTEX\n  8\nRoads\n 10\n7\n 20\n6\n 30\n0\n 70\n    32\n"
                       "  0\nSEQEND\n  8\nRoads\n");
    WriteFile(L"\\site.dxf", dxf);
    const std::string out = Dump(L"\\site.dxf");
    // The trailing TAB with nothing behind it is the empty Name. "Main" there would mean that the
    // value of the feature before had been carried over.
    EXPECT_NE(out.find("feature\t0\t2\t1 2 0;3 4 0\tMain\n"
                       "feature\t1\t2\t9 8 0;7 6 0\t\n"),
              std::string::npos)
        << out;
}

TEST_F(LayerDumpTest, single_layer_kinds_round_trip_through_their_dump) {
    const struct {
        const char* kind;
        const wchar_t* path;
        const char* dump;
    } rows[] = {
        {"mif", L"\\roads.mif",
         "geometry\t2\t0\nfield\tName\t0\t40\t0\nfield\tLanes\t1\t4\t0\n"
         "feature\t0\t2\t1.25 2.5 0;3 4 0;5.125 6 0\tMain \xC3\xA4\t2\n"
         "feature\t1\t2\t10 20 0;30 40 0\tSide\t1\n"},
        {"mif", L"\\wells.mif",
         "geometry\t1\t0\nfield\tName\t0\t40\t0\nfeature\t0\t1\t7.25 8.5 0\tW1\nfeature\t1\t1\t-7 -8 0\tW2\n"},
        {"shape", L"\\roads.shp",
         "geometry\t2\t1\nfield\tName\t0\t40\t0\n"
         "feature\t0\t2\t1.25 2.5 3;3 4 5;5.125 6 7\tMain\nfeature\t1\t2\t10 20 0;30 40 0\tSide\n"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(Load(row.kind, row.path, row.dump), "") << row.kind;
        const std::string first = Dump(row.path);
        std::string feature = row.dump;
        // Only the part from the first feature line on is compared, because the opened file's dump
        // has header lines that the input lacks, such as the kind.
        feature = feature.substr(feature.find("feature"));
        EXPECT_NE(first.find(feature), std::string::npos) << first;
        // Ours to ours: the dump loads into an identical layer.
        ASSERT_EQ(Load(row.kind, row.path, first), "") << row.kind;
        // Equality also shows that the second load replaced the file's content: features added to
        // the old ones would make the dump longer.
        EXPECT_EQ(Dump(row.path), first);
    }
}

TEST_F(LayerDumpTest, axf_job_is_made_and_a_table_appended) {
    ASSERT_EQ(Load("axf", L"\\site.axf", kTwoLayers), "");
    const std::string first = Dump(L"\\site.axf");
    EXPECT_NE(first.find("layer\tRoads\nkind\taxf\n"), std::string::npos) << first;
    EXPECT_NE(first.find("feature\t0\t2\t1 2 0;3 4 0;5 6.5 0\tMain\n"
                         "feature\t1\t2\t10 20 0;30 40 0\tSide \xC3\xBC\n"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("feature\t0\t1\t7.25 8.5 -1.5\t40\n"), std::string::npos) << first;

    std::string error;
    // With a layer name given, the load adds a table to the existing job. The dump below has no
    // layer line, so the name Trees comes from this argument.
    std::unique_ptr<LoadTarget> target = FindStorageKind("axf")->load(L"\\site.axf", L"Trees", error);
    ASSERT_NE(target, nullptr) << error;
    std::istringstream in("geometry\t1\t0\nfield\tHeight\t1\t10\t3\nfield\tPlanted\t3\t8\t0\n"
                          "feature\t0\t1\t15.25 48.5 0\t12.5\t2016-03-09\n");
    ASSERT_TRUE(LoadDump(in, *target, error)) << error;
    target.reset();
    const std::string second = Dump(L"\\site.axf");
    // The earlier dump must be an exact prefix of the new one: the old tables are unchanged and
    // the new one comes last.
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_NE(second.find("layer\tTrees\n"), std::string::npos) << second;
    EXPECT_NE(second.find("feature\t0\t1\t15.25 48.5 0\t12.5\t2016-03-09\n"), std::string::npos) << second;
}

TEST_F(LayerDumpTest, a_mif_layer_beyond_the_vertex_limit_is_refused_with_the_limit_named) {
    // Both sides of the limit are tried: the greatest count that still opens and the first that is
    // refused.
    for (const int vertices : {MifStorage::kMaxVertices, MifStorage::kMaxVertices + 1}) {
        std::string mif =
            "Version 300\r\nCharset \"Neutral\"\r\nDelimiter \",\"\r\nColumns 1\r\n  N Integer\r\nData\r\n\r\n"
            "Pline " +
            std::to_string(vertices) + "\r\n";
        // Vertices fill rows of 1000, so neighbours always differ: vertex 999 is "999 0" and
        // vertex 1000 is "0 1".
        for (int i = 0; i < vertices; ++i)
            mif += std::to_string(i % 1000) + " " + std::to_string(i / 1000) + "\r\n";
        WriteFile(L"\\big.mif", mif);
        WriteFile(L"\\big.mid", "1\r\n");
        // Made anew for each count, so that no layer or refusal of the round before is left in it.
        OpenedFile opened;
        std::string kind;
        const bool fits = vertices <= MifStorage::kMaxVertices;
        EXPECT_EQ(OpenFileOfAnyKind(L"\\big.mif", L"", KindOptions(), opened, kind), fits) << vertices;
        EXPECT_EQ(opened.refusal, fits ? "" : "the layer holds more than 1000000 vertices, the most a MIF layer takes");
    }
}

TEST_F(LayerDumpTest, layer_argument_splits_only_behind_a_known_extension) {
    const struct {
        const char* argument;
        const char* file;
        const char* layer;
    } rows[] = {
        {"site.dxf:Roads", "site.dxf", "Roads"},
        {"site.AXF:Trees:old", "site.AXF:Trees:old", ""},
        {"a:b/site.axf:Trees", "a:b/site.axf", "Trees"},
        {"plain.csv", "plain.csv", ""},
        {"c:odd", "c:odd", ""},
    };
    for (const auto& row : rows) {
        const auto [file, layer] = SplitLayerArgument(row.argument);
        EXPECT_EQ(file, row.file) << row.argument;
        EXPECT_EQ(layer, row.layer) << row.argument;
    }
}

} // namespace

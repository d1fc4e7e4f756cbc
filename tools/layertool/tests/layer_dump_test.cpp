#include <gtest/gtest.h>

#include "app/receiver/position/tests/device_root_fixture.h"
#include "tools/layertool/layer_dump.h"
#include "tools/layertool/storage_kinds.h"

#include <sstream>

namespace {

class LayerDumpTest : public DeviceRootTest {};

std::string Dump(const std::wstring& path, std::string* kind = nullptr) {
    std::string opened, error;
    std::unique_ptr<VectorStorage> storage = OpenStorageForFile(path, opened);
    if (storage == nullptr)
        return "cannot open";
    if (kind != nullptr)
        *kind = opened;
    std::ostringstream out;
    EXPECT_TRUE(DumpLayer(*storage, opened, out, error)) << error;
    return out.str();
}

TEST_F(LayerDumpTest, survey_dump_loads_into_an_equal_layer) {
    const std::string dump = "kind\tsurvey\n"
                             "geometry\t1\t1\n"
                             "field\tId\t0\t250\t0\n"
                             "field\tDescription\t0\t250\t0\n"
                             "feature\t0\t1\t15.123456789012344 46.5 300.25\tP1\tkerb\\tline\n"
                             "feature\t1\t1\t500000.125 4000000 0\tP2\t\n";
    std::istringstream in(dump);
    std::string error;
    std::unique_ptr<VectorStorage> storage = FindStorageKind("survey")->make(L"\\job.csv");
    ASSERT_TRUE(LoadLayer(in, *storage, error)) << error;
    storage.reset();

    std::string kind;
    const std::string out = Dump(L"\\job.csv", &kind);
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

TEST_F(LayerDumpTest, plain_csv_round_trip_and_bad_dumps) {
    const std::string dump = "geometry\t1\t1\n"
                             "field\tName\t0\t40\t0\n"
                             "feature\t0\t1\t1.5 2.25 -3\tBr\xC3\xBC"
                             "cke\n";
    std::istringstream in(dump);
    std::string error;
    std::unique_ptr<VectorStorage> storage = FindStorageKind("csv")->make(L"\\trees.csv");
    ASSERT_TRUE(LoadLayer(in, *storage, error)) << error;
    storage.reset();
    std::string kind;
    const std::string out = Dump(L"\\trees.csv", &kind);
    EXPECT_EQ(kind, "csv");
    EXPECT_NE(out.find("field\tName\t0\t250\t0\nfeature\t0\t1\t1.5 2.25 -3\tBr\xC3\xBC"
                       "cke\n"),
              std::string::npos)
        << out;

    const struct {
        const char* dump;
        const char* error;
    } bad[] = {
        {"field\tName\t0\t40\t0\n", "line 1: a field needs the geometry line first and four values"},
        {"geometry\t1\t1\nfeature\t0\t1\t1 2\n", "line 2: bad vertex \"1 2\""},
        {"geometry\t1\t1\nfeature\t0\t2\t1 2 3;4 5 6\n", "line 2: the storage holds no lines"},
        {"geometry\t1\t1\nbogus\n", "line 2: unknown record \"bogus\""},
        {"", "line 0: no geometry line"},
    };
    for (const auto& row : bad) {
        std::istringstream input(row.dump);
        std::unique_ptr<VectorStorage> target = FindStorageKind("csv")->make(L"\\bad.csv");
        EXPECT_FALSE(LoadLayer(input, *target, error)) << row.dump;
        EXPECT_EQ(error, row.error);
    }
}

} // namespace

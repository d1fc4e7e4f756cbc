// The MIF layer storage against GDAL's MapInfo driver in the same run: reading a pair of points or
// of four-vertex lines with their values (ours: open, every geometry and record; GDAL: every
// feature through its C API), writing one, and rewriting one after a delete. The pairs are
// written by GDAL into a scratch folder at start; the names carry the feature count.
#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_api.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/storage/mif/mif_line.h"
#include "app/storage/mif/mif_storage.h"
#include "platform/files/device_root.h"
#include "tests/support/bench_feature_counts.h"
#include "tests/support/scratch_folder.h"

namespace {

// Each benchmark takes its kind from the lines flag that BENCHMARK_CAPTURE passes and its feature
// count from state.range(0). The read and rewrite cases get their input from Pair, which has
// WriteWithGdal make a pair on first demand, so the GDAL writer serves both as a fixture and as
// the subject of WriteGdal. X and Y feed both writers, which therefore store the same coordinates.
// Root has to run before a bare file name reaches MifStorage or a GDAL driver is looked up, since
// its first call sets the device root and registers the drivers.
constexpr int kLineVertices = 4;

// The scratch folder, removed when the run ends: its pairs take some hundred megabytes.
const std::string& Root() {
    // Function-local statics are initialised once, in the order written: the folder must exist
    // before the lambda below passes its path on.
    static const test_support::ScratchFolder root("veltra-mif-bench");
    static const bool ready = [] {
        // MifStorage is given bare names such as ours.mif, which resolve under this root, while
        // GDAL gets the full path.
        if (!files::SetDeviceRoot(root.Path()))
            std::abort();
        GDALAllRegister();
        return true;
    }();
    (void)ready;
    return root.Path();
}

// Features lie on a grid of 1000 per row. Feature 1234 is column 234 of row 1, so x = 155000 + 234
// * 3.25 = 155760.5.
double X(int i) {
    return 155000 + (i % 1000) * 3.25;
}
// The integer division gives the row: feature 1234 is in row 1, so y = 463000 + 2.5 = 463002.5.
double Y(int i) {
    return 463000 + (i / 1000) * 2.5;
}

// Writes n points or lines with a Name, a Count and a Height through GDAL's C API into `name`.mif.
void WriteWithGdal(const std::string& name, bool lines, int n) {
    const std::string path = Root() + "/" + name + ".mif";
    // WriteGdal reuses one name in each iteration, so both halves of the previous pair are removed
    // before the driver creates a new one.
    std::filesystem::remove(path);
    std::filesystem::remove(Root() + "/" + name + ".mid");
    GDALDriverH driver = GDALGetDriverByName("MapInfo File");
    // Asks the driver for the MIF/MID text format, not its binary TAB format.
    char** options = CSLSetNameValue(nullptr, "FORMAT", "MIF");
    GDALDatasetH dataset = GDALCreate(driver, path.c_str(), 0, 0, 0, GDT_Unknown, options);
    CSLDestroy(options);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, name.c_str(), nullptr, lines ? wkbLineString : wkbPoint, nullptr);
    // The order of creation fixes the column indexes: Name 0, Count 1, Height 2. The setters below
    // and both read benchmarks address columns by these numbers. The layer copies each definition,
    // so it can be destroyed at once.
    OGRFieldDefnH text = OGR_Fld_Create("Name", OFTString);
    OGR_Fld_SetWidth(text, 20);
    OGR_L_CreateField(layer, text, TRUE);
    OGR_Fld_Destroy(text);
    OGRFieldDefnH count = OGR_Fld_Create("Count", OFTInteger);
    OGR_L_CreateField(layer, count, TRUE);
    OGR_Fld_Destroy(count);
    OGRFieldDefnH height = OGR_Fld_Create("Height", OFTReal);
    OGR_Fld_SetWidth(height, 12);
    OGR_Fld_SetPrecision(height, 3);
    OGR_L_CreateField(layer, height, TRUE);
    OGR_Fld_Destroy(height);
    for (int i = 0; i < n; ++i) {
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(feature, 0, ("feature " + std::to_string(i)).c_str());
        OGR_F_SetFieldInteger(feature, 1, i);
        OGR_F_SetFieldDouble(feature, 2, i * 0.125);
        OGRGeometryH geometry = OGR_G_CreateGeometry(lines ? wkbLineString : wkbPoint);
        // A line zigzags from its grid point: x grows by 0, 1.5, 3 and 4.5 while y alternates
        // between +0 and +0.75. A point takes only j = 0, the grid point itself.
        for (int j = 0; j < (lines ? kLineVertices : 1); ++j)
            OGR_G_AddPoint_2D(geometry, X(i) + j * 1.5, Y(i) + (j % 2) * 0.75);
        // The feature takes ownership of the geometry, so destroying the feature also frees it.
        OGR_F_SetGeometryDirectly(feature, geometry);
        const OGRErr created = OGR_L_CreateFeature(layer, feature);
        OGR_F_Destroy(feature);
        if (created != OGRERR_NONE)
            std::abort();
    }
    // Closing flushes the pair to disk, and the readers need it complete.
    GDALClose(dataset);
}

// The pair of the benchmark's kind and size, made once.
std::string Pair(bool lines, int n) {
    // A name such as points100000 is shared by the benchmarks of that kind and size, so the pair
    // is written only for the first of them.
    const std::string name = std::string(lines ? "lines" : "points") + std::to_string(n);
    if (!std::filesystem::exists(Root() + "/" + name + ".mid"))
        WriteWithGdal(name, lines, n);
    return name;
}

void ReadOurs(benchmark::State& state, bool lines) {
    // Making the pair happens before the loop and is not timed. Opening the storage is inside the
    // loop and is.
    const std::string name = Pair(lines, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Widening char by char is enough because Pair builds its names from ASCII letters and
        // digits.
        MifStorage storage(std::wstring(name.begin(), name.end()) + L".mif");
        if (storage.Open() != 1) {
            state.SkipWithError("open failed");
            return;
        }
        double sum = 0;
        MifLine line;
        MapPoint point;
        AttributeValues values;
        for (int i = 0; i < storage.GetFeatureCount(); ++i) {
            if (lines ? storage.GetLine(i, line) != 1 : storage.GetPoint(i, point) != 1)
                state.SkipWithError("feature not read");
            storage.ReadAttributes(i, values, nullptr);
            // The conditional covers the whole right side: a line adds the first entry of
            // Vertices(), a point adds its x plus Count.
            sum += lines ? line.Vertices()[0] : point.x + values[1].number;
        }
        // Keeps the compiler from dropping the reads whose results go only into sum.
        benchmark::DoNotOptimize(sum);
    }
}

void ReadGdal(benchmark::State& state, bool lines) {
    const std::string path = Root() + "/" + Pair(lines, static_cast<int>(state.range(0))) + ".mif";
    for (auto _ : state) {
        GDALDatasetH dataset = GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
        OGRLayerH layer = GDALDatasetGetLayer(dataset, 0);
        double sum = 0;
        // The caller owns each returned feature and has to destroy it; a null feature ends the
        // layer.
        for (OGRFeatureH feature; (feature = OGR_L_GetNextFeature(layer)) != nullptr;) {
            // The geometry still belongs to the feature, so its x is read before the feature is
            // destroyed.
            sum += OGR_G_GetX(OGR_F_GetGeometryRef(feature), 0) + OGR_F_GetFieldAsDouble(feature, 1);
            OGR_F_Destroy(feature);
        }
        GDALClose(dataset);
        benchmark::DoNotOptimize(sum);
    }
}

void WriteOurs(benchmark::State& state, bool lines) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Removing the last iteration's pair is part of the timed body, as it is in WriteWithGdal.
        std::filesystem::remove(Root() + "/ours.mif");
        std::filesystem::remove(Root() + "/ours.mid");
        MifStorage storage(L"ours.mif");
        storage.Create(lines ? kGeometryLine : kGeometryPoint, 0);
        storage.SetCoordinateSystem(L"LOCAL_CS[\"local\",UNIT[\"metre\",1]]");
        // The fields mirror those of WriteWithGdal, and values below is filled by the same slots:
        // 0 text, 1 count, 2 height.
        storage.AddField(kFieldText, L"Name", 20, 0);
        storage.AddField(kFieldNumeric, L"Count", 10, 0);
        storage.AddField(kFieldNumeric, L"Height", 12, 3);
        AttributeValues values{};
        for (int i = 0; i < n; ++i) {
            SetAttributeText(values[0], L"feature " + std::to_wstring(i));
            values[1].number = i;
            values[2].number = i * 0.125;
            int added = 0;
            if (lines) {
                MifLine line;
                for (int j = 0; j < kLineVertices; ++j)
                    line.AddPoint(MapPoint{X(i) + j * 1.5, Y(i) + (j % 2) * 0.75, 0});
                added = storage.AddLine(line, values);
            } else {
                added = storage.AddPoint(MapPoint{X(i), Y(i), 0}, values, nullptr);
            }
            // One failed append ends the benchmark, since a time for fewer features would not
            // compare.
            if (added != 1) {
                state.SkipWithError("append failed");
                return;
            }
        }
    }
}

void WriteGdal(benchmark::State& state, bool lines) {
    for (auto _ : state)
        WriteWithGdal("gdal", lines, static_cast<int>(state.range(0)));
}

void RewriteAfterDelete(benchmark::State& state, bool lines) {
    const std::string name = Pair(lines, static_cast<int>(state.range(0)));
    const std::string copy = Root() + "/rewrite";
    // Works on a copy, because the deletes would otherwise shrink the pair that the read
    // benchmarks share.
    std::filesystem::copy_file(Root() + "/" + name + ".mif", copy + ".mif",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Root() + "/" + name + ".mid", copy + ".mid",
                               std::filesystem::copy_options::overwrite_existing);
    MifStorage storage(L"rewrite.mif");
    if (storage.Open() != 1) {
        state.SkipWithError("open failed");
        return;
    }
    // Copying and opening stay outside the timing. Each iteration deletes the current first
    // feature, so a layer of 100000 has 99999 for the second pass.
    for (auto _ : state)
        if (storage.DeleteFeature(0) != 1)
            state.SkipWithError("rewrite failed");
}

} // namespace

// The false or true after the case name becomes the lines argument. Iterations fixes the number of
// passes, in place of the library's own search for a stable count.
BENCHMARK_CAPTURE(ReadOurs, points, false)
    ->ArgsProduct({FeatureCounts({100000, 1000000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, points, false)
    ->ArgsProduct({FeatureCounts({100000, 1000000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ReadOurs, lines, true)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, lines, true)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(WriteOurs, points, false)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WriteGdal, points, false)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WriteOurs, lines, true)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WriteGdal, lines, true)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(RewriteAfterDelete, points, false)
    ->ArgsProduct({FeatureCounts({100000})})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_MAIN();

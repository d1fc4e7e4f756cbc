// Our shapefile storage against GDAL's OGR on the same files in one run: reading every feature
// with its attributes, writing the same set, and one AddPoint and one DeleteFeature on the 1 M
// point layer. The layers are made by make_bench_data.py (ogr2ogr from generated CSV) into the
// folder given by VELTRA_SHAPE_BENCH_DATA, or bench-data beside the working folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <ogr_api.h>
#include <ogr_srs_api.h>

#include "app/storage/shape/bench/ogr_point_layer.h"
#include "app/storage/shape/dbf_file.h"
#include "app/storage/shape/shape_file.h"
#include "app/storage/shape/shape_storage.h"
#include "platform/files/device_root.h"
#include "platform/text/code_page.h"

namespace {

// The lambda initialises a function-local static, so the lookup, the possible generation, the
// device root and the driver registration happen once, on the first call. Each benchmark calls
// this before it touches a layer, and some drop the result because they need only those side
// effects.
std::string DataFolder() {
    static const std::string folder = [] {
        const char* given = std::getenv("VELTRA_SHAPE_BENCH_DATA");
        std::string path = given != nullptr ? given : std::filesystem::absolute("bench-data").string();
        // Both layers must be present; if either is missing the script is run with the folder as
        // its argument. The single quotes keep a path with spaces as one shell word, and a
        // non-zero exit ends the whole run.
        if (!std::filesystem::exists(path + "/points.shp") || !std::filesystem::exists(path + "/lines.shp")) {
            const std::string command =
                std::string(VELTRA_SOURCE_ROOT) + "/app/storage/shape/bench/make_bench_data.py '" + path + "'";
            if (std::system(command.c_str()) != 0)
                std::abort();
        }
        files::SetDeviceRoot(path);
        OGRRegisterAll();
        return path;
    }();
    return folder;
}

// The leading backslash makes the name a path from the device root, which DataFolder() must have
// set first.
std::wstring Device(const std::string& name) {
    return L"\\" + text::AnsiToWide(name);
}

// Opening and closing are inside the timed loop, as in ReadGdal, so both sides pay for them in
// every iteration.
void ReadOurs(benchmark::State& state, const char* name) {
    DataFolder();
    for (auto _ : state) {
        ShapeStorage storage(Device(name));
        if (!storage.Open())
            state.SkipWithError("open");
        // A null line marks a point layer and selects GetPoint below; for a line layer this one
        // object is refilled for every feature.
        std::unique_ptr<Line> line = storage.NewLine();
        AttributeValues values;
        double sum = 0;
        const int count = storage.GetFeatureCount();
        for (int i = 0; i < count; ++i) {
            MapPoint p;
            if (line == nullptr) {
                storage.GetPoint(i, p);
            } else {
                storage.GetLine(i, *line);
                line->GetPoint(0, p);
            }
            storage.ReadAttributes(i, values, nullptr);
            // Folding a part of each attribute and a coordinate into the sum, then handing it to
            // DoNotOptimize, keeps the reads from being dropped as unused.
            sum += p.x + values[0].number + values[2].number + values[3].date[2] + values[1].text[0];
        }
        benchmark::DoNotOptimize(sum);
        state.counters["features"] = count;
    }
}

void ReadGdal(benchmark::State& state, const char* name) {
    const std::string path = DataFolder() + "/" + name;
    for (auto _ : state) {
        OGRDataSourceH source = OGROpen(path.c_str(), 0, nullptr);
        OGRLayerH layer = OGR_DS_GetLayer(source, 0);
        double sum = 0;
        int count = 0;
        // Each feature returned belongs to the caller and is destroyed at the end of the pass; the
        // geometry is only borrowed from it, so it must not be used after that.
        while (OGRFeatureH feature = OGR_L_GetNextFeature(layer)) {
            OGRGeometryH geometry = OGR_F_GetGeometryRef(feature);
            const double x =
                OGR_G_GetGeometryType(geometry) == wkbPoint25D ? OGR_G_GetX(geometry, 0) : OGR_G_GetX(geometry, 0);
            int year = 0, month = 0, day = 0, h = 0, m = 0, tz = 0;
            float s = 0;
            OGR_F_GetFieldAsDateTimeEx(feature, 3, &year, &month, &day, &h, &m, &s, &tz);
            sum += x + OGR_F_GetFieldAsInteger(feature, 0) + OGR_F_GetFieldAsDouble(feature, 2) + year +
                   OGR_F_GetFieldAsString(feature, 1)[0];
            OGR_F_Destroy(feature);
            ++count;
        }
        OGR_DS_Destroy(source);
        benchmark::DoNotOptimize(sum);
        state.counters["features"] = count;
    }
}

// Shared by WriteOurs and WriteGdal, so that their times cover the same number of points.
constexpr int kWritten = 1000000;

void WriteOurs(benchmark::State& state) {
    DataFolder();
    for (auto _ : state) {
        CShapeFile shapes(L"\\ours_written.shp");
        // The first two pairs hold a low above the high, which is an empty extent; the last pair
        // is plain zero.
        const double box[6] = {1e300, -1e300, 1e300, -1e300, 0, 0};
        CDbfFile table(L"\\ours_written.dbf");
        // The four lists run in parallel: "height" is type N, 10 wide with 3 decimals. The largest
        // value written, 999999 * 0.001 = 999.999, fits.
        if (!shapes.Create(11, box) || !table.Create(0) ||
            !table.AddFields({L"id", L"name", L"height", L"day"}, {'N', 'C', 'N', 'D'}, {9, 20, 10, 8}, {0, 0, 3, 0}) ||
            !table.Open(false, false, 0))
            state.SkipWithError("create");
        // A PointZ record body: a 4-byte little-endian type (11), then X, Y, Z and M as doubles, 4
        // + 4 * 8 = 36 bytes. Only X, Y and Z are copied in, so M stays zero.
        uint8_t record[36] = {};
        record[0] = 11;
        for (int i = 0; i < kWritten; ++i) {
            // Points fill rows of 1000: i = 12345 gives x = 400000 + 345 * 10.5 = 403622.5, y =
            // 5000000 + 12 * 10.25 = 5000123 and z = 345. WriteGdal uses the same formula.
            const double xyz[3] = {400000 + (i % 1000) * 10.5, 5000000 + (i / 1000) * 10.25, double(i % 500)};
            std::memcpy(record + 4, xyz, sizeof xyz);
            shapes.AppendRecord(record, 36);
            // The row is appended before its fields are set, since the setters take a field index
            // but no row number.
            table.AppendRecord();
            table.SetInt(0, i);
            table.SetText(1, L"name");
            table.SetDouble(2, i * 0.001);
            table.SetDate(3, L"20160309");
        }
        // Closing stays inside the timed loop, as OGR_DS_Destroy does in WriteGdal.
        table.Close();
        shapes.Close();
    }
}

void WriteGdal(benchmark::State& state) {
    const std::string path = DataFolder() + "/gdal_written.shp";
    for (auto _ : state) {
        OGRLayerH layer = nullptr;
        // The fourth field makes AddOgrPoint store a date too, 9 March 2016, the same day
        // WriteOurs writes as "20160309".
        OGRDataSourceH source = CreateOgrPointLayer(
            path,
            {{"id", OFTInteger, 9, 0}, {"name", OFTString, 20, 0}, {"height", OFTReal, 10, 3}, {"day", OFTDate, 8, 0}},
            layer);
        for (int i = 0; i < kWritten; ++i)
            if (!AddOgrPoint(layer, 400000 + (i % 1000) * 10.5, 5000000 + (i / 1000) * 10.25, double(i % 500), i,
                             i * 0.001))
                state.SkipWithError("CreateFeature");
        OGR_DS_Destroy(source);
    }
}

// The 1 M layer is copied once; each iteration appends one point to the copy.
void AddPointOnMillion(benchmark::State& state) {
    // Copying and opening come before the loop and are not timed. Overwriting an older copy drops
    // the points that an earlier run appended.
    const std::string folder = DataFolder();
    for (const char* extension : {".shp", ".shx", ".dbf"})
        std::filesystem::copy_file(folder + "/points" + extension, folder + "/edit" + extension,
                                   std::filesystem::copy_options::overwrite_existing);
    ShapeStorage storage(L"\\edit.shp");
    if (!storage.Open())
        state.SkipWithError("open");
    AttributeValues values = {};
    values[0].number = 7;
    for (auto _ : state)
        if (!storage.AddPoint({400001, 5000001, 1}, values, nullptr))
            state.SkipWithError("AddPoint");
}

// Works on the copy that AddPointOnMillion leaves behind, so that benchmark has to have run on
// this folder before.
void DeleteOnMillion(benchmark::State& state) {
    DataFolder();
    ShapeStorage storage(L"\\edit.shp");
    if (!storage.Open())
        state.SkipWithError("open");
    for (auto _ : state)
        if (!storage.DeleteFeature(500000))
            state.SkipWithError("DeleteFeature");
}

} // namespace

BENCHMARK_CAPTURE(ReadOurs, points, "points.shp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, points, "points.shp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadOurs, lines, "lines.shp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(ReadGdal, lines, "lines.shp")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(WriteGdal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(AddPointOnMillion)->Unit(benchmark::kMillisecond)->Iterations(50);
// Registered after AddPointOnMillion because benchmarks run in registration order by default. The
// single iteration times one deletion at the fixed index 500000.
BENCHMARK(DeleteOnMillion)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

// A field added to a layer of 100,000 points that holds data: the "new" copy the Attributes page
// writes (every feature read and written again under four fields), beside ogr2ogr copying the same
// shapefile with one column added. The layer is made once under a temporary device root.
#include "app/forms/layer_schema_copy.h"
#include "app/map/map_file.h"
#include "app/map/vector_layer.h"
#include "platform/files/device_root.h"
#include "platform/files/file_ops.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kPoints = 100000;
const std::wstring kLayer = L"\\My Documents\\bench\\trees.shp";

// Holds the shapefile that both benchmarks copy. The device root has to be set before the folder
// and layer are made, since their device paths are resolved under it.
struct BenchLayer {
    BenchLayer() {
        root = (std::filesystem::temp_directory_path() / "veltra-schema-bench").string();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        files::SetDeviceRoot(root);
        files::CreateFolders(L"\\My Documents\\bench");
        // This pointer owns the layer and destroys it as the constructor ends, so neither
        // benchmark starts while the object that wrote the points is alive.
        std::unique_ptr<MapLayer> made(map.OpenLayer(kLayer, true, kGeometryPoint, 0, false));
        auto* layer = dynamic_cast<VectorLayer*>(made.get());
        VectorStorage* s = layer->GetStorage();
        s->AddField(kFieldText, L"Name", 12, 0);
        s->AddField(kFieldNumeric, L"Height", 8, 2);
        s->AddField(kFieldDate, L"Planted", 8, 0);
        for (int i = 0; i < kPoints; ++i) {
            AttributeValues values{};
            SetAttributeText(values[0], L"Tree " + std::to_wstring(i));
            values[1].number = i * 0.01;
            // The day cycles through 1 to 28 (i = 27 gives 28, i = 28 gives 1 again), so every
            // point gets a valid date.
            values[2].date[0] = 1 + i % 28, values[2].date[1] = 5, values[2].date[2] = 2024;
            GpsData gps{};
            s->AddPoint(MapPoint{500000.0 + i, 6000000.0 + i, 0}, values, &gps);
        }
        files::ToHostPath(kLayer, hostLayer);
    }
    ~BenchLayer() { std::filesystem::remove_all(root); }
    std::string root, hostLayer;
    MapFile map;
};

BenchLayer& Layer() {
    // Built on the first call, which both benchmarks make before their timed loop, so filling the
    // layer stays out of the times.
    static BenchLayer layer;
    return layer;
}

void BM_PageCopyWithNewField(benchmark::State& state) {
    BenchLayer& bench = Layer();
    // The first three entries repeat the fields the layer was made with; Count is the added one.
    // The 4 passed to WriteSchemaCopy is this array's length and must change with it.
    const AttributeFieldDef defs[] = {
        {L"Name", 0, 12, 0, 0}, {L"Height", 1, 8, 2, 0}, {L"Planted", 3, 8, 0, 0}, {L"Count", 1, 7, 0, 0}};
    for (auto _ : state) {
        std::unique_ptr<VectorLayer> old(dynamic_cast<VectorLayer*>(bench.map.OpenLayer(kLayer, false, 0, 0, false)));
        const SchemaCopyResult copy = WriteSchemaCopy(bench.map, *old, defs, 4, false, [](int) {});
        if (copy.layerName.empty())
            state.SkipWithError("the copy was not written");
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_PageCopyWithNewField)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Ogr2ogrCopyWithNewColumn(benchmark::State& state) {
    BenchLayer& bench = Layer();
    const std::string out = bench.root + "/ogr";
    for (auto _ : state) {
        // ogr2ogr refuses to create a layer that already exists, so the previous run's output goes
        // first; the removal counts in the time.
        std::filesystem::remove_all(out);
        // A shapefile's layer name is its file name without the extension, hence FROM trees.
        // integer(7) gives Count the same width as in the page's copy.
        const std::string command = "ogr2ogr -f 'ESRI Shapefile' '" + out + "' '" + bench.hostLayer +
                                    "' -sql 'SELECT *, CAST(0 AS integer(7)) AS Count FROM trees' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("ogr2ogr failed");
    }
    state.counters["points"] = kPoints;
}
BENCHMARK(BM_Ogr2ogrCopyWithNewColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

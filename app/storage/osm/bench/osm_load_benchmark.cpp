// A synthetic OpenStreetMap file of about 100 MB (900,000 nodes, a tenth of them tagged; 120,000
// ways of 2 to 14 nodes; every id above 2^32), made once by the generator below at
// $VELTRA_BENCH_OSM (default /tmp/veltra-osm-bench/synthetic.osm):
//   - LibxmlEmptySax: libxml2's own push parse of the file with empty SAX2 handlers, the yardstick;
//   - FullLoad: the program's load into a map (WGS 84 job, four rules); the peak memory growth of
//     the load over the process before it is reported as the counter peak_growth_per_file_byte;
//   - DestroyHalfway: a layer loading in the background destroyed when about half the load time
//     has passed; the time of the destruction (stop, wait, free) is the one measured, and the
//     counters tell how many of the five met the load still running and the slowest of those.
#include <libxml/parser.h>
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/storage/osm/osm_layer_imitation.h"
#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/osm_reader.h"
#include "platform/files/device_folders.h"
#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

constexpr long long kIdBase = 5000000000LL; // above 2^32
constexpr int kNodes = 900000;
constexpr int kWays = 120000;

std::filesystem::path FilePath() {
    const char* path = std::getenv("VELTRA_BENCH_OSM");
    return path != nullptr ? path : "/tmp/veltra-osm-bench/synthetic.osm";
}

const std::wstring kDevicePath = L"\\synthetic.osm";

// Writes the file unless it is there already; the same bytes every time (fixed seed).
void Generate() {
    const std::filesystem::path path = FilePath();
    std::filesystem::create_directories(path.parent_path());
    if (!files::SetDeviceRoot(path.parent_path().string()))
        std::abort();
    files::CreateFolders(files::ProgramFolder());
    files::WriteAnsiTextFile(files::OsmRulesFile(), std::string("Roads:highway=*;2,0,3,2,0,0,-1,10000000\n"
                                                                "Houses:building=*;3,0,1,1,0,1,-1,10000000\n"
                                                                "Shops:shop=*;1,0,4,1,0,0,-1,10000000\n"
                                                                "Places:amenity=*;1,0,4,1,0,0,-1,10000000\n"));
    if (std::filesystem::exists(path))
        return;
    std::mt19937 random(20261217);
    const auto next = [&random] { return static_cast<unsigned>(random()); };
    std::string out = "<?xml version='1.0' encoding='UTF-8'?>\n<osm version=\"0.6\" generator=\"bench\">\n";
    char line[512];
    const char* const amenities[] = {"bench", "cafe", "restaurant", "parking", "school", "bank"};
    for (int i = 0; i < kNodes; ++i) {
        const double lat = 48.0 + (next() % 10000000) * 1e-7;
        const double lon = 11.0 + (next() % 10000000) * 1e-7;
        std::snprintf(line, sizeof line, "  <node id=\"%lld\" lat=\"%.7f\" lon=\"%.7f\"", kIdBase + i, lat, lon);
        out += line;
        if (i % 10 == 0) {
            std::snprintf(
                line, sizeof line,
                ">\n    <tag k=\"amenity\" v=\"%s\"/>\n    <tag k=\"name\" v=\"Place number %d\"/>\n  </node>\n",
                amenities[next() % 6], i);
            out += line;
        } else {
            out += "/>\n";
        }
    }
    for (int w = 0; w < kWays; ++w) {
        std::snprintf(line, sizeof line, "  <way id=\"%lld\" version=\"%u\">\n", kIdBase + w, 1 + next() % 9);
        out += line;
        const int count = 2 + static_cast<int>(next() % 13);
        const int first = static_cast<int>(next() % (kNodes - 14));
        for (int k = 0; k < count; ++k) {
            std::snprintf(line, sizeof line, "    <nd ref=\"%lld\"/>\n", kIdBase + first + k);
            out += line;
        }
        std::snprintf(line, sizeof line,
                      "    <tag k=\"%s\" v=\"residential\"/>\n    <tag k=\"name\" v=\"Street %d\"/>\n",
                      w % 3 == 0 ? "building" : "highway", w);
        out += line;
        out += "  </way>\n";
    }
    out += "</osm>\n";
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

double FileBytes() {
    return static_cast<double>(std::filesystem::file_size(FilePath()));
}

void NoStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {}
void NoEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

void LibxmlEmptySax(benchmark::State& state) {
    Generate();
    std::vector<char> chunk(64 * 1024);
    for (auto _ : state) {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = NoStart;
        sax.endElementNs = NoEnd;
        std::FILE* file = std::fopen(FilePath().c_str(), "rb");
        std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
        xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&sax, nullptr, chunk.data(), static_cast<int>(n), nullptr);
        do {
            n = std::fread(chunk.data(), 1, chunk.size(), file);
            xmlParseChunk(parser, chunk.data(), static_cast<int>(n), n == 0);
        } while (n > 0);
        if (!parser->wellFormed)
            state.SkipWithError("not well formed");
        xmlFreeParserCtxt(parser);
        std::fclose(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes()));
}

// Resident and peak resident memory of the process in bytes.
long long Status(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(field)) * 1024;
    return 0;
}

void FullLoad(benchmark::State& state) {
    Generate();
    double growth = 0;
    for (auto _ : state) {
        // Gives freed memory back, then resets the peak to the current resident size.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long long before = Status("VmRSS:");
        {
            Osm::Map map(nullptr);
            Osm::Sax::Reader reader(kDevicePath, map);
            if (!reader.Parse() || map.Nodes().size() != kNodes)
                state.SkipWithError("load failed");
            state.PauseTiming();
            growth = static_cast<double>(Status("VmHWM:") - before);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * FileBytes()));
    state.counters["peak_growth_per_file_byte"] = growth / FileBytes();
}

void DestroyHalfway(benchmark::State& state) {
    Generate();
    // Half of one whole background load, timed as the measured loads run: from the start to the
    // handover.
    const auto start = std::chrono::steady_clock::now();
    {
        Osm::LayerImitation layer(kDevicePath);
        layer.StartLoading();
        while (layer.IsBusy() == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto half = (std::chrono::steady_clock::now() - start) / 2;
    // On a loaded machine a load now and then outruns the calibration; such a destruction is
    // counted apart and the run fails only when none met a load in progress.
    int whileLoading = 0;
    double slowest = 0;
    for (auto _ : state) {
        auto layer = std::make_unique<Osm::LayerImitation>(kDevicePath);
        if (layer->StartLoading() != 1)
            state.SkipWithError("no file");
        std::this_thread::sleep_for(half);
        const auto destroy = std::chrono::steady_clock::now();
        const bool busy = layer->IsBusy() == 1;
        layer.reset();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - destroy).count();
        state.SetIterationTime(seconds);
        if (busy) {
            ++whileLoading;
            slowest = std::max(slowest, seconds);
        }
    }
    state.counters["destroyed_while_loading"] = whileLoading;
    state.counters["slowest_while_loading_ms"] = slowest * 1000;
    if (whileLoading == 0)
        state.SkipWithError("every load ended before the destruction");
}

BENCHMARK(LibxmlEmptySax)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(FullLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DestroyHalfway)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

BENCHMARK_MAIN();

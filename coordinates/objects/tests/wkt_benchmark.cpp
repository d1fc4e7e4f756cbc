// Reading and writing a typical job system: UTM zone 33N on WGS 84 with EGM96 heights, as PROJ
// writes it (GDAL dialect) and as the library writes it back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "coordinates/objects/tulm.h"

namespace {

std::wstring PeerText() {
    std::ifstream in(std::string(VELTRA_SOURCE_ROOT) + "/coordinates/objects/tests/data/proj/gdal/32633+5773.wkt");
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return std::wstring(text.begin(), text.end()); // ASCII
}

std::wstring OwnText() {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* system = factory.CreateFromWKT(PeerText().c_str());
    return system != nullptr ? system->GetWKT() : L"";
}

// A fresh factory per read, as the program builds one around each use of a system.
void ReadWithFreshFactory(benchmark::State& state, const std::wstring& text) {
    for (auto _ : state) {
        CTULMCoordinateSystemFactory factory;
        const CS_CoordinateSystem* system = factory.CreateFromWKT(text.c_str());
        if (system == nullptr)
            state.SkipWithError("text did not parse");
        benchmark::DoNotOptimize(system);
    }
}

void BM_ReadPeerText(benchmark::State& state) {
    ReadWithFreshFactory(state, PeerText());
}
void BM_ReadOwnText(benchmark::State& state) {
    ReadWithFreshFactory(state, OwnText());
}

// The same factory again and again: every object is found among those it already holds.
void BM_ReadIntoSharedFactory(benchmark::State& state) {
    const std::wstring text = OwnText();
    CTULMCoordinateSystemFactory factory;
    for (auto _ : state)
        benchmark::DoNotOptimize(factory.CreateFromWKT(text.c_str()));
}

void BM_Write(benchmark::State& state) {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* system = factory.CreateFromWKT(PeerText().c_str());
    if (system == nullptr) {
        state.SkipWithError("text did not parse");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(system->GetWKT());
}

BENCHMARK(BM_ReadPeerText);
BENCHMARK(BM_ReadOwnText);
BENCHMARK(BM_ReadIntoSharedFactory);
BENCHMARK(BM_Write);

} // namespace

BENCHMARK_MAIN();

// The MIF layer storage on a large pair: opening it, appending one point, and rewriting it after
// deleting one feature. VELTRA_MIF_BENCH_PAIR names the host .mif made by make_bench_pair.py.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/storage/mif/mif_storage.h"
#include "platform/files/device_root.h"

namespace {

// A scratch device root holding a fresh copy of the pair.
std::wstring CopyPair() {
    static const std::string root = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-mif-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr || !files::SetDeviceRoot(pattern))
            std::abort();
        return pattern;
    }();
    const char* source = std::getenv("VELTRA_MIF_BENCH_PAIR");
    if (source == nullptr)
        return L"";
    const std::filesystem::path mif(source);
    std::filesystem::path mid = mif;
    mid.replace_extension(".mid");
    const auto options = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(mif, root + "/bench.mif", options);
    std::filesystem::copy_file(mid, root + "/bench.mid", options);
    return L"bench.mif";
}

void OpenPair(benchmark::State& state) {
    const std::wstring path = CopyPair();
    if (path.empty()) {
        state.SkipWithError("VELTRA_MIF_BENCH_PAIR is not set");
        return;
    }
    for (auto _ : state) {
        MifStorage storage(path);
        if (storage.Open() != 1)
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(storage.GetFeatureCount());
    }
}

void AppendPoint(benchmark::State& state) {
    const std::wstring path = CopyPair();
    if (path.empty()) {
        state.SkipWithError("VELTRA_MIF_BENCH_PAIR is not set");
        return;
    }
    MifStorage storage(path);
    if (storage.Open() != 1) {
        state.SkipWithError("open failed");
        return;
    }
    AttributeValues values{};
    for (auto _ : state)
        if (storage.AddPoint(MapPoint{155000, 463000, 0}, values, nullptr) != 1)
            state.SkipWithError("append failed");
}

void RewriteAfterDelete(benchmark::State& state) {
    const std::wstring path = CopyPair();
    if (path.empty()) {
        state.SkipWithError("VELTRA_MIF_BENCH_PAIR is not set");
        return;
    }
    MifStorage storage(path);
    if (storage.Open() != 1) {
        state.SkipWithError("open failed");
        return;
    }
    for (auto _ : state)
        if (storage.DeleteFeature(0) != 1)
            state.SkipWithError("rewrite failed");
}

} // namespace

BENCHMARK(OpenPair)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AppendPoint)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RewriteAfterDelete)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_MAIN();

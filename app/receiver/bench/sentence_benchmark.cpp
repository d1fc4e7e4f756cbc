// Framing and parsing speed of a recorded receiver stream (tests/data/stream.nmea: 600 epochs of
// GGA, ZDA, GSA, two satellite sentences, GST, DTM, VTG and the vector sentence).
#include "app/receiver/sentence_parser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string Stream() {
    // Binary mode hands over the recorded line endings unchanged; a file that cannot be opened
    // yields an empty string.
    std::ifstream in(VELTRA_SOURCE_ROOT "/app/receiver/tests/data/stream.nmea", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void FrameAndParseStream(benchmark::State& state) {
    const std::string stream = Stream();
    // Without this check a missing recording would be timed as a run over zero bytes.
    if (stream.empty()) {
        state.SkipWithError("stream.nmea not found");
        return;
    }
    // One parser serves all iterations, so its construction stays out of the timing and its state
    // carries from one pass to the next.
    SentenceParser parser;
    for (auto _ : state) {
        parser.ProcessBytes(stream.data(), stream.size());
        GpsPositionRecord position;
        parser.GetPosition(position);
        benchmark::DoNotOptimize(position);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(FrameAndParseStream);

void FrameStreamOnly(benchmark::State& state) {
    const std::string stream = Stream();
    SentenceFramer framer;
    for (auto _ : state) {
        int sentences = 0;
        for (char c : stream)
            sentences += framer.Feed(c);
        // The sum depends on each Feed result, so keeping it stops the compiler from dropping the
        // framing work.
        benchmark::DoNotOptimize(sentences);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(FrameStreamOnly);

} // namespace

BENCHMARK_MAIN();

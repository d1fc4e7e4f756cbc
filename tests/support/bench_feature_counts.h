// The feature counts a benchmark runs its cases at: its own, or the single count the environment's
// VELTRA_BENCH_FEATURES names, so the test run can run every case once on small layers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

inline std::vector<std::int64_t> FeatureCounts(std::vector<std::int64_t> counts) {
    if (const char* small = std::getenv("VELTRA_BENCH_FEATURES"); small != nullptr && std::atoll(small) > 0)
        return {std::atoll(small)};
    return counts;
}

/*
 * An atomic flag picks the source of the tick count, either the steady clock measured from a fixed
 * origin or a counter that sleeps and Advance move.
 */
#include "platform/time/tick_count.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace devclock {

namespace {

std::atomic<bool> manual{false};
std::atomic<uint64_t> manualTicks{0};

// The origin is set once, by whichever call comes first; C++ makes that safe between threads.
std::chrono::steady_clock::time_point Origin() {
    static const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    return origin;
}

} // namespace

uint32_t GetTickCount() {
    if (manual.load())
        return static_cast<uint32_t>(manualTicks.load());
    const auto elapsed = std::chrono::steady_clock::now() - Origin();
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Sleep(uint32_t ms) {
    if (manual.load()) {
        manualTicks.fetch_add(ms);
        // Sleep(0) waits 0 microseconds, any longer sleep 1000.
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<uint32_t>(ms, 1) * 1000));
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ScopedManualTicks::ScopedManualTicks(uint32_t start) {
    Origin();
    // Stored before the flag, so a thread that sees manual mode also sees the start value.
    manualTicks.store(start);
    manual.store(true);
}

ScopedManualTicks::~ScopedManualTicks() {
    manual.store(false);
}

void ScopedManualTicks::Advance(uint32_t ms) {
    manualTicks.fetch_add(ms);
}

} // namespace devclock

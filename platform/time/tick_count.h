// The device's tick count and sleeper: milliseconds of a monotonic clock since the first call (the
// platform's GetTickCount, wrapping at 2^32) and a sleep on the same clock. A test can take the clock
// over: the count then stands still until a sleep (of any thread) or Advance moves it on, so rules
// that wait seconds or minutes are tested without waiting. Thread-safe.
#pragma once

#include <cstdint>

namespace devclock {

// Milliseconds since the clock's start, modulo 2^32.
uint32_t GetTickCount();

// Sleeps ms milliseconds of the tick count. Under a manual clock it advances the count by ms and
// yields for at most a millisecond of host time, so a looping thread cannot spin the processor.
void Sleep(uint32_t ms);

// Puts the tick count under a test's control for its lifetime; the count starts at `start`.
class ScopedManualTicks {
public:
    explicit ScopedManualTicks(uint32_t start = 1000);
    ~ScopedManualTicks();
    ScopedManualTicks(const ScopedManualTicks&) = delete;
    ScopedManualTicks& operator=(const ScopedManualTicks&) = delete;
    // Moves the count on by ms.
    void Advance(uint32_t ms);
};

} // namespace devclock

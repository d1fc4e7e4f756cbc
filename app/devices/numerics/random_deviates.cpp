/*
 * Draws uniform and Gaussian deviates from one process-wide shuffle table. The public functions
 * that use the table take the lock once and work through UniformLocked; if GaussianDeviate called
 * UniformDeviate instead, it would lock the same non-recursive mutex twice. Callers with separate
 * seeds still influence each other's sequences through the table.
 */
#include "app/devices/numerics/random_deviates.h"

#include <cmath>
#include <mutex>

namespace {

constexpr int32_t kModulus = 2147483647;
constexpr int32_t kMultiplier = 16807;
constexpr int32_t kQuotient = 127773; // kModulus / kMultiplier
constexpr int32_t kRemainder = 2836;  // kModulus % kMultiplier
constexpr int kTableSize = 32;
constexpr int32_t kDivisor = 67108864; // 1 + (kModulus - 1) / kTableSize
constexpr double kScale = 4.656612875245797e-10;
constexpr double kLargest = 0.99999988;

struct SharedState {
    std::mutex mutex;
    int32_t table[kTableSize] = {};
    int32_t last = 0;
    bool haveSaved = false;
    double saved = 0.0;
};

SharedState& State() {
    static SharedState state;
    return state;
}

double UniformLocked(SharedState& s, int32_t& seed) {
    if (seed <= 0 || s.last == 0) {
        // On a first call a positive seed is replaced by 1, while -5 becomes 5. The first eight
        // steps are discarded, then the table fills from entry 31 down to 0.
        seed = -seed < 1 ? 1 : -seed;
        for (int j = kTableSize + 7; j >= 0; --j) {
            seed = MinimalStandardStep(seed);
            if (j < kTableSize)
                s.table[j] = seed;
        }
        s.last = s.table[0];
    }
    seed = MinimalStandardStep(seed);
    const int j = s.last / kDivisor;
    s.last = s.table[j];
    s.table[j] = seed;
    const double r = kScale * s.last;
    return r > kLargest ? kLargest : r;
}

} // namespace

int32_t MinimalStandardStep(int32_t seed) {
    const int32_t k = seed / kQuotient;
    int32_t next = kMultiplier * (seed - k * kQuotient) - kRemainder * k;
    // Seed 127773 gives k = 1 and next = 0 - 2836; adding the modulus yields 2147480811, which is
    // 16807 * 127773.
    if (next < 0)
        next += kModulus;
    return next;
}

double UniformDeviate(int32_t& seed) {
    SharedState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return UniformLocked(s, seed);
}

double GaussianDeviate(int32_t& seed) {
    SharedState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The saved deviate goes out without touching the seed, so a seed <= 0 takes effect only when
    // the next pair is drawn.
    if (s.haveSaved) {
        s.haveSaved = false;
        return s.saved;
    }
    double v1 = 0.0, v2 = 0.0, q = 0.0;
    // Points outside the unit circle are redrawn, and so is q = 0, for which the logarithm and the
    // division below have no finite value.
    do {
        v1 = 2.0 * UniformLocked(s, seed) - 1.0;
        v2 = 2.0 * UniformLocked(s, seed) - 1.0;
        q = v1 * v1 + v2 * v2;
    } while (q >= 1.0 || q == 0.0);
    const double f = std::sqrt(-2.0 * std::log(q) / q);
    s.saved = v1 * f;
    s.haveSaved = true;
    return v2 * f;
}

void ResetRandomDeviates() {
    SharedState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int32_t& t : s.table)
        t = 0;
    s.last = 0;
    s.haveSaved = false;
    s.saved = 0.0;
}

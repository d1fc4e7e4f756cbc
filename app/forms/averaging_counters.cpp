#include "app/forms/averaging_counters.h"

CountdownStep NextCountdown(int epochsLeft, int epochsPerSecond, int previous) {
    // A rate of 0 would make 0/0 and keep the form open for ever.
    const float x = static_cast<float>(epochsLeft) / static_cast<float>(epochsPerSecond > 0 ? epochsPerSecond : 1);
    if (x <= 0)
        return {0, true};
    return {x >= 1 ? static_cast<int>(x) : previous, false};
}

// What the occupation countdowns read and write of the position processor's averaging: the epochs
// still to collect and the epochs per second, whole values that the position thread changes while
// the form runs. The frame hands the forms these counters, not the processor.
#pragma once

class AveragingCounters {
public:
    virtual ~AveragingCounters() = default;
    virtual int EpochsLeft() = 0;
    virtual int EpochsPerSecond() = 0;
    // Ends the averaging with what it has collected.
    virtual void ClearEpochs() = 0;
};

// The seconds a countdown shows after a tick: epochs left over epochs per second, a rate of 0 or
// less counting as 1. A value between 0 and 1 keeps `previous`; `done` when nothing is left.
struct CountdownStep {
    int remaining;
    bool done;
};
CountdownStep NextCountdown(int epochsLeft, int epochsPerSecond, int previous);

// The value a played step script gives at a time: steps of a value held for some seconds, played
// from the first epoch; a script whose steps all have durations repeats, and a step of 0 seconds
// (the last) holds for ever. Shared by the fix-status script and the condition scripts.
#pragma once

#include <cmath>
#include <vector>

namespace simreceiver {

template <class Step> int StepValueAt(const std::vector<Step>& script, double elapsed, int Step::*value) {
    double cycle = 0.0;
    for (const Step& step : script)
        cycle += step.seconds;
    double t = script.back().seconds > 0.0 ? std::fmod(elapsed, cycle) : elapsed;
    for (const Step& step : script) {
        if (step.seconds <= 0.0 || t < step.seconds)
            return step.*value;
        t -= step.seconds;
    }
    return script.back().*value;
}

} // namespace simreceiver

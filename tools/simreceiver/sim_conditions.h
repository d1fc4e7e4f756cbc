// Receiver conditions that change over time or on request, beside the scripted track: the external
// antenna's state, how many satellites are used, and set commands the receiver refuses.
//
// A condition script is "value:seconds,value:seconds,...,value", played from the first epoch; the last
// step may omit its duration and then holds for ever, otherwise the script repeats (as the fix script).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace simreceiver {

struct ReceiverState;

enum class AntennaCondition { None = 0, Connected = 1, Shorted = 2 };

struct ConditionStep {
    int value = 0;
    double seconds = 0.0; // 0 holds the value for ever
};
using ConditionScript = std::vector<ConditionStep>;

struct SimConditions {
    ConditionScript antenna;    // AntennaCondition values; empty: the state the commands leave
    ConditionScript satellites; // at most this many satellites are used; empty: every one in view
    // Set commands refused with NAK, by their words after "$PZEBS," ("POS", "REC", "ANP,OWN"...).
    std::vector<std::string> refused;
};

// "connected:5,shorted:2,none" (connected, none or shorted); false with a message otherwise.
bool ParseAntennaScript(const std::string& text, ConditionScript& script, std::string& error);
// "8:5,3:10,0" (a count of satellites, 0 to 99); false with a message otherwise.
bool ParseSatelliteScript(const std::string& text, ConditionScript& script, std::string& error);

// The script's value `elapsed` seconds after the first epoch; `fallback` for an empty script.
int ConditionAt(const ConditionScript& script, double elapsed, int fallback);

// Puts the antenna state of `elapsed` into the receiver's state (nothing without an antenna script).
void ApplyAntennaCondition(const SimConditions& conditions, double elapsed, ReceiverState& state);
// How many satellites may be used at `elapsed`; -1 without a satellite script.
int UsedLimitAt(const SimConditions& conditions, double elapsed);

// The command-line options of the conditions: --antenna SCRIPT, --satellites SCRIPT, --refuse WORDS
// (may be given more than once). False when `option` is none of them; otherwise true, with `error`
// set for a bad value.
bool ParseConditionOption(const std::string& option, const std::string& value, SimConditions& conditions,
                          std::string& error);
extern const char kConditionUsage[];

// True when the line is a set command whose words begin with one of the refused words.
bool RefusesCommand(const SimConditions& conditions, std::string_view line);

} // namespace simreceiver

/*
 * Turns the condition options into scripts and refused words, then tells what holds at a given
 * elapsed time or for a given command line. The antenna and satellite parsers share ParseScript
 * and differ in the reader that turns a word into an int, so one step type and one lookup,
 * ConditionAt, serve both. The queries keep no state of their own: the caller passes the elapsed
 * time, and ApplyAntennaCondition writes its result into the receiver's state.
 */
#include "tools/simreceiver/sim_conditions.h"

#include <cstdlib>
#include <functional>

#include "tools/simreceiver/receiver_protocol.h"
#include "tools/simreceiver/step_script.h"

namespace simreceiver {

namespace {

using ValueReader = std::function<bool(const std::string&, int&)>;

// Cuts the text at commas and reads each item as a word, a colon and seconds. "8:5,3:10,8" gives 8
// for 5 s, 3 for 10 s, then 8 with seconds left at 0. Steps gather in a local list, so a failure
// leaves the caller's script as it was.
bool ParseScript(const std::string& text, const char* what, const ValueReader& read, ConditionScript& script,
                 std::string& error) {
    ConditionScript steps;
    // The <= allows a pass with start at the very end, so an empty text or a trailing comma yields
    // an empty item, which both readers refuse. After the last item start is size + 1 and the loop
    // ends.
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        const size_t colon = item.find(':');
        ConditionStep step;
        if (!read(item.substr(0, colon), step.value)) {
            error = std::string(what) + " script: cannot read \"" + item + "\"";
            return false;
        }
        if (colon != std::string::npos) {
            const char* number = item.c_str() + colon + 1;
            char* rest = nullptr;
            step.seconds = std::strtod(number, &rest);
            // The negated comparison also refuses NaN, which strtod can return. Zero must be
            // refused because it marks a step that holds for ever.
            if (rest == number || *rest != '\0' || !(step.seconds > 0.0)) {
                error = std::string(what) + " script: \"" + item + "\" needs a positive duration in seconds";
                return false;
            }
        } else if (end != text.size()) {
            // A step without a duration would keep every step after it from being reached.
            error = std::string(what) + " script: only the last step may hold for ever";
            return false;
        }
        steps.push_back(step);
        start = end + 1;
    }
    script = std::move(steps);
    return true;
}

} // namespace

bool ParseAntennaScript(const std::string& text, ConditionScript& script, std::string& error) {
    return ParseScript(
        text, "antenna",
        [](const std::string& word, int& value) {
            // The order must match the values of AntennaCondition: the index is stored in the step
            // and cast back in ApplyAntennaCondition.
            const char* names[] = {"none", "connected", "shorted"};
            for (int i = 0; i < 3; ++i)
                if (word == names[i]) {
                    value = i;
                    return true;
                }
            return false;
        },
        script, error);
}

bool ParseSatelliteScript(const std::string& text, ConditionScript& script, std::string& error) {
    return ParseScript(
        text, "satellite",
        [](const std::string& word, int& value) {
            char* rest = nullptr;
            const long count = std::strtol(word.c_str(), &rest, 10);
            value = static_cast<int>(count);
            // The range is tested on the long, so a number too big for an int cannot pass by being
            // narrowed.
            return rest != word.c_str() && *rest == '\0' && count >= 0 && count <= 99;
        },
        script, error);
}

int ConditionAt(const ConditionScript& script, double elapsed, int fallback) {
    return script.empty() ? fallback : StepValueAt(script, elapsed, &ConditionStep::value);
}

void ApplyAntennaCondition(const SimConditions& conditions, double elapsed, ReceiverState& state) {
    if (conditions.antenna.empty())
        return;
    const auto antenna = static_cast<AntennaCondition>(ConditionAt(conditions.antenna, elapsed, 1));
    // A shorted antenna counts as connected too, so Shorted sets both flags.
    state.antennaConnected = antenna != AntennaCondition::None;
    state.antennaShorted = antenna == AntennaCondition::Shorted;
}

int UsedLimitAt(const SimConditions& conditions, double elapsed) {
    return ConditionAt(conditions.satellites, elapsed, -1);
}

const char kConditionUsage[] =
    "  --antenna SCRIPT       external antenna over time, e.g. connected:5,shorted:3,none (state:seconds)\n"
    "  --satellites SCRIPT    satellites used over time, at most, e.g. 8:5,3:10,8 (count:seconds)\n"
    "  --refuse WORDS         answer NAK to set commands beginning so, e.g. POS, REC or ANP,OWN; may be\n"
    "                         given more than once\n";

// A repeated --antenna or --satellites replaces the earlier script, while each --refuse adds to
// the list.
bool ParseConditionOption(const std::string& option, const std::string& value, SimConditions& conditions,
                          std::string& error) {
    if (option == "--antenna")
        ParseAntennaScript(value, conditions.antenna, error);
    else if (option == "--satellites")
        ParseSatelliteScript(value, conditions.satellites, error);
    else if (option != "--refuse")
        return false;
    else if (value.empty())
        error = "--refuse needs the words of a command";
    else
        conditions.refused.push_back(value);
    return true;
}

bool RefusesCommand(const SimConditions& conditions, std::string_view line) {
    constexpr std::string_view kSet = "$PZEBS,";
    if (!line.starts_with(kSet))
        return false;
    const std::string_view words = line.substr(kSet.size());
    for (const std::string& refused : conditions.refused) {
        if (!words.starts_with(refused))
            continue;
        const std::string_view after = words.substr(refused.size());
        // The refused words must end at a field boundary: "POS" refuses "$PZEBS,POS,1" and
        // "$PZEBS,POS*" with its checksum, but not a longer word such as "POSX".
        if (after.empty() || after.front() == ',' || after.front() == '*')
            return true;
    }
    return false;
}

} // namespace simreceiver

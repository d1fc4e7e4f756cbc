/*
 * Turns a start position and a status script into the receiver's state at a given time.
 * ParseFixScript builds the steps from text, the SimTrack constructor fills in defaults, and At
 * works out an epoch from the elapsed seconds alone, keeping nothing between calls, so epochs can
 * be asked for in any order. The fix status found in the script picks the epoch's precisions and,
 * through IsUsed and the fixed sky, the satellites that count as used.
 */
#include "tools/simreceiver/sim_track.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "tools/simreceiver/step_script.h"

namespace simreceiver {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSemiMajor = 6378137.0;
constexpr double kEccentricity2 = 0.00669437999014; // WGS 84

// Horizontal and vertical precision by fix status: what a receiver of this class typically reports.
constexpr double kHrms[] = {0.0, 2.5, 1.2, 0.6, 0.25, 0.012};
// Both tables are indexed by fix status, so they need an entry for each value from 0 to 5, the
// range ParseFixScript accepts.
constexpr double kVrms[] = {0.0, 4.0, 2.0, 1.0, 0.40, 0.020};

} // namespace

bool ParseFixScript(const std::string& text, std::vector<FixSegment>& script, std::string& error) {
    std::vector<FixSegment> steps;
    size_t start = 0;
    // The `<=` gives a trailing comma one more pass with an empty item, which is refused: "1:5,"
    // ends its first step at 3, so start becomes 4, the size of the text. Without the comma start
    // passes the size and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, end - start);
        char* rest = nullptr;
        const long status = std::strtol(item.c_str(), &rest, 10);
        FixSegment step{static_cast<int>(status), 0.0};
        if (rest == item.c_str() || status < 0 || status > 5) {
            error = "fix script: \"" + item + "\" is not a fix status 0 to 5";
            return false;
        }
        if (*rest == ':') {
            const char* number = rest + 1;
            step.seconds = std::strtod(number, &rest);
            if (rest == number || !(step.seconds > 0.0)) {
                error = "fix script: \"" + item + "\" needs a positive duration in seconds";
                return false;
            }
        }
        if (*rest != '\0') {
            error = "fix script: cannot read \"" + item + "\"";
            return false;
        }
        // A written duration must be above zero, so zero here means it was left out. "5,1:3" fails
        // at its first step, which ends at 1 and not at the text's size of 5.
        if (step.seconds == 0.0 && end != text.size()) {
            error = "fix script: only the last step may hold for ever";
            return false;
        }
        steps.push_back(step);
        start = end + 1;
    }
    script = std::move(steps);
    return true;
}

const std::vector<SkySatellite>& Sky() {
    static const std::vector<SkySatellite> sky = {
        {'G', 2, 48, 62, 47.0, 41.0},   {'G', 5, 121, 35, 44.0, 38.0},  {'G', 12, 201, 71, 49.0, 44.0},
        {'G', 15, 275, 22, 40.0, 33.0}, {'G', 18, 318, 8, 31.0, 0.0},   {'G', 24, 87, 17, 38.0, 31.0},
        {'G', 25, 160, 48, 46.0, 40.0}, {'G', 29, 240, 54, 47.0, 42.0}, {'S', 124, 140, 31, 39.0, 0.0},
        {'S', 136, 165, 34, 41.0, 0.0}, {'R', 3, 55, 42, 45.0, 39.0},   {'R', 4, 110, 66, 48.0, 43.0},
        {'R', 13, 300, 27, 41.0, 35.0}, {'R', 22, 12, 5, 29.0, 0.0},    {'J', 1, 135, 15, 36.0, 30.0},
        {'J', 2, 170, 9, 32.0, 0.0},
    };
    return sky;
}

bool IsUsed(const SkySatellite& satellite, int fixStatus) {
    return fixStatus > 0 && satellite.system != 'S' && satellite.elevation >= 10;
}

bool IsUsed(const SkySatellite& satellite, const TrackEpoch& epoch) {
    if (!IsUsed(satellite, epoch.fixStatus))
        return false;
    if (epoch.usedLimit < 0)
        return true;
    int before = 0;
    // Counts the qualifying satellites ahead of this one in sky order. The match is by address, so
    // `satellite` must be an element of Sky() and not a copy. With a limit of 3 and a fix, G 2, G
    // 5 and G 12 are used; G 15 finds three before it and is not.
    for (const SkySatellite& s : Sky()) {
        if (&s == &satellite)
            break;
        before += IsUsed(s, epoch.fixStatus) ? 1 : 0;
    }
    return before < epoch.usedLimit;
}

SimTrack::SimTrack(TrackConfig config) : config_(std::move(config)) {
    if (config_.startTime == 0)
        config_.startTime = static_cast<std::int64_t>(std::time(nullptr));
    // StepValueAt calls back() on the script, so it must hold at least one step.
    if (config_.fixScript.empty())
        config_.fixScript.push_back({5, 0.0});
}

int SimTrack::FixStatusAt(double elapsed) const {
    return StepValueAt(config_.fixScript, elapsed, &FixSegment::status);
}

TrackEpoch SimTrack::At(double elapsed) const {
    TrackEpoch epoch;
    epoch.elapsed = elapsed;
    // Rounding to whole milliseconds before the split lets a fraction such as 0.9996 s carry into
    // the seconds instead of giving 1000 milliseconds.
    const long long totalMs = config_.startTime * 1000LL + std::llround(elapsed * 1000.0);
    epoch.utcSeconds = totalMs / 1000;
    epoch.milliseconds = static_cast<int>(totalMs % 1000);

    // A rhumb-line run on the ellipsoid; the short distances of a survey make the radii at the start exact enough.
    const double phi = config_.latitude * kPi / 180.0;
    const double w = 1.0 - kEccentricity2 * std::sin(phi) * std::sin(phi);
    const double meridian = kSemiMajor * (1.0 - kEccentricity2) / (w * std::sqrt(w));
    const double normal = kSemiMajor / std::sqrt(w);
    const double heading = config_.heading * kPi / 180.0;
    const double distance = config_.speed * elapsed;
    epoch.latitude = config_.latitude + distance * std::cos(heading) / meridian * 180.0 / kPi;
    epoch.longitude = config_.longitude + distance * std::sin(heading) / (normal * std::cos(phi)) * 180.0 / kPi;
    epoch.altitude = config_.altitude;
    epoch.separation = config_.separation;
    epoch.speed = config_.speed;
    epoch.heading = config_.heading;
    epoch.velocityEast = config_.speed * std::sin(heading);
    epoch.velocityNorth = config_.speed * std::cos(heading);
    epoch.velocityUp = 0.0;
    epoch.fixStatus = FixStatusAt(elapsed);
    epoch.hrms = kHrms[epoch.fixStatus];
    epoch.vrms = kVrms[epoch.fixStatus];
    epoch.stationId = config_.stationId;
    return epoch;
}

} // namespace simreceiver

// The scripted motion of the simulated receiver: a straight run from a start position at a constant
// speed and heading, a fix-status script over time, and a fixed sky of satellites. The sentences are
// built from one TrackEpoch at a time (receiver_protocol.cpp), so the same epoch gives the same fields
// in every sentence of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace simreceiver {

// One step of the fix-status script: the system's fix status (0 none, 1 autonomous, 2 SBAS,
// 3 differential, 4 RTK float, 5 RTK fixed) held for a number of seconds; 0 seconds holds it for ever.
struct FixSegment {
    int status = 5;
    double seconds = 0.0;
};

struct TrackConfig {
    double latitude = 46.0512345;  // degrees, north positive
    double longitude = 14.5054321; // degrees, east positive
    double altitude = 295.125;     // metres above mean sea level
    double separation = 47.125;    // geoid separation, metres (ellipsoidal height = altitude + separation)
    double speed = 0.0;            // metres per second over ground
    double heading = 0.0;          // degrees true
    // Played from the start; when every step has a duration the script repeats.
    std::vector<FixSegment> fixScript{{5, 0.0}};
    std::int64_t startTime = 0; // UTC seconds since 1970 of the first epoch; 0 = the host clock at start
    int stationId = 12;         // reference station of differential fixes
};

// Parses "5" or "1:5,3:10,5" (status:seconds, the last step may omit its duration). False with a
// message for anything else.
bool ParseFixScript(const std::string& text, std::vector<FixSegment>& script, std::string& error);

struct SkySatellite {
    char system; // 'G' GPS, 'S' SBAS, 'R' GLONASS, 'J' QZSS
    int number;  // the system's own number: GPS PRN, SBAS PRN (120-158), GLONASS slot, QZSS 1-7
    int azimuth; // degrees
    int elevation;
    double snr1, snr2; // dB-Hz
};

// The fixed sky of the simulator; satellites at 10 degrees or higher (not SBAS) are used when there is a fix.
const std::vector<SkySatellite>& Sky();
bool IsUsed(const SkySatellite& satellite, int fixStatus);

struct TrackEpoch {
    double elapsed = 0.0;        // seconds since the first epoch
    std::int64_t utcSeconds = 0; // whole UTC seconds since 1970
    int milliseconds = 0;
    double latitude = 0.0, longitude = 0.0, altitude = 0.0, separation = 0.0;
    double speed = 0.0, heading = 0.0;                                // m/s, degrees true
    double velocityEast = 0.0, velocityNorth = 0.0, velocityUp = 0.0; // m/s
    int fixStatus = 0;
    double hrms = 0.0, vrms = 0.0; // metres
    int stationId = 0;
    int usedLimit = -1; // at most this many satellites are used; -1: every one that qualifies
};

// Used in this epoch: qualifies for its fix status and is among the first `usedLimit` that do.
bool IsUsed(const SkySatellite& satellite, const TrackEpoch& epoch);

class SimTrack {
public:
    explicit SimTrack(TrackConfig config);
    // The state of the receiver the given number of seconds after the first epoch.
    TrackEpoch At(double elapsed) const;
    int FixStatusAt(double elapsed) const;
    const TrackConfig& Config() const { return config_; }

private:
    TrackConfig config_;
};

} // namespace simreceiver

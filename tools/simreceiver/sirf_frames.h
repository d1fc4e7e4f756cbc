// The SiRF binary messages the simulator's SiRF mode sends and reads: frames (A0 A2, length,
// payload, 15-bit checksum, B0 B3; fields high byte first), the geodetic navigation data (41) and
// the measured tracker data (4) of an epoch, the acknowledgement (11) and the navigation
// parameters (19).
#pragma once

#include <string>
#include <string_view>

#include "tools/simreceiver/sim_track.h"

namespace simreceiver {

std::string SirfFrame(std::string_view payload);
std::string SirfGeodetic(const TrackEpoch& epoch);
std::string SirfTracker(const TrackEpoch& epoch);
std::string SirfAck(int messageId);
// Navigation parameters with the elevation mask (tenths of a degree) and the SBAS setting.
std::string SirfNavigationParameters(int maskTenths, bool sbas);

// Collects frames out of a byte stream; Feed returns true when `payload` holds a whole, checked one.
class SirfFrameReader {
public:
    bool Feed(char byte, std::string& payload);

private:
    std::string frame_;
};

} // namespace simreceiver

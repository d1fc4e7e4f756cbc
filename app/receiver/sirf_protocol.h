// The SiRF binary protocol as the SiRF driver speaks it: frames (A0 A2, 15-bit length, payload,
// 15-bit checksum, B0 B3, multi-byte fields high byte first), the messages it writes, the two
// messages it decodes (geodetic navigation data 41, measured tracker data 4), the NMEA-to-binary
// switch sentence, and a framer for the mixed NMEA and binary byte stream.
#pragma once

#include "app/receiver/gps_records.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sirf {

enum MessageId : uint8_t {
    kTrackerData = 4,
    kSoftwareVersion = 6,
    kClockStatus = 7,
    kAck = 11,
    kNak = 12,
    kOkToSend = 18,
    kNavigationParameters = 19,
    kNavLibMeasurement = 28,
    kGeodetic = 41,
};

// A whole frame around the payload (its first byte the message id).
std::string Frame(std::string_view payload);
// "$PSRF100,0,<baud>,8,1,0*CS\r\n": switches a receiver talking NMEA to binary at that rate.
std::string SwitchToBinarySentence(int baud);

// Payloads of the messages written.
std::string InitializeDataSource();                // 128: all zero, 12 channels, reset configuration 16
std::string SwitchToNmea(int baud);                // 129: GGA, GLL, GSA, GSV, RMC, VTG at 1 s
std::string DgpsSource(bool sbas);                 // 133
std::string DgpsControl(bool sbas);                // 138
std::string ElevationMask(int navigationTenths);   // 139: tracking mask 5.0 degrees
std::string StaticNavigation(bool on);             // 143
std::string PollEphemeris();                       // 147: all satellites
std::string PollNavigationParameters();            // 152
std::string SetMessageRate(int message, int rate); // 166
std::string NavigationInitialisation();            // 172.1: zeros, clock drift 96000, 12 channels, reset 8

// The satellites used in the solution, from the bits of a geodetic message.
struct UsedList {
    std::array<int32_t, 100> prn{};
    int count = 0;
    bool Has(int32_t satellite) const;
};

// Geodetic navigation data (41) into the record: fix, week, time of week, UTC, position (heights
// less the antenna height), speed (km/h), course, precisions, satellites used, dilutions. Fields it
// does not carry are left alone. False for a payload too short to be one.
bool DecodeGeodetic(std::string_view payload, double antennaHeight, GpsPositionRecord& position, UsedList& used);

// Measured tracker data (4) into an emptied table; the number of channels stored (those the payload
// holds whole, at most the table's size), or -1 for a short payload.
int DecodeTracker(std::string_view payload, const UsedList& used, GpsSatelliteTable& table);

// Reads one frame or one NMEA sentence at a time out of the byte stream.
class Framer {
public:
    enum class Result { None, Nmea, Binary };
    static constexpr std::size_t kBuffer = 20480;

    // One byte; Binary or Nmea when a frame or a sentence (with CR LF) ended with it. `activity` is
    // set when the byte showed the receiver speaking ("P" or "G" after "$", A2 after A0).
    Result Feed(uint8_t byte, bool& activity);
    // The bytes of the last frame or sentence.
    std::string_view Bytes() const { return {buffer_.data(), length_}; }
    // The payload of the last binary frame.
    std::string_view Payload() const { return {buffer_.data() + 4, payloadLength_}; }
    void Restart();

private:
    enum class State {
        Idle,
        Dollar,
        NmeaHeader,
        NmeaBody,
        NmeaEnd,
        A0,
        Length1,
        Length2,
        Payload,
        Check1,
        Check2,
        End1,
        End2
    };
    Result Restart(Result result);
    bool Store(uint8_t byte);

    State state_ = State::Idle;
    std::array<char, kBuffer> buffer_{};
    std::size_t length_ = 0;
    std::size_t headerLeft_ = 0;
    std::size_t payloadLength_ = 0;
    uint32_t sum_ = 0;
    uint32_t checksum_ = 0;
    bool knownHeader_ = false;
};

} // namespace sirf

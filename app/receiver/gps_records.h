// The records a receiver driver publishes: the per-epoch position, the satellite table, and the
// replies of the maker's receivers. Plain values, copied in and out under their driver's locks.
#pragma once

#include <array>
#include <cstdint>

// The position of one epoch. Angles in degrees (north and east positive), heights in metres.
struct GpsPositionRecord {
    double latitude = 0;
    double longitude = 0;
    double ellipsoidHeight = 0;     // altitude plus geoid separation; equal to altitude in a local datum
    double velocity[3] = {0, 0, 0}; // as the epoch's vector sentence gives them
    double altitude = 0;            // above mean sea level
    int32_t gpsWeek = 0;
    double timeOfWeek = 0; // GPS seconds of the week, to the millisecond, in [0, 604800)
    int32_t satellitesUsed = 0;
    float pdop = 0;
    float hdop = 0;
    double course = 0; // degrees true; 0 without a valid fix
    double speed = 0;  // km/h; 0 without a valid fix
    uint8_t glonassUsed = 0;
    int32_t fixStatus = 0;     // 0 none, 1 autonomous, 2 SBAS, 3 differential, 4 RTK float, 5 RTK fixed
    int32_t correctionAge = 0; // whole seconds
    int32_t stationId = 0;
    float hrms = 0; // metres
    float vrms = 0;
    float hrmsCopy = 0;
    float vrmsCopy = 0;
    uint16_t utc[7] = {0, 0, 0, 0, 0, 0, 0}; // year, month, day, hour, minute, second, millisecond
    uint8_t localDatum = 0;
};

// One tracked satellite; prn in one numbering for all systems (GPS 1-32, GLONASS 65-88,
// SBAS 120-151, QZSS 193-197); prn 0 marks an empty record.
struct GpsSatelliteRecord {
    int32_t prn = 0;
    int32_t elevation = 0; // degrees
    int32_t azimuth = 0;   // degrees from north
    int32_t snr1 = 0;      // dB-Hz, rounded
    int32_t snr2 = 0;
    uint8_t used = 0;
};

// The records in use come first; the first prn 0 ends the list, and a full table has none.
struct GpsSatelliteTable {
    static constexpr int kSize = 100;
    std::array<GpsSatelliteRecord, kSize> records{};
};

struct PortSettingsReply {
    int32_t port = 0;     // port index of the letter (A 0 .. F 5)
    int32_t baudCode = 0; // 0-9
};

struct NmeaOutputReply {
    struct Entry {
        int32_t code = 0; // message code (POS 0, SAT 1, GGA 2 ...)
        float period = 0; // seconds
    };
    static constexpr int kEntries = 14;
    std::array<Entry, kEntries> entries{};
};

struct BaseOutputReply {
    int32_t port1 = 0;
    int32_t format1 = 0;
    int32_t port2 = 0;
    int32_t format2 = 0;
};

struct NptReply {
    uint8_t first = 0;
    uint8_t second = 0;
};

struct BrdReply {
    int32_t on = 0;
    int32_t value = 0;
};

struct RtkModeReply {
    int32_t mode = 0; // 0 base, 1 rover
    int32_t submode = 0;
    double latitude = 0;
    double longitude = 0;
    double height = 0;
};

struct AntennaHeightReply {
    int32_t method = 0; // 0 vertical, 1 slant
    double height = 0;  // metres
};

struct ReceiverVersionReply {
    char gnssFirmware[11] = {};
    char systemFirmware[11] = {};
    char receiverVersion[11] = {};
};

struct AtlReply {
    int32_t on = 0;
    int32_t value = 0;
    int32_t rFlag = 0;
};

struct OccupationReply {
    int32_t first = 0;
    int32_t second = 0;
    char firstText[256] = {};
    char secondText[256] = {};
};

struct ReferenceReceiverReply {
    char makerCode[32] = {};
    uint8_t flag = 0;
};

struct AntennaStatusReply {
    uint8_t known = 0;
    uint8_t connected = 0;
    uint8_t shorted = 0;
};

struct ObiReply {
    double timeOfDay = 0; // seconds
    float value = 0;
    int32_t count = 0;
};

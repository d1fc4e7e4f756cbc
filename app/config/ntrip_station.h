// One station line ("STR") of an NTRIP caster's source table and the growable list of them that
// the receiver driver fills and the station dialogs show.
#pragma once

#include <cstdint>
#include <memory>

// Text fields are 8-bit, zero-terminated, cut to their width (100 characters; 5 for the country,
// 2 for authentication and fee).
struct NtripStation {
    double distance = 0; // whole kilometres or miles from the current position; 0 as parsed
    char mountPoint[101] = {};
    char identifier[101] = {};
    char format[101] = {};
    char formatDetails[101] = {};
    int32_t carrier = 0; // 0 none, 1 L1, 2 L1 and L2
    char navSystem[101] = {};
    char network[101] = {};
    char country[6] = {};
    double latitude = 0; // degrees
    double longitude = 0;
    int32_t nmea = 0;     // 1 when the caster expects the client's position
    int32_t solution = 0; // 0 single base, 1 network
    char generator[101] = {};
    char compression[101] = {};
    char authentication[3] = {};
    char fee[3] = {};
    int32_t bitRate = 0;
};

// Room for 100 stations from the start; once 100 are held every append moves the stations to a
// new block of the count plus 100.
class NtripStationList {
public:
    static constexpr int kBlock = 100;

    NtripStationList();
    NtripStationList(const NtripStationList&) = delete;
    NtripStationList& operator=(const NtripStationList&) = delete;

    // Count 0; the block is kept.
    void Clear() { count_ = 0; }
    void Add(const NtripStation& station);
    // False when empty; a negative index gives the first station, one past the end the last.
    bool GetAt(int index, NtripStation& station) const;
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }

private:
    std::unique_ptr<NtripStation[]> block_;
    int count_ = 0;
    int capacity_ = 0;
};

// The receiver's satellites sorted for the status views: four constellation groups by satellite
// number (0 GPS 1-32, 1 GLONASS 65-96, 2 SBAS 120-138, 3 QZSS 193-197; other numbers belong to
// none), a mask of the groups shown (16 GPS, 32 GLONASS, 64 SBAS, 128 QZSS), the sky plot's 4 x 28
// slots and the signal charts' entries and counts.
#pragma once

#include "app/receiver/gps_records.h"
#include "platform/gdi/colour.h"

#include <array>

class GpsCom;

namespace gnss_status {

inline constexpr int kGroups = 4;
inline constexpr int kSlots = 28;
inline constexpr int kMaskGps = 16, kMaskGlonass = 32, kMaskSbas = 64, kMaskQzss = 128;

// The group of a satellite number; -1 for none.
int GroupOf(int prn);
inline int GroupMask(int group) {
    return 16 << group;
}

// The mask of the constellations the receiver has enabled (a query that fails leaves its one out).
int ComputeConstellationMask(GpsCom& receiver);

} // namespace gnss_status

// One slot of the sky plot; an empty slot is all zero. Colour and bitmap are derived when drawn.
struct SkySatellite {
    int number = 0;
    int azimuth = 0;   // degrees clockwise from north
    int elevation = 0; // degrees
    int used = 0;
    gdi::ColorRef colour = 0;
    int bitmapId = 0;
    int signal1 = 0; // only whether it is 0 matters
};
using SkySatellites = std::array<std::array<SkySatellite, gnss_status::kSlots>, gnss_status::kGroups>;

// One bar pair of a signal chart.
struct SignalEntry {
    int number = 0;
    int signal1 = 0;
    int signal2 = 0;
    int used = 0;
};

// What the signal charts show: chart 0 holds GPS, SBAS and QZSS, chart 1 GLONASS.
struct SignalCharts {
    enum Count { Gps, Sbas, Qzss, Glonass, GpsSignal, SbasSignal, QzssSignal, GlonassSignal };
    std::array<int, 8> counts{};
    std::array<int, 2> entryCount{gnss_status::kSlots, gnss_status::kSlots};
    std::array<std::array<SignalEntry, gnss_status::kSlots>, 2> charts{};
};

namespace gnss_status {

// The first `count` records of a table into the plot's groups, in table order, at most 28 a group.
SkySatellites SkyRecords(const GpsSatelliteTable& table, int count);
// The first `count` records, whatever their numbers, into the GPS group (the status dialog's plot).
SkySatellites SkyRecordsAsGps(const GpsSatelliteTable& table, int count);

// The charts of the signal page: entries in table order, at most 28 a chart; every satellite of the
// four groups counted, also those a full chart leaves out.
SignalCharts SignalRecords(const GpsSatelliteTable& table, int count);
// The status dialog's chart: the first twelve records (number, first signal, used) into chart 0, all
// counted as GPS, as its plot shows them, so the legend and the slot width follow what is drawn.
SignalCharts SignalRecordsFirstTwelve(const GpsSatelliteTable& table, int count);

} // namespace gnss_status

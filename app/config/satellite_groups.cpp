/*
 * Sorts the receiver's satellite table into fixed-size arrays for the sky plot and the signal
 * charts. GroupOf decides where a record goes, and its result indexes the plot's groups and the
 * counter table in Count. The two reduced variants skip that sorting and treat each record as GPS.
 * All four builders bound the caller's count by Clamp and return fresh results, so no state is
 * kept between calls.
 */
#include "app/config/satellite_groups.h"

#include "app/receiver/gps_com.h"

#include <algorithm>

namespace gnss_status {

// The order of the results matters: GroupMask shifts 16 by the group, so group 2 must be the one
// with mask 64.
int GroupOf(int prn) {
    if (prn >= 1 && prn <= 32)
        return 0;
    if (prn >= 65 && prn <= 96)
        return 1;
    if (prn >= 120 && prn <= 138)
        return 2;
    if (prn >= 193 && prn <= 197)
        return 3;
    return -1;
}

int ComputeConstellationMask(GpsCom& receiver) {
    uint8_t gps = 0, glonass = 0, sbas = 0, qzss = 0;
    // The value is reset after a failure, so nothing a failed query may have written can count as
    // enabled.
    if (!receiver.QueryGps(gps))
        gps = 0;
    if (!receiver.QueryGlonass(glonass))
        glonass = 0;
    if (!receiver.QuerySbas(sbas))
        sbas = 0;
    if (!receiver.QueryQzss(qzss))
        qzss = 0;
    // The masks are separate bits, so adding them equals combining them: GPS and SBAS give 16 + 64
    // = 80.
    return (gps ? kMaskGps : 0) + (glonass ? kMaskGlonass : 0) + (sbas ? kMaskSbas : 0) + (qzss ? kMaskQzss : 0);
}

namespace {

int Clamp(int count) {
    // Keeps the loops inside the table: a negative count reads nothing, one too large stops at the
    // table's end.
    return std::clamp(count, 0, GpsSatelliteTable::kSize);
}

SkySatellite Sky(const GpsSatelliteRecord& r) {
    SkySatellite s;
    s.number = r.prn;
    s.azimuth = r.azimuth;
    s.elevation = r.elevation;
    s.used = r.used;
    s.signal1 = r.snr1;
    return s;
}

// Counts one satellite of a group: all of them, and those with a signal apart.
void Count(SignalCharts& charts, int group, const GpsSatelliteRecord& r) {
    // Translates group order into the order of the counters, which differ: GLONASS is group 1 but
    // counter 3.
    static const int kCountOf[kGroups] = {SignalCharts::Gps, SignalCharts::Glonass, SignalCharts::Sbas,
                                          SignalCharts::Qzss};
    const int at = kCountOf[group];
    ++charts.counts[static_cast<std::size_t>(at)];
    if (r.snr1 != 0 || r.snr2 != 0)
        ++charts.counts[static_cast<std::size_t>(at + 4)];
}

} // namespace

SkySatellites SkyRecords(const GpsSatelliteTable& table, int count) {
    SkySatellites out{};
    std::array<int, kGroups> used{};
    for (int i = 0; i < Clamp(count); ++i) {
        const GpsSatelliteRecord& r = table.records[static_cast<std::size_t>(i)];
        const int g = GroupOf(r.prn);
        // A full group skips only its own further records; the loop goes on because later ones may
        // belong to groups with room.
        if (g < 0 || used[static_cast<std::size_t>(g)] >= kSlots)
            continue;
        out[static_cast<std::size_t>(g)][static_cast<std::size_t>(used[static_cast<std::size_t>(g)]++)] = Sky(r);
    }
    return out;
}

SkySatellites SkyRecordsAsGps(const GpsSatelliteTable& table, int count) {
    SkySatellites out{};
    // No group test here, so numbers outside the four groups are plotted too.
    for (int i = 0; i < std::min(Clamp(count), kSlots); ++i)
        out[0][static_cast<std::size_t>(i)] = Sky(table.records[static_cast<std::size_t>(i)]);
    return out;
}

SignalCharts SignalRecords(const GpsSatelliteTable& table, int count) {
    SignalCharts out;
    std::array<int, 2> filled{};
    for (int i = 0; i < Clamp(count); ++i) {
        const GpsSatelliteRecord& r = table.records[static_cast<std::size_t>(i)];
        const int g = GroupOf(r.prn);
        if (g < 0)
            continue;
        // Counted before the room check, so the totals include satellites the chart cannot hold.
        Count(out, g, r);
        const std::size_t chart = g == 1 ? 1 : 0;
        if (filled[chart] < kSlots)
            out.charts[chart][static_cast<std::size_t>(filled[chart]++)] = {r.prn, r.snr1, r.snr2, r.used};
    }
    // entryCount starts at 28 for both charts and must be replaced by the slots really filled.
    for (std::size_t c = 0; c < 2; ++c)
        out.entryCount[c] = filled[c];
    return out;
}

SignalCharts SignalRecordsFirstTwelve(const GpsSatelliteTable& table, int count) {
    SignalCharts out;
    const int n = std::min(Clamp(count), 12);
    for (int i = 0; i < n; ++i) {
        const GpsSatelliteRecord& r = table.records[static_cast<std::size_t>(i)];
        out.charts[0][static_cast<std::size_t>(i)] = {r.prn, r.snr1, 0, r.used};
        Count(out, 0, r); // shown as GPS, as the dialog's plot shows them
    }
    // Chart 1 stays empty, so its count has to be set to 0 explicitly.
    out.entryCount = {n, 0};
    return out;
}

} // namespace gnss_status

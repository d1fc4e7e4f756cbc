// The sentence parsers against NMEA that real receivers sent: gpsd's regression logs, each replayed
// epoch by epoch through SentenceParser and compared with what gpsd's own decoder made of the same
// epoch (app/receiver/tests/data/gpsd, made by make_expected.py there).
#include "app/receiver/sentence_parser.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(VELTRA_SOURCE_ROOT) + "/app/receiver/tests/data/gpsd/";

// One epoch of a capture: the sentences sharing a time of day, as bytes, and which kinds it holds.
struct Epoch {
    int ms = -1; // time of day
    std::string bytes;
    bool gpGga = false, gnGga = false, gsa = false, gst = false, vtg = false, zda = false;
};

int Digits(const std::string& text, size_t at, size_t count) {
    return std::atoi(text.substr(at, count).c_str());
}

// Milliseconds of the day of a "hhmmss.sss" field; -1 when it is not one.
int TimeField(const std::string& field) {
    if (field.size() < 6)
        return -1;
    return (Digits(field, 0, 2) * 3600 + Digits(field, 2, 2) * 60) * 1000 +
           static_cast<int>(std::lround(std::atof(field.substr(4).c_str()) * 1000));
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream body(line.substr(0, line.find('*')));
    for (std::string field; std::getline(body, field, ',');)
        fields.push_back(field);
    return fields;
}

// The same grouping as make_expected.py: a GP or GN sentence carrying a new time starts an epoch.
std::vector<Epoch> LoadEpochs(const std::string& capture) {
    std::ifstream file(kData + capture, std::ios::binary);
    EXPECT_TRUE(file) << capture;
    std::vector<Epoch> epochs;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() < 7 || line[0] != '$')
            continue;
        const std::string talker = line.substr(1, 2), kind = line.substr(3, 3);
        const std::vector<std::string> f = Fields(line);
        int ms = -1;
        if ((talker == "GP" || talker == "GN") && f.size() > 5 &&
            (kind == "GGA" || kind == "RMC" || kind == "ZDA" || kind == "GST" || kind == "GNS" || kind == "GLL"))
            ms = TimeField(kind == "GLL" ? f[5] : f[1]);
        if (ms >= 0 && (epochs.empty() || epochs.back().ms != ms)) {
            epochs.emplace_back();
            epochs.back().ms = ms;
        }
        if (epochs.empty())
            continue;
        // This receiver's GLL reports a position up to 2 mm from its GGA of the same epoch; gpsd
        // keeps the GGA's, while the driver takes the later GLL, as the maker's receivers want.
        // Those GLL sentences are left out of the comparison (their reading is tested on its own).
        if (kind == "GLL" && f.size() > 1 && f[1].size() > f[1].find('.') + 7)
            continue;
        Epoch& e = epochs.back();
        e.bytes += line + "\r\n";
        e.gpGga |= talker == "GP" && kind == "GGA";
        e.gnGga |= talker == "GN" && kind == "GGA";
        e.gsa |= (talker == "GP" || talker == "GL" || talker == "GN") && kind == "GSA";
        e.gst |= talker == "GP" && kind == "GST";
        e.vtg |= talker == "GP" && kind == "VTG";
        e.zda |= talker == "GP" && kind == "ZDA";
    }
    return epochs;
}

// gpsd's row of a cycle: column name -> text ("-" where gpsd had nothing).
using Row = std::map<std::string, std::string>;

struct Expected {
    double speedTolerance = 0;
    std::map<int, Row> rows; // by time of day
};

Expected LoadExpected(const std::string& capture) {
    std::ifstream file(kData + capture + ".expected");
    EXPECT_TRUE(file) << capture;
    Expected expected;
    std::vector<std::string> columns;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("# speed_tolerance_kmh "))
            expected.speedTolerance = std::atof(line.substr(22).c_str());
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream cells(line);
        std::vector<std::string> values;
        for (std::string cell; std::getline(cells, cell, '\t');)
            values.push_back(cell);
        if (columns.empty()) {
            columns = values;
            continue;
        }
        Row row;
        for (size_t i = 0; i < columns.size() && i < values.size(); ++i)
            row[columns[i]] = values[i];
        const std::string& t = row["time"];
        const int ms = (Digits(t, 0, 2) * 3600 + Digits(t, 3, 2) * 60) * 1000 +
                       static_cast<int>(std::lround(std::atof(t.substr(6).c_str()) * 1000));
        expected.rows[ms] = row;
    }
    return expected;
}

bool Has(const Row& row, const char* column) {
    return row.at(column) != "-";
}
double Value(const Row& row, const char* column) {
    return std::atof(row.at(column).c_str());
}
// A field the receiver left empty reads as 0.
double ValueOrZero(const Row& row, const char* column) {
    return Has(row, column) ? Value(row, column) : 0.0;
}

struct Counts {
    int positions = 0, dilutions = 0, precisions = 0, motions = 0, dates = 0, ignoredTalker = 0;
};

void CheckEpoch(const Epoch& e, const Row& row, const GpsPositionRecord& before, const GpsPositionRecord& p,
                double speedTolerance, Counts& counts) {
    if (e.gpGga) {
        EXPECT_EQ(p.fixStatus, std::atoi(row.at("fix_status").c_str()));
        if (Has(row, "lat")) {
            EXPECT_NEAR(p.latitude, Value(row, "lat"), 1e-8);
            EXPECT_NEAR(p.longitude, Value(row, "lon"), 1e-8);
            EXPECT_NEAR(p.altitude, ValueOrZero(row, "alt_msl"), 1e-3);
            // The separation is kept in single precision.
            EXPECT_NEAR(p.ellipsoidHeight, ValueOrZero(row, "alt_hae"), 2e-3);
            // The receiver's whole seconds of correction age; gpsd keeps the fraction.
            EXPECT_EQ(p.correctionAge, static_cast<int>(ValueOrZero(row, "dgps_age")));
            EXPECT_EQ(p.stationId, static_cast<int>(ValueOrZero(row, "dgps_station")));
            ++counts.positions;
        }
        // The count GGA gives against the satellites GSA lists as used.
        if (Has(row, "used")) {
            EXPECT_EQ(p.satellitesUsed, std::atoi(row.at("used").c_str()));
        }
    } else if (e.gnGga) {
        // Only the GP talker's GGA is read: a GN epoch leaves the position of the one before.
        EXPECT_EQ(p.latitude, before.latitude);
        EXPECT_EQ(p.fixStatus, before.fixStatus);
        ++counts.ignoredTalker;
    }
    if (e.gsa && Has(row, "pdop")) {
        // The reader keeps one decimal of a dilution and drops the rest.
        EXPECT_GE(Value(row, "pdop") - p.pdop, -1e-4);
        EXPECT_LT(Value(row, "pdop") - p.pdop, 0.1);
        EXPECT_GE(Value(row, "hdop") - p.hdop, -1e-4);
        EXPECT_LT(Value(row, "hdop") - p.hdop, 0.1);
        ++counts.dilutions;
    }
    // Deviations of 100 m or more do not fit the reader's two integer digits.
    if (e.gst && Has(row, "lat_sd") && Value(row, "lat_sd") < 100 && Value(row, "lon_sd") < 100 &&
        Value(row, "alt_sd") < 100) {
        EXPECT_NEAR(p.hrms, std::hypot(Value(row, "lat_sd"), Value(row, "lon_sd")), 1e-3);
        EXPECT_NEAR(p.vrms, Value(row, "alt_sd"), 1e-4);
        EXPECT_EQ(p.hrmsCopy, p.hrms);
        ++counts.precisions;
    }
    if (e.vtg) {
        EXPECT_NEAR(p.course, ValueOrZero(row, "course"), 1e-3);
        EXPECT_NEAR(p.speed, ValueOrZero(row, "speed_kmh"), speedTolerance);
        ++counts.motions;
    }
    if (e.zda) {
        const std::string& date = row.at("date");
        const std::string& time = row.at("time");
        const int expected[7] = {Digits(date, 0, 4), Digits(date, 5, 2), Digits(date, 8, 2), Digits(time, 0, 2),
                                 Digits(time, 3, 2), Digits(time, 6, 2), Digits(time, 9, 3)};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(p.utc[i], expected[i]) << "utc field " << i;
        ++counts.dates;
    }
}

TEST(SentenceParser, reads_real_receivers_logs_as_gpsd_does) {
    struct Log {
        const char* capture;
        bool positions, dilutions, precisions, motions, dates, ignoredTalker;
    } logs[] = {
        {"isync.log", true, true, true, true, true, false},        // u-blox, DGPS, packet collisions
        {"skytraq-dgps.log", true, true, true, true, true, false}, // Skytraq, DGPS, 7-digit minutes
        {"polarx2.log", true, true, false, true, true, false},     // Septentrio, 2-D fix, no altitude
        {"skytraq.log", false, true, false, true, true, false},    // Skytraq cold start, no fix
        {"nmea-rtk.log", true, false, false, false, false, true},  // Trimble, GP and GN talkers, RTK
    };
    for (const Log& log : logs) {
        SCOPED_TRACE(log.capture);
        const Expected expected = LoadExpected(log.capture);
        const std::vector<Epoch> epochs = LoadEpochs(log.capture);
        ASSERT_FALSE(expected.rows.empty());
        SentenceParser parser;
        Counts counts;
        int compared = 0;
        for (const Epoch& e : epochs) {
            const GpsPositionRecord before = parser.WorkingPosition();
            parser.ProcessBytes(e.bytes.data(), e.bytes.size());
            const auto row = expected.rows.find(e.ms);
            if (row == expected.rows.end())
                continue; // a cycle gpsd did not report (its first, mostly)
            SCOPED_TRACE(row->second.at("time"));
            CheckEpoch(e, row->second, before, parser.WorkingPosition(), expected.speedTolerance, counts);
            ++compared;
        }
        EXPECT_GE(compared + 2, static_cast<int>(expected.rows.size()));
        EXPECT_EQ(counts.positions > 0, log.positions);
        EXPECT_EQ(counts.dilutions > 0, log.dilutions);
        EXPECT_EQ(counts.precisions > 0, log.precisions);
        EXPECT_EQ(counts.motions > 0, log.motions);
        EXPECT_EQ(counts.dates > 0, log.dates);
        EXPECT_EQ(counts.ignoredTalker > 0, log.ignoredTalker);
    }
}

} // namespace

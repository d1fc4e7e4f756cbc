// The simulated devices' scripts split into the readings the devices frame, and the faults applied to
// a reading.
#include <gtest/gtest.h>

#include "tools/simdevice/device_readings.h"

#include <fstream>
#include <sstream>

namespace {

using simdevice::DeviceKind;

// VELTRA_SOURCE_ROOT must be a string literal, as it is joined to the path by literal
// concatenation. Binary mode keeps the line ends, which the splitting depends on.
std::string Script(const std::string& kind) {
    std::ifstream in(VELTRA_SOURCE_ROOT "/tools/simdevice/scripts/" + kind + ".txt", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(SimDeviceReadings, scripts_split_into_whole_readings) {
    // The expected counts belong to the script files, so adding or removing a reading there means
    // changing the row here.
    struct Row {
        const char* kind;
        DeviceKind device;
        std::size_t readings;
        const char* start;
    };
    for (const Row& r : {Row{"rd8000", DeviceKind::Rd8000, 9, "$RD8K,"}, Row{"vlocpro", DeviceKind::VLocPro, 7, "LOG"},
                         Row{"marker", DeviceKind::Marker, 4, "HL,"}, Row{"trupulse", DeviceKind::TruPulse, 5, "$"}}) {
        const std::string script = Script(r.kind);
        const std::vector<std::string> readings = simdevice::SplitReadings(r.device, script);
        ASSERT_EQ(readings.size(), r.readings) << r.kind;
        std::string joined;
        for (const std::string& reading : readings) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            EXPECT_EQ(reading.rfind(r.start, 0), 0u) << r.kind << ": " << reading;
            EXPECT_EQ(reading.back(), '\n') << r.kind << ": " << reading;
            joined += reading;
        }
        // Joining the pieces must give back the script, so no byte is lost, repeated or moved.
        EXPECT_EQ(joined, script) << r.kind;
    }
    // A marker block takes the lines its header announces, blank ones too.
    const auto blocks = simdevice::SplitReadings(DeviceKind::Marker, "HL,1,2,2,A\r\nx\r\n\r\nHL,1,2,0,B\r\nnoise\n");
    // The 2 in the first header's fourth field takes in x and the blank line; the 0 in the second
    // takes none, which leaves the noise on its own.
    EXPECT_EQ(blocks, (std::vector<std::string>{"HL,1,2,2,A\r\nx\r\n\r\n", "HL,1,2,0,B\r\n", "noise\n"}));
}

TEST(SimDeviceReadings, faults_change_only_what_they_name) {
    const std::string good = simdevice::WithChecksum("RD8K,1,2") + "\r\n";
    // The two commas cancel in the XOR; RD8K gives 65 and the digits 1 and 2 give 03, together 66
    // in hexadecimal.
    EXPECT_EQ(good, "$RD8K,1,2*66\r\n");
    EXPECT_EQ(simdevice::WithBadChecksum(good), "$RD8K,1,2*3C\r\n");
    EXPECT_EQ(simdevice::WithBadChecksum("LOG1,LOC\r\n"), "LOG1,LOC\r\n");
    // The RD8000 reading keeps its CR, while the rangefinder's loses it with the LF; the marker
    // block loses its inner LF too.
    EXPECT_EQ(simdevice::WithoutEndBytes(DeviceKind::Rd8000, good), "$RD8K,1,2*66\r");
    EXPECT_EQ(simdevice::WithoutEndBytes(DeviceKind::TruPulse, "$A*41\r\n"), "$A*41");
    EXPECT_EQ(simdevice::WithoutEndBytes(DeviceKind::Marker, "HL,1\r\nx\r\n"), "HL,1\rx\r");
}

} // namespace

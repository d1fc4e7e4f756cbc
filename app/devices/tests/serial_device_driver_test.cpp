// The drivers on a real pseudo-terminal with their reader threads: the frame's rules with a small line
// protocol whose reader tells the test how far it has read, then every device's cases of
// data/device_cases.txt, and the simulated devices with their faults and a pulled cable.
#include <gtest/gtest.h>

#include "app/devices/locator_rd8000.h"
#include "app/devices/locator_vlocpro.h"
#include "app/devices/marker_locator.h"
#include "app/devices/tru_pulse.h"
#include "device_cases.h"
#include "device_line.h"
#include "tools/simdevice/sim_device.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

using device_cases::Expected;
using device_line::Line;
using device_line::NextRecord;
using device_line::WaitFor;

namespace {

// Lines ended by LF; every byte it is fed is counted, so a test knows when the reader got past a frame.
struct LineRecord {
    char text[32] = {};
};

class LineProtocol {
public:
    using Record = LineRecord;
    explicit LineProtocol(const DeviceTexts&) {}
    bool Feed(std::uint8_t byte) {
        fed.fetch_add(1);
        if (byte == '\n')
            return true;
        if (line_.size() == 31)
            line_.clear();
        line_.push_back(static_cast<char>(byte));
        return false;
    }
    bool Parse(Record& record) {
        record = LineRecord{};
        std::memcpy(record.text, line_.data(), line_.size());
        line_.clear();
        return true;
    }
    static inline std::atomic<int> fed{0};

private:
    std::string line_;
};

using LineDriver = SerialDeviceDriver<LineProtocol>;

TEST(SerialDeviceDriver, a_missing_port_or_a_bad_baud_index_opens_nothing) {
    LineDriver driver;
    EXPECT_FALSE(driver.Open(L"COM8:", 0)); // no such link in the device root
    EXPECT_FALSE(driver.IsOpen());
    driver.Close();
    Line line("COM8");
    for (int index : {-1, 6})
        EXPECT_FALSE(driver.Open(L"COM8:", index)) << index;
    EXPECT_FALSE(driver.IsOpen());
    ASSERT_TRUE(driver.Open(L"COM8:", 5));
    EXPECT_TRUE(driver.IsReading());
    EXPECT_TRUE(WaitFor([&] { return line.BaudRate() == 115200; }));
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
}

TEST(SerialDeviceDriver, a_poll_gets_the_latest_frame_once) {
    Line line("COM8");
    LineDriver driver;
    ASSERT_TRUE(driver.Open(L"COM8:", 0));
    LineRecord record;
    std::strcpy(record.text, "untouched");
    EXPECT_FALSE(driver.GetLatestData(record));
    EXPECT_STREQ(record.text, "untouched");

    // Two frames and one byte more: once the reader has taken that byte, both frames were published.
    LineProtocol::fed = 0;
    ASSERT_TRUE(line.Write("first\nsecond\nx"));
    ASSERT_TRUE(WaitFor([] { return LineProtocol::fed.load() == 14; }));
    ASSERT_TRUE(driver.GetLatestData(record));
    EXPECT_STREQ(record.text, "second");
    std::strcpy(record.text, "untouched");
    EXPECT_FALSE(driver.GetLatestData(record));
    EXPECT_STREQ(record.text, "untouched");

    // Close while nothing arrives: the reader sees the stop at its next time-out.
    driver.Close();
    EXPECT_FALSE(driver.IsOpen());
    // A driver opened again reads again, from a new frame.
    ASSERT_TRUE(driver.Open(L"COM8:", 1));
    ASSERT_TRUE(line.Write("third\n"));
    ASSERT_TRUE(NextRecord(driver, record));
    EXPECT_STREQ(record.text, "third");
    driver.Close();
}

TEST(SerialDeviceDriver, a_pulled_cable_ends_the_reader_until_it_is_opened_again) {
    LineDriver driver;
    LineRecord record;
    {
        Line line("COM8");
        ASSERT_TRUE(driver.Open(L"COM8:", 0));
        ASSERT_TRUE(line.Write("before\n"));
        ASSERT_TRUE(NextRecord(driver, record));
        line.Pull();
        ASSERT_TRUE(WaitFor([&] { return !driver.IsReading(); }));
        EXPECT_TRUE(driver.IsOpen());
        EXPECT_FALSE(driver.GetLatestData(record));
    }
    driver.Close();
    Line again("COM8");
    ASSERT_TRUE(driver.Open(L"COM8:", 0));
    ASSERT_TRUE(again.Write("after\n"));
    ASSERT_TRUE(NextRecord(driver, record));
    EXPECT_STREQ(record.text, "after");
    driver.Close();
}

// Each case is written on its own and its record awaited; a case whose first frames must be dropped ends
// with a good one, which must be the first record to arrive.
template <class Driver>
void ExpectLocatorCases(const std::string& kind, const std::vector<std::pair<std::string, Expected>>& cases) {
    Line line("COM5");
    Driver driver;
    ASSERT_TRUE(driver.Open(L"COM5:", 0));
    for (const auto& [name, expected] : cases) {
        const std::string bytes = device_cases::Bytes(kind, name);
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(line.Write(bytes));
        LocatorData record;
        ASSERT_TRUE(NextRecord(driver, record)) << name;
        EXPECT_EQ(device_cases::Of(record), expected) << name;
    }
    driver.Close();
}

TEST(CLocatorRD8000, sentences_give_the_entries_of_their_layout) {
    const auto status = [](const wchar_t* position) {
        return std::vector<std::pair<std::wstring, std::wstring>>{
            {L"File Index", L""},    {L"Mode", L""},           {L"Frequency", L""},     {L"Log ID", L""},
            {L"Protocol", L"0"},     {L"Azimuth", L"0°"},      {L"Position", position}, {L"Antenna", L"Peak"},
            {L"Accessory", L"None"}, {L"Depth Type", L"Line"}, {L"Battery", L"High"},   {L"Volume", L"Off"}};
    };
    ExpectLocatorCases<CLocatorRD8000>(
        "rd8000", {{"layout11_status_zero",
                    {L"RD8K",
                     {{L"File Index", L"12"},
                      {L"Mode", L"Active"},
                      {L"Frequency", L"33000 Hz"},
                      {L"Log ID", L"7"},
                      {L"Protocol", L"0"},
                      {L"Azimuth", L"0°"},
                      {L"Position", L"0"},
                      {L"Antenna", L"Peak"},
                      {L"Accessory", L"None"},
                      {L"Depth Type", L"Line"},
                      {L"Battery", L"High"},
                      {L"Volume", L"Off"},
                      {L"Depth", L"1.25 m"},
                      {L"FF Signal", L"62.5 dBuV"},
                      {L"Current", L"0.125 Amps"},
                      {L"Phase", L"45°"},
                      {L"Signal", L"78"},
                      {L"Gain", L"30 dB"}}}},
                   {"layout11_status_fields",
                    {L"RD8K",
                     {{L"File Index", L"13"},
                      {L"Mode", L"Passive Avoidance"},
                      {L"Frequency", L"8192 Hz"},
                      {L"Log ID", L"9"},
                      {L"Protocol", L"3"},
                      {L"Azimuth", L"300°"},
                      {L"Position", L"4 Left"},
                      {L"Antenna", L"A-Frame"},
                      {L"Accessory", L"Standard Stethoscope"},
                      {L"Depth Type", L"Sonde"},
                      {L"Battery", L"Low"},
                      {L"Volume", L"Medium"},
                      {L"Depth", L"2.5 m"},
                      {L"FF Signal", L""},
                      {L"Current", L"1.5 Amps"},
                      {L"Phase", L""},
                      {L"Signal", L"40"},
                      {L"Gain", L"12 dB"},
                      {L"", L"extra"},
                      {L"", L"more"}}}},
                   // A status word beyond 7FFFFFFF reads as 7FFFFFFF; codes outside the tables give empty values.
                   {"layout11_status_clamped",
                    {L"RD8K",
                     {{L"File Index", L"1"},
                      {L"Mode", L""},
                      {L"Frequency", L"1 Hz"},
                      {L"Log ID", L"2"},
                      {L"Protocol", L"3"},
                      {L"Azimuth", L"511°"},
                      {L"Position", L"15"},
                      {L"Antenna", L""},
                      {L"Accessory", L""},
                      {L"Depth Type", L"Sonde"},
                      {L"Battery", L""},
                      {L"Volume", L"Maximum"}}}},
                   {"position_9", {L"RD8K", status(L"3 Right")}},
                   {"position_6", {L"RD8K", status(L"0")}},
                   {"position_13", {L"RD8K", status(L"13")}},
                   {"layout22",
                    {L"RD8K",
                     {{L"File Index", L"17"},
                      {L"Mode", L"8K Fault Find"},
                      {L"Frequency", L"512 Hz"},
                      {L"Gain", L"40 dB"},
                      {L"Signal", L"88"},
                      {L"Depth Type", L"Sonde"},
                      {L"Antenna", L"Vertical Null"},
                      {L"Depth", L"1.2 m"},
                      {L"Current", L""},
                      {L"LogCurrent", L"0.5 A"},
                      {L"FF Signal", L"70"},
                      {L"", L"extra"}}}},
                   {"layout22_avoidance",
                    {L"RD8K",
                     {{L"File Index", L"18"},
                      {L"Mode", L"Passive Avoidance"},
                      {L"Frequency", L"33k Hz"},
                      {L"Gain", L""},
                      {L"Signal", L""},
                      {L"Depth Type", L"Line"},
                      {L"Antenna", L"X"}}}},
                   {"other_layout", {L"RD8K", {{L"", L""}, {L"", L""}}}},
                   // A wrong checksum, a sentence without "*" and "$RD8KX": dropped, and the reader goes on.
                   {"bad_checksum_then_good", {L"RD8K", {{L"File Index", L"20"}}}}});
}

TEST(CLocatorVLocPro, lines_give_the_entries_of_their_mode) {
    const std::wstring lfff = L"Low Frequency Fault Find";
    ExpectLocatorCases<CLocatorVLocPro>(
        "vlocpro",
        {{"loc",
          {L"Standard Locator",
           {{L"Mode", L"Standard Locator"},
            {L"File Index", L"12"},
            {L"Frequency", L"33 Hz"},
            {L"Depth", L"1200 mm"},
            {L"Current", L"450 mA"},
            {L"Direction", L"0"},
            {L"3/6 Phase", L"reverse"}}}},
         {"lfff_spaces",
          {lfff,
           {{L"Mode", lfff},
            {L"File Index", L"3"},
            {L"Frequency", L"8192 Hz"},
            {L"Depth", L"1500 mm"},
            {L"Current", L"20 mA"},
            {L"3HzCurrent", L"5 mA"},
            {L"3/6 Phase", L"forwards"},
            {L"", L"xy"}}}},
         {"pcm",
          {L"Pipeline Current Map",
           {{L"Mode", L"Pipeline Current Map"},
            {L"File Index", L"4"},
            {L"Depth", L"900 mm"},
            {L"3HzCurrent", L"12 mA"},
            {L"", L"7"}}}},
         {"cps",
          {L"CPS", {{L"Mode", L"CPS"}, {L"File Index", L"5"}, {L"Depth", L"950 mm"}, {L"CPSCurrent", L"13 mA"}}}},
         {"acvg",
          {L"ACVG",
           {{L"Mode", L"ACVG"}, {L"File Index", L"6"}, {L"FF Signal", L"71 dBuV"}, {L"3/6 Phase", L"forwards"}}}},
         {"cips",
          {L"CIPS",
           {{L"Mode", L"CIPS"}, {L"File Index", L"7"}, {L"TBD", L"1 dBuV"}, {L"TBD", L""}, {L"TBD", L"3 dBuV"}}}},
         {"unknown_mode", {L"WIDGET", {{L"Mode", L"WIDGET"}}}},
         {"empty_mode", {L"", {}}}});
}

TEST(MarkerLocator, blocks_give_their_labelled_lines) {
    ExpectLocatorCases<MarkerLocator>(
        "marker", {{"gas", {L"Gas", {{L"Depth", L"1.25 m"}, {L"Frequency", L"83.0 kHz"}}}},
                   {"colon_in_value", {L"Telecom", {{L"Time", L"12"}}}},
                   // Continuations join the entry before them, all their pieces kept; an empty value reads "N/A".
                   {"continuation", {L"Water", {{L"Note", L"first second part"}, {L"Empty", L"N/A tail"}}}},
                   {"empty_line", {L"Power", {{L"Depth", L"2"}, {L"Kind", L"cable"}}}},
                   {"count_50", {L"", {}}},
                   {"no_name", {L"", {}}}});
}

TEST(TruPulse, shots_give_their_distance_and_azimuth) {
    struct Case {
        const char* name;
        int mode;
        TruPulseData::Pair pairs[4];
        bool hasDistance;
        double metres;
        bool hasAzimuth;
        double degrees;
    };
    const Case cases[] = {
        {"hv_feet", 1, {{10, 1}, {45.2, 6}, {-2.5, 6}, {10, 1}}, true, 10 * 0.3048, true, 45.2},
        {"hv_yards", 1, {{10, 2}, {45.2, 7}, {}, {}}, true, 10 * 3 * 0.3048, false, 0},
        {"hv_metres", 1, {{10, 3}, {123.5, 6}, {}, {}}, true, 10, true, 123.5},
        {"odd_mode", 0, {{10, 3}, {1, 6}, {}, {}}, false, 0, false, 0},
        // An empty value keeps the numbering; an unknown unit letter is 0; a fifth pair is not read.
        {"empty_value", 3, {{0, 3}, {2.5, 2}, {1, 0}, {4, 4}}, false, 0, false, 0},
        // The damaged shot is not published: the good one after it is the next record.
        {"bad_checksum_then_good", 1, {{7, 3}, {8, 6}, {}, {}}, true, 7, true, 8},
    };
    Line line("COM6");
    TruPulse driver;
    ASSERT_TRUE(driver.Open(L"COM6:", 0));
    for (const Case& c : cases) {
        ASSERT_TRUE(line.Write(device_cases::Bytes("trupulse", c.name))) << c.name;
        TruPulseData shot;
        ASSERT_TRUE(NextRecord(driver, shot)) << c.name;
        EXPECT_EQ(shot.mode, c.mode) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(shot.pairs[i].value, c.pairs[i].value) << c.name << " pair " << i;
            EXPECT_EQ(shot.pairs[i].unit, c.pairs[i].unit) << c.name << " pair " << i;
        }
        double metres = -1, degrees = -1;
        EXPECT_EQ(GetRangefinderHorizontalDistance(shot, metres), c.hasDistance) << c.name;
        EXPECT_EQ(GetRangefinderAzimuth(shot, degrees), c.hasAzimuth) << c.name;
        EXPECT_DOUBLE_EQ(metres, c.hasDistance ? c.metres : -1) << c.name;
        EXPECT_DOUBLE_EQ(degrees, c.hasAzimuth ? c.degrees : -1) << c.name;
    }
    driver.Close();
}

// The simulated devices, with the port link the program opens.
class SimulatedDevice : public ::testing::Test {
protected:
    bool Start(simdevice::DeviceKind kind, int baud) {
        simdevice::DeviceConfig config;
        config.kind = kind;
        config.baudRate = baud;
        config.rate = 0; // only what the test sends
        config.link = device_line::PortLink("COM7");
        device_ = std::make_unique<simdevice::SimDevice>(config);
        std::string error;
        return device_->Start(error);
    }
    std::unique_ptr<simdevice::SimDevice> device_;
};

TEST_F(SimulatedDevice, damaged_and_noisy_readings_cost_only_themselves) {
    using simdevice::DeviceKind;
    ASSERT_TRUE(Start(DeviceKind::Rd8000, 19200));
    CLocatorRD8000 driver;
    ASSERT_TRUE(driver.Open(L"COM7:", 2));
    LocatorData record;
    const auto fileIndex = [&record] { return locator_record::Text(record.entries[0].value); };
    // Every second reading with a wrong checksum, every reading after a burst of line noise: each
    // damaged one is followed by a good one, which must be the next record.
    device_->SetFaults({2, 1, false});
    device_->Send(simdevice::GeneratedReading(DeviceKind::Rd8000, 1));
    ASSERT_TRUE(NextRecord(driver, record));
    EXPECT_EQ(fileIndex(), L"1");
    for (unsigned i = 2; i <= 6; i += 2) {
        device_->Send(simdevice::GeneratedReading(DeviceKind::Rd8000, i)); // damaged
        device_->Send(simdevice::GeneratedReading(DeviceKind::Rd8000, i + 1));
        ASSERT_TRUE(NextRecord(driver, record)) << i;
        EXPECT_EQ(fileIndex(), std::to_wstring(i + 1)) << i;
    }
    // More than a buffer of readings without their end bytes wraps the frame buffer; the reader keeps
    // matching, and the first whole reading afterwards is read. The LF sent before it closes the frame in
    // progress, which is published only when it happens to hold just the last reading of the stream.
    device_->SetFaults({0, 0, true});
    for (unsigned i = 0; i < 400; ++i)
        device_->Send(simdevice::GeneratedReading(DeviceKind::Rd8000, 100));
    device_->SetFaults({});
    device_->Send("\r\n");
    device_->Send(simdevice::GeneratedReading(DeviceKind::Rd8000, 7));
    std::vector<std::wstring> seen;
    ASSERT_TRUE(WaitFor([&] {
        if (driver.GetLatestData(record))
            seen.push_back(fileIndex());
        return !seen.empty() && seen.back() == L"7";
    }));
    EXPECT_LE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), seen.size() == 1 ? L"7" : L"100");
    driver.Close();
}

TEST_F(SimulatedDevice, a_pulled_cable_is_read_again_after_the_device_is_reconnected) {
    using simdevice::DeviceKind;
    ASSERT_TRUE(Start(DeviceKind::TruPulse, 4800));
    TruPulse driver;
    ASSERT_TRUE(driver.Open(L"COM7:", 0));
    TruPulseData shot;
    device_->Send(simdevice::GeneratedReading(DeviceKind::TruPulse, 3));
    ASSERT_TRUE(NextRecord(driver, shot));
    EXPECT_DOUBLE_EQ(shot.pairs[0].value, 10.3);
    device_->PullCable();
    ASSERT_TRUE(WaitFor([&] { return !driver.IsReading(); }));
    std::string error;
    ASSERT_TRUE(device_->PlugIn(error)) << error;
    driver.Close();
    ASSERT_TRUE(driver.Open(L"COM7:", 0));
    device_->Send(simdevice::GeneratedReading(DeviceKind::TruPulse, 5));
    ASSERT_TRUE(NextRecord(driver, shot));
    EXPECT_DOUBLE_EQ(shot.pairs[0].value, 10.5);
    driver.Close();
}

} // namespace

// The SiRF protocol against a real SiRFstar V log and gpsd's decoding of it, and the SiRF driver
// over a pseudo-terminal against a scripted SiRF receiver that starts in binary at 19200 baud.
#include "app/receiver/sirf_gps_com.h"
#include "app/receiver/sirf_protocol.h"

#include "platform/files/file_modes.h"
#include "platform/time/device_clock.h"

#include "test_link.h"

#include "tools/simreceiver/sim_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Binary mode keeps every byte as it is in the file. A file that cannot be opened gives an empty
// string and no error, so callers notice a missing log only through their own counts or emptiness
// checks.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LogBytes() {
    return ReadFile(std::string(VELTRA_TEST_DATA) + "/sirf/sirfstarv.log");
}

// Every binary frame of a byte stream, as the driver's framer delivers them.
std::vector<std::string> Frames(const std::string& bytes) {
    // One framer serves the whole stream, because it has to remember a partly received frame from
    // byte to byte. Feed answers Binary on the byte that completes a frame, and the bytes are
    // copied out at once, before the next Feed. Sentences and damaged data yield nothing here.
    sirf::Framer framer;
    std::vector<std::string> frames;
    for (char c : bytes) {
        bool activity = false;
        if (framer.Feed(static_cast<uint8_t>(c), activity) == sirf::Framer::Result::Binary)
            frames.emplace_back(framer.Bytes());
    }
    return frames;
}

// One fix as gpsd reported it. The speed is in metres per second, unlike the record's. The two
// heights are parsed to keep the columns in step but are not compared by the tests.
struct Tpv {
    std::string time;
    double lat, lon, hae, msl, speed, track;
};

std::vector<Tpv> GpsdFixes() {
    std::vector<Tpv> fixes;
    std::istringstream in(ReadFile(std::string(VELTRA_TEST_DATA) + "/sirf/sirfstarv.tpv"));
    for (std::string line; std::getline(in, line);) {
        Tpv t;
        char time[32];
        // The width 31 leaves room for the closing zero in the 32-byte buffer. A line counts only
        // if all seven fields were converted, so an incomplete line is skipped and never leaves a
        // half-filled Tpv in the list.
        if (std::sscanf(line.c_str(), "%31[^,],%lf,%lf,%lf,%lf,%lf,%lf", time, &t.lat, &t.lon, &t.hae, &t.msl, &t.speed,
                        &t.track) == 7) {
            t.time = time;
            fixes.push_back(t);
        }
    }
    return fixes;
}

TEST(SirfProtocol, real_log_frames_by_message) {
    std::map<int, int> counts;
    // The message number is the first payload byte, which follows two start bytes and two length
    // bytes, hence index 4. The cast matters: where char is signed, a number above 127 would
    // otherwise become a negative key.
    for (const std::string& f : Frames(LogBytes()))
        ++counts[static_cast<uint8_t>(f[4])];
    EXPECT_EQ(counts[41], 59);
    EXPECT_EQ(counts[4], 19);
    EXPECT_EQ(counts[2], 59);
    EXPECT_EQ(counts[67], 179);
}

// gpsd takes a fix from the geodetic message until the receiver's other navigation messages take
// over (its heights then come from those); every fix of gpsd's that carries a geodetic message's
// time and position must carry its speed and track too.
TEST(SirfProtocol, geodetic_messages_decode_to_the_fixes_gpsd_reports) {
    const std::vector<Tpv> fixes = GpsdFixes();
    ASSERT_FALSE(fixes.empty());
    int geodetic = 0, matched = 0;
    for (const std::string& f : Frames(LogBytes())) {
        // Cuts off the four bytes before the payload and the four after it, the checksum and the
        // two end bytes. An 11-byte frame, for example, leaves a payload of 3 bytes.
        const std::string_view payload(f.data() + 4, f.size() - 8);
        if (static_cast<uint8_t>(payload[0]) != sirf::kGeodetic)
            continue;
        ++geodetic;
        GpsPositionRecord r;
        sirf::UsedList used;
        // With 0 as the antenna height nothing is taken off the receiver's heights. The test
        // further down passes 1.5 to see the subtraction.
        ASSERT_TRUE(sirf::DecodeGeodetic(payload, 0, r, used));
        char time[64];
        // Builds the time in the same text form as the gpsd file, with utc[6] as milliseconds, so
        // that the two can be compared as strings.
        std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", r.utc[0], r.utc[1], r.utc[2], r.utc[3],
                      r.utc[4], r.utc[5], r.utc[6]);
        for (const Tpv& t : fixes)
            if (t.time == time && std::fabs(t.lat - r.latitude) < 1e-9 && std::fabs(t.lon - r.longitude) < 1e-9) {
                // Counted at most once for each geodetic message because of the break, so
                // `matched` can never exceed `geodetic` even if gpsd repeated a fix.
                ++matched;
                EXPECT_NEAR(r.speed, t.speed * 3.6, 1e-6) << time; // gpsd gives m/s, the record km/h
                EXPECT_NEAR(r.course, t.track, 1e-6) << time;
                break;
            }
    }
    // All 59 geodetic messages must decode, the same number the frame count above finds for
    // message 41. For the other 7 of them gpsd reported no fix with the same time and position. An
    // exact count keeps the comparison from passing with few or no matches.
    EXPECT_EQ(geodetic, 59);
    EXPECT_EQ(matched, 52);
}

TEST(SirfProtocol, geodetic_fields_and_tracker_table) {
    // The first geodetic and tracker messages of the log, field by field.
    const auto frames = Frames(LogBytes());
    GpsPositionRecord r;
    sirf::UsedList used;
    GpsSatelliteTable table;
    int channels = -1;
    for (const std::string& f : frames) {
        const std::string_view p(f.data() + 4, f.size() - 8);
        // An empty used list means that no usable geodetic message has been seen yet, so decoding
        // repeats until one fills it. Only then is a tracker message taken, because DecodeTracker
        // needs that list to mark satellites as used, and `channels` turning non-negative stops it
        // after the first.
        if (static_cast<uint8_t>(p[0]) == sirf::kGeodetic && used.count == 0)
            sirf::DecodeGeodetic(p, 1.5, r, used);
        else if (static_cast<uint8_t>(p[0]) == sirf::kTrackerData && used.count > 0 && channels < 0)
            channels = sirf::DecodeTracker(p, used, table);
    }
    EXPECT_EQ(r.gpsWeek, 2050);
    EXPECT_DOUBLE_EQ(r.latitude, 44.0687629);
    // The decoder was given an antenna height of 1.5, so 1121.11 in the message becomes 1119.61 in
    // the record.
    EXPECT_NEAR(r.ellipsoidHeight, 1121.11 - 1.5, 1e-9) << "the antenna height comes off";
    EXPECT_EQ(r.satellitesUsed, 6);
    EXPECT_EQ(used.count, 5) << "the bits of the used list, as the receiver set them";
    EXPECT_GT(r.hdop, 0);
    // The vertical dilution is derived from the horizontal one by the ratio of the two error
    // estimates, then both are combined as a root of squares. With hdop 1, vrms 3 and hrms 2 the
    // vertical part is 1.5 and pdop about 1.80.
    EXPECT_NEAR(r.pdop, std::sqrt(r.hdop * r.hdop + std::pow(r.hdop * r.vrms / r.hrms, 2)), 1e-5);
    ASSERT_GT(channels, 0);
    int usedInTable = 0;
    for (int i = 0; i < channels; ++i) {
        const GpsSatelliteRecord& s = table.records[static_cast<std::size_t>(i)];
        EXPECT_LE(s.elevation, 90);
        EXPECT_LT(s.azimuth, 384);
        usedInTable += s.used;
    }
    EXPECT_GT(usedInTable, 0);

    // A message announcing more channels than it carries counts only the blocks it holds.
    std::string cut(8 + 2 * 15, '\0');
    // The buffer is 38 bytes long: 8 bytes ahead of the channels and two blocks of 15. Byte 7
    // announces 200 channels, yet only (38 - 8) / 15 = 2 fit, and that is what must be returned.
    // Byte 8 opens the first block and holds its satellite number.
    cut[0] = static_cast<char>(sirf::kTrackerData);
    cut[7] = static_cast<char>(200);
    cut[8] = 7;
    EXPECT_EQ(sirf::DecodeTracker(cut, used, table), 2);
    EXPECT_EQ(table.records[0].prn, 7);
}

TEST(SirfProtocol, frames_and_the_switch_sentence) {
    EXPECT_EQ(sirf::SwitchToBinarySentence(57600), "$PSRF100,0,57600,8,1,0*37\r\n");
    const std::string frame = sirf::Frame(sirf::DgpsControl(true));
    // Start bytes, length 3, payload 8A 00 1E, checksum, end bytes. The checksum is the sum of the
    // payload: 8A + 00 + 1E = A8. The explicit length 11 is needed because the zero bytes would
    // otherwise end the literal early.
    EXPECT_EQ(frame, std::string("\xA0\xA2\x00\x03\x8A\x00\x1E\x00\xA8\xB0\xB3", 11));
    // These functions return bare payloads; the start bytes, length, checksum and end bytes are
    // added by Frame, so they are not part of the 25 and 28.
    EXPECT_EQ(sirf::InitializeDataSource().size(), 25u);
    EXPECT_EQ(sirf::NavigationInitialisation().size(), 28u);

    // A damaged frame is dropped, sentences and frames interleave, a "$" restarts a sentence.
    std::string damaged = sirf::Frame(sirf::StaticNavigation(true));
    // Flips a single bit behind the four leading bytes. Start bytes and length stay right, so the
    // frame can only be rejected because payload and checksum no longer agree.
    damaged[6] ^= 1;
    const std::string stream =
        "$GPGGA,1" + damaged + "$PZEBR,ACK*00\r\n" + sirf::Frame(sirf::PollEphemeris()) + "$GPXYZ,1*00\r\n";
    sirf::Framer framer;
    std::vector<std::pair<sirf::Framer::Result, std::string>> got;
    for (char c : stream) {
        bool activity = false;
        const auto kind = framer.Feed(static_cast<uint8_t>(c), activity);
        if (kind != sirf::Framer::Result::None)
            got.emplace_back(kind, std::string(framer.Bytes()));
    }
    // Four things go unreported: the sentence broken off by the frame, the damaged frame itself,
    // and the $GPXYZ sentence give no result, while the $PZEBR sentence and the poll do. The *00
    // is not the true checksum of $PZEBR,ACK, which is 3A, so the framer hands sentences on
    // without checking theirs.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].second, "$PZEBR,ACK*00\r\n");
    EXPECT_EQ(got[1].first, sirf::Framer::Result::Binary);
    EXPECT_EQ(got[1].second, sirf::Frame(sirf::PollEphemeris()));
}

// A SiRF receiver on the pty master: speaks only at its own line speed, binary or NMEA; answers
// every binary message with an acknowledgement, switches protocol as told, and in binary mode
// streams the frames of the real log.
class SirfReceiver {
public:
    // The port is held by reference and must outlive this object. The thread starts in the
    // constructor body, when all members are ready for it. `stream` must not be empty when binary
    // mode is used, since Loop divides by its size.
    SirfReceiver(test_link::PtyPort& pty, speed_t speed, bool binary, std::vector<std::string> stream)
        : pty_(pty), speed_(speed), binary_(binary), stream_(std::move(stream)) {
        thread_ = std::thread([this] { Loop(); });
    }
    // The thread uses the members and the port, so it has to be joined before either goes away.
    // Loop looks at the flag once per round, after a short wait for input at most.
    ~SirfReceiver() {
        stop_ = true;
        thread_.join();
    }
    // Returns a copy made under the lock, because the thread may append to the list at any moment.
    std::vector<std::string> Heard() {
        std::lock_guard lock(m_);
        return heard_;
    }
    speed_t Speed() {
        std::lock_guard lock(m_);
        return speed_;
    }

private:
    // Knows only the speeds the driver switches this receiver to in these tests. Another rate
    // gives B0, a speed the port is not run at, so the receiver would fall silent and the test
    // would fail.
    static speed_t SpeedOf(int baud) {
        switch (baud) {
        case 9600:
            return B9600;
        case 19200:
            return B19200;
        case 57600:
            return B57600;
        default:
            return B0;
        }
    }
    void Loop() {
        sirf::Framer framer;
        std::string line;
        std::size_t next = 0;
        auto lastSend = std::chrono::steady_clock::now();
        while (!stop_) {
            // The wait for input is done before the lock is taken, so Heard() and Speed() are not
            // held up by an idle line.
            const std::string in = pty_.Receive(10);
            std::lock_guard lock(m_);
            // Compares the speed the driver set on the port with the receiver's own. On a mismatch
            // the input is thrown away below and nothing is sent, as a pty would otherwise pass
            // the bytes unharmed at any speed and the driver's search would succeed too early.
            const bool heard = pty_.Speed() == speed_;
            for (char c : in) {
                if (!heard)
                    continue;
                bool activity = false;
                if (framer.Feed(static_cast<uint8_t>(c), activity) == sirf::Framer::Result::Binary) {
                    const std::string_view p = framer.Payload();
                    const int id = static_cast<uint8_t>(p[0]);
                    // The log entry for message 129 also carries the line speed, which sits in
                    // payload bytes 22 and 23 with the high byte first: 4B 00 is 0x4B00 = 19200,
                    // logged as "MID 129 19200".
                    heard_.push_back("MID " + std::to_string(id) +
                                     (id == 129 ? " " + std::to_string(static_cast<uint8_t>(p[22]) << 8 |
                                                                       static_cast<uint8_t>(p[23]))
                                                : ""));
                    if (id == 147)
                        continue; // the ephemeris poll is not acknowledged
                    // The acknowledgement is message 11 followed by the number it confirms. It
                    // goes out before speed_ changes further down, so a driver still at the old
                    // rate can receive it.
                    pty_.Send(sirf::Frame(std::string("\x0B", 1) + static_cast<char>(id)));
                    // Message 152 asks for the navigation parameters, answered by message 19 after
                    // the acknowledgement. Bytes 20 and 21 hold 150 with the high byte first, in
                    // tenths of a degree, which the driver reports as a mask of 15. The reply is
                    // fixed and does not follow settings sent earlier.
                    if (id == 152) {
                        std::string params(65, '\0');
                        params[0] = 19;
                        params[20] = 0;
                        params[21] = static_cast<char>(150);
                        params[27] = 1;
                        pty_.Send(sirf::Frame(params));
                    }
                    if (id == 129) {
                        // From here on the receiver talks NMEA at the speed named in the message.
                        // The driver must change its port to the same speed, or the next round
                        // finds a mismatch and both sides hear nothing.
                        binary_ = false;
                        speed_ = SpeedOf(static_cast<uint8_t>(p[22]) << 8 | static_cast<uint8_t>(p[23]));
                    }
                    continue;
                }
                if (!binary_) {
                    line += c;
                    // Text is collected only in NMEA mode and counts as a sentence once the line
                    // ends in CR LF. It is stored without those two characters, so the tests
                    // compare plain sentences.
                    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) {
                        heard_.push_back(line.substr(0, line.size() - 2));
                        int baud = 0;
                        // Takes the rate from the third field: "$PSRF100,0,57600,8,1,0*37" gives
                        // 57600. Other sentences do not match and are only logged.
                        if (std::sscanf(line.c_str(), "$PSRF100,0,%d,", &baud) == 1) {
                            binary_ = true;
                            speed_ = SpeedOf(baud);
                        }
                        line.clear();
                    }
                }
            }
            // Keeps the stream to one message per 20 ms at most, so the driver sees a flow and not
            // a flood, and sends nothing while the speeds differ.
            if (!heard || std::chrono::steady_clock::now() - lastSend < std::chrono::milliseconds(20))
                continue;
            lastSend = std::chrono::steady_clock::now();
            if (binary_) {
                // Starts over at the first frame when the log is used up, so the stream lasts as
                // long as a test needs.
                pty_.Send(stream_[next++ % stream_.size()]);
            } else {
                // The same sentence each time, which is enough to show that a receiver speaks at
                // this rate. Its latitude, 44 degrees and 4.1257 minutes, is about 44.06876, the
                // same place as the log.
                pty_.Send("$GPGGA,021715.00,4404.1257,N,12118.8484,W,1,06,1.8,1140.7,M,-19.6,M,,*40\r\n");
            }
        }
    }

    test_link::PtyPort& pty_;
    // Guards speed_, binary_ and heard_, which the thread changes while a test may be asking.
    // stop_ is atomic instead, because the loop condition reads it without the lock.
    std::mutex m_;
    speed_t speed_;
    bool binary_;
    std::vector<std::string> stream_;
    std::vector<std::string> heard_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Short waits; the pause around the switch to binary stays the receiver's own, long enough for it to
// have read the switch sentence at the old rate before the port changes (a pty has no line delay).
SiRfGpsCom::Timings FastSirf() {
    // Begins with the driver's defaults, so a timing that is not named here keeps its normal
    // value.
    SiRfGpsCom::Timings t;
    t.readTimeoutMs = 50;
    t.activityWaitMs = 1500;
    t.ackWaitMs = 1000;
    t.switchPauseMs = 1000;
    t.parametersWaitMs = 1000;
    return t;
}

TEST(SiRfGpsCom, finds_a_binary_receiver_switches_it_and_streams_positions) {
    const std::string root = test_link::DeviceRootForTests();
    // The recording's file name is built from this serial number and the date set below, so both
    // must be fixed before recording starts.
    std::ofstream(root + "/Devices/NVS0") << "SN00991234\n";
    // Only the parent folder is made here; the test does not create the "GPS Raw Data" folder that
    // the recording is written to.
    std::filesystem::create_directories(root + "/My Documents");
    devclock::SystemTime noon;
    noon.year = 2016;
    noon.month = 3;
    noon.day = 5;
    noon.hour = 12;
    ASSERT_TRUE(devclock::SetSystemTime(noon));

    test_link::PtyPort pty("COM9");
    // Declared after the port and before the driver, so on leaving the test the driver goes first,
    // then this thread, and the port last.
    SirfReceiver receiver(pty, B19200, true, Frames(LogBytes()));
    SiRfGpsCom driver(FastSirf());
    ASSERT_TRUE(driver.Open(L"COM9")) << ::testing::PrintToString(receiver.Heard()) << " line speed " << pty.Speed();
    EXPECT_TRUE(driver.IsReaderRunning());
    EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B57600));
    std::vector<std::string> heard = receiver.Heard();
    // The checks below index up to 13, so a shorter list has to stop the test here.
    ASSERT_GE(heard.size(), 14u);
    EXPECT_EQ(heard[0], "MID 129 19200") << "switched to NMEA at the rate it was found at";
    EXPECT_EQ(heard[1], "$PSRF100,0,57600,8,1,0*37");
    EXPECT_EQ(heard[2], "MID 128");
    // Entries 0 to 2 are the switch and the first binary message. Ten messages 166 fill places 3
    // to 12, which puts message 143 at 13.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "MID 166"), 10);
    EXPECT_EQ(heard[13], "MID 143");

    ASSERT_TRUE(driver.WaitForEpoch());
    GpsPositionRecord position;
    ASSERT_TRUE(driver.GetPosition(position));
    // The log holds many positions and any of them may be the latest, so the tolerance is a
    // thousandth of a degree, roughly 100 metres in latitude.
    EXPECT_NEAR(position.latitude, 44.0687, 1e-3);
    EXPECT_NEAR(position.longitude, -121.314, 1e-3);

    uint8_t sbas = 0;
    int mask = 0;
    EXPECT_TRUE(driver.SetSbas(true));
    EXPECT_TRUE(driver.QuerySbas(sbas));
    EXPECT_EQ(sbas, 1);
    EXPECT_TRUE(driver.QueryElevationMask(mask));
    EXPECT_EQ(mask, 15);

    // Raw recording: a file named after the serial number and the date, every frame in it.
    ASSERT_TRUE(driver.SetRecording(true));
    std::wstring name;
    driver.GetCurrentFileName(name);
    // The last four digits of the serial number, 1234, then 16 03 05 for 5 March 2016, then the
    // two-digit number of the recording, 00.
    EXPECT_EQ(name, L"\\My Documents\\GPS Raw Data\\123416030500.grw");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(driver.GetStatusFlag23());
    ASSERT_TRUE(driver.SetRecording(false));
    EXPECT_FALSE(driver.GetStatusFlag23());
    std::string raw;
    ASSERT_TRUE(files::ReadBinaryFile(name, raw));
    // The file is put through the framer again. A cut frame or stray bytes would not come back as
    // frames, so the sum of the frame lengths would fall short of the file size.
    const std::vector<std::string> recorded = Frames(raw);
    ASSERT_FALSE(recorded.empty());
    std::size_t total = 0;
    for (const std::string& f : recorded)
        total += f.size();
    EXPECT_EQ(total, raw.size()) << "whole frames only";
    // A second recording on the same day must not overwrite the first, so its number goes from 00
    // to 01.
    EXPECT_TRUE(driver.SetRecording(true));
    driver.GetCurrentFileName(name);
    EXPECT_EQ(name, L"\\My Documents\\GPS Raw Data\\123416030501.grw");
    driver.SetRecording(false);
    EXPECT_FALSE(driver.IsRecordingStopped());

    heard = receiver.Heard();
    EXPECT_NE(std::find(heard.begin(), heard.end(), "MID 147"), heard.end()) << "ephemeris polled on the fix";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "MID 133"), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), "MID 138"), heard.end());

    EXPECT_EQ(driver.Close(), 0);
    // Message 129 must be the last thing the receiver hears, and it is sent while the line is
    // still at 57600. Only afterwards may the driver set its own port to 9600, which the next
    // check looks at.
    EXPECT_EQ(receiver.Heard().back(), "MID 129 9600");
    EXPECT_EQ(pty.Speed(), static_cast<speed_t>(B9600));
    EXPECT_FALSE(driver.IsReaderRunning());
}

TEST(SiRfGpsCom, runs_against_the_simulated_sirf_receiver) {
    simreceiver::SimConfig config;
    config.sirf = true;
    config.banner = false;
    config.baudRate = 38400; // NMEA at power-up, found by the third probe
    config.rate = 5;
    simreceiver::SimReceiver sim(config);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    test_link::LinkPort("COM6", sim.SlavePath());
    SiRfGpsCom driver(FastSirf());
    ASSERT_TRUE(driver.Open(L"COM6")) << ::testing::PrintToString(sim.ReceivedCommands()) << " sim at "
                                      << sim.BaudRate();
    EXPECT_EQ(sim.BaudRate(), 57600) << "switched to binary at 57600";
    const std::vector<std::string> heard = sim.ReceivedCommands();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "$PSRF100,0,57600,8,1,0*37") << "a receiver talking NMEA gets no message 129";
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "MID 166"), 10);

    ASSERT_TRUE(driver.WaitForEpoch());
    GpsPositionRecord position;
    ASSERT_TRUE(driver.GetPosition(position));
    // The simulator's track was left at its defaults, so a fresh TrackConfig holds the expected
    // position.
    const simreceiver::TrackConfig track;
    EXPECT_NEAR(position.latitude, track.latitude, 1e-7);
    EXPECT_NEAR(position.longitude, track.longitude, 1e-7);
    EXPECT_NEAR(position.altitude, track.altitude, 0.01);
    EXPECT_NEAR(position.ellipsoidHeight, track.altitude + track.separation, 0.01);
    EXPECT_GT(position.satellitesUsed, 0);
    GpsSatelliteTable satellites;
    ASSERT_TRUE(driver.WaitForEpoch()) << "the tracker message follows the first geodetic one";
    EXPECT_GT(driver.GetSatellites(satellites), 0);
    EXPECT_NE(satellites.records[0].prn, 0);

    // The scripted receiver above always answers with 15. Here 12 is set first and must be read
    // back.
    EXPECT_TRUE(driver.SetElevationMask(12));
    int mask = 0;
    EXPECT_TRUE(driver.QueryElevationMask(mask));
    EXPECT_EQ(mask, 12);
    EXPECT_TRUE(driver.SetSbas(true));
    uint8_t sbas = 0;
    EXPECT_TRUE(driver.QuerySbas(sbas));
    EXPECT_EQ(sbas, 1);
    EXPECT_TRUE(driver.Reset());

    driver.Close();
    EXPECT_EQ(sim.BaudRate(), 9600) << "back to NMEA at 9600";
}

TEST(SiRfGpsCom, a_silent_port_fails_open) {
    test_link::PtyPort pty("COM8");
    SiRfGpsCom::Timings t = FastSirf();
    // Nobody writes to this port, so there is no answer that a short wait could miss, and each
    // speed tried costs little time. COM8 can be opened but stays silent, while COM77 cannot be
    // opened at all; Open must fail in both cases.
    t.activityWaitMs = 50;
    SiRfGpsCom driver(t);
    EXPECT_FALSE(driver.Open(L"COM8"));
    EXPECT_FALSE(driver.IsReaderRunning());
    EXPECT_FALSE(driver.Open(L"COM77")) << "no such port";
}

} // namespace

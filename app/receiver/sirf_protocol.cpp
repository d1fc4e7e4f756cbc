/*
 * Builds command payloads and wraps them in checksummed frames, and does the reverse for the
 * incoming stream: Framer collects bytes into sentences or frames, and the two decoders turn
 * payloads into position and satellite records. Multi-byte fields are big-endian. The builders and
 * decoders keep no state; Framer does, from one Feed call to the next. DecodeGeodetic fills the
 * used-satellite list that DecodeTracker reads, so the used marks are those of the geodetic
 * message decoded before.
 */
#include "app/receiver/sirf_protocol.h"

#include "app/receiver/nmea_fields.h"

#include <cmath>
#include <cstdio>

namespace sirf {

namespace {

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v >> 8 & 0xFF);
    s += static_cast<char>(v & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v >> 16);
    Put16(s, v & 0xFFFF);
}

// The cast to unsigned keeps a byte above 7F from turning negative. None of these readers checks
// the length; the decoders test it before they read.
uint32_t U8(std::string_view p, std::size_t at) {
    return static_cast<uint8_t>(p[at]);
}
uint32_t U16(std::string_view p, std::size_t at) {
    return U8(p, at) << 8 | U8(p, at + 1);
}
uint32_t U32(std::string_view p, std::size_t at) {
    return U16(p, at) << 16 | U16(p, at + 2);
}
// The same 32 bits taken as two's complement: FF FF FF FF reads as -1, as southern latitudes and
// western longitudes need.
int32_t S32(std::string_view p, std::size_t at) {
    return static_cast<int32_t>(U32(p, at));
}

std::string Message(uint8_t id) {
    return std::string(1, static_cast<char>(id));
}

constexpr std::size_t kGeodeticLength = 90;
constexpr std::size_t kTrackerHeader = 8;
constexpr std::size_t kTrackerBlock = 15;

// The NMEA headers of the SiRF stream; framed so that they pass, never parsed.
constexpr std::string_view kNmeaHeaders[] = {"$GPGGA", "$GPGLL", "$GPGSA",     "$GPGSV",
                                             "$GPGST", "$GPVTG", "$PZEBR,ACK", "$PZEBR,NAK"};

} // namespace

// Start, 15-bit length, payload, 15-bit sum of the payload bytes, end. The payload 98 00 of
// PollNavigationParameters gives A0 A2 00 02 98 00 00 98 B0 B3.
std::string Frame(std::string_view payload) {
    std::string frame = "\xA0\xA2";
    Put16(frame, static_cast<uint32_t>(payload.size()) & 0x7FFF);
    frame += payload;
    uint32_t sum = 0;
    for (char c : payload)
        sum += static_cast<uint8_t>(c);
    Put16(frame, sum & 0x7FFF);
    frame += "\xB0\xB3";
    return frame;
}

std::string SwitchToBinarySentence(int baud) {
    char body[64];
    std::snprintf(body, sizeof body, "PSRF100,0,%d,8,1,0", baud);
    char sentence[80];
    std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, NmeaChecksumOf(body));
    return sentence;
}

std::string InitializeDataSource() {
    std::string p = Message(128);
    for (int i = 0; i < 5; ++i)
        Put32(p, 0); // ECEF X, Y, Z, clock drift, time of week
    Put16(p, 0);     // week
    p += static_cast<char>(12);
    p += static_cast<char>(16);
    return p;
}

std::string SwitchToNmea(int baud) {
    std::string p = Message(129);
    p += static_cast<char>(2);
    static const uint8_t kPairs[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    for (uint8_t b : kPairs)
        p += static_cast<char>(b);
    Put16(p, static_cast<uint32_t>(baud) & 0xFFFF);
    return p;
}

std::string DgpsSource(bool sbas) {
    std::string p = Message(133);
    p += static_cast<char>(sbas ? 1 : 0);
    p.append(5, '\0');
    return p;
}

std::string DgpsControl(bool sbas) {
    std::string p = Message(138);
    p += static_cast<char>(sbas ? 0 : 2);
    p += static_cast<char>(30);
    return p;
}

// The argument is in tenths of a degree: a mask of 15 degrees comes in as 150 and is sent as 00
// 96. The field before it is 50 whatever the argument.
std::string ElevationMask(int navigationTenths) {
    std::string p = Message(139);
    Put16(p, 50);
    Put16(p, static_cast<uint32_t>(navigationTenths) & 0xFFFF);
    return p;
}

std::string StaticNavigation(bool on) {
    std::string p = Message(143);
    p += static_cast<char>(on ? 1 : 0);
    return p;
}

std::string PollEphemeris() {
    std::string p = Message(147);
    p += '\0';
    p += '\0';
    return p;
}

std::string PollNavigationParameters() {
    std::string p = Message(152);
    p += '\0';
    return p;
}

std::string SetMessageRate(int message, int rate) {
    std::string p = Message(166);
    p += '\0';
    p += static_cast<char>(message);
    p += static_cast<char>(rate);
    p.append(4, '\0');
    return p;
}

std::string NavigationInitialisation() {
    std::string p = Message(172);
    p += static_cast<char>(1);
    Put32(p, 0); // latitude
    Put32(p, 0); // longitude
    Put32(p, 0); // altitude
    Put16(p, 0); // heading
    Put32(p, 96000);
    Put32(p, 0); // time of week
    Put16(p, 0); // week
    p += static_cast<char>(12);
    p += static_cast<char>(8);
    return p;
}

bool UsedList::Has(int32_t satellite) const {
    for (int i = 0; i < count; ++i)
        if (prn[static_cast<std::size_t>(i)] == satellite)
            return true;
    return false;
}

bool DecodeGeodetic(std::string_view p, double antennaHeight, GpsPositionRecord& r, UsedList& used) {
    // The highest byte read below is at place 89, so 90 bytes are enough. A refused payload leaves
    // r and used as they were.
    if (p.size() < kGeodeticLength || U8(p, 0) != kGeodetic)
        return false;
    r.fixStatus = (U8(p, 4) & 0x80) ? 2 : 1; // bit 7 of the navigation type: DGPS corrections used
    r.gpsWeek = static_cast<int32_t>(U16(p, 5));
    r.timeOfWeek = U32(p, 7) * 0.001;
    // Seconds and milliseconds share one field: 35250 becomes 35 s and 250 ms.
    const uint32_t milliseconds = U16(p, 17);
    r.utc[0] = static_cast<uint16_t>(U16(p, 11));
    r.utc[1] = static_cast<uint16_t>(U8(p, 13));
    r.utc[2] = static_cast<uint16_t>(U8(p, 14));
    r.utc[3] = static_cast<uint16_t>(U8(p, 15));
    r.utc[4] = static_cast<uint16_t>(U8(p, 16));
    r.utc[5] = static_cast<uint16_t>(milliseconds / 1000);
    r.utc[6] = static_cast<uint16_t>(milliseconds % 1000);
    // Rebuilt for each message. Bit k stands for satellite k + 1, so the bits 00000005 give
    // satellites 1 and 3.
    used = UsedList{};
    const uint32_t bits = U32(p, 19);
    for (int k = 0; k < 32; ++k)
        if (bits & (1u << k))
            used.prn[static_cast<std::size_t>(used.count++)] = k + 1;
    r.latitude = S32(p, 23) * 1e-7;
    r.longitude = S32(p, 27) * 1e-7;
    // The heights come in centimetres and lose the antenna height: 12345 with an antenna at 1.8 m
    // gives 121.65 m.
    r.ellipsoidHeight = S32(p, 31) * 0.01 - antennaHeight;
    r.altitude = S32(p, 35) * 0.01 - antennaHeight;
    r.speed = U16(p, 40) * 0.036; // cm/s to km/h
    r.course = U16(p, 42) * 0.01;
    r.hrms = r.hrmsCopy = static_cast<float>(U32(p, 50) * 0.01);
    r.vrms = r.vrmsCopy = static_cast<float>(U32(p, 54) * 0.01);
    r.satellitesUsed = static_cast<int32_t>(U8(p, 88));
    r.hdop = static_cast<float>(U8(p, 89) * 0.2);
    if (r.satellitesUsed > 0) {
        const double h = r.hdop;
        // The vertical part is estimated by scaling HDOP with the ratio of vertical to horizontal
        // error: HDOP 1.2, hrms 3 and vrms 4 give 1.6, and both parts together 2.0. A zero hrms
        // gives 0 instead of a division by zero.
        r.pdop = r.hrms == 0 ? 0.0f : static_cast<float>(std::sqrt(h * h + std::pow(h * r.vrms / r.hrms, 2)));
    }
    return true;
}

int DecodeTracker(std::string_view p, const UsedList& used, GpsSatelliteTable& table) {
    if (p.size() < kTrackerHeader || U8(p, 0) != kTrackerData)
        return -1;
    table = GpsSatelliteTable{};
    const int channels = static_cast<int>(U8(p, 7));
    int stored = 0;
    for (int i = 0; i < channels && stored < GpsSatelliteTable::kSize; ++i) {
        const std::size_t at = kTrackerHeader + static_cast<std::size_t>(i) * kTrackerBlock;
        if (at + kTrackerBlock > p.size())
            break;
        GpsSatelliteRecord& s = table.records[static_cast<std::size_t>(stored++)];
        s.prn = static_cast<int32_t>(U8(p, at));
        // Azimuth comes in steps of 1.5 degrees and elevation in steps of 0.5: the bytes 120 and
        // 91 give 180 and 45, fractions dropped.
        s.azimuth = static_cast<int32_t>(U8(p, at + 1) * 3 / 2);
        s.elevation = static_cast<int32_t>(U8(p, at + 2) / 2);
        s.snr1 = static_cast<int32_t>(U8(p, at + 14));
        s.used = used.Has(s.prn) ? 1 : 0;
    }
    // The channels the message holds whole, not the count it announces: a cut message (or one
    // announcing more channels than the table has) would send readers of the table past its end.
    return stored;
}

// ---- Framer -----------------------------------------------------------------------------------

void Framer::Restart() {
    state_ = State::Idle;
    length_ = 0;
}

// Ends a sentence or frame, good or bad. Only a bad one loses its bytes; a result leaves them for
// the caller to read.
Framer::Result Framer::Restart(Result result) {
    if (result == Result::None)
        length_ = 0;
    state_ = State::Idle;
    return result;
}

bool Framer::Store(uint8_t byte) {
    if (length_ >= kBuffer)
        return false;
    buffer_[length_++] = static_cast<char>(byte);
    return true;
}

// Takes one byte through a state machine with two paths from Idle: "$" leads through header and
// body to CR LF, A0 A2 through length, payload and checksum to B0 B3. A byte that breaks the
// pattern drops what was collected. The result is other than None only on the byte that completes
// a sentence or frame; activity is set once a start has been seen and is not cleared here.
Framer::Result Framer::Feed(uint8_t byte, bool& activity) {
    // A new sentence or frame starts at the buffer's start (the last one stays readable until then).
    if (state_ == State::Idle)
        length_ = 0;
    // The range test needs the NMEA states to stand together in the enum, from Dollar to NmeaEnd.
    // In a binary frame the same value is data and must not restart it.
    if (byte == '$' && state_ >= State::Dollar && state_ <= State::NmeaEnd) {
        length_ = 0; // a "$" inside a sentence restarts it
        state_ = State::Idle;
    }
    if (!Store(byte))
        return Restart(Result::None);
    switch (state_) {
    case State::Idle:
        if (byte == '$') {
            state_ = State::Dollar;
        } else if (byte == 0xA0) {
            state_ = State::A0;
        } else {
            length_ = 0;
        }
        return Result::None;
    case State::Dollar:
        if (byte != 'P' && byte != 'G')
            return Restart(Result::None);
        activity = true;
        // Characters still to come: "$PZEBR,ACK" has 8 after the P, "$GPGGA" 4 after the G.
        headerLeft_ = byte == 'P' ? 8 : 4;
        state_ = State::NmeaHeader;
        return Result::None;
    case State::NmeaHeader:
        if (--headerLeft_ == 0) {
            knownHeader_ = false;
            const std::string_view header(buffer_.data(), length_);
            for (std::string_view h : kNmeaHeaders)
                if (header == h)
                    knownHeader_ = true;
            state_ = State::NmeaBody;
        }
        return Result::None;
    case State::NmeaBody:
        if (byte == '\r')
            state_ = State::NmeaEnd;
        return Result::None;
    case State::NmeaEnd:
        if (byte != '\n')
            return Restart(Result::None);
        return Restart(knownHeader_ ? Result::Nmea : Result::None);
    case State::A0:
        if (byte != 0xA2)
            return Restart(Result::None);
        activity = true;
        state_ = State::Length1;
        return Result::None;
    case State::Length1:
        payloadLength_ = static_cast<std::size_t>(byte & 0x7F) << 8;
        state_ = State::Length2;
        return Result::None;
    case State::Length2:
        payloadLength_ |= byte;
        sum_ = 0;
        // An empty payload would have no id byte, and the 8 bytes around the payload (start,
        // length, checksum and end, two each) must fit the buffer as well.
        if (payloadLength_ == 0 || payloadLength_ + 8 > kBuffer)
            return Restart(Result::None);
        state_ = State::Payload;
        return Result::None;
    case State::Payload:
        sum_ += byte;
        // length_ counts this byte already; the 4 are the start and length bytes, so a payload of
        // 2 ends at length_ 6.
        if (length_ == 4 + payloadLength_)
            state_ = State::Check1;
        return Result::None;
    case State::Check1:
        checksum_ = static_cast<uint32_t>(byte) << 8;
        state_ = State::Check2;
        return Result::None;
    case State::Check2:
        checksum_ |= byte;
        if (checksum_ != (sum_ & 0x7FFF))
            return Restart(Result::None);
        state_ = State::End1;
        return Result::None;
    case State::End1:
        if (byte != 0xB0)
            return Restart(Result::None);
        state_ = State::End2;
        return Result::None;
    case State::End2:
        return Restart(byte == 0xB3 ? Result::Binary : Result::None);
    }
    return Result::None;
}

} // namespace sirf

/*
 * Builds SiRF payloads from an epoch and turns payloads into frames and back. The message
 * functions return a bare payload starting with its message id, and SirfFrame adds the start
 * bytes, length, checksum and end bytes. SirfFrameReader does the reverse one byte at a time,
 * holding a partial frame between calls. Field offsets follow from the order of the Put calls, so
 * adding or moving one shifts all that comes after it.
 */
#include "tools/simreceiver/sirf_frames.h"

#include <cmath>
#include <cstdint>
#include <ctime>

namespace simreceiver {

namespace {

// Appends the low `bytes` bytes of the value, high byte first, and drops anything above them:
// 0x1234 in 2 bytes gives 12 34.
void Put(std::string& s, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        s += static_cast<char>(value >> (8 * i) & 0xFF);
}

} // namespace

std::string SirfFrame(std::string_view payload) {
    std::string frame = "\xA0\xA2";
    Put(frame, payload.size() & 0x7FFF, 2);
    frame += payload;
    // The checksum covers the payload only, not the length. A payload of 0B 80 sums to 0x8B and is
    // framed as A0 A2 00 02 0B 80 00 8B B0 B3.
    unsigned sum = 0;
    for (char c : payload)
        sum += static_cast<unsigned char>(c);
    Put(frame, sum & 0x7FFF, 2);
    return frame + "\xB0\xB3";
}

// 41: valid, type, week, time of week (ms), UTC, used satellites, position, speed, course,
// precisions, satellites, HDOP; the rest zero. 91 bytes with the id.
std::string SirfGeodetic(const TrackEpoch& e) {
    const std::time_t seconds = static_cast<std::time_t>(e.utcSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // GPS time: 18 leap seconds after UTC, weeks from 6 January 1980.
    const std::int64_t gps = e.utcSeconds - 315964800 + 18;
    const std::int64_t week = gps / 604800;
    const std::int64_t towMs = (gps % 604800) * 1000 + e.milliseconds;
    std::uint32_t usedBits = 0;
    int used = 0;
    for (const SkySatellite& s : Sky())
        if (s.system == 'G' && IsUsed(s, e)) {
            // Satellite number n sets bit n - 1, so G 2 gives 0x2; the 32-bit mask has room for
            // numbers 1 to 32.
            usedBits |= 1u << (s.number - 1);
            ++used;
        }
    std::string p(1, static_cast<char>(41));
    Put(p, e.fixStatus > 0 ? 0 : 1, 2);         // navigation valid: 0 when valid
    Put(p, e.fixStatus >= 2 ? 0x80 | 4 : 4, 2); // navigation type: bit 7 DGPS used
    Put(p, static_cast<std::uint64_t>(week), 2);
    Put(p, static_cast<std::uint64_t>(towMs), 4);
    Put(p, static_cast<std::uint64_t>(utc.tm_year + 1900), 2);
    Put(p, static_cast<std::uint64_t>(utc.tm_mon + 1), 1);
    Put(p, static_cast<std::uint64_t>(utc.tm_mday), 1);
    Put(p, static_cast<std::uint64_t>(utc.tm_hour), 1);
    Put(p, static_cast<std::uint64_t>(utc.tm_min), 1);
    Put(p, static_cast<std::uint64_t>(utc.tm_sec * 1000 + e.milliseconds), 2);
    Put(p, usedBits, 4);
    // Rounds, then goes through a signed 32-bit value so that southern and western coordinates
    // keep their two's complement bytes. The largest scaled angle, 180 degrees, is 1800000000 and
    // still fits.
    const auto s32 = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v))); };
    Put(p, s32(e.latitude * 1e7), 4);
    Put(p, s32(e.longitude * 1e7), 4);
    Put(p, s32((e.altitude + e.separation) * 100), 4);
    Put(p, s32(e.altitude * 100), 4);
    Put(p, 0, 1); // map datum
    Put(p, static_cast<std::uint64_t>(std::lround(e.speed * 100)), 2);
    Put(p, static_cast<std::uint64_t>(std::lround(e.heading * 100)), 2);
    Put(p, 0, 6); // magnetic variation, climb rate, heading rate
    Put(p, static_cast<std::uint64_t>(std::lround(e.hrms * 100)), 4);
    Put(p, static_cast<std::uint64_t>(std::lround(e.vrms * 100)), 4);
    // The fields so far take 58 bytes; filling to 88 leaves room for the last three single bytes,
    // which makes 91.
    p.resize(88, '\0'); // time, clock and other precisions
    Put(p, static_cast<std::uint64_t>(e.fixStatus > 0 ? used : 0), 1);
    Put(p, 5, 1); // HDOP 1.0 in units of 0.2
    Put(p, 0, 1);
    return p;
}

// 4: week, time of week (hundredths), channels, then per channel: id, azimuth / 1.5, elevation * 2,
// state, ten C/N0 values.
std::string SirfTracker(const TrackEpoch& e) {
    std::string p(1, static_cast<char>(4));
    const std::int64_t gps = e.utcSeconds - 315964800 + 18;
    Put(p, static_cast<std::uint64_t>(gps / 604800), 2);
    Put(p, static_cast<std::uint64_t>((gps % 604800) * 100), 4);
    std::string blocks;
    int channels = 0;
    for (const SkySatellite& s : Sky()) {
        // At most 12 GPS satellites get a block; each block is 15 bytes long.
        if (s.system != 'G' || channels == 12)
            continue;
        ++channels;
        Put(blocks, static_cast<std::uint64_t>(s.number), 1);
        // Two thirds of the azimuth keeps a full circle within one byte: 275 degrees becomes 183,
        // the fraction being cut off.
        Put(blocks, static_cast<std::uint64_t>(s.azimuth * 2 / 3), 1);
        Put(blocks, static_cast<std::uint64_t>(s.elevation * 2), 1);
        Put(blocks, 0xBF, 2);
        for (int i = 0; i < 10; ++i)
            Put(blocks, static_cast<std::uint64_t>(std::lround(s.snr1)), 1);
    }
    Put(p, static_cast<std::uint64_t>(channels), 1);
    return p + blocks;
}

std::string SirfAck(int messageId) {
    std::string p(1, static_cast<char>(11));
    p += static_cast<char>(messageId);
    return p;
}

std::string SirfNavigationParameters(int maskTenths, bool sbas) {
    std::string p(65, '\0');
    p[0] = 19;
    // The mask is split over two bytes, high byte first: 300 tenths, or 30 degrees, is stored as
    // 01 2C.
    p[20] = static_cast<char>(maskTenths >> 8 & 0xFF);
    p[21] = static_cast<char>(maskTenths & 0xFF);
    p[27] = sbas ? 1 : 0;
    return p;
}

bool SirfFrameReader::Feed(char byte, std::string& payload) {
    frame_ += byte;
    const auto at = [this](size_t i) { return static_cast<unsigned char>(frame_[i]); };
    if (frame_.size() == 1 && at(0) != 0xA0) {
        frame_.clear();
        return false;
    }
    if (frame_.size() == 2 && at(1) != 0xA2) {
        frame_.clear();
        return false;
    }
    if (frame_.size() < 4)
        return false;
    const size_t length = (at(2) & 0x7F) << 8 | at(3);
    // The limit keeps a garbled length from holding the reader until up to 32767 bytes have
    // arrived.
    if (length == 0 || length > 2048) {
        frame_.clear();
        return false;
    }
    // The 8 extra bytes are two each for start, length, checksum and end. `payload` stays
    // untouched until a frame passes the checks below.
    if (frame_.size() < length + 8)
        return false;
    unsigned sum = 0;
    for (size_t i = 4; i < 4 + length; ++i)
        sum += at(i);
    const bool ok = static_cast<unsigned>(at(4 + length) << 8 | at(5 + length)) == (sum & 0x7FFF) &&
                    at(6 + length) == 0xB0 && at(7 + length) == 0xB3;
    if (ok)
        payload = frame_.substr(4, length);
    frame_.clear();
    return ok;
}

} // namespace simreceiver

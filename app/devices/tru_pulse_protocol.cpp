/*
 * Assembles the rangefinder's sentences from single bytes, checks and decodes them, and takes the
 * horizontal distance and azimuth from a decoded shot. Feed gathers one sentence in frame_, and
 * when it returns true Parse must run before further bytes are fed, because the next "$" clears
 * the frame. The two readings at the end depend on the mode and unit indices that ParseSentence
 * assigns.
 */
#include "app/devices/tru_pulse_protocol.h"

#include "platform/text/parse.h"

#include <string>
#include <string_view>
#include <vector>

bool TruPulseProtocol::Feed(std::uint8_t byte) {
    if (!inSentence_) {
        if (byte != '$')
            return false;
        frame_.Clear();
        frame_.Put(byte);
        inSentence_ = true;
        return false;
    }
    if (!frame_.Put(byte)) {
        inSentence_ = false; // the buffer wrapped: the sentence is dropped
        return false;
    }
    if (byte != '\r')
        return false;
    inSentence_ = false;
    return true;
}

bool TruPulseProtocol::Parse(Record& record) const {
    return ParseSentence(frame_.Data(), frame_.Size(), record);
}

namespace {

int HexDigit(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// The record is reset before any check, so a false return leaves an empty shot in it. The shortest
// accepted size, 5, is "$", "*", two digits and CR with nothing between.
bool TruPulseProtocol::ParseSentence(const std::uint8_t* bytes, std::size_t size, Record& record) {
    record = TruPulseData{};
    // "$", the fields, "*", two digits, CR: the checksum is found from the end.
    if (size < 5 || bytes[size - 4] != '*')
        return false;
    const int high = HexDigit(bytes[size - 3]);
    const int low = HexDigit(bytes[size - 2]);
    // The digits are combined as high * 16 + low, so "66" stands for 102.
    std::uint8_t sum = 0;
    for (std::size_t i = 1; i < size - 4; ++i)
        sum ^= bytes[i];
    if (high < 0 || low < 0 || sum != high * 16 + low)
        return false;
    const std::vector<std::wstring> fields = device_text::SplitFields(device_text::FromAnsi(bytes, size - 4), L',');
    constexpr std::wstring_view kModes = L"NAHVMLHTDA";
    constexpr std::wstring_view kUnits = L"NFYMICDG";
    // Stepping by two compares whole codes only: "HV" sits at position 2 and gives mode 1, while
    // "AH" across two codes never matches.
    if (fields.size() >= 2 && fields[1].size() == 2)
        for (std::size_t at = 0; at < kModes.size(); at += 2)
            if (kModes.substr(at, 2) == fields[1]) {
                record.mode = static_cast<int>(at / 2);
                break;
            }
    // Here n counts fields from 1, so n = 5 and 6 both give pair 1, as value and unit. Empty,
    // unknown or absent fields keep the zeros set above.
    for (std::size_t n = 3; n <= 10 && n <= fields.size(); ++n) {
        TruPulseData::Pair& pair = record.pairs[(n - 3) / 2];
        const std::wstring& field = fields[n - 1];
        if (n % 2 == 1) {
            if (!field.empty())
                pair.value = text::StrToD(field.c_str());
        } else if (field.size() == 1 && kUnits.find(field[0]) != std::wstring_view::npos) {
            pair.unit = static_cast<int>(kUnits.find(field[0]));
        }
    }
    return true;
}

namespace {

// These are positions in kModes and kUnits above; reordering either string means changing them
// too.
constexpr int kModeHv = 1;
constexpr int kUnitFeet = 1, kUnitYards = 2, kUnitMetres = 3, kUnitDegrees = 6;

} // namespace

// A shot of 10.0 F gives 3.048 m, and 10.0 Y gives 9.144 m.
bool GetRangefinderHorizontalDistance(const TruPulseData& shot, double& metres) {
    if (shot.mode != kModeHv)
        return false;
    const TruPulseData::Pair& distance = shot.pairs[0];
    switch (distance.unit) {
    case kUnitFeet:
        metres = distance.value * 0.3048;
        return true;
    case kUnitYards:
        metres = distance.value * 3 * 0.3048;
        return true;
    case kUnitMetres:
        metres = distance.value;
        return true;
    default:
        return false;
    }
}

bool GetRangefinderAzimuth(const TruPulseData& shot, double& degrees) {
    if (shot.mode != kModeHv || shot.pairs[1].unit != kUnitDegrees)
        return false;
    degrees = shot.pairs[1].value;
    return true;
}

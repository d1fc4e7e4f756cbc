/*
 * Gathers a serial byte stream into log lines and turns each line into a record of labelled
 * values. Feed builds one line in frame_ and returns true at its line feed; Parse reads that same
 * buffer, so it has to run before the next matched header clears it. ParseLine keeps no state of
 * its own: it splits the text at the commas, finds the mode by its keyword and lets ColumnOf
 * choose the label and unit of each value.
 */
#include "app/devices/vlocpro_protocol.h"

#include "app/devices/locator_record.h"

#include <string>
#include <vector>

bool VLocProProtocol::Feed(std::uint8_t byte) {
    switch (state_) {
    case State::Header:
        // The buffer is cleared only when the next header has matched, so the finished line stays
        // readable until then. The matcher has taken the header's characters, so they are put back
        // to make the line whole.
        if (header_.Feed(byte)) {
            frame_.Clear();
            for (char c : header_.Header())
                frame_.Put(static_cast<std::uint8_t>(c));
            state_ = State::FourthByte;
        }
        return false;
    // No test for a line feed is made here, so even that value is stored and does not end the
    // line.
    case State::FourthByte: // whatever it is, it belongs to the line
        frame_.Put(byte);
        state_ = State::Body;
        return false;
    case State::Body:
        if (byte == '\n') {
            // The carriage return is optional: a line ended by a line feed alone is accepted as
            // well.
            if (frame_.Last() == '\r')
                frame_.DropLast();
            state_ = State::Header;
            return true;
        }
        if (!frame_.Put(byte))
            state_ = State::Header; // the buffer wrapped: the line is dropped
        return false;
    }
    return false;
}

bool VLocProProtocol::Parse(Record& record) const {
    ParseLine(frame_.Data(), frame_.Size(), texts_, record);
    return true;
}

namespace {

enum Mode { kUnknown, kLfff, kPcm, kLoc, kAcvg, kCps, kCips, kDcvg };

// How a field is labelled and shown.
struct Column {
    const wchar_t* fixedLabel; // when set, shown as is (not translated)
    DeviceTextId label;        // kDeviceTextEnd: an empty label
    DeviceTextId unit;         // kDeviceTextEnd: none
    bool direction = false;    // "0" forwards, "1" reverse
};

constexpr Column kEmpty{nullptr, kDeviceTextEnd, kDeviceTextEnd};
constexpr Column kFrequency{nullptr, kTextFrequency, kTextHz};
constexpr Column kDepth{nullptr, kTextDepth, kTextMillimetre};
constexpr Column kCurrent{nullptr, kTextCurrent, kTextMilliamp};
constexpr Column k3HzCurrent{nullptr, kText3HzCurrent, kTextMilliamp};
constexpr Column kPhase{nullptr, kText36Phase, kDeviceTextEnd, true};
constexpr Column kTbd{L"TBD", kDeviceTextEnd, kTextDbuv};

// The column of field 4 and later in each mode; past a mode's list the labels are empty, except in CIPS
// and DCVG, which label every field alike.
Column ColumnOf(Mode mode, std::size_t field) {
    // Fields count from 1 and callers start at 4, so field 6 gives index 2, the current in LFFF
    // and LOC. A field below 4 would wrap this unsigned subtraction.
    const std::size_t i = field - 4;
    switch (mode) {
    case kLfff: {
        static constexpr Column kColumns[] = {kFrequency, kDepth, kCurrent, k3HzCurrent, kPhase};
        return i < 5 ? kColumns[i] : kEmpty;
    }
    case kLoc: {
        // Only the last column sets the direction flag. The fourth, though labelled as a
        // direction, has neither flag nor unit, so its value is shown as sent.
        static constexpr Column kColumns[] = {
            kFrequency, kDepth, kCurrent, {nullptr, kTextDirection, kDeviceTextEnd}, kPhase};
        return i < 5 ? kColumns[i] : kEmpty;
    }
    case kPcm:
        return i == 0 ? kDepth : i == 1 ? k3HzCurrent : kEmpty;
    case kCps:
        return i == 0 ? kDepth : i == 1 ? Column{nullptr, kTextCpsCurrent, kTextMilliamp} : kEmpty;
    case kAcvg:
        return i == 0 ? Column{nullptr, kTextFfSignal, kTextDbuv} : i == 1 ? kPhase : kEmpty;
    case kCips:
    case kDcvg:
        return kTbd;
    case kUnknown:
        break;
    }
    return kEmpty;
}

} // namespace

void VLocProProtocol::ParseLine(const std::uint8_t* bytes, std::size_t size, const DeviceTexts& texts, Record& record) {
    locator_record::Clear(record);
    const std::vector<std::wstring> fields =
        device_text::SplitFields(device_text::Without(device_text::FromAnsi(bytes, size), L"' "), L',');
    // A line with no comma, or with an empty second field as in "LOG1,,12", leaves the record
    // cleared, and Parse still returns true for it.
    if (fields.size() < 2 || fields[1].empty())
        return;
    const std::wstring& keyword = fields[1];
    struct Keyword {
        const wchar_t* word;
        Mode mode;
        const wchar_t* fixedText; // null: the mode's name comes from the string table
        DeviceTextId text;
    };
    static constexpr Keyword kKeywords[] = {
        {L"LFFF", kLfff, nullptr, kTextLowFrequencyFaultFind},
        {L"PCM", kPcm, nullptr, kTextPipelineCurrentMap},
        {L"LOC", kLoc, nullptr, kTextStandardLocator},
        {L"ACVG", kAcvg, L"ACVG", kDeviceTextEnd},
        {L"CPS", kCps, L"CPS", kDeviceTextEnd},
        {L"CIPS", kCips, L"CIPS", kDeviceTextEnd},
        {L"DCVG", kDcvg, L"DCVG", kDeviceTextEnd},
    };
    Mode mode = kUnknown;
    std::wstring shown = keyword;
    // The match is exact, case included: "loc" stays kUnknown and is shown as it came.
    for (const Keyword& k : kKeywords)
        if (keyword == k.word) {
            mode = k.mode;
            shown = k.fixedText != nullptr ? std::wstring(k.fixedText) : texts[k.text];
        }
    locator_record::SetName(record, shown);
    locator_record::Add(record, texts[kTextMode], shown);
    if (mode == kUnknown)
        return;
    if (fields.size() >= 3)
        locator_record::Add(record, texts[kTextFileIndex], fields[2]);
    // In "LOG1,LOC,12,33,1200,450,0,1" the first pass has n = 4 and reads fields[3], "33", as the
    // frequency in Hz; the last has n = 8 and turns "1" into the reverse text.
    for (std::size_t n = 4; n <= fields.size(); ++n) {
        const std::wstring& field = fields[n - 1];
        const Column column = ColumnOf(mode, n);
        std::wstring value = field;
        // A direction other than "0" or "1" is kept as sent. An empty field gets no unit, so a
        // missing value does not show as a bare "mm".
        if (column.direction)
            value = field == L"0" ? texts[kTextForwards] : field == L"1" ? texts[kTextReverse] : field;
        else if (column.unit != kDeviceTextEnd && !field.empty())
            value += L" " + texts[column.unit];
        const std::wstring label = column.fixedLabel != nullptr     ? std::wstring(column.fixedLabel)
                                   : column.label == kDeviceTextEnd ? std::wstring()
                                                                    : texts[column.label];
        // Once the record refuses an entry, the remaining fields are left out.
        if (!locator_record::Add(record, label, value))
            break;
    }
}

/*
 * Turns the locator's byte stream into labelled record entries. Feed waits for the header, gathers
 * the body in frame_ and, at the line feed, lets CheckedFrame test the checksum and note in
 * frameSize_ where the payload ends. Parse hands those bytes to ParseSentence, which splits them
 * at the commas and picks a field layout from fields 2 and 3. Parse therefore belongs after a Feed
 * that returned true and before the next header completes, because that header clears the frame.
 */
#include "app/devices/rd8000_protocol.h"

#include "app/devices/locator_record.h"

#include "platform/text/parse.h"

#include <cstdint>
#include <string>
#include <vector>

bool Rd8000Protocol::Feed(std::uint8_t byte) {
    if (!inBody_) {
        if (!header_.Feed(byte))
            return false;
        frame_.Clear();
        // The header goes back into the frame because the checksum covers its bytes after "$" and
        // because ParseSentence takes the record's name from field 1.
        for (char c : header_.Header())
            frame_.Put(static_cast<std::uint8_t>(c));
        inBody_ = true;
        return false;
    }
    if (byte == '\n') {
        // Cleared before the check, so a sentence that fails it also sends the reader back to
        // waiting for a header.
        inBody_ = false;
        // A bare line feed ends a sentence too, so the carriage return is dropped only when
        // present.
        if (frame_.Last() == '\r')
            frame_.DropLast();
        return CheckedFrame();
    }
    if (!frame_.Put(byte))
        inBody_ = false; // the buffer wrapped: the sentence is dropped
    return false;
}

bool Rd8000Protocol::CheckedFrame() {
    const std::uint8_t* bytes = frame_.Data();
    const std::size_t size = frame_.Size();
    // Scans back for the last "*". star stays one past the byte under test, so the unsigned index
    // can stop at 0 without wrapping. In "$AB*03" the loop stops at 4, and the decrement below
    // gives 3, the index of "*".
    std::size_t star = size;
    while (star > 0 && bytes[star - 1] != '*')
        --star;
    if (star == 0)
        return false;
    --star;
    std::uint8_t sum = 0;
    // Starts at 1 to leave out "$". For "$AB*03" the sum is 0x41 XOR 0x42 = 0x03, which matches
    // the digits.
    for (std::size_t i = 1; i < star; ++i)
        sum ^= bytes[i];
    // The copy gives the number parser a terminated text. The sum is one byte, so digits that read
    // above FF never match.
    const std::string digits(reinterpret_cast<const char*>(bytes) + star + 1, size - star - 1);
    if (text::StrToL(digits.c_str(), nullptr, 16) != sum)
        return false;
    frameSize_ = star;
    return true;
}

bool Rd8000Protocol::Parse(Record& record) const {
    ParseSentence(frame_.Data(), frameSize_, texts_, record);
    return true;
}

namespace {

// One value of a code table; codes outside it give an empty text.
std::wstring Coded(const DeviceTexts& texts, std::initializer_list<DeviceTextId> table, unsigned code) {
    // A bit field can hold more codes than its table has entries: the four antenna bits reach 15
    // and the table ends at 7. The size test keeps the index inside the table.
    return code < table.size() ? texts[table.begin()[code]] : std::wstring();
}

// An empty value stays empty instead of becoming a lone unit, and an empty unit leaves no trailing
// space.
std::wstring Joined(const std::wstring& value, const std::wstring& unit) {
    return value.empty() || unit.empty() ? value : value + L" " + unit;
}

// Codes 1 to 5 count down to the centre from the left and 7 to 11 from the right: 1 gives 5 left,
// 5 gives 1 left, 7 gives 5 right, 11 gives 1 right. 0 and 6 both read as centre, and 12 to 15 are
// shown as the bare number.
std::wstring PositionText(const DeviceTexts& texts, unsigned p) {
    if (p == 0 || p == 6)
        return L"0";
    if (p <= 5)
        return std::to_wstring(6 - p) + L" " + texts[kTextLeft];
    if (p <= 11)
        return std::to_wstring(12 - p) + L" " + texts[kTextRight];
    return std::to_wstring(p);
}

// Adds eight entries in a fixed order, from the high bits down. For 0C340000 the top three bits
// are 0, the azimuth bits are 0x0C3 = 195 degrees and the position code is 4, so 2 left; the
// remaining bits are 0 and pick the first text of each table.
void AddStatusWord(LocatorData& record, const DeviceTexts& texts, const std::wstring& field) {
    const auto word = static_cast<std::uint32_t>(text::StrToL(field.c_str(), nullptr, 16));
    // Both ends are inclusive: bits(19, 16) shifts by 16 and masks with (1 << 4) - 1 = 15. The
    // width must stay below 32, since a shift by 32 is undefined.
    const auto bits = [word](int high, int low) { return (word >> low) & ((1u << (high - low + 1)) - 1); };
    locator_record::Add(record, texts[kTextProtocol], std::to_wstring(bits(31, 29)));
    locator_record::Add(record, texts[kTextAzimuth], std::to_wstring(bits(28, 20)) + L"\u00B0");
    locator_record::Add(record, texts[kTextPosition], PositionText(texts, bits(19, 16)));
    locator_record::Add(record, texts[kTextAntenna],
                        Coded(texts,
                              {kTextPeak, kTextVerticalNull, kTextSingle, kTextAll, kTextNone, kTextAccessory,
                               kTextAFrame, kTextPeakNull},
                              bits(15, 12)));
    locator_record::Add(
        record, texts[kTextAccessory],
        Coded(texts,
              {kTextNone, kTextAFrame, kTextMarkerProbe, kTextSingleProbe, kTextSingleAntenna, kTextCdClamp,
               kTextCdStethoscope, kTextDoubleAntenna, kTextStandardStethoscope, kTextUnknown},
              bits(11, 8)));
    locator_record::Add(record, texts[kTextDepthType], Coded(texts, {kTextLine, kTextSonde}, bits(7, 7)));
    locator_record::Add(record, texts[kTextBattery],
                        Coded(texts, {kTextHigh, kTextMedium, kTextMediumToLow, kTextLow, kTextVeryLow}, bits(6, 4)));
    locator_record::Add(record, texts[kTextVolume],
                        Coded(texts, {kTextOff, kTextMinimum, kTextMedium, kTextMaximum}, bits(3, 2)));
}

std::wstring ModeText(const DeviceTexts& texts, const std::wstring& field) {
    switch (text::Atoi(field.c_str())) {
    case 0:
        return texts[kTextNotDefined];
    case 1:
        return texts[kTextActive];
    case 2:
        return texts[kTextRadio];
    case 3:
        return texts[kTextPower];
    case 4:
        return texts[kText8kFaultFind];
    case 5:
        return texts[kTextCdFaultFind];
    case 6:
        return L"CD";
    case 7:
        return L"ACD";
    case 8:
        return texts[kTextPassiveAvoidance];
    case 9:
        return L"CPS";
    case 10:
        return L"CATV";
    case 11:
        return L"ELF";
    case 12:
        return texts[kTextSonde];
    default:
        return {};
    }
}

// n is the field number counted from 1, so field n sits at fields[n - 1]. A sentence that ends
// early just adds fewer entries.
void AddLayout11(LocatorData& record, const DeviceTexts& texts, const std::vector<std::wstring>& fields) {
    struct Column {
        DeviceTextId label;
        DeviceTextId unit; // kDeviceTextEnd: none
    };
    // Fields 9 to 14.
    static constexpr Column kAfterStatus[] = {{kTextDepth, kTextMetre},      {kTextFfSignal, kTextDbuv},
                                              {kTextCurrent, kTextAmps},     {kTextPhase, kDeviceTextEnd},
                                              {kTextSignal, kDeviceTextEnd}, {kTextGain, kTextDb}};
    for (std::size_t n = 4; n <= fields.size(); ++n) {
        const std::wstring& field = fields[n - 1];
        switch (n) {
        case 4:
            locator_record::Add(record, texts[kTextFileIndex], field);
            break;
        case 5:
            // An empty field is passed on as it is; ModeText would have to read a number from it
            // and could show a mode that was not sent.
            locator_record::Add(record, texts[kTextMode], field.empty() ? field : ModeText(texts, field));
            break;
        case 6:
            locator_record::Add(record, texts[kTextFrequency], Joined(field, texts[kTextHz]));
            break;
        case 7:
            locator_record::Add(record, texts[kTextLogId], field);
            break;
        case 8:
            AddStatusWord(record, texts, field);
            break;
        case 12: // the phase takes its degree sign directly
            locator_record::Add(record, texts[kTextPhase], field.empty() ? field : field + L"\u00B0");
            break;
        default:
            if (n <= 14) {
                // Fields 4 to 8 have their own cases, so n is at least 9 here and the index cannot
                // go negative: field 13 takes entry 4, the signal. Field 12 also has its own case,
                // but its table entry must stay to keep the later ones in place.
                const Column& column = kAfterStatus[n - 9];
                locator_record::Add(record, texts[column.label],
                                    column.unit == kDeviceTextEnd ? field : Joined(field, texts[column.unit]));
            } else {
                locator_record::Add(record, L"", field);
            }
        }
    }
}

// The whole field has to equal the letter. Text that matches none is shown as received, so an
// unknown code still reaches the record.
std::wstring Lettered(const DeviceTexts& texts, const std::wstring& field,
                      std::initializer_list<std::pair<const wchar_t*, DeviceTextId>> letters) {
    for (const auto& [letter, id] : letters)
        if (field == letter)
            return texts[id];
    return field;
}

// Walks the fields by number from 1, as AddLayout11 does. The last eight listed fields come in
// pairs, and a unit adds no entry until its value field arrives.
void AddLayout22(LocatorData& record, const DeviceTexts& texts, const std::vector<std::wstring>& fields) {
    std::wstring unit; // set by a unit field, taken by the value field after it
    for (std::size_t n = 5; n <= fields.size(); ++n) {
        const std::wstring& field = fields[n - 1];
        switch (n) {
        case 5:
            locator_record::Add(record, texts[kTextFileIndex], field);
            break;
        case 6:
            locator_record::Add(record, texts[kTextMode],
                                field == L"FF"          ? texts[kText8kFaultFind]
                                : field == L"AVOIDANCE" ? texts[kTextPassiveAvoidance]
                                                        : field);
            break;
        case 7: {
            // The last two characters are split off as the unit: "512Hz" becomes "512 Hz". The
            // length test keeps the insert position from wrapping on shorter text.
            std::wstring frequency = field;
            if (frequency.size() >= 2)
                frequency.insert(frequency.size() - 2, L" ");
            locator_record::Add(record, texts[kTextFrequency], frequency);
            break;
        }
        case 8:
            locator_record::Add(record, texts[kTextGain], Joined(field, texts[kTextDb]));
            break;
        case 9:
            locator_record::Add(record, texts[kTextSignal], field);
            break;
        case 10:
            locator_record::Add(record, texts[kTextDepthType],
                                Lettered(texts, field, {{L"L", kTextLine}, {L"S", kTextSonde}}));
            break;
        case 11:
            locator_record::Add(record, texts[kTextAntenna],
                                Lettered(texts, field,
                                         {{L"P", kTextPeak},
                                          {L"N", kTextVerticalNull},
                                          {L"S", kTextSingle},
                                          {L"A", kTextAccessory},
                                          {L"F", kTextAFrame},
                                          {L"L", kTextPeakNull}}));
            break;
        case 12:
        case 14:
        case 16:
        case 18:
            unit = field;
            break;
        case 13:
        case 15:
        case 17:
        case 19: {
            static constexpr DeviceTextId kLabels[] = {kTextDepth, kTextCurrent, kTextLogCurrent, kTextFfSignal};
            // Maps the value fields 13, 15, 17 and 19 to labels 0 to 3, for example (17 - 13) / 2
            // = 2, the log current.
            locator_record::Add(record, texts[kLabels[(n - 13) / 2]], Joined(field, unit));
            unit.clear();
            break;
        }
        default:
            locator_record::Add(record, L"", field);
        }
    }
}

} // namespace

void Rd8000Protocol::ParseSentence(const std::uint8_t* bytes, std::size_t size, const DeviceTexts& texts,
                                   Record& record) {
    locator_record::Clear(record);
    std::vector<std::wstring> fields =
        device_text::SplitFields(device_text::Without(device_text::FromAnsi(bytes, size), L"$"), L',');
    // A field of one space counts as empty, so the layouts give it no unit and it sets no name.
    for (std::wstring& field : fields)
        if (field == L" ")
            field.clear();
    if (!fields[0].empty())
        locator_record::SetName(record, fields[0]);
    // Only the first character counts, and it must be a digit: "1" and "12" both give 1. A
    // missing, empty or non-digit field gives 0, which selects no layout.
    const auto selector = [&fields](std::size_t n) {
        return n <= fields.size() && !fields[n - 1].empty() && fields[n - 1][0] >= L'0' && fields[n - 1][0] <= L'9'
                   ? fields[n - 1][0] - L'0'
                   : 0;
    };
    const int first = selector(2);
    const int second = selector(3);
    if (first == 1 && second == 1) {
        AddLayout11(record, texts, fields);
    } else if (first == 2 && second == 2) {
        AddLayout22(record, texts, fields);
    } else {
        for (std::size_t n = 4; n <= fields.size(); ++n)
            locator_record::Add(record, L"", L"");
    }
}

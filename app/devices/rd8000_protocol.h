// The RD8000 cable locator's sentences and their record.
//
//   $RD8K,1,1,12,1,33000,7,0C340000,1.25,62.5,0.125,45,78,30*2A
//   fields: 1 "RD8K"; 2 and 3 the layout (1,1 or 2,2); then the layout's fields, one entry each;
//   "*" and the checksum (XOR of the bytes between "$" and "*", two hexadecimal digits); CR LF.
//
// Layout 1.1 from field 4: file index, mode code, frequency (Hz), log id, the status word (eight
// entries from its bit fields), depth (m), field-finder signal (dBuV), current (Amps), phase (°),
// signal, gain (dB). Layout 2.2 skips field 4; from field 5: file index, mode text, frequency, gain,
// signal, depth type letter, antenna letter, then four unit and value pairs (depth, current, log
// current, field-finder signal). Fields beyond a layout's list are kept with empty labels.
//
// A sentence without "*" or whose checksum does not match is dropped, and the reader goes back to
// waiting for "$RD8K,": one damaged sentence costs one reading, never the rest of the session.
#pragma once

#include "app/devices/device_frame.h"
#include "app/devices/device_texts.h"
#include "app/devices/locator_data.h"

class Rd8000Protocol {
public:
    using Record = LocatorData;

    explicit Rd8000Protocol(const DeviceTexts& texts) : texts_(texts), header_("$RD8K,") {}

    // Takes the next byte of the stream; true when it completed a sentence whose checksum matched.
    bool Feed(std::uint8_t byte);
    // Fills the record from that sentence (cleared first); true: the record is to be published.
    bool Parse(Record& record) const;

    // The parser alone, on a sentence cut before its "*" ("$RD8K,...").
    static void ParseSentence(const std::uint8_t* bytes, std::size_t size, const DeviceTexts& texts, Record& record);

private:
    bool CheckedFrame();

    const DeviceTexts& texts_;
    DeviceHeaderMatch header_;
    DeviceFrameBuffer frame_;
    bool inBody_ = false;
    std::size_t frameSize_ = 0; // of the checked frame, cut before its "*"
};

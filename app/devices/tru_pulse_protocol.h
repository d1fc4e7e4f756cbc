// The laser rangefinder's shot sentences and their record.
//
//   $PRNGF,HV,10.0,F,45.2,D,-2.5,D,10.0,F*66
//   field 1 the header (not read); 2 the mode code (NA, HV, ML, HT, DA); 3 to 10 four pairs of a
//   value and its unit letter (N F Y M I C D G); "*", two hexadecimal digits of the XOR of the bytes
//   between "$" and "*"; CR (an LF after it is skipped while waiting for the next "$").
//
// A sentence that is too short or fails its checksum is not published: the previous shot stays the
// latest, and a damaged one never shows as a shot of 0 m.
#pragma once

#include "app/devices/device_frame.h"
#include "app/devices/device_texts.h"
#include "app/devices/tru_pulse_data.h"

class TruPulseProtocol {
public:
    using Record = TruPulseData;

    explicit TruPulseProtocol(const DeviceTexts& texts) { (void)texts; }

    // Takes the next byte of the stream; true when it completed a sentence ("$" to CR).
    bool Feed(std::uint8_t byte);
    // Fills the record from that sentence (cleared first); false when its checksum fails (not published).
    bool Parse(Record& record) const;

    // The parser alone, on a sentence from "$" to its CR; false when it is too short or its checksum fails.
    static bool ParseSentence(const std::uint8_t* bytes, std::size_t size, Record& record);

private:
    DeviceFrameBuffer frame_;
    bool inSentence_ = false;
};

// The vLocPro cable locator's log lines and their record.
//
//   LOG1,LOC,12,33,1200,450,0,1
//   field 1 begins with "LOG" (not read); 2 the mode keyword; 3 the file index; from 4 on the
//   mode's values; CR LF. No checksum.
//
// Apostrophes and spaces are removed before the line is split. Modes and their fields from 4 on:
//   LFFF  frequency (Hz), depth (mm), current (mA), 3 Hz current (mA), 3/6 phase direction
//   LOC   frequency (Hz), depth (mm), current (mA), direction, 3/6 phase direction
//   PCM   depth (mm), 3 Hz current (mA)         CPS   depth (mm), CPS current (mA)
//   ACVG  field-finder signal (dBuV), 3/6 phase direction
//   CIPS, DCVG  every field "TBD" in dBuV
// A phase direction "0" reads "forwards", "1" "reverse". Fields beyond a mode's list are kept with empty
// labels; an unknown keyword gives only the "Mode" entry, with the keyword as sent.
#pragma once

#include "app/devices/device_frame.h"
#include "app/devices/device_texts.h"
#include "app/devices/locator_data.h"

class VLocProProtocol {
public:
    using Record = LocatorData;

    explicit VLocProProtocol(const DeviceTexts& texts) : texts_(texts), header_("LOG") {}

    // Takes the next byte of the stream; true when it completed a line.
    bool Feed(std::uint8_t byte);
    // Fills the record from that line (cleared first); every line is published.
    bool Parse(Record& record) const;

    // The parser alone, on one line without its CR LF ("LOG1,LOC,...").
    static void ParseLine(const std::uint8_t* bytes, std::size_t size, const DeviceTexts& texts, Record& record);

private:
    enum class State { Header, FourthByte, Body };

    const DeviceTexts& texts_;
    DeviceHeaderMatch header_;
    DeviceFrameBuffer frame_;
    State state_ = State::Header;
};

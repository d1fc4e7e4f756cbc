// The marker locator's blocks and their record.
//
//   HL,0001,20250114,2,Gas          header: the fourth field counts the lines that follow, the last
//   01,02,Depth:  1.25 m            field names the block (and the layer its points go to)
//   01,03,Frequency: 83.0 kHz       data: two leading fields, the label, ":", the value
//
// A data line without a colon (other than the first) continues the value of the line before it. Labels
// lose their trailing spaces, values their leading ones; a continuation adds its pieces after a blank
// ("N/A" stands for a value that was empty). The count must be 1 to 49, else the block gives an empty
// record; a count of 0 or below ends the block at the header line.
#pragma once

#include "app/devices/device_frame.h"
#include "app/devices/device_texts.h"
#include "app/devices/locator_data.h"

class MarkerLocatorProtocol {
public:
    using Record = LocatorData;
    static constexpr int kMaxLines = 49;

    explicit MarkerLocatorProtocol(const DeviceTexts& texts) : header_("HL") { (void)texts; }

    // Takes the next byte of the stream; true when it completed a block.
    bool Feed(std::uint8_t byte);
    // Fills the record from that block (cleared first); every block is published.
    bool Parse(Record& record) const;

    // The parser alone, on a block of `lines` data lines after its header line.
    static void ParseBlock(const std::uint8_t* bytes, std::size_t size, int lines, Record& record);

private:
    enum class State { Header, HeaderLine, Lines };

    DeviceHeaderMatch header_;
    DeviceFrameBuffer frame_;
    State state_ = State::Header;
    int commas_ = 0;
    std::size_t countStart_ = 0, countEnd_ = 0; // the count text in the frame
    int lines_ = 0;                             // the header's count
    int linesSeen_ = 0;
};

/*
 * Cuts marker locator blocks out of a byte stream and turns each into a LocatorData. Feed is a
 * state machine: it waits for the header mark, collects the header line to learn the line count,
 * then collects until that many newlines have passed. Once it returns true, frame_ and lines_
 * describe the finished block, and Parse has to run before more bytes are fed, since the next
 * header clears the frame. ParseBlock uses no members, so it also works on a block handed to it
 * directly.
 */
#include "app/devices/marker_protocol.h"

#include "app/devices/locator_record.h"

#include "platform/text/parse.h"

#include <string>
#include <vector>

bool MarkerLocatorProtocol::Feed(std::uint8_t byte) {
    if (state_ == State::Header) {
        if (header_.Feed(byte)) {
            frame_.Clear();
            // header_ has consumed these two bytes, so they are put back to make the frame hold
            // the whole line.
            frame_.Put('H');
            frame_.Put('L');
            commas_ = 0;
            countStart_ = countEnd_ = 0;
            state_ = State::HeaderLine;
        }
        return false;
    }
    if (!frame_.Put(byte)) {
        state_ = State::Header; // the buffer wrapped: the block is dropped
        return false;
    }
    if (state_ == State::HeaderLine) {
        if (byte == ',') {
            // In "HL,0001,20250114,2,Gas" the third comma is byte 16, so the count starts at 17;
            // the fourth is byte 18, where it ends.
            if (++commas_ == 3)
                countStart_ = frame_.Size();
            else if (commas_ == 4)
                countEnd_ = frame_.Size() - 1;
            return false;
        }
        if (byte != '\n')
            return false;
        // Without a fourth comma the count runs up to the newline.
        if (commas_ == 3)
            countEnd_ = frame_.Size() - 1;
        const std::string count(reinterpret_cast<const char*>(frame_.Data()) + countStart_,
                                countEnd_ > countStart_ ? countEnd_ - countStart_ : 0);
        lines_ = commas_ >= 3 ? text::Atoi(count.c_str()) : 0;
        linesSeen_ = 0;
        if (lines_ <= 0) {
            // Nothing follows; a negative count would otherwise swallow the blocks after it.
            state_ = State::Header;
            return true;
        }
        state_ = State::Lines;
        return false;
    }
    if (byte == '\n' && ++linesSeen_ == lines_) {
        state_ = State::Header;
        return true;
    }
    return false;
}

bool MarkerLocatorProtocol::Parse(Record& record) const {
    ParseBlock(frame_.Data(), frame_.Size(), lines_, record);
    return true;
}

namespace {

// The non-empty lines of the block, without their CRs.
std::vector<std::wstring> Lines(const std::wstring& block) {
    std::vector<std::wstring> lines;
    for (std::wstring& line : device_text::SplitFields(block, L'\n')) {
        line = device_text::Without(std::move(line), L"\r");
        if (!line.empty())
            lines.push_back(std::move(line));
    }
    return lines;
}

// The pieces between commas and colons, empty ones skipped.
std::vector<std::wstring> Pieces(const std::wstring& line) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    for (wchar_t c : line) {
        if (c == L',' || c == L':') {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            // A moved-from string has an unspecified value, so it is emptied explicitly.
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

std::wstring TrimEnd(std::wstring text) {
    // A text of blanks only gives npos, and npos + 1 wraps to 0, which erases all of it.
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

std::wstring TrimStart(const std::wstring& text) {
    const std::size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first);
}

} // namespace

void MarkerLocatorProtocol::ParseBlock(const std::uint8_t* bytes, std::size_t size, int lines, Record& record) {
    locator_record::Clear(record);
    // This and the returns below leave the record cleared. The limit of 49 is under the 50 entries
    // of a record, so Add cannot run out of room.
    if (lines < 1 || lines > kMaxLines)
        return;
    const std::vector<std::wstring> text = Lines(device_text::FromAnsi(bytes, size));
    if (text.empty())
        return;
    const std::vector<std::wstring> header = device_text::SplitFields(text[0], L',');
    if (header.back().empty())
        return;
    locator_record::SetName(record, header.back());
    int filled = 0;
    for (std::size_t next = 1; next < text.size() && filled < lines; ++next) {
        const std::wstring& line = text[next];
        const std::vector<std::wstring> pieces = Pieces(line);
        const bool labelled = filled == 0 || line.find(L':') != std::wstring::npos;
        if (!labelled) {
            // A continuation: its pieces join the value of the entry before, which keeps every one of them.
            std::wstring value = locator_record::Text(record.entries[filled - 1].value);
            if (value.empty())
                value = L"N/A";
            for (std::size_t i = 2; i < 4 && i < pieces.size(); ++i)
                value += L" " + pieces[i];
            locator_record::SetValue(record, filled - 1, value);
            // A continuation uses up one announced line without filling an entry: with a count of
            // 3, a labelled line, its continuation and another labelled line end at filled = 2 and
            // lines = 2.
            --lines;
            continue;
        }
        locator_record::Add(record, pieces.size() > 2 ? TrimEnd(pieces[2]) : std::wstring(),
                            pieces.size() > 3 ? TrimStart(pieces[3]) : std::wstring());
        ++filled;
    }
    // Empty lines count towards the header's number but give no entry: only filled entries are kept.
    record.count = filled;
}

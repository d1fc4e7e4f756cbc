// Pieces every serial device protocol frames its bytes with: the reader thread's frame buffer, the match
// of a fixed header, and the text helpers of the parsers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The frame buffer of one reader thread: 20,480 bytes, allocated once when the thread starts. A frame
// that reaches its end is dropped whole (the writer starts again at the beginning), so a stream without
// an end byte never grows anything.
class DeviceFrameBuffer {
public:
    static constexpr std::size_t kSize = 20480;

    DeviceFrameBuffer() : bytes_(kSize) {}

    void Clear() { size_ = 0; }
    // Stores one byte; false when that filled the buffer, which drops the frame in progress.
    bool Put(std::uint8_t byte) {
        bytes_[size_++] = byte;
        if (size_ < kSize)
            return true;
        size_ = 0;
        return false;
    }
    void DropLast() {
        if (size_ > 0)
            --size_;
    }
    const std::uint8_t* Data() const { return bytes_.data(); }
    std::size_t Size() const { return size_; }
    std::uint8_t Last() const { return size_ > 0 ? bytes_[size_ - 1] : 0; }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

// Matches a fixed header byte by byte. A byte that breaks the match is dropped with it: the next byte is
// tested as the header's first again, so "$$RD8K," is no start, as the devices' own readers have it.
class DeviceHeaderMatch {
public:
    explicit DeviceHeaderMatch(std::string_view header) : header_(header) {}

    void Reset() { matched_ = 0; }
    // True when this byte completes the header (and the match starts over).
    bool Feed(std::uint8_t byte) {
        if (byte != static_cast<std::uint8_t>(header_[matched_])) {
            matched_ = 0;
            return false;
        }
        if (++matched_ < header_.size())
            return false;
        matched_ = 0;
        return true;
    }
    std::string_view Header() const { return header_; }

private:
    std::string_view header_;
    std::size_t matched_ = 0;
};

namespace device_text {

// Splits at the separator; empty fields keep their place.
std::vector<std::wstring> SplitFields(std::wstring_view text, wchar_t separator);
// The frame's bytes as wide text of the ANSI code page.
std::wstring FromAnsi(const std::uint8_t* bytes, std::size_t size);
// Every occurrence of each character of `chars` removed.
std::wstring Without(std::wstring text, std::wstring_view chars);

} // namespace device_text

// Writes small 24-bit BMP files of one colour for the symbol tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/files/device_root.h"

namespace map_testing {

// The return type must stay void because ASSERT_TRUE returns from the function. When the path
// cannot be converted, nothing is written and the caller runs on.
inline void WriteBmp(const std::wstring& devicePath, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::string host;
    ASSERT_TRUE(files::ToHostPath(devicePath, host));
    // BMP rows are padded to a multiple of 4 bytes: 3 pixels take 9 bytes and fill 12.
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + static_cast<uint32_t>(row * h);
    std::string bytes(size, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    bytes[0] = 'B', bytes[1] = 'M';
    // Pixels start at 54, after a 14-byte file header and a 40-byte info header.
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, static_cast<uint32_t>(w)),
        put32(22, static_cast<uint32_t>(h));
    bytes[26] = 1, bytes[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A positive height means rows run bottom-up, which cannot be seen in one colour.
            const size_t at = 54 + static_cast<size_t>(y * row + x * 3);
            bytes[at] = static_cast<char>(b), bytes[at + 1] = static_cast<char>(g), bytes[at + 2] = static_cast<char>(r);
        }
    std::ofstream(host, std::ios::binary) << bytes;
}

} // namespace map_testing

// Numbers of a TIFF block in the block's own byte order. Every multi-byte number of a block, in
// every directory, goes through these, so a big-endian photo stays big-endian throughout.
#pragma once

#include <cstdint>

namespace Exif {

inline std::uint16_t ReadU16(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1]) : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

inline std::uint32_t ReadU32(const std::uint8_t* p, bool bigEndian) {
    return bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                     : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

inline void WriteU16(std::uint8_t* p, std::uint16_t v, bool bigEndian) {
    p[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(v >> 8);
    p[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(v);
}

inline void WriteU32(std::uint8_t* p, std::uint32_t v, bool bigEndian) {
    for (int i = 0; i < 4; ++i) {
        p[bigEndian ? 3 - i : i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

} // namespace Exif

// Byte-order helpers of the shapefile and dBASE formats: every number is read and written in the
// byte order the format gives, from and to any address (no alignment is assumed). On a
// little-endian host the little-endian values are plain copies.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace shape_bytes {

inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[0]);
}
inline uint16_t GetLE16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
inline double GetLEDouble(const uint8_t* p) {
    uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, sizeof bits);
    } else {
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | p[i];
    }
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
// `count` consecutive little-endian doubles from p into out.
inline void GetLEDoubles(double* out, const uint8_t* p, size_t count) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count != 0)
            std::memcpy(out, p, count * sizeof(double));
    } else {
        for (size_t k = 0; k < count; ++k)
            out[k] = GetLEDouble(p + 8 * k);
    }
}
inline void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
inline void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void PutLE16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLEDouble(uint8_t* p, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        p[i] = uint8_t(bits >> (8 * i));
}

} // namespace shape_bytes

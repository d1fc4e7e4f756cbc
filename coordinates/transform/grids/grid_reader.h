// A read-only binary file below the device root that knows its length and refuses every read
// that would run past its end, so a short or damaged grid file can never be read beyond its data.
// Shared by the library's grid classes.
#pragma once

#include "krav_export.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace krav {

class KRAV_API GridReader {
public:
    GridReader() = default;
    GridReader(const GridReader&) = delete;
    GridReader& operator=(const GridReader&) = delete;
    ~GridReader() { Close(); }

    // Opens a device path read-only (sharing allowed, no text translation); false when missing.
    bool Open(const std::wstring& devicePath);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    std::int64_t Length() const { return m_length; }
    // Copies `size` bytes at `offset`; false when any of them lies outside the file.
    bool ReadAt(std::int64_t offset, void* destination, std::size_t size);

private:
    std::FILE* m_file = nullptr;
    std::int64_t m_length = 0;
};

// Little-endian fields of a byte buffer.
KRAV_API double LittleDouble(const unsigned char* bytes);
KRAV_API float LittleFloat(const unsigned char* bytes);
KRAV_API std::int32_t LittleInt32(const unsigned char* bytes);
KRAV_API std::uint16_t LittleUInt16(const unsigned char* bytes);

// A whole file of the device read into memory; false when it cannot be read.
KRAV_API bool ReadWholeDeviceFile(const std::wstring& devicePath, std::string& bytes);

} // namespace krav

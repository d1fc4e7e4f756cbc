/*
 * Reads byte ranges from a file whose length is fixed when it is opened, and decodes little-endian
 * numbers from the bytes. Open must succeed before ReadAt can, and ReadAt checks each range
 * against the stored length before it seeks. The decoders assemble values byte by byte, so they do
 * not depend on the machine's byte order or on alignment.
 */
#include "coordinates/transform/grids/grid_reader.h"

#include "coordinates/transform/engine/file_util.h"

#include <cstring>
#include <sys/stat.h>

namespace krav {

bool GridReader::Open(const std::wstring& devicePath) {
    Close();
    std::string host;
    if (devicePath.empty() || !DeviceToHost(devicePath, host))
        return false;
    struct stat status {};
    // Opening a directory for reading can succeed on POSIX systems, so anything but a regular file
    // is refused here.
    if (stat(host.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    m_file = std::fopen(host.c_str(), "rb");
    if (m_file == nullptr)
        return false;
    m_length = static_cast<std::int64_t>(status.st_size);
    return true;
}

void GridReader::Close() {
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
    m_length = 0;
}

bool GridReader::ReadAt(std::int64_t offset, void* destination, std::size_t size) {
    // Comparing with the remaining length avoids overflow in offset + size. In a file of 119
    // bytes, 20 bytes at offset 100 are refused because 19 remain.
    if (m_file == nullptr || offset < 0 || offset > m_length || static_cast<std::int64_t>(size) > m_length - offset)
        return false;
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(destination, 1, size, m_file) == size;
}

double LittleDouble(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

float LittleFloat(const unsigned char* bytes) {
    const std::uint32_t bits = static_cast<std::uint32_t>(LittleInt32(bytes));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::int32_t LittleInt32(const unsigned char* bytes) {
    // The bytes are widened to unsigned before shifting, as a high byte of 128 or more would
    // overflow a signed int. FE FF FF FF gives -2.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

std::uint16_t LittleUInt16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool ReadWholeDeviceFile(const std::wstring& devicePath, std::string& bytes) {
    bytes.clear();
    GridReader reader;
    if (!reader.Open(devicePath))
        return false;
    bytes.resize(static_cast<std::size_t>(reader.Length()));
    // An empty file counts as read. After a failed read the buffer keeps its full size, so its
    // contents must not be used.
    return bytes.empty() || reader.ReadAt(0, bytes.data(), bytes.size());
}

} // namespace krav

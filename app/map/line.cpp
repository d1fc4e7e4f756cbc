/*
 * Gives a line its default single part and its recovery file: the concrete class's Serialize makes
 * the record, which is stored behind its length, and loading checks that length before Deserialize
 * sees the bytes.
 */
#include "app/map/line.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/files/file_modes.h"

void Line::GetPartRange(int part, int& first, int& end) {
    (void)part;
    first = 0;
    end = GetPointCount();
}

int Line::SaveRecoveryLog(const std::wstring& path) {
    int size = 0;
    std::unique_ptr<uint8_t[]> record;
    {
        // The lock covers only the serialising; the file is written from a private copy, so slow
        // storage does not hold up AddPoint.
        Guard guard(*this);
        record.reset(Serialize(size));
    }
    if (!record || size <= 0)
        return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    std::string bytes(4 + static_cast<size_t>(size), '\0');
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i));
    std::memcpy(bytes.data() + 4, record.get(), static_cast<size_t>(size));
    return files::WriteBinaryFile(path + L".log", bytes) ? 1 : 0;
}

int Line::LoadRecoveryLog(const std::wstring& path) {
    std::string bytes;
    if (!files::ReadBinaryFile(path + L".log", bytes) || bytes.size() < 4)
        return 0;
    const auto byte = [&bytes](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    const int32_t length = static_cast<int32_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    // At least 4 bytes are present here, so the subtraction cannot wrap; four FF bytes read as -1
    // and are refused.
    if (length <= 0 || static_cast<size_t>(length) > bytes.size() - 4)
        return 0;
    Guard guard(*this);
    return Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()) + 4, length);
}

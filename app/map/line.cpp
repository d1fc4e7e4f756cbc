#include "app/map/line.h"

#include <cstdio>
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
        Guard guard(*this);
        record.reset(Serialize(size));
    }
    if (!record || size <= 0)
        return 0;
    files::UniqueFile file(files::OpenFile(path + L".log", "wb"));
    if (!file)
        return 0;
    const uint32_t length = static_cast<uint32_t>(size);
    const uint8_t word[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    const bool wroteLength = std::fwrite(word, 4, 1, file.get()) == 1;
    const bool wroteRecord = std::fwrite(record.get(), static_cast<size_t>(size), 1, file.get()) == 1;
    const bool closed = std::fclose(file.release()) == 0;
    return wroteLength && wroteRecord && closed ? 1 : 0;
}

int Line::LoadRecoveryLog(const std::wstring& path) {
    files::UniqueFile file(files::OpenFile(path + L".log", "rb"));
    if (!file)
        return 0;
    uint8_t word[4];
    if (std::fread(word, 4, 1, file.get()) != 1)
        return 0;
    const int32_t length =
        static_cast<int32_t>(static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                             static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24);
    if (length <= 0)
        return 0;
    std::unique_ptr<uint8_t[]> record(new uint8_t[static_cast<size_t>(length)]);
    if (std::fread(record.get(), static_cast<size_t>(length), 1, file.get()) != 1)
        return 0;
    Guard guard(*this);
    return Deserialize(record.get(), length);
}

// The vocabulary of the database provider under the AXF access layer: column types and statuses as
// the access layer's row buffers hold them, column information, bindings, the date records and the
// sequential stream through which long values travel. The numbers are the ones the access layer
// was written against, so its buffers keep their layout.
#pragma once

#include <cstdint>
#include <string>

namespace sqlce {

// Results in the platform's convention: 0 and 1 succeed, negative values fail.
using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFalse = 1;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kNoInterface = static_cast<Result>(0x80004002u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kInvalidPointer = static_cast<Result>(0x80030009u);
inline constexpr Result kInvalidArgument = static_cast<Result>(0x80070057u);
inline bool Failed(Result result) { return result < 0; }

enum DbType : uint16_t {
    kTypeEmpty = 0,
    kTypeI2 = 2,
    kTypeI4 = 3,
    kTypeR4 = 4,
    kTypeR8 = 5,
    kTypeBStr = 8,
    kTypeBool = 11,
    kTypeIUnknown = 13,
    kTypeI1 = 16,
    kTypeUI1 = 17,
    kTypeUI2 = 18,
    kTypeUI4 = 19,
    kTypeBytes = 128,
    kTypeStr = 129,
    kTypeWStr = 130,
    kTypeDbDate = 133,
    kTypeDbTime = 134,
    kTypeDbTimestamp = 135,
};

enum DbStatus : uint32_t { kStatusOk = 0, kStatusIsNull = 3, kStatusIgnore = 15 };

// Column flag of a column read through a stream (text or bytes without a usable size).
inline constexpr uint32_t kColumnIsLong = 0x80;
// The size a long or unsized column reports.
inline constexpr uint32_t kLongSize = 0x3FFFFFFF;

struct ColumnInfo {
    std::string name; // as declared, "" for an expression without a name
    int ordinal = 0;  // 1-based
    uint16_t type = kTypeEmpty;
    uint32_t size = 0; // bytes, or characters for text
    uint32_t flags = 0;
    uint8_t precision = 0;
    uint8_t scale = 0;
};

// One value of a row buffer: its value, length (4 bytes) and status (4 bytes) at these offsets.
// A stream binding (type kTypeIUnknown) holds a SequentialStream pointer as its value.
struct Binding {
    int ordinal = 0; // 1-based column
    uint32_t valueOffset = 0;
    uint32_t lengthOffset = 0;
    uint32_t statusOffset = 0;
    uint32_t maxLength = 0;
    uint16_t type = kTypeEmpty;
    uint8_t precision = 0;
    uint8_t scale = 0;
};

#pragma pack(push, 2)
struct DbDate {
    int16_t year;
    uint16_t month;
    uint16_t day;
};
struct DbTime {
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
};
struct DbTimestamp {
    int16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint16_t second;
    uint32_t fraction; // billionths of a second
};
#pragma pack(pop)
static_assert(sizeof(DbDate) == 6 && sizeof(DbTime) == 6 && sizeof(DbTimestamp) == 16);

// A byte stream read or written in order, reference counted: the provider hands one to the reader
// of a long column (who releases it) and takes one for a long value to insert (releasing it once
// read).
class SequentialStream {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Copies up to `count` bytes; kFalse when fewer were left than asked.
    virtual Result Read(void* buffer, uint32_t count, uint32_t* read) = 0;
    virtual Result Write(const void* bytes, uint32_t count, uint32_t* written) = 0;

protected:
    virtual ~SequentialStream() = default;
};

} // namespace sqlce

// The provider's conversions of file content: a declared type always gives a type the row buffer
// can hold, and a date text that parses formats back to the same record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sqlce/date_text.h"
#include "platform/sqlce/declared_type.h"
#include "tests/support/fuzz_check.h"

using fuzz_support::Check;
using namespace sqlce;

// Passes the whole input as one text to the type mapping and to each date parser, so a single
// input exercises them all. The view carries its length, so empty input and embedded NUL bytes are
// valid cases.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    ColumnInfo column;
    DescribeDeclaredType(text, column);
    const bool isLong = (column.flags & kColumnIsLong) != 0;
    switch (column.type) {
    case kTypeWStr:
        // A long column must carry exactly kLongSize; a short one stays within the limits
        // DescribeDeclaredType applies to nvarchar.
        Check(isLong ? column.size == kLongSize : column.size >= 1 && column.size <= 4000);
        break;
    case kTypeBytes:
        Check(isLong);
        break;
    case kTypeI4:
    case kTypeI2:
    case kTypeUI1:
    case kTypeBool:
    case kTypeR4:
    case kTypeR8:
    case kTypeDbDate:
    case kTypeDbTime:
    case kTypeDbTimestamp:
        // 16 is the datetime size, the largest of the fixed-size types.
        Check(!isLong && column.size >= 1 && column.size <= 16);
        break;
    default:
        // A type newly produced by DescribeDeclaredType needs a case above, or it ends here.
        Check(false);
    }

    DbDate date{};
    if (ParseDate(text, date)) {
        // 31 is only a coarse limit; month lengths are tested again when the formatted text is
        // parsed.
        Check(date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
              date.day <= 31);
        DbDate again{};
        Check(ParseDate(FormatDate(date), again) && again.year == date.year && again.month == date.month &&
              again.day == date.day);
    }
    DbTime time{};
    if (ParseTime(text, time)) {
        Check(time.hour <= 23 && time.minute <= 59 && time.second <= 59);
        // Only three fields are compared because DbTime has no fraction. The text itself may
        // differ: "09:05" comes back as "09:05:00".
        DbTime again{};
        Check(ParseTime(FormatTime(time), again) && again.hour == time.hour && again.minute == time.minute &&
              again.second == time.second);
    }
    DbTimestamp stamp{};
    if (ParseTimestamp(text, stamp)) {
        Check(stamp.fraction < 1000000000u);
        DbTimestamp again{};
        // Formatting keeps whole milliseconds, so a fraction of 123456789 must return as
        // 123000000.
        Check(ParseTimestamp(FormatTimestamp(stamp), again) && again.year == stamp.year &&
              again.month == stamp.month && again.day == stamp.day && again.hour == stamp.hour &&
              again.minute == stamp.minute && again.second == stamp.second &&
              again.fraction == stamp.fraction / 1000000 * 1000000);
    }
    return 0;
}

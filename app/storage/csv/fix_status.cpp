/*
 * Converts through one table whose indices are the status numbers.
 */
#include "app/storage/csv/fix_status.h"

#include <array>

namespace {

constexpr std::array<const wchar_t*, 6> kNames = {L"", L"RAW", L"SDGPS", L"DGPS", L"FLOAT", L"FIXED"};

} // namespace

const wchar_t* FixStatusName(int status) {
    return status >= 0 && status < static_cast<int>(kNames.size()) ? kNames[status] : kNames[0];
}

int FixStatusFromName(std::wstring_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i])
            return static_cast<int>(i);
    // The literal 2 is the index of SDGPS in kNames and must move with it.
    return name == L"SBAS" ? 2 : 0;
}

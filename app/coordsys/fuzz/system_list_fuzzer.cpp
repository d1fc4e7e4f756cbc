// Fuzzed bytes as a list file: every line it yields fits the device's line buffer and has lost its
// terminator; every entry that survives normalisation is put through the cuts of a commit (deriving
// its geographic system, the unit change), which leave no radian unit behind.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/coordsys/system_catalogue.h"
#include "app/coordsys/system_list_file.h"
#include "app/coordsys/system_names.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    using namespace coordsys;
    for (const std::wstring& line : SplitListLines(bytes)) {
        Check(line.size() < kMaxListLineBytes);
        Check(line.find(L'\n') == std::wstring::npos);
        SystemCatalogue catalogue;
        catalogue.Work() = line;
        catalogue.NormaliseListEntry(true);
        const std::wstring entry = catalogue.Work();
        if (entry.empty())
            continue;
        const std::wstring name = GetSystemName(entry);
        if (name.find(L'/') != std::wstring::npos)
            Check(GetGroupAndDatumLevels(name) == GetGroupLevel(name) + L"/" + GetDatumLevel(name));
        const std::wstring groupAndDatum = GetGroupAndDatumLevels(name);
        if (!groupAndDatum.empty()) {
            const std::wstring derived = RadiansToDegrees(DeriveGeographicWkt(entry, groupAndDatum));
            Check(derived.find(L"UNIT[\"Radians\",1]") == std::wstring::npos);
            Check(entry.find(L'"') != std::wstring::npos);
        }
        (void)ListDatumName(entry);
        (void)VerticalDatumName(entry, L"");
    }
    return 0;
}

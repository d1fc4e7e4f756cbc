/*
 * Turns a fuzz input into a file the library can open by device path. The first write makes a
 * temporary folder, sets it as device root and starts the library; later writes in the same
 * process reuse that folder.
 */
#include "coordinates/transform/grids/fuzz/grid_fuzz_support.h"

#include "coordinates/transform/engine/library_state.h"
#include "platform/files/device_root.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace grid_fuzz {

namespace {
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        char pattern[] = "/tmp/krav-grid-fuzz-XXXXXX";
        Require(mkdtemp(pattern) != nullptr);
        Require(files::SetDeviceRoot(pattern));
        KRAVStartLibrary(pattern, L"\\Program Files\\Veltra Field\\Rudizodiv.exe");
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Root(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return root;
}
} // namespace

void WriteDeviceFile(const std::string& devicePath, const std::uint8_t* data, std::size_t size) {
    // "\\geoid\\fuzz.geo" becomes "geoid/fuzz.geo". A leading slash left in place would make the
    // path absolute, and joining it to Root() would discard the root.
    std::string relative = devicePath.substr(devicePath.find_first_not_of('\\'));
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const std::filesystem::path path = Root() / relative;
    std::filesystem::create_directories(path.parent_path());
    // Truncation keeps the tail of a longer earlier input out of this one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Require(out.good());
}

} // namespace grid_fuzz

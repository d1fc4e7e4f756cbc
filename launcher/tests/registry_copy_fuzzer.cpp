// The launcher's registry copy on arbitrary bytes as the user hive's file: the panel values, the
// groups and their items the launcher reads from it, written by the launcher into an empty hive
// and read again, are the same settings (items keep their order; the index the writer gives each
// is its place in that order).
#include "launcher/launcher_settings.h"

#include "platform/registry/registry.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

const wchar_t kHive[] = L"\\Windows\\Registry\\HKCU.reg";

launcher::LauncherModel ReadCopy() {
    launcher::LauncherModel model;
    launcher::ReadRegistryPanelValues(model);
    launcher::ReadRegistryGroups(model);
    return model;
}

// Forgets the hive and whatever a damaged one was moved aside to.
void ClearHives() {
    registry::UnloadHives();
    std::error_code ignored;
    std::filesystem::remove_all(fuzz_support::DeviceRoot() + "/Windows/Registry", ignored);
}

} // namespace

// Every value the copy writes rewrites the hive file and syncs it to its disk: on a memory file
// system a run takes milliseconds rather than seconds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::error_code ignored;
    if (std::filesystem::is_directory("/dev/shm", ignored))
        setenv("TMPDIR", "/dev/shm", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ClearHives();
    fuzz_support::WriteDeviceFile(kHive, std::string_view(reinterpret_cast<const char*>(data), size));
    launcher::LauncherModel read = ReadCopy();
    ClearHives();
    launcher::WriteRegistryData(read);
    registry::UnloadHives();
    const launcher::LauncherModel again = ReadCopy();
    for (launcher::LauncherGroup& group : read.groups)
        for (std::size_t i = 0; i < group.items.size(); ++i)
            group.items[i].index = static_cast<std::int32_t>(i);
    fuzz_support::Check(again == read);
    return 0;
}

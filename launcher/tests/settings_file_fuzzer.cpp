// The settings file reader on arbitrary bytes: it must neither crash nor allocate what the input
// claims; an accepted file must write back to bytes that read into the same model.
#include "launcher/launcher_settings.h"

#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    launcher::LauncherModel model;
    const bool accepted =
        launcher::ReadSettingsBytes({reinterpret_cast<const char*>(data), size}, model) == launcher::FileRead::Accepted;
    if (accepted) {
        launcher::LauncherModel again;
        fuzz_support::Check(launcher::ReadSettingsBytes(launcher::SettingsFileBytes(model), again) ==
                            launcher::FileRead::Accepted);
        fuzz_support::Check(again == model);
    }
    return 0;
}

// Reads arbitrary bytes as a hive file. A file that reads must write back to a text that reads to
// the same tree: what the program saves after opening a hand-edited hive is never a file it refuses.
#include "platform/registry/hive_text.h"
#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto root = std::make_shared<registry::KeyNode>();
    std::string error;
    if (!registry::ParseHiveText(bytes, root, error)) {
        Check(!error.empty());
        return 0;
    }
    const std::string written = registry::FormatHiveText(*root, L"HKEY_CURRENT_USER");
    auto again = std::make_shared<registry::KeyNode>();
    Check(registry::ParseHiveText(written, again, error));
    Check(registry::FormatHiveText(*again, L"HKEY_CURRENT_USER") == written);
    return 0;
}

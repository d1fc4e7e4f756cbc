// The exchange settings reader on any file: every name it gives is a known one, no line keeps its
// line feed, and what it read, written back and read again, is the same.
#include "app/forms/exchange_settings.h"

#include "platform/files/device_root.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool Ready() {
    static const bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltra-xch-fuzz-XXXXXX").string();
        return mkdtemp(pattern.data()) != nullptr && files::SetDeviceRoot(pattern);
    }();
    return ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || !Ready())
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (file == nullptr)
        return 0;
    ExchangeSettings settings;
    const bool read = ReadExchangeSettings(file, settings);
    std::fclose(file);
    if (!read)
        return 0;
    const auto& known = ExchangeFieldNames();
    for (const std::wstring& name : settings.names)
        if (std::find(known.begin(), known.end(), name) == known.end())
            std::abort();
    if (settings.separatorLine.find(L'\n') != std::wstring::npos)
        std::abort();
    // A CR at the end of a line is the text mode's to drop; a NUL ends the C runtime's line.
    if (settings.separatorLine.find_first_of(std::wstring(L"\r\0", 2)) != std::wstring::npos)
        return 0;
    if (!WriteExchangeSettings(L"\\settings.xch", settings))
        std::abort();
    ExchangeSettings again;
    if (!ReadExchangeSettings(L"\\settings.xch", again) || again.names != settings.names ||
        again.separatorLine != text::AnsiToWide(text::WideToAnsi(settings.separatorLine)))
        std::abort();
    return 0;
}

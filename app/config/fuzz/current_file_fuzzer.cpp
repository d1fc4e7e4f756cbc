// The recording page's split of the receiver's current file path, on any path: the parts put back
// together with the separators they were cut at give the path (less one leading separator), the
// file name holds no separator of the kind it was cut at, and the folder exists only beside a
// location.
#include "app/config/raw_data_settings.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Holds(const std::wstring& text, wchar_t c) {
    return text.find(c) != std::wstring::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring path;
    for (size_t i = 0; i < size; ++i)
        path += static_cast<wchar_t>(data[i]);
    std::wstring rest = path;
    if (!rest.empty() && (rest[0] == L'/' || rest[0] == L'\\'))
        rest.erase(0, 1);

    const RawDataFileParts parts = SplitCurrentFile(path);
    if (Holds(parts.file, L'/') || (!Holds(rest, L'/') && Holds(parts.file, L'\\')))
        std::abort();
    if (parts.file.size() == rest.size()) {
        // No separator at all: the file name alone.
        if (parts.file != rest || !parts.location.empty() || parts.hasFolder)
            std::abort();
    } else {
        const std::size_t cut = rest.size() - parts.file.size() - 1;
        if (rest.substr(cut + 1) != parts.file || (rest[cut] != L'/' && rest[cut] != L'\\'))
            std::abort();
        const std::wstring directory = rest.substr(0, cut);
        std::wstring rebuilt = parts.location;
        if (parts.hasFolder) {
            const wchar_t separator = Holds(directory, L'/') ? L'/' : L'\\';
            if (Holds(parts.location, L'/') || (separator == L'\\' && Holds(parts.location, L'\\')) ||
                parts.location.size() >= directory.size() || directory[parts.location.size()] != separator)
                std::abort();
            rebuilt += separator;
            rebuilt += parts.folder;
        } else if (!parts.folder.empty() || Holds(directory, L'/') || Holds(directory, L'\\')) {
            std::abort();
        }
        if (rebuilt != directory)
            std::abort();
    }
    return 0;
}

// The raw-data path split on any receiver text (bytes taken as Latin-1): the three parts put back
// together with their separators give the path without its leading separator; File holds no '/'
// (nor a '\' when the path has no '/'), Location no separator of the kind that split it.
#include "app/forms/raw_data_path.h"
#include "tests/support/fuzz_check.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using fuzz_support::Check;
    std::wstring path(data, data + size);
    const RawDataPath split = SplitRawDataPath(path);
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\'))
        path.erase(0, 1);
    Check(split.file.find(L'/') == std::wstring::npos);
    if (path.find(L'/') == std::wstring::npos)
        Check(split.file.find(L'\\') == std::wstring::npos);
    Check(split.hasFolder || split.folder.empty());
    std::wstring directory = split.location;
    if (split.hasFolder) {
        // The separator between Location and Folder is the one at the end of Location's span.
        const wchar_t between = path[split.location.size()];
        Check(between == L'/' || between == L'\\');
        if (between == L'\\')
            Check(split.location.find(L'/') == std::wstring::npos && split.folder.find(L'/') == std::wstring::npos);
        Check(split.location.find(between) == std::wstring::npos);
        directory += between + split.folder;
    }
    if (directory.size() + split.file.size() == path.size()) {
        Check(directory.empty() && split.file == path);
    } else {
        Check(directory.size() + 1 + split.file.size() == path.size());
        const wchar_t last = path[directory.size()];
        Check(last == L'/' || last == L'\\');
        Check(path.substr(0, directory.size()) == directory && path.substr(directory.size() + 1) == split.file);
    }
    return 0;
}

/*
 * Splits a reported path from the end for the file, then from the start for the location:
 * "\Storage Card\Survey\0001.dat" gives "0001.dat", "Storage Card" and "Survey".
 */
#include "app/forms/raw_data_path.h"

namespace {

// The last '/', else the last '\'.
std::wstring::size_type LastSeparator(const std::wstring& s) {
    const auto slash = s.rfind(L'/');
    return slash != std::wstring::npos ? slash : s.rfind(L'\\');
}

// The first '/', else the first '\'.
std::wstring::size_type FirstSeparator(const std::wstring& s) {
    const auto slash = s.find(L'/');
    return slash != std::wstring::npos ? slash : s.find(L'\\');
}

} // namespace

RawDataPath SplitRawDataPath(const std::wstring& reported) {
    RawDataPath out;
    std::wstring path = reported;
    // Only one leading separator is dropped; left in, it would make the location empty.
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\'))
        path.erase(0, 1);
    std::wstring directory;
    const auto last = LastSeparator(path);
    // A bare file name leaves the directory, and so the location, empty.
    if (last == std::wstring::npos) {
        out.file = path;
    } else {
        out.file = path.substr(last + 1);
        directory = path.substr(0, last);
    }
    const auto first = FirstSeparator(directory);
    if (first == std::wstring::npos) {
        out.location = directory;
        return out;
    }
    out.location = directory.substr(0, first);
    // Deeper levels stay together: "A\B\C" gives location "A" and folder "B\C".
    out.folder = directory.substr(first + 1);
    out.hasFolder = true;
    return out;
}

/*
 * Plain functions without state behind the recording page. They list the storage kinds for a
 * model, cut the receiver's file path into display parts, and turn the interval text into whole
 * hundredths, which IsAcceptedRawDataInterval then judges.
 */
#include "app/config/raw_data_settings.h"

#include "app/config/receiver_config_resources.h"
#include "platform/text/parse.h"

#include <cmath>

std::vector<RawDataStorageKind> RawDataStorageKinds(int model) {
    std::vector<RawDataStorageKind> kinds{{0, IDS_STORAGE_INTERNAL_MEMORY}};
    if (model != 10)
        kinds.push_back({1, IDS_STORAGE_CARD});
    kinds.push_back({2, IDS_STORAGE_USB});
    return kinds;
}

namespace {

// The last "/" of `text`, else its last "\".
std::size_t LastSeparator(const std::wstring& text) {
    // Position does not decide between the two kinds: in "a/b\c" the "/" wins, although the "\"
    // comes later.
    const std::size_t slash = text.rfind(L'/');
    return slash != std::wstring::npos ? slash : text.rfind(L'\\');
}

std::size_t FirstSeparator(const std::wstring& text) {
    const std::size_t slash = text.find(L'/');
    return slash != std::wstring::npos ? slash : text.find(L'\\');
}

} // namespace

RawDataFileParts SplitCurrentFile(const std::wstring& path) {
    RawDataFileParts parts;
    std::wstring rest = path;
    if (!rest.empty() && (rest.front() == L'/' || rest.front() == L'\\'))
        rest.erase(0, 1);
    const std::size_t last = LastSeparator(rest);
    if (last == std::wstring::npos) {
        parts.file = rest;
        return parts;
    }
    parts.file = rest.substr(last + 1);
    // For "/Card/Jobs/May/x.dat" the file is "x.dat" and the directory "Card/Jobs/May", which
    // gives location "Card" and folder "Jobs/May". "/Card/x.dat" has only a location.
    const std::wstring directory = rest.substr(0, last);
    const std::size_t first = FirstSeparator(directory);
    if (first == std::wstring::npos) {
        parts.location = directory;
        return parts;
    }
    parts.location = directory.substr(0, first);
    parts.folder = directory.substr(first + 1);
    parts.hasFolder = true;
    return parts;
}

int RawDataIntervalHundredths(const std::wstring& text) {
    const float seconds = static_cast<float>(text::Atof(text.c_str()));
    // Adding a half before truncation rounds positive values: "0.05" gives 5.5 and so 5, "1.004"
    // gives about 100.9 and so 100.
    const float hundredths = seconds * 100.0f + 0.5f;
    // The float is truncated as the receiver's own tools do; beyond an int's range there is no count.
    if (!std::isfinite(hundredths) || hundredths >= 2147483648.0f || hundredths <= -2147483648.0f)
        return -1;
    return static_cast<int>(hundredths);
}

bool IsAcceptedRawDataInterval(int hundredths) {
    switch (hundredths) {
    case 5:
    case 10:
    case 20:
    case 50:
        return true;
    default:
        // 1.5 s (150) fails the remainder test; 999 s (99900) is the last value accepted.
        return hundredths >= 100 && hundredths <= 99900 && hundredths % 100 == 0;
    }
}

/*
 * Turns a device pattern into a sorted list of FindData and converts between host time and file
 * time. ListFiles splits the pattern into folder and name, maps it to the host and fills each
 * match through ReadFindData, which takes its facts from one statx call. FileFinder runs ListFiles
 * once in First and then walks the stored result, so First has to come before Next.
 */
#include "platform/files/file_find.h"

#include "platform/files/device_root.h"
#include "platform/files/name_matching.h"
#include "platform/text/utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace files {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

FileTime FromTimestamp(const statx_timestamp& t) {
    return ToFileTime(t.tv_sec, t.tv_nsec);
}

bool HasWildcard(const std::wstring& name) {
    return name.find_first_of(L"*?") != std::wstring::npos;
}

} // namespace

FileTime ToFileTime(std::int64_t unixSeconds, std::int64_t nanoseconds) {
    // Unix time 0 with 150 ns gives 11644473600 * 10000000 + 1 = 116444736000000001: what is left
    // below 100 ns is dropped.
    std::int64_t ticks = (unixSeconds + kEpochDifference) * kTicksPerSecond + nanoseconds / 100;
    // FileTime is unsigned, so a time before 1601 would wrap to a huge value; it becomes 0.
    return ticks < 0 ? 0 : static_cast<FileTime>(ticks);
}

void FromFileTime(FileTime fileTime, std::int64_t& unixSeconds, std::int64_t& nanoseconds) {
    auto ticks = static_cast<std::int64_t>(fileTime);
    unixSeconds = ticks / kTicksPerSecond - kEpochDifference;
    nanoseconds = (ticks % kTicksPerSecond) * 100;
}

bool ReadFindData(const std::string& hostPath, FindData& data) {
    struct statx st {};
    // Flags of 0 follow links, so a link whose target is gone fails here and stays out of a
    // listing.
    if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return false;
    auto slash = hostPath.find_last_of('/');
    std::string name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
    data.name = text::Utf8ToWide(name);
    bool folder = S_ISDIR(st.stx_mode);
    data.attributes = folder ? kAttributeDirectory : kAttributeArchive;
    if (!(st.stx_mode & S_IWUSR))
        data.attributes |= kAttributeReadOnly;
    if (!name.empty() && name[0] == '.')
        data.attributes |= kAttributeHidden;
    data.size = folder ? 0 : st.stx_size;
    data.lastAccessTime = FromTimestamp(st.stx_atime);
    data.lastWriteTime = FromTimestamp(st.stx_mtime);
    // The returned mask tells whether the file system supplied a birth time; without that bit
    // stx_btime holds nothing usable.
    data.creationTime = (st.stx_mask & STATX_BTIME) ? FromTimestamp(st.stx_btime) : FromTimestamp(st.stx_ctime);
    return true;
}

std::vector<FindData> ListFiles(const std::wstring& devicePattern) {
    std::vector<FindData> found;
    // Wildcards are not path characters: split them off before the path is checked.
    auto cut = devicePattern.find_last_of(L"\\/");
    std::wstring folder = cut == std::wstring::npos ? L"" : devicePattern.substr(0, cut);
    std::wstring pattern = cut == std::wstring::npos ? devicePattern : devicePattern.substr(cut + 1);
    // A pattern ending in a separator, such as "\My Documents\", leaves an empty name and lists
    // nothing.
    if (pattern.empty() || pattern == L"." || pattern == L"..")
        return found;
    std::string hostFolder;
    if (!ToHostPath(folder, hostFolder))
        return found;
    if (!HasWildcard(pattern)) {
        std::string hostPath;
        FindData data;
        if (ToHostPath(devicePattern, hostPath) && ReadFindData(hostPath, data))
            found.push_back(data);
        return found;
    }
    DIR* dir = opendir(hostFolder.c_str());
    if (dir == nullptr)
        return found;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!MatchesWildcard(pattern, text::Utf8ToWide(name)))
            continue;
        FindData data;
        // An entry deleted since readdir gave its name fails here and is skipped.
        if (ReadFindData(hostFolder + "/" + name, data))
            found.push_back(std::move(data));
    }
    closedir(dir);
    // readdir gives no useful order. Names that differ only in case fold to the same key, so the
    // plain comparison keeps their order fixed.
    std::sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
        auto fa = FoldCase(a.name), fb = FoldCase(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return found;
}

bool FileFinder::First(const std::wstring& devicePattern, FindData& data) {
    m_entries = ListFiles(devicePattern);
    m_next = 0;
    return Next(data);
}

bool FileFinder::Next(FindData& data) {
    // Also the state before First, when the list is empty; data is then left as it was.
    if (m_next >= m_entries.size())
        return false;
    data = m_entries[m_next++];
    return true;
}

} // namespace files

#include "platform/files/folder_listing.h"

#include "platform/files/name_matching.h"
#include "platform/text/utf8.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace files {

namespace {

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    bool trusted = false;                                // false: a change may share the stamp read
    std::unordered_map<std::wstring, std::string> names; // folded name -> first host name
};

constexpr size_t kMaxListings = 64; // folders kept; the device has a handful of job folders

std::mutex g_mutex;
std::unordered_map<std::string, Listing> g_listings;
std::atomic<uint64_t> g_reads{0};

bool SameStamp(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Seconds a stamp may lie behind the change it records: a stamp without fractions comes from a
// file system that keeps whole (FAT: even) seconds.
time_t StampGrain(const struct stat& folder) {
    return folder.st_mtim.tv_nsec == 0 ? 2 : 0;
}

bool ReadListing(const std::string& folder, const struct stat& before, Listing& listing) {
    // The file system stamps a change with its coarse clock: a listing begun after a clock value
    // above the folder's stamp saw every change up to that stamp, and any later change moves it.
    timespec start{};
    clock_gettime(CLOCK_REALTIME_COARSE, &start);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    ++g_reads;
    listing.names.clear();
    while (dirent* entry = readdir(dir)) {
        std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..")
            continue;
        auto [it, added] = listing.names.emplace(FoldCase(text::Utf8ToWide(candidate)), candidate);
        // Two host names differing only in case cannot both exist on the device: take the first
        // in byte order so every open of the same path lands on the same file.
        if (!added && candidate < it->second)
            it->second = candidate;
    }
    closedir(dir);
    listing.device = before.st_dev;
    listing.inode = before.st_ino;
    listing.modified = before.st_mtim;
    timespec settled = before.st_mtim;
    settled.tv_sec += StampGrain(before);
    listing.trusted = Before(settled, start);
    return true;
}

} // namespace

std::string FindInFolderListing(const std::string& folder, const std::string& name) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    const std::wstring wanted = FoldCase(text::Utf8ToWide(name));
    std::lock_guard lock(g_mutex);
    auto it = g_listings.find(folder);
    const bool current = it != g_listings.end() && it->second.trusted && it->second.device == st.st_dev &&
                         it->second.inode == st.st_ino && SameStamp(it->second.modified, st.st_mtim);
    if (!current) {
        if (it == g_listings.end()) {
            if (g_listings.size() >= kMaxListings)
                g_listings.clear();
            it = g_listings.emplace(folder, Listing{}).first;
        }
        if (!ReadListing(folder, st, it->second)) {
            g_listings.erase(it);
            return {};
        }
    }
    auto found = it->second.names.find(wanted);
    return found != it->second.names.end() ? found->second : std::string();
}

uint64_t FolderListingReads() {
    return g_reads.load();
}

} // namespace files

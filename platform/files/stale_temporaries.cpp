/*
 * Turns a job's device path into a host folder and a folded base name, then tests each entry of
 * that folder against two temporary-name patterns. A match that carries a process id is deleted
 * when no live process has that id; the form without an id is deleted on its name alone. Names are
 * compared folded, but the file is unlinked under the spelling readdir gave.
 */
#include "platform/files/stale_temporaries.h"

#include "platform/files/device_root.h"
#include "platform/files/name_matching.h"
#include "platform/text/utf8.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace files {

namespace {

bool ProcessRuns(const std::string& digits) {
    // At most nine digits keeps the value within a 32-bit pid_t; other text counts as no running
    // process.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const pid_t pid = static_cast<pid_t>(std::atol(digits.c_str()));
    // Signal 0 delivers nothing and just probes for the process; EPERM means it exists under
    // another user.
    return pid == getpid() || kill(pid, 0) == 0 || errno == EPERM;
}

bool StartsWithFolded(const std::string& name, const std::wstring& foldedPrefix) {
    const std::wstring folded = FoldCase(text::Utf8ToWide(name));
    return folded.compare(0, foldedPrefix.size(), foldedPrefix) == 0;
}

// "<base>.<...>.tmp-<pid>-XXXXXX" (and the form without a process id, which older runs left).
bool IsStaleAtomicTemporary(const std::string& name, const std::wstring& foldedBase) {
    const size_t at = name.rfind(".tmp-");
    if (at == std::string::npos || !StartsWithFolded(name, foldedBase + L"."))
        return false;
    const std::string tail = name.substr(at + 5);
    if (tail.size() == 6)
        return true;
    // For "job.csv.tmp-4321-Ab12Cd" the tail is "4321-Ab12Cd": the dash is at 4, and 11 - 4 - 1
    // leaves the six characters.
    const size_t dash = tail.find('-');
    return dash != std::string::npos && tail.size() - dash - 1 == 6 && !ProcessRuns(tail.substr(0, dash));
}

// "~vfl<pid>_<n>_<base>.<extension>".
bool IsStaleSetTemporary(const std::string& name, const std::wstring& foldedBase) {
    if (name.rfind("~vfl", 0) != 0)
        return false;
    // In "~vfl4321_2_job.csv" the underscores are at 8 and 10, giving "4321" and "job.csv".
    const size_t first = name.find('_', 4);
    const size_t second = first == std::string::npos ? first : name.find('_', first + 1);
    return second != std::string::npos && StartsWithFolded(name.substr(second + 1), foldedBase + L".") &&
           !ProcessRuns(name.substr(4, first - 4));
}

} // namespace

std::string AtomicTemporaryInfix() {
    return ".tmp-" + std::to_string(getpid()) + "-";
}

int SweepStaleTemporaries(const std::wstring& jobDevicePath) {
    const size_t slash = jobDevicePath.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? jobDevicePath : jobDevicePath.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    // A leading dot starts no extension, so ".job" stays whole.
    const std::wstring base = FoldCase(dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot));
    std::string folder;
    if (base.empty() || !ToHostPath(slash == std::wstring::npos ? L"\\" : jobDevicePath.substr(0, slash + 1), folder))
        return 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    while (dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if ((IsStaleAtomicTemporary(candidate, base) || IsStaleSetTemporary(candidate, base)) &&
            unlink((folder + "/" + candidate).c_str()) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

} // namespace files

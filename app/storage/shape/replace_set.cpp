/*
 * Replaces several files as one change that can be finished after an interruption. A caller takes
 * a name from TemporaryBeside, writes the file there, hands the pair to Add and then calls Commit,
 * which renames in the order of the Add calls. For two or more pairs Commit first writes a
 * journal, and Recover reads that journal later and repeats the renames. Both go through
 * RenameOver, which accepts a rename already done, so repeating one does no harm.
 */
#include "app/storage/shape/replace_set.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files/device_root.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf8.h"

namespace {

// Keeps the trailing separator, so folder plus name gives the path back: "\Jobs\roads.shp" yields
// "\Jobs\". A bare name yields an empty folder.
std::wstring FolderOf(const std::wstring& devicePath) {
    const size_t slash = devicePath.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : devicePath.substr(0, slash + 1);
}

// A rename survives a power cut only once its directory is flushed, hence the fsync on the folder.
// A folder that cannot be opened is passed over, and the caller is not told.
void SyncFolderOf(const std::string& hostPath) {
    const int dir =
        open(hostPath.substr(0, hostPath.find_last_of('/') + 1).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
}

// Renames one temporary over its target; true when the target holds the new file. A temporary
// already gone was renamed by an earlier run.
bool RenameOver(const std::wstring& temporary, const std::wstring& target, std::string& to) {
    std::string from;
    if (!files::ToHostPath(temporary, from) || !files::ToHostPath(target, to))
        return false;
    // The target must exist as well: when both names are gone, the new file is lost and the result
    // is false.
    return std::rename(from.c_str(), to.c_str()) == 0 || (errno == ENOENT && access(to.c_str(), F_OK) == 0);
}

// Every line ends in a newline, the last one too, which lets ParseJournal notice a text cut short.
std::string FormatJournal(const std::vector<std::pair<std::wstring, std::wstring>>& items) {
    std::string text;
    for (const auto& [temporary, target] : items)
        text += text::WideToUtf8(temporary) + "\t" + text::WideToUtf8(target) + "\n";
    return text;
}

// The renames of a journal; false when a line is not one of ours: a temporary and its target in
// the journal's own folder, the temporary with our prefix.
bool ParseJournal(const std::string& text, const std::wstring& folder,
                  std::vector<std::pair<std::wstring, std::wstring>>& items) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            return false;
        const std::wstring temporary = text::Utf8ToWide(line.substr(0, tab));
        const std::wstring target = text::Utf8ToWide(line.substr(tab + 1));
        if (FolderOf(temporary) != folder || FolderOf(target) != folder ||
            temporary.compare(folder.size(), 4, L"~vfl") != 0 || target.size() <= folder.size() ||
            target.find_first_of(L"\\/", folder.size()) != std::wstring::npos)
            return false;
        // Pairs from before a bad line stay in `items`, so the caller must drop the list when the
        // result is false.
        items.emplace_back(temporary, target);
    }
    return !items.empty();
}

} // namespace

std::wstring ReplaceSet::TemporaryBeside(const std::wstring& devicePath) {
    // Shared by all threads of the process, so two calls never build the same name; the access
    // check below skips files left by an earlier process with the same id.
    static std::atomic<unsigned> counter{0};
    const std::wstring folder = FolderOf(devicePath);
    const std::wstring name = devicePath.substr(folder.size());
    for (;;) {
        const std::wstring candidate =
            folder + L"~vfl" + std::to_wstring(getpid()) + L"_" + std::to_wstring(++counter) + L"_" + name;
        std::string host;
        if (!files::ToHostPath(candidate, host) || access(host.c_str(), F_OK) != 0)
            return candidate;
    }
}

std::wstring ReplaceSet::JournalFor(const std::wstring& devicePath) {
    return devicePath + L".replacing";
}

int ReplaceSet::Recover(const std::wstring& journal) {
    std::string text;
    if (!files::FileExists(journal))
        return 1;
    std::vector<std::pair<std::wstring, std::wstring>> items;
    // The whole journal is parsed before the first rename, so a bad last line moves nothing.
    if (!files::ReadBinaryFile(journal, text) || !ParseJournal(text, FolderOf(journal), items))
        return 0; // not ours to act on: left for the user to see
    int ok = 1;
    std::string to;
    for (const auto& [temporary, target] : items)
        if (!RenameOver(temporary, target, to))
            ok = 0;
    // The folder is flushed before the journal goes, or a power cut could lose a rename together
    // with the record of it. One flush is enough, since ParseJournal admits a single folder. After
    // a failed rename the journal stays for another try.
    if (ok) {
        SyncFolderOf(to);
        files::DeleteFile(journal);
    }
    return ok;
}

void ReplaceSet::Add(const std::wstring& temporary, const std::wstring& target) {
    items_.emplace_back(temporary, target);
}

int ReplaceSet::Commit() {
    if (items_.empty())
        return 1;
    // The first pair added names the journal, so Recover has to be given JournalFor of that same
    // target.
    const std::wstring journal = JournalFor(items_.front().second);
    std::string journalHost;
    // One rename is one step: it needs no journal.
    if (items_.size() > 1 &&
        (!files::ToHostPath(journal, journalHost) || !files::WriteFileAtomically(journalHost, FormatJournal(items_)))) {
        Abandon();
        return 0;
    }
    int ok = 1;
    bool renamed = false;
    std::string to;
    for (const auto& [temporary, target] : items_) {
        if (RenameOver(temporary, target, to)) {
            renamed = true;
        } else if (!renamed) {
            // Nothing replaced yet: the change is given up whole.
            Abandon();
            if (!journalHost.empty())
                unlink(journalHost.c_str());
            return 0;
        } else {
            // An original is already replaced, so there is no way back: the remaining renames are
            // still tried and the journal is kept.
            ok = 0;
        }
    }
    // Cleared without unlinking: after a partial failure Recover still needs the leftover
    // temporaries, which Abandon in the destructor would otherwise remove.
    items_.clear();
    SyncFolderOf(to);
    if (ok && !journalHost.empty())
        unlink(journalHost.c_str());
    return ok;
}

// Touches only the temporaries, never the targets. The emptied list makes a second call, such as
// the destructor's, do nothing.
void ReplaceSet::Abandon() {
    for (const auto& item : items_) {
        std::string host;
        if (files::ToHostPath(item.first, host))
            unlink(host.c_str());
    }
    items_.clear();
}

/*
 * Swaps a job's files for its work files so that a stop at any moment can be picked up later.
 * Replace syncs the work files, writes the journal and then calls Recover, so a normal run and a
 * restart go through the same code. Nothing is kept in memory between calls: Recover reads the
 * journal and judges by which work, target and backup files exist how far an earlier run came. The
 * journal must be on disk before the first rename and be deleted last.
 */
#include "app/frame/job_replace.h"

#include "platform/files/device_root.h"
#include "platform/files/file_find.h"
#include "platform/files/file_ops.h"
#include "platform/text/utf8.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace job_replace {

namespace {

// Changing this text makes the reader refuse journals already on disk, and Recover then deletes
// them and reports kNone.
constexpr const char* kHeader = "veltra-replace 1";
// The reader also limits the count to two digits, so a limit above 99 needs both changed.
constexpr size_t kMaxEntries = 64;

// A dot before the last backslash belongs to a folder name: "\Jobs.old\Site" comes back whole,
// while "\Jobs\Site.csv" gives "\Jobs\Site".
std::wstring Stem(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || dot == 0 || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

// The trailing backslash stays, so the result's length is the offset of the file name;
// WorkExtensions relies on this.
std::wstring Folder(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring Backup(const std::wstring& target) { return target + L".old"; }

// FNV-1a over the bytes, in 32 bits; the multiplication is meant to wrap. Reading as unsigned char
// keeps bytes above 0x7F from being sign-extended.
uint32_t Checksum(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// The size counts the dot. Refusing spaces, line ends and further dots is what lets the journal
// hold one entry a line with a space before the flag.
bool ValidExtension(const std::string& extension) {
    if (extension.size() < 2 || extension.size() > 16 || extension[0] != '.')
        return false;
    for (size_t i = 1; i < extension.size(); ++i) {
        const char c = extension[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Makes a file's bytes, or a folder's entries, durable.
void SyncHost(const std::wstring& devicePath, bool folder) {
    std::string host;
    if (!files::ToHostPath(devicePath, host))
        return;
    // Syncing a file does not make its name durable; a rename is durable once the folder holding
    // it is synced, hence the folder mode.
    const int fd = open(host.c_str(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The extensions of the job's work files, as the folder lists them.
std::vector<std::wstring> WorkExtensions(const std::wstring& jobPath) {
    const std::wstring work = WorkName(jobPath);
    const std::wstring workStem = Stem(work);
    const std::wstring namePrefix = workStem.substr(Folder(workStem).size()) + L".";
    std::vector<std::wstring> extensions;
    for (const files::FindData& found : files::ListFiles(workStem + L".*")) {
        if (found.attributes & files::kAttributeDirectory || found.name.size() <= namePrefix.size())
            continue;
        // For "Site_TEMP.csv" the prefix "Site_TEMP." has 10 characters, so the cut at 9 keeps the
        // dot and gives ".csv".
        const std::wstring extension = found.name.substr(namePrefix.size() - 1);
        // A name such as "Site_TEMP.csv.old" gives ".csv.old", which the second dot rules out, so
        // it is neither moved nor deleted.
        if (ValidExtension(text::WideToUtf8(extension)))
            extensions.push_back(extension);
    }
    return extensions;
}

bool ReadJournal(const std::wstring& path, std::vector<Entry>& entries) {
    std::string host;
    if (!files::ToHostPath(path, host))
        return false;
    FILE* file = std::fopen(host.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::string text;
    char buffer[4096];
    size_t n;
    // The largest valid journal, 64 entries of at most 19 bytes each, stays under 1300 bytes; the
    // limit only bounds the memory a stray large file can take.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 65536)
        text.append(buffer, n);
    std::fclose(file);
    return ParseJournal(text, entries);
}

} // namespace

// The dot test must match the one in Stem, so that Stem(WorkName(path)) is the job's stem plus
// "_TEMP" for a name with an extension.
std::wstring WorkName(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    if (dot == std::wstring::npos || dot == 0 || (slash != std::wstring::npos && dot < slash))
        return path;
    return path.substr(0, dot) + L"_TEMP" + path.substr(dot);
}

std::wstring JournalPath(const std::wstring& jobPath) { return jobPath + L".replace"; }

std::string FormatJournal(const std::vector<Entry>& entries) {
    std::string text = std::string(kHeader) + "\n" + std::to_string(entries.size()) + "\n";
    for (const Entry& entry : entries)
        text += text::WideToUtf8(entry.extension) + " " + (entry.targetExisted ? "1" : "0") + "\n";
    char end[32];
    // The end line is 13 bytes: "end ", eight lower-case hex digits and a line end. The reader
    // checks this length.
    std::snprintf(end, sizeof end, "end %08x\n", Checksum(text));
    return text + end;
}

namespace {

// Adds entries as it reads, so a refusal can leave some behind; ParseJournal clears them.
bool ParseWholeJournal(const std::string& text, std::vector<Entry>& entries) {
    const size_t endLine = text.rfind("end ");
    if (endLine == std::string::npos || text.size() != endLine + 13 || text.back() != '\n')
        return false;
    const std::string body = text.substr(0, endLine);
    if (body.empty() || body.back() != '\n')
        return false;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08x", Checksum(body));
    if (text.compare(endLine + 4, 8, expected) != 0)
        return false;
    std::istringstream lines(body);
    std::string line;
    // At most two digits with no leading zero: std::stoul cannot throw, and each count has one
    // spelling, as the writer makes it.
    if (!std::getline(lines, line) || line != kHeader || !std::getline(lines, line) || line.empty() ||
        line.size() > 2 || line.find_first_not_of("0123456789") != std::string::npos || line[0] == '0')
        return false;
    const size_t count = std::stoul(line);
    if (count == 0 || count > kMaxEntries)
        return false;
    for (size_t i = 0; i < count; ++i) {
        // The shortest entry is ".a 1", 4 characters; a shorter line could not be split into
        // extension and flag below.
        if (!std::getline(lines, line) || line.size() < 4)
            return false;
        const std::string flag = line.substr(line.size() - 2);
        const std::string extension = line.substr(0, line.size() - 2);
        if ((flag != " 0" && flag != " 1") || !ValidExtension(extension))
            return false;
        for (const Entry& seen : entries)
            if (text::WideToUtf8(seen.extension) == extension)
                return false;
        entries.push_back({text::Utf8ToWide(extension), flag == " 1"});
    }
    // Lines beyond the stated count make the journal invalid.
    return !std::getline(lines, line);
}

} // namespace

bool ParseJournal(const std::string& text, std::vector<Entry>& entries) {
    entries.clear();
    if (ParseWholeJournal(text, entries))
        return true;
    entries.clear();
    return false;
}

void DeleteWorkFiles(const std::wstring& jobPath) {
    const std::wstring workStem = Stem(WorkName(jobPath));
    for (const std::wstring& extension : WorkExtensions(jobPath))
        files::DeleteFile(workStem + extension);
}

bool Replace(const std::wstring& jobPath) {
    const std::wstring stem = Stem(jobPath);
    const std::wstring workStem = Stem(WorkName(jobPath));
    const std::wstring journal = JournalPath(jobPath);
    std::vector<Entry> entries;
    for (const std::wstring& extension : WorkExtensions(jobPath)) {
        // The contents go to disk before the journal does, since a journal that outlives a stop
        // lets Recover move these files into place.
        SyncHost(workStem + extension, false);
        // Recorded now because, once the renames start, a new target cannot be told from an old
        // one by its existence.
        entries.push_back({extension, files::FileExists(stem + extension)});
    }
    std::string host;
    // Nothing has been renamed yet at this point, so deleting the work files is all the undoing
    // needed.
    if (entries.empty() || entries.size() > kMaxEntries || !files::ToHostPath(journal, host) ||
        !files::WriteFileAtomically(host, FormatJournal(entries))) {
        DeleteWorkFiles(jobPath);
        return false;
    }
    // Makes the journal's name durable before Recover renames anything.
    SyncHost(Folder(jobPath), true);
    // A work file that went missing after the journal was written rolls the job back: no replace.
    return Recover(jobPath) == Recovery::kFinished;
}

Recovery Recover(const std::wstring& jobPath) {
    const std::wstring journal = JournalPath(jobPath);
    if (!files::FileExists(journal))
        return Recovery::kNone;
    std::vector<Entry> entries;
    if (!ReadJournal(journal, entries)) {
        // A journal is whole before anything is renamed: one that is not names nothing begun.
        files::DeleteFile(journal);
        return Recovery::kNone;
    }
    const std::wstring stem = Stem(jobPath);
    const std::wstring workStem = Stem(WorkName(jobPath));
    bool complete = true;
    // A target alone is enough: after a stop among the moves, an entry already moved has no work
    // file left, only its target.
    for (const Entry& entry : entries)
        complete = complete && (files::FileExists(workStem + entry.extension) || files::FileExists(stem + entry.extension));

    if (complete) {
        for (const Entry& entry : entries) {
            const std::wstring target = stem + entry.extension;
            // With the work file gone the target may already be the new file, and with a backup
            // present the old one is already aside. Renaming in either case could put new content
            // over the old copy.
            if (entry.targetExisted && files::FileExists(target) && files::FileExists(workStem + entry.extension) &&
                !files::FileExists(Backup(target)))
                files::MoveFile(target, Backup(target));
        }
        SyncHost(Folder(jobPath), true);
        for (const Entry& entry : entries) {
            const std::wstring work = workStem + entry.extension;
            const std::wstring target = stem + entry.extension;
            // Moved by an earlier run; its target must stay.
            if (!files::FileExists(work))
                continue;
            // A target here is the old file itself when its backup could not be made aside.
            if (files::FileExists(target) && !files::FileExists(Backup(target)) && entry.targetExisted)
                files::MoveFile(target, Backup(target));
            if (files::FileExists(target))
                files::DeleteFile(target);
            files::MoveFile(work, target);
        }
        SyncHost(Folder(jobPath), true);
        // The backups go only after the new names are synced, and the journal after them. A stop
        // in between leaves a journal whose next run finds nothing to move and repeats just this
        // clean-up.
        for (const Entry& entry : entries)
            files::DeleteFile(Backup(stem + entry.extension));
        files::DeleteFile(journal);
        SyncHost(Folder(jobPath), true);
        return Recovery::kFinished;
    }

    for (const Entry& entry : entries) {
        const std::wstring target = stem + entry.extension;
        if (entry.targetExisted) {
            // Without a backup the target is left as it stands.
            if (files::FileExists(Backup(target))) {
                if (files::FileExists(target))
                    files::DeleteFile(target);
                files::MoveFile(Backup(target), target);
            }
        } else if (!files::FileExists(workStem + entry.extension)) {
            files::DeleteFile(target); // a file the job did not have
        }
        // Deleted only after the test above, which takes a missing work file as the sign that it
        // had become the target.
        files::DeleteFile(workStem + entry.extension);
    }
    // The restored names must be durable before the journal goes, as nothing else would tell a
    // restart to finish the rollback.
    SyncHost(Folder(jobPath), true);
    files::DeleteFile(journal);
    SyncHost(Folder(jobPath), true);
    return Recovery::kRolledBack;
}

} // namespace job_replace

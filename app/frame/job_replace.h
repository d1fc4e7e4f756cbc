// Replacing a job's files by the files a work map wrote beside them, as one set that survives a
// stop at any moment. The work files carry the job's name with "_TEMP" before the extension; each
// replaces the job's file of the same extension. A journal beside the job ("<job>.replace") lists
// the extensions and whether the job had that file; it is written whole (temporary file, fsync,
// rename) before the first rename. Then every old file is renamed to its backup ("<file>.old"),
// every work file into place, and the backups and the journal go. Recover, run before a job is
// opened, finishes a replace the journal names, or rolls it back when a work file is missing.
#pragma once

#include <string>
#include <vector>

namespace job_replace {

struct Entry {
    std::wstring extension; // ".csv"
    bool targetExisted = false;
};

// The work name of a job file: "_TEMP" before its last "." (the name unchanged when that "." is
// its first character or there is none).
std::wstring WorkName(const std::wstring& path);
std::wstring JournalPath(const std::wstring& jobPath);

// The journal's text and its reader. Parse accepts only a whole journal: the header, a count, that
// many entries (an extension of "." and 1 to 15 letters, digits or "_", and 0 or 1), and the end
// line with the checksum of everything before it.
std::string FormatJournal(const std::vector<Entry>& entries);
bool ParseJournal(const std::string& text, std::vector<Entry>& entries);

// Deletes the work files of a job (left by a replace that never began).
void DeleteWorkFiles(const std::wstring& jobPath);

// Replaces the job's files by its work files. False, with the work files deleted and the job as
// it was, when it fails before the first rename (no work file, a journal that cannot be written).
bool Replace(const std::wstring& jobPath);

enum class Recovery { kNone, kFinished, kRolledBack };
// Completes or undoes a replace that a stop interrupted.
Recovery Recover(const std::wstring& jobPath);

} // namespace job_replace

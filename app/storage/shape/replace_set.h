// Finished temporary files that replace their originals together: a pack writes each rewritten
// file beside its original, flushed to the device, and only when every file of one change is
// ready are they renamed over the originals. Temporaries never committed are removed, so a failed
// or interrupted change leaves every original as it was.
//
// Renaming several files is several steps: before the first, a set of two or more writes a
// journal of its renames beside the first original (written whole and flushed), and removes it
// after the last. A journal found when the files are opened again belongs to a change cut off
// between two renames; Recover finishes its renames, so the files are never of two generations.
#pragma once

#include <string>
#include <vector>

class ReplaceSet {
public:
    ReplaceSet() = default;
    ReplaceSet(const ReplaceSet&) = delete;
    ReplaceSet& operator=(const ReplaceSet&) = delete;
    ~ReplaceSet() { Abandon(); }

    // A device path for a new temporary file in the folder of `devicePath`, keeping its name and
    // extension behind a prefix with the process id ("\Jobs\~vfl1234_3_roads.shp"); nothing is
    // created.
    static std::wstring TemporaryBeside(const std::wstring& devicePath);
    // The journal of the sets whose first original is `devicePath`.
    static std::wstring JournalFor(const std::wstring& devicePath);
    // Finishes the renames of a journal left by a cut-off change; 1 when no change is left
    // unfinished (also when there was no journal).
    static int Recover(const std::wstring& journal);

    // The finished temporary replaces `target` at Commit.
    void Add(const std::wstring& temporary, const std::wstring& target);
    // Renames every temporary over its target; 1 when all were renamed. When a rename fails after
    // an earlier one succeeded, the journal stays, and Recover finishes the change.
    int Commit();
    // Removes every temporary not yet committed.
    void Abandon();
    bool Empty() const { return items_.empty(); }

private:
    std::vector<std::pair<std::wstring, std::wstring>> items_;
};

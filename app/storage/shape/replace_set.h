// Finished temporary files that replace their originals together: a pack writes each rewritten
// file beside its original, flushed to the device, and only when every file of one change is
// ready are they renamed over the originals. Temporaries never committed are removed, so a failed
// or interrupted change leaves every original as it was.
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
    // extension behind a prefix ("\Jobs\~vfl3_roads.shp"); nothing is created.
    static std::wstring TemporaryBeside(const std::wstring& devicePath);
    // The finished temporary replaces `target` at Commit.
    void Add(const std::wstring& temporary, const std::wstring& target);
    // Renames every temporary over its target; 1 when all were renamed.
    int Commit();
    // Removes every temporary not yet committed.
    void Abandon();
    bool Empty() const { return items_.empty(); }

private:
    std::vector<std::pair<std::wstring, std::wstring>> items_;
};

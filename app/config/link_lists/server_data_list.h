// The server link lists, "dip_data.txt" (direct-IP servers) and "ntrip_data.txt" (NTRIP casters),
// in the device's root folder: one row per entry under a versioned header line, the entry saved
// last first, at most 100 entries. An older headerless layout that keeps the list column by column
// is read too. A save replaces the file through a temporary file, so a failed save leaves the old
// list whole. The NTRIP password is kept protected in the file.
#pragma once

#include "app/config/link_lists/link_records.h"

#include <string>
#include <string_view>
#include <vector>

// One server list; `Format` (DipFormat, NtripFormat) knows its file.
template <class Format> class ServerDataList {
public:
    using Record = typename Format::Record;
    static constexpr int kMaxEntries = 100;

    // Empties the list and reads the file. False when it cannot be opened or its older layout is
    // broken (the list stays empty then); a missing or empty file gives an empty list.
    bool Load();
    // Writes the header and every row; false when the file could not be replaced (the old file and
    // this list stay as they were).
    bool Save() const;

    // The readers of Load on the file's bytes.
    bool Read(std::string_view bytes);

    // A new entry at the top (atFront) or at the end; past 100 entries the last goes when atFront is
    // set, else the first.
    void AddEntry(bool atFront, const Record& record);
    void ReplaceAt(int index, const Record& record);
    void RemoveAt(int index, int count = 1);
    // The index of the first entry that matches (its name not compared), or -1; `name` gets that
    // entry's name.
    int Find(const Record& record, std::string* name = nullptr) const;

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Record& GetAt(int index) const { return m_entries[static_cast<size_t>(index)]; }

private:
    std::vector<Record> m_entries;
};

struct DipFormat {
    using Record = DipData;
    static const wchar_t* const kFileName;
    static const char* const kHeader;
    static bool ReadRow(std::string_view line, Record& record);
    static bool WriteRow(const Record& record, std::string& out);
    static bool ReadOlderLayout(std::string_view bytes, std::vector<Record>& entries);
    static bool Matches(const Record& a, const Record& b);
};

struct NtripFormat {
    using Record = NtripData;
    static const wchar_t* const kFileName;
    static const char* const kHeader;
    static bool ReadRow(std::string_view line, Record& record);
    static bool WriteRow(const Record& record, std::string& out);
    static bool ReadOlderLayout(std::string_view bytes, std::vector<Record>& entries);
    static bool Matches(const Record& a, const Record& b);
};

using DipDataList = ServerDataList<DipFormat>;
using NtripDataList = ServerDataList<NtripFormat>;

extern template class ServerDataList<DipFormat>;
extern template class ServerDataList<NtripFormat>;

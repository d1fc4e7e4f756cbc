// One registry hive (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE): a tree of keys with typed values, kept
// in one text file (hive_text.h) that is loaded at the first use and rewritten whole after every
// change through a temporary file, fsync and rename, so a crash or a full disk leaves the old file.
//
// Names of keys and values compare without regard to case and keep the case they were created with.
// Subkeys enumerate in the order of their case-folded names, values in the order they were first set.
// A change whose file write fails is undone in memory and returns kWriteFailed, so what the program
// reads is always what the file holds. Rewriting a value with the data it already has writes nothing.
//
// A file that is not a whole hive file is reported on stderr with its name and the reason, moved
// aside to "<file>.damaged-YYYYMMDD-HHMMSS" (UTC) and the hive starts empty; Status() tells the
// program. If it cannot be moved, or cannot be read at all, it stays untouched and every change
// fails with kWriteFailed rather than replace it.
//
// Two processes may share one hive file (the home screen and the program on one device root): a
// change takes an exclusive lock on "<file>.lock", reads the file again when it differs from what
// this process last read or wrote and merges it into the tree (keys that stayed keep their handles,
// keys the other process deleted read as deleted), then applies the change and writes.
//
// Thread-safe: one mutex guards the tree and the file. Keys held by the caller (KeyRef) stay valid
// as objects after their key is deleted; operations on them then return kKeyDeleted.
#pragma once

#include "platform/registry/key_node.h"
#include "platform/registry/value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace registry {

// Results, with the platform's numbers (ERROR_SUCCESS ...), so the system's comparisons keep their sense.
enum Result : long {
    kSuccess = 0,
    kNotFound = 2,          // no such key or value
    kAccessDenied = 5,      // a hive's root cannot be deleted
    kInvalidHandle = 6,     // not an open key (closed or never opened)
    kInvalidParameter = 87, // empty or over-long name, "\" in a key name, empty path component
    kNoMoreItems = 259,     // enumeration index past the last item
    kWriteFailed = 1013,    // the hive file could not be written; nothing changed
    kKeyDeleted = 1018,     // the key was deleted while it was open
};

struct KeyInfo {
    std::uint32_t subkeys = 0;
    std::uint32_t values = 0;
    std::uint32_t longestSubkeyName = 0; // in characters
    std::uint32_t longestValueName = 0;  // in characters
};

// What the load found: Fine also when there was no file yet.
struct HiveStatus {
    enum class State { Fine, Damaged, Unreadable };
    State state = State::Fine;
    std::string message; // the report that went to stderr; empty when Fine
    std::string keptAs;  // where the damaged file was moved; empty when it was not moved
};

class Hive {
public:
    using KeyRef = std::shared_ptr<KeyNode>;
    // Writes the bytes to the host path so that the old file stays whole on failure.
    using Writer = std::function<bool(const std::string& hostPath, const std::string& bytes)>;

    // `hiveName` ("HKEY_CURRENT_USER") heads the file; the writer is the seam for failure tests.
    Hive(std::string hostPath, std::wstring hiveName, Writer writer = {});

    const std::string& HostPath() const { return m_path; }
    // Loads the file when that has not happened yet, and tells what the load found.
    HiveStatus Status();

    // The hive's root key (loads the file at the first call).
    KeyRef Root();

    // Opens or creates `subKey` ("A\B\C", relative to `parent`; empty: `parent` itself), with any
    // missing keys on the way. `created` tells whether the last key was new.
    long CreateKey(const KeyRef& parent, std::wstring_view subKey, KeyRef& result, bool* created = nullptr);
    long OpenKey(const KeyRef& parent, std::wstring_view subKey, KeyRef& result);
    // Deletes `subKey` (must not be empty) with all its subkeys and values, as the device does.
    long DeleteKey(const KeyRef& parent, std::wstring_view subKey);

    // Value names may be empty (the key's default value).
    long SetValue(const KeyRef& key, std::wstring_view name, const Value& value);
    long QueryValue(const KeyRef& key, std::wstring_view name, Value& value);
    long DeleteValue(const KeyRef& key, std::wstring_view name);

    // The index-th subkey's name, or the index-th value; kNoMoreItems past the end.
    long EnumKey(const KeyRef& key, std::uint32_t index, std::wstring& name);
    long EnumValue(const KeyRef& key, std::uint32_t index, std::wstring& name, Value* value);
    long QueryInfo(const KeyRef& key, KeyInfo& info);

private:
    void LoadLocked();
    long CheckLocked(const KeyRef& key) const;
    long WalkLocked(const KeyRef& parent, std::wstring_view subKey, bool create, KeyRef& result, KeyRef* firstNew);
    long CommitLocked();
    // Takes in what another process wrote to the file since this one last read or wrote it.
    void RefreshLocked();
    // Runs `operation` under the lock once the hive is loaded and `key` is live.
    template <class Operation> long OnLiveKey(const KeyRef& key, Operation operation) {
        std::lock_guard lock(m_mutex);
        LoadLocked();
        if (long rc = CheckLocked(key))
            return rc;
        return operation();
    }
    // The same for a change: under the file lock, with the file's news taken in first.
    long OnLiveKeyForChange(const KeyRef& key, const std::function<long()>& operation);

    std::mutex m_mutex;
    std::string m_path;
    std::wstring m_hiveName;
    Writer m_writer;
    bool m_loaded = false;
    bool m_writable = true;
    HiveStatus m_status;
    KeyRef m_root;
    std::string m_written; // the file as last read or written, to skip rewriting identical bytes
};

} // namespace registry


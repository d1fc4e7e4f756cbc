// The device registry as the program calls it: two hives, HKEY_CURRENT_USER (kCurrentUser) and
// HKEY_LOCAL_MACHINE (kLocalMachine), reached through key handles the way the platform's
// RegCreateKeyEx / RegOpenKeyEx / RegCloseKey / RegDeleteKey / RegSetValueEx / RegQueryValueEx /
// RegDeleteValue / RegEnumKeyEx / RegEnumValue / RegQueryInfoKey are used.
//
// Files: "<device root>/Windows/Registry/HKCU.reg" and ".../HKLM.reg" (existing folders matched
// without regard to case, as device paths are), each loaded at the first use of its hive; the text
// form is in hive_text.h, loading, saving, damage and locking in hive.h. Every call returns kSuccess
// (0) or one of the Result codes of hive.h; a change is on disk when its call returns kSuccess.
//
// Thread-safe. A handle is an opaque number valid until CloseKey; the two root handles never close.
#pragma once

#include "platform/registry/hive.h"
#include "platform/registry/value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace registry {

using Key = std::uint32_t;

// The platform's numbers for the two predefined keys.
inline constexpr Key kCurrentUser = 0x80000001u;
inline constexpr Key kLocalMachine = 0x80000002u;

// Opens `subKey` ("Software\Brenlow\Veltra Field"; empty opens `parent` again), creating it and any
// missing keys on the way. `created` (optional) tells whether the key is new.
long CreateKey(Key parent, std::wstring_view subKey, Key& result, bool* created = nullptr);
// Opens an existing key; kNotFound when it or a key on the way does not exist.
long OpenKey(Key parent, std::wstring_view subKey, Key& result);
long CloseKey(Key key);
// Deletes `subKey` with everything under it (the device's RegDeleteKey is recursive); handles open
// on it or below it get kKeyDeleted from then on. A root handle cannot be deleted.
long DeleteKey(Key parent, std::wstring_view subKey);

long SetValue(Key key, std::wstring_view name, const Value& value);
long QueryValue(Key key, std::wstring_view name, Value& value);
long DeleteValue(Key key, std::wstring_view name);

// Enumeration by index from 0 until kNoMoreItems: subkeys ordered by their case-folded names,
// values in the order they were first set. Deleting the last-enumerated item keeps the others' indexes
// below it, so "enumerate from the last to the first and delete each" works.
long EnumKey(Key key, std::uint32_t index, std::wstring& name);
long EnumValue(Key key, std::uint32_t index, std::wstring& name, Value* value = nullptr);
long QueryInfoKey(Key key, KeyInfo& info);

// The host path of a root's hive file (empty for another handle); the start-up log names it.
std::string HiveFilePath(Key root);
// What loading the root's hive found (loads it now when it was not yet); a Damaged or Unreadable
// state was reported on stderr and the program may tell the user.
HiveStatus StoreStatus(Key root);

// Forgets both hives and closes every handle; the next call loads them again from the device root
// as it is then. For a change of device root, and for tests that reload from disk.
void UnloadHives();

// Closes the key it holds when it goes out of scope.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() { Reset(); }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    Key Get() const { return m_key; }
    // Closes the held key and gives the slot to an Open/Create call: CreateKey(root, path, key.Out()).
    Key& Out() {
        Reset();
        return m_key;
    }
    void Reset() {
        if (m_key)
            CloseKey(m_key);
        m_key = 0;
    }

private:
    Key m_key = 0;
};

} // namespace registry

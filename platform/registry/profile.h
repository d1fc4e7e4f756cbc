// The framework's profile functions on a registry root key: sections are subkeys of
// "Software\<company>\<application>" under a root (HKEY_CURRENT_USER for the program), entries are
// values in them. Numbers are REG_DWORD, texts REG_SZ, byte blocks REG_BINARY.
//
//   registry::Profile profile(registry::kCurrentUser, L"Brenlow", L"Veltra Field");
//   int mode = profile.GetInt(L"Settings", L"SurveyMode", 1);
//   profile.WriteString(L"File", L"Recent", path);
//
// A read of a missing key or value, or of a value of another type, gives the default. Writes create
// the section when missing and return false when the hive file could not be written. Each call
// opens and closes its section, so a Profile may be shared between threads. The secret settings
// that are stored protected go through Get/WriteBinary or Get/WriteString of a layer above this one.
#pragma once

#include "platform/registry/registry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace registry {

class Profile {
public:
    Profile(Key root, const std::wstring& company, const std::wstring& application);

    // "Software\<company>\<application>"
    const std::wstring& KeyPath() const { return m_path; }

    // The stored 32-bit number read as signed, so negative lengths written by WriteInt come back.
    int GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const;
    bool WriteInt(const std::wstring& section, const std::wstring& entry, int value);

    std::wstring GetString(const std::wstring& section, const std::wstring& entry,
                           const std::wstring& defaultValue = {}) const;
    bool WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value);

    // False (and `bytes` emptied) when the entry is missing or not binary.
    bool GetBinary(const std::wstring& section, const std::wstring& entry, std::vector<std::uint8_t>& bytes) const;
    bool WriteBinary(const std::wstring& section, const std::wstring& entry, const std::vector<std::uint8_t>& bytes);

    // Removes one entry, or a whole section with its entries; true also when there was nothing to remove.
    bool DeleteEntry(const std::wstring& section, const std::wstring& entry);
    bool DeleteSection(const std::wstring& section);

private:
    bool Read(const std::wstring& section, const std::wstring& entry, ValueType type, Value& value) const;
    bool Write(const std::wstring& section, const std::wstring& entry, const Value& value);

    Key m_root;
    std::wstring m_path;
};

} // namespace registry

/*
 * Turns section and entry names into registry calls: reads open the section's key, writes create
 * it, and the typed getters and setters add only the conversion to and from Value. A ScopedKey
 * closes the section's handle on every return path, so a Profile keeps nothing but its root and
 * path between calls.
 */
#include "platform/registry/profile.h"

namespace registry {

Profile::Profile(Key root, const std::wstring& company, const std::wstring& application)
    : m_root(root), m_path(L"Software\\" + company + L"\\" + application) {}

bool Profile::Read(const std::wstring& section, const std::wstring& entry, ValueType type, Value& value) const {
    ScopedKey key;
    if (OpenKey(m_root, m_path + L"\\" + section, key.Out()) != kSuccess)
        return false;
    // The type is checked after the query, so `value` may already be filled when this returns
    // false; the getters use it only after true.
    return QueryValue(key.Get(), entry, value) == kSuccess && value.type == type;
}

bool Profile::Write(const std::wstring& section, const std::wstring& entry, const Value& value) {
    ScopedKey key;
    // CreateKey also opens a section that exists, so first and later writes take the same path.
    if (CreateKey(m_root, m_path + L"\\" + section, key.Out()) != kSuccess)
        return false;
    return SetValue(key.Get(), entry, value) == kSuccess;
}

int Profile::GetInt(const std::wstring& section, const std::wstring& entry, int defaultValue) const {
    Value value;
    if (!Read(section, entry, ValueType::Dword, value))
        return defaultValue;
    return static_cast<int>(value.number);
}

bool Profile::WriteInt(const std::wstring& section, const std::wstring& entry, int value) {
    // -5 is stored as 4294967291, and the cast in GetInt turns it back into -5.
    return Write(section, entry, Value::Dword(static_cast<std::uint32_t>(value)));
}

std::wstring Profile::GetString(const std::wstring& section, const std::wstring& entry,
                                const std::wstring& defaultValue) const {
    Value value;
    if (!Read(section, entry, ValueType::String, value))
        return defaultValue;
    return value.text;
}

bool Profile::WriteString(const std::wstring& section, const std::wstring& entry, const std::wstring& value) {
    return Write(section, entry, Value::String(value));
}

bool Profile::GetBinary(const std::wstring& section, const std::wstring& entry,
                        std::vector<std::uint8_t>& bytes) const {
    Value value;
    bytes.clear();
    if (!Read(section, entry, ValueType::Binary, value))
        return false;
    bytes = std::move(value.bytes);
    return true;
}

bool Profile::WriteBinary(const std::wstring& section, const std::wstring& entry,
                          const std::vector<std::uint8_t>& bytes) {
    return Write(section, entry, Value::Binary(bytes));
}

bool Profile::DeleteEntry(const std::wstring& section, const std::wstring& entry) {
    ScopedKey key;
    // Opened rather than created, so that removing an entry from a missing section does not leave
    // an empty section behind.
    long rc = OpenKey(m_root, m_path + L"\\" + section, key.Out());
    if (rc == kNotFound)
        return true;
    if (rc != kSuccess)
        return false;
    rc = DeleteValue(key.Get(), entry);
    return rc == kSuccess || rc == kNotFound;
}

bool Profile::DeleteSection(const std::wstring& section) {
    // The section goes with any keys below it, since DeleteKey is recursive.
    long rc = DeleteKey(m_root, m_path + L"\\" + section);
    return rc == kSuccess || rc == kNotFound;
}

} // namespace registry

/*
 * Keeps a tree of registry keys in memory and in step with one text file. Reading calls take the
 * mutex, load the file if that has not happened yet and look at the tree. Changing calls take the
 * mutex, then the file lock, bring in another process's changes through RefreshLocked, alter the
 * tree and write it whole through CommitLocked; when the write fails they put the tree back.
 * Methods ending in Locked expect the mutex to be held. A key handle is live while its parent
 * links lead to m_root, which is how both deletion and merging invalidate handles.
 */
#include "platform/registry/hive.h"

#include "platform/files/device_root.h"
#include "platform/registry/hive_text.h"
#include "platform/text/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace registry {

namespace {

constexpr size_t kMaxKeyName = 255; // the device's limits, in characters
constexpr size_t kMaxValueName = 16383;

// The lock file beside the hive that serialises changes between processes; held while it lives.
class ChangeLock {
public:
    // The lock lies on a file of its own because the hive file is replaced by rename at a write,
    // and a lock on it would stay with the old file. The folder is made first, as it may not be
    // there yet on a new device.
    explicit ChangeLock(const std::string& hivePath) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(hivePath).parent_path(), ec);
        m_fd = ::open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~ChangeLock() {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    int m_fd = -1;
};

// Makes `mine` hold what `theirs` holds, keeping the nodes of keys both have (their handles stay
// valid); keys only `mine` had are cut off, so their handles read as deleted.
void MergeTree(const std::shared_ptr<KeyNode>& mine, KeyNode& theirs) {
    mine->values = std::move(theirs.values);
    std::vector<std::shared_ptr<KeyNode>> merged;
    merged.reserve(theirs.subkeys.size());
    for (const std::shared_ptr<KeyNode>& sub : theirs.subkeys) {
        bool found = false;
        // mine->subkeys stays as it was until the last line, so this search and the pass over the
        // old keys both see the state before the merge.
        const size_t at = mine->FindSubkey(sub->folded, found);
        // A key new to this process is taken over as it is, with its whole subtree; only its own
        // parent link has to change.
        std::shared_ptr<KeyNode> node = found ? mine->subkeys[at] : sub;
        if (found)
            MergeTree(node, *sub);
        node->parent = mine;
        merged.push_back(std::move(node));
    }
    // Example: mine has A and B, theirs has A and C. merged becomes A (the node of mine) and C
    // (the node of theirs); B is missing from it and loses its parent, so CheckLocked answers
    // kKeyDeleted for B and for anything below it.
    for (const std::shared_ptr<KeyNode>& old : mine->subkeys)
        if (std::find(merged.begin(), merged.end(), old) == merged.end())
            old->parent.reset();
    mine->subkeys = std::move(merged);
}

} // namespace

void Hive::RefreshLocked() {
    if (!m_loaded) {
        LoadLocked();
        return;
    }
    if (!m_writable)
        return;
    std::ifstream in(m_path, std::ios::binary);
    if (!in.is_open())
        return; // gone or unreadable: what this process holds is written back
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    if (in.bad() || bytes == m_written)
        return;
    // Parsed into a separate tree, so a file that fails halfway leaves m_root untouched.
    auto fresh = std::make_shared<KeyNode>();
    std::string error;
    if (!ParseHiveText(bytes, fresh, error))
        return; // a damaged file is replaced by this process's whole tree at the write
    MergeTree(m_root, *fresh);
    m_written = std::move(bytes);
}

// The liveness check must come after the refresh, since the merge may have cut the key off. The
// operation runs with both locks held and must not call a method that takes the mutex again, as it
// is not recursive.
long Hive::OnLiveKeyForChange(const KeyRef& key, const std::function<long()>& operation) {
    std::lock_guard lock(m_mutex);
    ChangeLock shared(m_path);
    RefreshLocked();
    if (long rc = CheckLocked(key))
        return rc;
    return operation();
}

Hive::Hive(std::string hostPath, std::wstring hiveName, Writer writer)
    : m_path(std::move(hostPath)), m_hiveName(std::move(hiveName)), m_writer(std::move(writer)) {
    if (!m_writer)
        m_writer = [](const std::string& path, const std::string& bytes) {
            return files::WriteFileAtomically(path, bytes);
        };
}

void Hive::LoadLocked() {
    if (m_loaded)
        return;
    // Set before the attempt, so a failed load is not tried again and is reported once.
    m_loaded = true;
    m_root = std::make_shared<KeyNode>();

    std::error_code ec;
    // exists() also returns false when it cannot tell, and then sets ec; that case goes on to the
    // read below, so it is not taken for a new device.
    if (!std::filesystem::exists(m_path, ec) && !ec)
        return; // a new device: an empty hive, written at the first change
    int readError = std::filesystem::is_directory(m_path, ec) ? EISDIR : 0;
    std::string bytes;
    if (!readError) {
        errno = 0;
        std::ifstream in(m_path, std::ios::binary);
        if (in.is_open())
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad())
            readError = errno ? errno : EIO;
    }
    if (readError) {
        m_writable = false;
        m_status.state = HiveStatus::State::Unreadable;
        m_status.message = "registry: cannot read " + m_path + " (" + std::strerror(readError) +
                           "); it is left as it is, the registry starts empty and changes are not saved";
        std::fprintf(stderr, "%s\n", m_status.message.c_str());
        return;
    }

    std::string error;
    if (ParseHiveText(bytes, m_root, error)) {
        m_written = bytes;
        return;
    }
    m_root = std::make_shared<KeyNode>(); // nothing of a damaged file is half taken
    m_status.state = HiveStatus::State::Damaged;
    std::string aside = files::DamagedFileName(m_path);
    // After the move m_written is still empty and m_writable still true, so the next commit writes
    // a new file at the old path.
    if (std::rename(m_path.c_str(), aside.c_str()) == 0) {
        m_status.keptAs = aside;
        m_status.message = "registry: " + m_path + " is damaged (" + error + "); it was kept as " + aside +
                           " and the registry starts empty";
    } else {
        m_writable = false;
        m_status.message = "registry: " + m_path + " is damaged (" + error + ") and could not be moved aside (" +
                           std::strerror(errno) + "); it is left as it is and changes are not saved";
    }
    std::fprintf(stderr, "%s\n", m_status.message.c_str());
}

HiveStatus Hive::Status() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    return m_status;
}

Hive::KeyRef Hive::Root() {
    std::lock_guard lock(m_mutex);
    LoadLocked();
    return m_root;
}

long Hive::CheckLocked(const KeyRef& key) const {
    if (!key)
        return kInvalidHandle;
    // A key is live while its chain of parents reaches this hive's root.
    KeyRef at = key;
    // The root itself passes at once. A key of another hive ends at that hive's root, which has no
    // parent, and so reads as deleted.
    while (at != m_root) {
        KeyRef up = at->parent.lock();
        if (!up)
            return kKeyDeleted;
        at = std::move(up);
    }
    return kSuccess;
}

long Hive::WalkLocked(const KeyRef& parent, std::wstring_view subKey, bool create, KeyRef& result, KeyRef* firstNew) {
    LoadLocked();
    if (long rc = CheckLocked(parent))
        return rc;
    // The loop alone would accept "A\": after "A" start is 2, the length of the text, and it ends
    // without seeing the empty last part.
    if (!subKey.empty() && subKey.back() == L'\\')
        return kInvalidParameter;
    KeyRef key = parent;
    size_t start = 0;
    while (start < subKey.size()) {
        size_t end = subKey.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = subKey.size();
        std::wstring_view name = subKey.substr(start, end - start);
        if (name.empty() || name.size() > kMaxKeyName)
            return kInvalidParameter; // "A\\B", "\A" and over-long names
        bool found = false;
        size_t at = key->FindSubkey(FoldKeyName(name), found);
        if (found) {
            key = key->subkeys[at];
        } else if (create) {
            key = key->AddSubkey(key, std::wstring(name));
            // Only the topmost new key is noted; removing it in CreateKey takes the whole new
            // branch away.
            if (firstNew && !*firstNew)
                *firstNew = key;
        } else {
            return kNotFound;
        }
        start = end + 1;
    }
    result = key;
    return kSuccess;
}

// Callers change the tree first and undo that when this returns an error. m_written changes only
// after a successful write, so the next commit still compares with the text last read or written.
long Hive::CommitLocked() {
    if (!m_writable)
        return kWriteFailed;
    std::string bytes = FormatHiveText(*m_root, m_hiveName);
    if (bytes == m_written)
        return kSuccess;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_path).parent_path(), ec);
    if (!m_writer(m_path, bytes))
        return kWriteFailed;
    m_written = std::move(bytes);
    return kSuccess;
}

long Hive::CreateKey(const KeyRef& parent, std::wstring_view subKey, KeyRef& result, bool* created) {
    std::lock_guard lock(m_mutex);
    ChangeLock shared(m_path);
    RefreshLocked();
    KeyRef firstNew;
    KeyRef key;
    if (long rc = WalkLocked(parent, subKey, true, key, &firstNew))
        return rc;
    if (firstNew) {
        if (long rc = CommitLocked()) {
            firstNew->parent.lock()->RemoveSubkey(firstNew);
            return rc;
        }
    }
    if (created)
        *created = firstNew != nullptr;
    result = std::move(key);
    return kSuccess;
}

long Hive::OpenKey(const KeyRef& parent, std::wstring_view subKey, KeyRef& result) {
    std::lock_guard lock(m_mutex);
    return WalkLocked(parent, subKey, false, result, nullptr);
}

long Hive::DeleteKey(const KeyRef& parent, std::wstring_view subKey) {
    std::lock_guard lock(m_mutex);
    if (subKey.empty())
        return kInvalidParameter;
    ChangeLock shared(m_path);
    RefreshLocked();
    KeyRef key;
    if (long rc = WalkLocked(parent, subKey, false, key, nullptr))
        return rc;
    KeyRef up = key->parent.lock();
    size_t at = up->RemoveSubkey(key); // open keys at or below it now see kKeyDeleted
    if (long rc = CommitLocked()) {
        // Puts the key back at its old index, which keeps the order by folded name, and restores
        // its parent link so that open handles count as live again.
        key->parent = up;
        up->subkeys.insert(up->subkeys.begin() + static_cast<std::ptrdiff_t>(at), key);
        return rc;
    }
    return kSuccess;
}

long Hive::SetValue(const KeyRef& key, std::wstring_view name, const Value& value) {
    return OnLiveKeyForChange(key, [&]() -> long {
        if (name.size() > kMaxValueName)
            return kInvalidParameter;
        // Looked up only here, after the refresh, because the merge may have replaced the key's
        // values. An index equal to the count means that the name is not there.
        size_t at = key->FindValue(name);
        if (at == key->values.size()) {
            key->values.push_back({std::wstring(name), FoldKeyName(name), value});
            if (long rc = CommitLocked()) {
                key->values.pop_back();
                return rc;
            }
            return kSuccess;
        }
        Value old = std::exchange(key->values[at].value, value);
        if (long rc = CommitLocked()) {
            key->values[at].value = std::move(old);
            return rc;
        }
        return kSuccess;
    });
}

long Hive::QueryValue(const KeyRef& key, std::wstring_view name, Value& value) {
    return OnLiveKey(key, [&]() -> long {
        size_t at = key->FindValue(name);
        if (at == key->values.size())
            return kNotFound;
        value = key->values[at].value;
        return kSuccess;
    });
}

long Hive::DeleteValue(const KeyRef& key, std::wstring_view name) {
    return OnLiveKeyForChange(key, [&]() -> long {
        size_t at = key->FindValue(name);
        if (at == key->values.size())
            return kNotFound;
        auto it = key->values.begin() + static_cast<std::ptrdiff_t>(at);
        KeyNode::NamedValue old = std::move(*it);
        key->values.erase(it);
        if (long rc = CommitLocked()) {
            // Back at its old place, since values enumerate in the order they were first set.
            key->values.insert(key->values.begin() + static_cast<std::ptrdiff_t>(at), std::move(old));
            return rc;
        }
        return kSuccess;
    });
}

long Hive::EnumKey(const KeyRef& key, std::uint32_t index, std::wstring& name) {
    return OnLiveKey(key, [&]() -> long {
        // The index counts in the present folded order and is no lasting name for a key: once
        // subkey 0 is deleted, the former subkey 1 answers to 0.
        if (index >= key->subkeys.size())
            return kNoMoreItems;
        name = key->subkeys[index]->name;
        return kSuccess;
    });
}

long Hive::EnumValue(const KeyRef& key, std::uint32_t index, std::wstring& name, Value* value) {
    return OnLiveKey(key, [&]() -> long {
        if (index >= key->values.size())
            return kNoMoreItems;
        name = key->values[index].name;
        if (value)
            *value = key->values[index].value;
        return kSuccess;
    });
}

long Hive::QueryInfo(const KeyRef& key, KeyInfo& info) {
    return OnLiveKey(key, [&]() -> long {
        // Cleared first, as the longest lengths are built up from zero; a key without subkeys or
        // values reports 0 for them.
        info = {};
        info.subkeys = static_cast<std::uint32_t>(key->subkeys.size());
        info.values = static_cast<std::uint32_t>(key->values.size());
        for (const auto& sub : key->subkeys)
            info.longestSubkeyName = std::max(info.longestSubkeyName, static_cast<std::uint32_t>(sub->name.size()));
        for (const auto& v : key->values)
            info.longestValueName = std::max(info.longestValueName, static_cast<std::uint32_t>(v.name.size()));
        return kSuccess;
    });
}

} // namespace registry

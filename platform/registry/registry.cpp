/*
 * Maps numeric key handles to a hive and a key in it, and passes each registry operation on to
 * that hive. A call first resolves its handle under the table lock, then works on the hive with
 * the lock released, using its own shared pointers. Opening or creating a key registers a new
 * handle, which stays in the table until CloseKey or UnloadHives. The two root handles have no
 * table entry: they select a slot, whose Hive object is made at first use.
 */
#include "platform/registry/registry.h"

#include "platform/files/device_root.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace registry {

namespace {

struct OpenKeyEntry {
    std::shared_ptr<Hive> hive;
    Hive::KeyRef key; // empty for a root handle: the hive's root, taken after the table lock
};

struct HiveSlot {
    Key root;
    const wchar_t* devicePath;
    const wchar_t* name;
};

// The position in this table is also the index into g_hives and decides the file name in PathOf,
// so the three must keep the same order.
constexpr HiveSlot kSlots[] = {
    {kCurrentUser, L"\\Windows\\Registry\\HKCU.reg", L"HKEY_CURRENT_USER"},
    {kLocalMachine, L"\\Windows\\Registry\\HKLM.reg", L"HKEY_LOCAL_MACHINE"},
};

std::mutex g_tableMutex; // guards the hives' creation and the handle table, never held during file work
std::shared_ptr<Hive> g_hives[2];
std::unordered_map<Key, OpenKeyEntry> g_handles;
Key g_nextHandle = 1;

int SlotOf(Key root) {
    for (int i = 0; i < 2; ++i)
        if (kSlots[i].root == root)
            return i;
    return -1;
}

std::string PathOf(int slot) {
    std::string path;
    // When the device path cannot be mapped, the same file is named directly under the device
    // root.
    if (!files::ToHostPath(kSlots[slot].devicePath, path))
        path = files::DeviceRoot() + "/Windows/Registry/" + (slot == 0 ? "HKCU.reg" : "HKLM.reg");
    return path;
}

// The caller must hold g_tableMutex; otherwise two first calls could each make a Hive for the same
// file.
std::shared_ptr<Hive> HiveLocked(int slot) {
    if (!g_hives[slot])
        g_hives[slot] = std::make_shared<Hive>(PathOf(slot), kSlots[slot].name);
    return g_hives[slot];
}

long Resolve(Key key, OpenKeyEntry& entry) {
    {
        std::lock_guard lock(g_tableMutex);
        if (int slot = SlotOf(key); slot >= 0) {
            entry.hive = HiveLocked(slot);
        } else {
            auto it = g_handles.find(key);
            if (it == g_handles.end())
                return kInvalidHandle;
            // A copy, so the hive and key objects stay alive for this call even if another thread
            // closes the handle or unloads the hives meanwhile.
            entry = it->second;
            return kSuccess;
        }
    }
    // Only root handles get here. Root() is asked for outside the block because the table lock
    // must not be held while a hive file is loaded.
    entry.key = entry.hive->Root();
    return kSuccess;
}

Key Register(const std::shared_ptr<Hive>& hive, Hive::KeyRef key) {
    std::lock_guard lock(g_tableMutex);
    // Counting up from 1, the counter meets the root handles 0x80000001 and 0x80000002 on its way,
    // and 0 after 0xFFFFFFFF. 0 must not be given out, since ScopedKey takes it for "no key" and
    // would not close it.
    Key handle;
    do { // skip numbers still open and the root handles after the counter wraps
        handle = g_nextHandle++;
    } while (handle == 0 || SlotOf(handle) >= 0 || g_handles.count(handle));
    g_handles[handle] = {hive, std::move(key)};
    return handle;
}

// Runs `operation` on the hive and key behind a handle.
template <class Operation> long OnKey(Key key, Operation operation) {
    OpenKeyEntry entry;
    if (long rc = Resolve(key, entry))
        return rc;
    return operation(*entry.hive, entry.key);
}

long OpenOrCreate(Key parent, std::wstring_view subKey, Key& result, bool create, bool* created) {
    OpenKeyEntry entry;
    if (long rc = Resolve(parent, entry))
        return rc;
    Hive::KeyRef key;
    long rc =
        create ? entry.hive->CreateKey(entry.key, subKey, key, created) : entry.hive->OpenKey(entry.key, subKey, key);
    // `result` is written only on success, so a ScopedKey slot passed in stays 0 after a failure.
    // Opening one key twice gives two handles, each to be closed.
    if (rc == kSuccess)
        result = Register(entry.hive, std::move(key));
    return rc;
}

} // namespace

long CreateKey(Key parent, std::wstring_view subKey, Key& result, bool* created) {
    return OpenOrCreate(parent, subKey, result, true, created);
}

long OpenKey(Key parent, std::wstring_view subKey, Key& result) {
    return OpenOrCreate(parent, subKey, result, false, nullptr);
}

long CloseKey(Key key) {
    if (SlotOf(key) >= 0)
        return kSuccess;
    // Declared before the lock because locals are destroyed in reverse order.
    OpenKeyEntry released; // the key is let go after the lock, so no tree is freed under it
    std::lock_guard lock(g_tableMutex);
    auto it = g_handles.find(key);
    if (it == g_handles.end())
        return kInvalidHandle;
    released = std::move(it->second);
    g_handles.erase(it);
    return kSuccess;
}

long DeleteKey(Key parent, std::wstring_view subKey) {
    return OnKey(parent, [&](Hive& hive, const Hive::KeyRef& at) { return hive.DeleteKey(at, subKey); });
}

long SetValue(Key key, std::wstring_view name, const Value& value) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.SetValue(at, name, value); });
}

long QueryValue(Key key, std::wstring_view name, Value& value) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.QueryValue(at, name, value); });
}

long DeleteValue(Key key, std::wstring_view name) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.DeleteValue(at, name); });
}

long EnumKey(Key key, std::uint32_t index, std::wstring& name) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.EnumKey(at, index, name); });
}

long EnumValue(Key key, std::uint32_t index, std::wstring& name, Value* value) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.EnumValue(at, index, name, value); });
}

long QueryInfoKey(Key key, KeyInfo& info) {
    return OnKey(key, [&](Hive& hive, const Hive::KeyRef& at) { return hive.QueryInfo(at, info); });
}

std::string HiveFilePath(Key root) {
    int slot = SlotOf(root);
    if (slot < 0)
        return {};
    std::lock_guard lock(g_tableMutex);
    return HiveLocked(slot)->HostPath();
}

HiveStatus StoreStatus(Key root) {
    OpenKeyEntry entry;
    // Resolving the root also fetches its root key, which comes before the status is read.
    if (SlotOf(root) < 0 || Resolve(root, entry))
        return {};
    return entry.hive->Status();
}

void UnloadHives() {
    // As in CloseKey, these outlive the lock and free the trees after it. g_nextHandle is not set
    // back, so a handle from before the unload gives kInvalidHandle instead of soon naming some
    // new key.
    std::unordered_map<Key, OpenKeyEntry> handles;
    std::shared_ptr<Hive> hives[2];
    std::lock_guard lock(g_tableMutex);
    handles.swap(g_handles);
    hives[0] = std::move(g_hives[0]);
    hives[1] = std::move(g_hives[1]);
}

} // namespace registry

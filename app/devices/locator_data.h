// The latest reading of a locator device, copied into the document by the driver.
#pragma once

#include <mutex>

struct LocatorData {
    wchar_t name[128] = {}; // base name of the layers the readings go to
    int count = 0;          // 0 to 50 entries
    struct Entry {
        wchar_t label[128];
        wchar_t value[128];
    } entries[50] = {};
};

// The newest reading of a device and its new-data flag: the reader stores, the UI thread takes it
// once. Either side may run on any thread.
class LatestLocatorData {
public:
    void Store(const LocatorData& data) {
        std::lock_guard<std::mutex> lock(lock_);
        data_ = data;
        fresh_ = true;
    }
    bool Take(LocatorData& data) {
        std::lock_guard<std::mutex> lock(lock_);
        if (!fresh_)
            return false;
        data = data_;
        fresh_ = false;
        return true;
    }

private:
    std::mutex lock_;
    LocatorData data_;
    bool fresh_ = false;
};

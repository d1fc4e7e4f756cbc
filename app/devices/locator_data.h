// The latest reading of a locator device, copied into the document by the driver.
#pragma once

struct LocatorData {
    wchar_t name[128] = {}; // base name of the layers the readings go to
    int count = 0;          // 0 to 50 entries
    struct Entry {
        wchar_t label[128];
        wchar_t value[128];
    } entries[50] = {};
};

// Both server-list readers on the same bytes: at most 100 entries, every field terminated.
#include "app/config/fuzz/fuzz_key_folder.h"
#include "app/config/link_lists/server_data_list.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Runs arbitrary bytes through the two server-list readers and aborts when a list holds over 100
// entries or a checked text field lacks its zero. libFuzzer calls the initializer once before the
// first input, so the temporary folders are in place before a list is built.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFuzzFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Both lists are locals, so their constructors and destructors run on each input as well.
    DipDataList dip;
    dip.Read(bytes);
    NtripDataList ntrip;
    ntrip.Read(bytes);
    if (dip.GetCount() > 100 || ntrip.GetCount() > 100)
        std::abort();
    for (int i = 0; i < dip.GetCount(); ++i)
        if (!Terminated(dip.GetAt(i).name, sizeof(DipData::name)) || !Terminated(dip.GetAt(i).host, sizeof(DipData::host)))
            std::abort();
    for (int i = 0; i < ntrip.GetCount(); ++i) {
        const NtripData& d = ntrip.GetAt(i);
        if (!Terminated(d.password, sizeof d.password) || !Terminated(d.mountPoint, sizeof d.mountPoint))
            std::abort();
    }
    return 0;
}

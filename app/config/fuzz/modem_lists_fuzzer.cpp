// Both modem-list readers on the same bytes: at most 100 entries, every field terminated.
#include "app/config/fuzz/fuzz_key_folder.h"
#include "app/config/link_lists/modem_data_list.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    UseFuzzFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One list of each kind for the whole run: they hold their files and write them back only at exit.
    static GprsDataList* gprs = new GprsDataList;
    static GsmDataList* gsm = new GsmDataList;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    gprs->Read(bytes);
    gsm->Read(bytes);
    if (gprs->GetCount() > 100 || gsm->GetCount() > 100)
        std::abort();
    for (int i = 0; i < gprs->GetCount(); ++i) {
        const GprsData& d = gprs->GetAt(i);
        if (!Terminated(d.pin, sizeof d.pin) || !Terminated(d.password, sizeof d.password))
            std::abort();
    }
    for (int i = 0; i < gsm->GetCount(); ++i)
        if (!Terminated(gsm->GetAt(i).pin, sizeof(GsmData::pin)) || !Terminated(gsm->GetAt(i).phone, sizeof(GsmData::phone)))
            std::abort();
    return 0;
}

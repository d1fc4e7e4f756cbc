// Reads arbitrary bytes as the "ITRF.txt" frame table a user may place in the device root: the list
// holds a frame exactly when the load says so, and every frame bears a name and is found again by it.
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool started =
        KRAVStartLibrary(fuzz_support::DeviceRoot().c_str(), L"\\Program Files\\Veltra Field\\Rudizodiv.exe") == 1;
    Check(started);
    fuzz_support::WriteDeviceFile(L"\\ITRF.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    CKRAVTerrestrialReferenceFrameList list;
    const int loaded = list.Load("\\ITRF.txt", 1);
    Check(loaded == (list.GetCount() > 0 ? 1 : 0));
    for (int i = 0; i < list.GetCount(); ++i) {
        CKRAVTerrestrialReferenceFrame* frame = list.GetTRF(i);
        // A line naming no frame of ours refuses the table.
        Check(frame != nullptr && !frame->m_name.empty());
        Check(list.GetTRFByName(frame->m_name.c_str()) == frame);
    }
    return 0;
}

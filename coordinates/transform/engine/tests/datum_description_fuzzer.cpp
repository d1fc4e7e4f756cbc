// Reads arbitrary bytes as a datum name with its shift description ("name=ITRF00,2005.0,EURA",
// "name=NTV2,file.gsb"): the tokens, the shift method and the grid kind, then a datum object set up
// from the name, which must give finite positions or none, never a crash.
#include "coordinates/transform/engine/datum_description.h"
#include "coordinates/transform/engine/geo_pos.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/library_state.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool started =
        KRAVStartLibrary(fuzz_support::DeviceRoot().c_str(), L"\\Program Files\\Veltra Field\\Rudizodiv.exe") == 1 &&
        SetWGS84As(L"ITRF05", 2010.0) == 1;
    Check(started);
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> tokens = krav::ShiftDescriptionTokens(name);
    const int method = krav::ShiftMethodOf(name);
    Check(method == 0 || method == 1 || method == 2 || method == 255);
    Check(method == 0 || !tokens.empty());
    krav::DatumGridKindOf(name);

    // The datum as a coordinate system description would bring it; the name ends at its first zero.
    CKRAVLatLongProj datum(krav::FromAnsi(name).c_str(), 6378137.0, 298.257223563, 1, 2, 3, 0.1, 0.2, 0.3, 1.5);
    CKRAVGeoPos wgs84;
    datum.TransIntoWGS84(CKRAVGeoPos(0.8, 0.2, 100), wgs84);
    Check(std::isfinite(wgs84.x) && std::isfinite(wgs84.y) && std::isfinite(wgs84.z));
    CKRAVGeoPos local;
    datum.TransFromWGS84(wgs84, local);
    Check(std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z));
    return 0;
}

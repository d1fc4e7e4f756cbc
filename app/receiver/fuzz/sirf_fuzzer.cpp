// Drives the SiRF side with arbitrary bytes: the framer over the mixed NMEA and binary stream, the
// driver's handling of every frame it returns (versions, acknowledgements, OK to send, parameters,
// positions and satellites), and the two decoders on the raw bytes taken as a payload.
#include "app/receiver/sirf_gps_com.h"
#include "app/receiver/sirf_protocol.h"
#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static SiRfGpsCom driver; // never opened: the frames reach the reader without a port
    SiRfGpsCom::ReadThreadHandler reader(driver);
    sirf::Framer framer;
    for (std::size_t i = 0; i < size; ++i) {
        bool activity = false;
        const sirf::Framer::Result kind = framer.Feed(data[i], activity);
        if (kind == sirf::Framer::Result::None)
            continue;
        Check(framer.Bytes().size() <= sirf::Framer::kBuffer);
        if (kind == sirf::Framer::Result::Binary) {
            Check(!framer.Payload().empty());
            Check(framer.Payload().size() + 8 == framer.Bytes().size());
        } else {
            Check(framer.Bytes().ends_with("\r\n"));
        }
        reader.HandleFrame(kind, framer);
    }

    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    GpsPositionRecord position;
    sirf::UsedList used;
    sirf::DecodeGeodetic(payload, 1.5, position, used);
    Check(used.count >= 0 && used.count <= static_cast<int>(used.prn.size()));
    GpsSatelliteTable table;
    const int channels = sirf::DecodeTracker(payload, used, table);
    Check(channels >= -1 && channels <= GpsSatelliteTable::kSize);
    GpsSatelliteTable published;
    Check(driver.GetSatellites(published) <= GpsSatelliteTable::kSize);
    return 0;
}

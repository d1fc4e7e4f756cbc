// The framing and parsing of rangefinder shots on arbitrary bytes: a published shot has a known mode and
// known units, and the two readers answer only for an HV shot.
#include "app/devices/tru_pulse_protocol.h"
#include "device_protocol_fuzzer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    device_fuzz::Feed<TruPulseProtocol>(data, size, [](const TruPulseData& shot) {
        fuzz_support::Check(shot.mode >= 0 && shot.mode <= 4);
        for (const TruPulseData::Pair& pair : shot.pairs)
            fuzz_support::Check(pair.unit >= 0 && pair.unit <= 7);
        double metres = 0, degrees = 0;
        const bool distance = GetRangefinderHorizontalDistance(shot, metres);
        const bool azimuth = GetRangefinderAzimuth(shot, degrees);
        fuzz_support::Check(!distance || (shot.mode == 1 && shot.pairs[0].unit >= 1 && shot.pairs[0].unit <= 3));
        fuzz_support::Check(!azimuth || (shot.mode == 1 && degrees == shot.pairs[1].value));
    });
    return 0;
}

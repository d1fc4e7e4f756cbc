// The broadcast listener's frame decoder on arbitrary datagrams: a frame it accepts encodes back
// to the same bytes except the reserved field, which it ignores.
#include "platform/shell/broadcast.h"

#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto frame = shell::DecodeBroadcastFrame(data, size);
    if (frame) {
        std::string again = shell::EncodeBroadcastFrame(*frame);
        std::string input(reinterpret_cast<const char*>(data), size);
        input[6] = input[7] = 0;
        fuzz_support::Check(again == input);
    }
    return 0;
}

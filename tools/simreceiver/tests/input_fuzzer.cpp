// Feeds arbitrary bytes to the simulator's two readers of test input: each line as a command to
// the simulated receiver (one state across the lines, as on a port), and the whole as a replay log.
#include "tests/support/fuzz_check.h"
#include "tests/support/fuzz_device_root.h"
#include "tools/simreceiver/receiver_protocol.h"
#include "tools/simreceiver/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    simreceiver::ReceiverState state;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = bytes.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const simreceiver::CommandResult result = simreceiver::HandleCommand(line, state);
        Check(result.recognised || result.replies.empty());
        start = end + 1;
    }

    const std::string path = fuzz_support::WriteDeviceFile(L"\\replay.nmea", bytes);
    simreceiver::ReplayEpochs epochs;
    std::string error;
    if (simreceiver::LoadReplay(path, epochs, error)) {
        Check(!epochs.empty());
        for (const auto& epoch : epochs)
            for (const std::string& sentence : epoch)
                Check(sentence.ends_with("\r\n"));
    } else {
        Check(!error.empty());
    }
    return 0;
}

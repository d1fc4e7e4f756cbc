// simdevice: runs one simulated serial field device until SIGINT or SIGTERM. Prints the pty slave path
// on the first line of standard output; with --link also points a symbolic link at it (the device
// root's Devices/COMn), removed again at exit. SIGUSR1 pulls the cable, and plugs it in again (on a new
// pty, the link and a new first line following it) the next time.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/simdevice/sim_device.h"
#include "tools/simline/command_line.h"

namespace {

constexpr const char* kProgram = "simdevice";

const char kUsage[] =
    "usage: simdevice --kind rd8000|vlocpro|marker|trupulse [options]\n"
    "  --baud N               line speed: 4800 9600 19200 38400 57600 115200 (default 4800)\n"
    "  --rate HZ              readings per second (default 1)\n"
    "  --script FILE          send the readings of FILE (the device's bytes) instead of generated ones\n"
    "  --once                 send the script once, then fall silent (default: loop)\n"
    "  --bad-checksum-every N every Nth reading with a wrong checksum (rd8000, trupulse)\n"
    "  --garbage-every N      16 bytes of line noise before every Nth reading\n"
    "  --no-end-byte          readings without the bytes that end them (the reader's buffer wraps)\n"
    "  --seed N               seed of the random bytes (default 1)\n"
    "  --link PATH            make PATH a symbolic link to the pty slave while running\n"
    "  SIGUSR1 pulls the cable out, and plugs it in again the next time\n";

} // namespace

int main(int argc, char** argv) {
    simdevice::DeviceConfig config;
    bool kindGiven = false;
    std::string script;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option missing from this list takes the next argument as its value, so a new flag
        // without a value must be added here or it would swallow the option after it.
        const bool takesValue = option != "--once" && option != "--no-end-byte" && option != "--help";
        if (takesValue && i + 1 >= argc)
            return simline::Fail(kProgram, option + " needs a value\n" + kUsage);
        const char* value = takesValue ? argv[++i] : "";
        bool ok = true;
        int number = 0;
        if (option == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (option == "--kind") {
            // Both variables take the result of ParseKind; a refused name ends the program below,
            // so kindGiven is true after the loop exactly when a known kind was given.
            ok = kindGiven = simdevice::ParseKind(value, config.kind);
        } else if (option == "--baud") {
            // ParseCount accepts numbers that are no line speed; SpeedFromBaud gives 0 for a rate
            // outside its table, so 4800 passes and 4801 is refused.
            ok = simline::ParseCount(value, config.baudRate) && simline::SpeedFromBaud(config.baudRate) != 0;
        } else if (option == "--rate") {
            // strtod stops at the first byte it cannot use, so "2x" leaves end on the x and an
            // empty value leaves end at its start; both are refused. A NaN fails the comparison
            // with 0. Rate 0 is refused too, since nothing here calls Send() and the device would
            // stay silent.
            char* end = nullptr;
            config.rate = std::strtod(value, &end);
            ok = end != value && *end == '\0' && config.rate > 0.0 && config.rate <= 1000.0;
        } else if (option == "--script") {
            script = value;
        } else if (option == "--once") {
            config.once = true;
        } else if (option == "--bad-checksum-every") {
            ok = simline::ParseCount(value, config.faults.badChecksumEvery);
        } else if (option == "--garbage-every") {
            ok = simline::ParseCount(value, config.faults.garbageEvery);
        } else if (option == "--no-end-byte") {
            config.faults.noEndByte = true;
        } else if (option == "--seed") {
            // ParseCount gives 0 to 1,000,000,000, so the cast to unsigned keeps the value.
            ok = simline::ParseCount(value, number);
            config.seed = static_cast<unsigned>(number);
        } else if (option == "--link") {
            config.link = value;
        } else {
            return simline::Fail(kProgram, "unknown option " + option + "\n" + kUsage);
        }
        if (!ok)
            return simline::Fail(kProgram, "bad value \"" + std::string(value) + "\" for " + option);
    }
    if (!kindGiven)
        return simline::Fail(kProgram, std::string("--kind is needed\n") + kUsage);
    // This waits until the whole command line is read, because --kind may come after
    // --bad-checksum-every.
    if (config.faults.badChecksumEvery > 0 && !simdevice::HasChecksum(config.kind))
        return simline::Fail(kProgram, "this kind of device sends no checksum");
    // The script is split only now since the framing depends on the kind, wherever --kind stood.
    // Binary mode hands over the CR and LF bytes as the file holds them.
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        if (!in)
            return simline::Fail(kProgram, "cannot read " + script);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        config.readings = simdevice::SplitReadings(config.kind, bytes.str());
        // An empty list means generated readings to SimDevice, so a script without readings has to
        // be refused here rather than silently replaced by generated ones.
        if (config.readings.empty())
            return simline::Fail(kProgram, script + " holds no reading");
    }

    // Block the signals before any thread exists so that only sigwait below receives them. A shell
    // starts background jobs with SIGINT ignored; take the signals back before waiting for them.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        std::signal(signalNumber, SIG_DFL);
    sigset_t signals;
    sigemptyset(&signals);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&signals, signalNumber);
    // A new thread inherits the mask of the thread that creates it, so this must come before
    // Start().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    simdevice::SimDevice device(config);
    std::string error;
    if (!device.Start(error))
        return simline::Fail(kProgram, error);
    std::printf("%s\n", device.SlavePath().c_str());
    // Standard output to a pipe or file is buffered in full; without the flush, a program waiting
    // for the path would see nothing while sigwait blocks.
    std::fflush(stdout);
    for (;;) {
        int received = 0;
        sigwait(&signals, &received);
        // SIGINT, SIGTERM and SIGHUP leave the loop for an orderly stop.
        if (received != SIGUSR1)
            break;
        // The device's own state decides what SIGUSR1 does: the first one pulls the cable, the
        // second plugs it in and prints the new path, the third pulls it again.
        if (device.Plugged()) {
            device.PullCable();
            continue;
        }
        // A failed plug-in ends the program with exit code 2; leaving main destroys the device,
        // whose destructor still joins the thread and removes the link.
        if (!device.PlugIn(error))
            return simline::Fail(kProgram, error);
        std::printf("%s\n", device.SlavePath().c_str());
        std::fflush(stdout);
    }
    device.Stop();
    return 0;
}

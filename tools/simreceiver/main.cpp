// simreceiver: runs the simulated receiver until SIGINT or SIGTERM. Prints the pty slave path on the
// first line of standard output; with --link also points a symbolic link at it (the device root's
// Devices/COMn), removed again at exit.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "tools/simline/command_line.h"
#include "tools/simline/port_link.h"
#include "tools/simreceiver/sim_receiver.h"

namespace {

constexpr const char* kProgram = "simreceiver";

// The defaults quoted here are plain text. The parser below sets only what an option names, so the
// real defaults come from SimConfig, and a changed one has to be changed here too.
const char kUsage[] =
    "usage: simreceiver [options]\n"
    "  --baud N               receiver baud rate: 300 600 1200 2400 4800 9600 19200 38400 57600 115200\n"
    "                         (default 57600)\n"
    "  --port A-F             receiver port the line is wired to (default A)\n"
    "  --model N              receiver model of the identification reply, 0 to 10 (default 5;\n"
    "                         9 and 10 stream SQZ, SSB and VCT)\n"
    "  --rate HZ              epochs per second at power-up and of a replay, up to 20 (default 1)\n"
    "  --lat DEG --lon DEG    start position, north and east positive (default 46.0512345 14.5054321)\n"
    "  --alt M                height above mean sea level (default 295.125)\n"
    "  --separation M         geoid separation (default 47.125)\n"
    "  --speed M/S            speed over ground (default 0)\n"
    "  --heading DEG          heading, degrees true (default 0)\n"
    "  --fix SCRIPT           fix status over time, e.g. 0:3,1:5,3:10,5 (status:seconds; 0 none,\n"
    "                         1 autonomous, 2 SBAS, 3 differential, 4 RTK float, 5 RTK fixed; default 5)\n"
    "  --start TIME           UTC of the first epoch, YYYY-MM-DDTHH:MM:SS (default now)\n"
    "  --station N            reference station id of differential fixes (default 12)\n"
    "  --replay FILE          send the epochs of a recorded NMEA log instead of the track\n"
    "  --once                 play the replay once, then fall silent (default: loop)\n"
    "  --local-datum          DTM reports a local datum (999)\n"
    "  --quiet-start          no output messages until the driver enables them\n"
    "  --no-banner            do not print the firmware banner at power-up\n"
    "  --bad-checksum-every N, --truncate-every N, --garbage-every N\n"
    "                         fault on one sentence in N sent, at random\n"
    "  --silent               send nothing at all\n"
    "  --never-answer         stream but ignore every command\n"
    "  --reply-delay MS       answer every command this many milliseconds late\n"
    "  --caster-fetch         load the NTRIP source table from the caster the receiver was given\n"
    "                         (loopback casters only) instead of the built-in table\n"
    "  --modem-script WORDS   what a dialled call reports to the modem queries, one state each,\n"
    "                         e.g. DIALING,DIALING,ONLINE (the last repeats; SILENT answers nothing)\n"
    "  --radio-preset NAME    port-d, powered-no-type, no-channel-table or micro (model 10, KVQ Micro\n"
    "                         on port D); may be given more than once\n"
    "  --bt-devices LIST      the receiver's Bluetooth scan finds these: name=ADDRESS;name=ADDRESS\n"
    "  --seed N               seed of the random bytes (default 1)\n"
    "  --link PATH            make PATH a symbolic link to the pty slave while running\n";
const std::string kFullUsage = std::string(kUsage) + simreceiver::kConditionUsage;

// strptime returns the first character it did not read, so demanding the end of the string refuses
// trailing text such as the "Z" in "2030-01-01T00:00:00Z". timegm reads the fields as UTC whatever
// the machine's time zone: "1970-01-02T00:00:00" gives 86400. `seconds` is left alone on failure.
bool ParseStart(const char* text, std::int64_t& seconds) {
    std::tm utc{};
    const char* end = strptime(text, "%Y-%m-%dT%H:%M:%S", &utc);
    if (end == nullptr || *end != '\0')
        return false;
    seconds = static_cast<std::int64_t>(timegm(&utc));
    return true;
}

// The whole text has to be a number: "end != text" refuses an empty value and the test for the
// terminator refuses "1.5x". `value` is overwritten even when the result is false, so callers must
// look at the result first.
bool ParseNumber(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    simreceiver::SimConfig config;
    std::string link;
    std::vector<std::string> presets;
    std::vector<std::string> modemScript;
    std::string bluetoothDevices;
    bool hasBluetoothDevices = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // The options without a value are listed; whatever else comes up is taken to need one,
        // including the condition options and unknown words. A new flag must be added here as
        // well, or it swallows the argument after it.
        const bool takesValue = option != "--once" && option != "--local-datum" && option != "--quiet-start" &&
                                option != "--no-banner" && option != "--silent" && option != "--never-answer" &&
                                option != "--caster-fetch" && option != "--help";
        if (takesValue && i + 1 >= argc)
            return simline::Fail(kProgram, option + " needs a value\n" + kFullUsage);
        // Moving `i` on consumes the value, so the loop continues with the next option. The value
        // is not inspected for a leading dash, which lets "--lat -33.5" through as a negative
        // latitude.
        const char* value = takesValue ? argv[++i] : "";
        int number = 0;
        // Branches clear this for a value they refuse, and the check at the end of the loop body
        // turns it into one common message. Parsers with a more exact reason return that
        // themselves.
        bool ok = true;
        if (option == "--help") {
            std::fputs(kFullUsage.c_str(), stdout);
            return 0;
        } else if (option == "--baud") {
            ok = simline::ParseCount(value, config.baudRate);
        } else if (option == "--port") {
            // The length is tested before the letter, so "AB" and an empty value are refused. The
            // port is kept as an index from 0: "C" becomes 2.
            ok = std::strlen(value) == 1 && value[0] >= 'A' && value[0] <= 'F';
            config.port = value[0] - 'A';
        } else if (option == "--model") {
            ok = simline::ParseCount(value, config.model);
        } else if (option == "--rate") {
            ok = ParseNumber(value, config.rate);
        } else if (option == "--lat") {
            ok = ParseNumber(value, config.track.latitude) && std::abs(config.track.latitude) <= 90.0;
        } else if (option == "--lon") {
            ok = ParseNumber(value, config.track.longitude) && std::abs(config.track.longitude) <= 180.0;
        } else if (option == "--alt") {
            ok = ParseNumber(value, config.track.altitude);
        } else if (option == "--separation") {
            ok = ParseNumber(value, config.track.separation);
        } else if (option == "--speed") {
            ok = ParseNumber(value, config.track.speed) && config.track.speed >= 0.0;
        } else if (option == "--heading") {
            ok = ParseNumber(value, config.track.heading);
        } else if (option == "--fix") {
            std::string error;
            if (!simreceiver::ParseFixScript(value, config.track.fixScript, error))
                return simline::Fail(kProgram, error);
        } else if (option == "--start") {
            ok = ParseStart(value, config.track.startTime);
        } else if (option == "--station") {
            // The GGA sentence prints the station in a four-digit field, hence the upper limit.
            ok = simline::ParseCount(value, config.track.stationId) && config.track.stationId <= 9999;
        } else if (option == "--replay") {
            config.replayFile = value;
        } else if (option == "--once") {
            config.replayLoop = false;
        } else if (option == "--local-datum") {
            config.localDatum = true;
        } else if (option == "--quiet-start") {
            config.streamAtPowerUp = false;
        } else if (option == "--no-banner") {
            config.banner = false;
        } else if (option == "--bad-checksum-every") {
            ok = simline::ParseCount(value, config.faults.badChecksumEvery);
        } else if (option == "--truncate-every") {
            ok = simline::ParseCount(value, config.faults.truncateEvery);
        } else if (option == "--garbage-every") {
            ok = simline::ParseCount(value, config.faults.garbageEvery);
        } else if (option == "--silent") {
            config.faults.silent = true;
        } else if (option == "--never-answer") {
            config.faults.neverAnswers = true;
        } else if (option == "--reply-delay") {
            ok = simline::ParseCount(value, config.replyDelayMs) && config.replyDelayMs <= 600000;
        } else if (option == "--caster-fetch") {
            config.casterFetch = true;
        } else if (option == "--modem-script") {
            // A repeated --modem-script replaces the earlier one instead of adding to it.
            modemScript.clear();
            // Takes one word off the front each time round: "DIALING,ONLINE" gives "DIALING" and
            // leaves "ONLINE", which has no comma, so it is taken whole and the rest becomes
            // empty. A trailing comma adds no empty word, but two commas in a row do.
            for (std::string rest = value; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                modemScript.push_back(rest.substr(0, comma));
                rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
            }
        } else if (option == "--radio-preset") {
            // The name is tried on a throwaway state and a copy of the model, just to learn
            // whether it exists. The preset takes effect later, once the whole command line is
            // known.
            simreceiver::ReceiverState probe;
            int model = config.model;
            ok = simreceiver::ApplyRadioPreset(value, probe, model);
            if (ok)
                presets.push_back(value);
        } else if (option == "--bt-devices") {
            // Parsed here only to refuse a malformed list at start-up. The text itself is kept and
            // parsed again into the receiver's own state by the preset function below.
            simreceiver::ReceiverState probe;
            ok = simreceiver::ParseBluetoothDeviceList(value, probe);
            bluetoothDevices = value;
            hasBluetoothDevices = true;
        } else if (option == "--seed") {
            ok = simline::ParseCount(value, number);
            config.seed = static_cast<unsigned>(number);
        } else if (option == "--link") {
            // ParseConditionOption comes last because it decides for itself whether the option is
            // one of its own: true with an empty `error` is success, true with a text is a bad
            // value, and false falls through to the unknown option.
            link = value;
        } else if (std::string error; simreceiver::ParseConditionOption(option, value, config.conditions, error)) {
            if (!error.empty())
                return simline::Fail(kProgram, error);
        } else {
            return simline::Fail(kProgram, "unknown option " + option + "\n" + kFullUsage);
        }
        if (!ok)
            return simline::Fail(kProgram, "bad value \"" + std::string(value) + "\" for " + option);
    }

    // Done after the loop so that the order of the options does not matter: "--radio-preset micro
    // --model 5" still ends at model 10.
    for (const std::string& name : presets) {
        simreceiver::ReceiverState probe;
        simreceiver::ApplyRadioPreset(name, probe, config.model); // "micro" names the model too
    }
    // Captures by copy, so the function does not depend on main's local variables. It has to be in
    // `config` before the receiver is made from it.
    config.preset = [=](simreceiver::ReceiverState& state) {
        // The presets change the model through a variable of its own, which is written back after
        // the last of them; without "micro" the state gets its own model back.
        int model = state.model;
        for (const std::string& name : presets)
            simreceiver::ApplyRadioPreset(name, state, model);
        state.model = model;
        state.links.modemScript = modemScript;
        // The flag, not an empty text, tells whether the option was given: parsing clears the
        // device list first, so --bt-devices "" means a scan that finds nothing, while leaving the
        // option out keeps the state's own list.
        if (hasBluetoothDevices)
            simreceiver::ParseBluetoothDeviceList(bluetoothDevices, state);
    };

    // Block the stop signals before any thread exists so that only sigwait below receives them.
    // A shell starts background jobs with SIGINT ignored; take the signals back before waiting for them.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signalNumber, SIG_DFL);
    // SIGHUP is in the set too, so that closing the terminal goes through the same orderly stop
    // and removes the link.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Threads inherit the mask of the thread that creates them, so this has to stay ahead of the
    // receiver's construction and start. sigwait also requires the signals it waits for to be
    // blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    simreceiver::SimReceiver receiver(config);
    std::string error;
    if (!receiver.Start(error))
        return simline::Fail(kProgram, error);
    const std::string slave = receiver.SlavePath();
    // The receiver is already running here, so a link that cannot be made has to stop it before
    // the error is returned.
    if (!link.empty() && !simline::LinkPort(link, slave, error)) {
        receiver.Stop();
        return simline::Fail(kProgram, error);
    }
    // Printed after the link is made, so a script that waits for this line can open either path at
    // once.
    std::printf("%s\n", slave.c_str());
    // Standard output is fully buffered when it goes to a pipe, and main is about to block;
    // without the flush the reader would not see the path until exit.
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    receiver.Stop();
    if (!link.empty())
        simline::UnlinkPort(link);
    return 0;
}

// simsensors: serves a simulated sensor board on a device root until it is stopped.
//   simsensors --root DIR [--kind 0..3] [--heading DEG] [--rate DEG_PER_S] [--pitch DEG] [--roll DEG]
//              [--hard-iron X,Y,Z] [--scales X,Y,Z] [--skew K] [--set-reset X,Y,Z] [--noise COUNTS]
//              [--seed N]
// Prints "ready <root>/Devices" once the drivers are served.
#include "tools/simsensors/sim_sensors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Set by the signal handler and polled by the main loop. The type makes the write indivisible, and
// volatile makes the loop read it afresh each time.
volatile std::sig_atomic_t stopRequested = 0;

// Only sets the flag, since very little may be done inside a signal handler; the drivers are
// stopped from main.
void OnSignal(int) {
    stopRequested = 1;
}

// Fewer than three numbers give false, though the first ones may already be stored in out, so the
// caller must not use them then.
bool Triple(const char* text, double out[3]) {
    return std::sscanf(text, "%lf,%lf,%lf", &out[0], &out[1], &out[2]) == 3;
}

// Returns the exit status for bad arguments, 2, which differs from the 1 of a failed start.
int Usage() {
    std::fprintf(stderr, "usage: simsensors --root DIR [--kind 0..3] [--heading DEG] [--rate DEG_PER_S] [--pitch DEG]"
                         " [--roll DEG] [--hard-iron X,Y,Z] [--scales X,Y,Z] [--skew K] [--set-reset X,Y,Z]"
                         " [--noise COUNTS] [--seed N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    simsensors::SensorScript script;
    script.hardIron[0] = 300;
    script.hardIron[1] = -200;
    script.hardIron[2] = 50;
    std::string root;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Every option takes a value, so a last argument standing alone is refused whatever its
        // name.
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        // A triple that does not parse makes its condition false, so the chain runs on to the
        // usage text. Set and reset offsets are cut towards zero: 1.9 becomes 1 and -1.9 becomes
        // -1.
        double triple[3];
        if (option == "--root")
            root = value;
        else if (option == "--kind")
            script.boardKind = std::atoi(value);
        else if (option == "--heading")
            script.heading = std::atof(value);
        else if (option == "--rate")
            script.headingRatePerSecond = std::atof(value);
        else if (option == "--pitch")
            script.pitch = std::atof(value);
        else if (option == "--roll")
            script.roll = std::atof(value);
        else if (option == "--skew")
            script.skew = std::atof(value);
        else if (option == "--noise")
            script.noise = std::atof(value);
        else if (option == "--seed")
            script.seed = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else if (option == "--hard-iron" && Triple(value, triple))
            std::memcpy(script.hardIron, triple, sizeof triple);
        else if (option == "--scales" && Triple(value, triple))
            std::memcpy(script.scale, triple, sizeof triple);
        else if (option == "--set-reset" && Triple(value, triple))
            for (int k = 0; k < 3; ++k)
                script.setResetOffset[k] = static_cast<int>(triple[k]);
        else
            return Usage();
    }
    if (root.empty() || script.boardKind < 0 || script.boardKind > 3)
        return Usage();
    // Installed before the start, so a signal that arrives during it still leads to an orderly
    // stop.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    simsensors::SimSensors sim(script);
    if (!sim.Start(root)) {
        std::fprintf(stderr, "simsensors: cannot serve the drivers in %s/Devices\n", root.c_str());
        return 1;
    }
    std::printf("ready %s/Devices\n", root.c_str());
    // Output to a pipe is buffered, and without the flush a waiting program would not see the
    // ready line.
    std::fflush(stdout);
    // A signal that lands between the test and the sleep is noticed after about 50 ms.
    while (!stopRequested)
        ::usleep(50000);
    sim.Stop();
    return 0;
}

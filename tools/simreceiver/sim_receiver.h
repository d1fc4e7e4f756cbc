// A simulated receiver of the maker's protocol on a pseudo-terminal, for driver tests and ./run.sh.
//
// A driver opens SlavePath() as its serial port. The simulator answers and streams readably only while
// the line speed set on that port equals its own baud rate; at any other speed whatever it sends is
// replaced by random bytes and what it receives is ignored, as a real receiver's UART would garble
// both, so a driver's baud-rate search is really exercised. At power-up it prints its firmware banner,
// answers the queries of the protocol table (receiver_protocol.cpp), applies set commands to its own
// state and acknowledges them, and each epoch sends the output messages enabled on its port, built from
// a scripted track or replayed from a recorded log. Faults can be injected at any time.
//
// It runs on its own thread: Start() opens the pty and starts the thread, Stop() (or the destructor)
// ends it and closes the pty. Every public member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tools/simline/pseudo_terminal.h"
#include "tools/simreceiver/receiver_protocol.h"
#include "tools/simreceiver/replay_file.h"
#include "tools/simreceiver/sim_conditions.h"
#include "tools/simreceiver/sim_track.h"
#include "tools/simreceiver/sirf_frames.h"

namespace simreceiver {

// Faults of the link and of the receiver. An "every N" fault strikes one sentence in N at random
// (the seed below repeats a run), streamed sentences and replies alike (the banner has no checksum
// and is never altered); 0 switches one off.
struct SimFaults {
    int badChecksumEvery = 0;  // one sentence in N carries a wrong (upper-case) checksum
    int truncateEvery = 0;     // one sentence in N is cut after half its length, without CR LF
    int garbageEvery = 0;      // a burst of 16 random bytes goes out before one sentence in N
    bool silent = false;       // nothing at all is sent (the receiver seems unplugged)
    bool neverAnswers = false; // sentences stream, commands are read and ignored
};

struct SimConfig {
    int baudRate = 57600; // a rate of the baud-code table (300 .. 115200)
    int port = 0;         // index of the receiver port the line is wired to (A 0 .. F 5)
    int model = 5;        // receiver model that the identification reply announces (0 to 10)
    double rate = 1.0;    // epochs per second of the power-up outputs and of a replay
    // Output messages enabled at power-up, each at 1 / rate seconds (DTM at 1 s); the default is what
    // the driver itself switches on, so a bare simulator already streams a full epoch.
    bool streamAtPowerUp = true;
    TrackConfig track;
    std::string replayFile;  // when set, its epochs are sent instead of the scripted track
    bool replayLoop = true;  // start the replay again at its end; otherwise fall silent
    bool localDatum = false; // DTM reports a local datum
    bool banner = true;      // print the firmware banner at power-up
    // A SiRF chipset instead: GGA sentences until "$PSRF100,0,<baud>,..." switches it to SiRF binary
    // at that rate (geodetic and tracker messages each epoch, every message acknowledged; message
    // 129 switches it back to NMEA at the rate it names).
    bool sirf = false;
    SimFaults faults;
    // Every reply goes out this long after its command (a slow receiver); 0 answers at once.
    int replyDelayMs = 0;
    // "$PZEBS,NTR,LOD" fetches the source table from the caster of the last "$PZEBS,NTR,PAR" (a
    // loopback one only) instead of serving the built-in table; no table within 10 s fails the load.
    bool casterFetch = false;
    // Changes to the receiver's state at power-up (radio presets, a modem script, the devices of the
    // Bluetooth scan...), applied after the defaults.
    std::function<void(ReceiverState&)> preset;
    unsigned seed = 1; // of the random bytes (garbage, wrong speed), so runs repeat exactly
    // The antenna and satellites over time, and the set commands refused.
    SimConditions conditions;
};

// The messages the driver enables for a model: GGA, GSA, SGP, SGL, GST, ZDA, VTG, DTM and VEC, or
// with models 9 and 10 also SQZ and SSB, with VCT instead of VEC.
OutputList StandardOutputs(int model, double rate);

class SimReceiver {
public:
    explicit SimReceiver(SimConfig config = {});
    ~SimReceiver();
    SimReceiver(const SimReceiver&) = delete;
    SimReceiver& operator=(const SimReceiver&) = delete;

    // Opens the pty, loads the replay file if any, and starts the thread. False with a message.
    bool Start(std::string& error);
    // Ends the thread and closes the pty; a stopped simulator may be started again (on a new pty).
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    // Path of the pty slave to open as the serial port ("/dev/pts/N"); empty before Start().
    std::string SlavePath() const;

    void SetFaults(const SimFaults& faults);
    SimFaults Faults() const;

    // Copy of the receiver's settings as the commands left them.
    ReceiverState State() const;
    // The commands received at the right speed, in order, without their CR LF.
    std::vector<std::string> ReceivedCommands() const;
    // The simulator's own baud rate (changed by a port-settings command for its port).
    int BaudRate() const;
    // Epochs sent so far.
    std::uint64_t EpochCount() const;

private:
    void Run();
    void ReadInput();
    void HandleLine(const std::string& line);
    void HandleSirfMessage(const std::string& payload);
    void RunEpoch();
    double EpochInterval() const;
    void SendReply(const std::string& reply);
    void SendDueReplies(std::chrono::steady_clock::time_point now);
    void FetchCasterTable();
    void SendSentence(std::string sentence);
    void SendRaw(const std::string& bytes);
    std::string Garbage(size_t count);
    bool LineSpeedMatches() const;

    mutable std::mutex mutex_; // guards everything below
    SimConfig config_;
    SimFaults faults_;
    ReceiverState state_;
    SimTrack track_;
    ReplayEpochs replay_;
    size_t replayNext_ = 0;
    simline::PseudoTerminal pty_;
    std::vector<std::string> received_;
    std::string pendingLine_;
    bool sirfBinary_ = false;
    SirfFrameReader sirfReader_;
    int sirfMaskTenths_ = 50;
    bool sirfSbas_ = false;
    std::vector<std::pair<std::string, double>> nextDue_; // message word -> elapsed time it is due
    double elapsed_ = 0.0;
    std::uint64_t epochs_ = 0;
    std::uint64_t sentences_ = 0;
    struct DelayedReply {
        std::chrono::steady_clock::time_point due;
        std::string reply;
        int newBaudRate = 0; // takes effect once this reply went out
    };
    std::vector<DelayedReply> delayed_; // in the order due
    std::mt19937 random_;
    int wakeRead_ = -1, wakeWrite_ = -1;
    std::thread thread_;
};

} // namespace simreceiver

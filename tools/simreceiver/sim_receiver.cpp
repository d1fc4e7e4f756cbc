/*
 * Runs the simulated receiver on one thread that waits in poll for input, a delayed reply or the
 * next epoch. Input bytes become text lines or SiRF payloads, whose handlers change state_ or
 * config_ and answer; an epoch sends either a replayed group or messages built from the track.
 * Sentences pass through SendSentence, which applies the random faults, and all bytes leave
 * through SendRaw, which garbles them when the line speed is wrong. Each turn of the loop holds
 * the mutex while it works, so the private helpers expect it locked and must not call the public
 * accessors, which lock it again.
 */
#include "tools/simreceiver/sim_receiver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tools/simreceiver/caster_fetch.h"
#include "tools/simreceiver/nmea_sentence.h"

namespace simreceiver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxCommandLength = 1024; // the driver formats its commands into 1024 bytes
// Once the log is full the earliest commands are kept; later ones are still handled but no longer
// recorded.
constexpr size_t kMaxCommandLog = 10000;
constexpr size_t kGarbageBurst = 16;
// The shortest epoch bounds both the rate that Start accepts and the interval that EpochInterval
// returns.
constexpr double kShortestEpoch = 0.05; // 20 Hz
constexpr double kLongestEpoch = 1.0;

} // namespace

// The rate must be above zero, which Start checks before it calls this. At rate 5 the period is
// 0.2 s, while DTM keeps its 1 s.
OutputList StandardOutputs(int model, double rate) {
    const double period = 1.0 / rate;
    const bool newer = model == 9 || model == 10;
    OutputList list{{"GGA", period}, {"GSA", period}, {"SGP", period}, {"SGL", period}};
    if (newer) {
        list.emplace_back("SQZ", period);
        list.emplace_back("SSB", period);
    }
    list.emplace_back("GST", period);
    list.emplace_back("ZDA", period);
    list.emplace_back(newer ? "VCT" : "VEC", period);
    list.emplace_back("VTG", period);
    list.emplace_back("DTM", 1.0);
    return list;
}

// config_ is declared before the other members, so it is already filled when they read it; the
// parameter itself has been moved from by then.
SimReceiver::SimReceiver(SimConfig config)
    : config_(std::move(config)), faults_(config_.faults), track_(config_.track), random_(config_.seed) {}

SimReceiver::~SimReceiver() {
    Stop();
}

bool SimReceiver::Start(std::string& error) {
    // Stop comes before the lock because it takes the same non-recursive mutex itself.
    Stop();
    std::lock_guard lock(mutex_);
    if (CodeForBaud(config_.baudRate) < 0) {
        error = "baud rate " + std::to_string(config_.baudRate) + " is not one of 300 .. 115200";
        return false;
    }
    if (config_.port < 0 || config_.port > 5) {
        error = "receiver port must be 0 (A) to 5 (F)";
        return false;
    }
    if (!(config_.rate > 0.0 && config_.rate <= 1.0 / kShortestEpoch)) {
        error = "rate must be above 0 and at most 20 epochs per second";
        return false;
    }
    std::string fields;
    if (!RidFields(config_.model, fields)) {
        error = "receiver model must be 0 to 10";
        return false;
    }
    replay_.clear();
    if (!config_.replayFile.empty() && !LoadReplay(config_.replayFile, replay_, error))
        return false;
    // The settings and the replay file are checked before anything is opened, so those failures
    // have nothing to release. From here on a failure must close the pty again.
    if (!pty_.Open(config_.baudRate, error))
        return false;
    int pipeEnds[2];
    // The pipe lets Stop wake the thread out of poll, however far off the next epoch is.
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = std::string("pipe2 failed: ") + std::strerror(errno);
        pty_.Close();
        return false;
    }
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];

    state_ = ReceiverState{};
    state_.ownPort = config_.port;
    state_.model = config_.model;
    state_.localDatum = config_.localDatum;
    if (config_.preset)
        config_.preset(state_);
    // Set after the preset, so the own port's baud code agrees with the configured rate whatever
    // the preset did. The power-up outputs likewise replace a preset's list for that port.
    state_.ports[config_.port].baudCode = CodeForBaud(config_.baudRate);
    if (config_.streamAtPowerUp)
        state_.outputs[config_.port] = StandardOutputs(config_.model, config_.rate);
    track_ = SimTrack(config_.track);
    received_.clear();
    pendingLine_.clear();
    nextDue_.clear();
    elapsed_ = 0.0;
    epochs_ = sentences_ = 0;
    replayNext_ = 0;
    // The thread starts last, with the mutex still held: Run blocks on its first lock until Start
    // returns, and so finds the state complete.
    thread_ = std::thread(&SimReceiver::Run, this);
    return true;
}

void SimReceiver::Stop() {
    // The join happens without the mutex, because the thread needs it to finish its turn; holding
    // it here would deadlock.
    if (thread_.joinable()) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &wake, 1);
        thread_.join();
    }
    std::lock_guard lock(mutex_);
    // Closed only after the join, since the thread polls these descriptors. Setting them to -1
    // keeps a second Stop from closing numbers that may by then belong to something else.
    for (int* fd : {&wakeRead_, &wakeWrite_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    pty_.Close();
}

std::string SimReceiver::SlavePath() const {
    std::lock_guard lock(mutex_);
    return pty_.SlavePath();
}

void SimReceiver::SetFaults(const SimFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

SimFaults SimReceiver::Faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

ReceiverState SimReceiver::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<std::string> SimReceiver::ReceivedCommands() const {
    std::lock_guard lock(mutex_);
    return received_;
}

int SimReceiver::BaudRate() const {
    std::lock_guard lock(mutex_);
    return config_.baudRate;
}

std::uint64_t SimReceiver::EpochCount() const {
    std::lock_guard lock(mutex_);
    return epochs_;
}

void SimReceiver::Run() {
    int master = -1;
    {
        std::lock_guard lock(mutex_);
        // One copy of the descriptor serves the thread's whole life, as Stop closes the pty only
        // after the thread has ended.
        master = pty_.MasterFd();
        if (config_.banner)
            SendRaw(Banner(state_));
    }
    Clock::time_point nextEpoch = Clock::now();
    for (;;) {
        Clock::time_point wake = nextEpoch;
        {
            std::lock_guard lock(mutex_);
            // The queue is in order of due time, so its front is the earliest reply.
            if (!delayed_.empty())
                wake = std::min(wake, delayed_.front().due);
        }
        // The cast drops fractions of a millisecond, so poll may return a little early. The due
        // tests below then fail and the loop comes round again with a zero timeout.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {master, POLLIN, 0}};
        const int ready = ::poll(fds, 2, static_cast<int>(std::max<long long>(0, wait)));
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents != 0)
            break;
        std::lock_guard lock(mutex_);
        const Clock::time_point now = Clock::now();
        const auto interval = [this] {
            return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(EpochInterval()));
        };
        if (fds[1].revents & POLLIN) {
            ReadInput();
            // A faster message just switched on starts at the next epoch of its own rate, not of the old one.
            nextEpoch = std::min(nextEpoch, now + interval());
        }
        SendDueReplies(now);
        if (now >= nextEpoch) {
            RunEpoch();
            // Counting from the planned time rather than from now keeps the time spent sending
            // from slowing the rate.
            nextEpoch += interval();
            // After a stall (a debugger, an overloaded machine) carry on from now rather than burst.
            if (nextEpoch < now)
                nextEpoch = now;
        }
    }
}

bool SimReceiver::LineSpeedMatches() const {
    return pty_.CurrentBaudRate() == config_.baudRate;
}

// Drains the port until a read yields nothing, which needs a non-blocking descriptor: a read that
// waited would hold up the thread with the mutex locked. A command split over several reads is
// joined in pendingLine_, which outlives the call.
void SimReceiver::ReadInput() {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(pty_.MasterFd(), buffer, sizeof buffer);
        if (count <= 0)
            return;
        // At the wrong speed the receiver's UART would see noise: nothing of it makes a command.
        if (!LineSpeedMatches()) {
            pendingLine_.clear();
            continue;
        }
        for (ssize_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            // Tested for each byte, because the line that switches to binary can be followed by
            // frames in the same read.
            if (config_.sirf && sirfBinary_) {
                std::string payload;
                if (sirfReader_.Feed(c, payload))
                    HandleSirfMessage(payload);
                continue;
            }
            if (c == '\r' || c == '\n') {
                // CR LF ends a line twice; the second end finds it empty and is skipped.
                if (!pendingLine_.empty())
                    HandleLine(pendingLine_);
                pendingLine_.clear();
            } else if (pendingLine_.size() < kMaxCommandLength) {
                pendingLine_ += c;
            }
        }
    }
}

// Records the command before any fault or refusal is looked at, so ReceivedCommands shows also
// those that got no answer.
void SimReceiver::HandleLine(const std::string& line) {
    if (received_.size() < kMaxCommandLog)
        received_.push_back(line);
    if (faults_.neverAnswers)
        return;
    int baud = 0;
    if (config_.sirf) {
        // The one sentence a SiRF chipset answers here: the switch to binary.
        if (std::sscanf(line.c_str(), "$PSRF100,0,%d,", &baud) == 1 && CodeForBaud(baud) >= 0) {
            sirfBinary_ = true;
            config_.baudRate = baud;
        }
        return;
    }
    if (RefusesCommand(config_.conditions, line)) {
        SendReply(FinishSentence("PZEBR,NAK"));
        return;
    }
    // The fetch runs first so that its table or its failure is already in state_ when
    // HandleCommand gets the line.
    if (config_.casterFetch && line.starts_with("$PZEBS,NTR,LOD"))
        FetchCasterTable();
    const CommandResult result = HandleCommand(line, state_);
    if (config_.replyDelayMs > 0) {
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(config_.replyDelayMs);
        for (const std::string& reply : result.replies)
            delayed_.push_back({due, reply, 0});
        // The new rate travels with the last queued reply, so that reply still goes out at the old
        // speed. If the queue is empty, an entry without text carries the rate, and SendReply
        // skips the text.
        if (result.newBaudRate != 0) {
            if (delayed_.empty())
                delayed_.push_back({due, "", 0});
            delayed_.back().newBaudRate = result.newBaudRate;
        }
        return;
    }
    for (const std::string& reply : result.replies)
        SendReply(reply);
    // Changed only after the replies: SendRaw compares the line speed with this rate, and the
    // driver is still listening at the old one.
    if (result.newBaudRate != 0)
        config_.baudRate = result.newBaudRate;
}

void SimReceiver::SendReply(const std::string& reply) {
    if (reply.empty())
        return;
    if (reply.starts_with("$"))
        SendSentence(reply);
    else
        SendRaw(reply);
}

// The delay is the same for each command, so due times never decrease along the queue and the
// first entry not yet due ends the search.
void SimReceiver::SendDueReplies(Clock::time_point now) {
    std::size_t sent = 0;
    for (; sent < delayed_.size() && delayed_[sent].due <= now; ++sent) {
        SendReply(delayed_[sent].reply);
        if (delayed_[sent].newBaudRate != 0)
            config_.baudRate = delayed_[sent].newBaudRate;
    }
    delayed_.erase(delayed_.begin(), delayed_.begin() + static_cast<std::ptrdiff_t>(sent));
}

void SimReceiver::FetchCasterTable() {
    LinkState& l = state_.links;
    std::string table, error;
    // On failure the table loaded before stays in place and only loadFails tells of it.
    l.loadFails = !FetchSourceTable(l.casterHost, l.casterPort, l.casterLogin, l.casterPassword, 10000, table, error);
    if (!l.loadFails)
        l.sourceTable = table;
    else
        std::fprintf(stderr, "simreceiver: source table: %s\n", error.c_str());
}

// The fastest message on the own port sets the pace, held between 0.05 and 1 s. Periods of 0.2 and
// 1 s give 0.2; with no output at all the epoch still comes each second.
double SimReceiver::EpochInterval() const {
    if (!replay_.empty())
        return 1.0 / config_.rate;
    double shortest = kLongestEpoch;
    for (const auto& [word, period] : state_.outputs[state_.ownPort])
        shortest = std::min(shortest, period);
    return std::max(shortest, kShortestEpoch);
}

void SimReceiver::HandleSirfMessage(const std::string& payload) {
    // Without the unsigned cast, identifiers above 127 such as 129 would come out negative where
    // char is signed.
    const int id = static_cast<unsigned char>(payload[0]);
    if (received_.size() < kMaxCommandLog)
        received_.push_back("MID " + std::to_string(id));
    if (faults_.neverAnswers)
        return;
    if (id == 147)
        return; // the ephemeris poll is answered with ephemerides, not an acknowledgement
    // The acknowledgement goes out before message 129 changes the rate, so it is still readable at
    // the old speed.
    SendRaw(SirfFrame(SirfAck(id)));
    // Bytes beyond the end of a short payload read as 0.
    const auto field = [&](size_t at) { return at < payload.size() ? static_cast<unsigned char>(payload[at]) : 0; };
    if (id == 129) {
        // High byte first: 0xE1 and 0x00 give 225 * 256 = 57600. Two bytes reach no further than
        // 65535.
        const int baud = field(22) << 8 | field(23);
        if (CodeForBaud(baud) >= 0) {
            sirfBinary_ = false;
            config_.baudRate = baud;
        }
    } else if (id == 133) {
        sirfSbas_ = field(1) == 1;
    } else if (id == 139) {
        sirfMaskTenths_ = field(3) << 8 | field(4);
    } else if (id == 152) {
        SendRaw(SirfFrame(SirfNavigationParameters(sirfMaskTenths_, sirfSbas_)));
    }
}

// Sends one epoch in one of three ways: SiRF, replay or track. elapsed_ grows by the epoch
// interval and not by the clock, so the track and the condition scripts depend on the epochs run,
// and a stall does not make them jump. Only track epochs use the antenna and satellite scripts.
void SimReceiver::RunEpoch() {
    if (config_.sirf) {
        const TrackEpoch epoch = track_.At(elapsed_);
        if (sirfBinary_) {
            SendRaw(SirfFrame(SirfGeodetic(epoch)));
            SendRaw(SirfFrame(SirfTracker(epoch)));
        } else {
            std::vector<std::string> due = {"GGA"};
            for (std::string& sentence : EpochSentences(epoch, state_, due))
                SendSentence(std::move(sentence));
        }
        ++epochs_;
        elapsed_ += EpochInterval();
        return;
    }
    if (!replay_.empty()) {
        if (replayNext_ >= replay_.size()) {
            if (!config_.replayLoop)
                return;
            replayNext_ = 0;
        }
        for (const std::string& line : replay_[replayNext_++])
            SendSentence(line);
        ++epochs_;
        return;
    }
    // Messages are due on the epochs that reach their next time; a message switched on starts at once.
    const OutputList& outputs = state_.outputs[state_.ownPort];
    // Forgetting a message that was switched off lets it start at once when it is switched on
    // again, instead of waiting for an old due time.
    std::erase_if(nextDue_, [&](const auto& due) {
        return std::none_of(outputs.begin(), outputs.end(), [&](const auto& out) { return out.first == due.first; });
    });
    std::vector<std::string> due;
    // Sums of periods such as 0.2 are inexact, and the slack keeps a message from slipping a whole
    // epoch because elapsed_ falls just short of its time.
    constexpr double kSlack = 1e-6;
    for (const auto& output : outputs) {
        const std::string& word = output.first;
        const double period = output.second;
        auto next = std::find_if(nextDue_.begin(), nextDue_.end(), [&](const auto& d) { return d.first == word; });
        if (next == nextDue_.end())
            next = nextDue_.insert(nextDue_.end(), {word, elapsed_});
        if (elapsed_ + kSlack >= next->second) {
            due.push_back(word);
            // Adding the period to the due time keeps the average rate: with epochs of 0.2 s, a
            // period of 0.3 s is sent at 0, 0.4, 0.6 and 1.0. The max stops a period shorter than
            // the epoch from piling up a backlog.
            next->second = std::max(next->second + period, elapsed_ + kSlack);
        }
    }
    if (!due.empty()) {
        ApplyAntennaCondition(config_.conditions, elapsed_, state_);
        TrackEpoch epoch = track_.At(elapsed_);
        epoch.usedLimit = UsedLimitAt(config_.conditions, elapsed_);
        for (std::string& sentence : EpochSentences(epoch, state_, due))
            SendSentence(std::move(sentence));
        ++epochs_;
    }
    elapsed_ += EpochInterval();
}

// Each fault is drawn separately, so one sentence can suffer several. Garbage is added last and is
// therefore never cut by the truncation.
void SimReceiver::SendSentence(std::string sentence) {
    ++sentences_;
    // One sentence in n at random, as a noisy line does it: a fixed every-nth pattern would hit
    // the reply to every query sent at the same point of the epoch, which no line does.
    const auto every = [this](int n) { return n > 0 && std::uniform_int_distribution<int>(1, n)(random_) == 1; };
    if (every(faults_.badChecksumEvery)) {
        const size_t star = sentence.rfind('*');
        if (star != std::string::npos && star + 3 <= sentence.size()) {
            const unsigned long sum = std::strtoul(sentence.substr(star + 1, 2).c_str(), nullptr, 16);
            // Both hex digits of 0x5A are non-zero, so both digits of the checksum change: 4F
            // becomes 15.
            const std::string wrong = Format("%02X", static_cast<unsigned>(sum ^ 0x5A));
            sentence.replace(star + 1, 2, wrong);
        }
    }
    if (every(faults_.truncateEvery))
        sentence.resize(sentence.size() / 2);
    if (every(faults_.garbageEvery))
        sentence = Garbage(kGarbageBurst) + sentence;
    SendRaw(sentence);
}

std::string SimReceiver::Garbage(size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random_));
    return bytes;
}

void SimReceiver::SendRaw(const std::string& bytes) {
    if (faults_.silent || bytes.empty())
        return;
    // Garbage has the length of the real bytes, so a driver at the wrong speed still sees traffic
    // of the usual size.
    const std::string out = LineSpeedMatches() ? bytes : Garbage(bytes.size());
    // Nobody reading fills the slave's queue; a real line drops what no one takes, and so do we.
    size_t done = 0;
    while (done < out.size()) {
        // A write may take only part of the bytes, so the loop goes on from done. An interrupted
        // write is tried again; any other failure drops the rest.
        const ssize_t written = ::write(pty_.MasterFd(), out.data() + done, out.size() - done);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        done += static_cast<size_t>(written);
    }
}

} // namespace simreceiver

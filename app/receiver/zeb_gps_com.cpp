/*
 * Drives a GPS receiver over a serial port with two sides at work. A reader thread reads bytes,
 * frames them into sentences and sets reply flags and events; callers write commands and wait on
 * those flags. Commands sent through Send hold commandLock_, clear the flags, write, wait, and
 * repeat a damaged reply, while linkLock_ keeps writes apart from closing and reopening. Open must
 * come first: it probes baud rates, starts the reader and sets up the output. Close needs the
 * reader alive for its last commands and stops it before the port is closed.
 */
#include "app/receiver/zeb_gps_com.h"

#include "app/receiver/command_observer.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <locale.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Formats a command in the C locale (the user's locale must not turn "1.00" into "1,00") and
// ends it with CR LF.
std::string Command(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Command(const char* format, ...) {
    // The locale is made once and kept. uselocale changes the calling thread only, so other
    // threads keep formatting in the user's locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    const locale_t previous = uselocale(cLocale);
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer - 2, format, args);
    va_end(args);
    // Put back before returning, or the caller's thread would stay in the C locale.
    uselocale(previous);
    // vsnprintf returns the length it wanted, not what it wrote. With a size of 1022 it stores at
    // most 1021 characters, which is the cap used here; a formatting error gives a line with just
    // CR LF.
    std::string text(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 3));
    text += "\r\n";
    return text;
}

// The letter of a port index, or "A" for an index the operation does not take.
const char* PortLetter(int index, std::initializer_list<int> accepted) {
    // Indexed by port number; numbers without a letter of their own hold "A" so that the later
    // ones keep their places.
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "A", "H", "A",
                                           "M", "O", "A", "A", "A", "A", "T", "U"};
    // This test is the bounds check for the table as well, so the accepted lists may only name
    // indexes from 0 to 16. Index 10 gives "O" with kNmeaPorts, but "A" with kPortsAtoF.
    if (std::find(accepted.begin(), accepted.end(), index) == accepted.end())
        return "A";
    return kLetters[index];
}

constexpr std::initializer_list<int> kPortsAtoF = {0, 1, 2, 3, 4, 5};
constexpr std::initializer_list<int> kNmeaPorts = {0, 1, 2, 3, 4, 5, 10};

// Message codes of the NME command, by message index.
constexpr const char* kNmeaMessages[] = {"POS", "SAT", "GGA", "GLL", "GSA", "GST", "GSV", "SGP",
                                         "SGL", "SGA", "SQZ", "SSB", "RMC", "RRE", "VTG", "ZDA",
                                         "VEC", "VCT", "A2D", "OBI", "WTI", "GNS", "DTM"};
// Follows the table, now 23 codes, so the range check in SetNmeaMessage covers indexes 0 to 22 and
// grows with it.
constexpr int kNmeaMessageCount = sizeof kNmeaMessages / sizeof kNmeaMessages[0];

// These values are positions in kNmeaMessages, so kGga must match the entry "GGA" at 2. A code
// inserted in the middle of the table shifts the ones after it, and this list has to follow.
enum NmeaMessage {
    kGga = 2,
    kGsa = 4,
    kGst = 5,
    kGsv = 6,
    kSgp = 7,
    kSgl = 8,
    kSqz = 10,
    kSsb = 11,
    kVtg = 14,
    kZda = 15,
    kVec = 16,
    kVct = 17,
    kA2d = 18,
    kObi = 19,
    kWti = 20,
    kDtm = 22,
};

// The models that send SQZ and SSB and close the epoch with VCT.
bool HasQzssAndVct(int model) {
    return model == 9 || model == 10;
}

// Tried in this order by Open, which stops at the first rate where the receiver answers, so the
// likeliest rates belong in front.
constexpr uint32_t kProbeRates[] = {57600, 115200, 9600, 4800, 19200, 38400};
constexpr uint32_t kEpochWaitMs = 1500;
constexpr int kCommandTries = 5; // sends of one command whose reply is damaged or lost on the line
constexpr uint32_t kReopenRetryMs = 1000;

// Taken from the steady clock, so that changing the system time cannot make the line look silent.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

// ---- Reader thread ----------------------------------------------------------------------------

int ZebGpsCom::ReadThreadHandler::Run() {
    // With the port closed the thread ends without setting started_, and StartReader sees that it
    // is no longer running.
    if (!driver_.IsOpen()) {
        // The same handler object serves each new thread, so a stop request left standing would
        // end the next run at once.
        stop_ = false;
        return 1;
    }
    replyEvent_.Reset();
    epochEvent_.Reset();
    eventsReady_ = true;
    Framer().Restart();
    // Counts the start as a sign of life; otherwise LinkSilent would measure from the last byte of
    // an earlier run.
    lastByteMs_ = NowMs();
    linkEnded_ = false;
    // Set last, because StartReader waits for it and the caller may send a command right after
    // that.
    started_ = true;

    char chunk[256];
    while (!stop_) {
        uint32_t got = 0;
        const bool readOk = driver_.ReadBytes(chunk, sizeof chunk, got, driver_.timings_.readTimeoutMs);
        // Only a failed read that brought no bytes marks the link as ended, and the next better
        // read takes the mark away.
        linkEnded_ = !readOk && got == 0;
        if (got > 0) {
            lastByteMs_ = NowMs();
            ProcessBytes(chunk, got);
            continue;
        }
        // Reached only when a read brought nothing. The framer then decides whether the quiet
        // completes a sentence, calls for a reopened port, or means nothing.
        switch (Framer().OnReadTimeout()) {
        case SentenceFramer::Timeout::Sentence:
            Dispatch(Framer().Id(), Framer().Sentence());
            break;
        case SentenceFramer::Timeout::Reopen:
            ReopenUntilStopped();
            // Bytes from before and after the reopening do not belong to one sentence, so framing
            // begins anew.
            Framer().Restart();
            break;
        case SentenceFramer::Timeout::Nothing:
            break;
        }
    }

    // Lowered first, so that a command waiting in WaitFor or WaitReply gives up within one slice.
    // The stop request is withdrawn last, for the next run.
    eventsReady_ = false;
    started_ = false;
    stop_ = false;
    return 0;
}

void ZebGpsCom::ReadThreadHandler::ReopenUntilStopped() {
    while (!stop_ && !driver_.Reopen()) {
        // Sleep in short steps so that a stop is not held up by the retry pause.
        for (uint32_t slept = 0; slept < kReopenRetryMs && !stop_; slept += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Must run before the command is written, or it would wipe a quick answer. The count of damaged
// replies and the start time are the marks for judging what happens after this point.
void ZebGpsCom::ReadThreadHandler::BeginCommand() {
    replyEvent_.Reset();
    ClearReplyFlags();
    damagedAtBegin_ = DamagedReplies();
    commandStartMs_ = NowMs();
}

// Tells a waiting command to give up early. Once a command has met complete silence, goneAtByte_
// remembers the time of the last byte; as long as no newer byte arrives, later commands see the
// same value and fail at once instead of waiting out silenceMs each.
bool ZebGpsCom::ReadThreadHandler::LinkSilent() const {
    const int64_t lastByte = lastByteMs_.load();
    if (linkEnded_ || goneAtByte_.load() == lastByte)
        return true;
    const int64_t commandStart = commandStartMs_.load();
    // Silence is measured from the later of the last byte and the command. With silenceMs 3000, a
    // byte at 10000 and a command at 12000, the line counts as silent from 15000, not from 13000.
    if (NowMs() - std::max(lastByte, commandStart) < static_cast<int64_t>(driver_.timings_.silenceMs))
        return false;
    if (lastByte < commandStart)
        goneAtByte_ = lastByte; // nothing at all since the command went out
    return true;
}

// Waits for a condition, not for just any reply. The condition is tested first in each round, so
// an answer that is already there wins over a deadline, a silent line or a damaged sentence.
template <typename Ready> bool ZebGpsCom::ReadThreadHandler::WaitFor(Ready ready, uint32_t timeoutMs) {
    if (!eventsReady_)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (ready())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !eventsReady_ || LinkSilent() || driver_.OpenAbandoned())
            return false;
        // A reply that came damaged will not come again by itself: the command fails now, and a
        // caller that asks again does not wait out the whole reply time first.
        if (ReplyDamaged())
            return false;
        // The event only wakes the loop; a reply of another kind leads to one more round. Slices
        // of at most 200 ms let the stop, silence and abandon tests run even when nothing arrives.
        replyEvent_.Wait(static_cast<uint32_t>(std::min<long long>(left, 200)));
    }
}

// Returns on the first reply event whatever its kind, and does not look at damaged replies as
// WaitFor does.
bool ZebGpsCom::ReadThreadHandler::WaitReply(uint32_t timeoutMs) {
    if (!eventsReady_)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Never below zero, so a timeout of 0 still looks at the event once.
        const auto left = std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (replyEvent_.Wait(static_cast<uint32_t>(std::min<long long>(left, 200))))
            return true;
        // The time left was taken before the wait, so 200 or less means that the wait just made
        // was the last. A timeout of 450 gives waits of about 200, 200 and 50 ms.
        if (left <= 200 || !eventsReady_ || LinkSilent() || driver_.OpenAbandoned())
            return false;
    }
}

bool ZebGpsCom::ReadThreadHandler::WaitEpoch(uint32_t timeoutMs) {
    if (!eventsReady_)
        return false;
    return epochEvent_.Wait(timeoutMs);
}

// ---- Driver -----------------------------------------------------------------------------------

ZebGpsCom::ZebGpsCom() : ZebGpsCom(Timings{}) {}

ZebGpsCom::ZebGpsCom(const Timings& timings) : timings_(timings), reader_(*this) {}

// The thread works on members of this object, so it has to end before they are destroyed.
ZebGpsCom::~ZebGpsCom() {
    StopReader();
}

void ZebGpsCom::StopReader() {
    if (!readerThread_)
        return;
    // Request, wait and release must keep this order: the thread object may go only once the
    // thread has returned.
    readerThread_->RequestStop();
    readerThread_->Wait(kInfinite); // the reader tests its stop flag after every read
    readerThread_.reset();
}

// There is one reader object, so an old thread is ended before a new one runs on it. On false the
// new thread object stays in place, and Open clears it with StopReader.
bool ZebGpsCom::StartReader() {
    StopReader();
    readerThread_ = std::make_unique<WinThread>(reader_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timings_.startWaitMs);
    while (!reader_.Started()) {
        // A thread that could not be made, or that ended before setting up, will never start.
        if (!readerThread_->IsRunning() || Clock::now() > deadline || openAbandoned_)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// For each rate the reader is started and the receiver is asked for its port; an answer proves the
// rate. The reader stays running for the rate that worked and goes on to serve FinishOpen.
bool ZebGpsCom::Open(const std::wstring& portName) {
    BeginOpen();
    StopReader();
    port_.Open(portName);
    if (!port_.IsOpen())
        return false;
    port_.Purge(WinComm::kPurgeTxClear | WinComm::kPurgeRxClear);

    bool found = false;
    for (uint32_t rate : kProbeRates) {
        if (openAbandoned_)
            break;
        if (!port_.SetBaudRate(rate))
            continue;
        int port = 0, baud = 0;
        // With true, a lost reply is asked for again only if headers were heard, so a wrong rate
        // that brings none is left after a single wait.
        if (StartReader() && AskDuringOpen([&] { return QueryPort(port, baud); }, true)) {
            found = true;
            break;
        }
        // The reader is stopped before the loop changes the baud rate, so no read is under way on
        // the port at that moment.
        StopReader();
    }
    if (!found)
        return false;
    return FinishOpen();
}

// Sets how Send treats a lost reply for the length of one query. It goes back to Fail afterwards,
// because otherwise ordinary commands to an absent receiver would be sent up to five times.
bool ZebGpsCom::AskDuringOpen(const std::function<bool()>& query, bool onlyWhileHeard) {
    lostReplies_ = onlyWhileHeard ? LostReplies::AskWhileHeard : LostReplies::AskAgain;
    const bool answered = query();
    lostReplies_ = LostReplies::Fail;
    return answered;
}

// The receiver is put back while the reader still runs, since these commands need their replies to
// be read. Output is switched off only if SetOption169 asked for it and the port is known.
int ZebGpsCom::Close() {
    int port = 0, baud = 0;
    if (restoreOutputOnClose_ && QueryPort(port, baud))
        SetNmeaPositionOnly(0, port);
    // Returns the two values that SaveNpt read during opening, before FinishOpen set them to 1 and
    // 0.
    SetNpt(savedNpt_[0], savedNpt_[1]);
    StopReader();
    if (!port_.IsOpen())
        return 0;
    std::lock_guard lock(linkLock_);
    return port_.Close();
}

// Runs on the reader thread after a lost link. The lock makes WriteString wait until the port is
// open again or the attempt has failed, so a command never meets a port that is half way through.
bool ZebGpsCom::Reopen() {
    std::lock_guard lock(linkLock_);
    if (port_.IsOpen())
        port_.Close();
    port_.Open(port_.GetPortName());
    if (!port_.IsOpen())
        return false;
    port_.Purge(WinComm::kPurgeTxClear | WinComm::kPurgeRxClear);
    return true;
}

bool ZebGpsCom::ReadBytes(void* buffer, uint32_t count, uint32_t& bytesRead, uint32_t timeoutMs) {
    // Read without linkLock_: a read waits for its timeout, and holding the lock that long would
    // delay every write.
    return port_.Read(buffer, count, bytesRead, timeoutMs);
}

bool ZebGpsCom::WriteString(const std::string& command) {
    NoteCommandSent(command);
    std::lock_guard lock(linkLock_);
    if (!port_.IsOpen())
        return false;
    uint32_t written = 0;
    const auto size = static_cast<uint32_t>(command.size());
    // A command that was only partly written counts as failed.
    return port_.Write(command.data(), size, written) && written == size;
}

bool ZebGpsCom::IsOpen() {
    return port_.IsOpen();
}

bool ZebGpsCom::IsReaderRunning() {
    return readerThread_ && readerThread_->IsRunning();
}

bool ZebGpsCom::WaitForEpoch() {
    return reader_.WaitEpoch(kEpochWaitMs);
}

bool ZebGpsCom::GetPosition(GpsPositionRecord& position) {
    return reader_.GetPosition(position);
}

int ZebGpsCom::GetSatellites(GpsSatelliteTable& table) {
    return reader_.GetSatellites(table);
}

void ZebGpsCom::ClearRecordingFlag() {
    reader_.ClearRecordingStopped();
}

int ZebGpsCom::GetTimeRemaining() {
    return reader_.TimeRemaining();
}

bool ZebGpsCom::SetNmeaRate(int rate) {
    // Only stored. It takes effect when SetupNmeaOutput next runs, which happens as part of
    // opening.
    nmeaRate_ = rate;
    return true;
}

bool ZebGpsCom::SetOption169(bool flag) {
    restoreOutputOnClose_ = flag;
    return true;
}

int ZebGpsCom::Reserved113() {
    (void)reader_.ReceiverModel();
    return 0;
}

// ---- Command exchange -------------------------------------------------------------------------

bool ZebGpsCom::Send(const std::string& command, const std::function<bool()>& answered, uint32_t timeoutMs,
                     const std::function<void()>& prepare) {
    // Held over all tries, since the reply flags are shared and a second command in between would
    // clear or answer them. Callers such as SetupNmeaOutput already hold it, so it must be
    // recursive.
    std::lock_guard lock(commandLock_);
    for (int sent = 1;; ++sent) {
        // Done anew for each try: without it the damage mark of the last try would end the next
        // wait at once.
        reader_.BeginCommand();
        if (prepare)
            prepare();
        // Counted before the write: a fast answer may be framed before WriteString returns.
        const uint32_t heard = reader_.Framer().HeadersHeard();
        WriteString(command);
        if (reader_.WaitFor(answered, timeoutMs))
            return true;
        if (sent == kCommandTries || openAbandoned_)
            return false;
        // A damaged reply shows that the receiver is there, so the command is repeated without
        // regard to lostReplies_, up to five sends in all.
        if (reader_.ReplyDamaged())
            continue;
        // A reply lost without trace is asked for again only by Open's queries: otherwise a
        // receiver that is not there would make every command wait five times.
        if (lostReplies_ == LostReplies::Fail ||
            (lostReplies_ == LostReplies::AskWhileHeard && reader_.Framer().HeadersHeard() == heard))
            return false;
    }
}

bool ZebGpsCom::Exchange(const std::string& command, ReplyKind wanted, uint32_t timeoutMs) {
    // A flag that survives the preparation would let an earlier reply answer this command.
    return Send(
        command, [&] { return reader_.Received(wanted); }, timeoutMs, [&] { reader_.ClearFlag(wanted); });
}

// Both ACK and NAK end the wait and return true, so this says that the receiver answered, not that
// it agreed.
bool ZebGpsCom::Acknowledged(const std::string& command, uint32_t timeoutMs) {
    return Send(
        command, [&] { return reader_.Received(ReplyKind::Ack) || reader_.Received(ReplyKind::Nak); }, timeoutMs);
}

bool ZebGpsCom::SetCommand(const std::string& command, uint32_t timeoutMs) {
    // Narrows the answer to ACK; a NAK and a missing reply both come out as false.
    return Acknowledged(command, timeoutMs) && reader_.Received(ReplyKind::Ack);
}

// ---- Identification and NPT -------------------------------------------------------------------

bool ZebGpsCom::QueryReceiverId(int& model, int ask) {
    // Filled with the last known model first, so the caller has a value even when asking is not
    // wanted or fails. With ask 0 nothing is sent.
    model = reader_.ReceiverModel();
    if (!ask)
        return true;
    if (!Exchange(Command("$PZEBQ,RID"), ReplyKind::Rid, ReplyWait()))
        return false;
    model = reader_.ReceiverModel();
    return true;
}

bool ZebGpsCom::QueryVersion(std::wstring& gnss, std::wstring& system, std::wstring& receiver) {
    if (!Exchange(Command("$PZEBQ,VERSION"), ReplyKind::Version, ReplyWait()))
        return false;
    const ReceiverVersionReply version = reader_.Version();
    gnss = text::AnsiToWide(version.gnssFirmware);
    system = text::AnsiToWide(version.systemFirmware);
    receiver = text::AnsiToWide(version.receiverVersion);
    return true;
}

bool ZebGpsCom::QueryNpt(uint8_t& first, uint8_t& second) {
    if (!Exchange(Command("$PZEBQ,NPT"), ReplyKind::Npt, ReplyWait()))
        return false;
    const NptReply npt = reader_.Npt();
    first = npt.first;
    second = npt.second;
    return true;
}

// If the query fails, savedNpt_ keeps its earlier values, and those are what Close will send.
bool ZebGpsCom::SaveNpt() {
    return QueryNpt(savedNpt_[0], savedNpt_[1]);
}

bool ZebGpsCom::SetNpt(int first, int second) {
    return SetCommand(Command("$PZEBS,NPT,%1d,%1d", first, second), ReplyWait());
}

bool ZebGpsCom::SetVxcDatum(int on, const std::wstring& datum) {
    const char* state = on ? "ON" : "OFF";
    // An empty datum leaves out the last field together with its comma, so 1 with no text gives
    // $PZEBS,VXC,DTM,ON.
    const std::string command = datum.empty() ? Command("$PZEBS,VXC,DTM,%s", state)
                                              : Command("$PZEBS,VXC,DTM,%s,%s", state, text::WideToAnsi(datum).c_str());
    // Acknowledged and not SetCommand: a NAK counts as success here too.
    return Acknowledged(command, ReplyWait());
}

// ---- Ports ------------------------------------------------------------------------------------

bool ZebGpsCom::QueryPort(int& port, int& baudCode) {
    if (!Exchange(Command("$PZEBQ,PRT"), ReplyKind::Prt, ReplyWait()))
        return false;
    const PortSettingsReply reply = reader_.PortSettings();
    port = reply.port;
    baudCode = reply.baudCode;
    return true;
}

bool ZebGpsCom::QueryPortSettings(int port, int& baudCode) {
    if (!Exchange(Command("$PZEBQ,PRT,%s", PortLetter(port, kPortsAtoF)), ReplyKind::Prt, ReplyWait()))
        return false;
    baudCode = reader_.PortSettings().baudCode;
    return true;
}

bool ZebGpsCom::SetPortSettings(int port, int baudCode, int flowSwitch) {
    if (baudCode < 0 || baudCode > 9)
        return false; // no command carries such a code
    // Port 4 is not in this list, so its command is sent with the letter A.
    const char* letter = PortLetter(port, {0, 1, 2, 3, 5});
    const char code = static_cast<char>('0' + baudCode);
    // Note the sense of flowSwitch: 0 sends ON, 1 sends OFF, and other values leave the field out.
    // Port 1 with code 4 and 0 gives $PZEBS,PRT,B,4,ON.
    const std::string command = flowSwitch == 0   ? Command("$PZEBS,PRT,%s,%c,ON", letter, code)
                                : flowSwitch == 1 ? Command("$PZEBS,PRT,%s,%c,OFF", letter, code)
                                                  : Command("$PZEBS,PRT,%s,%c", letter, code);
    return SetCommand(command, ReplyWait());
}

bool ZebGpsCom::SetPortMode(int port, int mode) {
    if (mode != 0 && mode != 1)
        return false;
    return SetCommand(Command("$PZEBS,MDP,%s,%s", PortLetter(port, {0, 1, 3}), mode == 0 ? "232" : "422"), ReplyWait());
}

// ---- NMEA output ------------------------------------------------------------------------------

bool ZebGpsCom::SetNmeaMessage(int port, int message, int on, float period) {
    // The index goes straight into kNmeaMessages, so values outside the table must be stopped
    // here.
    if (message < 0 || message >= kNmeaMessageCount)
        return false;
    const char* letter = PortLetter(port, kNmeaPorts);
    // GGA on port 0 with a period of 0.2 gives $PZEBS,NME,GGA,A,ON,0.20. When switching off, the
    // period is not used.
    const std::string command =
        on ? Command("$PZEBS,NME,%s,%s,ON,%.2f", kNmeaMessages[message], letter, static_cast<double>(period))
           : Command("$PZEBS,NME,%s,%s,OFF", kNmeaMessages[message], letter);
    return SetCommand(command, ReplyWait());
}

// The two cases are not opposites: 0 switches off all messages on the port, other values switch
// POS on and leave the rest as they are.
bool ZebGpsCom::SetNmeaPositionOnly(int on, int port) {
    const char* letter = PortLetter(port, kNmeaPorts);
    return SetCommand(on == 0 ? Command("$PZEBS,NME,ALL,%s,OFF", letter) : Command("$PZEBS,NME,POS,%s,ON", letter),
                      ReplyWait());
}

bool ZebGpsCom::QueryNmeaOutput(int port, NmeaOutputReply& reply) {
    if (!Exchange(Command("$PZEBQ,NMO,%s", PortLetter(port, kNmeaPorts)), ReplyKind::Nmo, ReplyWait()))
        return false;
    reply = reader_.NmeaOutput();
    return true;
}

// currentPort_ is set by FinishOpen, so this and the two calls below address the receiver's port
// in use only after an open has got that far.
bool ZebGpsCom::SetObiOutput(bool on) {
    return SetNmeaMessage(currentPort_, kObi, on, 1.0f);
}

bool ZebGpsCom::EnableA2dOutput() {
    return SetNmeaMessage(currentPort_, kA2d, 1, 1.0f);
}

bool ZebGpsCom::EnableWtiOutput() {
    return SetNmeaMessage(currentPort_, kWti, 1, 1.0f);
}

// Clears the port's output and builds it up message by message under one lock. The single results
// are not looked at, so one refused message does not keep the others from being set.
void ZebGpsCom::SetupNmeaOutput(int port) {
    std::lock_guard lock(commandLock_);
    // The rate becomes a period: 5 gives 0.20 and 3 is sent as 0.33. Rates below 1 are raised to
    // 1, which also avoids dividing by zero.
    const float p = static_cast<float>(1.0 / std::max(nmeaRate_, 1));
    // Must come first, since it switches off everything on the port, including what the next lines
    // switch on.
    SetNmeaPositionOnly(0, port);
    SetNmeaMessage(port, kGga, 1, p);
    SetNmeaMessage(port, kGsa, 1, p);
    SetNmeaMessage(port, kGsv, 0, p);
    SetNmeaMessage(port, kSgp, 1, p);
    SetNmeaMessage(port, kSgl, 1, p);
    int model = 0;
    // Asks for the stored model only; FinishOpen has already queried the receiver before calling
    // this.
    QueryReceiverId(model, 0);
    if (HasQzssAndVct(model)) {
        SetNmeaMessage(port, kSqz, 1, p);
        SetNmeaMessage(port, kSsb, 1, p);
    }
    SetNmeaMessage(port, kGst, 1, p);
    SetNmeaMessage(port, kZda, 1, p);
    SetNmeaMessage(port, HasQzssAndVct(model) ? kVct : kVec, 1, p);
    SetNmeaMessage(port, kVtg, 1, p);
    // Fixed at one second, whatever rate the other messages use.
    SetNmeaMessage(port, kDtm, 1, 1.0f);
}

/*
 * Drives the receiver with two parties: a reader thread that turns port bytes into frames, decodes
 * them and signals events, and callers that send commands and wait for those events. Decoded
 * positions, satellites and parameters pass to the callers as copies under locks. Acknowledged
 * commands need the reader running, so Open starts it before configuring and Close stops it only
 * after its last command. Recording is split the same way: callers choose the name and set a flag,
 * and the reader opens, writes and closes the file.
 */
#include "app/receiver/sirf_gps_com.h"

#include "app/receiver/device_serial.h"

#include "platform/files/file_ops.h"
#include "platform/time/device_clock.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr uint32_t kProbeRates[] = {9600, 19200, 38400, 57600, 115200, 4800};
constexpr uint32_t kBinaryRate = 57600;
constexpr uint32_t kNmeaRate = 9600;
constexpr int kOpenTries = 3;
constexpr int kConfigureTries = 3;
constexpr uint32_t kEpochWaitMs = 1500;
constexpr int kFramesPerFlush = 121;
constexpr int kMaxSequence = 10000;
// The messages the configuration turns off.
constexpr int kQuietMessages[] = {2, 8, 9, 10, 27, 29, 30, 31, 50, 255};

// Milliseconds cut to 32 bits, which wrap after about 49.7 days. Only differences are meaningful:
// from 4294967000 to 704 the unsigned subtraction still gives 1000.
uint32_t TickCount() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

void Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint8_t Byte(const std::string& s, std::size_t at) {
    return at < s.size() ? static_cast<uint8_t>(s[at]) : 0;
}

} // namespace

// ---- Reader -----------------------------------------------------------------------------------

int SiRfGpsCom::ReadThreadHandler::Run() {
    if (!driver_.port_.IsOpen()) {
        stop_ = false;
        return 1;
    }
    // A signal left from an earlier run would satisfy the next wait at once. activity_ is not
    // among these: Open clears it before the thread starts.
    ackEvent_.Reset();
    epoch_.Reset();
    okToSendEvent_.Reset();
    parametersEvent_.Reset();
    versionEvent_.Reset();
    running_ = true;
    sirf::Framer framer;
    while (!stop_) {
        uint8_t byte = 0;
        uint32_t got = 0;
        // A closed port ends the reader. A read that fails on an open port (a line hang-up, a
        // purge racing the read) has already waited out its time-out and is taken as silence: the
        // driver never reopens its port, so an ended reader would end the positions for good.
        if (!driver_.port_.Read(&byte, 1, got, driver_.timings_.readTimeoutMs) && !driver_.port_.IsOpen())
            break;
        if (got == 0)
            continue;
        // The receiver counts as heard, and its protocol as known, only once a whole sentence or a
        // frame with a good checksum came: at a wrong rate the line carries noise, in which a "$G"
        // or an A0 A2 turns up often enough to pass for a receiver.
        bool started = false;
        const sirf::Framer::Result kind = framer.Feed(byte, started);
        if (kind != sirf::Framer::Result::None) {
            // Open wakes on activity_ and then tests mode_, so the mode has to be stored first.
            mode_ = kind == sirf::Framer::Result::Binary ? 2 : 1;
            activity_.Set();
            HandleFrame(kind, framer);
        }
    }
    rawFile_.reset();
    driver_.fileOpen_ = false;
    running_ = false;
    // Cleared on the way out rather than at entry, so that a stop requested before the loop begins
    // still ends it.
    stop_ = false;
    return 0;
}

void SiRfGpsCom::ReadThreadHandler::HandleFrame(sirf::Framer::Result kind, const sirf::Framer& framer) {
    bool geodetic = false;
    if (kind == sirf::Framer::Result::Nmea) {
        const std::string_view s = framer.Bytes();
        if (s.starts_with("$PZEBR,ACK") || s.starts_with("$PZEBR,NAK")) {
            // ack_ is stored before the event is set, because SendAcknowledged reads it as soon as
            // it wakes.
            ack_ = s.starts_with("$PZEBR,ACK");
            ackEvent_.Set();
        }
        return; // sentences are framed, not parsed, and not recorded
    }
    const std::string_view p = framer.Payload();
    switch (static_cast<uint8_t>(p[0])) {
    case sirf::kTrackerData: {
        GpsSatelliteTable table;
        // The used marks come from the last geodetic message, whose list is kept in used_.
        // Decoding goes to a local table so that the lock is held only for the copy, and a refused
        // message (-1) leaves the published table alone.
        const int channels = sirf::DecodeTracker(p, used_, table);
        if (channels >= 0) {
            CriticalSection::Lock lock(satelliteLock_);
            publishedSatellites_ = table;
            publishedChannels_ = channels;
        }
        break;
    }
    case sirf::kSoftwareVersion: {
        CriticalSection::Lock lock(parametersLock_);
        const std::string_view text = p.substr(1, 80);
        version_.assign(text.substr(0, text.find('\0')));
        versionEvent_.Set();
        break;
    }
    case sirf::kAck:
        ack_ = true;
        ackEvent_.Set();
        break;
    case sirf::kNak:
        ack_ = false;
        ackEvent_.Set();
        break;
    case sirf::kOkToSend:
        okToSend_ = p.size() > 1 && p[1] != 0;
        if (okToSend_)
            okToSendEvent_.Set();
        break;
    case sirf::kNavigationParameters: {
        CriticalSection::Lock lock(parametersLock_);
        // The id byte stays at place 0, so the places read by QuerySbas and QueryElevationMask
        // count from it.
        parameters_.assign(p.substr(0, 65));
        parametersEvent_.Set();
        break;
    }
    case sirf::kGeodetic:
        geodetic = true;
        if (sirf::DecodeGeodetic(p, driver_.antennaHeight_.load(), position_, used_)) {
            {
                CriticalSection::Lock lock(positionLock_);
                publishedPosition_ = position_;
            }
            // A position that used no satellites is published too, but does not wake WaitForEpoch.
            // validFix_ is not cleared again; it allows the ephemeris polls in Record.
            if (position_.satellitesUsed > 0) {
                validFix_ = true;
                epoch_.Set();
            }
        }
        break;
    default:
        break; // recorded only
    }
    Record(framer.Bytes(), geodetic);
}

void SiRfGpsCom::ReadThreadHandler::Record(std::string_view frame, bool geodetic) {
    if (!driver_.recording_) {
        if (rawFile_) {
            rawFile_.reset();
            driver_.fileOpen_ = false;
        }
        return;
    }
    if (!rawFile_) {
        std::wstring name;
        std::string header;
        {
            std::lock_guard lock(driver_.recordLock_);
            name = driver_.rawFileName_;
            header = driver_.rawHeader_;
        }
        rawFile_.reset(files::OpenFile(name, "wb"));
        framesSinceFlush_ = 0;
        ephemerisPolled_ = false;
        // A file that does not open or a short header write ends the recording and raises
        // writeError_, which stays set until ClearRecordingFlag.
        if (!rawFile_ ||
            (!header.empty() && std::fwrite(header.data(), 1, header.size(), rawFile_.get()) != header.size())) {
            driver_.writeError_ = true;
            driver_.recording_ = false;
            rawFile_.reset();
            return;
        }
        driver_.fileOpen_ = true;
    }
    const uint32_t now = TickCount();
    // The first poll of a file goes out as soon as there has been a valid fix, the later ones
    // every 600000 ms (10 minutes) by default.
    if (validFix_ && (!ephemerisPolled_ || now - lastEphemerisPoll_ >= driver_.timings_.ephemerisPollMs)) {
        ephemerisPolled_ = true;
        lastEphemerisPoll_ = now;
        // Sent without waiting for the acknowledgement: this is the thread that receives it, so
        // SendAcknowledged would block here until its time-out.
        driver_.WriteString(sirf::Frame(sirf::PollEphemeris()));
    }
    if (std::fwrite(frame.data(), 1, frame.size(), rawFile_.get()) != frame.size())
        driver_.writeError_ = true;
    if (geodetic && ++framesSinceFlush_ >= kFramesPerFlush) {
        framesSinceFlush_ = 0;
        if (std::fflush(rawFile_.get()) != 0)
            driver_.writeError_ = true;
    }
    if (driver_.writeError_)
        driver_.recording_ = false; // the file closes at the next frame
}

// ---- Driver -----------------------------------------------------------------------------------

SiRfGpsCom::SiRfGpsCom() : SiRfGpsCom(Timings{}) {}

SiRfGpsCom::SiRfGpsCom(const Timings& timings) : timings_(timings), reader_(*this) {}

// Close joins the reader thread, which uses the members of this object, before they are destroyed.
SiRfGpsCom::~SiRfGpsCom() {
    Close();
}

bool SiRfGpsCom::StartReader() {
    StopReader();
    readerThread_ = std::make_unique<WinThread>(reader_);
    return readerThread_->IsRunning();
}

void SiRfGpsCom::StopReader() {
    if (!readerThread_)
        return;
    readerThread_->RequestStop();
    readerThread_->Wait(kInfinite);
    readerThread_.reset();
}

bool SiRfGpsCom::IsReaderRunning() {
    return readerThread_ && readerThread_->IsRunning();
}

bool SiRfGpsCom::Open(const std::wstring& portName) {
    Close();
    uint32_t found = 0;
    // With the default waits a silent port costs 6 rates x (100 + 5000) ms = 30.6 s a round, about
    // 92 s for three rounds.
    for (int attempt = 0; attempt < kOpenTries && !found; ++attempt) {
        port_.Open(portName);
        if (!port_.IsOpen())
            return false;
        port_.Purge(WinComm::kPurgeTxClear | WinComm::kPurgeRxClear);
        for (uint32_t rate : kProbeRates) {
            reader_.activity_.Reset();
            reader_.mode_ = 0;
            if (!port_.SetBaudRate(rate))
                continue;
            // Bytes that came in at the previous rate say nothing about this one.
            port_.Purge(WinComm::kPurgeTxClear | WinComm::kPurgeRxClear);
            if (!StartReader())
                continue;
            Sleep(100);
            if (reader_.activity_.Wait(timings_.activityWaitMs) && reader_.mode_ != 0) {
                found = rate;
                break;
            }
            StopReader();
        }
        if (!found)
            port_.Close();
    }
    if (!found)
        return false;
    // The switch to binary is an NMEA sentence, so a receiver found in binary is first told to go
    // back to NMEA. The result is not tested.
    if (reader_.mode_ == 2)
        SendAcknowledged(sirf::SwitchToNmea(static_cast<int>(found)));
    Sleep(timings_.switchPauseMs);
    WriteString(sirf::SwitchToBinarySentence(static_cast<int>(kBinaryRate)));
    Sleep(timings_.switchPauseMs);
    // The port follows only after the pause: changed sooner, the sentence could still be going out
    // at the old rate.
    port_.SetBaudRate(kBinaryRate);
    if (!Configure())
        return false;
    return IsReaderRunning();
}

// Only the initialisation decides the result, and it is tried up to three times. The commands
// after it may go unacknowledged, each then costing up to ackWaitMs.
bool SiRfGpsCom::Configure() {
    bool initialised = false;
    for (int i = 0; i < kConfigureTries && !initialised; ++i)
        initialised = SendAcknowledged(sirf::InitializeDataSource());
    if (!initialised)
        return false;
    for (int message : kQuietMessages)
        SendAcknowledged(sirf::SetMessageRate(message, 0));
    SendAcknowledged(sirf::StaticNavigation(false));
    return true;
}

int SiRfGpsCom::Close() {
    int result = 0;
    if (port_.IsOpen()) {
        // Sent while the reader still runs, since the acknowledgement arrives through it. 9600
        // baud is also the first rate that Open probes.
        SendAcknowledged(sirf::SwitchToNmea(static_cast<int>(kNmeaRate)));
        port_.SetBaudRate(kNmeaRate);
    }
    StopReader();
    recording_ = false;
    if (port_.IsOpen())
        result = port_.Close();
    return result;
}

// writeLock_ keeps the reader's ephemeris poll and a caller's command from mixing on the line. It
// is separate from commandLock_, which a caller holds while waiting for the reader: if writing
// needed that lock, the reader would block on the caller. A partial write counts as a failure.
bool SiRfGpsCom::WriteString(const std::string& command) {
    std::lock_guard lock(writeLock_);
    if (!port_.IsOpen())
        return false;
    uint32_t written = 0;
    const auto size = static_cast<uint32_t>(command.size());
    return port_.Write(command.data(), size, written) && written == size;
}

bool SiRfGpsCom::SendAcknowledged(const std::string& payload) {
    std::lock_guard lock(commandLock_);
    // Cleared before the write, because the answer may arrive before Write returns. A refusal ends
    // the wait as well and gives false through ack_.
    reader_.ackEvent_.Reset();
    reader_.ack_ = false;
    if (!WriteString(sirf::Frame(payload)))
        return false;
    return reader_.ackEvent_.Wait(timings_.ackWaitMs) && reader_.ack_;
}

std::string SiRfGpsCom::SoftwareVersion() const {
    CriticalSection::Lock lock(reader_.parametersLock_);
    return reader_.version_;
}

bool SiRfGpsCom::WaitForEpoch() {
    return reader_.epoch_.Wait(kEpochWaitMs);
}

bool SiRfGpsCom::GetPosition(GpsPositionRecord& position) {
    CriticalSection::Lock lock(reader_.positionLock_);
    position = reader_.publishedPosition_;
    return true;
}

int SiRfGpsCom::GetSatellites(GpsSatelliteTable& table) {
    CriticalSection::Lock lock(reader_.satelliteLock_);
    table = reader_.publishedSatellites_;
    return reader_.publishedChannels_;
}

bool SiRfGpsCom::SetMemory(int memory) {
    if (memory != 0 && memory != 1)
        return false;
    memory_ = memory;
    return true;
}

bool SiRfGpsCom::QueryMemory(int& memory) {
    memory = memory_;
    return true;
}

// Finds a free name and leaves it for the reader. True means that recording is switched on; the
// file itself is opened at the next binary frame.
bool SiRfGpsCom::StartRecordingFile() {
    std::lock_guard lock(recordLock_);
    std::wstring folder = rawFolder_;
    if (folder.empty())
        folder = std::wstring(memory_ == 1 ? L"\\Storage Card" : L"\\My Documents") + L"\\GPS Raw Data";
    files::CreateFolders(folder);
    wchar_t serial[33] = {};
    std::wstring last4 = L"XXXX";
    if (GetDeviceSerialNumber(serial)) {
        const std::wstring text = serial;
        last4 = text.size() > 4 ? text.substr(text.size() - 4) : text;
    }
    const devclock::SystemTime today = devclock::GetLocalTime();
    wchar_t date[16];
    std::swprintf(date, 16, L"%02d%02d%02d", today.year - 2000, today.month, today.day);
    const std::wstring base = folder + L"\\" + last4 + date;
    // The first number without a file wins: with 00 and 01 present the name gets 02. From 100 on
    // the number grows to three digits.
    for (int sequence = 0; sequence < kMaxSequence; ++sequence) {
        wchar_t number[8];
        std::swprintf(number, 8, L"%02d", sequence);
        const std::wstring name = base + number + L".grw";
        if (files::PathExists(name))
            continue;
        rawFileName_ = name;
        rawHeader_ = receiverKind_ == 1 ? "GP3" : "";
        recording_ = true;
        return true;
    }
    return false;
}

void SiRfGpsCom::StopRecording() {
    recording_ = false;
    // The reader closes the file at its next frame; without a reader nothing is open.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * timings_.readTimeoutMs + 2000);
    // With the default waits this gives up after 2 x 1000 + 2000 ms = 4 s, so fileOpen_ can still
    // be true on return if no frame came.
    while (fileOpen_ && IsReaderRunning() && std::chrono::steady_clock::now() < deadline)
        Sleep(10);
}

bool SiRfGpsCom::SetRecording(bool on) {
    if (!on) {
        StopRecording();
        return true;
    }
    if (fileOpen_ || recording_)
        return true;
    return StartRecordingFile();
}

bool SiRfGpsCom::QueryCurrentFile(std::wstring& name) {
    return GetCurrentFileName(name);
}

bool SiRfGpsCom::GetCurrentFileName(std::wstring& name) {
    std::lock_guard lock(recordLock_);
    name = rawFileName_;
    return true;
}

bool SiRfGpsCom::SetFilePath(const std::wstring& path) {
    {
        // The lock ends with this block, because StartRecordingFile takes the same mutex again and
        // it is not recursive.
        std::lock_guard lock(recordLock_);
        if (path == rawFolder_)
            return true;
        rawFolder_ = path;
    }
    if (fileOpen_ || recording_) {
        StopRecording();
        return StartRecordingFile();
    }
    return true;
}

bool SiRfGpsCom::GetStatusFlag23() {
    return fileOpen_;
}

bool SiRfGpsCom::QueryRecordingInterval(double& seconds) {
    seconds = 1.0;
    return true;
}

bool SiRfGpsCom::SetSbas(bool on) {
    // Held over both commands so that no other command comes between them; SendAcknowledged locks
    // it again, which the recursive mutex allows.
    std::lock_guard lock(commandLock_);
    return SendAcknowledged(sirf::DgpsSource(on)) && SendAcknowledged(sirf::DgpsControl(on));
}

bool SiRfGpsCom::PollParameters(std::string& parameters) {
    std::lock_guard lock(commandLock_);
    // Reset before the poll so that only parameters arriving from now on count. The
    // acknowledgement and the data are awaited one after the other, so by default a call can hold
    // commandLock_ for 5 + 15 s.
    reader_.parametersEvent_.Reset();
    if (!SendAcknowledged(sirf::PollNavigationParameters()))
        return false;
    if (!reader_.parametersEvent_.Wait(timings_.parametersWaitMs))
        return false;
    CriticalSection::Lock copy(reader_.parametersLock_);
    parameters = reader_.parameters_;
    return true;
}

bool SiRfGpsCom::QuerySbas(uint8_t& on) {
    std::string p;
    if (!PollParameters(p))
        return false;
    // Byte 27 must be 1 and byte 28 at most 1. SetSbas sends 1 and 0 for on, 0 and 2 for off,
    // which this test tells apart.
    on = Byte(p, 27) == 1 && Byte(p, 28) <= 1 ? 1 : 0;
    return true;
}

bool SiRfGpsCom::QueryElevationMask(int& degrees) {
    std::string p;
    if (!PollParameters(p))
        return false;
    // Big-endian tenths of a degree: 00 96 is 150 and gives 15; a fraction is dropped.
    degrees = (Byte(p, 20) << 8 | Byte(p, 21)) / 10;
    return true;
}

bool SiRfGpsCom::SetElevationMask(int degrees) {
    return SendAcknowledged(sirf::ElevationMask(degrees * 10));
}

bool SiRfGpsCom::QueryQzss(uint8_t& on) {
    on = 0;
    return true;
}

bool SiRfGpsCom::QueryGlonass(uint8_t& on) {
    on = 0;
    return true;
}

bool SiRfGpsCom::QueryGps(uint8_t& on) {
    on = 1;
    return true;
}

bool SiRfGpsCom::QueryAntennaHeight(double& height, int& method) {
    height = antennaHeight_;
    method = 1;
    return true;
}

bool SiRfGpsCom::SetAntennaHeight(double height, int method) {
    (void)method;
    // Kept in the driver and not sent to the receiver; DecodeGeodetic takes it off the heights
    // from the next geodetic message on.
    antennaHeight_ = height;
    return true;
}

bool SiRfGpsCom::QueryAntennaReduction(int& reduction) {
    reduction = 1;
    return true;
}

bool SiRfGpsCom::GetReceiverState56(int& state) {
    state = 0;
    return true;
}

bool SiRfGpsCom::GetOperatingMode(int& mode, int query) {
    (void)query;
    mode = 0;
    return true;
}

bool SiRfGpsCom::Reset() {
    if (!SendAcknowledged(sirf::NavigationInitialisation()))
        return false;
    return Configure();
}

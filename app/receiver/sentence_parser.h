// The sentence parsers of the maker's receivers and the records they fill: the working and
// published position and satellite records, the reply records, and one received flag per reply
// kind. It runs without a port, so a test or a log replay can drive it from bytes:
//
//     SentenceParser parser;
//     parser.SetObserver([&](sentence::Id id, std::string_view text) { /* look at WorkingPosition() */ });
//     parser.ProcessBytes(log.data(), log.size());
//     GpsPositionRecord published;
//     parser.GetPosition(published);
//
// ProcessBytes frames the bytes (SentenceFramer) and hands each sentence found in the table to
// Dispatch, which checks its checksum, parses it and then signals the sentence's event through
// SignalReply or SignalEpoch (no-ops here; the driver's reader turns them into its events).
// Only one thread parses; published records and flags may be read from any thread.
#pragma once

#include "app/receiver/gps_records.h"
#include "app/receiver/link_reply_parser.h"
#include "app/receiver/sentence_framer.h"
#include "app/receiver/sentence_table.h"
#include "app/receiver/win_thread.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

// Received flags, one per reply kind; Ack, Nak, Ok, Fail and the NRC states are flags too.
enum class ReplyKind : int {
    Prt,
    Nmo,
    Bas,
    Npt,
    Sba,
    Sbd,
    Qzs,
    Glo,
    Gps,
    Cfg,
    Pem,
    Cpd,
    Sti,
    Anh,
    Anr,
    Anp,
    Dri,
    Rec,
    Mem,
    Atl,
    FilCur,
    FilPth,
    Version,
    Ok,
    Fail,
    NrcOn,
    NrcOff,
    Ack,
    Nak,
    A2d,
    Obi,
    Wti,
    Rid,
    Brd,
    Rcp,
    Occ,
    Count
};

// A record published under its own lock.
template <typename T> class Published {
public:
    T Get() const {
        CriticalSection::Lock lock(lock_);
        return value_;
    }
    void Set(const T& value) {
        CriticalSection::Lock lock(lock_);
        value_ = value;
    }
    CriticalSection& Lock() const { return lock_; }

private:
    mutable CriticalSection lock_;
    T value_{};
};

// A text field of a reply: at most N - 1 characters.
template <std::size_t N> using ReplyText = std::array<char, N>;

class SentenceParser {
public:
    using Observer = std::function<void(sentence::Id id, std::string_view text)>;

    SentenceParser();
    virtual ~SentenceParser() = default;
    SentenceParser(const SentenceParser&) = delete;
    SentenceParser& operator=(const SentenceParser&) = delete;

    // Frames and parses a stretch of the byte stream; sentences may span calls.
    void ProcessBytes(const char* data, std::size_t size);
    // Parses one framed sentence (CR LF included) under its id and signals its event.
    void Dispatch(sentence::Id id, std::string_view text);
    // Called after every dispatched sentence, parsed or not (a checksum failure parses nothing).
    void SetObserver(Observer observer) { observer_ = std::move(observer); }
    SentenceFramer& Framer() { return framer_; }
    // Replies that arrived damaged: with a wrong checksum, or cut short by the next sentence. Read
    // by other threads.
    uint32_t DamagedReplies() const {
        return checksumFailedReplies_.load(std::memory_order_relaxed) + framer_.RepliesCut();
    }

    // The records as the parsers fill them, sentence by sentence (parsing thread only).
    const GpsPositionRecord& WorkingPosition() const { return working_; }
    const GpsSatelliteTable& WorkingSatellites() const { return workingSatellites_; }

    // The records published by the last vector sentence.
    bool GetPosition(GpsPositionRecord& position) const;
    int GetSatellites(GpsSatelliteTable& table) const;

    // Received flags.
    bool Received(ReplyKind kind) const { return flags_[static_cast<int>(kind)].load(); }
    // Clears the flags a command waits on; Fail, Anp and Npt survive (their parsers clear them),
    // and so does the recording-stopped flag.
    void ClearReplyFlags();
    void ClearFlag(ReplyKind kind) { SetFlag(kind, false); }
    bool RecordingStopped() const { return recordingStopped_.load(); }
    void ClearRecordingStopped() { recordingStopped_ = false; }

    // Reply records, copied under their locks.
    PortSettingsReply PortSettings() const { return portSettings_.Get(); }
    NmeaOutputReply NmeaOutput() const { return nmeaOutput_.Get(); }
    BaseOutputReply BaseOutput() const { return baseOutput_.Get(); }
    NptReply Npt() const { return npt_.Get(); }
    BrdReply Brd() const { return brd_.Get(); }
    RtkModeReply RtkMode() const { return rtkMode_.Get(); }
    AntennaHeightReply AntennaHeight() const { return antennaHeight_.Get(); }
    ReceiverVersionReply Version() const { return version_.Get(); }
    AtlReply Atl() const { return atl_.Get(); }
    OccupationReply Occupation() const { return occupation_.Get(); }
    ReferenceReceiverReply ReferenceReceiver() const { return referenceReceiver_.Get(); }
    AntennaStatusReply AntennaStatus() const { return antennaStatus_.Get(); }
    ObiReply Obi() const { return obi_.Get(); }
    int32_t TimeRemaining() const { return timeRemaining_.Get(); }
    int32_t ReceiverModel() const { return receiverModel_.Get(); }
    uint8_t SbasOn() const { return sbasOn_.Get(); }
    uint8_t SbdOn() const { return sbdOn_.Get(); }
    uint8_t QzssOn() const { return qzssOn_.Get(); }
    uint8_t GlonassOn() const { return glonassOn_.Get(); }
    uint8_t GpsOn() const { return gpsOn_.Get(); }
    int32_t Configuration() const { return configuration_.Get(); }
    int32_t ElevationMask() const { return elevationMask_.Get(); }
    int32_t AntennaReduction() const { return antennaReduction_.Get(); }
    std::string AntennaName() const { return antennaName_.Get().data(); }
    std::string StationId() const { return stationId_.Get().data(); }
    double RecordingInterval() const { return recordingInterval_.Get(); }
    uint8_t Recording() const { return recording_.Get(); }
    int32_t Memory() const { return memory_.Get(); }
    std::string CurrentFile() const { return currentFile_.Get().data(); }
    std::string NrcFile() const { return nrcFile_.Get().data(); }
    std::string FilePath() const { return filePath_.Get().data(); }
    // The link replies (modem, direct IP, NTRIP, radio, Bluetooth) and their flags.
    const LinkReplyParser& Links() const { return links_; }

protected:
    virtual void SignalReply() {}
    virtual void SignalEpoch() {}

private:
    void SetFlag(ReplyKind kind, bool on = true) { flags_[static_cast<int>(kind)] = on; }
    void ParseSentence(sentence::Id id, std::string_view text);

    // Position and satellite sentences.
    void ParseGga(std::string_view s);
    void ParseGll(std::string_view s);
    void ParseGsa(std::string_view s);
    void ParseGst(std::string_view s);
    void ParseVtg(std::string_view s);
    void ParseZda(std::string_view s);
    void ParseDtm(std::string_view s);
    void ParseSatellites(std::string_view s, sentence::Id id);
    void ParseVector(std::string_view s, bool vct);
    void ParseA2d(std::string_view s);
    void ParseObi(std::string_view s);
    void ParseWti(std::string_view s);
    void Publish();
    void EmptyWorkingSatellites();

    // Replies.
    void ParsePrt(std::string_view s);
    void ParseNmo(std::string_view s);
    void ParseBas(std::string_view s);
    void ParseNpt(std::string_view s);
    void ParseBrd(std::string_view s);
    void ParseOnOff(std::string_view s, Published<uint8_t>& value, ReplyKind kind, bool hasFlag);
    void ParseGps(std::string_view s);
    void ParseCfg(std::string_view s);
    void ParsePem(std::string_view s);
    void ParseCpd(std::string_view s);
    void ParseAnh(std::string_view s);
    void ParseAnr(std::string_view s);
    void ParseRcpRef(std::string_view s);
    void ParseDri(std::string_view s);
    void ParseRec(std::string_view s);
    void ParseMem(std::string_view s);
    void ParseAtl(std::string_view s);
    void ParseOcc(std::string_view s);
    template <std::size_t N>
    void ParseText(std::string_view s, std::size_t start, Published<ReplyText<N>>& target, ReplyKind kind);
    void ParseNrc(std::string_view s);
    void ParseRid(std::string_view s);
    void ParseBanner(std::string_view s);

    SentenceFramer framer_;
    Observer observer_;

    GpsPositionRecord working_;
    // A position (GGA or GLL) came in: until then an epoch has no fix, whatever its vector
    // sentence's mode says (a stream joined between an epoch's GGA and its vector sentence).
    bool positionRead_ = false;
    GpsSatelliteTable workingSatellites_;
    bool gsaNewEpoch_ = true;
    mutable CriticalSection positionLock_;
    GpsPositionRecord published_;
    mutable CriticalSection satelliteLock_;
    GpsSatelliteTable publishedSatellites_;
    int publishedCount_ = 0;

    std::array<std::atomic<bool>, static_cast<int>(ReplyKind::Count)> flags_{};
    std::atomic<bool> recordingStopped_{false};
    std::atomic<uint32_t> checksumFailedReplies_{0};

    Published<PortSettingsReply> portSettings_;
    Published<NmeaOutputReply> nmeaOutput_;
    NmeaOutputReply nmeaWorking_; // entries past the last one stored keep an earlier reply's
    Published<BaseOutputReply> baseOutput_;
    Published<NptReply> npt_;
    Published<BrdReply> brd_;
    Published<RtkModeReply> rtkMode_;
    RtkModeReply rtkWorking_;
    Published<AntennaHeightReply> antennaHeight_;
    Published<ReceiverVersionReply> version_;
    Published<AtlReply> atl_;
    Published<OccupationReply> occupation_;
    Published<ReferenceReceiverReply> referenceReceiver_;
    Published<AntennaStatusReply> antennaStatus_;
    Published<ObiReply> obi_;
    Published<int32_t> timeRemaining_;
    Published<int32_t> receiverModel_;
    Published<uint8_t> sbasOn_, sbdOn_, qzssOn_, glonassOn_, gpsOn_, recording_;
    Published<int32_t> configuration_, elevationMask_, antennaReduction_, memory_;
    Published<ReplyText<32>> antennaName_;
    Published<ReplyText<5>> stationId_;
    Published<double> recordingInterval_;
    Published<ReplyText<260>> currentFile_, nrcFile_, filePath_;
    LinkReplyParser links_{[this](bool ok, bool on) { SetFlag(ok ? ReplyKind::Ok : ReplyKind::Fail, on); }};
};

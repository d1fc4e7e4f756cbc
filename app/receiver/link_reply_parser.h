// The parsers of the link replies (MDM modem, DIP direct IP, NTR NTRIP with the caster's source
// table, RDP radio, BTH Bluetooth with its device scan), their records and received flags.
//
// The sentence parser hands each link reply here after its checksum passed; the reader then
// signals the reply event. The OK and FAIL flags are shared with the other replies and are set
// through the sink given at construction. Only the parsing thread calls Parse; records and flags
// are read from any thread.
#pragma once

#include "app/receiver/link_replies.h"
#include "app/receiver/sentence_table.h"
#include "app/receiver/win_thread.h"

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class NtripStationList;

enum class LinkReply : int { Mdm, Dip, NtrMtp, NtrPar, NtrTbl, Rdp, Bth, Count };

class LinkReplyParser {
public:
    // Sets or clears the shared OK (ok = true) or FAIL (ok = false) flag.
    using OkFailSink = std::function<void(bool ok, bool on)>;

    explicit LinkReplyParser(OkFailSink sink) : okFail_(std::move(sink)) {}
    LinkReplyParser(const LinkReplyParser&) = delete;
    LinkReplyParser& operator=(const LinkReplyParser&) = delete;

    // Parses a link reply whose checksum passed; false for any other sentence id.
    bool Parse(sentence::Id id, std::string_view s);

    bool Received(LinkReply kind) const { return flags_[static_cast<int>(kind)].load(); }
    void ClearFlags();

    ModemReply Modem() const;
    DirectIpReply DirectIp() const;
    NtripParameterReply NtripParameters() const;
    std::string MountPoint() const;
    RadioReply Radio() const;
    BluetoothStatusReply BluetoothStatus() const;
    std::string BluetoothSetting() const;
    std::vector<BthDevice> ScanResults() const;

    // Empties the list and adds one station per STR line of the caster table last received.
    void LoadStationList(NtripStationList& list) const;

private:
    void SetFlag(LinkReply kind, bool on = true) { flags_[static_cast<int>(kind)] = on; }
    void ParseModem(std::string_view s);
    void ParseDirectIp(std::string_view s);
    void ParseNtrip(std::string_view s);
    void ParseRadio(std::string_view s);
    void ParseBluetooth(std::string_view s);
    void ParseScanEntry(std::string_view s);

    OkFailSink okFail_;
    std::array<std::atomic<bool>, static_cast<int>(LinkReply::Count)> flags_{};

    mutable CriticalSection modemLock_, directIpLock_, ntripLock_, mountPointLock_, radioLock_, tableLock_, statusLock_,
        settingLock_, scanLock_;
    ModemReply modem_;
    DirectIpReply directIp_;
    NtripParameterReply ntripWorking_; // fields a reply leaves out keep their values
    NtripParameterReply ntrip_;
    char mountPoint_[101] = {};
    RadioReply radioWorking_;
    RadioReply radio_;
    std::string table_; // the caster table, at most 32767 bytes
    BluetoothStatusReply status_;
    char setting_[6] = {};
    std::vector<BthDevice> pendingScan_;
    std::vector<BthDevice> publishedScan_;
};

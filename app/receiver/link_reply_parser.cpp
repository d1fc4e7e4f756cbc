/*
 * Reads the receiver's $PZEBR replies about its modem, direct IP, NTRIP, radio and Bluetooth links
 * into records that other threads can copy. Parse picks the routine by sentence id; the routines
 * walk the comma-separated fields, store the result under that record's own lock and raise a reply
 * flag. Plain OK and FAIL answers about the modem and NTRIP go out through okFail_ instead.
 * ntripWorking_, radioWorking_ and pendingScan_ carry over between sentences and are used without
 * a lock, so calls to Parse must not overlap. The caster's source table is kept as raw text and
 * split into stations only when LoadStationList is called.
 */
#include "app/receiver/link_reply_parser.h"

#include "app/config/ntrip_station.h"
#include "app/receiver/nmea_fields.h"
#include "platform/text/parse.h"

#include <cstring>

using namespace sentence;

namespace {

constexpr std::size_t kHeader = 11; // "$PZEBR,XXX," : where the text after the header begins
constexpr std::size_t kTableMax = 32767;
constexpr std::size_t kLineMax = 1023;

// Keeps at most N - 1 characters, so a char[33] holds 32 and the zero; a longer text is cut
// without notice.
template <std::size_t N> void Copy(char (&target)[N], std::string_view text) {
    const std::size_t kept = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(target, kept);
    target[kept] = '\0';
}

// substr throws when the start lies beyond the end, so a sentence too short to reach `at` gives an
// empty view, which matches none of the starts_with tests.
std::string_view After(std::string_view s, std::size_t at) {
    return at < s.size() ? s.substr(at) : std::string_view();
}

bool EndOfFields(const NmeaCursor& c) {
    const char ch = c.Peek();
    return ch == '\0' || ch == '*' || ch == '\r' || ch == '\n';
}

// Steps over the "," that ends the field under the cursor; false at the end of the fields.
bool NextField(NmeaCursor& c) {
    if (c.Peek() != ',')
        return false;
    c.Skip();
    return true;
}

// Reads one field and steps past its ",".
std::string_view TakeField(NmeaCursor& c) {
    const std::string_view field = c.FieldView();
    NextField(c);
    return field;
}

// Key-value field "KEY?value": the key is three characters, the value starts at the fifth.
std::string_view ValueOf(std::string_view field) {
    return field.size() > 4 ? field.substr(4) : std::string_view();
}

int ModemState(std::string_view word) {
    static constexpr std::pair<std::string_view, int> kStates[] = {
        {"NONE", ModemReply::kNone}, {"OFF", ModemReply::kOff},         {"ON", ModemReply::kOn},
        {"INIT", ModemReply::kInit}, {"DIALING", ModemReply::kDialing}, {"ONLINE", ModemReply::kOnline}};
    for (const auto& [text, state] : kStates)
        if (word == text)
            return state;
    return ModemReply::kNone;
}

// Letters other than B, D and F, and the '\0' passed for an empty field, give 0, the index of port
// A.
int RadioPort(char letter) {
    switch (letter) {
    case 'B':
        return 1;
    case 'D':
        return 3;
    case 'F':
        return 5;
    default:
        return 0;
    }
}

// Radio model words; UNKNOWN is known to TYP and PAR replies, AUTO to PAR replies only.
int RadioModel(std::string_view word, int port, std::string_view sub) {
    static constexpr std::pair<std::string_view, int> kModels[] = {{"NONE", 9}, {"QUR", 4}, {"KVM", 0}, {"KVP", 5},
                                                                   {"LFE", 6},  {"LFA", 7}, {"KVN", 1}};
    for (const auto& [text, code] : kModels)
        if (word == text)
            return code;
    // KVQ is the one word whose code depends on the port: 3 on port D, 2 elsewhere.
    if (word == "KVQ")
        return port == 3 ? 3 : 2;
    if (word == "UNKNOWN" && (sub == "TYP" || sub == "PAR"))
        return 10;
    if (word == "AUTO" && sub == "PAR")
        return 11;
    // An unlisted word gets the code of NONE, and so does UNKNOWN in a CHT reply.
    return 9;
}

// The index of the first word the field begins with, or `other`.
template <std::size_t N> int WordIndex(std::string_view field, const std::string_view (&words)[N], int other) {
    // Only the beginning is compared, so "12.50" still finds "12.5". A word that begins with an
    // earlier word of its list could not be found.
    for (std::size_t i = 0; i < N; ++i)
        if (field.starts_with(words[i]))
            return static_cast<int>(i);
    return other;
}

int ZeroOneOther(std::string_view field) {
    return field == "0" ? 0 : field == "1" ? 1 : 2;
}

} // namespace

// The result tells whether the id belongs to this parser, not whether the text was understood: a
// known id returns true whatever follows it.
bool LinkReplyParser::Parse(Id id, std::string_view s) {
    switch (id) {
    case kMdm:
        ParseModem(s);
        return true;
    case kDip:
        ParseDirectIp(s);
        return true;
    case kNtr:
        ParseNtrip(s);
        return true;
    case kRdp:
        ParseRadio(s);
        return true;
    case kBth:
        ParseBluetooth(s);
        return true;
    default:
        return false;
    }
}

void LinkReplyParser::ClearFlags() {
    for (auto& flag : flags_)
        flag = false;
}

// $PZEBR,MDM,INI,OK*CS  or  $PZEBR,MDM,ON,PWR:ON,PIN:1234,BND:9,PTC:1,APN:web,...*CS
void LinkReplyParser::ParseModem(std::string_view s) {
    // The first argument selects the OK or the FAIL side. Both are withdrawn first, so that an
    // earlier answer is not taken for the answer to the latest command.
    okFail_(true, false);
    okFail_(false, false);
    SetFlag(LinkReply::Mdm, false);
    // "INI," and not just "INI": the state word INIT starts the same way.
    if (After(s, kHeader).starts_with("INI,")) {
        const std::string_view result = After(s, 15);
        if (result.starts_with("OK"))
            okFail_(true, true);
        else if (result.starts_with("FAIL"))
            okFail_(false, true);
        return;
    }
    // Starts blank, so a key absent from this reply ends up empty in the published record instead
    // of keeping its former value.
    ModemReply w{};
    NmeaCursor c(s);
    c.SkipField();
    c.SkipField();
    w.state = ModemState(c.FieldView());
    // FieldView leaves the cursor at the end of the field, so NextField has a comma to step over;
    // a trailing comma ends the loop instead of yielding an empty field.
    while (NextField(c) && !EndOfFields(c)) {
        const std::string_view field = c.FieldView();
        const std::string_view key = field.substr(0, 3), value = ValueOf(field);
        const char first = value.empty() ? '\0' : value[0];
        if (key == "PWR")
            Copy(w.power, value);
        else if (key == "PIN")
            Copy(w.pin, value);
        else if (key == "BND")
            w.band = first;
        else if (key == "PTC")
            w.protocol = first;
        else if (key == "CBS")
            w.cbs = first;
        else if (key == "APN")
            Copy(w.accessPoint, value);
        else if (key == "LGN")
            Copy(w.login, value);
        else if (key == "PWD")
            Copy(w.password, value);
        else if (key == "IPT")
            w.ipProtocol = first;
        else if (key == "PHN")
            Copy(w.phoneNumber, value);
        else if (key == "KVN")
            w.kvn = first;
        else if (key == "RNO")
            w.rno = 0; // the receiver's count is not kept
    }
    {
        // The lock covers only the copy, not the parsing, and the flag follows it, so whoever sees
        // the flag raised finds the new record in place.
        CriticalSection::Lock lock(modemLock_);
        modem_ = w;
    }
    SetFlag(LinkReply::Mdm);
}

// $PZEBR,DIP,RIP,host,PRT,port[,LGN,login,PWD,password]*CS
void LinkReplyParser::ParseDirectIp(std::string_view s) {
    SetFlag(LinkReply::Dip, false);
    DirectIpReply w{};
    // 15 is the length of "$PZEBR,DIP,RIP,". The later keys are stepped over by length, five
    // characters each with their commas, so the order of the values is fixed.
    NmeaCursor c(s, 15);
    c.ReadField(w.address, sizeof w.address);
    c.Skip(5); // ",PRT,"
    w.port = c.ReadUnsigned();
    // Login and password are optional; without them both stay empty, since w starts blank.
    if (After(s, c.Pos()).find("LGN") != std::string_view::npos) {
        c.Skip(5); // ",LGN,"
        c.ReadField(w.login, sizeof w.login);
        c.Skip(5); // ",PWD,"
        c.ReadField(w.password, sizeof w.password);
    }
    {
        CriticalSection::Lock lock(directIpLock_);
        directIp_ = w;
    }
    SetFlag(LinkReply::Dip);
}

// $PZEBR,NTR,OK | FAIL | MTP,name | TBL<CR><LF>SOURCETABLE 200 OK ... ENDSOURCETABLE<CR><LF>
// | ADD:host,PRT:2101,LGN:user,PWD:secret*CS
void LinkReplyParser::ParseNtrip(std::string_view s) {
    okFail_(true, false);
    okFail_(false, false);
    SetFlag(LinkReply::NtrMtp, false);
    SetFlag(LinkReply::NtrPar, false);
    SetFlag(LinkReply::NtrTbl, false);
    const std::string_view rest = After(s, kHeader);
    if (rest.starts_with("FAIL")) {
        okFail_(false, true);
    } else if (rest.starts_with("OK")) {
        okFail_(true, true);
    } else if (rest.starts_with("MTP")) {
        NmeaCursor c(s, 15);
        // This text is read straight into the shared buffer, so the lock must be held during the
        // read itself.
        CriticalSection::Lock lock(mountPointLock_);
        c.ReadField(mountPoint_, sizeof mountPoint_);
        SetFlag(LinkReply::NtrMtp);
    } else if (rest.starts_with("TBL")) {
        // "TBL" ends at 13 and CR LF fill 14 and 15, so the table must start at 16. Otherwise the
        // previous table stays and NtrTbl remains lowered.
        if (!After(s, 16).starts_with("SOURCETABLE"))
            return;
        {
            CriticalSection::Lock lock(tableLock_);
            // The stored text starts with the "L" of TBL and its line break. LoadStationList
            // passes over that first line because it does not begin with SOURCETABLE.
            table_.assign(After(s, 13).substr(0, kTableMax));
        }
        SetFlag(LinkReply::NtrTbl);
    } else {
        // ntripWorking_ is not cleared, so a reply that carries only some of the keys updates
        // those and leaves the others as earlier replies set them.
        NmeaCursor c(s, kHeader);
        while (!EndOfFields(c)) {
            const std::string_view field = c.FieldView();
            const std::string_view key = field.substr(0, 3), value = ValueOf(field);
            if (key == "LGN")
                Copy(ntripWorking_.login, value);
            else if (key == "PWD")
                Copy(ntripWorking_.password, value);
            else if (key == "ADD")
                Copy(ntripWorking_.address, value);
            else if (key == "PRT")
                ntripWorking_.port = text::Atoi(std::string(value).c_str());
            if (!NextField(c))
                break;
        }
        {
            CriticalSection::Lock lock(ntripLock_);
            ntrip_ = ntripWorking_;
        }
        SetFlag(LinkReply::NtrPar);
    }
}

// $PZEBR,RDP,TYP,D,KVQ*CS
// $PZEBR,RDP,CHT,D,KVQ,02,1,446.100,446.100,2,446.200,446.200*CS
// $PZEBR,RDP,PAR,D,KVN,ON,05,AUT,3,9600,HIG,x,x,12.5,x,x,x,0,1,x,x,GMSK*CS
//   power, channel, power mode, protocol, air speed, power level, -, -, bandwidth, -, -, -,
//   flag D, flag E, -, -, modulation
void LinkReplyParser::ParseRadio(std::string_view s) {
    SetFlag(LinkReply::Rdp, false);
    NmeaCursor c(s, kHeader);
    const std::string sub(TakeField(c));
    const std::string_view portField = TakeField(c);
    const int port = RadioPort(portField.empty() ? '\0' : portField[0]);
    const int model = RadioModel(TakeField(c), port, sub);
    // TYP, CHT and PAR each fill their own part of one lasting record, which is then published
    // whole: a PAR reply after a CHT reply keeps the frequencies.
    RadioReply& w = radioWorking_;
    if (sub == "TYP") {
        w.port = port;
        w.model = model;
    } else if (sub == "CHT") {
        w.port = port;
        w.model = model;
        w.channelCount = c.ReadUnsigned();
        c.SkipField();
        // Cleared first, so that a shorter channel table leaves no frequencies of a longer one
        // behind.
        std::memset(w.frequencies1, 0, sizeof w.frequencies1);
        std::memset(w.frequencies2, 0, sizeof w.frequencies2);
        // Pairs are stored by position and the channel number in front of them is dropped:
        // "1,446.100,446.100" as the first group goes to index 0. Groups beyond the 128th are not
        // stored.
        for (int i = 0; i < w.channelCount && i < RadioReply::kChannels; ++i) {
            TakeField(c);
            w.frequencies1[i] = text::Atof(std::string(TakeField(c)).c_str());
            w.frequencies2[i] = text::Atof(std::string(TakeField(c)).c_str());
        }
    } else if (sub == "PAR") {
        static constexpr std::string_view kPowerModes[] = {"AUT", "MAN"};
        static constexpr std::string_view kAirSpeeds[] = {"4800", "7600", "8000", "9600", "16000", "19200"};
        static constexpr std::string_view kLevels[] = {"LOW", "MED", "HIG", "OFF"};
        static constexpr std::string_view kBandwidths[] = {"12.5", "25"};
        static constexpr std::string_view kModulations[] = {"4FSK", "GMSK"};
        w.port = port;
        w.model = model;
        // The fields are known only by position, so the unused ones must be taken too. The PAR
        // example above gives powerState 0, channel 5, powerMode 0, protocol 3, airSpeed 3,
        // powerLevel 2, bandwidth 0, flagD 0, flagE 1 and modulation 1.
        w.powerState = TakeField(c).starts_with("ON") ? 0 : 1;
        w.channel = c.ReadUnsigned();
        c.SkipField();
        w.powerMode = WordIndex(TakeField(c), kPowerModes, 0);
        const int protocol = c.ReadUnsigned();
        c.SkipField();
        w.protocol = protocol >= 1 && protocol <= 8 ? protocol : 0;
        w.airSpeed = WordIndex(TakeField(c), kAirSpeeds, 0);
        w.powerLevel = WordIndex(TakeField(c), kLevels, 0);
        TakeField(c);
        TakeField(c);
        w.bandwidth = WordIndex(TakeField(c), kBandwidths, 2);
        TakeField(c);
        TakeField(c);
        TakeField(c);
        w.flagD = ZeroOneOther(TakeField(c));
        w.flagE = ZeroOneOther(TakeField(c));
        TakeField(c);
        TakeField(c);
        w.modulation = WordIndex(TakeField(c), kModulations, 2);
    }
    {
        CriticalSection::Lock lock(radioLock_);
        radio_ = w;
    }
    SetFlag(LinkReply::Rdp);
}

// $PZEBR,BTH,SCN,index,total,name,address,flag*CS | OK*CS | FAIL*CS
// $PZEBR,BTH,STS,x,flag,name,address,n, x,flag,name,address,n, x,flag,name,address,n*CS
// $PZEBR,BTH,,C,value*CS (the Bluetooth port setting)
void LinkReplyParser::ParseBluetooth(std::string_view s) {
    // All Bluetooth replies share the one flag Bth, and it is not lowered on entry as in the other
    // routines; here only a FAIL reply lowers it.
    const std::string_view rest = After(s, kHeader);
    if (rest.starts_with("SCN,")) {
        ParseScanEntry(s);
    } else if (rest.starts_with("OK*")) {
        SetFlag(LinkReply::Bth);
    } else if (rest.starts_with("STS,")) {
        BluetoothStatusReply w{};
        NmeaCursor c(s, 15);
        // A status with fewer than three devices leaves the remaining records blank.
        for (BthDevice& device : w.devices) {
            if (EndOfFields(c))
                break;
            TakeField(c);
            device.flag = c.ReadSigned() != 0;
            c.SkipField();
            Copy(device.first, TakeField(c));
            Copy(device.second, TakeField(c));
            // The value is not kept; reading it brings the cursor to the comma before the next
            // device, or to the "*" that ends the loop.
            c.ReadSigned();
            if (!NextField(c))
                break;
        }
        {
            CriticalSection::Lock lock(statusLock_);
            status_ = w;
        }
        SetFlag(LinkReply::Bth);
    } else if (rest.starts_with("FAIL*")) {
        SetFlag(LinkReply::Bth, false);
    } else {
        char setting[6] = {};
        // The subtype is empty in this form, so the rest starts with "," at 11, the port letter
        // stands at 12 and the value begins at 14. Any other text stores an empty setting.
        if (rest.starts_with(",")) {
            NmeaCursor c(s, 14);
            c.ReadField(setting, sizeof setting);
        }
        {
            CriticalSection::Lock lock(settingLock_);
            // The length is that of setting_, so the local array must be at least as large; change
            // both sizes together.
            std::memcpy(setting_, setting, sizeof setting_);
        }
        SetFlag(LinkReply::Bth);
    }
}

void LinkReplyParser::ParseScanEntry(std::string_view s) {
    if (s.size() < 16)
        return;
    NmeaCursor c(s, 15);
    const int index = c.ReadSigned();
    NextField(c);
    const int total = c.ReadSigned();
    NextField(c);
    BthDevice device;
    Copy(device.first, TakeField(c));
    if (c.Peek() == ',')
        c.Skip(); // an empty field after the text
    Copy(device.second, TakeField(c));
    if (c.Peek() == ',')
        c.Skip();
    device.flag = c.ReadSigned() != 0;

    // Entry 0 with total 0 empties the list and publishes it empty. Entries 1, 2 and 3 of 3 are
    // then collected and become visible together with the third; a single entry, 1 of 1, starts
    // afresh without needing an entry 0.
    if (index == 0 || total == 1)
        pendingScan_.clear();
    if (total > 0)
        pendingScan_.push_back(device);
    {
        // Only publishedScan_ is shared with ScanResults, so a reader keeps getting the last
        // published list while a scan is still being collected.
        CriticalSection::Lock lock(scanLock_);
        if (index <= 0 || index == total)
            publishedScan_ = pendingScan_;
    }
    SetFlag(LinkReply::Bth);
}

// The returned copy is made before the lock is released, so a caller never gets a half-written
// record; the getters below rely on the same order.
ModemReply LinkReplyParser::Modem() const {
    CriticalSection::Lock lock(modemLock_);
    return modem_;
}

DirectIpReply LinkReplyParser::DirectIp() const {
    CriticalSection::Lock lock(directIpLock_);
    return directIp_;
}

NtripParameterReply LinkReplyParser::NtripParameters() const {
    CriticalSection::Lock lock(ntripLock_);
    return ntrip_;
}

std::string LinkReplyParser::MountPoint() const {
    CriticalSection::Lock lock(mountPointLock_);
    return mountPoint_;
}

RadioReply LinkReplyParser::Radio() const {
    CriticalSection::Lock lock(radioLock_);
    return radio_;
}

BluetoothStatusReply LinkReplyParser::BluetoothStatus() const {
    CriticalSection::Lock lock(statusLock_);
    return status_;
}

std::string LinkReplyParser::BluetoothSetting() const {
    CriticalSection::Lock lock(settingLock_);
    return setting_;
}

std::vector<BthDevice> LinkReplyParser::ScanResults() const {
    CriticalSection::Lock lock(scanLock_);
    return publishedScan_;
}

namespace {

// STR;mountpoint;identifier;format;format-details;carrier;nav-system;network;country;latitude;
// longitude;nmea;solution;generator;compr-encryp;authentication;fee;bitrate;misc
NtripStation StationOf(std::string_view line) {
    NtripStation station;
    std::string_view fields[17];
    // Starts after "STR;". A bare "STR" is shorter than that, so the loop does not run and all
    // fields stay empty.
    std::size_t at = 4, count = 0;
    // The "<=" lets a line ending in ";" yield its last, empty field. Seventeen fields reach up to
    // the bitrate; the misc text after it is dropped.
    while (at <= line.size() && count < 17) {
        const std::size_t end = std::min(line.find(';', at), line.size());
        fields[count++] = line.substr(at, end - at);
        at = end + 1;
    }
    const auto integer = [](std::string_view f) { return text::Atoi(std::string(f).c_str()); };
    const auto real = [](std::string_view f) { return text::Atof(std::string(f).c_str()); };
    Copy(station.mountPoint, fields[0]);
    Copy(station.identifier, fields[1]);
    Copy(station.format, fields[2]);
    Copy(station.formatDetails, fields[3]);
    station.carrier = integer(fields[4]);
    Copy(station.navSystem, fields[5]);
    Copy(station.network, fields[6]);
    Copy(station.country, fields[7]);
    station.latitude = real(fields[8]);
    station.longitude = real(fields[9]);
    station.nmea = integer(fields[10]);
    station.solution = integer(fields[11]);
    Copy(station.generator, fields[12]);
    Copy(station.compression, fields[13]);
    Copy(station.authentication, fields[14]);
    Copy(station.fee, fields[15]);
    station.bitRate = integer(fields[16]);
    return station;
}

} // namespace

void LinkReplyParser::LoadStationList(NtripStationList& list) const {
    // Held for the whole load, because the loop walks table_ itself; a new table arriving
    // meanwhile has to wait.
    CriticalSection::Lock lock(tableLock_);
    list.Clear();
    bool inTable = false;
    std::string line;
    for (const char ch : table_) {
        if (ch == '\0')
            break;
        if (ch == '\r')
            continue;
        if (ch != '\n') {
            // Characters beyond the limit are dropped, but the line still runs to its LF, so the
            // next line starts in the right place.
            if (line.size() < kLineMax)
                line += ch;
            // Checked at each character, so the end marker works without a line break after it.
            // Later lines are ignored until another SOURCETABLE line.
            if (inTable && line == "ENDSOURCETABLE")
                inTable = false;
            continue;
        }
        // A line is handled only at its LF, so a last line cut off by kTableMax is not added as a
        // station. Inside the table, lines that do not start with STR are passed over.
        if (!inTable) {
            inTable = line.starts_with("SOURCETABLE");
        } else if (line.starts_with("STR")) {
            list.Add(StationOf(line));
        }
        line.clear();
    }
}

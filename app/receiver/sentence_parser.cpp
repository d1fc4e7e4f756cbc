#include "app/receiver/sentence_parser.h"

#include "app/receiver/gps_time.h"
#include "app/receiver/nmea_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace sentence;

namespace {

// The first field of a reply: the text after the header and its ",".
NmeaCursor AfterHeader(std::string_view s, std::size_t headerLength) {
    return NmeaCursor(s, headerLength + 1);
}

// Steps from the end of a value to the start of the next field. A value wider than its reader
// leaves the rest of its field behind; stepping to the separator keeps the next fields in place.
void Next(NmeaCursor& c) {
    c.SkipField();
}

// A signal-to-noise ratio rounded to the record's whole number; a ratio read with more digits than
// any receiver sends saturates rather than wrapping.
int32_t RoundedRatio(double ratio) {
    return ratio < 2147483647.0 ? static_cast<int32_t>(ratio + 0.5) : INT32_MAX;
}

char CharAt(std::string_view s, std::size_t i) {
    return i < s.size() ? s[i] : '\0';
}

template <std::size_t N> void CopyText(std::array<char, N>& target, std::string_view text) {
    const std::size_t kept = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(target.data(), kept);
    target[kept] = '\0';
}

template <std::size_t N> void CopyText(char (&target)[N], std::string_view text) {
    const std::size_t kept = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(target, kept);
    target[kept] = '\0';
}

// Port letters of the replies: A 0 .. D 3, F 5; E 4 only where the reply knows it; else 0.
int PortIndexOf(char letter, bool knowsE) {
    switch (letter) {
    case 'A':
        return 0;
    case 'B':
        return 1;
    case 'C':
        return 2;
    case 'D':
        return 3;
    case 'E':
        return knowsE ? 4 : 0;
    case 'F':
        return 5;
    default:
        return 0;
    }
}

} // namespace

SentenceParser::SentenceParser() = default;

void SentenceParser::ProcessBytes(const char* data, std::size_t size) {
    const uint32_t cut = framer_.RepliesCut();
    for (std::size_t i = 0; i < size; ++i)
        if (framer_.Feed(data[i]) && framer_.Id() != kNone)
            Dispatch(framer_.Id(), framer_.Sentence());
    // A reply cut short wakes its command as a damaged one does: it will not come whole.
    if (framer_.RepliesCut() != cut)
        SignalReply();
}

void SentenceParser::Dispatch(Id id, std::string_view text) {
    ParseSentence(id, text);
    if (id == kSbd) {
        // The SBD reply answers for SBAS too: parsed twice, signalled after each.
        SignalReply();
        if (CheckNmeaChecksum(text))
            ParseOnOff(text, sbasOn_, ReplyKind::Sba, true);
    }
    switch (EventOf(id)) {
    case sentence::Event::Reply:
        if (!CheckNmeaChecksum(text))
            checksumFailedReplies_.fetch_add(1, std::memory_order_relaxed);
        SignalReply();
        break;
    case sentence::Event::Epoch:
        SignalEpoch();
        break;
    case sentence::Event::None:
        break;
    }
    if (observer_)
        observer_(id, text);
}

void SentenceParser::ParseSentence(Id id, std::string_view s) {
    // Cleared before the checksum test, so a damaged reply leaves them clear.
    if (id == kAnp)
        SetFlag(ReplyKind::Anp, false);
    if (id == kNpt)
        SetFlag(ReplyKind::Npt, false);
    if (!CheckNmeaChecksum(s))
        return;
    switch (id) {
    case kGga:
        ParseGga(s);
        break;
    case kGll:
        ParseGll(s);
        break;
    case kGsa:
        ParseGsa(s);
        break;
    case kGst:
        ParseGst(s);
        break;
    case kVtg:
        ParseVtg(s);
        break;
    case kZda:
        ParseZda(s);
        break;
    case kDtm:
        ParseDtm(s);
        break;
    case kSgp:
    case kSgl:
    case kSqz:
    case kSsb:
        ParseSatellites(s, id);
        break;
    case kVec:
        ParseVector(s, false);
        break;
    case kVct:
        ParseVector(s, true);
        break;
    case kA2d:
        ParseA2d(s);
        break;
    case kObi:
        ParseObi(s);
        break;
    case kWti:
        ParseWti(s);
        break;
    case kPrt:
        ParsePrt(s);
        break;
    case kNmo:
        ParseNmo(s);
        break;
    case kBas:
        ParseBas(s);
        break;
    case kNpt:
        ParseNpt(s);
        break;
    case kBrd:
        ParseBrd(s);
        break;
    case kSba:
        ParseOnOff(s, sbasOn_, ReplyKind::Sba, true);
        break;
    case kSbd:
        ParseOnOff(s, sbdOn_, ReplyKind::Sbd, true);
        break;
    case kQzs:
        ParseOnOff(s, qzssOn_, ReplyKind::Qzs, true);
        break;
    case kGlo:
        ParseOnOff(s, glonassOn_, ReplyKind::Glo, true);
        break;
    case kGps:
        ParseGps(s);
        break;
    case kCfg:
        ParseCfg(s);
        break;
    case kPem:
        ParsePem(s);
        break;
    case kCpd:
        ParseCpd(s);
        break;
    case kSti:
        ParseText(s, 11, stationId_, ReplyKind::Sti);
        break;
    case kAnh:
        ParseAnh(s);
        break;
    case kAnr:
        ParseAnr(s);
        break;
    case kAnp:
        ParseText(s, 15, antennaName_, ReplyKind::Anp);
        break;
    case kRcpRef:
        ParseRcpRef(s);
        break;
    case kDri:
        ParseDri(s);
        break;
    case kRec:
        ParseRec(s);
        break;
    case kMem:
        ParseMem(s);
        break;
    case kAtl:
        ParseAtl(s);
        break;
    case kOcc:
        ParseOcc(s);
        break;
    case kFilCur:
        ParseText(s, 15, currentFile_, ReplyKind::FilCur);
        break;
    case kFilPth:
        ParseText(s, 15, filePath_, ReplyKind::FilPth);
        break;
    case kNrc:
        ParseNrc(s);
        break;
    case kRid:
        ParseRid(s);
        break;
    case kBanner:
        ParseBanner(s);
        break;
    case kAck:
        SetFlag(ReplyKind::Ack);
        SetFlag(ReplyKind::Nak, false);
        break;
    case kNak:
        SetFlag(ReplyKind::Nak);
        SetFlag(ReplyKind::Ack, false);
        break;
    default:
        // The link replies of the modem, direct IP, NTRIP, radio and Bluetooth; SGA and a
        // non-REF RCP reply are ignored.
        links_.Parse(id, s);
        break;
    }
}

void SentenceParser::ClearReplyFlags() {
    for (int i = 0; i < static_cast<int>(ReplyKind::Count); ++i) {
        const auto kind = static_cast<ReplyKind>(i);
        if (kind == ReplyKind::Fail || kind == ReplyKind::Anp || kind == ReplyKind::Npt)
            continue;
        flags_[i] = false;
    }
    links_.ClearFlags();
}

bool SentenceParser::GetPosition(GpsPositionRecord& position) const {
    CriticalSection::Lock lock(positionLock_);
    position = published_;
    return true;
}

int SentenceParser::GetSatellites(GpsSatelliteTable& table) const {
    CriticalSection::Lock lock(satelliteLock_);
    table = publishedSatellites_;
    return publishedCount_;
}

void SentenceParser::EmptyWorkingSatellites() {
    workingSatellites_ = GpsSatelliteTable{};
}

// $GPGGA,hhmmss.ss,ddmm.mmmm,N,dddmm.mmmm,E,q,nn,h.h,aaaaa.aaa,M,sssss.sss,M,age,ssss*CS
// time (dropped), latitude, longitude, quality, satellites used, HDOP (dropped: GSA gives it),
// altitude, geoid separation, correction age (whole seconds), reference station id. Every number
// is read whole, however many digits it has; a position field of the wrong shape drops the
// sentence, so the record never takes a point the receiver did not send.
void SentenceParser::ParseGga(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    c.ReadTimeOfDay();
    Next(c);
    const double latitude = c.ReadLatitude();
    Next(c);
    const double longitude = c.ReadLongitude();
    Next(c);
    // RTK fixed (4) and float (5) swap places in the status numbering; dead reckoning,
    // simulation and the rest count as autonomous.
    int fixStatus;
    switch (c.ReadUnsigned()) {
    case 0:
        fixStatus = 0;
        break;
    case 2:
        fixStatus = 3;
        break;
    case 4:
        fixStatus = 5;
        break;
    case 5:
        fixStatus = 4;
        break;
    default:
        fixStatus = 1;
        break;
    }
    Next(c);
    const int satellitesUsed = c.ReadUnsigned();
    Next(c);
    c.ReadFixed();
    Next(c);
    const double altitude = c.ReadSignedFixed();
    Next(c);
    Next(c); // unit
    const float separation = static_cast<float>(c.ReadSignedFixed());
    Next(c);
    Next(c); // unit
    const double correctionAge = c.ReadFixed();
    Next(c);
    const int stationId = c.ReadUnsigned();
    if (c.Failed())
        return;
    working_.latitude = latitude;
    working_.longitude = longitude;
    working_.fixStatus = fixStatus;
    working_.satellitesUsed = satellitesUsed;
    working_.altitude = altitude;
    working_.ellipsoidHeight = altitude + separation;
    working_.correctionAge = static_cast<int32_t>(std::min(correctionAge, 2147483647.0));
    working_.stationId = stationId;
    positionRead_ = true;
    EmptyWorkingSatellites();
}

// $GPGLL,ddmm.mmmm,N,dddmm.mmmm,E,hhmmss.ss,A*CS: latitude and longitude only. Status V (not
// valid) carries no position; a sentence of the older form ends before the time or the status.
void SentenceParser::ParseGll(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    const double latitude = c.ReadLatitude();
    Next(c);
    const double longitude = c.ReadLongitude();
    Next(c);
    c.ReadTimeOfDay();
    Next(c);
    const std::string_view status = c.FieldView();
    if (c.Failed() || (!status.empty() && status != "A"))
        return;
    working_.latitude = latitude;
    working_.longitude = longitude;
    positionRead_ = true;
}

// $GPGSA,A,3,s1,..,s12,p.p,h.h,v.v*CS: selection, fix type, twelve satellites used, PDOP, HDOP,
// VDOP. A GLONASS number (65-96) among them marks GLONASS as used in this epoch.
void SentenceParser::ParseGsa(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    Next(c); // selection letter
    c.ReadUnsigned();
    Next(c);
    if (gsaNewEpoch_)
        working_.glonassUsed = 0;
    for (int i = 0; i < 12; ++i) {
        int prn = c.ReadSigned();
        if (prn >= 33 && prn <= 64)
            prn += 87;
        if (prn >= 65 && prn <= 96)
            working_.glonassUsed = 1;
        Next(c);
    }
    working_.pdop = static_cast<float>(c.ReadFixed());
    Next(c);
    working_.hdop = static_cast<float>(c.ReadFixed());
    gsaNewEpoch_ = false;
}

// $GPGST,hhmmss.ss,rms,smaj,smin,orient,lat,lon,alt*CS: the three standard deviations in metres.
void SentenceParser::ParseGst(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    c.ReadTimeOfDay();
    Next(c);
    for (int i = 0; i < 3; ++i) {
        c.ReadFixed();
        Next(c);
    }
    c.ReadFixed();
    Next(c);
    const float lat = static_cast<float>(c.ReadFixed());
    Next(c);
    const float lon = static_cast<float>(c.ReadFixed());
    Next(c);
    const float height = static_cast<float>(c.ReadFixed());
    working_.hrms = working_.hrmsCopy = std::sqrt(lat * lat + lon * lon);
    working_.vrms = working_.vrmsCopy = height;
}

// $GPVTG,ccc.c,T,mmm.m,M,kkk.k,N,sss.s,K,m*CS: course true, course magnetic, knots, km/h, mode.
// Mode N (not valid) zeroes course and speed.
void SentenceParser::ParseVtg(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    const double course = c.ReadDouble();
    for (int i = 0; i < 2; ++i) {
        Next(c);
        Next(c);
        c.ReadDouble();
    }
    Next(c);
    Next(c);
    const double speed = c.ReadDouble();
    Next(c);
    Next(c);
    const bool invalid = c.Peek() == 'N';
    CriticalSection::Lock lock(positionLock_);
    working_.course = invalid ? 0 : course;
    working_.speed = invalid ? 0 : speed;
}

// $GPZDA,hhmmss.ss,dd,mm,yyyy,zh,zm*CS: UTC date and time, from which the GPS week and time of
// week follow.
void SentenceParser::ParseZda(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    // The clock is set from this sentence: a time that is not hhmmss is no time at all.
    if (c.DigitRun() != 6)
        return;
    const int hours = c.ReadDigits(2);
    const int minutes = c.ReadDigits(2);
    const int seconds = c.ReadDigits(2);
    int milliseconds = 0;
    if (c.Peek() == '.') {
        c.Skip();
        milliseconds = c.ReadDigits(2) * 10; // hundredths: a lone 7 is 70 ms
    }
    Next(c);
    const int day = c.ReadUnsigned();
    Next(c);
    const int month = c.ReadUnsigned();
    Next(c);
    const int year = c.ReadUnsigned();
    // Nor is a time or date outside the clock and the calendar, which would move the GPS week
    // anywhere.
    if (hours > 23 || minutes > 59 || seconds > 60 || day < 1 || day > 31 || month < 1 || month > 12 || year > 9999)
        return;
    const GpsTime t = UtcToGpsTime(year, month, day, hours, minutes, seconds, milliseconds);
    working_.gpsWeek = t.week;
    working_.timeOfWeek = t.timeOfWeek;
    const int values[7] = {year, month, day, hours, minutes, seconds, milliseconds};
    for (int i = 0; i < 7; ++i)
        working_.utc[i] = static_cast<uint16_t>(values[i]);
    EmptyWorkingSatellites();
}

// $GPDTM,999,,... : datum code 999 means positions come in a local datum.
void SentenceParser::ParseDtm(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 6);
    working_.localDatum = c.FieldView() == "999" ? 1 : 0;
}

// $PZEBR,SGP,nn,{prn,az,el,snr1,snr2,snr3,status,x}*CS (also SGL, SQZ, SSB): nn satellites,
// each with its number in the sentence's own numbering, azimuth, elevation, three signal-to-noise
// ratios and a status (U or 1-3 for used).
void SentenceParser::ParseSatellites(std::string_view s, Id id) {
    NmeaCursor c = AfterHeader(s, 10);
    const int count = c.ReadUnsigned();
    if (count >= 28)
        return;
    int index = 0;
    while (index < GpsSatelliteTable::kSize && workingSatellites_.records[index].prn != 0)
        ++index;
    for (int i = 0; i < count && index < GpsSatelliteTable::kSize; ++i, ++index) {
        GpsSatelliteRecord& r = workingSatellites_.records[index];
        Next(c);
        int prn = c.ReadSigned();
        switch (id) {
        case kSgp:
            if (prn >= 33 && prn <= 64)
                prn += 87;
            break;
        case kSgl:
            if (prn < 65)
                prn += 64;
            break;
        case kSqz:
            if (prn < 193)
                prn += 192;
            break;
        default:
            prn += 119;
            break; // SSB
        }
        Next(c);
        const int azimuth = c.ReadSigned();
        Next(c);
        const int elevation = c.ReadSigned();
        Next(c);
        const double snr1 = c.ReadFixed();
        Next(c);
        const double snr2 = c.ReadFixed();
        Next(c);
        c.ReadFixed();
        Next(c);
        const std::string_view status = c.FieldView();
        bool used = status == "U";
        if (!used) {
            NmeaCursor value(status);
            const int code = value.ReadInt();
            used = code >= 1 && code <= 3;
        }
        Next(c);
        c.FieldView();
        r.prn = prn;
        r.elevation = elevation;
        r.azimuth = azimuth;
        r.snr1 = RoundedRatio(snr1);
        r.snr2 = RoundedRatio(snr2);
        r.used = used ? 1 : 0;
    }
}

// $PZEBR,VEC,mode,n,x,ve,vn,vu,...*CS (VCT alike): the solution mode and the velocity; closes the
// epoch and publishes it.
void SentenceParser::ParseVector(std::string_view s, bool vct) {
    NmeaCursor c = AfterHeader(s, 10);
    const std::string_view modeField = c.FieldView();
    int mode = -1;
    if (!modeField.empty()) {
        NmeaCursor value(modeField);
        mode = value.ReadInt();
    }
    switch (mode) {
    case 0:
        if (working_.fixStatus != 0)
            working_.fixStatus = 1;
        break;
    case 1:
        working_.fixStatus = 3;
        break;
    case 2:
        working_.fixStatus = 4;
        break;
    case 3:
        working_.fixStatus = 5;
        break;
    case 9:
        working_.fixStatus = 2;
        break;
    default:
        // The VCT receivers report SBAS corrections as differential in GGA.
        if (vct && working_.fixStatus == 3)
            working_.fixStatus = 2;
        break;
    }
    Next(c);
    c.ReadInt();
    Next(c);
    c.ReadDouble();
    for (double& v : working_.velocity) {
        Next(c);
        v = c.ReadDouble();
    }
    if (working_.localDatum)
        working_.ellipsoidHeight = working_.altitude;
    if (!positionRead_)
        working_.fixStatus = 0;
    Publish();
}

void SentenceParser::Publish() {
    {
        CriticalSection::Lock lock(positionLock_);
        published_ = working_;
    }
    int count = 0;
    while (count < GpsSatelliteTable::kSize && workingSatellites_.records[count].prn != 0)
        ++count;
    {
        CriticalSection::Lock lock(satelliteLock_);
        publishedSatellites_ = workingSatellites_;
        publishedCount_ = count;
    }
    EmptyWorkingSatellites();
    gsaNewEpoch_ = true;
}

// $PZEBR,A2D,c,s*CS: external antenna connected, shorted.
void SentenceParser::ParseA2d(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    const int connected = c.ReadUnsigned();
    Next(c);
    const int shorted = c.ReadUnsigned();
    antennaStatus_.Set({1, static_cast<uint8_t>(connected == 1), static_cast<uint8_t>(shorted == 1)});
    SetFlag(ReplyKind::A2d);
}

// $PZEBR,OBI,hhmmss.ss,vvv.vv,nnnnn*CS
void SentenceParser::ParseObi(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    ObiReply obi;
    obi.timeOfDay = c.ReadTimeOfDay();
    Next(c);
    obi.value = static_cast<float>(c.ReadFixed());
    Next(c);
    obi.count = c.ReadUnsigned();
    if (c.Failed())
        return;
    obi_.Set(obi);
    SetFlag(ReplyKind::Obi);
}

// $PZEBR,WTI,ssss,d*CS: seconds remaining.
void SentenceParser::ParseWti(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    timeRemaining_.Set(c.ReadUnsigned());
    SetFlag(ReplyKind::Wti);
}

// $PZEBR,PRT,A,5*CS: the port the query came in on and its baud code.
void SentenceParser::ParsePrt(std::string_view s) {
    PortSettingsReply reply;
    reply.port = PortIndexOf(CharAt(s, 11), false);
    const char baud = CharAt(s, 13);
    reply.baudCode = baud >= '0' && baud <= '9' ? baud - '0' : 5;
    portSettings_.Set(reply);
    SetFlag(ReplyKind::Prt);
}

// $PZEBR,NMO,A,x,rrr.rr,nn,{MSG,ppp.pp}*CS: the messages switched on for a port, with periods.
void SentenceParser::ParseNmo(std::string_view s) {
    struct Code {
        std::string_view name;
        int32_t code;
    };
    static constexpr Code kCodes[] = {
        {"POS", 0},  {"SAT", 1},  {"GGA", 2},  {"GLL", 3},  {"GSA", 4},  {"GST", 5},
        {"GSV", 6},  {"SGP", 7},  {"SGL", 7},  {"SGA", 7},  {"RMC", 12}, {"RRE", 13},
        {"VTG", 14}, {"ZDA", 15}, {"A2D", 18}, {"OBI", 19}, {"WTI", 20}, {"GNS", 21},
    };
    NmeaCursor c(s, 15);
    c.ReadFixed();
    Next(c);
    const int count = c.ReadUnsigned();
    int stored = 0;
    for (int i = 0; i < count && c.Peek() != '*' && !c.AtEnd(); ++i) {
        Next(c);
        const std::string_view name = c.FieldView().substr(0, 3);
        if (c.Peek() == '*')
            break;
        Next(c);
        const float period = static_cast<float>(c.ReadFixed());
        for (const Code& code : kCodes)
            if (code.name == name) {
                if (stored < NmeaOutputReply::kEntries)
                    nmeaWorking_.entries[stored++] = {code.code, period};
                break;
            }
    }
    nmeaOutput_.Set(nmeaWorking_);
    SetFlag(ReplyKind::Nmo);
}

// $PZEBR,BAS,A,RT3[,B,CMR]*CS: base output ports and formats.
void SentenceParser::ParseBas(std::string_view s) {
    const auto formatOf = [](std::string_view name) -> int32_t {
        if (name == "RT2")
            return 1;
        if (name == "RT3")
            return 2;
        if (name == "CMR")
            return 3;
        if (name == "CMP")
            return 4;
        if (name == "OBX")
            return 5;
        return 0;
    };
    BaseOutputReply reply;
    reply.port1 = PortIndexOf(CharAt(s, 11), true);
    NmeaCursor c(s, 13);
    reply.format1 = formatOf(c.FieldView());
    if (c.Peek() == ',') {
        c.Skip();
        reply.port2 = PortIndexOf(c.Peek(), true);
        Next(c);
        reply.format2 = formatOf(c.FieldView());
    }
    baseOutput_.Set(reply);
    SetFlag(ReplyKind::Bas);
}

// $PZEBR,NPT,a,b*CS
void SentenceParser::ParseNpt(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    const int first = c.ReadInt();
    Next(c);
    const int second = c.ReadInt();
    npt_.Set({static_cast<uint8_t>(first != 0), static_cast<uint8_t>(second != 0)});
    SetFlag(ReplyKind::Npt);
}

// $PZEBR,BRD,ON,n*CS
void SentenceParser::ParseBrd(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    BrdReply reply;
    reply.on = c.FieldView() == "ON";
    Next(c);
    reply.value = c.ReadSigned();
    brd_.Set(reply);
    SetFlag(ReplyKind::Brd);
}

// $PZEBR,SBA,ON*CS and the other switches that answer ON or OFF.
void SentenceParser::ParseOnOff(std::string_view s, Published<uint8_t>& value, ReplyKind kind, bool hasFlag) {
    NmeaCursor c = AfterHeader(s, 10);
    value.Set(c.FieldView() == "ON" ? 1 : 0);
    if (hasFlag)
        SetFlag(kind);
}

// $PZEBR,GPS,ON*CS: only ON and OFF are answers.
void SentenceParser::ParseGps(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    const std::string_view field = c.FieldView();
    if (field != "ON" && field != "OFF")
        return;
    gpsOn_.Set(field == "ON" ? 1 : 0);
    SetFlag(ReplyKind::Gps);
}

// $PZEBR,CFG,DSL*CS: signal configuration.
void SentenceParser::ParseCfg(std::string_view s) {
    const std::string_view code = s.size() >= 14 ? s.substr(11, 3) : std::string_view();
    int32_t value;
    if (code == "SSL")
        value = 0;
    else if (code == "DSL")
        value = 1;
    else if (code == "TSL")
        value = 2;
    else if (code == "DSE")
        value = 3;
    else
        return;
    configuration_.Set(value);
    SetFlag(ReplyKind::Cfg);
}

// $PZEBR,PEM,nn*CS: elevation mask in degrees.
void SentenceParser::ParsePem(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    elevationMask_.Set(c.ReadUnsigned());
    SetFlag(ReplyKind::Pem);
}

// $PZEBR,CPD,MOD,ROV,3*CS or $PZEBR,CPD,POS,ddmm.mmmmmm,N,dddmm.mmmmmm,E,+hhhhh.hhh*CS
void SentenceParser::ParseCpd(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    const std::string_view kind = c.FieldView();
    if (kind == "MOD") {
        Next(c);
        const std::string_view mode = c.FieldView();
        if (mode == "BAS")
            rtkWorking_.mode = 0;
        else if (mode == "ROV")
            rtkWorking_.mode = 1;
        Next(c);
        switch (c.Peek()) {
        case '0':
            rtkWorking_.submode = 0;
            break;
        case '1':
            rtkWorking_.submode = 1;
            break;
        case '2':
            rtkWorking_.submode = 2;
            break;
        case '3':
            rtkWorking_.submode = 26;
            break;
        default:
            break;
        }
    } else if (kind == "POS") {
        Next(c);
        const double latitude = c.ReadLatitude();
        Next(c);
        const double longitude = c.ReadLongitude();
        Next(c);
        const double height = c.ReadSignedFixed();
        if (c.Failed())
            return;
        rtkWorking_.latitude = latitude;
        rtkWorking_.longitude = longitude;
        rtkWorking_.height = height;
    }
    rtkMode_.Set(rtkWorking_);
    SetFlag(ReplyKind::Cpd);
}

// $PZEBR,ANH,h.hhh,V*CS: antenna height, vertical (V) or slant (S).
void SentenceParser::ParseAnh(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    AntennaHeightReply reply;
    reply.height = c.ReadFixed();
    Next(c);
    reply.method = c.FieldView() == "S" ? 1 : 0;
    antennaHeight_.Set(reply);
    SetFlag(ReplyKind::Anh);
}

// $PZEBR,ANR,ON*CS
void SentenceParser::ParseAnr(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    const std::string_view field = c.FieldView();
    antennaReduction_.Set(field == "OFF" ? 0 : field == "ARP" ? 2 : 1);
    SetFlag(ReplyKind::Anr);
}

// $PZEBR,RCP,REF,maker,1*CS
void SentenceParser::ParseRcpRef(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 14);
    ReferenceReceiverReply reply;
    CopyText(reply.makerCode, c.FieldView());
    if (c.Peek() == ',') {
        c.Skip();
        reply.flag = c.Peek() == '1';
    }
    referenceReceiver_.Set(reply);
    SetFlag(ReplyKind::Rcp);
}

// $PZEBR,DRI,sss.ss*CS: recording interval in seconds.
void SentenceParser::ParseDri(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    recordingInterval_.Set(c.ReadFixed());
    SetFlag(ReplyKind::Dri);
}

// $PZEBR,REC,Y*CS: Y or R recording; S or N stopped, which stays known until cleared.
void SentenceParser::ParseRec(std::string_view s) {
    const char state = CharAt(s, 11);
    recording_.Set(state == 'Y' || state == 'R');
    if (state == 'S' || state == 'N')
        recordingStopped_ = true;
    SetFlag(ReplyKind::Rec);
}

// $PZEBR,MEM,n*CS
void SentenceParser::ParseMem(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    memory_.Set(c.ReadUnsigned());
    SetFlag(ReplyKind::Mem);
}

// $PZEBR,ATL,ON,n,R*CS
void SentenceParser::ParseAtl(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    AtlReply reply;
    reply.on = c.FieldView() == "ON";
    Next(c);
    reply.value = c.ReadInt();
    Next(c);
    reply.rFlag = c.Peek() == 'R';
    atl_.Set(reply);
    SetFlag(ReplyKind::Atl);
}

// $PZEBR,OCC,a,b,text,text*CS
void SentenceParser::ParseOcc(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    OccupationReply reply;
    reply.first = c.ReadSigned();
    Next(c);
    reply.second = c.ReadSigned();
    Next(c);
    c.ReadField(reply.firstText, sizeof reply.firstText);
    Next(c);
    c.ReadField(reply.secondText, sizeof reply.secondText);
    occupation_.Set(reply);
    SetFlag(ReplyKind::Occ);
}

// $PZEBR,STI,0001*CS, $PZEBR,ANP,OWN,name*CS, $PZEBR,FIL,CUR,name*CS, $PZEBR,FIL,PTH,path*CS:
// the field at `start`, cut to the record's width.
template <std::size_t N>
void SentenceParser::ParseText(std::string_view s, std::size_t start, Published<ReplyText<N>>& target, ReplyKind kind) {
    NmeaCursor c(s, start);
    ReplyText<N> text;
    CopyText(text, c.FieldView());
    target.Set(text);
    SetFlag(kind);
}

// $PZEBR,NRC,OK|ON|OFF|FAIL|FIL,name*CS
void SentenceParser::ParseNrc(std::string_view s) {
    NmeaCursor c(s, 11);
    const std::string_view word = c.FieldView();
    if (word == "OK") {
        SetFlag(ReplyKind::Ok);
    } else if (word == "ON") {
        SetFlag(ReplyKind::NrcOn);
    } else if (word == "OFF") {
        SetFlag(ReplyKind::NrcOff);
    } else if (word == "FAIL") {
        SetFlag(ReplyKind::Fail);
    } else if (word == "FIL" && c.Peek() == ',') {
        ParseText(s, 15, nrcFile_, ReplyKind::FilCur);
    }
}

// $PZEBR,RID,family,f2,f3,f4,,f5*CS: the receiver model follows from the family and the
// letters 0, 4 and 8 of the third field (and for one family the last field). The fifth field is
// empty in the receiver's replies; f5 is the sixth.
void SentenceParser::ParseRid(std::string_view s) {
    NmeaCursor c = AfterHeader(s, 10);
    std::string_view fields[6];
    for (int i = 0; i < 6; ++i) {
        fields[i] = c.FieldView();
        if (c.Peek() != ',')
            break;
        c.Skip();
    }
    const std::string_view family = fields[0];
    const std::string_view f3 = fields[2];
    const std::string_view f5 = fields[5];
    const char c0 = CharAt(f3, 0), c4 = CharAt(f3, 4), c8 = CharAt(f3, 8);
    int32_t model = 0;
    if (family == "RX9A") {
        model = 10;
    } else if (family == "RX9B") {
        model = 9;
    } else if (f3.size() < 8) {
        model = 0;
    } else if (family == "FR") {
        if (c0 == 'W' && c4 == 'H')
            model = f5.starts_with("0200") ? 2 : 3;
        else
            model = 1;
    } else if (family == "VL") {
        model = c0 == 'S' && c4 == 'G' ? 4 : (c0 == 'S' && c4 == 'K' ? 6 : 0);
    } else if (family == "KX") {
        if (c0 == 'S' && c4 == 'G')
            model = 5;
        else if (c0 == 'S' && c4 == 'K')
            model = f3.size() >= 12 && (c8 == 'H' || c8 == 'K') ? 8 : 7;
    }
    receiverModel_.Set(model);
    SetFlag(ReplyKind::Rid);
}

// RECEIVER VERSION: x\r\nSYS fw: y\r\nGNSS fw: z\r\n...: the three versions, blanks removed,
// at most 10 characters each.
void SentenceParser::ParseBanner(std::string_view s) {
    const auto after = [&](std::string_view key, char(&target)[11]) {
        std::memset(target, 0, sizeof target);
        const std::size_t at = s.find(key);
        if (at == std::string_view::npos)
            return;
        std::size_t n = 0;
        for (std::size_t i = at + key.size(); i < s.size() && s[i] != '\r' && s[i] != '\n'; ++i)
            if (s[i] != ' ' && n < 10)
                target[n++] = s[i];
    };
    ReceiverVersionReply reply;
    after("RECEIVER VERSION:", reply.receiverVersion);
    after("SYS fw:", reply.systemFirmware);
    after("GNSS fw:", reply.gnssFirmware);
    version_.Set(reply);
    SetFlag(ReplyKind::Version);
}

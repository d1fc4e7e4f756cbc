/*
 * Plays the receiver's side of a line-based command protocol: turns a command line into reply
 * lines, and a track epoch into the sentences due. Both work from one table, kProtocol, which maps
 * a word to its sentence builder and its query and set handlers. HandleCommand checks and splits
 * the line and passes the handler an Exchange; the handler's result decides between ACK and NAK.
 * Handlers write to ReceiverState, which later queries and the sentence builders read. Nothing is
 * sent from here: replies, sentences and a changed baud rate go back to the caller.
 */
#include "tools/simreceiver/receiver_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

#include "tools/simreceiver/nmea_sentence.h"

namespace simreceiver {

namespace {

using Fields = std::vector<std::string_view>;

// What one epoch's builders share: the epoch, the state (OBI counts its sentences) and whether SBAS
// satellites go out in their own SSB sentence rather than in SGP.
struct EpochContext {
    // Held by reference, so a context must not outlive the EpochSentences call that fills it.
    const TrackEpoch& epoch;
    ReceiverState& state;
    bool sbasInSsb;
};

// What a command handler works on: its fields ("PZEBQ", word, arguments...), the state and the replies.
struct Exchange {
    // Views into the received line, valid just while HandleCommand runs. Whatever a handler keeps
    // in the state has to be copied into a std::string.
    const Fields& fields;
    ReceiverState& state;
    std::vector<std::string>& replies;
    // Zero means the rate stays as it is.
    int newBaudRate = 0;
    bool acknowledged = false; // the handler sent the ACK itself, ahead of a result that follows it

    // An argument that was not sent reads as empty, so handlers can compare without checking the
    // count first. It looks the same as one sent empty; ArgCount tells the two apart. In
    // "$PZEBQ,NMO,A", Arg(0) is "A".
    std::string_view Arg(size_t i) const { return i + 2 < fields.size() ? fields[i + 2] : std::string_view(); }
    // The subtraction cannot wrap: HandleCommand finds a handler only when there are at least two
    // fields.
    size_t ArgCount() const { return fields.size() - 2; }
};

using SentenceBuilder = std::string (*)(EpochContext&);
using CommandHandler = bool (*)(Exchange&);

// One word of the protocol. Output messages carry their NME index and, when we produce it, a sentence;
// rows are in the order the receiver sends its sentences within an epoch. Commands carry the handler of
// "$PZEBQ,<word>" (query: false answers NAK) and of "$PZEBS,<word>" (setting: true answers ACK).
struct ProtocolRow {
    const char* word;
    // Zero or above marks a word the NME command may switch; -1 marks a plain command. POS has 0,
    // so tests must use ">= 0".
    int messageIndex;
    // Null for a message that can be switched on but for which no sentence is built.
    SentenceBuilder sentence;
    CommandHandler query;
    CommandHandler set;
};

// --- fields shared by the sentences ---------------------------------------------------------------

// Fix status -> GGA quality, vector-sentence mode and VTG/GLL mode letter, chosen so that the driver's
// refinement (GGA first, then VEC or VCT) ends at the same status for both vector sentences.
struct FixCoding {
    // Rows are indexed by the fix status, 0 to 5, without a range check at the point of use. RTK
    // fixed (5) gives quality 4 and vector mode 3; RTK float (4) gives quality 5 and mode 2.
    int ggaQuality;
    int vectorMode;
    char modeLetter;
};
constexpr FixCoding kFixCoding[] = {{0, 0, 'N'}, {1, 0, 'A'}, {2, 9, 'D'}, {2, 1, 'D'}, {5, 2, 'D'}, {4, 3, 'D'}};

// The three values fit together: the root of 0.9 squared plus 1.6 squared is 1.84, printed as 1.8.
// Without a fix, 99.9 stands in for them.
constexpr double kPdop = 1.8, kHdop = 0.9, kVdop = 1.6, kNoFixDop = 99.9;

std::tm Utc(const TrackEpoch& e) {
    const std::time_t seconds = static_cast<std::time_t>(e.utcSeconds);
    std::tm utc{};
    // gmtime_r fills the caller's own structure instead of a static one shared between threads.
    gmtime_r(&seconds, &utc);
    return utc;
}

std::string TimeField(const TrackEpoch& e) {
    const std::tm utc = Utc(e);
    // Milliseconds are cut to hundredths, not rounded: 999 gives "99", so the fraction cannot
    // carry into the seconds.
    return Format("%02d%02d%02d.%02d", utc.tm_hour, utc.tm_min, utc.tm_sec, e.milliseconds / 10);
}

bool HasFix(const EpochContext& c) {
    return c.epoch.fixStatus > 0;
}

// Counts the used satellites of all systems, so GGA and the vector sentence can report more than
// the twelve that GSA has room for.
int UsedCount(const TrackEpoch& epoch) {
    int used = 0;
    for (const SkySatellite& s : Sky())
        used += IsUsed(s, epoch) ? 1 : 0;
    return used;
}

// --- sentence builders (field layouts as the driver's parsers read them) ----------------------------

// What the antenna reduction takes off the antenna's heights: with "ON" (the receiver's default) the
// heights are those of the mark below the antenna, less its vertical height (a slant height taken
// down over the antenna radius that "ANT" gave); "OFF" and "ARP" keep the antenna's heights.
double HeightReduction(const ReceiverState& state) {
    // Uses find because the state is const here, and a setting that was not stored reads as an
    // empty text.
    const auto setting = [&state](const char* word) {
        const auto found = state.settings.find(word);
        return found != state.settings.end() ? found->second : std::string();
    };
    if (setting("ANR") != "ON")
        return 0.0;
    // Kept as "1.600,S": strtod stops at the comma and so reads the height, and the text after the
    // comma tells a slant height from a vertical one.
    const std::string height = setting("ANH");
    const size_t comma = height.find(',');
    const double measured = std::strtod(height.c_str(), nullptr);
    if (comma == std::string::npos || height.substr(comma + 1) != "S")
        return measured;
    // "ANT" holds the radius first, so strtod reads just that; with no such setting the radius is
    // 0 and the slant height counts in full.
    const double radius = std::strtod(setting("ANT").c_str(), nullptr);
    // A slant height of 1.600 over a radius of 0.150 gives a vertical 1.593. The lower bound of 0
    // keeps a slant height shorter than the radius from producing the root of a negative number.
    return std::sqrt(std::max(measured * measured - radius * radius, 0.0));
}

// $GPGGA,hhmmss.ss,ddmm.mmmmmm,N,dddmm.mmmmmm,E,quality,used,hdop,altitude,M,separation,M,age,station
std::string Gga(EpochContext& c) {
    const TrackEpoch& e = c.epoch;
    // Without a fix the fields are left empty but their commas stay, so each remaining value keeps
    // its position.
    if (!HasFix(c))
        return FinishSentence("GPGGA," + TimeField(e) + ",,,,,0,00,99.9,,M,,M,,");
    // Status 2 and up uses corrections, so only then are the age and the station filled in; an
    // autonomous fix leaves both empty.
    const bool differential = e.fixStatus >= 2;
    // The temporaries behind the c_str() calls live until the end of the full expression, which is
    // long enough for Format. With "ANR" at "ON" and a vertical height of 1.500, an altitude of
    // 295.125 goes out as 293.625.
    return FinishSentence(Format("GPGGA,%s,%s,%s,%d,%02d,%.1f,%.3f,M,%.3f,M,%s,%s", TimeField(e).c_str(),
                                 FormatLatitude(e.latitude).c_str(), FormatLongitude(e.longitude).c_str(),
                                 kFixCoding[e.fixStatus].ggaQuality, UsedCount(e), kHdop,
                                 e.altitude - HeightReduction(c.state), e.separation, differential ? "1.0" : "",
                                 differential ? Format("%04d", e.stationId).c_str() : ""));
}

// $GPZDA,hhmmss.ss,dd,mm,yyyy,zone hours,zone minutes
std::string Zda(EpochContext& c) {
    // tm counts months from 0 and years from 1900, hence the two additions.
    const std::tm utc = Utc(c.epoch);
    return FinishSentence(Format("GPZDA,%s,%02d,%02d,%04d,00,00", TimeField(c.epoch).c_str(), utc.tm_mday,
                                 utc.tm_mon + 1, utc.tm_year + 1900));
}

// $GPGLL,ddmm.mmmmmm,N,dddmm.mmmmmm,E,hhmmss.ss,status,mode
std::string Gll(EpochContext& c) {
    const TrackEpoch& e = c.epoch;
    if (!HasFix(c))
        return FinishSentence("GPGLL,,,,," + TimeField(e) + ",V,N");
    return FinishSentence(Format("GPGLL,%s,%s,%s,A,%c", FormatLatitude(e.latitude).c_str(),
                                 FormatLongitude(e.longitude).c_str(), TimeField(e).c_str(),
                                 kFixCoding[e.fixStatus].modeLetter));
}

// $GPGSA,selection,fix type,12 satellites used (GLONASS as 65-96),PDOP,HDOP,VDOP
std::string Gsa(EpochContext& c) {
    // In NMEA 3 means a 3D fix and 1 no fix.
    std::string body = HasFix(c) ? "GPGSA,A,3" : "GPGSA,A,1";
    int listed = 0;
    for (const SkySatellite& s : Sky()) {
        // Lists the first twelve used satellites in sky order. The system test leaves out SBAS and
        // QZSS satellites, which have no place in this numbering.
        if (listed == 12 || !IsUsed(s, c.epoch) || (s.system != 'G' && s.system != 'R'))
            continue;
        // GLONASS slot 1 becomes 65 and slot 24 becomes 88, clear of the GPS numbers.
        body += Format(",%02d", s.system == 'R' ? s.number + 64 : s.number);
        ++listed;
    }
    // Goes on from `listed` to fill the twelve places, so the DOP values stay in the same fields:
    // nine satellites are followed by three empty places.
    for (; listed < 12; ++listed)
        body += ",";
    const bool fix = HasFix(c);
    body += Format(",%.1f,%.1f,%.1f", fix ? kPdop : kNoFixDop, fix ? kHdop : kNoFixDop, fix ? kVdop : kNoFixDop);
    return FinishSentence(body);
}

// $GPGST,hhmmss.ss,rms,semi-major,semi-minor,orientation,latitude sd,longitude sd,height sd
std::string Gst(EpochContext& c) {
    const TrackEpoch& e = c.epoch;
    if (!HasFix(c))
        return FinishSentence("GPGST," + TimeField(e) + ",,,,,,,");
    // 0.6 and 0.8 of hrms make the root of the summed squares hrms again.
    const double latitudeSd = 0.6 * e.hrms, longitudeSd = 0.8 * e.hrms;
    // Longitude has the larger spread, so it is the semi-major axis and the orientation is 90
    // degrees, east. An hrms of 0.010 gives 0.006 in latitude and 0.008 in longitude.
    return FinishSentence(Format("GPGST,%s,%.3f,%.3f,%.3f,%.1f,%.3f,%.3f,%.3f", TimeField(e).c_str(), e.hrms,
                                 longitudeSd, latitudeSd, 90.0, latitudeSd, longitudeSd, e.vrms));
}

// $GPVTG,course,T,magnetic course,M,knots,N,km/h,K,mode
std::string Vtg(EpochContext& c) {
    const TrackEpoch& e = c.epoch;
    const bool fix = HasFix(c);
    const double speed = fix ? e.speed : 0.0;
    // Both speeds come from metres per second: 10 m/s is 19.438 knots and 36 km/h. Without a fix,
    // course and speed are sent as 0 with mode N.
    return FinishSentence(Format("GPVTG,%.1f,T,,M,%.3f,N,%.3f,K,%c", fix ? e.heading : 0.0, speed * 3600.0 / 1852.0,
                                 speed * 3.6, kFixCoding[e.fixStatus].modeLetter));
}

// $GPDTM,local datum code,subcode,latitude offset,N,longitude offset,E,height offset,reference datum
std::string Dtm(EpochContext& c) {
    return FinishSentence(Format("GPDTM,%s,,0.0000,N,0.0000,E,0.000,W84", c.state.localDatum ? "999" : "W84"));
}

// $PZEBR,<word>,count,{number,azimuth,elevation,snr1,snr2,snr3,status,reserved}... with the sentence's
// own numbering: SGP GPS 1-32 and SBAS 33-64, SGL GLONASS slots, SQZ QZSS 1-7, SSB SBAS PRN - 119.
std::string Satellites(EpochContext& c, const char* word, char system) {
    // Collected apart from the head, because the sentence gives the count before the satellites
    // and it is known only after the loop.
    std::string list;
    int count = 0;
    for (const SkySatellite& s : Sky()) {
        int number = s.number;
        // SBAS PRN 120 is sent as 33 in SGP but as 1 in SSB. When SSB is switched on, an SBAS
        // satellite fails this test for SGP and the last branch drops it, so it is not reported in
        // both sentences.
        if (s.system == 'S' && system == 'G' && !c.sbasInSsb)
            number = s.number - 87;
        else if (s.system == 'S' && system == 'S')
            number = s.number - 119;
        else if (s.system != system)
            continue;
        list += Format(",%d,%d,%d,%.1f,%.1f,0.0,%s,0", number, s.azimuth, s.elevation, s.snr1, s.snr2,
                       IsUsed(s, c.epoch) ? "U" : "0");
        ++count;
    }
    return FinishSentence(Format("PZEBR,%s,%d", word, count) + list);
}
std::string Sgp(EpochContext& c) {
    return Satellites(c, "SGP", 'G');
}
std::string Sgl(EpochContext& c) {
    return Satellites(c, "SGL", 'R');
}
std::string Sqz(EpochContext& c) {
    return Satellites(c, "SQZ", 'J');
}
std::string Ssb(EpochContext& c) {
    return Satellites(c, "SSB", 'S');
}

// $PZEBR,A2D,antenna connected,antenna shorted
std::string A2d(EpochContext& c) {
    return FinishSentence(Format("PZEBR,A2D,%d,%d", c.state.antennaConnected ? 1 : 0, c.state.antennaShorted ? 1 : 0));
}

// $PZEBR,OBI,hhmmss.ss,value,count
std::string Obi(EpochContext& c) {
    // Counted up before it is printed, so the first sentence after a reset shows 1; 99999 is
    // followed by 0. Building this sentence changes the state, so it should be built once for each
    // one sent.
    c.state.obiCount = (c.state.obiCount + 1) % 100000;
    return FinishSentence(
        Format("PZEBR,OBI,%s,%.2f,%d", TimeField(c.epoch).c_str(), c.state.obiValue, c.state.obiCount));
}

// $PZEBR,WTI,remaining seconds,flag
std::string Wti(EpochContext& c) {
    // Counts down with the epoch's whole elapsed seconds and stops at 0: 60 remaining after 12
    // seconds is sent as 48. The output is capped at four digits.
    const int remaining = std::max(0, c.state.remainingSeconds - static_cast<int>(c.epoch.elapsed));
    return FinishSentence(Format("PZEBR,WTI,%d,0", std::min(remaining, 9999)));
}

// $PZEBR,<word>,mode,satellites,PDOP,velocity east,north,up (m/s),six spreads,reserved: closes the epoch.
std::string Vector(EpochContext& c, const char* word) {
    const TrackEpoch& e = c.epoch;
    const bool fix = HasFix(c);
    // VEC and VCT differ in their word alone. Without a fix the mode is 0 and the velocities are
    // zero, whatever the track says.
    return FinishSentence(Format("PZEBR,%s,%d,%d,%.1f,%.3f,%.3f,%.3f,0.010,0.010,0.020,0.000,0.000,0.000,0", word,
                                 kFixCoding[e.fixStatus].vectorMode, UsedCount(e), fix ? kPdop : kNoFixDop,
                                 fix ? e.velocityEast : 0.0, fix ? e.velocityNorth : 0.0, fix ? e.velocityUp : 0.0));
}
std::string Vec(EpochContext& c) {
    return Vector(c, "VEC");
}
std::string Vct(EpochContext& c) {
    return Vector(c, "VCT");
}

// --- command handlers ---------------------------------------------------------------------------

std::string Reply(const std::string& body) {
    return FinishSentence("PZEBR," + body);
}

// `letter` is written only on success, so callers must not use it after false.
bool SingleLetter(std::string_view field, char& letter) {
    if (field.size() != 1)
        return false;
    letter = field[0];
    return true;
}

// "$PZEBQ,PRT" reports the port the query came in on; "$PZEBQ,PRT,<letter>" any port A-F.
bool QueryPort(Exchange& x) {
    int port = x.state.ownPort;
    char letter = 0;
    if (x.ArgCount() >= 1) {
        // `port` is replaced inside the condition. PortIndex also knows letters beyond F, such as
        // H with 7, so the upper limit is needed before `ports` is indexed.
        if (!SingleLetter(x.Arg(0), letter) || (port = PortIndex(letter)) < 0 || port > 5)
            return false;
    }
    x.replies.push_back(Reply(Format("PRT,%c,%d", PortLetter(port), x.state.ports[port].baudCode)));
    return true;
}

// "$PZEBS,PRT,<letter>,<baud code>[,ON|OFF]"; an empty baud code keeps the rate. A new rate on our own
// port applies once the acknowledgement has gone out, at the old rate.
bool SetPort(Exchange& x) {
    char letter = 0;
    const int port = SingleLetter(x.Arg(0), letter) ? PortIndex(letter) : -1;
    const std::string_view code = x.Arg(1);
    const std::string_view flow = x.Arg(2);
    // All arguments are checked before the first one is stored, so a refused command leaves the
    // port as it was.
    if (port < 0 || port > 5 || x.ArgCount() < 2 || x.ArgCount() > 3 || code.size() > 1 ||
        (code.size() == 1 && (code[0] < '0' || code[0] > '9')) || (x.ArgCount() == 3 && flow != "ON" && flow != "OFF"))
        return false;
    PortState& settings = x.state.ports[port];
    if (!code.empty()) {
        settings.baudCode = code[0] - '0';
        // Only the port this line is wired to needs its speed changed; for the others the code is
        // just remembered. "$PZEBS,PRT,A,9" received on port A asks for 115200.
        if (port == x.state.ownPort)
            x.newBaudRate = BaudForCode(settings.baudCode);
    }
    if (x.ArgCount() == 3)
        settings.flow = std::string(flow);
    return true;
}

// "$PZEBS,MDP,<letter>,232|422"
bool SetPortMode(Exchange& x) {
    char letter = 0;
    const int port = SingleLetter(x.Arg(0), letter) ? PortIndex(letter) : -1;
    if (port < 0 || port > 5 || x.ArgCount() != 2 || (x.Arg(1) != "232" && x.Arg(1) != "422"))
        return false;
    x.state.ports[port].mode = x.Arg(1) == "232" ? 232 : 422;
    return true;
}

bool QueryReceiverId(Exchange& x) {
    std::string fields;
    // A model without a row in kRidPresets makes the query answer NAK.
    if (!RidFields(x.state.model, fields))
        return false;
    x.replies.push_back(Reply("RID," + fields));
    return true;
}

bool QueryVersion(Exchange& x) {
    // The version text is several plain lines, not a "$" sentence, so it goes out without Reply
    // and has no checksum.
    x.replies.push_back(Banner(x.state));
    return true;
}

bool QueryNpt(Exchange& x) {
    x.replies.push_back(Reply(Format("NPT,%d,%d", x.state.npt[0], x.state.npt[1])));
    return true;
}

bool ParseSmallInt(std::string_view text, int& value) {
    // Digits only, one to four of them: a sign or a blank is refused and atoi cannot overflow.
    // "0042" gives 42, and `value` is untouched when the text is refused.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
        return false;
    value = std::atoi(std::string(text).c_str());
    return true;
}

// "$PZEBS,NPT,<first>,<second>"
bool SetNpt(Exchange& x) {
    int first = 0, second = 0;
    // Both numbers are read into locals first, so a bad second one does not leave the first
    // already changed.
    if (x.ArgCount() != 2 || !ParseSmallInt(x.Arg(0), first) || !ParseSmallInt(x.Arg(1), second))
        return false;
    x.state.npt[0] = first;
    x.state.npt[1] = second;
    return true;
}

// Port letters the NME and NMO commands take: A-F and O.
int OutputPort(std::string_view field) {
    char letter = 0;
    const int port = SingleLetter(field, letter) ? PortIndex(letter) : -1;
    // O has index 10 and is let through on its own; H, M, T and U are known to PortIndex but
    // refused here.
    return (port >= 0 && port <= 5) || port == 10 ? port : -1;
}

// "$PZEBQ,NMO,<letter>": "$PZEBR,NMO,<letter>,<baud code>,<fastest period>,<count>,{word,period}..."
bool QueryOutputs(Exchange& x) {
    const int port = OutputPort(x.Arg(0));
    if (port < 0 || x.ArgCount() != 1)
        return false;
    const OutputList& list = x.state.outputs[port];
    // Starting from 1.0 means an empty list, or one with slower messages only, reports 1.00. A
    // list with periods 0.2 and 1 reports 0.20.
    double fastest = 1.0;
    for (const auto& [word, period] : list)
        fastest = std::min(fastest, period);
    // O lies outside the six serial ports, so it reports the baud code of the port the line is
    // wired to.
    const int baudCode = x.state.ports[port <= 5 ? port : x.state.ownPort].baudCode;
    std::string body = Format("NMO,%c,%d,%.2f,%d", PortLetter(port), baudCode, fastest, static_cast<int>(list.size()));
    for (const auto& [word, period] : list)
        body += Format(",%s,%.2f", word.c_str(), period);
    x.replies.push_back(Reply(body));
    return true;
}

// "$PZEBS,NME,<word>,<letter>,ON,<period>", "...,<word>,<letter>,OFF", "...,ALL,<letter>,OFF" and
// "...,POS,<letter>,ON" (no period: the position message at 1 s).
bool SetOutput(Exchange& x) {
    const std::string word(x.Arg(0));
    const int port = OutputPort(x.Arg(1));
    const std::string_view onOff = x.Arg(2);
    if (port < 0)
        return false;
    OutputList& list = x.state.outputs[port];
    // ALL is handled before the word is looked up, because it is not a message of its own. It can
    // only switch off, and it empties that one port's list.
    if (word == "ALL") {
        if (onOff != "OFF" || x.ArgCount() != 3)
            return false;
        list.clear();
        return true;
    }
    if (!IsOutputMessage(word))
        return false;
    // Zero stands for OFF from here on, which is why a period of 0 sent with ON has to be refused
    // below.
    double period = 0.0;
    if (onOff == "ON" && x.ArgCount() == 4) {
        const std::string text(x.Arg(3));
        char* end = nullptr;
        period = std::strtod(text.c_str(), &end);
        // Written as "not greater than 0" so that NaN, for which each comparison is false, is
        // refused along with zero and negative periods.
        if (end == text.c_str() || *end != '\0' || !(period > 0.0) || period > 3600.0)
            return false;
    } else if (onOff == "ON" && x.ArgCount() == 3 && word == "POS") {
        period = 1.0;
    } else if (!(onOff == "OFF" && x.ArgCount() == 3)) {
        return false;
    }
    // A word appears at most once in a list: a repeated ON changes the period in place and keeps
    // the entry's position.
    const auto existing =
        std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == word; });
    // Switching off a message that was not on is still acknowledged.
    if (period == 0.0) {
        if (existing != list.end())
            list.erase(existing);
    } else if (existing != list.end()) {
        existing->second = period;
    } else {
        list.emplace_back(word, period);
    }
    return true;
}

// "$PZEBS,VXC,DTM,ON|OFF[,<datum>]"
bool SetVxc(Exchange& x) {
    if (x.Arg(0) != "DTM" || (x.Arg(1) != "ON" && x.Arg(1) != "OFF") || x.ArgCount() < 2 || x.ArgCount() > 3)
        return false;
    x.state.vxcOn = x.Arg(1) == "ON";
    // Without a third argument this stores an empty datum and so clears an earlier one.
    x.state.vxcDatum = std::string(x.Arg(2));
    return true;
}

// --- correction links: modem, direct IP, NTRIP, radio ---------------------------------------------

// A command whose result comes as a reply of its own is acknowledged first, as the receiver does.
void Acknowledge(Exchange& x) {
    x.replies.push_back(Reply("ACK"));
    // Tells HandleCommand not to add its own ACK; without it the command would be acknowledged
    // twice.
    x.acknowledged = true;
}

// "$PZEBQ,MDM": "$PZEBR,MDM,<state>,PWR:..,PIN:..,PTC:..,APN:..,LGN:..,PWD:..,IPT:..,PHN:..,KVN:.."
bool QueryModem(Exchange& x) {
    const LinkState& l = x.state.links;
    if (x.ArgCount() != 0)
        return false;
    // A call that was dialled is up by the time anyone asks again, unless a script says otherwise.
    std::string state = l.modemState;
    // Without a script the first query after dialling still reports DIALING, and the next one
    // ONLINE.
    if (state == "DIALING") {
        std::vector<std::string>& script = x.state.links.modemScript;
        if (script.empty()) {
            x.state.links.modemState = "ONLINE";
        } else {
            // With DIALING,DIALING,ONLINE the first two queries report DIALING and the third
            // ONLINE. The last word is not removed, so a script that ends in DIALING or SILENT
            // goes on repeating it.
            state = script.front();
            if (script.size() > 1)
                script.erase(script.begin());
            // Succeeds with no reply in the list. HandleCommand adds no ACK to a query, so nothing
            // at all is sent.
            if (state == "SILENT")
                return true; // no answer this time
            // Any other word ends the dialling: it becomes the modem's state, and words left in
            // the script wait until a new call is dialled.
            if (state != "DIALING")
                x.state.links.modemState = state;
        }
    }
    x.replies.push_back(
        Reply(Format("MDM,%s,PWR:%s,PIN:%s,PTC:%c,APN:%s,LGN:%s,PWD:%s,IPT:%c,PHN:%s,KVN:%c", state.c_str(),
                     state == "OFF" ? "OFF" : "ON", l.pin.c_str(), l.protocol, l.accessPoint.c_str(), l.login.c_str(),
                     l.password.c_str(), l.ipProtocol, l.phone.c_str(), l.kvn)));
    return true;
}

// "$PZEBS,MDM,ON|OFF|INI|DAL,1|PAR,<key>,<value>..."; INI answers its result after the ACK.
bool SetModem(Exchange& x) {
    LinkState& l = x.state.links;
    const std::string_view what = x.Arg(0);
    if (what == "ON" || what == "OFF") {
        l.modemState = std::string(what);
        return x.ArgCount() == 1;
    }
    if (what == "INI") {
        // The modem has to be ON, or already initialised, first. Otherwise the command is still
        // acknowledged, and the failure follows as a result of its own instead of a NAK.
        const bool ok = l.modemState == "ON" || l.modemState == "INIT";
        if (ok)
            l.modemState = "INIT";
        Acknowledge(x);
        x.replies.push_back(Reply(ok ? "MDM,INI,OK" : "MDM,INI,FAIL"));
        return true;
    }
    if (what == "DAL") {
        // Dialling works only after INI, so the order is ON, INI, DAL. From DIALING on, the
        // queries move the state forward.
        if (l.modemState != "INIT")
            return false;
        l.modemState = "DIALING";
        return true;
    }
    // "PAR" plus key and value pairs makes an odd count; an even one means a key without its
    // value.
    if (what != "PAR" || x.ArgCount() % 2 != 1)
        return false;
    // Steps over the pairs from the first key: with five arguments `i` is 1 and then 3, each time
    // with its value behind it.
    for (size_t i = 1; i + 1 < x.ArgCount() + 1; i += 2) {
        const std::string_view key = x.Arg(i);
        const std::string value(x.Arg(i + 1));
        // Keys stored as a single character also check the length of the value, so a longer or
        // empty one falls through to the refusal at the end, as an unknown key does.
        if (key == "PIN")
            l.pin = value;
        else if (key == "PTC" && value.size() == 1)
            l.protocol = value[0];
        else if (key == "IPT" && value.size() == 1)
            l.ipProtocol = value[0];
        else if (key == "APN")
            l.accessPoint = value;
        else if (key == "LGN")
            l.login = value;
        else if (key == "PWD")
            l.password = value;
        else if (key == "PHN")
            l.phone = value;
        else if (key == "KVN" && value.size() == 1)
            l.kvn = value[0];
        else
            return false;
    }
    return true;
}

// "$PZEBQ,DIP": "$PZEBR,DIP,RIP,<host>,PRT,<port>[,LGN,<login>,PWD,<password>]"
bool QueryDirectIp(Exchange& x) {
    const LinkState& l = x.state.links;
    std::string body = Format("DIP,RIP,%s,PRT,%d", l.dipHost.c_str(), l.dipPort);
    // The login part is left out when no login is kept, which gives the same two forms that the
    // setting accepts.
    if (!l.dipLogin.empty())
        body += ",LGN," + l.dipLogin + ",PWD," + l.dipPassword;
    x.replies.push_back(Reply(body));
    return x.ArgCount() == 0;
}

// "$PZEBS,DIP,RIP,<host>,PRT,<port>[,LGN,<login>,PWD,<password>]" or "$PZEBS,DIP,OFF"
bool SetDirectIp(Exchange& x) {
    LinkState& l = x.state.links;
    if (x.Arg(0) == "OFF" && x.ArgCount() == 1) {
        l.dipHost.clear();
        l.dipPort = 0;
        return true;
    }
    // Four arguments are the form without a login, eight the form with one. Missing arguments read
    // as empty, so the words can be compared before the count.
    if (x.Arg(0) != "RIP" || x.Arg(2) != "PRT" || (x.ArgCount() != 4 && x.ArgCount() != 8))
        return false;
    if (x.ArgCount() == 8 && (x.Arg(4) != "LGN" || x.Arg(6) != "PWD"))
        return false;
    l.dipHost = std::string(x.Arg(1));
    l.dipPort = std::atoi(std::string(x.Arg(3)).c_str());
    // The short form clears a login kept from an earlier command, so that it does not carry over
    // to the new host.
    l.dipLogin = x.ArgCount() == 8 ? std::string(x.Arg(5)) : std::string();
    l.dipPassword = x.ArgCount() == 8 ? std::string(x.Arg(7)) : std::string();
    return true;
}

// "$PZEBQ,NTR" (the caster parameters), "$PZEBQ,NTR,MTP" and "$PZEBQ,NTR,TBL" (the source table
// behind the reply header, as the receiver passes the caster's answer on).
bool QueryNtrip(Exchange& x) {
    const LinkState& l = x.state.links;
    if (x.ArgCount() == 0) {
        x.replies.push_back(Reply(Format("NTR,ADD:%s,PRT:%d,LGN:%s,PWD:%s", l.casterHost.c_str(), l.casterPort,
                                         l.casterLogin.c_str(), l.casterPassword.c_str())));
        return true;
    }
    if (x.Arg(0) == "MTP" && x.ArgCount() == 1) {
        x.replies.push_back(Reply("NTR,MTP," + l.mountPoint));
        return true;
    }
    if (x.Arg(0) == "TBL" && x.ArgCount() == 1) {
        // Only the header is a protocol line, and it has no checksum. The table follows exactly as
        // it is stored.
        x.replies.push_back("$PZEBR,NTR,TBL\r\n" + l.sourceTable);
        return true;
    }
    return false;
}

// "$PZEBS,NTR,PAR,ADD,..,PRT,..,LGN,..,PWD,..,TYP,..", "$PZEBS,NTR,LOD" (fetch the table: OK when a
// caster is set), "$PZEBS,NTR,MTP,<name>" (connect: OK when the table has it) and "...,MTP,OFF".
bool SetNtrip(Exchange& x) {
    LinkState& l = x.state.links;
    const std::string_view what = x.Arg(0);
    if (what == "PAR") {
        // "PAR" and five pairs make eleven arguments, and the keys have to come in this fixed
        // order.
        if (x.ArgCount() != 11 || x.Arg(1) != "ADD" || x.Arg(3) != "PRT" || x.Arg(5) != "LGN" || x.Arg(7) != "PWD" ||
            x.Arg(9) != "TYP")
            return false;
        l.casterHost = std::string(x.Arg(2));
        l.casterPort = std::atoi(std::string(x.Arg(4)).c_str());
        l.casterLogin = std::string(x.Arg(6));
        l.casterPassword = std::string(x.Arg(8));
        l.casterType = std::atoi(std::string(x.Arg(10)).c_str());
        return true;
    }
    if (what == "LOD" && x.ArgCount() == 1) {
        Acknowledge(x);
        // The result follows the ACK as a line of its own: FAIL when no caster host is set or the
        // state says that loading fails.
        x.replies.push_back(Reply(l.casterHost.empty() || l.loadFails ? "NTR,FAIL" : "NTR,OK"));
        return true;
    }
    if (what == "MTP" && x.ArgCount() == 2) {
        if (x.Arg(1) == "OFF") {
            l.mountPoint.clear();
            return true;
        }
        // The semicolons on both sides make the search match a whole name: "ABC" is not found in
        // "STR;ABCD;".
        const bool known = l.sourceTable.find("STR;" + std::string(x.Arg(1)) + ";") != std::string::npos;
        // An unknown name leaves the earlier mount point in place and is answered with ACK
        // followed by FAIL, not with NAK.
        if (known)
            l.mountPoint = std::string(x.Arg(1));
        Acknowledge(x);
        x.replies.push_back(Reply(known ? "NTR,OK" : "NTR,FAIL"));
        return true;
    }
    return false;
}

// Radio ports: A, B, D and F.
int RadioPort(std::string_view field) {
    char letter = 0;
    const int port = SingleLetter(field, letter) ? PortIndex(letter) : -1;
    // The result is used directly as an index into the radios, so callers must refuse -1 first.
    return port == 0 || port == 1 || port == 3 || port == 5 ? port : -1;
}

// "$PZEBQ,RDP,TYP|PAR|CHT,<port>"
bool QueryRadio(Exchange& x) {
    // The port is the second argument here; the first one names what is asked for.
    const int port = RadioPort(x.Arg(1));
    if (port < 0 || x.ArgCount() != 2)
        return false;
    const LinkState::Radio& r = x.state.links.radios[port];
    const char letter = PortLetter(port);
    if (x.Arg(0) == "TYP") {
        x.replies.push_back(Reply(Format("RDP,TYP,%c,%s", letter, r.model.c_str())));
    } else if (x.Arg(0) == "PAR") {
        // The empty fields hold their places so that the values after them stay where the reader
        // expects them.
        x.replies.push_back(Reply(Format("RDP,PAR,%c,%s,%s,%02d,%s,%d,%s,%s,,,12.5,,,,0,0,,,GMSK", letter,
                                         r.model.c_str(), x.state.links.radioOn ? "ON" : "OFF", r.channel,
                                         r.powerMode.c_str(), r.protocol, r.airSpeed.c_str(), r.level.c_str())));
    } else if (x.Arg(0) == "CHT") {
        // The number after the model is the count of channels: two with their frequencies, or 00
        // when the table is switched off.
        x.replies.push_back(
            x.state.links.channelTable
                ? Reply(Format("RDP,CHT,%c,%s,02,1,446.1000,446.1500,2,446.2000,446.2500", letter, r.model.c_str()))
                : Reply(Format("RDP,CHT,%c,%s,00", letter, r.model.c_str())));
    } else {
        return false;
    }
    return true;
}

// "$PZEBS,RDP,ON|OFF", "...,TYP,<port>,<model>", "...,PAR,<port>,<model>,<channel>[,<mode>,<protocol>,
// <speed>,<level>[,<scrambler>,<fec>]]"
bool SetRadio(Exchange& x) {
    LinkState& l = x.state.links;
    // Switching the radio on or off names no port, so it is dealt with before the port is checked.
    if ((x.Arg(0) == "ON" || x.Arg(0) == "OFF") && x.ArgCount() == 1) {
        l.radioOn = x.Arg(0) == "ON";
        return true;
    }
    const int port = RadioPort(x.Arg(1));
    if (port < 0)
        return false;
    LinkState::Radio& r = l.radios[port];
    if (x.Arg(0) == "TYP" && x.ArgCount() == 3) {
        r.model = std::string(x.Arg(2));
        return true;
    }
    if (x.Arg(0) != "PAR" || x.ArgCount() < 4)
        return false;
    r.model = std::string(x.Arg(2));
    r.channel = std::atoi(std::string(x.Arg(3)).c_str());
    // The short form changes just the model and the channel and keeps the other values of that
    // radio. An empty power mode in the long form becomes "AUT".
    if (x.ArgCount() >= 8) {
        r.powerMode = x.Arg(4).empty() ? "AUT" : std::string(x.Arg(4));
        r.protocol = std::atoi(std::string(x.Arg(5)).c_str());
        r.airSpeed = std::string(x.Arg(6));
        r.level = std::string(x.Arg(7));
    }
    return true;
}

// --- engine, antenna and recording settings ---------------------------------------------------------

// The setting's word is the command's own ("GPS", "PEM", ...).
std::string& Setting(Exchange& x) {
    // Indexing the map creates an empty entry when the word has none, so a query for a setting
    // that was not stored answers with an empty value.
    return x.state.settings[std::string(x.fields[1])];
}

// "$PZEBQ,<word>": "$PZEBR,<word>,<value>"; ANP is asked for as "ANP,OWN".
bool QuerySetting(Exchange& x) {
    const std::string word(x.fields[1]);
    if (word == "ANP") {
        if (x.ArgCount() != 1 || x.Arg(0) != "OWN")
            return false;
        x.replies.push_back(Reply("ANP,OWN," + Setting(x)));
        return true;
    }
    if (x.ArgCount() != 0)
        return false;
    x.replies.push_back(Reply(word + "," + Setting(x)));
    return true;
}

// A setting of one argument out of a fixed set of words, kept as given.
bool KeepWord(Exchange& x, std::initializer_list<std::string_view> words) {
    // The comparison is exact, upper case included, and a refused word leaves the stored one as it
    // was.
    if (x.ArgCount() != 1 || std::find(words.begin(), words.end(), x.Arg(0)) == words.end())
        return false;
    Setting(x) = std::string(x.Arg(0));
    return true;
}

// "$PZEBS,GPS|GLO|SBA|QZS|LCS,ON|OFF"
bool SetSwitch(Exchange& x) {
    return KeepWord(x, {"ON", "OFF"});
}

// "$PZEBS,CFG,SSL|DSL|TSL|DSE"
bool SetConfiguration(Exchange& x) {
    return KeepWord(x, {"SSL", "DSL", "TSL", "DSE"});
}

// "$PZEBS,PEM|MEM|DYN,<number>" and "$PZEBS,DRI,<seconds>" (answered with two decimals).
bool SetNumber(Exchange& x) {
    const std::string text(x.Arg(0));
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The test for an empty text is needed because strtod reads nothing there and yet stops at the
    // terminator, which would pass for a complete number.
    if (x.ArgCount() != 1 || text.empty() || *end != '\0' || value < 0)
        return false;
    // DRI "0.5" is kept as "0.50"; the other words drop the fraction, so "15.7" becomes "15".
    Setting(x) = x.fields[1] == "DRI" ? Format("%.2f", value) : Format("%d", static_cast<int>(value));
    return true;
}

// "$PZEBS,REC,Y|N"
bool SetRecording(Exchange& x) {
    return KeepWord(x, {"Y", "N"});
}

// "$PZEBS,ANH,<height>,V|S": answered as "ANH,h.hhh,V|S".
bool SetAntennaHeight(Exchange& x) {
    const std::string text(x.Arg(0));
    char* end = nullptr;
    const double height = std::strtod(text.c_str(), &end);
    if (x.ArgCount() != 2 || *end != '\0' || (x.Arg(1) != "V" && x.Arg(1) != "S"))
        return false;
    // Kept in the form the query sends back, which is also the form HeightReduction splits at the
    // comma: "1.6" and "S" become "1.600,S".
    Setting(x) = Format("%.3f,", height) + std::string(x.Arg(1));
    return true;
}

// "$PZEBS,ANT,<slant height>,<radius>,<vertical offset>": the height is kept as a slant one, the
// antenna's geometry beside it.
bool SetAntennaGeometry(Exchange& x) {
    if (x.ArgCount() != 3)
        return false;
    // All three numbers are read before anything is stored, so a bad one leaves both settings
    // alone.
    double values[3];
    for (int i = 0; i < 3; ++i) {
        const std::string text(x.Arg(i));
        char* end = nullptr;
        values[i] = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0')
            return false;
    }
    // Also replaces a height set by ANH and marks it as slant. Arguments 1.6, 0.15 and 0.05 give
    // "1.600,S" here and "0.1500,0.0500" under ANT, with the radius first because HeightReduction
    // reads the first number.
    x.state.settings["ANH"] = Format("%.3f,S", values[0]);
    x.state.settings["ANT"] = Format("%.4f,%.4f", values[1], values[2]);
    return true;
}

// "$PZEBS,ANR,OFF|ON|ARP"
bool SetReduction(Exchange& x) {
    return KeepWord(x, {"OFF", "ON", "ARP"});
}

// "$PZEBS,ANP,OWN,<name>" and "$PZEBS,ANP,OUT,<name>|OFF"; "$PZEBS,STI,<id>"
bool SetName(Exchange& x) {
    if (x.fields[1] == "ANP") {
        if (x.ArgCount() != 2 || (x.Arg(0) != "OWN" && x.Arg(0) != "OUT"))
            return false;
        // Only the own name is kept; OUT is acknowledged without being stored.
        if (x.Arg(0) == "OWN")
            Setting(x) = std::string(x.Arg(1));
        return true;
    }
    if (x.ArgCount() != 1 || x.Arg(0).empty())
        return false;
    Setting(x) = std::string(x.Arg(0));
    return true;
}

// "$PZEBS,INI,<kind>", "$PZEBS,RST", "$PZEBS,PWR,OFF": acknowledged, nothing kept.
bool SetAction(Exchange& x) {
    return x.ArgCount() <= 1;
}

// --- base outputs, files and occupations, the receiver's Bluetooth -------------------------------------

// A setting kept under "<word>,<first argument>" (CPD,MOD, FIL,CUR...) or under the word alone.
std::string& SubSetting(Exchange& x, bool sub) {
    // "$PZEBQ,CPD,MOD" leads to the key "CPD,MOD", "$PZEBQ,BAS" to "BAS". As with Setting, a key
    // that is missing gets created.
    return x.state.settings[std::string(x.fields[1]) + (sub ? "," + std::string(x.Arg(0)) : std::string())];
}

// "$PZEBQ,BAS|NRC|OCC|ATL|BRD" and "$PZEBQ,CPD,MOD|POS", "...,RCP,REF", "...,FIL,CUR|PTH", "...,NRC,FIL":
// the reply repeats what the query named, then the kept value.
bool QueryKept(Exchange& x) {
    const bool sub = x.ArgCount() == 1;
    // Looks with count first, because SubSetting would create the entry: a name with no kept value
    // has to answer NAK and must not appear in the map.
    if (x.ArgCount() > 1 ||
        !x.state.settings.count(std::string(x.fields[1]) + (sub ? "," + std::string(x.Arg(0)) : "")))
        return false;
    std::string head(x.fields[1]);
    if (sub)
        head += "," + std::string(x.Arg(0));
    x.replies.push_back(Reply(head + "," + SubSetting(x, sub)));
    return true;
}

// "$PZEBS,BAS,<port>,<format>[,<port>,<format>]|OFF"
bool SetBase(Exchange& x) {
    if (x.Arg(0) == "OFF" && x.ArgCount() == 1) {
        // OFF does not remove the setting but puts this value in its place, so a later query still
        // finds one.
        SubSetting(x, false) = "A,RT3";
        return true;
    }
    if (x.ArgCount() != 2 && x.ArgCount() != 4)
        return false;
    std::string value;
    // Joins the arguments with commas again, giving the query the same text back, for example
    // "A,RT3".
    for (size_t i = 0; i < x.ArgCount(); ++i) {
        if (i)
            value += ',';
        value += x.Arg(i);
    }
    SubSetting(x, false) = value;
    return true;
}

// "$PZEBS,CPD,MOD,BAS|ROV[,<submode>]", "...,CPD,RST", "...,CPD,ARR,..."
bool SetRtk(Exchange& x) {
    if (x.Arg(0) == "MOD" && (x.Arg(1) == "BAS" || x.Arg(1) == "ROV") && x.ArgCount() <= 3) {
        // A missing submode is kept as "0": "MOD,ROV" is answered as "ROV,0".
        x.state.settings["CPD,MOD"] = std::string(x.Arg(1)) + "," + (x.ArgCount() == 3 ? std::string(x.Arg(2)) : "0");
        return true;
    }
    return x.Arg(0) == "RST" || x.Arg(0) == "ARR";
}

// "$PZEBS,POS,<lat>,<N|S>,<lon>,<E|W>,<height>[,<reference>]": kept as the CPD position.
bool SetBasePosition(Exchange& x) {
    if (x.ArgCount() < 5)
        return false;
    const double height = std::strtod(std::string(x.Arg(4)).c_str(), nullptr);
    // Stored under the key that "$PZEBQ,CPD,POS" looks up. The height gets a sign and zeros up to
    // ten characters: 295.125 becomes "+00295.125". An optional reference is accepted but not
    // kept.
    x.state.settings["CPD,POS"] = std::string(x.Arg(0)) + "," + std::string(x.Arg(1)) + "," + std::string(x.Arg(2)) +
                                  "," + std::string(x.Arg(3)) + Format(",%+010.3f", height);
    return true;
}

// "$PZEBS,RCP,REF,<maker>,0|1"
bool SetReference(Exchange& x) {
    if (x.Arg(0) != "REF" || x.ArgCount() != 3 || (x.Arg(2) != "0" && x.Arg(2) != "1"))
        return false;
    x.state.settings["RCP,REF"] = std::string(x.Arg(1)) + "," + std::string(x.Arg(2));
    return true;
}

// Correction messages, known points, outputs off: acknowledged, nothing kept.
bool SetAccepted(Exchange& x) {
    return x.ArgCount() >= 1;
}

// "$PZEBS,OBI,RST": the occupation's count starts again, so the next OBI sentence counts 1.
bool SetObiReset(Exchange& x) {
    if (x.ArgCount() != 1 || x.Arg(0) != "RST")
        return false;
    x.state.obiCount = 0;
    return true;
}

// "$PZEBS,FIL,PTH,<path>", "$PZEBS,NRC,ON|OFF", "$PZEBS,NRC,FIL,<name>", "$PZEBS,ATL,ON|OFF",
// "$PZEBS,BRD,ON|OFF", "$PZEBS,OCC,<kind>,<mode>,<name>,<description>"
bool SetFileOrSwitch(Exchange& x) {
    const std::string word(x.fields[1]);
    if (word == "FIL" && x.Arg(0) == "PTH" && x.ArgCount() == 2) {
        x.state.settings["FIL,PTH"] = std::string(x.Arg(1));
        return true;
    }
    if (word == "NRC" && x.Arg(0) == "FIL" && x.ArgCount() == 2) {
        x.state.settings["NRC,FIL"] = std::string(x.Arg(1));
        return true;
    }
    if ((word == "NRC" || word == "ATL" || word == "BRD") && x.ArgCount() == 1 &&
        (x.Arg(0) == "ON" || x.Arg(0) == "OFF")) {
        std::string& kept = x.state.settings[word];
        // For ATL and BRD just the part before the first comma is replaced, and the rest is kept.
        // Their stored value must already contain a comma: find would otherwise return npos, and
        // substr throws for that.
        kept = word == "NRC" ? std::string(x.Arg(0)) : std::string(x.Arg(0)) + kept.substr(kept.find(','));
        return true;
    }
    if (word == "OCC" && x.ArgCount() == 4) {
        x.state.settings["OCC"] = std::string(x.Arg(0)) + "," + std::string(x.Arg(1)) + "," + std::string(x.Arg(2)) +
                                  "," + std::string(x.Arg(3));
        return true;
    }
    return false;
}

// "$PZEBQ,BTH" (the port setting), "...,BTH,SCN" (the devices found, one entry each), "...,BTH,STS".
bool QueryBluetooth(Exchange& x) {
    const auto& devices = x.state.bluetoothDevices;
    if (x.ArgCount() == 0) {
        x.replies.push_back(Reply("BTH,,C," + x.state.settings["BTH"]));
        return true;
    }
    if (x.Arg(0) == "SCN" && x.ArgCount() == 1) {
        // One reply for each device, numbered from 1 and with the total in each. An empty list
        // gives no reply at all, and since this is a query no ACK is sent either.
        for (size_t i = 0; i < devices.size(); ++i)
            x.replies.push_back(
                Reply(Format("BTH,SCN,%d,%d,%s,%s,1", static_cast<int>(i + 1), static_cast<int>(devices.size()),
                             devices[i].first.c_str(), devices[i].second.c_str())));
        return true;
    }
    if (x.Arg(0) == "STS" && x.ArgCount() == 1) {
        std::string body = "BTH,STS";
        // Three entries are sent however many devices are linked, with empty names for the missing
        // ones. With one device and the link up, the flags are 1, 0 and 1.
        for (size_t i = 0; i < 3; ++i) {
            const bool known = i < x.state.bluetoothNetwork.size();
            // Each entry's flag says the link to it is up; the last entry's flag tells the link as a whole.
            const bool up = x.state.bluetoothLinkUp && (known || i == 2);
            body += Format(",%d,%d,%s,%s,0", static_cast<int>(i + 1), up ? 1 : 0, known ? "Device" : "",
                           known ? x.state.bluetoothNetwork[i].c_str() : "");
        }
        x.replies.push_back(Reply(body));
        return true;
    }
    return false;
}

// "$PZEBS,BTH,SCN" (a scan: reported done), "...,BTH,NET,OFF|ADD,<address>,C|H[,<text>]", "...,BTH,PRT,<value>"
bool SetBluetooth(Exchange& x) {
    if (x.Arg(0) == "SCN" && x.ArgCount() == 1) {
        Acknowledge(x);
        x.replies.push_back(Reply("BTH,OK"));
        return true;
    }
    if (x.Arg(0) == "NET" && x.Arg(1) == "OFF" && x.ArgCount() == 2) {
        x.state.bluetoothNetwork.clear();
        x.state.bluetoothLinkUp = false;
        return true;
    }
    if (x.Arg(0) == "NET" && x.Arg(1) == "ADD" && (x.ArgCount() == 4 || x.ArgCount() == 5) &&
        (x.Arg(3) == "C" || x.Arg(3) == "H")) {
        // Each ADD appends, even for an address already there, and the status reply shows the
        // first three. The link counts as up at once.
        x.state.bluetoothNetwork.emplace_back(x.Arg(2));
        x.state.bluetoothLinkUp = true;
        Acknowledge(x);
        x.replies.push_back(Reply("BTH,OK"));
        return true;
    }
    if (x.Arg(0) == "PRT" && x.ArgCount() == 2) {
        // The same key that "$PZEBQ,BTH" reads its answer from.
        x.state.settings["BTH"] = std::string(x.Arg(1));
        return true;
    }
    return false;
}

// The protocol: output messages in the receiver's order within an epoch (GGA and ZDA empty the driver's
// satellite list, so they come before the satellite sentences; the vector sentence publishes the epoch,
// so it comes last), the messages the NME command accepts without our producing them, then the commands.
constexpr ProtocolRow kProtocol[] = {
    {"GGA", 2, Gga, nullptr, nullptr},
    {"ZDA", 15, Zda, nullptr, nullptr},
    {"GLL", 3, Gll, nullptr, nullptr},
    {"GSA", 4, Gsa, nullptr, nullptr},
    {"GST", 5, Gst, nullptr, nullptr},
    {"VTG", 14, Vtg, nullptr, nullptr},
    {"DTM", 22, Dtm, nullptr, nullptr},
    {"SGP", 7, Sgp, nullptr, nullptr},
    {"SGL", 8, Sgl, nullptr, nullptr},
    {"SQZ", 10, Sqz, nullptr, nullptr},
    {"SSB", 11, Ssb, nullptr, nullptr},
    {"A2D", 18, A2d, nullptr, nullptr},
    {"OBI", 19, Obi, nullptr, SetObiReset},
    {"WTI", 20, Wti, nullptr, nullptr},
    {"VEC", 16, Vec, nullptr, nullptr},
    {"VCT", 17, Vct, nullptr, nullptr},
    {"POS", 0, nullptr, nullptr, SetBasePosition}, // also the base position setting
    {"SAT", 1, nullptr, nullptr, nullptr},
    {"GSV", 6, nullptr, nullptr, nullptr},
    {"SGA", 9, nullptr, nullptr, nullptr},
    {"RMC", 12, nullptr, nullptr, nullptr},
    {"RRE", 13, nullptr, nullptr, nullptr},
    {"GNS", 21, nullptr, nullptr, nullptr},
    {"PRT", -1, nullptr, QueryPort, SetPort},
    {"MDP", -1, nullptr, nullptr, SetPortMode},
    {"RID", -1, nullptr, QueryReceiverId, nullptr},
    {"VERSION", -1, nullptr, QueryVersion, nullptr},
    {"NPT", -1, nullptr, QueryNpt, SetNpt},
    {"NMO", -1, nullptr, QueryOutputs, nullptr},
    {"NME", -1, nullptr, nullptr, SetOutput},
    {"VXC", -1, nullptr, nullptr, SetVxc},
    {"MDM", -1, nullptr, QueryModem, SetModem},
    {"DIP", -1, nullptr, QueryDirectIp, SetDirectIp},
    {"NTR", -1, nullptr, QueryNtrip, SetNtrip},
    {"RDP", -1, nullptr, QueryRadio, SetRadio},
    {"GPS", -1, nullptr, QuerySetting, SetSwitch},
    {"GLO", -1, nullptr, QuerySetting, SetSwitch},
    {"SBA", -1, nullptr, QuerySetting, SetSwitch},
    {"QZS", -1, nullptr, QuerySetting, SetSwitch},
    {"LCS", -1, nullptr, nullptr, SetSwitch},
    {"CFG", -1, nullptr, QuerySetting, SetConfiguration},
    {"PEM", -1, nullptr, QuerySetting, SetNumber},
    {"DYN", -1, nullptr, nullptr, SetNumber},
    {"MEM", -1, nullptr, QuerySetting, SetNumber},
    {"DRI", -1, nullptr, QuerySetting, SetNumber},
    {"REC", -1, nullptr, QuerySetting, SetRecording},
    {"ANH", -1, nullptr, QuerySetting, SetAntennaHeight},
    {"ANT", -1, nullptr, nullptr, SetAntennaGeometry},
    {"ANR", -1, nullptr, QuerySetting, SetReduction},
    {"ANP", -1, nullptr, QuerySetting, SetName},
    {"STI", -1, nullptr, QuerySetting, SetName},
    {"INI", -1, nullptr, nullptr, SetAction},
    {"RST", -1, nullptr, nullptr, SetAction},
    {"PWR", -1, nullptr, nullptr, SetAction},
    {"BAS", -1, nullptr, QueryKept, SetBase},
    {"CPD", -1, nullptr, QueryKept, SetRtk},
    {"KPI", -1, nullptr, nullptr, SetAccepted},
    {"RCP", -1, nullptr, QueryKept, SetReference},
    {"RTC", -1, nullptr, nullptr, SetAccepted},
    {"RT2", -1, nullptr, nullptr, SetAccepted},
    {"RT3", -1, nullptr, nullptr, SetAccepted},
    {"CMR", -1, nullptr, nullptr, SetAccepted},
    {"RNX", -1, nullptr, nullptr, SetAccepted},
    {"OBX", -1, nullptr, nullptr, SetAccepted},
    {"OUT", -1, nullptr, nullptr, SetAccepted},
    {"FIL", -1, nullptr, QueryKept, SetFileOrSwitch},
    {"NRC", -1, nullptr, QueryKept, SetFileOrSwitch},
    {"OCC", -1, nullptr, QueryKept, SetFileOrSwitch},
    {"ATL", -1, nullptr, QueryKept, SetFileOrSwitch},
    {"BRD", -1, nullptr, QueryKept, SetFileOrSwitch},
    {"BTH", -1, nullptr, QueryBluetooth, SetBluetooth},
};

// Compares whole words and returns the first match, so a word may have just one row; one that is
// both a message and a command, such as OBI or POS, carries both in that row.
const ProtocolRow* FindRow(std::string_view word) {
    for (const ProtocolRow& row : kProtocol)
        if (word == row.word)
            return &row;
    return nullptr;
}

// Identification replies by model: family, two fields, the type code (characters 0, 4 and 8 tell the
// driver the model), a firmware field, an empty field and the board revision.
struct RidPreset {
    int model;
    // Sent as it stands behind "RID,", so the commas are part of the text.
    const char* fields;
};
constexpr RidPreset kRidPresets[] = {
    {0, "ZX,01,S000G000,1.00,,0100"},        {1, "FR,01,A000A000,1.00,,0100"},
    {2, "FR,01,W000H000,1.00,,0200"},        {3, "FR,01,W000H000,1.00,,0100"},
    {4, "VL,01,S000G000,1.00,,0100"},        {5, "KX,01,S000G000,1.00,,0100"},
    {6, "VL,01,S000K000,1.00,,0100"},        {7, "KX,01,S000K000,1.00,,0100"},
    {8, "KX,01,S000K000H000,1.00,,0100"},    {9, "RX9B,01,S000K000H000,1.00,,0100"},
    {10, "RX9A,01,S000K000H000,1.00,,0100"},
};

// Port letters and their indexes.
struct PortName {
    char letter;
    int index;
};
// The indexes have gaps (nothing at 6 or 8), so both directions search this table instead of
// calculating from the letter.
constexpr PortName kPorts[] = {{'A', 0}, {'B', 1}, {'C', 2},  {'D', 3},  {'E', 4}, {'F', 5},
                               {'H', 7}, {'M', 9}, {'O', 10}, {'T', 15}, {'U', 16}};

} // namespace

int BaudForCode(int code) {
    constexpr int kRates[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
    // The code is the position in the list: 8 gives 57600. Zero marks a code outside 0 to 9, the
    // same value an Exchange uses for "no change".
    return code >= 0 && code <= 9 ? kRates[code] : 0;
}

int CodeForBaud(int baud) {
    // Searches through BaudForCode, so the list of rates exists once. A rate that is not in it
    // gives -1.
    for (int code = 0; code <= 9; ++code)
        if (BaudForCode(code) == baud)
            return code;
    return -1;
}

int PortIndex(char letter) {
    for (const PortName& port : kPorts)
        if (port.letter == letter)
            return port.index;
    return -1;
}

char PortLetter(int index) {
    for (const PortName& port : kPorts)
        if (port.index == index)
            return port.letter;
    return 'A'; // as the driver does for an index outside its table
}

bool RidFields(int model, std::string& fields) {
    // `fields` is changed only when the model is found.
    for (const RidPreset& preset : kRidPresets)
        if (preset.model == model) {
            fields = preset.fields;
            return true;
        }
    return false;
}

std::string Banner(const ReceiverState& state) {
    return "RECEIVER VERSION: " + state.receiverVersion + "\r\nSYS fw: " + state.systemFirmware +
           "\r\nGNSS fw: " + state.gnssFirmware + "\r\nREADY\r\n";
}

bool IsOutputMessage(std::string_view word) {
    const ProtocolRow* row = FindRow(word);
    // Plain commands are in the same table with index -1, so finding a row is not enough.
    return row != nullptr && row->messageIndex >= 0;
}

CommandResult HandleCommand(std::string_view line, ReceiverState& state) {
    CommandResult result;
    const bool query = line.starts_with("$PZEBQ,");
    // Lines of another kind are returned without a reply, not even a NAK, and `recognised` is not
    // set.
    if (!query && !line.starts_with("$PZEBS,"))
        return result;
    result.recognised = true;
    // Drops the "$", which the checksum does not cover.
    std::string_view body = line.substr(1);
    bool checksumOk = true;
    // The checksum is optional: a line without "*" is accepted as it is. The last "*" counts, so
    // an earlier one stays part of the body.
    if (const size_t star = body.rfind('*'); star != std::string_view::npos) {
        const std::string digits(body.substr(star + 1));
        char* end = nullptr;
        const unsigned long written = std::strtoul(digits.c_str(), &end, 16);
        // Exactly two digits are required, so the line has to come without its CR LF. strtoul
        // takes lower-case digits as well.
        checksumOk = digits.size() == 2 && *end == '\0' && written == NmeaChecksum(body.substr(0, star));
        body = body.substr(0, star);
    }
    Fields fields;
    // Empty fields are kept, which some commands depend on: "PZEBS,PRT,A,,ON" gives five fields,
    // and the empty fourth one keeps the baud rate. The last field runs to the end of the body.
    for (size_t start = 0;;) {
        const size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    const ProtocolRow* row = fields.size() >= 2 ? FindRow(fields[1]) : nullptr;
    // A word may have a query and no setting, or the other way round; the missing one is null and
    // ends in a NAK.
    const CommandHandler handler = row == nullptr ? nullptr : (query ? row->query : row->set);
    Exchange exchange{fields, state, result.replies};
    // The order matters: a line with a wrong checksum does not reach its handler and so cannot
    // change the state.
    const bool ok = checksumOk && handler != nullptr && handler(exchange);
    if (!ok) {
        // Replaces whatever the handler had already put in the list. QueryDirectIp, for one, adds
        // its reply before it checks for unwanted arguments, and then only the NAK goes out.
        result.replies.assign(1, Reply("NAK"));
        return result;
    }
    // A query is answered by its reply alone; only settings get an ACK, unless the handler has
    // sent it already.
    if (!query && !exchange.acknowledged)
        result.replies.push_back(Reply("ACK"));
    // Passed on only for a command that succeeded. The caller has to send the replies before it
    // changes the speed, as they belong to the old rate.
    result.newBaudRate = exchange.newBaudRate;
    return result;
}

std::vector<std::string> EpochSentences(const TrackEpoch& epoch, ReceiverState& state,
                                        const std::vector<std::string>& due) {
    const OutputList& own = state.outputs[state.ownPort];
    // Goes by what is switched on for the line's own port, not by what is due now. If SSB has a
    // longer period than SGP, the SBAS satellites therefore do not jump into SGP in the epochs
    // between.
    const bool sbasInSsb = std::any_of(own.begin(), own.end(), [](const auto& entry) { return entry.first == "SSB"; });
    EpochContext context{epoch, state, sbasInSsb};
    std::vector<std::string> sentences;
    // Walks the table and not `due`, so the sentences come out in the table's order and a word
    // listed twice gives one sentence. Words without a builder are passed over.
    for (const ProtocolRow& row : kProtocol)
        if (row.sentence != nullptr && std::find(due.begin(), due.end(), row.word) != due.end())
            sentences.push_back(row.sentence(context));
    return sentences;
}

// Each preset changes just its own values, so several can be applied one after another. An unknown
// name returns false with the state and the model untouched, which lets callers use it as a check.
bool ApplyRadioPreset(const std::string& name, ReceiverState& state, int& model) {
    LinkState& l = state.links;
    constexpr int kPortB = 1, kPortD = 3;
    if (name == "port-d") {
        l.radios[kPortD].model = "KVQ";
    } else if (name == "powered-no-type") {
        l.radios[kPortB].model = "NONE";
        l.radioOn = true;
    } else if (name == "no-channel-table") {
        l.channelTable = false;
    } else if (name == "micro") {
        model = 10;
        l.radios[kPortD].model = "KVQ";
    } else {
        return false;
    }
    return true;
}

bool ParseBluetoothDeviceList(const std::string& text, ReceiverState& state) {
    // The new list replaces the old one, so an empty text succeeds and leaves no devices.
    state.bluetoothDevices.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        // The last entry needs no ";". The start then moves past the end of the text, which ends
        // the loop; a closing ";" does no harm either.
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = text.substr(start, end - start);
        // Splits at the first "=", so a name cannot contain one. "A=1;B=2" gives the pairs A, 1
        // and B, 2. An entry without "=" ends the parse with false, and the entries before it stay
        // in the list.
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos)
            return false;
        state.bluetoothDevices.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
        start = end + 1;
    }
    return true;
}

} // namespace simreceiver

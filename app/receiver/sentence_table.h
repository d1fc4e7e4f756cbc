// The sentence ids of the maker's receivers and the table that names them by header.
#pragma once

#include <string_view>

namespace sentence {

// Sentence ids: the key by which a framed sentence reaches its parser.
enum Id : int {
    kNone = -1,
    kGga = 0,
    kGll = 1,
    kGsa = 2,
    kSgp = 4,
    kSgl = 5,
    kSga = 6,
    kSqz = 7,
    kSsb = 8,
    kGst = 9,
    kVtg = 11,
    kNtr = 14,
    kMdm = 15,
    kDip = 16,
    kCpd = 17,
    kRdp = 18,
    kPrt = 19,
    kBth = 20,
    kNmo = 21,
    kObi = 22,
    kSba = 23,
    kSbd = 24,
    kGlo = 25,
    kGps = 26,
    kCfg = 28,
    kPem = 29,
    kA2d = 32,
    kAnh = 33,
    kAnr = 34,
    kAnp = 35,
    kBas = 36,
    kSti = 37,
    kDri = 38,
    kRec = 39,
    kAtl = 40,
    kMem = 41,
    kWti = 42,
    kZda = 43,
    kVec = 44,
    kVct = 45,
    kFilCur = 46,
    kFilPth = 47,
    kNpt = 48,
    kBanner = 49,
    kNrc = 50,
    kBrd = 51,
    kDtm = 52,
    kRcp = 53,
    kRcpRef = 54,
    kQzs = 55,
    kRid = 56,
    kOcc = 57,
    kAck = 58,
    kNak = 59,
};

// What the reader signals once a sentence of a row is parsed.
enum class Event { None, Reply, Epoch };

struct Entry {
    std::string_view header;
    Id id;
    Event event;
};

// Searches the table in its order with the first `length` characters of the sentence (10 for
// proprietary sentences, 6 for NMEA ones); the first matching row wins. kNone when none matches.
// Only the talker GP is listed for GGA, GLL, ZDA, VTG and DTM, so other talkers find no row.
Id Find(std::string_view sentence, std::size_t length);

// The event of a sentence id after its parser ran (for the ids that the refinement at the end
// of a sentence gives as well).
Event EventOf(Id id);

} // namespace sentence

// Feeds arbitrary bytes to the NTRIP reply parser as the body of a caster-table reply and loads the
// stations of what it kept: every STR line, however broken, becomes a station whose texts stay
// inside their fields.
#include "app/config/ntrip_station.h"
#include "app/receiver/link_reply_parser.h"
#include "tests/support/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using fuzz_support::Check;

template <std::size_t N> void CheckText(const char (&field)[N]) {
    Check(std::memchr(field, '\0', N) != nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    LinkReplyParser parser([](bool, bool) {});
    // The reply as the framer delivers it: the header line, then the caster's own text.
    std::string reply = "$PZEBR,NTR,TBL\r\n";
    reply.append(reinterpret_cast<const char*>(data), size);
    parser.Parse(sentence::kNtr, reply);
    // The same bytes as any other NTRIP reply (mount point, parameters, OK, FAIL).
    parser.Parse(sentence::kNtr, std::string("$PZEBR,NTR,") + std::string(reinterpret_cast<const char*>(data), size));

    NtripStationList list;
    parser.LoadStationList(list);
    Check(list.Count() >= 0 && list.Count() <= list.Capacity());
    for (int i = 0; i < list.Count(); ++i) {
        NtripStation s;
        Check(list.GetAt(i, s));
        CheckText(s.mountPoint);
        CheckText(s.identifier);
        CheckText(s.format);
        CheckText(s.formatDetails);
        CheckText(s.navSystem);
        CheckText(s.network);
        CheckText(s.country);
        CheckText(s.generator);
        CheckText(s.compression);
        CheckText(s.authentication);
        CheckText(s.fee);
    }
    return 0;
}

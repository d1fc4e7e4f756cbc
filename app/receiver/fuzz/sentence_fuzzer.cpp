// Drives the byte framing and every sentence parser with arbitrary input: the bytes as a stream
// (with read time-outs where the input has a 0x00 0xFF pair, so caster-table cut-offs and the
// reopen count run too), and the same bytes handed to each parser as if they were a sentence.
#include "app/receiver/nmea_fields.h"
#include "app/receiver/sentence_parser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class FuzzParser : public SentenceParser {
public:
    using SentenceParser::Dispatch;
};

constexpr sentence::Id kIds[] = {
    sentence::kGga,    sentence::kGll, sentence::kGsa, sentence::kSgp,    sentence::kSgl,    sentence::kSga,
    sentence::kSqz,    sentence::kSsb, sentence::kGst, sentence::kVtg,    sentence::kNtr,    sentence::kMdm,
    sentence::kDip,    sentence::kCpd, sentence::kRdp, sentence::kPrt,    sentence::kBth,    sentence::kNmo,
    sentence::kObi,    sentence::kSba, sentence::kSbd, sentence::kGlo,    sentence::kGps,    sentence::kCfg,
    sentence::kPem,    sentence::kA2d, sentence::kAnh, sentence::kAnr,    sentence::kAnp,    sentence::kBas,
    sentence::kSti,    sentence::kDri, sentence::kRec, sentence::kAtl,    sentence::kMem,    sentence::kWti,
    sentence::kZda,    sentence::kVec, sentence::kVct, sentence::kFilCur, sentence::kFilPth, sentence::kNpt,
    sentence::kBanner, sentence::kNrc, sentence::kBrd, sentence::kDtm,    sentence::kRcp,    sentence::kRcpRef,
    sentence::kQzs,    sentence::kRid, sentence::kOcc, sentence::kAck,    sentence::kNak,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    FuzzParser stream;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (data[i] == 0x00 && data[i + 1] == 0xFF) {
            stream.ProcessBytes(bytes + start, i - start);
            SentenceFramer& framer = stream.Framer();
            if (framer.OnReadTimeout() == SentenceFramer::Timeout::Sentence)
                stream.Dispatch(framer.Id(), framer.Sentence());
            start = i + 2;
        }
    }
    stream.ProcessBytes(bytes + start, size - start);

    // Each parser on the raw bytes: only the bytes given may be read, with or without CR LF.
    const std::string_view text(bytes, size);
    FuzzParser direct;
    for (sentence::Id id : kIds)
        direct.Dispatch(id, text);
    NmeaCursor cursor(text);
    cursor.ReadLatitude();
    cursor.ReadLongitude();
    cursor.ReadDouble();
    cursor.ReadInt();
    return 0;
}

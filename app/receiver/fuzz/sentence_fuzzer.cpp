// Drives the byte framing and every sentence parser with arbitrary input: the bytes as a stream
// (with read time-outs where the input has a 0x00 0xFF pair, so caster-table cut-offs and the
// reopen count run too), and the same bytes handed to each parser as if they were a sentence.
// Checks that the port's read sizes change nothing (the bytes in one read and in reads of 1 to 8
// bytes give the same epochs and the same published record) and that what is published stays in
// its bounds: a known fix status, a satellite list that ends where its count says.
#include "app/receiver/nmea_fields.h"
#include "app/receiver/sentence_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

class FuzzParser : public SentenceParser {
public:
    using SentenceParser::Dispatch;
    int epochs = 0;

protected:
    void SignalEpoch() override { ++epochs; }
};

template <typename T> bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0; // bitwise, so a NaN equals itself
}

bool SameRecord(const GpsPositionRecord& a, const GpsPositionRecord& b) {
    return Same(a.latitude, b.latitude) && Same(a.longitude, b.longitude) &&
           Same(a.ellipsoidHeight, b.ellipsoidHeight) && Same(a.velocity, b.velocity) && Same(a.altitude, b.altitude) &&
           a.gpsWeek == b.gpsWeek && Same(a.timeOfWeek, b.timeOfWeek) && a.satellitesUsed == b.satellitesUsed &&
           Same(a.pdop, b.pdop) && Same(a.hdop, b.hdop) && Same(a.course, b.course) && Same(a.speed, b.speed) &&
           a.glonassUsed == b.glonassUsed && a.fixStatus == b.fixStatus && a.correctionAge == b.correctionAge &&
           a.stationId == b.stationId && Same(a.hrms, b.hrms) && Same(a.vrms, b.vrms) && Same(a.utc, b.utc) &&
           a.localDatum == b.localDatum;
}

void CheckBounds(const SentenceParser& parser) {
    GpsPositionRecord record;
    parser.GetPosition(record);
    if (record.fixStatus < 0 || record.fixStatus > 5)
        std::abort();
    GpsSatelliteTable table;
    const int count = parser.GetSatellites(table);
    if (count < 0 || count > GpsSatelliteTable::kSize)
        std::abort();
    for (int i = 0; i < count; ++i)
        if (table.records[i].prn == 0)
            std::abort();
    if (count < GpsSatelliteTable::kSize && table.records[count].prn != 0)
        std::abort();
}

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
    CheckBounds(stream);

    FuzzParser whole, pieces;
    whole.ProcessBytes(bytes, size);
    for (std::size_t at = 0; at < size;) {
        const std::size_t piece = std::min<std::size_t>(1 + data[at] % 8, size - at);
        pieces.ProcessBytes(bytes + at, piece);
        at += piece;
    }
    GpsPositionRecord a, b;
    whole.GetPosition(a);
    pieces.GetPosition(b);
    GpsSatelliteTable ta, tb;
    if (whole.epochs != pieces.epochs || !SameRecord(a, b) || whole.GetSatellites(ta) != pieces.GetSatellites(tb))
        std::abort();

    // Each parser on the raw bytes: only the bytes given may be read, with or without CR LF.
    const std::string_view text(bytes, size);
    FuzzParser direct;
    for (sentence::Id id : kIds)
        direct.Dispatch(id, text);
    CheckBounds(direct);
    NmeaCursor cursor(text);
    cursor.ReadLatitude();
    cursor.ReadLongitude();
    cursor.ReadDouble();
    cursor.ReadInt();
    return 0;
}

// Any bytes as an EXIF block: parse, insert a GPS directory, write every GPS value and parse again.
// Beyond memory safety: an insertion keeps a sound block sound, and every out-of-line value that
// shares its bytes with no directory table and no offset array reads its old bytes at its new offset.
#include "app/map/exif/tiff_block.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Span {
    std::uint32_t begin, end;
};

void Tables(const Exif::SubIfd* dir, std::vector<Span>& out) {
    if (dir == nullptr) {
        return;
    }
    out.push_back({dir->GetOffset(), dir->GetOffset() + dir->GetSize() + 4});
    // Arrays of data offsets are rewritten in place when the data moves: a value sharing their
    // bytes changes with them.
    for (const Exif::Entry& e : dir->GetEntries()) {
        if (!e.IsInline() && (e.tag == 273 || e.tag == 324 || e.tag == 513)) {
            out.push_back({e.offset, e.offset + e.size});
        }
    }
    if (auto* ifd = dynamic_cast<const Exif::Ifd*>(dir)) {
        for (std::uint16_t tag : {Exif::kExifIfdTag, Exif::kInteropIfdTag, Exif::kGpsIfdTag}) {
            Tables(ifd->FindSubIfd(tag), out);
        }
    }
}

bool Overlaps(const Span& value, const std::vector<Span>& tables) {
    for (const Span& t : tables) {
        if (value.begin < t.end && t.begin < value.end) {
            return true;
        }
    }
    return false;
}

struct Value {
    std::uint16_t tag;
    std::vector<std::uint8_t> bytes;
};

// IFD0's own out-of-line values, first of each tag, that lie on no directory table.
std::vector<Value> Ifd0Values(const Exif::TiffBlock& block) {
    std::vector<Span> tables;
    Tables(block.GetIfd0(), tables);
    Tables(block.GetIfd1(), tables);
    std::vector<Value> values;
    for (const Exif::Entry& e : block.GetIfd0()->GetEntries()) {
        if (e.IsInline() || Exif::IsSubIfdTag(e.tag) || e.tag == 273 || e.tag == 324 || e.tag == 513 ||
            block.GetIfd0()->FindEntry(e.tag) != &e || Overlaps({e.offset, e.offset + e.size}, tables)) {
            continue;
        }
        values.push_back(
            {e.tag, std::vector<std::uint8_t>(block.GetBytes() + e.offset, block.GetBytes() + e.offset + e.size)});
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > Exif::TiffBlock::kMaxLength) {
        return 0;
    }
    Exif::TiffBlock block(data, static_cast<std::uint32_t>(size));
    if (!block.IsSound() || block.GetIfd0() == nullptr) {
        return 0;
    }
    const std::vector<Value> before = Ifd0Values(block);
    const bool hadGps = block.GetIfd0()->FindGpsIfd() != nullptr;
    if (!hadGps && block.AddGpsIfd(Exif::kGpsIfdTag)) {
        if (!block.IsSound() || block.GetIfd0()->FindGpsIfd() == nullptr) {
            std::abort();
        }
        for (const Value& v : before) {
            const Exif::Entry* e = block.GetIfd0()->FindEntry(v.tag);
            if (e == nullptr || e->size != v.bytes.size() ||
                std::memcmp(block.GetBytes() + e->offset, v.bytes.data(), v.bytes.size()) != 0) {
                std::abort();
            }
        }
    }
    if (Exif::GpsIfd* gps = block.GetIfd0()->FindGpsIfd()) {
        const Exif::Rational dms[3] = {{1, 1}, {2, 1}, {3, 1000}};
        gps->SetMapDatum();
        gps->SetLatitudeRef("N");
        gps->SetLatitude(dms);
        gps->SetLongitudeRef("E");
        gps->SetLongitude(dms);
        gps->SetAltitudeRef(0);
        gps->SetAltitude({5, 1});
        gps->SetTimeStamp(dms);
        gps->SetImgDirectionRef("T");
        gps->SetImgDirection({7, 1});
        gps->SetDateStamp("2016:05:03");
    }
    Exif::TiffBlock again(block.GetBytes(), block.GetLength());
    if (!again.IsSound()) {
        std::abort();
    }
    return 0;
}

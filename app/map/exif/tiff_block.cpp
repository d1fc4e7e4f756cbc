#include "app/map/exif/tiff_block.h"

#include "app/map/exif/exif_bytes.h"

#include <algorithm>
#include <cstring>

namespace Exif {

namespace {

constexpr std::uint32_t kHeaderSize = 8;
constexpr std::uint32_t kEntrySize = 12;

Entry GpsLinkEntry(std::uint32_t directoryOffset, bool bigEndian) {
    Entry entry;
    entry.tag = kGpsIfdTag;
    entry.type = 4;
    entry.count = 1;
    entry.size = 4;
    entry.offset = directoryOffset;
    WriteU32(entry.valueBytes, directoryOffset, bigEndian);
    return entry;
}

} // namespace

TiffBlock::TiffBlock(const std::uint8_t* bytes, std::uint32_t length) : bytes_(bytes, bytes + length) {
    Parse();
}

TiffBlock::~TiffBlock() = default;

void TiffBlock::Parse() {
    ifd0_.reset();
    ifd1_.reset();
    if (bytes_.size() < kHeaderSize) {
        headerSound_ = false;
        return;
    }
    std::uint8_t* data = bytes_.data();
    const auto length = static_cast<std::uint32_t>(bytes_.size());
    bigEndian_ = data[0] == 0x4D && data[1] == 0x4D;
    magic_ = ReadU16(data + 2, bigEndian_);
    ifd0Offset_ = ReadU32(data + 4, bigEndian_);
    if (ifd0Offset_ < kHeaderSize) {
        return;
    }
    ifd0_ = std::make_unique<Ifd>(data, length, ifd0Offset_, bigEndian_, true);
    const std::uint32_t ifd1Offset = ifd0_->IsSound() ? ifd0_->GetNextOffset() : 0;
    if (ifd1Offset != 0) {
        // IFD1 at IFD0's own place would make a loop of a reader that follows the chain.
        ifd1_ = std::make_unique<Ifd>(data, length, ifd1Offset, bigEndian_, false, std::vector{ifd0Offset_});
        headerSound_ = ifd1Offset >= kHeaderSize && ifd1Offset != ifd0Offset_;
    }
}

namespace {

struct Span {
    std::uint64_t begin, end;
};

void CollectTables(const SubIfd* directory, std::vector<Span>& tables, std::vector<Span>& offsetArrays) {
    if (directory == nullptr) {
        return;
    }
    tables.push_back({directory->GetOffset(), std::uint64_t(directory->GetOffset()) + directory->GetSize()});
    for (const Entry& entry : directory->GetEntries()) {
        if (!entry.IsInline() && (entry.tag == 273 || entry.tag == 324 || entry.tag == 513)) {
            offsetArrays.push_back({entry.offset, std::uint64_t(entry.offset) + entry.size});
        }
    }
    if (const auto* ifd = dynamic_cast<const Ifd*>(directory)) {
        for (std::uint16_t tag : {kExifIfdTag, kInteropIfdTag, kGpsIfdTag}) {
            CollectTables(ifd->FindSubIfd(tag), tables, offsetArrays);
        }
    }
}

bool Overlap(const Span& a, const Span& b) {
    return a.begin < b.end && b.begin < a.end;
}

} // namespace

// Directories and arrays of data offsets are rewritten when a GPS directory goes in, and GPS values
// are written in place: a directory table lying on the header, on another table or on such an array,
// or a GPS value lying on a table or on another GPS value, would break the block's structure, so such a block is
// unsound.
bool TiffBlock::StructureIsDisjoint() const {
    std::vector<Span> tables{{0, kHeaderSize}};
    std::vector<Span> offsetArrays;
    CollectTables(ifd0_.get(), tables, offsetArrays);
    CollectTables(ifd1_.get(), tables, offsetArrays);
    for (const Span& array : offsetArrays) {
        if (std::any_of(tables.begin(), tables.end(), [&](const Span& table) { return Overlap(array, table); })) {
            return false;
        }
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        for (std::size_t j = i + 1; j < tables.size(); ++j) {
            if (Overlap(tables[i], tables[j])) {
                return false;
            }
        }
    }
    const GpsIfd* gps = ifd0_ != nullptr ? ifd0_->FindGpsIfd() : nullptr;
    if (gps == nullptr) {
        return true;
    }
    // Two GPS values sharing bytes would each be written over the other (a latitude read back as the
    // longitude), so they are refused as well.
    std::vector<Span> values;
    for (const Entry& entry : gps->GetEntries()) {
        if (entry.IsInline()) {
            continue;
        }
        const Span value{entry.offset, std::uint64_t(entry.offset) + entry.size};
        const auto overlapsValue = [&](const Span& other) { return Overlap(value, other); };
        if (std::any_of(tables.begin(), tables.end(), overlapsValue) ||
            std::any_of(values.begin(), values.end(), overlapsValue)) {
            return false;
        }
        values.push_back(value);
    }
    return true;
}

bool TiffBlock::IsSound() const {
    return headerSound_ && (ifd0_ == nullptr || ifd0_->IsSound()) && (ifd1_ == nullptr || ifd1_->IsSound()) &&
           StructureIsDisjoint();
}

bool TiffBlock::AddGpsIfd(std::uint16_t tag) {
    if (tag != kGpsIfdTag || ifd0_ == nullptr || !IsSound()) {
        return false;
    }
    const std::uint32_t oldLength = GetLength();
    const std::uint32_t ifd0End = ifd0Offset_ + ifd0_->GetSize();
    const std::uint32_t ifd1Offset = ifd0_->GetNextOffset();
    const std::uint32_t insertAt = ifd1Offset != 0 ? ifd1Offset : oldLength;
    // The directory starts at a word boundary (a block may end at an odd length): one pad byte.
    const std::uint32_t pad = (insertAt + kEntrySize) % 2;
    const std::uint32_t gpsSize = GpsIfdCreator::kSize + pad;
    if (insertAt < ifd0End || std::uint64_t(oldLength) + gpsSize + kEntrySize > kMaxLength) {
        return false;
    }

    // The new entry widens IFD0 by 12 bytes; the GPS directory goes in before IFD1. So offsets up to
    // the end of IFD0 stay, those up to IFD1 move by 12, and IFD1 with all after it by 270: every
    // offset is moved by the region it points into, whichever directory holds it.
    const OffsetMap map = OffsetMap::Regions(ifd0End, kEntrySize, insertAt, gpsSize + kEntrySize);
    std::vector<std::uint8_t> grown(std::size_t(oldLength) + gpsSize + kEntrySize, 0);
    const std::uint8_t* old = bytes_.data();
    std::memcpy(grown.data(), old, ifd0End - 4);
    std::memcpy(grown.data() + ifd0End + kEntrySize, old + ifd0End, insertAt - ifd0End);
    std::memcpy(grown.data() + insertAt + gpsSize + kEntrySize, old + insertAt, oldLength - insertAt);
    const auto newLength = static_cast<std::uint32_t>(grown.size());

    const std::uint32_t gpsOffset = insertAt + kEntrySize + pad;
    GpsIfdCreator gps(bigEndian_);
    std::memcpy(grown.data() + gpsOffset, gps.GetBuffer(), GpsIfdCreator::kSize);
    gps.Relocate(grown.data(), newLength, gpsOffset, gpsOffset);

    if (ifd1_ != nullptr) {
        ifd1_->Relocate(grown.data(), newLength, map(ifd1Offset), map);
    }
    ifd0_->Relocate(grown.data(), newLength, ifd0Offset_, map);
    ifd0_->InsertEntry(GpsLinkEntry(gpsOffset, bigEndian_));
    // Written once more with the new entry in place (Relocate wrote the old table).
    ifd0_->Relocate(grown.data(), newLength, ifd0Offset_, OffsetMap::Shift(0));

    bytes_ = std::move(grown);
    Parse();
    return true;
}

std::vector<std::uint8_t> MakeGpsOnlyBlock(const Resolution& resolution) {
    // IFD0 with the four tags a JPEG's IFD0 must hold and the link, its two resolutions behind it,
    // then the GPS directory.
    constexpr std::uint32_t entries = 5;
    constexpr std::uint32_t resolutions = kHeaderSize + 2 + kEntrySize * entries + 4;
    constexpr std::uint32_t gpsOffset = resolutions + 16;
    std::vector<std::uint8_t> bytes(gpsOffset + GpsIfdCreator::kSize, 0);
    std::uint8_t* p = bytes.data();
    p[0] = p[1] = 0x49;
    WriteU16(p + 2, 42, false);
    WriteU32(p + 4, kHeaderSize, false);
    WriteU16(p + 8, entries, false);
    const struct {
        std::uint16_t tag, type;
        std::uint32_t value;
    } table[entries] = {
        {282, 5, resolutions},     // XResolution
        {283, 5, resolutions + 8}, // YResolution
        {296, 3, resolution.unit}, // ResolutionUnit
        {531, 3, 1},               // YCbCrPositioning: centred, as JFIF sites its chroma
        {kGpsIfdTag, 4, gpsOffset},
    };
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint8_t* entry = p + 10 + kEntrySize * i;
        WriteU16(entry, table[i].tag, false);
        WriteU16(entry + 2, table[i].type, false);
        WriteU32(entry + 4, 1, false);
        if (table[i].type == 3)
            WriteU16(entry + 8, static_cast<std::uint16_t>(table[i].value), false);
        else
            WriteU32(entry + 8, table[i].value, false);
    }
    WriteU32(p + resolutions, resolution.x.numerator, false);
    WriteU32(p + resolutions + 4, resolution.x.denominator, false);
    WriteU32(p + resolutions + 8, resolution.y.numerator, false);
    WriteU32(p + resolutions + 12, resolution.y.denominator, false);
    GpsIfdCreator gps(false);
    std::memcpy(p + gpsOffset, gps.GetBuffer(), GpsIfdCreator::kSize);
    gps.Relocate(p, static_cast<std::uint32_t>(bytes.size()), gpsOffset, gpsOffset);
    return bytes;
}

} // namespace Exif

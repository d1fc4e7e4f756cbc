/*
 * Parses the directory tables of an EXIF block into entry lists, overwrites values in place, and
 * writes the tables back once the block's bytes have been moved. Constructing an Ifd reads its own
 * table first, then builds the directories its entries link to, over the same borrowed block. The
 * entry list in memory and the table in the block have to agree: the value writers change the
 * block at once, while an inserted entry reaches it only at the next Relocate. GpsIfdCreator runs
 * the same parser and writers over a buffer of its own.
 */
#include "app/map/exif/tiff_directory.h"

#include "app/map/exif/exif_bytes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Exif {

namespace {

constexpr std::uint32_t kEntrySize = 12;
// Bounds the recursion of Ifd's constructor: a chain of Exif links to ever new offsets has no loop
// for the ancestor check to find.
constexpr std::size_t kMaxDirectoryDepth = 8;

// Tags whose values are offsets of data elsewhere in the block (strips, tiles, the thumbnail):
// when the data moves, these values have to move with it.
bool IsOffsetTag(std::uint16_t tag) {
    return tag == 273 || tag == 324 || tag == 513;
}

} // namespace

// An unknown type gives its entry size 0, so the entry counts as inline: its four bytes are
// carried along unchanged and never followed as an offset.
std::uint32_t TypeUnitSize(std::uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

bool IsSubIfdTag(std::uint16_t tag) {
    return tag == kExifIfdTag || tag == kInteropIfdTag || tag == kGpsIfdTag;
}

// With breaks 100 and 200 and shifts 12 and 270, 99 stays, 100 becomes 112, 199 becomes 211 and
// 200 becomes 470. The breaks have to be in ascending order; equal ones leave the middle region
// empty.
std::uint32_t OffsetMap::operator()(std::uint32_t offset) const {
    if (offset < firstBreak_) {
        return offset;
    }
    return offset + (offset < secondBreak_ ? firstShift_ : secondShift_);
}

SubIfd::SubIfd(std::uint8_t* block, std::uint32_t blockLength, std::uint32_t offset, bool bigEndian, bool hasNext)
    : block_(block), blockLength_(blockLength), offset_(offset), bigEndian_(bigEndian), hasNext_(hasNext) {
    const std::uint64_t length = blockLength;
    if (std::uint64_t(offset) + 2 > length) {
        sound_ = false;
        return;
    }
    const std::uint32_t count = ReadU16(block + offset, bigEndian);
    // 64-bit sums keep an offset near the 32-bit limit from wrapping back into the block. Five
    // entries at offset 8 with a next offset end at 8 + 2 + 60 + 4 = 74.
    const std::uint64_t tableEnd = std::uint64_t(offset) + 2 + std::uint64_t(kEntrySize) * count + (hasNext ? 4 : 0);
    if (tableEnd > length) {
        sound_ = false;
        return;
    }
    entries_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t position = offset + 2 + kEntrySize * i;
        Entry entry;
        entry.tag = ReadU16(block + position, bigEndian);
        entry.type = ReadU16(block + position + 2, bigEndian);
        entry.count = ReadU32(block + position + 4, bigEndian);
        const std::uint64_t size = std::uint64_t(entry.count) * TypeUnitSize(entry.type);
        // Clamped, not truncated: 0x20000001 values of 8 bytes would otherwise wrap to a size of
        // 8. The bounds check below uses the full 64-bit size.
        entry.size =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(size, std::numeric_limits<std::uint32_t>::max()));
        ReadEntryValue(entry, block + position + 8, position + 8);
        // Links are left out because the entry's size says nothing about the directory's; the
        // linked directory's own constructor checks its bounds.
        if (!entry.IsInline() && !IsSubIfdTag(entry.tag) && std::uint64_t(entry.offset) + size > length) {
            sound_ = false;
        }
        entries_.push_back(entry);
    }
    if (hasNext) {
        nextOffset_ = ReadU32(block + tableEnd - 4, bigEndian);
    }
}

std::uint32_t SubIfd::GetSize() const {
    return 2 + kEntrySize * static_cast<std::uint32_t>(entries_.size()) + (hasNext_ ? 4 : 0);
}

// With duplicate tags the first entry wins. The pointer is good only until InsertEntry changes the
// list.
const Entry* SubIfd::FindEntry(std::uint16_t tag) const {
    auto found = std::find_if(entries_.begin(), entries_.end(), [tag](const Entry& e) { return e.tag == tag; });
    return found == entries_.end() ? nullptr : &*found;
}

// The entry's tag and size must be set before the call, since IsInline depends on both. The call
// from the constructor reaches this version even if a derived class overrides it.
void SubIfd::ReadEntryValue(Entry& entry, const std::uint8_t* valueField, std::uint32_t fieldPosition) {
    std::memcpy(entry.valueBytes, valueField, 4);
    entry.offset = entry.IsInline() ? fieldPosition : ReadU32(valueField, bigEndian_);
}

// Changes only the list. Inline entries behind the new one keep their old offsets until Relocate
// recomputes them and writes the table.
void SubIfd::InsertEntry(const Entry& entry) {
    auto after = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.tag > entry.tag; });
    entries_.insert(after, entry);
}

// Runs after entry.offset has been mapped, because out-of-line values are read from the already
// moved bytes. Inline values are changed in valueBytes, which WriteTable then stores. Each call
// maps the values again, so a repeated pass needs a shift of 0.
void SubIfd::RelocateOffsetTag(Entry& entry, std::uint8_t* newBlock, std::uint32_t newBlockLength,
                               const OffsetMap& map) {
    if (entry.type != 3 && entry.type != 4) {
        return;
    }
    const std::uint32_t unit = TypeUnitSize(entry.type);
    std::uint8_t* values = entry.IsInline() ? entry.valueBytes : newBlock + entry.offset;
    if (!entry.IsInline() && std::uint64_t(entry.offset) + entry.size > newBlockLength) {
        return;
    }
    for (std::uint32_t k = 0; k < entry.count; ++k) {
        std::uint8_t* value = values + k * unit;
        if (unit == 2) {
            WriteU16(value, static_cast<std::uint16_t>(map(ReadU16(value, bigEndian_))), bigEndian_);
        } else {
            WriteU32(value, map(ReadU32(value, bigEndian_)), bigEndian_);
        }
    }
}

void SubIfd::Relocate(std::uint8_t* newBlock, std::uint32_t newBlockLength, std::uint32_t newOffset,
                      const OffsetMap& map) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (entry.IsInline()) {
            // The value field lies 2 count bytes plus 8 bytes into the entry: for entry 1 of a
            // directory at 8, 8 + 12 + 10 = 30.
            entry.offset = newOffset + kEntrySize * static_cast<std::uint32_t>(i) + 10;
        } else {
            entry.offset = map(entry.offset);
            WriteU32(entry.valueBytes, entry.offset, bigEndian_);
        }
        if (IsOffsetTag(entry.tag)) {
            RelocateOffsetTag(entry, newBlock, newBlockLength, map);
        }
    }
    // 0 marks the end of the chain; a plain shift would turn it into a link.
    if (nextOffset_ != 0) {
        nextOffset_ = map(nextOffset_);
    }
    block_ = newBlock;
    blockLength_ = newBlockLength;
    offset_ = newOffset;
    WriteTable();
}

void SubIfd::WriteTable() const {
    if (std::uint64_t(offset_) + GetSize() > blockLength_) {
        return;
    }
    WriteU16(block_ + offset_, static_cast<std::uint16_t>(entries_.size()), bigEndian_);
    std::uint8_t* p = block_ + offset_ + 2;
    for (const Entry& entry : entries_) {
        WriteU16(p, entry.tag, bigEndian_);
        WriteU16(p + 2, entry.type, bigEndian_);
        WriteU32(p + 4, entry.count, bigEndian_);
        std::memcpy(p + 8, entry.valueBytes, 4);
        p += kEntrySize;
    }
    if (hasNext_) {
        WriteU32(p, nextOffset_, bigEndian_);
    }
}

bool SubIfd::WriteValue(std::uint16_t tag, const std::uint8_t* bytes, std::size_t count) {
    auto found = std::find_if(entries_.begin(), entries_.end(), [tag](const Entry& e) { return e.tag == tag; });
    if (found == entries_.end()) {
        return false;
    }
    // A shorter value leaves the remaining old bytes in place. For an entry of size 0 nothing is
    // written, yet the result can still be true.
    count = std::min<std::size_t>(count, found->size);
    if (std::uint64_t(found->offset) + count > blockLength_) {
        return false;
    }
    std::memcpy(block_ + found->offset, bytes, count);
    // WriteTable stores valueBytes, so without this copy the next Relocate would bring the old
    // value back.
    if (found->IsInline()) {
        std::memcpy(found->valueBytes, block_ + found->offset, 4);
    }
    return true;
}

bool SubIfd::SetBytes(std::uint16_t tag, const std::uint8_t* bytes, std::size_t count) {
    return WriteValue(tag, bytes, count);
}

bool SubIfd::SetText(std::uint16_t tag, std::string_view text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // A terminating zero is added only when missing, so "WGS-84" becomes 7 bytes, the size of tag
    // 18, and empty text becomes a single zero.
    if (bytes.empty() || bytes.back() != 0) {
        bytes.push_back(0);
    }
    return WriteValue(tag, bytes.data(), bytes.size());
}

bool SubIfd::SetRationals(std::uint16_t tag, const Rational* rationals, std::size_t count) {
    std::vector<std::uint8_t> bytes(count * 8);
    for (std::size_t i = 0; i < count; ++i) {
        WriteU32(&bytes[i * 8], rationals[i].numerator, bigEndian_);
        WriteU32(&bytes[i * 8 + 4], rationals[i].denominator, bigEndian_);
    }
    return WriteValue(tag, bytes.data(), bytes.size());
}

Ifd::Ifd(std::uint8_t* block, std::uint32_t blockLength, std::uint32_t offset, bool bigEndian, bool hasNext,
         std::vector<std::uint32_t> ancestors)
    : SubIfd(block, blockLength, offset, bigEndian, hasNext) {
    if (!SubIfd::IsSound()) {
        return;
    }
    ancestors.push_back(offset);
    for (SubIfdLink& link : links_) {
        const Entry* entry = FindEntry(link.tag);
        if (entry == nullptr) {
            continue;
        }
        const std::uint32_t target = entry->offset;
        // An Exif link at offset 8 that holds 8 is refused here, as 8 is already among the
        // ancestors. Links after a refused one stay null.
        if (ancestors.size() > kMaxDirectoryDepth ||
            std::find(ancestors.begin(), ancestors.end(), target) != ancestors.end()) {
            MarkUnsound();
            return;
        }
        switch (link.tag) {
        case kExifIfdTag:
            link.directory = std::make_shared<Ifd>(block, blockLength, target, bigEndian, false, ancestors);
            break;
        case kGpsIfdTag:
            link.directory = std::make_shared<GpsIfd>(block, blockLength, target, bigEndian, false);
            break;
        default:
            link.directory = std::make_shared<SubIfd>(block, blockLength, target, bigEndian, false);
            break;
        }
    }
}

Ifd::~Ifd() = default;

bool Ifd::IsSound() const {
    return SubIfd::IsSound() && std::all_of(std::begin(links_), std::end(links_), [](const SubIfdLink& link) {
               return link.directory == nullptr || link.directory->IsSound();
           });
}

void Ifd::Relocate(std::uint8_t* newBlock, std::uint32_t newBlockLength, std::uint32_t newOffset,
                   const OffsetMap& map) {
    SubIfd::Relocate(newBlock, newBlockLength, newOffset, map);
    for (SubIfdLink& link : links_) {
        if (link.directory != nullptr) {
            // The base call has already mapped this entry's offset, so it is the sub-directory's
            // new place. The entry exists, because a directory is only built for a tag that was
            // found.
            link.directory->Relocate(newBlock, newBlockLength, FindEntry(link.tag)->offset, map);
        }
    }
}

GpsIfd* Ifd::FindGpsIfd() const {
    return static_cast<GpsIfd*>(FindSubIfd(kGpsIfdTag));
}

SubIfd* Ifd::FindSubIfd(std::uint16_t tag) const {
    for (const SubIfdLink& link : links_) {
        if (link.tag == tag) {
            return link.directory.get();
        }
    }
    return nullptr;
}

namespace {

struct GpsEntryLayout {
    std::uint16_t tag, type;
    std::uint32_t count;
};

// The twelve entries of a new GPS directory, in their order.
constexpr GpsEntryLayout kGpsEntries[] = {
    {0, 1, 4}, {1, 2, 2}, {2, 5, 3},  {3, 2, 2},  {4, 5, 3},  {5, 1, 1},
    {6, 5, 1}, {7, 5, 3}, {16, 2, 2}, {17, 5, 1}, {18, 2, 7}, {29, 2, 11},
};

// The values start at 2 + 144 + 4 = 150 and take 24 + 24 + 8 + 24 + 8 + 8 + 12 = 108 bytes with
// padding, which gives kSize, 258. A change to kGpsEntries has to change kSize too.
std::unique_ptr<std::uint8_t[]> BuildGpsDirectory(bool bigEndian) {
    auto buffer = std::make_unique<std::uint8_t[]>(GpsIfdCreator::kSize);
    std::memset(buffer.get(), 0, GpsIfdCreator::kSize);
    constexpr std::uint32_t count = sizeof(kGpsEntries) / sizeof(kGpsEntries[0]);
    WriteU16(buffer.get(), count, bigEndian);
    // As TIFF lays a directory out: the entries, a next-directory offset of 0 (left zero), then the
    // values, each at a word boundary.
    std::uint32_t valueArea = 2 + kEntrySize * count + 4;
    for (std::uint32_t i = 0; i < count; ++i) {
        const GpsEntryLayout& e = kGpsEntries[i];
        std::uint8_t* p = buffer.get() + 2 + kEntrySize * i;
        WriteU16(p, e.tag, bigEndian);
        WriteU16(p + 2, e.type, bigEndian);
        WriteU32(p + 4, e.count, bigEndian);
        const std::uint32_t size = e.count * TypeUnitSize(e.type);
        // The same limit as Entry::IsInline: values of up to 4 bytes stay in the entry's own
        // field.
        if (size >= 5) {
            WriteU32(p + 8, valueArea, bigEndian);
            valueArea += size + size % 2;
        }
    }
    return buffer;
}

} // namespace

GpsIfdCreator::GpsIfdCreator(bool bigEndian) : GpsIfdCreator(BuildGpsDirectory(bigEndian), bigEndian) {}

// The base is constructed before buffer_, so the filled buffer comes in as a parameter for it to
// parse. Moving the pointer keeps the address, and block_ stays valid.
GpsIfdCreator::GpsIfdCreator(std::unique_ptr<std::uint8_t[]> buffer, bool bigEndian)
    : GpsIfd(buffer.get(), kSize, 0, bigEndian, false), buffer_(std::move(buffer)) {
    const std::uint8_t version[4] = {2, 2, 0, 0};
    SetBytes(0, version, 4);
    SetMapDatum();
}

} // namespace Exif

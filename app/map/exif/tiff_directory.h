// The directories of an EXIF block (TIFF 6.0 as EXIF 2.2 uses it): entries, sub-directories, the
// GPS directory with its value writers, and a GPS directory built from scratch.
//
// A photo is outside input: every directory and every value a directory points to is checked to
// lie inside the block when it is parsed (in 64-bit arithmetic), and a directory that links back
// to one of its ancestors is a fault. An unsound directory is never read or written past the block.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Exif {

constexpr std::uint16_t kExifIfdTag = 34665;
constexpr std::uint16_t kInteropIfdTag = 40965;
constexpr std::uint16_t kGpsIfdTag = 34853;

// Size of one value of a TIFF field type; 0 for an unknown type.
std::uint32_t TypeUnitSize(std::uint16_t type);
// The tags whose entry always holds a directory offset, whatever its type and count.
bool IsSubIfdTag(std::uint16_t tag);

struct Rational {
    std::uint32_t numerator = 0;
    std::uint32_t denominator = 1;
};

// One directory entry. offset: where the value lies in the block (the entry's own value field for
// an inline value); valueBytes: the entry's 4-byte value field as found.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t offset = 0;
    std::uint8_t valueBytes[4] = {};
    std::uint32_t size = 0;

    bool IsInline() const { return size < 5 && !IsSubIfdTag(tag); }
};

// Where an offset of the old block lies after the block's bytes moved: offsets below the first
// break stay, offsets from the first break up to the second move by the first shift, offsets from
// the second break on move by the second shift. A plain shift moves every offset.
class OffsetMap {
public:
    static OffsetMap Shift(std::uint32_t shift) { return OffsetMap(0, 0, shift, shift); }
    static OffsetMap Regions(std::uint32_t firstBreak, std::uint32_t firstShift, std::uint32_t secondBreak,
                             std::uint32_t secondShift) {
        return OffsetMap(firstBreak, secondBreak, firstShift, secondShift);
    }
    std::uint32_t operator()(std::uint32_t offset) const;

private:
    OffsetMap(std::uint32_t firstBreak, std::uint32_t secondBreak, std::uint32_t firstShift, std::uint32_t secondShift)
        : firstBreak_(firstBreak), secondBreak_(secondBreak), firstShift_(firstShift), secondShift_(secondShift) {}
    std::uint32_t firstBreak_, secondBreak_, firstShift_, secondShift_;
};

// A directory of entries in a block it does not own.
class SubIfd {
public:
    SubIfd(std::uint8_t* block, std::uint32_t blockLength, std::uint32_t offset, bool bigEndian, bool hasNext);
    virtual ~SubIfd() = default;
    SubIfd(const SubIfd&) = delete;
    SubIfd& operator=(const SubIfd&) = delete;

    // False when the directory, or a value or sub-directory it points to, lies outside the block.
    virtual bool IsSound() const { return sound_; }

    std::uint32_t GetSize() const;
    std::uint32_t GetOffset() const { return offset_; }
    std::uint32_t GetNextOffset() const { return nextOffset_; }
    void SetNextOffset(std::uint32_t next) { nextOffset_ = next; }
    const std::vector<Entry>& GetEntries() const { return entries_; }
    const Entry* FindEntry(std::uint16_t tag) const;

    // Moves the directory to newOffset of newBlock (whose bytes the caller has already moved): every
    // out-of-line value, sub-directory link and data offset of the offset tags goes through the map,
    // then the directory's table is written at its new place.
    virtual void Relocate(std::uint8_t* newBlock, std::uint32_t newBlockLength, std::uint32_t newOffset,
                          const OffsetMap& map);
    void Relocate(std::uint8_t* newBlock, std::uint32_t newBlockLength, std::uint32_t newOffset, std::uint32_t shift) {
        Relocate(newBlock, newBlockLength, newOffset, OffsetMap::Shift(shift));
    }

    // Sets an entry's offset from its value field (at fieldPosition in the block) and keeps the field.
    virtual void ReadEntryValue(Entry& entry, const std::uint8_t* valueField, std::uint32_t fieldPosition);

    // Write a value in place at the entry's offset; at most the entry's value size is written. A
    // directory without the tag gets nothing (false).
    bool SetBytes(std::uint16_t tag, const std::uint8_t* bytes, std::size_t count);
    bool SetText(std::uint16_t tag, std::string_view text);
    bool SetRationals(std::uint16_t tag, const Rational* rationals, std::size_t count);

    // Adds an entry in ascending tag order (before the first entry with a greater tag).
    void InsertEntry(const Entry& entry);

protected:
    bool BigEndian() const { return bigEndian_; }
    std::uint8_t* Block() const { return block_; }
    std::uint32_t BlockLength() const { return blockLength_; }
    void MarkUnsound() { sound_ = false; }

private:
    bool WriteValue(std::uint16_t tag, const std::uint8_t* bytes, std::size_t count);
    void RelocateOffsetTag(Entry& entry, std::uint8_t* newBlock, std::uint32_t newBlockLength, const OffsetMap& map);
    void WriteTable() const;

    std::uint8_t* block_;
    std::uint32_t blockLength_;
    std::uint32_t offset_;
    bool bigEndian_;
    std::vector<Entry> entries_;
    bool hasNext_;
    std::uint32_t nextOffset_ = 0;
    bool sound_ = true;
};

class GpsIfd;

// A directory that can own sub-directories (IFD0, IFD1 and the Exif directory).
class Ifd : public SubIfd {
public:
    // ancestors: offsets of the directories above this one, to refuse a directory linking back.
    Ifd(std::uint8_t* block, std::uint32_t blockLength, std::uint32_t offset, bool bigEndian, bool hasNext,
        std::vector<std::uint32_t> ancestors = {});
    ~Ifd() override;

    bool IsSound() const override;
    void Relocate(std::uint8_t* newBlock, std::uint32_t newBlockLength, std::uint32_t newOffset,
                  const OffsetMap& map) override;
    using SubIfd::Relocate;

    GpsIfd* FindGpsIfd() const;
    // The directory linked by a sub-directory tag (34665, 40965, 34853), or none.
    SubIfd* FindSubIfd(std::uint16_t tag) const;

private:
    struct SubIfdLink {
        std::uint16_t tag;
        std::shared_ptr<SubIfd> directory;
    };
    SubIfdLink links_[3] = {{kExifIfdTag, nullptr}, {kInteropIfdTag, nullptr}, {kGpsIfdTag, nullptr}};
};

// The GPS directory with the writers of its tags.
class GpsIfd : public SubIfd {
public:
    using SubIfd::SubIfd;

    bool SetLatitudeRef(std::string_view ref) { return SetText(1, ref); }
    bool SetLatitude(const Rational (&dms)[3]) { return SetRationals(2, dms, 3); }
    bool SetLongitudeRef(std::string_view ref) { return SetText(3, ref); }
    bool SetLongitude(const Rational (&dms)[3]) { return SetRationals(4, dms, 3); }
    bool SetAltitudeRef(std::uint8_t ref) { return SetBytes(5, &ref, 1); }
    bool SetAltitude(const Rational& altitude) { return SetRationals(6, &altitude, 1); }
    bool SetTimeStamp(const Rational (&hms)[3]) { return SetRationals(7, hms, 3); }
    bool SetImgDirectionRef(std::string_view ref) { return SetText(16, ref); }
    bool SetImgDirection(const Rational& direction) { return SetRationals(17, &direction, 1); }
    bool SetMapDatum() { return SetText(18, "WGS-84"); }
    bool SetDateStamp(std::string_view date) { return SetText(29, date); }
};

// The twelve-entry GPS directory built in a buffer of its own (offsets counted from the buffer's
// start until it is placed into a block and relocated there): the entries, a zero next-directory
// offset, and the values behind it at even offsets. Placed at an even offset, it stays so.
class GpsIfdCreator : public GpsIfd {
public:
    static constexpr std::uint32_t kSize = 258;

    explicit GpsIfdCreator(bool bigEndian);

    const std::uint8_t* GetBuffer() const { return buffer_.get(); }
    std::uint32_t GetBufferSize() const { return kSize; }

private:
    GpsIfdCreator(std::unique_ptr<std::uint8_t[]> buffer, bool bigEndian);
    std::unique_ptr<std::uint8_t[]> buffer_;
};

} // namespace Exif

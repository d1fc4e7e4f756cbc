// One EXIF block: the TIFF header, IFD0 and IFD1 over an owned copy of the bytes, the insertion
// of a GPS directory into a block that has none, and a new block holding only a GPS directory.
#pragma once

#include "app/map/exif/tiff_directory.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Exif {

class TiffBlock {
public:
    // The TIFF data an APP1 segment can carry (65,535 less the length word and the signature).
    static constexpr std::uint32_t kMaxLength = 65527;

    TiffBlock(const std::uint8_t* bytes, std::uint32_t length);
    ~TiffBlock();
    TiffBlock(const TiffBlock&) = delete;
    TiffBlock& operator=(const TiffBlock&) = delete;

    // False when the header, a directory or a value lies outside the block, a directory links back
    // to an ancestor, a directory lies on another, or a GPS value lies on a directory: such a block is
    // neither changed nor written.
    bool IsSound() const;

    // Inserts a new GPS directory (tag 34853 only) just before IFD1, or at the end without one.
    // False, with the block unchanged, for another tag, a block without IFD0, an unsound block, an
    // IFD1 that does not follow IFD0, or a result longer than kMaxLength.
    bool AddGpsIfd(std::uint16_t tag);

    std::uint32_t GetLength() const { return static_cast<std::uint32_t>(bytes_.size()); }
    const std::uint8_t* GetBytes() const { return bytes_.data(); }
    Ifd* GetIfd0() const { return ifd0_.get(); }
    Ifd* GetIfd1() const { return ifd1_.get(); }
    bool IsBigEndian() const { return bigEndian_; }

private:
    void Parse();
    bool StructureIsDisjoint() const;

    bool bigEndian_ = false;
    std::uint16_t magic_ = 0;
    std::uint32_t ifd0Offset_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<Ifd> ifd0_;
    std::unique_ptr<Ifd> ifd1_;
    bool headerSound_ = true;
};

// The resolution IFD0 states, as the photo's JFIF header gives it; 72 dots an inch without one.
struct Resolution {
    Rational x{72, 1};
    Rational y{72, 1};
    std::uint16_t unit = 2; // 1 none (an aspect ratio), 2 inches, 3 centimetres
};

// The 348 bytes of a little-endian block for a photo without one: IFD0 with the resolution, the
// chroma siting and the link to a new GPS directory.
std::vector<std::uint8_t> MakeGpsOnlyBlock(const Resolution& resolution = {});

} // namespace Exif

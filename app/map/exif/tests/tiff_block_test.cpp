// The EXIF block: the GPS directory built from scratch, its insertion into photos' blocks in both
// byte orders, the relocation of every offset by the region it points into, in-place value writes
// and the refusal of unsound blocks.
#include "app/map/exif/exif_bytes.h"
#include "app/map/exif/tiff_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Exif::ReadU16;
using Exif::ReadU32;

// A TIFF block written by hand: directories of (tag, type, count, value or offset) at fixed places.
struct TestEntry {
    std::uint16_t tag, type;
    // Holds the value itself when it fits in four bytes, otherwise the offset of the data. PutIfd
    // does not check which one is meant, so a test can also write offsets that are wrong on
    // purpose.
    std::uint32_t count, value;
};

// Builds blocks byte by byte without using the parser under test. Nothing is checked for overlap
// or range, which lets the tests make unsound blocks; each write itself must stay inside the
// length given to the constructor.
class TestBlock {
public:
    TestBlock(bool bigEndian, std::uint32_t length) : bigEndian_(bigEndian), bytes_(length, 0) {
        // Writes the 8-byte TIFF header: "II" or "MM" for the byte order, the number 42, and the
        // offset of IFD0. IFD0 is therefore expected at 8 unless a test overwrites the word at 4.
        bytes_[0] = bytes_[1] = bigEndian ? 0x4D : 0x49;
        Put16(2, 42);
        Put32(4, 8);
    }
    void Put16(std::uint32_t at, std::uint16_t v) { Exif::WriteU16(&bytes_[at], v, bigEndian_); }
    void Put32(std::uint32_t at, std::uint32_t v) { Exif::WriteU32(&bytes_[at], v, bigEndian_); }
    void PutText(std::uint32_t at, const std::string& text) { std::memcpy(&bytes_[at], text.data(), text.size()); }
    // A directory; next < 0 writes no next-directory field.
    void PutIfd(std::uint32_t at, const std::vector<TestEntry>& entries, long next) {
        Put16(at, static_cast<std::uint16_t>(entries.size()));
        // A directory is a 2-byte count, 12 bytes for each entry and a 4-byte link to the next
        // directory. IFD0 with two entries at 8 thus ends at 8 + 2 + 24 + 4 = 38.
        std::uint32_t p = at + 2;
        for (const TestEntry& e : entries) {
            Put16(p, e.tag);
            Put16(p + 2, e.type);
            Put32(p + 4, e.count);
            // A single 16-bit value stands in the first two bytes of the 4-byte field. In a
            // big-endian block, 1 must be stored as 00 01 00 00; written as 32 bits it would be 00
            // 00 00 01 and read back as 0.
            if (e.type == 3 && e.count == 1) {
                Put16(p + 8, static_cast<std::uint16_t>(e.value));
            } else {
                Put32(p + 8, e.value);
            }
            p += 12;
        }
        if (next >= 0) {
            Put32(p, static_cast<std::uint32_t>(next));
        }
    }
    Exif::TiffBlock Parse() const { return Exif::TiffBlock(bytes_.data(), static_cast<std::uint32_t>(bytes_.size())); }

    bool bigEndian_;
    std::vector<std::uint8_t> bytes_;
};

// Takes the size from the caller instead of stopping at a zero byte, so terminators and padding
// can be compared too.
std::string TextAt(const Exif::TiffBlock& block, std::uint32_t at, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(block.GetBytes()) + at, size);
}

TEST(ExifBlock, a_gps_only_block_has_the_fixed_layout) {
    const std::vector<std::uint8_t> bytes = Exif::MakeGpsOnlyBlock({{300, 1}, {150, 1}, 3});
    // IFD0 with five entries ends at 74, its two rationals at 90. The GPS directory takes 2 + 144
    // + 4 bytes up to 240, and its values end at 347, rounded up to 348.
    ASSERT_EQ(bytes.size(), 348u);
    // IFD0: XResolution and YResolution out of line at 74 and 82, ResolutionUnit, YCbCrPositioning,
    // the link to the GPS directory at 90, no next directory.
    const std::vector<std::uint8_t> head = {
        0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x00, 0x1A, 0x01, 0x05, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x4A, 0x00, 0x00, 0x00, 0x1B, 0x01, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x52, 0x00,
        0x00, 0x00, 0x28, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x13, 0x02,
        0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x25, 0x88, 0x04, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x01, 0x00,
        0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00};
    // The 92 bytes reach just past the GPS directory's entry count, the 12 at 90.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 92), head);

    Exif::TiffBlock block(bytes.data(), 348);
    ASSERT_TRUE(block.IsSound());
    Exif::GpsIfd* gps = block.GetIfd0()->FindGpsIfd();
    ASSERT_NE(gps, nullptr);
    // Behind the twelve entries a zero next-directory offset, then the values at even offsets.
    EXPECT_EQ(ReadU32(bytes.data() + 90 + 2 + 12 * 12, false), 0u);
    // Each place follows from the size before it: three rationals take 24 bytes, one takes 8, and
    // the 7 bytes of "WGS-84" are padded to 8. Tags whose value fits in the entry are not listed.
    const std::pair<std::uint16_t, std::uint32_t> valuePlaces[] = {{2, 240},  {4, 264},  {6, 288}, {7, 296},
                                                                   {17, 320}, {18, 328}, {29, 336}};
    for (auto [tag, offset] : valuePlaces) {
        ASSERT_NE(gps->FindEntry(tag), nullptr) << tag;
        EXPECT_EQ(gps->FindEntry(tag)->offset, offset) << tag;
    }
    EXPECT_EQ(TextAt(block, 328, 7), std::string("WGS-84\0", 7));
    EXPECT_EQ(bytes[90 + 2 + 8], 2) << "GPSVersionID 2.2.0.0 inline in the first entry";
    EXPECT_EQ(bytes[90 + 2 + 9], 2);
}

// The parameter is true for a big-endian block, so each insertion is tested in both byte orders.
class ExifInsertion : public testing::TestWithParam<bool> {};

// IFD0 at 8 (Make out of line at 200, Orientation inline, the Exif directory at 100 with a date at
// 150), nothing else; the GPS directory lands at L + 12 and IFD0 keeps no next directory.
TEST_P(ExifInsertion, without_ifd1_the_directory_goes_at_the_end_and_values_behind_ifd0_move_by_12) {
    const bool bigEndian = GetParam();
    TestBlock t(bigEndian, 300);
    t.PutIfd(8, {{271, 2, 10, 200}, {274, 3, 1, 1}, {Exif::kExifIfdTag, 4, 1, 100}}, 0);
    t.PutIfd(100, {{36867, 2, 20, 150}}, 0);
    t.PutText(200, "Cameramak");
    t.PutText(150, "2016:05:03 09:07:05");
    Exif::TiffBlock block = t.Parse();
    ASSERT_TRUE(block.IsSound());

    ASSERT_TRUE(block.AddGpsIfd(Exif::kGpsIfdTag));
    ASSERT_TRUE(block.IsSound());
    // The growth of 270 is 12 bytes for the new entry in IFD0 and 258 for the GPS directory with
    // its values, the same 258 that lie between 90 and 348 in a GPS-only block.
    EXPECT_EQ(block.GetLength(), 300u + 270u);
    const Exif::Ifd* ifd0 = block.GetIfd0();
    EXPECT_EQ(ifd0->GetEntries().size(), 4u);
    EXPECT_EQ(ifd0->GetNextOffset(), 0u);
    // The old end of 300 moves to 312 because of the 12 bytes inserted into IFD0, and the
    // directory starts there.
    EXPECT_EQ(ifd0->FindEntry(Exif::kGpsIfdTag)->offset, 312u);
    EXPECT_EQ(ifd0->FindEntry(271)->offset, 212u);
    EXPECT_EQ(TextAt(block, 212, 9), "Cameramak");
    // Both the link to the Exif directory and the date that this directory points to have to move:
    // 100 becomes 112 and 150 becomes 162.
    EXPECT_EQ(ifd0->FindEntry(Exif::kExifIfdTag)->offset, 112u);
    EXPECT_EQ(TextAt(block, 162, 19), "2016:05:03 09:07:05");
    EXPECT_EQ(ReadU16(block.GetBytes() + 312, bigEndian), 12) << "GPS entry count in the block's byte order";
    // Latitude is the third entry, so its offset field is 2 + 2 * 12 + 8 bytes into the directory.
    // Its rationals start right behind the table, 2 + 144 + 4 = 150 bytes in.
    EXPECT_EQ(ReadU32(block.GetBytes() + 312 + 2 + 2 * 12 + 8, bigEndian), 312u + 150u) << "GPSLatitude's offset";
    // Orientation has a lower tag than the GPS link, so it stands ahead of the inserted entry and
    // does not move.
    EXPECT_EQ(ReadU16(block.GetBytes() + 8 + 2 + 12 + 8, bigEndian), 1) << "Orientation kept inline";
}

// IFD1 at 240 with a thumbnail at 280 (tag 513) and a Model value of IFD0 stored after IFD1: IFD1,
// the thumbnail and that value move by 270, and every offset that points there follows them.
TEST_P(ExifInsertion, with_ifd1_everything_from_ifd1_on_moves_by_270_and_offsets_follow_their_data) {
    const bool bigEndian = GetParam();
    TestBlock t(bigEndian, 300);
    // Make at 200 lies before IFD1 and Model at 270 behind it, so two offsets of the same
    // directory must be moved by different amounts.
    t.PutIfd(8, {{271, 2, 10, 200}, {272, 2, 6, 270}}, 240);
    t.PutIfd(240, {{513, 4, 1, 280}, {514, 4, 1, 10}}, -1);
    t.PutText(200, "Cameramak");
    t.PutText(270, "Model");
    t.PutText(280, "THUMBNAIL!");
    Exif::TiffBlock block = t.Parse();
    ASSERT_TRUE(block.IsSound());

    ASSERT_TRUE(block.AddGpsIfd(Exif::kGpsIfdTag));
    const Exif::Ifd* ifd0 = block.GetIfd0();
    // IFD1 moves by the full 270 because the GPS directory is put in front of it, not at the end
    // of the block.
    EXPECT_EQ(ifd0->GetNextOffset(), 240u + 270u);
    ASSERT_NE(block.GetIfd1(), nullptr);
    EXPECT_EQ(block.GetIfd1()->GetOffset(), 510u);
    // The directory takes the old place of IFD1, 240, moved by the 12 bytes of the new entry.
    EXPECT_EQ(ifd0->FindEntry(Exif::kGpsIfdTag)->offset, 252u);
    EXPECT_EQ(TextAt(block, 212, 9), "Cameramak");
    EXPECT_EQ(ifd0->FindEntry(272)->offset, 540u);
    EXPECT_EQ(TextAt(block, 540, 5), "Model");
    // Tag 513 is a single 32-bit number kept inside the entry, yet it is itself an offset. It has
    // to be relocated by its tag, 280 to 550, while the number in tag 514 looks the same and must
    // stay 10.
    const std::uint32_t thumbnail = ReadU32(block.GetIfd1()->FindEntry(513)->valueBytes, bigEndian);
    EXPECT_EQ(thumbnail, 550u);
    EXPECT_EQ(TextAt(block, thumbnail, 10), "THUMBNAIL!");
    EXPECT_EQ(ReadU32(block.GetIfd1()->FindEntry(514)->valueBytes, bigEndian), 10u) << "a length is no offset";
}

// A block of odd length: one pad byte, and the directory and its values at even offsets.
TEST_P(ExifInsertion, a_block_of_odd_length_gets_its_directory_at_a_word_boundary) {
    const bool bigEndian = GetParam();
    TestBlock t(bigEndian, 301);
    t.PutIfd(8, {{271, 2, 10, 200}}, 0);
    Exif::TiffBlock block = t.Parse();
    ASSERT_TRUE(block.AddGpsIfd(Exif::kGpsIfdTag));
    ASSERT_TRUE(block.IsSound());
    // 301 + 12 is 313, an odd place, so one pad byte brings the directory to 314.
    EXPECT_EQ(block.GetLength(), 301u + 12 + 1 + Exif::GpsIfdCreator::kSize);
    const Exif::GpsIfd* gps = block.GetIfd0()->FindGpsIfd();
    ASSERT_NE(gps, nullptr);
    EXPECT_EQ(gps->GetOffset(), 314u);
    for (const Exif::Entry& entry : gps->GetEntries())
        if (!entry.IsInline()) {
            EXPECT_EQ(entry.offset % 2, 0u) << entry.tag;
            // The first byte free for values is behind the count, the twelve entries and the
            // next-directory link: 314 + 2 + 144 + 4 = 464. A lower offset would lie on the table.
            EXPECT_GE(entry.offset, 314u + 2 + 12 * 12 + 4) << entry.tag;
        }
}

TEST_P(ExifInsertion, the_new_entry_keeps_the_tags_ascending) {
    TestBlock t(GetParam(), 200);
    // The GPS tag, 34853, belongs between these two, so the second entry has to be pushed back by
    // 12 bytes.
    t.PutIfd(8, {{271, 2, 10, 100}, {40091, 1, 4, 0}}, 0);
    Exif::TiffBlock block = t.Parse();
    ASSERT_TRUE(block.AddGpsIfd(Exif::kGpsIfdTag));
    const auto& entries = block.GetIfd0()->GetEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].tag, Exif::kGpsIfdTag);
    EXPECT_EQ(entries[2].tag, 40091);
    // For an inline value, offset names the place of the value field inside the entry. The third
    // entry starts at 34, so its field is at 42.
    EXPECT_EQ(entries[2].offset, 8u + 2 + 2 * 12 + 8) << "the inline value moved with its entry";
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, ExifInsertion, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "big_endian" : "little_endian"; });

TEST(ExifBlock, an_insertion_past_the_segment_limit_is_refused_and_changes_nothing) {
    // With only 200 bytes left under the limit, the 270 needed cannot fit.
    TestBlock t(false, Exif::TiffBlock::kMaxLength - 200);
    t.PutIfd(8, {{271, 2, 10, 100}}, 0);
    Exif::TiffBlock block = t.Parse();
    const std::vector<std::uint8_t> before(block.GetBytes(), block.GetBytes() + block.GetLength());
    EXPECT_FALSE(block.AddGpsIfd(Exif::kGpsIfdTag));
    EXPECT_EQ(std::vector<std::uint8_t>(block.GetBytes(), block.GetBytes() + block.GetLength()), before);

    // The limit is odd and the grown block even: a block of odd length takes a pad byte as well.
    for (const auto& [length, grown] : {std::pair{Exif::TiffBlock::kMaxLength - 271, Exif::TiffBlock::kMaxLength - 1},
                                        std::pair{Exif::TiffBlock::kMaxLength - 270, 0u}}) {
        // The first length is even, grows by 270 and ends one below the limit. The second is odd,
        // needs a pad byte as well, and would end one above it; its grown size of 0 stands for a
        // refusal.
        TestBlock fits(false, length);
        fits.PutIfd(8, {{271, 2, 10, 100}}, 0);
        Exif::TiffBlock fitting = fits.Parse();
        EXPECT_EQ(fitting.AddGpsIfd(Exif::kGpsIfdTag), grown != 0) << length;
        EXPECT_EQ(fitting.GetLength(), grown != 0 ? grown : length) << length;
    }
}

TEST(ExifBlock, value_writes_stay_in_place_and_are_cut_to_the_entry) {
    const std::vector<std::uint8_t> bytes = Exif::MakeGpsOnlyBlock();
    Exif::TiffBlock block(bytes.data(), 348);
    Exif::GpsIfd* gps = block.GetIfd0()->FindGpsIfd();
    // The reference is stored inline, so this is the place of its 4-byte value field, not of data
    // outside the table.
    const std::uint32_t ref = gps->FindEntry(1)->offset;
    EXPECT_TRUE(gps->SetLatitudeRef("N"));
    EXPECT_EQ(TextAt(block, ref, 2), std::string("N\0", 2));
    // Text that is too long is still accepted and reported as written. Of "NORTH" two bytes are
    // stored, and the other two bytes of the field stay zero.
    EXPECT_TRUE(gps->SetLatitudeRef("NORTH"));
    EXPECT_EQ(TextAt(block, ref, 4), std::string("NO\0\0", 4)) << "cut at the entry's two bytes";
    EXPECT_TRUE(gps->SetDateStamp(std::string("2016:05:03\0", 11)));
    EXPECT_EQ(TextAt(block, 336, 11), std::string("2016:05:03\0", 11)) << "no second zero byte";

    TestBlock t(false, 100);
    // This GPS directory has only the latitude reference, so setting the direction finds no entry
    // to write to. It must answer false and leave every byte alone.
    t.PutIfd(8, {{Exif::kGpsIfdTag, 4, 1, 40}}, 0);
    t.PutIfd(40, {{1, 2, 2, 0}}, -1);
    Exif::TiffBlock withoutDirection = t.Parse();
    Exif::GpsIfd* partial = withoutDirection.GetIfd0()->FindGpsIfd();
    ASSERT_NE(partial, nullptr);
    const std::vector<std::uint8_t> before(withoutDirection.GetBytes(), withoutDirection.GetBytes() + 100);
    EXPECT_FALSE(partial->SetImgDirection({1000, 1000})) << "a missing tag is not added";
    EXPECT_EQ(std::vector<std::uint8_t>(withoutDirection.GetBytes(), withoutDirection.GetBytes() + 100), before);
}

TEST(ExifBlock, unsound_blocks_are_refused_whole) {
    struct Case {
        const char* what;
        void (*build)(TestBlock&);
    };
    // Every case starts from a zeroed block of 100 bytes whose header points to IFD0 at 8, and
    // breaks one rule.
    const Case cases[] = {
        {"IFD0 past the end", [](TestBlock& t) { t.Put32(4, 5000); }},
        {"entry table past the end",
         [](TestBlock& t) {
             t.PutIfd(8, {}, 0);
             // The count is raised after the empty directory was written. 500 entries would need
             // 6000 bytes in a block of 100.
             t.Put16(8, 500);
         }},
        {"value past the end",
         [](TestBlock& t) {
             // Ten bytes from 95 would end at 105, past the block's 100.
             t.PutIfd(8, {{271, 2, 10, 95}}, 0);
         }},
        {"count of 2^31",
         [](TestBlock& t) {
             // 2^31 rationals of 8 bytes are 2^34 bytes. In 32-bit arithmetic that product wraps
             // to 0, and the value would seem to fit.
             t.PutIfd(8, {{271, 5, 0x80000000u, 40}}, 0);
         }},
        {"Exif directory past the end",
         [](TestBlock& t) {
             // The offset itself is inside the block, but the 2-byte entry count at 99 would end
             // at 101.
             t.PutIfd(8, {{Exif::kExifIfdTag, 4, 1, 99}}, 0);
         }},
        {"self-linked Exif directory",
         [](TestBlock& t) {
             t.PutIfd(8, {{Exif::kExifIfdTag, 4, 1, 40}}, 0);
             // Following this link without noting the directories already visited would never end.
             t.PutIfd(40, {{Exif::kExifIfdTag, 4, 1, 40}}, -1);
         }},
        {"Exif directory linking to IFD0",
         [](TestBlock& t) {
             t.PutIfd(8, {{Exif::kExifIfdTag, 4, 1, 40}}, 0);
             // The same endless walk over two steps: IFD0 leads to the Exif directory, which leads
             // back to IFD0 at 8.
             t.PutIfd(40, {{Exif::kExifIfdTag, 4, 1, 8}}, -1);
         }},
        {"IFD1 on IFD0",
         [](TestBlock& t) {
             t.PutIfd(8, {{271, 2, 2, 0}}, 8);
         }},
        {"Exif directory on IFD0's table",
         [](TestBlock& t) {
             // IFD0 with one entry covers 8 to 25, so a directory at 23 would begin inside its
             // next-directory link.
             t.PutIfd(8, {{Exif::kExifIfdTag, 4, 1, 23}}, 0);
         }},
        {"IFD1 on IFD0's offset array",
         [](TestBlock& t) {
             // Nine 32-bit offsets from 40 fill the bytes up to 75, and IFD1 at 44 stands in the
             // middle of them. Relocating the array would overwrite the directory.
             t.PutIfd(8, {{513, 4, 9, 40}}, 44);
             t.PutIfd(44, {{259, 3, 1, 6}}, -1);
         }},
        {"GPS value on IFD0's table",
         [](TestBlock& t) {
             t.PutIfd(8, {{Exif::kGpsIfdTag, 4, 1, 40}}, 0);
             // Three rationals from 10 cover 10 to 33, where the entry of IFD0 stands, so writing
             // a latitude would destroy the link to the GPS directory.
             t.PutIfd(40, {{2, 5, 3, 10}}, -1);
         }},
        {"latitude and longitude sharing their rationals",
         [](TestBlock& t) {
             t.PutIfd(8, {{Exif::kGpsIfdTag, 4, 1, 26}}, 0);
             // Latitude covers 56 to 79 and longitude 64 to 87. Writing one would change 16 bytes
             // of the other.
             t.PutIfd(26, {{2, 5, 3, 56}, {4, 5, 3, 64}}, -1);
         }},
    };
    for (const Case& c : cases) {
        TestBlock t(false, 100);
        c.build(t);
        Exif::TiffBlock block = t.Parse();
        EXPECT_FALSE(block.IsSound()) << c.what;
        // The insertion must refuse an unsound block by itself, even when the caller has not asked
        // IsSound first.
        EXPECT_FALSE(block.AddGpsIfd(Exif::kGpsIfdTag)) << c.what;
    }
    TestBlock tooShort(false, 8);
    // The block is built with 8 bytes because the constructor writes the whole header, and is then
    // cut to less than a header.
    tooShort.bytes_.resize(6);
    EXPECT_FALSE(tooShort.Parse().IsSound());

    TestBlock noDirectories(false, 40);
    // An offset of 0 in the header means that there is no first directory. GetIfd0 then answers
    // null, and callers have to check for it.
    noDirectories.Put32(4, 0);
    Exif::TiffBlock empty = noDirectories.Parse();
    EXPECT_EQ(empty.GetIfd0(), nullptr);
    EXPECT_FALSE(empty.AddGpsIfd(Exif::kGpsIfdTag)) << "a block without IFD0 stays as it is";
    EXPECT_FALSE(TestBlock(false, 100).Parse().AddGpsIfd(271)) << "only the GPS tag is inserted";
}

} // namespace

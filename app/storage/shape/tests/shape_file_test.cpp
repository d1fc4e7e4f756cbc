/*
 * Checks the shapefile pair, main file and index, at the level of bytes and records, and the
 * parsing and writing of poly line records. The file tests build a layer through `CShapeFile` or
 * byte by byte, close it so that the bytes are complete, then compare raw offsets or reopen it.
 * Damage is made by patching those bytes between a close and the next open. The poly line tests
 * need no files: they hand byte vectors to `Parse` or take them from `Write`. Lengths and offsets
 * stored in the files count 16-bit words, hence the many factors of 2.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

#include "app/storage/shape/poly_line.h"
#include "app/storage/shape/record_file.h"
#include "app/storage/shape/shape_file.h"
#include "app/storage/shape/tests/shape_test_files.h"

namespace {

class ShapeFileTest : public ShapeFilesTest {
protected:
    const std::wstring path_ = L"\\My Documents\\road.shp";
    const std::wstring index_ = L"\\My Documents\\road.shx";

    // A point shapefile of `count` records whose x is the record index.
    void MakePoints(int count) {
        // Both files are closed again on return, so a test can patch their bytes or open them in
        // the mode it needs.
        CShapeFile file(path_);
        const double box[6] = {0, 0, 0, 0, 0, 0};
        ASSERT_EQ(file.Create(1, box), 1);
        for (int i = 0; i < count; ++i) {
            // 20 bytes of content: the type word, then x at 4 and y at 12. With its 8-byte header
            // a record takes 28 bytes, so record i starts at byte 100 + 28 * i.
            std::string record(20, '\0');
            PutLE(record, 0, 1);
            PutDouble(record, 4, i);
            PutDouble(record, 12, 100 + i);
            ASSERT_EQ(file.AppendRecord(reinterpret_cast<const uint8_t*>(record.data()), 20), 1);
        }
        ASSERT_EQ(file.Close(), 1);
    }
};

TEST_F(ShapeFileTest, a_new_shapefile_is_two_headers) {
    CShapeFile file(path_);
    // The box is given as x min, x max, y min, y max, but the header stores both minima before the
    // maxima. That is why 3 is expected at byte 44 and 2 at byte 52.
    const double box[6] = {1, 2, 3, 4, 0, 0};
    ASSERT_EQ(file.Create(3, box), 1);
    EXPECT_EQ(file.GetRecordCount(), 0);
    ASSERT_EQ(file.Close(), 1);
    for (const std::wstring& path : {path_, index_}) {
        const std::string b = Bytes(path);
        ASSERT_EQ(b.size(), 100u);
        EXPECT_EQ(BE(b, 0), 9994u);
        // An empty file is 50 words, its 100-byte header alone.
        EXPECT_EQ(BE(b, 24), 50u);
        EXPECT_EQ(LE(b, 28), 1000u);
        EXPECT_EQ(LE(b, 32), 3u);
        EXPECT_EQ(Double(b, 36), 1); // Xmin
        EXPECT_EQ(Double(b, 44), 3); // Ymin
        EXPECT_EQ(Double(b, 52), 2); // Xmax
    }
}

// A .shp name changes its extension. An .adf name keeps it and gets an x as its third letter, the
// case of the other letters staying as it was; a name of two letters has no third, so there the
// extension changes instead.
TEST_F(ShapeFileTest, index_names) {
    const struct {
        const wchar_t* main;
        const wchar_t* index;
    } cases[] = {{L"road.shp", L"road.shx"}, {L"arc.adf", L"arx.adf"}, {L"\\d\\ARC.ADF", L"\\d\\ARx.ADF"},
                 {L"ab.adf", L"ab.adx"}};
    for (const auto& c : cases)
        EXPECT_EQ(CRecordFile::IndexPathFor(c.main), c.index) << c.main;
}

TEST_F(ShapeFileTest, deletion_is_packed_at_close_and_renumbers) {
    MakePoints(5);
    CShapeFile file(path_);
    ASSERT_EQ(file.Open(false, false), 1);
    EXPECT_EQ(file.DeleteRecord(2), 1);
    EXPECT_EQ(file.DeleteRecord(2), 1); // a second mark is no failure
    // Marking alone changes no count and no numbering. The record goes when `Close` packs the
    // files, so indices held until then stay good.
    EXPECT_EQ(file.GetRecordCount(), 5);
    ASSERT_EQ(file.Close(), 1);
    EXPECT_EQ(Temporaries(), 0);
    const std::string shp = Bytes(path_);
    const std::string shx = Bytes(index_);
    EXPECT_EQ(BE(shp, 24) * 2, shp.size());
    EXPECT_EQ(BE(shx, 24) * 2, shx.size());
    ASSERT_EQ(shx.size(), 100u + 4 * 8);
    const double xs[] = {0, 1, 3, 4};
    for (uint32_t i = 0; i < 4; ++i) {
        // The index entry gives the record's offset in words: the first is 50, byte 100, and the
        // next 64, byte 128. The record found there must carry its new number, counted from 1, and
        // 10 words of content.
        const uint32_t at = BE(shx, 100 + 8 * i) * 2;
        EXPECT_EQ(BE(shp, at), i + 1);
        EXPECT_EQ(BE(shp, at + 4), 10u);
        // 8 bytes of record header and 4 of type stand before x. The values 0, 1, 3, 4 show that
        // record 2 is the one that left.
        EXPECT_EQ(Double(shp, at + 12), xs[i]);
    }
}

// Three records are spoilt, each in its own way, and the fourth is left whole to show that damage
// in one entry does not spread to its neighbours. Both open modes must give the same answers.
TEST_F(ShapeFileTest, records_marked_in_files_and_damaged_entries_read_as_nothing) {
    MakePoints(4);
    std::string shx = Bytes(index_);
    std::string shp = Bytes(path_);
    PutBE(shx, 100 + 8 * 0 + 4, CRecordFile::kDeletedMarker);       // marked by the device
    // With 4 points the main file has 212 bytes, so the entry says 106 words: the first byte
    // behind the end.
    PutBE(shx, 100 + 8 * 1, static_cast<uint32_t>(shp.size() / 2)); // past the end of the main file
    PutBE(shp, BE(shx, 100 + 8 * 2) * 2, 7);                        // record number of another record
    Put(index_, shx);
    Put(path_, shp);
    for (bool readOnly : {true, false}) {
        CShapeFile file(path_);
        ASSERT_EQ(file.Open(readOnly, false), 1);
        // An index outside the layer counts as deleted, so a caller need not check the range
        // first.
        EXPECT_EQ(file.Records().IsDeleted(-1), 1);
        EXPECT_EQ(file.Records().IsDeleted(4), 1);
        EXPECT_EQ(file.Records().IsDeleted(0), 1);
        for (int i : {0, 1, 2}) {
            // Preset to -1 so that the 0 below proves `ReadRecord` sets the size on failure too.
            int size = -1;
            EXPECT_EQ(file.ReadRecord(i, size), nullptr) << i;
            EXPECT_EQ(size, 0);
        }
        int size = 0;
        const uint8_t* record = file.ReadRecord(3, size);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(size, 20);
    }
}

TEST_F(ShapeFileTest, overwrites_keep_the_length_of_their_record) {
    MakePoints(3);
    CShapeFile file(path_);
    ASSERT_EQ(file.Open(false, false), 1);
    std::string record(20, '\0');
    PutLE(record, 0, 1);
    PutDouble(record, 4, 42);
    EXPECT_EQ(file.WriteRecord(1, reinterpret_cast<const uint8_t*>(record.data()), 20), 1);
    std::string longer(28, '\0');
    // 28 bytes in the place of 20 would run over the header of record 1, so the write is refused
    // and the file stays as it was.
    EXPECT_EQ(file.WriteRecord(0, reinterpret_cast<const uint8_t*>(longer.data()), 28), 0);
    ASSERT_EQ(file.Close(), 1);
    ASSERT_EQ(file.Open(true, false), 1);
    int size = 0;
    const uint8_t* got = file.ReadRecord(1, size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Double(std::string(reinterpret_cast<const char*>(got), size), 4), 42);
    EXPECT_EQ(file.GetRecordCount(), 3);
}

TEST_F(ShapeFileTest, z_bounds_read_only_for_z_types) {
    for (int type : {13, 3}) {
        CShapeFile file(path_);
        // The lower bound of -1e40 comes back as 0 for both types, while the 7 comes back only for
        // type 13. Type 3 has no Z, so its bounds read as 0 whatever was passed to `Create`.
        const double box[6] = {0, 1, 0, 1, -1e40, 7};
        ASSERT_EQ(file.Create(type, box), 1);
        ASSERT_EQ(file.Close(), 1);
        ASSERT_EQ(file.Open(true, false), 1);
        double got[6];
        file.GetBoundingBox(got);
        EXPECT_EQ(got[4], 0) << type;
        EXPECT_EQ(got[5], type == 13 ? 7 : 0) << type;
    }
}

// A point file in the little-endian variant: a leading 1024 word, the header at 256.
std::string LittleEndianFile(uint32_t leading, bool littleCode) {
    std::string b(256 + 100 + 28, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(leading >> (8 * i));
    // The nine header words from byte 256 on: code, five zeros, length in words, version and shape
    // type 1. The length leaves out the leading 256 bytes: (384 - 256) / 2 = 64. With `littleCode`
    // false only the code is written big-endian.
    const uint32_t words[] = {9994, 0, 0, 0, 0, 0, uint32_t(b.size() - 256) / 2, 1000, 1};
    for (int k = 0; k < 9; ++k)
        for (int i = 0; i < 4; ++i)
            b[256 + 4 * k + i] = littleCode || k > 0 ? char(words[k] >> (8 * i)) : char(words[k] >> (24 - 8 * i));
    return b;
}

TEST_F(ShapeFileTest, little_endian_variant_opens_read_only) {
    std::string main = LittleEndianFile(1024, true);
    // One record: number 1, 10 words, a point at (5, 6).
    PutLE(main, 356, 1);
    PutLE(main, 360, 10);
    PutLE(main, 364, 1);
    PutDouble(main, 368, 5);
    PutDouble(main, 376, 6);
    main.resize(356 + 28);
    std::string index = LittleEndianFile(1024, true);
    index.resize(356 + 8);
    PutLE(index, 256 + 24, (356 + 8 - 256) / 2);
    // Offsets count from the header and not from the start of the file: 256 + 50 * 2 = 356, where
    // the record was put.
    PutLE(index, 356, 50);
    PutLE(index, 360, 10);
    Put(path_, main);
    Put(index_, index);
    CShapeFile file(path_);
    ASSERT_EQ(file.Open(true, false), 1);
    EXPECT_EQ(file.Records().GetHeaderPos(), 256);
    ASSERT_EQ(file.GetRecordCount(), 1);
    int size = 0;
    const uint8_t* record = file.ReadRecord(0, size);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Double(std::string(reinterpret_cast<const char*>(record), size), 4), 5);
    file.Close();
    // The same files that were just read are refused once writing is asked for.
    EXPECT_EQ(file.Open(false, false), 0);

    // Without the leading 1024 the header at 256 is not looked for, whichever byte order its code
    // has.
    for (bool littleCode : {true, false}) {
        Put(path_, LittleEndianFile(0, littleCode));
        CShapeFile other(path_);
        EXPECT_EQ(other.Open(true, false), 0) << littleCode;
    }
}

TEST_F(ShapeFileTest, fixed_length_records_are_read_and_never_written) {
    // File code 9991, records of 4 words without headers or index.
    std::string b(100 + 3 * 8, '\0');
    PutBE(b, 0, 9991);
    // 4 words make 8 bytes, one double a record. The count follows from the file size alone: (124
    // - 100) / 8 = 3.
    PutBE(b, 8, 4);
    PutBE(b, 24, static_cast<uint32_t>(b.size() / 2));
    for (int i = 0; i < 3; ++i)
        PutDouble(b, 100 + 8 * i, 10.0 * i);
    Put(path_, b);
    CRecordFile file(path_);
    EXPECT_EQ(file.Open(false, true, false), 1);
    ASSERT_EQ(file.GetRecordCount(), 3);
    uint8_t got[8];
    ASSERT_EQ(file.ReadRecord(2, got, 8), 1);
    EXPECT_EQ(Double(std::string(reinterpret_cast<const char*>(got), 8), 0), 20);
    int length = 0;
    const uint8_t* mapped = file.GetRecordPointer(1, length);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(length, 8);
    EXPECT_EQ(Double(std::string(reinterpret_cast<const char*>(mapped), 8), 0), 10);
    file.Close();
    // Only the first argument differs from the call that succeeded. The refusal must also leave
    // the bytes untouched.
    EXPECT_EQ(file.Open(true, true, false), 0);
    EXPECT_EQ(Bytes(path_), b);
}

TEST(PolyLine, content_lengths) {
    CPolyLine line;
    line.Reserve(1, 3);
    line.partCount = 1;
    line.pointCount = 3;
    // 44 bytes of type, box and counts, 4 for one part start and 3 * 16 for the points make 96.
    // The Z record adds a 16-byte range and 3 * 8 for the heights: 136.
    EXPECT_EQ(line.GetContentLength(), 96);
    CPolyLineZ z;
    z.Reserve(1, 3);
    z.partCount = 1;
    z.pointCount = 3;
    EXPECT_EQ(z.GetContentLength(), 136);
}

// A type-3 record of one part over n points; `size` bytes are handed to the parser.
std::vector<uint8_t> LineRecord(int type, int32_t parts, int32_t points, std::vector<int32_t> starts, int extra = 0) {
    // The clamp lets a record claim 0x7fffffff or -2 points without the helper allocating for
    // them. The claim itself is written unclamped.
    const size_t held = static_cast<size_t>(std::clamp(points, 0, 16)); // the points the bytes really hold
    std::vector<uint8_t> b(44 + 4 * starts.size() + 16 * held + static_cast<size_t>(extra), 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    put(0, static_cast<uint32_t>(type));
    put(36, static_cast<uint32_t>(parts));
    put(40, static_cast<uint32_t>(points));
    for (size_t k = 0; k < starts.size(); ++k)
        put(44 + 4 * k, static_cast<uint32_t>(starts[k]));
    return b;
}

// Each case breaks one rule. 43 bytes are one short of the fixed part, and 44 + 4 + 47 one short
// of three points. The type 13 record gets 100 extra bytes, so that it is refused for its type and
// not for its length.
TEST(PolyLine, parse_refuses_records_that_do_not_hold_what_they_claim) {
    const struct {
        const char* name;
        std::vector<uint8_t> record;
        int64_t size; // -1: the whole record
    } cases[] = {
        {"43 bytes", LineRecord(3, 1, 3, {0}), 43},
        {"points past the end", LineRecord(3, 1, 3, {0}), 44 + 4 + 47},
        {"negative parts", LineRecord(3, -1, 3, {}), -1},
        {"negative points", LineRecord(3, 1, -2, {0}), -1},
        {"huge counts", LineRecord(3, 0x7fffffff, 0x7fffffff, {}), -1},
        {"part start at the point count", LineRecord(3, 2, 3, {0, 3}), -1},
        {"part starts not ascending", LineRecord(3, 2, 3, {1, 1}), -1},
        {"negative part start", LineRecord(3, 1, 3, {-1}), -1},
        {"type of another family", LineRecord(13, 1, 3, {0}, 100), -1},
    };
    for (const auto& c : cases) {
        CPolyLine line;
        const int64_t size = c.size < 0 ? static_cast<int64_t>(c.record.size()) : c.size;
        EXPECT_EQ(line.Parse(c.record.data(), size), 0) << c.name;
        // A refused record must leave an empty line, with no counts from the bad header that a
        // caller could loop over.
        EXPECT_EQ(line.pointCount, 0) << c.name;
        EXPECT_EQ(line.partCount, 0) << c.name;
        EXPECT_TRUE(line.xy.empty()) << c.name;
    }
    CPolyLine line;
    // Type 5 shares the layout of type 3 and is accepted by the same class. Starts 0 and 2 over 3
    // points are ascending and below the point count.
    const std::vector<uint8_t> good = LineRecord(5, 2, 3, {0, 2});
    EXPECT_EQ(line.Parse(good.data(), static_cast<int64_t>(good.size())), 1);
    EXPECT_EQ(line.partCount, 2);
}

// 96 bytes end right behind the points. The measure range and the three measures, 16 + 24 bytes,
// are optional in the format, so the record is valid and the measures become zeros.
TEST(PolyLine, measured_record_without_measures_parses_with_zeros) {
    std::vector<uint8_t> record = LineRecord(23, 1, 3, {0});
    ASSERT_EQ(record.size(), 96u);
    CPolyLineM line;
    ASSERT_EQ(line.Parse(record.data(), 96), 1);
    ASSERT_EQ(line.pointCount, 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(line.m[static_cast<size_t>(k)], 0);
    // The plain record reads measured records too, ignoring their measures.
    CPolyLine plain;
    EXPECT_EQ(plain.Parse(record.data(), 96), 1);
}

TEST(PolyLine, write_recomputes_the_box) {
    CPolyLineZ line;
    line.Reserve(1, 2);
    line.partCount = 1;
    line.pointCount = 2;
    // The points are (3, 4) and (-1, 9), and no box is set. `Write` has to find x from -1 to 3, y
    // from 4 to 9 and z from -2 to 5.
    line.xy = {3, 4, -1, 9};
    line.z = {5, -2};
    std::vector<uint8_t> out(static_cast<size_t>(line.GetContentLength()));
    int64_t size = 0;
    ASSERT_EQ(line.Write(out.data(), size), 1);
    EXPECT_EQ(size, 60 + 4 + 48);
    CPolyLineZ back;
    ASSERT_EQ(back.Parse(out.data(), size), 1);
    EXPECT_EQ(back.box[0], -1);
    EXPECT_EQ(back.box[1], 4);
    EXPECT_EQ(back.box[2], 3);
    EXPECT_EQ(back.box[3], 9);
    EXPECT_EQ(back.zMin, -2);
    EXPECT_EQ(back.zMax, 5);
    EXPECT_EQ(back.z[1], -2);
}

} // namespace

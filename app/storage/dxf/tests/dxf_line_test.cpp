/*
 * Checks how DxfLine stores vertices and carries them through its two byte forms. Serialize yields
 * a count word followed by three doubles per vertex, and Deserialize takes that record back.
 * SaveRecoveryLog writes the same record to a file behind a length word, and LoadRecoveryLog
 * restores it. Damaged input is loaded into a line that already holds one vertex, so a partial
 * load would show in its count.
 */
#include "app/storage/dxf/dxf_line.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"
#include "platform/files/tests/temp_root.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class DxfLineTest : public files::testing::TempRoot {};

std::unique_ptr<DxfLine> MakeLine(int count) {
    auto line = std::make_unique<DxfLine>();
    // Vertex 1, for example, is (1.5, -1.25, 10), which the recovery test looks for.
    for (int i = 0; i < count; ++i)
        line->AddPoint({i + 0.5, -i - 0.25, i * 10.0});
    return line;
}

} // namespace

TEST(DxfLine, new_line_is_empty_and_grows_by_doubling) {
    DxfLine line;
    EXPECT_EQ(line.GetPointCount(), 0);
    EXPECT_EQ(line.GetPartCount(), 1);
    // These values are markers: an empty line must leave the array as it was.
    double extent[4] = {1, 2, 3, 4};
    line.GetExtent(extent);
    EXPECT_EQ(extent[0], 1);
    EXPECT_EQ(extent[3], 4);
    EXPECT_EQ(line.Capacity(), 4);
    // AddPoint returns the new vertex's index; the fifth one no longer fits in 4, so the capacity
    // becomes 8.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line.AddPoint({double(i), 2.0 * i, -1}), i);
    EXPECT_EQ(line.Capacity(), 8);
    line.AddPoint({-3, 100, 0});
    line.GetExtent(extent);
    // The order is min x, min y, max x, max y; z takes no part.
    EXPECT_EQ(extent[0], -3);
    EXPECT_EQ(extent[1], 0);
    EXPECT_EQ(extent[2], 4);
    EXPECT_EQ(extent[3], 100);
}

TEST(DxfLine, record_is_count_then_little_endian_doubles) {
    DxfLine line;
    line.AddPoint({1, 2, 3});
    line.AddPoint({-1, 0.5, 7});
    int size = 0;
    std::unique_ptr<uint8_t[]> record(line.Serialize(size));
    // 4 bytes of count plus 2 vertices of 3 * 8 bytes.
    ASSERT_EQ(size, 52);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record.get()), 4), std::string("\x02\x00\x00\x00", 4));
    // 1.0 as a little-endian double, x of the first vertex.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record.get()) + 4, 8),
              std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8));
    DxfLine copy;
    // This vertex must be replaced, not added to, so the count below is 2 and not 3.
    copy.AddPoint({9, 9, 9});
    ASSERT_EQ(copy.Deserialize(record.get(), size), 1);
    ASSERT_EQ(copy.GetPointCount(), 2);
    MapPoint p;
    copy.GetPoint(1, p);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 0.5);
    EXPECT_EQ(p.z, 7);
}

TEST(DxfLine, damaged_records_are_refused_and_leave_the_line) {
    int size = 0;
    std::unique_ptr<uint8_t[]> record(MakeLine(3)->Serialize(size));
    struct Case {
        const char* label;
        int size;
        uint32_t count;
    };
    // The intact record is 4 + 3 * 24 = 76 bytes. A count of 4 would need 100, and with 0xFFFFFFFF
    // the same sum wraps to -20 in 32-bit signed arithmetic, so a plain size comparison could let
    // it through.
    const Case cases[] = {
        {"shorter than the count word", 3, 3},
        {"one byte short of the vertices", size - 1, 3},
        {"count far beyond the size", size, 0xFFFFFFFFu},
        {"count one above", size, 4},
    };
    for (const Case& c : cases) {
        std::string bytes(reinterpret_cast<char*>(record.get()), static_cast<size_t>(size));
        // Overwrites the count word, low byte first.
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(c.count >> (8 * i));
        auto line = MakeLine(1);
        EXPECT_EQ(line->Deserialize(reinterpret_cast<const uint8_t*>(bytes.data()), c.size), 0) << c.label;
        EXPECT_EQ(line->GetPointCount(), 1) << c.label;
    }
}

TEST_F(DxfLineTest, recovery_file_holds_the_length_word_and_the_record) {
    ASSERT_TRUE(files::CreateFolders(L"\\My Documents"));
    auto line = MakeLine(2);
    // The caller's name has no .log; it is added on saving and again on loading.
    ASSERT_EQ(line->SaveRecoveryLog(L"\\My Documents\\site_Trees.ext"), 1);
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(L"\\My Documents\\site_Trees.ext.log", bytes));
    ASSERT_EQ(bytes.size(), 56u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x34\x00\x00\x00", 4)); // 52
    DxfLine back;
    ASSERT_EQ(back.LoadRecoveryLog(L"\\My Documents\\site_Trees.ext"), 1);
    ASSERT_EQ(back.GetPointCount(), 2);
    MapPoint p;
    back.GetPoint(1, p);
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.z, 10);

    // A length word of 0, or beyond the file, recovers nothing.
    for (const std::string& damaged : {std::string("\0\0\0\0", 4) + bytes.substr(4),
                                       std::string("\x40\x00\x00\x00", 4) + bytes.substr(4)}) {
        // 0x40 claims 64 bytes where only 52 follow the length word.
        ASSERT_TRUE(files::WriteBinaryFile(L"\\My Documents\\bad.log", damaged));
        auto kept = MakeLine(1);
        EXPECT_EQ(kept->LoadRecoveryLog(L"\\My Documents\\bad"), 0);
        EXPECT_EQ(kept->GetPointCount(), 1);
    }
}

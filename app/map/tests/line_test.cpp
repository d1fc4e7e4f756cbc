/*
 * Checks how a line is saved to and recovered from the log file beside its layer, and how
 * attribute texts and dates are limited. The log is a 4-byte length followed by a record of that
 * length, and the record of a MemoryLine is a point count and 24 bytes for each point. The tests
 * write a log through one line and load it into another, or write damaged bytes by hand and expect
 * the load to return 0. The attribute tests need no files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/map/attribute_value.h"
#include "app/map/tests/map_fixture.h"
#include "app/map/tests/memory_line.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

class RecoveryLogTest : public MapFolderTest {
protected:
    const std::wstring layer_ = L"\\My Documents\\roads.shp";
};

// A line whose class keeps no record format.
class UnserialisedLine : public MemoryLine {
public:
    uint8_t* Serialize(int& size) override {
        size = 0;
        return nullptr;
    }
};

// Builds the four bytes lowest first, as the log stores them: 28 gives 1C 00 00 00. Going through
// unsigned keeps the shifts well defined for negative lengths.
std::string LengthWord(int32_t length) {
    const uint32_t word = static_cast<uint32_t>(length);
    return {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
            static_cast<char>(word >> 24)};
}

TEST_F(RecoveryLogTest, round_trip_keeps_every_vertex_and_replaces_the_old_file) {
    MemoryLine line;
    for (int i = 0; i < 3; ++i)
        line.AddPoint({100.5 + i, 200.25 * i, -i * 1.5});
    ASSERT_EQ(line.SaveRecoveryLog(layer_), 1);
    line.AddPoint({7, 8, 9});
    // The second save has one more point, so the checks below tell a replaced file from an old or
    // appended one.
    ASSERT_EQ(line.SaveRecoveryLog(layer_), 1);

    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(layer_ + L".log", bytes));
    // Four points make a record of 4 + 4 * 24 = 100 bytes, and the length word brings the file to
    // 104.
    EXPECT_EQ(bytes.substr(0, 4), LengthWord(4 + 4 * 24));
    EXPECT_EQ(bytes.size(), 4u + 4 + 4 * 24);
    // Nothing but the recovery file is left beside the layer.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(Host("My Documents")), std::filesystem::directory_iterator()),
        1);

    MemoryLine recovered;
    ASSERT_EQ(recovered.LoadRecoveryLog(layer_), 1);
    const auto points = recovered.Points();
    ASSERT_EQ(points.size(), 4u);
    // Point 2 was made from i = 2: 100.5 + 2 and 200.25 * 2.
    EXPECT_EQ(points[2].x, 102.5);
    EXPECT_EQ(points[2].y, 400.5);
    EXPECT_EQ(points[3].z, 9);
}

TEST_F(RecoveryLogTest, a_line_that_cannot_serialise_writes_no_file) {
    UnserialisedLine line;
    line.AddPoint({1, 2, 3});
    EXPECT_EQ(line.SaveRecoveryLog(layer_), 0);
    EXPECT_FALSE(files::FileExists(layer_ + L".log"));
}

TEST_F(RecoveryLogTest, damaged_files_recover_nothing) {
    // Also used as the count word here: a count of 1 and 24 zero bytes make a valid record of 28
    // bytes.
    const std::string record = LengthWord(1) + std::string(24, '\0'); // one point at 0, 0, 0
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"cut length word", LengthWord(28).substr(0, 3)},
        {"zero length", LengthWord(0) + record},
        {"negative length", LengthWord(-28) + record},
        {"shorter than its length", LengthWord(28) + record.substr(0, 27)},
        {"length far above the file", LengthWord(0x7fffffff) + record},
        {"record the class refuses", LengthWord(5) + std::string(5, '\1')},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so the missing-file check after the loop has to
        // delete it first.
        ASSERT_TRUE(files::WriteBinaryFile(layer_ + L".log", c.bytes));
        MemoryLine line;
        EXPECT_EQ(line.LoadRecoveryLog(layer_), 0) << c.label;
    }
    ASSERT_TRUE(files::DeleteFile(layer_ + L".log"));
    MemoryLine line;
    EXPECT_EQ(line.LoadRecoveryLog(layer_), 0) << "missing";
    // The same record with its true length loads, which shows that the cases above fail through
    // their damage and not through the record itself.
    ASSERT_TRUE(files::WriteBinaryFile(layer_ + L".log", LengthWord(28) + record));
    EXPECT_EQ(line.LoadRecoveryLog(layer_), 1) << "whole";
}

TEST(AttributeValue, text_is_cut_at_250_characters_and_terminated) {
    AttributeValue value;
    // Filling the whole buffer removes its terminators, so a text that reads back correctly was
    // terminated by SetAttributeText.
    std::fill(std::begin(value.text), std::end(value.text), L'x');
    SetAttributeText(value, std::wstring(300, L'a'));
    EXPECT_EQ(std::wstring(value.text), std::wstring(250, L'a'));
    SetAttributeText(value, L"Oak");
    EXPECT_EQ(std::wstring(value.text), L"Oak");
    EXPECT_EQ(value.text[kAttributeTextLength], L'\0');
}

TEST(AttributeValue, dates_outside_the_calendar_count_as_none) {
    struct Case {
        int date[3];
        bool valid;
    };
    // Dates are day, month, year: {1, 13, 2016} fails on the month, and 1 January 1900 is accepted
    // while the same day in 1899 is not.
    const Case cases[] = {{{0, 0, 0}, false},    {{1, 13, 2016}, false}, {{1, 1, 1899}, false}, {{32, 1, 2016}, false},
                          {{1, 0, 2016}, false}, {{1, 1, 1900}, true},   {{31, 12, 2016}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsValidAttributeDate(c.date), c.valid) << c.date[0] << "." << c.date[1] << "." << c.date[2];
}

} // namespace

/*
 * Saves one value of each kind to a recovery file, reads them back, and then parses files that are
 * cut short or do not match the field types. Fill sets the slots in the order of types_, and that
 * same list goes to both the writer and the reader. A failed parse returns false but keeps the
 * slots it read before the fault and leaves the one at fault alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/map/recovery_values.h"
#include "app/map/tests/map_fixture.h"
#include "platform/files/file_modes.h"
#include "platform/files/file_ops.h"

namespace {

class RecoveryValuesTest : public MapFolderTest {
protected:
    const std::wstring name_ = L"\\My Documents\\roads.shp";
    // Entry i names the member that Fill sets in slot i: 0 text, 1 number, 2 logical, 3 date, 4
    // date and time, 5 time.
    const int types_[7] = {0, 1, 2, 3, 4, 5, 0};

    void Fill(AttributeValues& values) {
        // The last character lies outside the 16-bit range, so it tests more than plain two-byte
        // letters.
        SetAttributeText(values[0], L"Oak \u00e9 \U0001D11E");
        values[1].number = 4.5;
        values[2].logical = 1;
        const int date[3] = {18, 12, 2026}, dateTime[6] = {18, 12, 2026, 3, 4, 5}, time[3] = {5, 4, 3};
        std::copy(date, date + 3, values[3].date);
        std::copy(dateTime, dateTime + 6, values[4].dateTime);
        std::copy(time, time + 3, values[5].time);
        // Longer than a slot's text may be: the 300 letters come back as 250.
        SetAttributeText(values[6], std::wstring(300, L'x'));
    }
};

TEST_F(RecoveryValuesTest, every_kind_of_value_comes_back_as_written) {
    AttributeValues written{};
    Fill(written);
    ASSERT_TRUE(SaveRecoveryValues(name_, types_, 7, written));
    AttributeValues read{};
    ASSERT_TRUE(LoadRecoveryValues(name_, types_, 7, read));
    EXPECT_EQ(std::wstring(read[0].text), written[0].text);
    EXPECT_EQ(read[1].number, 4.5);
    EXPECT_EQ(read[2].logical, 1);
    EXPECT_EQ(std::memcmp(read[3].date, written[3].date, sizeof read[3].date), 0);
    EXPECT_EQ(std::memcmp(read[4].dateTime, written[4].dateTime, sizeof read[4].dateTime), 0);
    EXPECT_EQ(std::memcmp(read[5].time, written[5].time, sizeof read[5].time), 0);
    EXPECT_EQ(std::wstring(read[6].text), std::wstring(250, L'x'));
    DeleteRecoveryValues(name_);
    EXPECT_FALSE(files::FileExists(name_ + L".val"));
}

TEST_F(RecoveryValuesTest, a_file_that_does_not_fit_the_fields_keeps_the_slots_it_cannot_read) {
    AttributeValues written{};
    Fill(written);
    ASSERT_TRUE(SaveRecoveryValues(name_, types_, 7, written));
    std::string bytes;
    ASSERT_TRUE(files::ReadBinaryFile(name_ + L".val", bytes));
    // Differs from types_ in slot 1, where the file holds a number and the reader now expects
    // text.
    const int otherTypes[7] = {0, 0, 2, 3, 4, 5, 0};
    struct Case {
        const char* label;
        std::string bytes;
        const int* types;
        int count;
        int kept; // slots read before the fault
    };
    // With a field fewer, six slots are read well and the parse fails on the bytes left over from
    // the seventh. The empty file fails before slot 0.
    const Case cases[] = {
        // The text's record takes 19 bytes (7 code units); then the number's type and half of it.
        {"cut inside the number", bytes.substr(0, 24), types_, 7, 1},
        {"a field changed its type", bytes, otherTypes, 7, 1},
        {"a field fewer", bytes, types_, 6, 6},
        {"empty", std::string(), types_, 7, 0},
    };
    for (const Case& c : cases) {
        AttributeValues read{};
        // Marks slot 1, so that a fault there shows whether the old value was left in place.
        SetAttributeText(read[1], L"kept");
        EXPECT_FALSE(ParseRecoveryValues(c.bytes, c.types, c.count, read)) << c.label;
        EXPECT_EQ(std::wstring(read[0].text), c.kept >= 1 ? written[0].text : L"") << c.label;
        // With six slots read, slot 1 has been overwritten by the file's number and the mark is no
        // longer expected.
        if (c.kept < 2) {
            EXPECT_EQ(std::wstring(read[1].text), L"kept") << c.label;
        }
    }
}

} // namespace

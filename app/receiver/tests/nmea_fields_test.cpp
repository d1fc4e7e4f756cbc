#include "app/receiver/nmea_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberCase {
    const char* text;
    double (*read)(NmeaCursor&);
    double expected;
    std::size_t consumed;
    const char* label;
};

TEST(NmeaCursor, readers_take_their_digit_limits_and_stop_where_they_end) {
    const NumberCase cases[] = {
        {"1234,", [](NmeaCursor& c) { return double(c.ReadUnsigned(2)); }, 12, 2, "unsigned cut at n digits"},
        {",", [](NmeaCursor& c) { return double(c.ReadUnsigned(3)); }, 0, 0, "unsigned empty field"},
        {"12", [](NmeaCursor& c) { return double(c.ReadUnsigned(0)); }, 0, 0, "unsigned n < 1 reads nothing"},
        {"-42,", [](NmeaCursor& c) { return double(c.ReadSigned()); }, -42, 3, "signed minus"},
        {"+7*", [](NmeaCursor& c) { return double(c.ReadSigned()); }, 7, 2, "signed plus"},
        {"12.3456,", [](NmeaCursor& c) { return c.ReadFixed(2, 3); }, 12.345, 6, "fixed cuts fraction"},
        {"7,", [](NmeaCursor& c) { return c.ReadFixed(2, 3); }, 7, 1, "fixed without fraction"},
        {"-.25,", [](NmeaCursor& c) { return c.ReadSignedFixed(5, 3); }, -0.25, 4, "signed fixed"},
        {".123456789", [](NmeaCursor& c) { return c.ReadDecimal(); }, 0.123456789, 10, "decimal all digits"},
        {"123519.25,", [](NmeaCursor& c) { return c.ReadTimeOfDay(); }, 12 * 3600 + 35 * 60 + 19.25, 9, "time"},
        {"4807.038,N,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 48 + 7.038 / 60, 10, "latitude N"},
        {"4807.038,S,", [](NmeaCursor& c) { return c.ReadLatitude(); }, -(48 + 7.038 / 60), 10, "latitude S"},
        {"4807.03812345,N", [](NmeaCursor& c) { return c.ReadLatitudeFull(); }, 48 + 7.03812345 / 60, 15,
         "latitude full keeps every digit"},
        {"01131.000,W,", [](NmeaCursor& c) { return c.ReadLongitude(); }, -(11 + 31.0 / 60), 11, "longitude W"},
        {"2503.7124321,N,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 25 + 3.712432 / 60, 14,
         "latitude drops a seventh decimal and keeps its hemisphere"},
        {"01131.5,E", [](NmeaCursor& c) { return c.ReadLongitudeFull(); }, 11 + 31.5 / 60, 9, "longitude full"},
        {"4807.038,,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 48 + 7.038 / 60, 9,
         "empty hemisphere is north, not consumed"},
        {" +12.5e1,", [](NmeaCursor& c) { return c.ReadDouble(); }, 125, 8, "text to double"},
        {",", [](NmeaCursor& c) { return c.ReadDouble(); }, 0, 0, "text to double on empty field"},
    };
    for (const NumberCase& k : cases) {
        NmeaCursor c{std::string_view(k.text)};
        EXPECT_NEAR(k.read(c), k.expected, 1e-12) << k.label;
        EXPECT_EQ(c.Pos(), k.consumed) << k.label;
    }
}

TEST(NmeaCursor, never_reads_past_the_text) {
    const std::string backing = "12345678";
    NmeaCursor c(std::string_view(backing).substr(0, 3));
    EXPECT_EQ(c.ReadUnsigned(8), 123);
    EXPECT_EQ(c.Peek(), '\0');
    c.Skip(5);
    EXPECT_TRUE(c.AtEnd());
    char field[4];
    NmeaCursor f(std::string_view("ABCDEFG,x"));
    EXPECT_EQ(f.ReadField(field, sizeof field), 3u);
    EXPECT_STREQ(field, "ABC");
    EXPECT_EQ(f.Peek(), ',');
}

TEST(CheckNmeaChecksum, accepts_matching_and_absent_checksums_only) {
    const struct {
        const char* sentence;
        bool ok;
        const char* label;
    } cases[] = {
        {"$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n", true, "matching"},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A*32\r\n", false, "wrong value"},
        {"$PZEBR,ACK\r\n", true, "no checksum"},
        {"$PZEBR,ACK*3a\r\n", false, "lower-case hexadecimal fails"},
        {"*\r\n", true, "too short to carry one"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CheckNmeaChecksum(k.sentence), k.ok) << k.label;
    // The lower-case case above is a real checksum written in the wrong case.
    EXPECT_EQ(NmeaChecksumOf("PZEBR,ACK"), 0x3Au);
}

} // namespace

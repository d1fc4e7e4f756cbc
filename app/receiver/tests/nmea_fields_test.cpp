/*
 * Checks the field readers of NmeaCursor and the checksum test that decides whether a sentence is
 * accepted. A reader is judged by its value, by the position it leaves the cursor at and by
 * whether the cursor reports failure. The position matters as much as the value, because the next
 * reader starts there.
 */
#include "app/receiver/nmea_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// read is a plain function pointer, so the lambdas in the table cannot capture anything. consumed
// is the cursor position expected after the read, counted from the start of text.
struct NumberCase {
    const char* text;
    double (*read)(NmeaCursor&);
    double expected;
    std::size_t consumed;
    const char* label;
};

TEST(NmeaCursor, readers_take_the_whole_field_and_stop_where_it_ends) {
    // A number too large for its reader is still consumed whole: eleven nines give 999999999 and
    // leave the cursor on the comma. Latitude and longitude take the hemisphere too: "4807.038,N,"
    // is 48 + 7.038 / 60, about 48.1173 degrees, and uses eight characters, the comma and the N,
    // so 10.
    const NumberCase cases[] = {
        {"1234,", [](NmeaCursor& c) { return double(c.ReadDigits(2)); }, 12, 2, "fixed-width part cut at n digits"},
        {"12", [](NmeaCursor& c) { return double(c.ReadDigits(0)); }, 0, 0, "n < 1 reads nothing"},
        {"000115,", [](NmeaCursor& c) { return double(c.ReadUnsigned()); }, 115, 6, "unsigned with leading zeros"},
        {"99999999999,", [](NmeaCursor& c) { return double(c.ReadUnsigned()); }, 999999999, 11, "unsigned saturates"},
        {",", [](NmeaCursor& c) { return double(c.ReadUnsigned()); }, 0, 0, "unsigned empty field"},
        {"-42,", [](NmeaCursor& c) { return double(c.ReadSigned()); }, -42, 3, "signed minus"},
        {"+7*", [](NmeaCursor& c) { return double(c.ReadSigned()); }, 7, 2, "signed plus"},
        {"12.3456,", [](NmeaCursor& c) { return c.ReadFixed(); }, 12.3456, 7, "fixed keeps every decimal"},
        {"000115.4,M", [](NmeaCursor& c) { return c.ReadFixed(); }, 115.4, 8, "fixed with leading zeros"},
        {"7,", [](NmeaCursor& c) { return c.ReadFixed(); }, 7, 1, "fixed without fraction"},
        {"1.5e3,", [](NmeaCursor& c) { return c.ReadFixed(); }, 1.5, 3, "fixed takes no exponent"},
        {"-.25,", [](NmeaCursor& c) { return c.ReadSignedFixed(); }, -0.25, 4, "signed fixed"},
        {"-123456.789,", [](NmeaCursor& c) { return c.ReadSignedFixed(); }, -123456.789, 11, "signed fixed, long"},
        {".123456789", [](NmeaCursor& c) { return c.ReadDecimal(); }, 0.123456789, 10, "decimal all digits"},
        {"123519.25,", [](NmeaCursor& c) { return c.ReadTimeOfDay(); }, 12 * 3600 + 35 * 60 + 19.25, 9, "time"},
        {"4807.038,N,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 48 + 7.038 / 60, 10, "latitude N"},
        {"4807.038,S,", [](NmeaCursor& c) { return c.ReadLatitude(); }, -(48 + 7.038 / 60), 10, "latitude S"},
        {"4807.03812345,N", [](NmeaCursor& c) { return c.ReadLatitude(); }, 48 + 7.03812345 / 60, 15,
         "latitude keeps every decimal"},
        {"01131.000,W,", [](NmeaCursor& c) { return c.ReadLongitude(); }, -(11 + 31.0 / 60), 11, "longitude W"},
        {"01131.5,E", [](NmeaCursor& c) { return c.ReadLongitude(); }, 11 + 31.5 / 60, 9, "longitude E"},
        {"4807.038,,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 48 + 7.038 / 60, 9,
         "empty hemisphere is north, not consumed"},
        {",N,", [](NmeaCursor& c) { return c.ReadLatitude(); }, 0, 2, "empty latitude reads 0"},
        {"9000.000,S", [](NmeaCursor& c) { return c.ReadLatitude(); }, -90, 10, "the south pole"},
        {"18000.0,W", [](NmeaCursor& c) { return c.ReadLongitude(); }, -180, 9, "the date line"},
        {" +12.5e1,", [](NmeaCursor& c) { return c.ReadDouble(); }, 125, 8, "text to double"},
        {",", [](NmeaCursor& c) { return c.ReadDouble(); }, 0, 0, "text to double on empty field"},
    };
    for (const NumberCase& k : cases) {
        NmeaCursor c{std::string_view(k.text)};
        // The tolerance grows with the value: about 1e-9 near zero and about 1.2e-4 for
        // -123456.789.
        EXPECT_NEAR(k.read(c), k.expected, 1e-9 * (1 + std::abs(k.expected))) << k.label;
        EXPECT_EQ(c.Pos(), k.consumed) << k.label;
        EXPECT_FALSE(c.Failed()) << k.label;
    }
}

// A latitude needs exactly four digits before the point and a longitude five, so "36000.0000" and
// "807.0" fail by their shape. Others fail by range: 9100.0 is 91 degrees and 4860.0 has 60
// minutes. The limits themselves, 90 and 180 degrees, are accepted in the test above.
TEST(NmeaCursor, position_and_time_fields_of_the_wrong_shape_fail) {
    const struct {
        const char* text;
        double (NmeaCursor::*read)();
        const char* label;
    } cases[] = {
        {"36000.0000,N", &NmeaCursor::ReadLatitude, "latitude with a third degree digit"},
        {"807.0,N", &NmeaCursor::ReadLatitude, "latitude missing a digit"},
        {"1720000.0,E", &NmeaCursor::ReadLongitude, "longitude with seven integer digits"},
        {"-4807.0,N", &NmeaCursor::ReadLatitude, "signed latitude"},
        {"72000.0000,E", &NmeaCursor::ReadLongitude, "longitude of 720 degrees"},
        {"9100.0,N", &NmeaCursor::ReadLatitude, "latitude of 91 degrees"},
        {"4860.0,N", &NmeaCursor::ReadLatitude, "sixty minutes"},
        {"4807.0x,N", &NmeaCursor::ReadLatitude, "a letter after the minutes"},
        {"48.07,N", &NmeaCursor::ReadLatitude, "degrees with a point"},
    };
    for (const auto& k : cases) {
        // Only the failure state is checked, so the value of the read is dropped.
        NmeaCursor c{std::string_view(k.text)};
        (c.*k.read)();
        EXPECT_TRUE(c.Failed()) << k.label;
    }
}

TEST(NmeaCursor, never_reads_past_the_text) {
    // The view covers three characters but digits follow it in memory, so a reader that ignored
    // the view's end would return more than 123.
    const std::string backing = "12345678";
    NmeaCursor c(std::string_view(backing).substr(0, 3));
    EXPECT_EQ(c.ReadUnsigned(), 123);
    EXPECT_EQ(c.Peek(), '\0');
    // Two more than the whole view holds, so the skip has to stop at the end.
    c.Skip(5);
    EXPECT_TRUE(c.AtEnd());
    // Room for three characters and the terminating zero. ReadField returns the three it stored,
    // not the seven it passed, and still moves to the comma so that the next field can be read.
    char field[4];
    NmeaCursor f(std::string_view("ABCDEFG,x"));
    EXPECT_EQ(f.ReadField(field, sizeof field), 3u);
    EXPECT_STREQ(field, "ABC");
    EXPECT_EQ(f.Peek(), ',');
}

TEST(CheckNmeaChecksum, accepts_matching_and_absent_checksums_only) {
    // The checksum is the XOR of the characters between '$' and '*', which for "PZEBR,ACK" is
    // 0x3A. In "$PZEBR,A*K*3A" the last star counts, so the sum runs over "PZEBR,A*K" and is 0x53,
    // not 0x3A.
    const struct {
        const char* sentence;
        bool ok;
        const char* label;
    } cases[] = {
        {"$GPGLL,4916.45,N,12311.12,W,225444,A*31\r\n", true, "matching"},
        {"$GPGLL,4916.45,N,12311.12,W,225444,A*32\r\n", false, "wrong value"},
        {"$PZEBR,ACK\r\n", true, "no checksum"},
        {"$PZEBR,ACK*3a\r\n", true, "lower-case hexadecimal"},
        {"$PZEBR,ACK*3A", true, "without the line end"},
        {"$PZEBR,ACK*3\r\n", false, "one digit"},
        {"$PZEBR,ACK*\r\n", false, "no digits"},
        {"$PZEBR,ACK*3A \r\n", false, "a blank after the digits"},
        {"$PZEBR,ACK*3A3\r\n", false, "three digits"},
        {"$PZEBR,ACK*3G\r\n", false, "not hexadecimal"},
        {"$PZEBR,A*K*3A\r\n", false, "the last star opens the field"},
        {"$PZEBR,NTR,TBL\r\nSTR;a*b;\r\nENDSOURCETABLE\r\n", true, "a star inside a caster table"},
        {"*\r\n", true, "too short to carry one"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(CheckNmeaChecksum(k.sentence), k.ok) << k.label;
    EXPECT_EQ(NmeaChecksumOf("PZEBR,ACK"), 0x3Au);
}

} // namespace

// The latitude/longitude edit's text: formatted as GeographicLib's DMS::Encode gives the same
// angle (tests/data/geo_peer.txt, made by make_geo_peer.sh), parsed back within 5e-6", and the
// limits of both readers.
#include "app/forms/geo_coordinate_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The four numbers and the letter of a formatted text, the seconds padded to two digits.
std::string Pieces(const std::wstring& text) {
    std::wistringstream in(text);
    long degrees = 0, minutes = 0;
    wchar_t sign = 0;
    std::wstring seconds, letter;
    in >> degrees >> sign >> minutes >> sign >> seconds >> letter;
    seconds.pop_back(); // the seconds sign
    std::string s(seconds.begin(), seconds.end());
    if (s.find('.') == 1)
        s = "0" + s;
    char out[64];
    std::snprintf(out, sizeof out, "%ld %02ld %s %c", degrees, minutes, s.c_str(), static_cast<char>(letter[0]));
    return out;
}

TEST(GeoCoordinateText, formats_as_geographiclib_and_parses_back) {
    std::ifstream in(VELTRA_TEST_DATA "/geo_peer.txt");
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        double angle = 0;
        std::string kind, rest;
        fields >> angle >> kind;
        std::getline(fields, rest);
        rest.erase(0, 1);
        const bool latitude = kind == "lat";
        const wchar_t positive = latitude ? L'N' : L'E', negative = latitude ? L'S' : L'W';
        const std::wstring text = FormatGeoCoordinate(angle, positive, negative);
        ASSERT_EQ(Pieces(text), rest) << line;
        double back = 0;
        ASSERT_EQ(ParseLatLonText(text, back, positive, negative, 1), 1) << line;
        EXPECT_NEAR(back, angle, 5e-6 / 3600) << line;
        ASSERT_TRUE(ParseGeoEditText(text, back, positive, negative)) << line;
        EXPECT_NEAR(back, angle, 5e-6 / 3600) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 2000);
}

TEST(GeoCoordinateText, shows_the_examples) {
    EXPECT_EQ(FormatGeoCoordinate(45.5, L'N', L'S'), L" 45\u00B0 30' 0.00000\" N");
    EXPECT_EQ(FormatGeoCoordinate(-0.5, L'E', L'W'), L" 0\u00B0 30' 0.00000\" W");
    EXPECT_EQ(FormatGeoCoordinate(190, L'E', L'W'), L" 170\u00B0 00' 0.00000\" W");
    EXPECT_EQ(FormatGeoCoordinate(12 + 34 / 60.0 + 59.999996 / 3600, L'N', L'S'), L" 12\u00B0 35' 0.00000\" N");
}

TEST(GeoCoordinateText, readers_keep_their_limits) {
    const struct {
        const wchar_t* text;
        wchar_t positive, negative;
        bool parses;
        double angle;
    } cases[] = {
        {L" 45\u00B0 30' 0.00000\" S", L'N', L'S', true, -45.5},
        {L" 45\u00B0 60' 0.00000\" N", L'N', L'S', false, 0},     // 60 minutes
        {L" 181\u00B0 00' 0.00000\" E", L'E', L'W', false, 0},    // beyond 180
        {L" 45\u00B0 30' 0.00000\" E", L'N', L'S', false, 0},     // not a letter of the control
        {L" 180\u00B0 30' 0.00000\" E", L'E', L'W', true, -179.5}, // above 180, reduced
        {L" 200\u00B0 00' 0.00000\" E", L'E', L'W', false, 0},
        {L" 91\u00B0 00' 0.00000\" N", L'N', L'S', false, 0},     // a latitude beyond the pole
        {L" 90\u00B0 30' 0.00000\" N", L'N', L'S', false, 0},
        {L" 90\u00B0 00' 0.00000\" s", L'N', L'S', true, -90},    // letters in either case
        {L" 45\u00B0 30' 60\" N", L'N', L'S', false, 0},          // 60 seconds
        {L" -1\u00B0 30' 0\" N", L'N', L'S', false, 0},           // unsigned: a negative fails
        {L" 45\u00B0 30' nan\" N", L'N', L'S', false, 0},
        {L" 45\u00B0 30 0\" N", L'N', L'S', false, 0},            // a separator missing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)).c_str());
        double angle = 1234;
        EXPECT_EQ(ParseLatLonText(c.text, angle, c.positive, c.negative, 1), c.parses ? 1 : 0);
        if (c.parses) {
            EXPECT_NEAR(angle, c.angle, 1e-12);
        }
        double edit = 1234;
        EXPECT_EQ(ParseGeoEditText(c.text, edit, c.positive, c.negative), c.parses);
        if (c.parses) {
            EXPECT_NEAR(edit, c.angle, 1e-12);
        }
    }
    double angle = 0;
    EXPECT_FALSE(ParseGeoEditText(L"   4  ", angle, L'N', L'S')) << "shorter than two characters";
    EXPECT_FALSE(ParseLatLonText(L" 45\u00B0 30' 0.00000\" N", angle, L'N', L'S', 0)) << "only the DMS form";
    // Without a leading digit the negative letter is taken.
    ASSERT_TRUE(ParseGeoEditText(L"+45\u00B0 30' 0\" N", angle, L'N', L'S'));
    EXPECT_EQ(angle, -45.5);
}

} // namespace

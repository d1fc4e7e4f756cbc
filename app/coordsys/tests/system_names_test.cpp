/*
 * Checks the functions that take names, levels and datums out of a coordinate system's text, turn
 * a projected system into the geographic one of its datum, and decide which systems can be used.
 * Most tests run a table of inputs through plain text functions and share no state. Where the text
 * alone proves too little, a factory parses it and the resulting object is checked.
 */
#include "app/coordsys/system_names.h"

#include <gtest/gtest.h>

#include "coordinates/objects/coordinate_system_factory.h"

namespace coordsys {
namespace {

TEST(SystemNames, name_is_the_first_quoted_text) {
    const struct {
        const wchar_t* wkt;
        const wchar_t* name;
    } rows[] = {
        {L"COMPD_CS[\"UTM/WGS 84/UTM zone 31N\",PROJCS[\"\"", L"UTM/WGS 84/UTM zone 31N"},
        {L"COMPD_CS[\"\",GEOGCS[\"x\"", L""},  // adjacent quotes
        {L"GEOGCS[\"open", L""},              // no second quote
        {L"no quotes", L""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetSystemName(row.wkt), row.name) << row.wkt;
}

// The first slash ends the group and the second ends the datum; all the rest is one projection
// level, so "A/B/C/D" gives "C/D". A name with two levels is geographic and gets a fixed text as
// its projection, while a name without a slash has no levels at all.
TEST(SystemNames, three_levels_of_a_name) {
    const struct {
        const wchar_t* name;
        const wchar_t* group;
        const wchar_t* datum;
        const wchar_t* groupAndDatum;
        const wchar_t* projection;
    } rows[] = {
        {L"A", L"", L"", L"", L""},
        {L"A/B", L"A", L"B", L"A/B", L"Latitude/Longitude"},
        {L"A/B/C", L"A", L"B", L"A/B", L"C"},
        {L"A/B/C/D", L"A", L"B", L"A/B", L"C/D"},
        {L"UTM/WGS 84/UTM zone 31N", L"UTM", L"WGS 84", L"UTM/WGS 84", L"UTM zone 31N"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GetGroupLevel(row.name), row.group) << row.name;
        EXPECT_EQ(GetDatumLevel(row.name), row.datum) << row.name;
        EXPECT_EQ(GetGroupAndDatumLevels(row.name), row.groupAndDatum) << row.name;
        EXPECT_EQ(GetProjectionLevel(row.name), row.projection) << row.name;
    }
    // A bare "WGS 84" has no group of its own to show, so the list places it under this one.
    EXPECT_EQ(ListedGroup(L"WGS 84"), L"World Geodetic System");
}

TEST(SystemNames, only_the_geographic_wgs84_composition_shortens) {
    EXPECT_EQ(ShortenWgs84Name(L"World Geodetic System/WGS 84/Latitude/Longitude"), L"WGS 84");
    EXPECT_EQ(ShortenWgs84Name(L"World Geodetic System/WGS 84/UTM zone 31N"),
              L"World Geodetic System/WGS 84/UTM zone 31N");
}

// The texts are compared by length, so even a lost blank shows. The uneven spacing before and
// inside TOWGS84 belongs to the text and must not be tidied.
TEST(SystemNames, fixed_texts_have_their_exact_lengths) {
    EXPECT_EQ(std::wstring(kDefaultSystemWkt).size(), 285u);
    EXPECT_EQ(std::wstring(kNewSystemWkt).size(), 278u);
    EXPECT_NE(std::wstring(kDefaultSystemWkt).find(L"298.257223563] ,TOWGS84[0, 0, 0"), std::wstring::npos);
    EXPECT_EQ(GetSystemName(kDefaultSystemWkt), L"WGS 84");
    EXPECT_EQ(ListDatumName(kNewSystemWkt), L"NEW");
}

TEST(SystemNames, vertical_and_horizontal_datum_names_of_a_wkt) {
    EXPECT_EQ(VerticalDatumName(kDefaultSystemWkt, L""), L"Ellipsoid");
    EXPECT_EQ(VerticalDatumName(L"COMPD_CS[\"a\",VERT_CS[\"\",VERT_DATUM[\"NAP2004\",2005]]]", L""), L"NAP2004");
    // The second argument comes back when the text names no vertical datum.
    EXPECT_EQ(VerticalDatumName(L"GEOGCS[\"a\"]", L"EGM84"), L"EGM84");
    EXPECT_EQ(VerticalDatumName(L"VERT_DATUM[\"x\",2005]", L"kept"), L"kept"); // at position 0
    EXPECT_EQ(ListDatumName(L"GEOGCS[\"\",DATUM[\"ED50-Dk\",SPHEROID"), L"ED50-Dk");
    EXPECT_EQ(ListDatumName(L"GEOGCS[\"\",DATUM[\"\",SPHEROID"), L"");
    // An opening quote without a closing one gives an empty name, not the rest of the text.
    EXPECT_EQ(ListDatumName(L"GEOGCS[\"\",DATUM[\"open"), L"");
}

TEST(SystemNames, projected_entry_becomes_the_geographic_system_of_its_datum) {
    const std::wstring projected =
        L"COMPD_CS[\"NETHERLANDS/AMERSFOORT/RD New\",PROJCS[\"\",GEOGCS[\"\",DATUM[\"Amersfoort\",SPHEROID[\"Bessel "
        L"1841\",6377397.155,299.1528128] ,TOWGS84[565,50,465,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1],"
        L"AXIS[\"Long\",East],AXIS[\"Lat\",North]],PROJECTION[\"Oblique_Stereographic\"],PARAMETER[\"scale_factor\","
        L"0.9999079],UNIT[\"Meters\",1],AXIS[\"East\",East],AXIS[\"North\",North]],VERT_CS[\"\",VERT_DATUM["
        L"\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";
    const std::wstring geographic =
        L"COMPD_CS[\"NETHERLANDS/AMERSFOORT\",GEOGCS[\"\",DATUM[\"Amersfoort\",SPHEROID[\"Bessel "
        L"1841\",6377397.155,299.1528128] ,TOWGS84[565,50,465,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\","
        L"0.0174532925199433],AXIS[\"Long\",East],AXIS[\"Lat\",North]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],"
        L"UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";
    // Deriving keeps the geographic and the vertical part, drops the projection with its
    // parameters and axes, and puts in the shorter name. The result is still in radians, so the
    // unit is changed in a second step; the metres of the vertical part stay.
    EXPECT_EQ(RadiansToDegrees(DeriveGeographicWkt(projected, L"NETHERLANDS/AMERSFOORT")), geographic);
    // Parsing shows that the text put together from pieces still has matching brackets and is read
    // as a geographic system.
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* system = factory.CreateFromWKT(geographic.c_str());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->GetSystemTypeEx(), TULM_ST_GEOGRAPHIC + 1002);
}

// Settings outside 0 to 2, such as -1 and 7, fall back to metres.
TEST(SystemNames, distance_units_follow_the_setting) {
    const struct {
        int setting;
        const wchar_t* name;
        double metres;
    } rows[] = {{0, L"Meters", 1.0},   {1, L"Feet", 0.3048},  {2, L"US feet", 0.30480060960122},
                {-1, L"Meters", 1.0}, {7, L"Meters", 1.0}};
    for (const auto& row : rows) {
        EXPECT_STREQ(DistanceUnitFor(row.setting).name, row.name);
        EXPECT_EQ(DistanceUnitFor(row.setting).metresPerUnit, row.metres);
    }
}

TEST(SystemNames, supported_systems_by_type) {
    CTULMCoordinateSystemFactory factory;
    const struct {
        const wchar_t* wkt;
        bool supported;
    } rows[] = {
        {kDefaultSystemWkt, true},
        {L"GEOGCS[\"g\",DATUM[\"WGS 84\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
         L"UNIT[\"Degrees\",0.0174532925199433]]",
         true},
        {L"VERT_CS[\"v\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]", false},
    };
    for (const auto& row : rows) {
        const CS_CoordinateSystem* system = factory.CreateFromWKT(row.wkt);
        // A null system also counts as unsupported, so without this check the vertical row would
        // pass even if its text failed to parse.
        ASSERT_NE(system, nullptr) << row.wkt;
        EXPECT_EQ(IsSupportedSystem(system), row.supported) << row.wkt;
    }
    EXPECT_FALSE(IsSupportedSystem(nullptr));
    // Compounds whose parts are not horizontal over vertical.
    const CS_CoordinateSystem* geographic = factory.CreateFromWKT(rows[1].wkt);
    // Both parts are taken from the table by position, so its second row must stay geographic and
    // its third vertical.
    const CS_CoordinateSystem* vertical = factory.CreateFromWKT(rows[2].wkt);
    // Only a horizontal part followed by a vertical one is accepted. Two of a kind or a missing
    // second part are refused, although each part given is valid by itself.
    EXPECT_TRUE(IsSupportedSystem(factory.CreateCompoundCoordinateSystem(L"a", geographic, vertical)));
    EXPECT_FALSE(IsSupportedSystem(factory.CreateCompoundCoordinateSystem(L"b", geographic, geographic)));
    EXPECT_FALSE(IsSupportedSystem(factory.CreateCompoundCoordinateSystem(L"c", vertical, vertical)));
    EXPECT_FALSE(IsSupportedSystem(factory.CreateCompoundCoordinateSystem(L"d", geographic, nullptr)));
}

} // namespace
} // namespace coordsys

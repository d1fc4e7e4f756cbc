/*
 * Checks the system text that BuildProjectionTemplate returns for a projection class name, at
 * three depths: the exact characters, the structure after parsing, and the coordinates it
 * produces. The text goes through the coordinate system factory, and the conversion tests then
 * pass the parsed system to StartTransfo before converting any WGS 84 point. Parsing and starting
 * are asserted first because the later calls use their results. The tests share no state, and the
 * loops create a new factory on every pass.
 */
#include "app/coordsys/projection_templates.h"

#include <gtest/gtest.h>

#include "app/coordsys/system_names.h"
#include "app/coordsys/tests/peer_rows.h"
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"

namespace coordsys {
namespace {

// The comparison is character by character, so spacing and the order of elements count as well as
// the values. The central meridian fits the zone in the name: 48 * 6 - 183 = 105.
TEST(ProjectionTemplates, transverse_mercator_template_is_exact) {
    EXPECT_EQ(
        BuildProjectionTemplate(L"Transverse_Mercator"),
        L"COMPD_CS[\"AUSTRALIA/AGD66-ACT/AMG zone 48\",PROJCS[\"\",GEOGCS[\"\",DATUM[\"ADG66-ACT\",SPHEROID["
        L"\"Australian National Spheroid\",6378160,298.25] ,TOWGS84[-129.193,-41.212,130.73,0.246,0.374,0.329,-2.955]]"
        L",PRIMEM[\"Greenwich\",0],UNIT[\"Radians\",1],AXIS[\"Long\",East],AXIS[\"Lat\",North]],PROJECTION["
        L"\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\",105],PARAMETER["
        L"\"scale_factor\",0.9996],PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",10000000],UNIT["
        L"\"Meters\",1],AXIS[\"East\",East],AXIS[\"North\",North]],VERT_CS[\"\",VERT_DATUM[\"Ellipsoid\",2002],UNIT["
        L"\"Meters\",1],AXIS[\"Ellips height\",Up]]]");
    // Latitude/Longitude has no projection to fill in and yields the default system. A name
    // without a template yields an empty string rather than an error, so callers can test for
    // that.
    EXPECT_EQ(BuildProjectionTemplate(L"Latitude/Longitude"), kDefaultSystemWkt);
    EXPECT_EQ(BuildProjectionTemplate(L"Mercator_1SP"), L"");
}

// Every class gives a system the library reads, with the class and the parameters in their order.
TEST(ProjectionTemplates, every_class_parses_with_its_parameters) {
    // The count catches missing or surplus parameters, while the listed names also fix their
    // order, because they are looked up by index. An empty list skips the name loop.
    const struct {
        const wchar_t* className;
        std::vector<std::wstring> parameters; // empty: only the count is checked
        int count;
    } rows[] = {
        {L"Krovak",
         {L"latitude_of_center", L"longitude_of_center", L"azimuth", L"scale_factor", L"false_easting",
          L"false_northing", L"pseudo_standard_parallel_1"},
         7},
        {L"Oblique_Mercator_HD72", {L"false_easting", L"false_northing"}, 2},
        {L"Hotine_Oblique_Mercator", {}, 6},
        {L"Lambert_Conformal_Conic_2SP_Belgium", {}, 6},
        {L"Lambert_Conformal_Conic_27", {L"L1", L"L2", L"L3", L"L4", L"L5", L"L6", L"L7", L"L8", L"L9", L"L10", L"L11"},
         11},
        {L"Oblique_Mercator_27", {L"A", L"B", L"C", L"D", L"F", L"G", L"H", L"I", L"e", L"epsilon", L"lambda0"}, 11},
        {L"Transverse_Mercator_Alaska_27", {L"C", L"CM"}, 2},
    };
    for (const auto& row : rows) {
        CTULMCoordinateSystemFactory factory;
        const std::wstring wkt = BuildProjectionTemplate(row.className);
        const auto* compound = dynamic_cast<const CS_CompoundCoordinateSystem*>(factory.CreateFromWKT(wkt.c_str()));
        ASSERT_NE(compound, nullptr) << row.className;
        const auto* projected = dynamic_cast<const CS_ProjectedCoordinateSystem*>(compound->GetHeadCS());
        ASSERT_NE(projected, nullptr) << row.className;
        const CS_Projection* projection = projected->GetProjection();
        EXPECT_STREQ(projection->GetClassNameW(), row.className);
        EXPECT_EQ(projection->GetNumParameters(), row.count) << row.className;
        for (size_t i = 0; i < row.parameters.size(); ++i)
            EXPECT_EQ(projection->GetParameter(static_cast<int>(i))->Name, row.parameters[i]) << row.className;
    }
    // Starts at 1, so entry 0 of the class table is not required to contain a PROJECTION element.
    for (int k = 1; k < kProjectionClassCount; ++k) {
        CTULMCoordinateSystemFactory factory;
        const std::wstring wkt = BuildProjectionTemplate(kProjectionClasses[k]);
        const CS_CoordinateSystem* system = factory.CreateFromWKT(wkt.c_str());
        ASSERT_NE(system, nullptr) << kProjectionClasses[k];
        EXPECT_TRUE(IsSupportedSystem(system)) << kProjectionClasses[k];
        // The closing quote and bracket belong to the search text; without them Oblique_Mercator
        // would also be found in a template for Oblique_Mercator_27.
        EXPECT_NE(wkt.find(L"PROJECTION[\"" + std::wstring(kProjectionClasses[k]) + L"\"]"), std::wstring::npos);
    }
}


// The EOV example converts like EPSG:23700 with the same datum shift (PROJ, somerc with the same
// shift: echo "19.05 47.5 0" | cs2cs +proj=longlat +datum=WGS84 +to +proj=somerc
// +lat_0=47.1443937222222 +lon_0=19.0485717777778 +k_0=0.99993 +x_0=650000 +y_0=200000 +ellps=GRS67
// +towgs84=56,-75.77,-15.31,-0.37,-0.2,-0.21,1.01 gives 650192.4758 239562.7564).
TEST(ProjectionTemplates, eov_example_converts_with_easting_first) {
    CTULMCoordinateSystemFactory factory;
    const std::wstring wkt = BuildProjectionTemplate(L"Oblique_Mercator");
    const CS_CoordinateSystem* system = factory.CreateFromWKT(wkt.c_str());
    ASSERT_NE(system, nullptr);
    CKRAVCoordinateSystem transformation;
    ASSERT_NE(transformation.StartTransfo(system), 0);
    // Latitude comes first and both angles are in radians: 47.5 degrees is about 0.82903 and 19.05
    // degrees about 0.33249.
    CKRAVGeoPos wgs(47.5 * 0.017453292519943295, 19.05 * 0.017453292519943295, 0.0);
    CKRAVGeoPosTrans out;
    ASSERT_NE(transformation.TransFromLGWGS84(wgs, out), 0);
    // x must be the easting. With the axes exchanged, both checks would miss by about 410 km.
    EXPECT_NEAR(out.x, 650192.4758, 0.001);
    EXPECT_NEAR(out.y, 239562.7564, 0.001);
}

// The templates of plain classes with an EPSG twin convert like PROJ's twin projection on the
// template's own ellipsoid and seven parameters (tests/data/template_peer.csv), to a millimetre.
TEST(ProjectionTemplates, twins_convert_like_proj) {
    const std::vector<testing::PeerRow> rows = testing::ReadPeerRows(VELTRA_TEST_DATA "/template_peer.csv");
    // ReadPeerRows returns no rows when the file cannot be opened, and the loop would then pass
    // without converting anything; the count prevents that.
    ASSERT_EQ(rows.size(), 24u);
    for (const testing::PeerRow& row : rows) {
        CTULMCoordinateSystemFactory factory;
        // Widening character by character is correct only for ASCII, which is enough for the class
        // names used as keys here.
        const std::wstring className(row.key.begin(), row.key.end());
        // The temporary string lives until the end of this statement, so the pointer from c_str()
        // stays valid throughout the parse.
        const CS_CoordinateSystem* system = factory.CreateFromWKT(BuildProjectionTemplate(className).c_str());
        ASSERT_NE(system, nullptr) << row.key;
        CKRAVCoordinateSystem transformation;
        ASSERT_NE(transformation.StartTransfo(system), 0) << row.key;
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(testing::ConvertPeerPoint(transformation, row, x, y)) << row.key;
        EXPECT_NEAR(x, row.x, 0.001) << row.key << " at " << row.longitude << " " << row.latitude;
        EXPECT_NEAR(y, row.y, 0.001) << row.key << " at " << row.longitude << " " << row.latitude;
    }
}

} // namespace
} // namespace coordsys

#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/latlong_proj.h"
#include "coordinates/transform/engine/wgs84.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(CKRAVLatLongProj, grid_azimuth_runs_clockwise_from_grid_north) {
    const CKRAVLatLongProj wgs84;
    struct Case {
        double dE, dN, azimuth;
    };
    const Case cases[] = {{0, 0, 0},  {0, 5, 0},    {0, -5, 180},  {5, 0, 90},  {-5, 0, 270},
                          {1, 1, 45}, {1, -1, 135}, {-1, -1, 225}, {-1, 1, 315}};
    for (const Case& c : cases)
        EXPECT_NEAR(wgs84.GridAzimuth(100.0 + c.dE, 200.0 + c.dN, 100.0, 200.0), c.azimuth, 1e-9)
            << c.dE << " " << c.dN;
}

TEST(CKRAVLatLongProj, isometric_latitude_and_its_inverse_agree_and_keep_their_edge_values) {
    CKRAVLatLongProj wgs84;
    EXPECT_EQ(wgs84.IsometricLatitude(1.0), 1e99);
    EXPECT_EQ(wgs84.ConformalFromIsometric(0.0), 0.0);
    EXPECT_EQ(wgs84.LatitudeFromIsometric(0.0), 0.0);
    wgs84.InitLatitudeSeries(std::sin(0.5));
    EXPECT_DOUBLE_EQ(wgs84.m_originIsometric, wgs84.IsometricLatitude(std::sin(0.5)));
    for (double phi : {-1.2, -0.4, 0.3, 0.9, 1.4})
        EXPECT_NEAR(wgs84.LatitudeFromIsometric(wgs84.IsometricLatitude(std::sin(phi))), phi, 1e-10) << phi;
    // The Horner form of the sine series is the plain sum.
    const double x = 0.7;
    EXPECT_NEAR(wgs84.SineSeries(0.1, 0.02, 0.003, 0.0004, x),
                0.1 * std::sin(2 * x) + 0.02 * std::sin(4 * x) + 0.003 * std::sin(6 * x) + 0.0004 * std::sin(8 * x),
                1e-15);
    EXPECT_NEAR(NormalizeLongitudeDifference(181.0 * krav::kDegToRad, 0.0), -179.0 * krav::kDegToRad, 1e-12);
    EXPECT_NEAR(wgs84.HeightScaleFactor(0.0, 0.0), 1.0, 0.0);
}

TEST(GeocentricToGeodetic, puts_points_near_the_equatorial_plane_exactly_on_the_equator_and_round_trips) {
    double latitude, longitude, height;
    krav::GeocentricToGeodetic(6378137.0, 0.0066943799901413165, 6378237.0, 0.0, 1e-5, latitude, longitude, height);
    EXPECT_EQ(latitude, 0.0);
    EXPECT_NEAR(height, 100.0, 1e-9);
    for (double phi : {-1.5, -0.6, 0.2, 1.1, 1.5707}) {
        const CKRAVGeoPos geographic(phi, 2.0, 321.0);
        CKRAVGeoPos geocentric, back;
        _KRAVLGWGS84ToWGS84(&geographic, &geocentric);
        _KRAVWGS84ToLGWGS84(&geocentric, &back);
        EXPECT_NEAR(back.x, phi, 1e-11) << phi;
        EXPECT_NEAR(back.y, 2.0, 1e-15);
        EXPECT_NEAR(back.z, 321.0, 1e-4);
    }
}

const CS_CoordinateSystem* ProjectedWith(CTULMCoordinateSystemFactory& factory, const wchar_t* parameters) {
    std::wstring wkt = L"PROJCS[\"P\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],"
                       L"PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433]],"
                       L"PROJECTION[\"Transverse_Mercator\"],";
    wkt += parameters;
    wkt += L"UNIT[\"Meters\",1]]";
    return factory.CreateFromWKT(wkt.c_str());
}

TEST(CKRAVProjection, reads_parameters_by_name_without_regard_to_case_and_counts_them) {
    CTULMCoordinateSystemFactory factory;
    double meridian = -1.0, scale = -1.0;
    const KRAVParameterRequest requests[] = {{L"central_meridian", &meridian, 2.0}, {L"scale_factor", &scale, 1.0}};
    CKRAVProjection reader;

    const CS_CoordinateSystem* upper =
        ProjectedWith(factory, L"PARAMETER[\"CENTRAL_MERIDIAN\",9],PARAMETER[\"Scale_Factor\",0.9996],");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(reader.ReadParameters(upper, requests, 2), 1);
    EXPECT_EQ(meridian, 18.0);
    EXPECT_EQ(scale, 0.9996);

    meridian = -1.0;
    const CS_CoordinateSystem* missing = ProjectedWith(factory, L"PARAMETER[\"scale_factor\",0.5],");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(reader.ReadParameters(missing, requests, 2), 0);
    EXPECT_EQ(meridian, -1.0);

    const CS_CoordinateSystem* twice = ProjectedWith(
        factory, L"PARAMETER[\"central_meridian\",1],PARAMETER[\"central_meridian\",2],PARAMETER[\"scale_factor\",1],");
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(reader.ReadParameters(twice, requests, 2), 0);
}

} // namespace

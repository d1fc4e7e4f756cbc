// Behaviour of the transformation runtime: the vertical models, units, fitted grids and the
// life cycle of a started system.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/objects/tulm_library.h"
#include "coordinates/objects/units.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/geoid_grid.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/projection.h"
#include "coordinates/transform/engine/reference_frame.h"
#include "coordinates/transform/engine/tests/test_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The shift to WGS 84 is zero and the ellipsoid is the same, so what the tests see comes from
// projection, units, heights or a fitted grid and not from a datum change.
const std::wstring kWgs84Geog = L"GEOGCS[\"\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                                L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Degree\",0.0174532925199433],"
                                L"AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";

// The defaults give a metric UTM zone 32 on WGS 84; a test changes just the unit or the geographic
// part, so two systems differ in one respect. Some tests cut or replace pieces of this text by
// searching for them, so a change of spelling here must be carried over there.
std::wstring Utm32(const std::wstring& unit = L"UNIT[\"Meters\",1]", const std::wstring& geog = kWgs84Geog) {
    return L"PROJCS[\"UTM 32N\"," + geog +
           L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],"
           L"PARAMETER[\"central_meridian\",9],PARAMETER[\"scale_factor\",0.9996],"
           L"PARAMETER[\"false_easting\",500000],PARAMETER[\"false_northing\",0]," +
           unit + L",AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
}

// Wraps a horizontal system and a vertical one into a compound. The type number goes into
// VERT_DATUM unchanged, and the three closing brackets end AXIS, VERT_CS and COMPD_CS.
std::wstring Compound(const std::wstring& head, const std::wstring& verticalDatum, int type) {
    return L"COMPD_CS[\"C\"," + head + L",VERT_CS[\"V\",VERT_DATUM[\"" + verticalDatum + L"\"," +
           std::to_wstring(type) + L"],UNIT[\"Meters\",1],AXIS[\"Height\",Up]]]";
}

// Round trips through the transverse Mercator series come back within 1e-10 rad (0.6 mm).
const CKRAVGeoPos kMunich(48.14 * krav::kDegToRad, 11.58 * krav::kDegToRad, 100.0);

// Gives each test a factory of its own. The tests keep the systems it makes as plain pointers and
// do not free them, and runtimes declared in a test body are destroyed before the factory.
class Runtime : public ::testing::Test {
protected:
    // A fatal assertion cannot be used in a function that returns a value, so a failed parse is
    // recorded here and the null goes on to the caller, where StartTransfo answers it with 0.
    const CS_CoordinateSystem* Make(const std::wstring& wkt) {
        const CS_CoordinateSystem* system = m_factory.CreateFromWKT(wkt.c_str());
        EXPECT_NE(system, nullptr);
        return system;
    }
    CTULMCoordinateSystemFactory m_factory;
};

TEST_F(Runtime, gives_heights_of_each_vertical_model_and_takes_them_back) {
    // The EGM96 window lies where the geoid folder beside the data folder is looked for.
    krav_test::WriteDeviceFile("Program Files/Geoids Data/EGM96_window.geo",
                               krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_window.geo"));
    // The test opens the same grid file itself, so the height expected of the runtime comes from a
    // direct reading of the grid.
    CKRAVGeoidGrid window;
    ASSERT_EQ(window.Open("\\Program Files\\Geoids Data\\EGM96_window.geo"), 1);
    window.m_order = 1;
    const CKRAVGeoPos inWindow(47.3 * krav::kDegToRad, 8.55 * krav::kDegToRad, 100.0);
    int millimetres = 0;
    // Height reports millimetres as an integer, which is why the expected value below multiplies
    // by 0.001.
    ASSERT_EQ(window.Height(inWindow.x, inWindow.y, millimetres), 1);
    const double coarse = krav::CoarseGeoidHeight(inWindow.x, inWindow.y);

    struct Case {
        const wchar_t* datum;
        int type;
        double height;    // expected out.z
        bool geoidHeight; // result 14 set
    };
    // The expected height is the ellipsoidal 100 m less the height of the geoid. Egm84 and ICD_200
    // take the coarse model, EGM96_window takes the grid file of that name, and Ellipsoid and
    // wgs_84 take nothing off. Ellipsoid alone leaves the geoid result unset, although its height
    // equals that of wgs_84.
    const Case cases[] = {
        {L"Ellipsoid", 2002, 100.0, false},
        {L"wgs_84", 2005, 100.0, true},
        {L"Egm84", 2005, 100.0 - coarse, true},
        {L"ICD_200", 2005, 100.0 - coarse, true},
        {L"mn75", 2005, 100.0, true}, // no Romanian geoid grid: height 0
        {L"EGM96_window", 2005, 100.0 - millimetres * 0.001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.datum);
        CKRAVCoordinateSystem runtime;
        ASSERT_EQ(runtime.StartTransfo(Make(Compound(Utm32(), c.datum, c.type))), 1);
        CKRAVGeoPos wgs = inWindow;
        CKRAVGeoPosTrans out;
        ASSERT_EQ(runtime.TransFromLGWGS84(wgs, out), 1);
        EXPECT_NEAR(out.z, c.height, 1e-6);
        EXPECT_EQ(out.Got(KRAV_GEOID_HEIGHT), c.geoidHeight ? 1 : 0);
        if (c.geoidHeight) {
            // In spite of its name this result holds the converted height, the same as out.z, and
            // not the separation of geoid and ellipsoid: for wgs_84 it is 100, not 0.
            EXPECT_NEAR(out.Get(KRAV_GEOID_HEIGHT), c.height, 1e-6);
        }
        // The way back gets the coordinates without the results, in a copy, because
        // TransIntoLGWGS84 rewrites the position it is given.
        CKRAVGeoPos grid = out, back;
        ASSERT_EQ(runtime.TransIntoLGWGS84(grid, back), 1);
        EXPECT_NEAR(back.x, wgs.x, 1e-10);
        EXPECT_NEAR(back.y, wgs.y, 1e-10);
        EXPECT_NEAR(back.z, wgs.z, 1e-5);
    }

    CKRAVCoordinateSystem runtime;
    ASSERT_EQ(runtime.StartTransfo(Make(Compound(Utm32(), L"EGM96_window", 2005))), 1);
    CKRAVGeoPosTrans out;
    CKRAVGeoPos wgs = inWindow;
    ASSERT_EQ(runtime.TransFromLGWGS84(wgs, out), 1);
    EXPECT_EQ(out.Get(KRAV_COARSE_GEOID_USED), 0.0);
    // Get also returns 0.0 for a result that was not set, so the flag is needed to prove that the
    // runtime reported the grid as used.
    EXPECT_EQ(out.Got(KRAV_COARSE_GEOID_USED), 1);
    CKRAVGeoPos outside = kMunich; // east of the window: the coarse model steps in
    ASSERT_EQ(runtime.TransFromLGWGS84(outside, out), 1);
    EXPECT_EQ(out.Get(KRAV_COARSE_GEOID_USED), 1.0);
    EXPECT_NEAR(out.z, 100.0 - krav::CoarseGeoidHeight(kMunich.x, kMunich.y), 1e-6);
    int usedCoarse = 0;
    // MSL_USER reports the fallback through its last argument, which starts at 0 so that the 1
    // must come from the call.
    runtime.MSL_USER(kMunich.x, kMunich.y, usedCoarse);
    EXPECT_EQ(usedCoarse, 1);

    CKRAVCoordinateSystem missing;
    EXPECT_EQ(missing.StartTransfo(Make(Compound(Utm32(), L"NoSuchGeoid", 2005))), 0);
    EXPECT_NE(missing.GetProjection(), nullptr); // kept until StopTransfo
    missing.StopTransfo();
    EXPECT_EQ(missing.GetProjection(), nullptr);
}

TEST_F(Runtime, works_in_the_systems_units_and_keeps_angles_of_results_in_radians) {
    CKRAVCoordinateSystem metres, feet;
    ASSERT_EQ(metres.StartTransfo(Make(Utm32())), 1);
    ASSERT_EQ(feet.StartTransfo(Make(Utm32(L"UNIT[\"Foot\",0.3048]"))), 1);
    CKRAVGeoPos wgs = kMunich;
    CKRAVGeoPosTrans inMetres, inFeet;
    ASSERT_EQ(metres.TransFromLGWGS84(wgs, inMetres), 1);
    ASSERT_EQ(feet.TransFromLGWGS84(wgs, inFeet), 1);
    EXPECT_NEAR(inFeet.x * 0.3048, inMetres.x, 1e-6);
    EXPECT_NEAR(inFeet.Get(KRAV_GRID_NORTHING) * 0.3048, inMetres.y, 1e-6);
    EXPECT_EQ(inMetres.z, 0.0); // a two-dimensional system
    // Convergence is an angle and must not be scaled with the grid's unit, unlike the northing
    // above.
    EXPECT_DOUBLE_EQ(inFeet.Get(KRAV_CONVERGENCE), inMetres.Get(KRAV_CONVERGENCE));
    // The leading term of the convergence is the distance from the central meridian times the sine
    // of the latitude: 2.58 degrees times 0.745 is about 1.92 degrees, or 0.0335 rad. The next
    // term is near 1e-5 rad, which the tolerance leaves room for.
    EXPECT_NEAR(inMetres.Get(KRAV_CONVERGENCE), (11.58 - 9.0) * krav::kDegToRad * std::sin(kMunich.x), 2e-5);
    // The scale is 0.9996 on the central meridian and grows away from it, so a point 2.58 degrees
    // to the east must lie above that.
    EXPECT_GT(inMetres.Get(KRAV_POINT_SCALE), 0.9996);
    EXPECT_EQ(inMetres.Get(KRAV_WGS84_LATITUDE), kMunich.x);

    // Into takes the input in the system's units and leaves it in internal units.
    CKRAVGeoPos grid(inFeet.x, inFeet.y, 0.0);
    // The way back keeps results it does not set, whereas TransFromLGWGS84 clears them, as the
    // test of stale results below checks.
    CKRAVGeoPosTrans back;
    back.Set(KRAV_FITTED_HEIGHT, 42.0); // not set by the way back: kept
    ASSERT_EQ(feet.TransIntoLGWGS84(grid, back), 1);
    EXPECT_NEAR(grid.x, inMetres.x, 1e-6);
    EXPECT_NEAR(back.x, kMunich.x, 1e-10);
    EXPECT_EQ(back.Get(KRAV_FITTED_HEIGHT), 42.0);
    EXPECT_NEAR(back.Get(KRAV_GRID_EASTING), inFeet.x, 0.002); // in feet again, to the series round trip

    CKRAVCoordinateSystem geographic;
    ASSERT_EQ(geographic.StartTransfo(Make(kWgs84Geog)), 1);
    CKRAVGeoPosTrans degrees;
    ASSERT_EQ(geographic.TransFromLGWGS84(wgs, degrees), 1);
    // Latitude comes out in x and longitude in y, although the WKT names the Long axis first.
    EXPECT_NEAR(degrees.x, 48.14, 1e-9);
    EXPECT_NEAR(degrees.y, 11.58, 1e-9);
}

TEST_F(Runtime, reads_a_unit_rescaled_after_the_start_and_leaves_no_stale_result) {
    CKRAVCoordinateSystem metres, feet;
    ASSERT_EQ(metres.StartTransfo(Make(Utm32())), 1);
    const CS_CoordinateSystem* inFeet = Make(Utm32(L"UNIT[\"Foot\",0.3048]"));
    ASSERT_EQ(feet.StartTransfo(inFeet), 1);
    CKRAVGeoPos wgs = kMunich;
    CKRAVGeoPosTrans expected;
    ASSERT_EQ(metres.TransFromLGWGS84(wgs, expected), 1);

    // The caller turns the foot into a metre in place: the started runtime follows at once.
    for (int axis = 0; axis < 2; ++axis) {
        // GetUnits hands out a const unit of a general type. The cast gives null if the axis is
        // not measured in a linear unit, and the const is removed so that the unit inside the
        // started system changes, not a copy.
        auto* unit = const_cast<CTULMLinearUnit*>(dynamic_cast<const CTULMLinearUnit*>(inFeet->GetUnits(axis)));
        ASSERT_NE(unit, nullptr);
        unit->SetMetersPerUnit(1.0);
    }
    // A record full of another conversion's results: every one the conversion does not set is cleared.
    CKRAVGeoPosTrans reused;
    // The values differ from slot to slot and none is zero, so a leftover names its origin: 1003
    // would be slot 3.
    for (int i = 0; i < KRAV_RESULT_COUNT; ++i)
        reused.Set(i, 1000.0 + i);
    ASSERT_EQ(feet.TransFromLGWGS84(wgs, reused), 1);
    // With the foot set to exactly 1 metre both runtimes do the same arithmetic, so the results
    // must be equal to the last bit.
    EXPECT_EQ(reused.x, expected.x);
    EXPECT_EQ(reused.y, expected.y);
    // Flag and value are compared separately: a cleared flag over an old value such as 1003 would
    // pass a check of the flags alone.
    for (int i = 0; i < KRAV_RESULT_COUNT; ++i) {
        EXPECT_EQ(reused.got[i], expected.got[i]) << "result " << i;
        EXPECT_EQ(reused.value[i], expected.value[i]) << "result " << i;
    }
    // Names one slot this conversion does not set, so the loop above is known to have covered a
    // result that had to be cleared.
    EXPECT_EQ(reused.got[KRAV_FITTED_HEIGHT], 0);

    CKRAVGeoPos grid(expected.x, expected.y, 0.0), back;
    ASSERT_EQ(feet.TransIntoLGWGS84(grid, back), 1);
    EXPECT_NEAR(back.x, kMunich.x, 1e-10);
    EXPECT_NEAR(back.y, kMunich.y, 1e-10);
}

TEST_F(Runtime, applies_a_fitted_local_grid_over_the_projection) {
    const CS_CoordinateSystem* base = Make(Utm32());
    // A rotation well away from zero makes a swapped sine and cosine or a wrong sign show up in
    // both coordinates.
    const double beta = 0.3;
    const CS_CoordinateSystem* fitted = m_factory.CreateFittedHorizontalCoordinateSystem(
        L"Site", base, 1000.0, 2000.0, 1.0001, -690000.0, -5335000.0, beta);
    ASSERT_NE(fitted, nullptr);
    CKRAVCoordinateSystem utm, site;
    ASSERT_EQ(utm.StartTransfo(base), 1);
    ASSERT_EQ(site.StartTransfo(fitted), 1);
    EXPECT_EQ(site.GotGrid(), 1);
    EXPECT_EQ(utm.GotGrid(), 0);
    CKRAVGeoPos wgs = kMunich;
    CKRAVGeoPosTrans en, local;
    ASSERT_EQ(utm.TransFromLGWGS84(wgs, en), 1);
    ASSERT_EQ(site.TransFromLGWGS84(wgs, local), 1);
    // The fit first adds its negative offsets to the projected coordinates, then rotates by beta,
    // divides by the scale and adds the local origin. With e = 100 and n = 0 the local point would
    // be 1000 + 95.534 / 1.0001 = 1095.52 and 2000 + 29.552 / 1.0001 = 2029.55.
    const double e = en.x - 690000.0, n = en.y - 5335000.0;
    EXPECT_NEAR(local.x, 1000.0 + (e * std::cos(beta) - n * std::sin(beta)) / 1.0001, 1e-6);
    EXPECT_NEAR(local.y, 2000.0 + (n * std::cos(beta) + e * std::sin(beta)) / 1.0001, 1e-6);
    EXPECT_EQ(local.Get(KRAV_LOCAL_GRID_X), local.x);
    // The easting result keeps the value of the projection before the fit, while the local grid
    // result above repeats the final x.
    EXPECT_NEAR(local.Get(KRAV_GRID_EASTING), en.x, 1e-9);
    CKRAVGeoPos grid(local.x, local.y, 55.0), back;
    ASSERT_EQ(site.TransIntoLGWGS84(grid, back), 1);
    EXPECT_NEAR(back.x, kMunich.x, 1e-10);
    EXPECT_NEAR(back.y, kMunich.y, 1e-10);
    EXPECT_NEAR(back.z, 0.0, 1e-6); // no vertical part: the local height is taken as 0

    // The third number is the scale, by which the fit divides. With 0 the start still succeeds,
    // and it is the conversion that returns 0.
    const CS_CoordinateSystem* flat = m_factory.CreateFittedHorizontalCoordinateSystem(L"Flat", base, 0, 0, 0, 0, 0, 0);
    CKRAVCoordinateSystem degenerate;
    ASSERT_EQ(degenerate.StartTransfo(flat), 1);
    EXPECT_EQ(degenerate.TransFromLGWGS84(wgs, local), 0);
}

TEST_F(Runtime, converts_nothing_unless_started_on_a_supported_system) {
    CKRAVCoordinateSystem runtime;
    CKRAVGeoPos wgs = kMunich, in(500000.0, 5000000.0, 0.0), back;
    CKRAVGeoPosTrans out;
    EXPECT_EQ(runtime.TransFromLGWGS84(wgs, out), 0);
    EXPECT_EQ(runtime.TransIntoLGWGS84(in, back), 0);
    EXPECT_EQ(runtime.StartTransfo(nullptr), 0);
    std::wstring unknown = Utm32();
    // Replaces the 19 characters of the projection's name and leaves the rest of the system valid,
    // so the text still parses and the refusal comes from the start.
    unknown.replace(unknown.find(L"Transverse_Mercator"), 19, L"Polyconic");
    EXPECT_EQ(runtime.StartTransfo(Make(unknown)), 0); // a projection kind the library does not know
    // An unknown projection leaves no projection object behind, unlike a start that fails at the
    // vertical model, which keeps one until StopTransfo.
    EXPECT_EQ(runtime.GetProjection(), nullptr);
    ASSERT_EQ(runtime.StartTransfo(Make(Utm32())), 1);
    ASSERT_EQ(runtime.StartTransfo(Make(kWgs84Geog)), 1); // a started runtime is restarted
    runtime.StopTransfo();
    // Stopping brings the runtime back to where it refuses to convert, as before its first start.
    EXPECT_EQ(runtime.TransFromLGWGS84(wgs, out), 0);
}

// The sink is a plain function without a context argument, so its lines are gathered in a global.
// Each is copied into a string, and the text need not outlive the call.
std::vector<std::wstring> g_Lines;
void CollectLine(const wchar_t* text) {
    g_Lines.emplace_back(text);
}

TEST_F(Runtime, a_refused_start_leaves_one_line_naming_what_stopped_it) {
    std::wstring unknown = Utm32();
    unknown.replace(unknown.find(L"Transverse_Mercator"), 19, L"Polyconic");
    std::wstring incomplete = Utm32();
    // The comma in front goes together with the parameter, so the list stays well formed and the
    // system lacks nothing but its scale factor.
    incomplete.erase(incomplete.find(L",PARAMETER[\"scale_factor\""), std::wstring(L",PARAMETER[\"scale_factor\",0.9996]").size());
    struct Case {
        std::wstring wkt;
        const wchar_t* line; // null: the start succeeds and says nothing
    };
    const Case cases[] = {
        {unknown, L"Coordinate system \"UTM 32N\" not started: projection Polyconic is not one the library computes"},
        {incomplete,
         L"Coordinate system \"UTM 32N\" not started: projection Transverse_Mercator lacks its parameter scale_factor"},
        {L"LOCAL_CS[\"Site\",LOCAL_DATUM[\"L\",10000],UNIT[\"Meters\",1],AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]",
         L"Coordinate system \"Site\" not started: a local or vertical system alone has no conversion to WGS 84"},
        {Utm32(), nullptr},
    };
    SetTULMMessageSink(CollectLine);
    for (const Case& c : cases) {
        // Lines of the case before must go, or the count of exactly one line would be wrong.
        g_Lines.clear();
        CTULMCoordinateSystemFactory factory; // each system keeps its own name
        CKRAVCoordinateSystem runtime;
        EXPECT_EQ(runtime.StartTransfo(factory.CreateFromWKT(c.wkt.c_str())), c.line == nullptr ? 1 : 0);
        if (c.line == nullptr) {
            EXPECT_TRUE(g_Lines.empty());
        } else {
            ASSERT_EQ(g_Lines.size(), 1u);
            EXPECT_EQ(g_Lines[0], c.line);
        }
    }
    // Takes the collector out again, so that messages from later tests do not pile up in the
    // global.
    SetTULMMessageSink(nullptr);
}

TEST_F(Runtime, flags_every_conversion_of_a_chain_datum_started_without_a_realisation) {
    const std::wstring geog = L"GEOGCS[\"\",DATUM[\"ETRS89=ITRF97,1997.0,EURA\",SPHEROID[\"GRS 1980\",6378137,"
                              L"298.257222101],TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],"
                              L"UNIT[\"Degree\",0.0174532925199433],AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
    CKRAVGeoPos wgs = kMunich;
    CKRAVGeoPosTrans out;

    // The realisation is shared by the whole process, so the test sets the default itself and does
    // not rely on what ran before.
    SetWGS84AsDefault();
    CKRAVCoordinateSystem fallback;
    ASSERT_EQ(fallback.StartTransfo(Make(Utm32(L"UNIT[\"Meters\",1]", geog))), 1);
    ASSERT_EQ(fallback.TransFromLGWGS84(wgs, out), 1);
    // The start succeeds without a realisation, but the conversion then falls back on the TOWGS84
    // values and says so with this flag.
    EXPECT_EQ(out.Get(KRAV_DATUM_GRID_MISSED), 1.0);
    const double sevenParameterNorthing = out.y;

    // The realisation is set before the second system starts, so that this start can build the
    // chain of frames.
    ASSERT_EQ(SetWGS84As(L"ITRF00", 2010.0), 1);
    CKRAVCoordinateSystem chained;
    ASSERT_EQ(chained.StartTransfo(Make(Utm32(L"UNIT[\"Meters\",1]", geog))), 1);
    ASSERT_EQ(chained.TransFromLGWGS84(wgs, out), 1);
    // The record still held 1.0 from the fallback conversion, so the unset flag also shows that
    // the old result was cleared.
    EXPECT_EQ(out.Got(KRAV_DATUM_GRID_MISSED), 0);
    // Thirteen years of Eurasian plate motion and the ITRF97 offset: some 30 cm, mostly north.
    EXPECT_GT(std::fabs(out.y - sevenParameterNorthing), 0.2);
    SetWGS84AsDefault();
}

} // namespace

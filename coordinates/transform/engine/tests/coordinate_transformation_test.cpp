// The coordinate transformation object: point arrays between two systems through WGS 84, against
// the runtime's own conversions, identities, directions, fallback flags and unsupported systems.
#include "coordinates/objects/coordinate_system_factory.h"
#include "coordinates/transform/engine/coordinate_system.h"
#include "coordinates/transform/engine/coordinate_transformation.h"
#include "coordinates/transform/engine/krav_math.h"
#include "coordinates/transform/engine/tests/test_root.h"
#include "coordinates/transform/engine/wgs84.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The strings below are built from one another when the program starts, in the order they are
// written, so each piece must stay above the strings that use it.
const std::wstring kDegree = L"UNIT[\"Degree\",0.0174532925199433]";

// The spheroid argument brings its own quotes, while the name is quoted here and serves for both
// the system and its datum. Longitude is the first axis, so values of these systems run longitude,
// latitude.
std::wstring Geographic(const std::wstring& name, const std::wstring& spheroid, const std::wstring& towgs84) {
    return L"GEOGCS[\"" + name + L"\",DATUM[\"" + name + L"\",SPHEROID[" + spheroid + L"],TOWGS84[" + towgs84 +
           L"]],PRIMEM[\"Greenwich\",0]," + kDegree + L",AXIS[\"Long\",EAST],AXIS[\"Lat\",NORTH]]";
}

const std::wstring kWgs84 = Geographic(L"WGS_1984", L"\"WGS 84\",6378137,298.257223563", L"0,0,0,0,0,0,0");
// Unlike the other two datums here, this one has rotations and a scale change besides the three
// shifts, so conversions through it exercise all seven TOWGS84 values.
const std::wstring kDhdn =
    Geographic(L"DHDN", L"\"Bessel 1841\",6377397.155,299.1528128", L"598.1,73.7,418.2,0.202,0.045,-2.455,6.7");
const std::wstring kNad27 =
    Geographic(L"North_American_Datum_1927", L"\"Clarke 1866\",6378206.4,294.9786982", L"-8,160,176,0,0,0,0");

// std::to_wstring writes six decimals, so 0.9996 becomes 0.999600 without loss, but a scale such
// as 0.9999079 would turn into 0.999908. Parameters needing more digits have to be written into
// the text directly.
std::wstring TransverseMercator(const std::wstring& geographic, double centralMeridian, double scale,
                                double falseEasting, const std::wstring& unit) {
    return L"PROJCS[\"TM\"," + geographic +
           L",PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"latitude_of_origin\",0],PARAMETER[\"central_meridian\"," +
           std::to_wstring(centralMeridian) + L"],PARAMETER[\"scale_factor\"," + std::to_wstring(scale) +
           L"],PARAMETER[\"false_easting\"," + std::to_wstring(falseEasting) + L"],PARAMETER[\"false_northing\",0]," +
           unit + L",AXIS[\"East\",EAST],AXIS[\"North\",NORTH]]";
}

const std::wstring kMetre = L"UNIT[\"Meters\",1]";
const std::wstring kUsFoot = L"UNIT[\"US survey foot\",0.304800609601219]";
const std::wstring kUtm32 = TransverseMercator(kWgs84, 9, 0.9996, 500000, kMetre);
// Differs from kUtm32 only in its unit, and the false easting is the same number, 500000, in both
// texts.
const std::wstring kUtm32Feet = TransverseMercator(kWgs84, 9, 0.9996, 500000, kUsFoot);
const std::wstring kGaussKrueger3 = TransverseMercator(kDhdn, 9, 1, 3500000, kMetre);

// The height has a unit of its own, independent of the head's: a projected head in feet gets
// heights in metres unless the unit is passed as well.
std::wstring Compound(const std::wstring& head, const std::wstring& verticalDatum = L"Ellipsoid", int type = 2002,
                      const std::wstring& unit = kMetre) {
    return L"COMPD_CS[\"C\"," + head + L",VERT_CS[\"V\",VERT_DATUM[\"" + verticalDatum + L"\"," +
           std::to_wstring(type) + L"]," + unit + L",AXIS[\"Height\",Up]]]";
}

const std::wstring kGeocentric = L"GEOCCS[\"XYZ\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563],"
                                 L"TOWGS84[0,0,0,0,0,0,0]],PRIMEM[\"Greenwich\",0],UNIT[\"Meters\",1],"
                                 L"AXIS[\"X\",OTHER],AXIS[\"Y\",EAST],AXIS[\"Z\",NORTH]]";

// Decides the order and the tolerances of the values in PointOf. A compound is judged by its head,
// and the cast is valid only because the type has just been checked. The system must not be null.
bool HasGeographicHead(const CS_CoordinateSystem* system) {
    if (system->GetSystemType() == TULM_ST_COMPOUND)
        system = static_cast<const CS_CompoundCoordinateSystem*>(system)->GetHeadCS();
    return system->GetSystemType() == TULM_ST_GEOGRAPHIC;
}

// One point of a system, with the tolerance of each value (degrees or linear units): the inverse
// transverse Mercator series come back within 1e-10 rad (0.6 mm).
struct Point {
    std::vector<double> values;
    std::vector<double> tolerances;
};

// A WGS 84 geographic position as a point of a system (null: WGS 84 geocentric), computed with the
// runtime's own call in the system's units.
Point PointOf(const CS_CoordinateSystem* system, const CKRAVGeoPos& wgs84) {
    if (system == nullptr) {
        CKRAVGeoPos xyz;
        _KRAVLGWGS84ToWGS84(&wgs84, &xyz);
        return {{xyz.x, xyz.y, xyz.z}, {2e-3, 2e-3, 2e-3}};
    }
    CKRAVCoordinateSystem runtime;
    EXPECT_EQ(runtime.StartTransfo(system), 1);
    CKRAVGeoPos in = wgs84;
    CKRAVGeoPosTrans out;
    EXPECT_EQ(runtime.TransFromLGWGS84(in, out), 1);
    Point point;
    // The runtime gives latitude in x and longitude in y, whereas the systems here put longitude
    // first: 48.14 north, 11.58 east becomes {11.58, 48.14}. The tolerance of 1e-8 degrees is
    // about 1 mm on the ground, just above the 1e-10 rad of the series. The linear 2e-3 is in the
    // system's unit, so 2 mm in metres but about 0.6 mm in feet.
    if (HasGeographicHead(system))
        point = {{out.y, out.x, out.z}, {1e-8, 1e-8, 2e-3}};
    else
        point = {{out.x, out.y, out.z}, {2e-3, 2e-3, 2e-3}};
    // Three values were filled in; a system of two dimensions loses the height here, so that the
    // points lie end to end without gaps.
    point.values.resize(system->GetDimension());
    point.tolerances.resize(system->GetDimension());
    return point;
}

// The points of several positions laid end to end, as Transform takes them.
Point Points(const CS_CoordinateSystem* system, const std::vector<CKRAVGeoPos>& positions) {
    Point all;
    for (const CKRAVGeoPos& position : positions) {
        const Point one = PointOf(system, position);
        all.values.insert(all.values.end(), one.values.begin(), one.values.end());
        all.tolerances.insert(all.tolerances.end(), one.tolerances.begin(), one.tolerances.end());
    }
    return all;
}

void ExpectNear(const std::vector<double>& actual, const Point& expected) {
    // The loop indexes both vectors, so a difference in length must stop it. ASSERT leaves only
    // this helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.values.size());
    // The index printed on failure counts through the flat array: with three values per point,
    // value 4 is the second value of the second point.
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected.values[i], expected.tolerances[i]) << "value " << i;
}

class CoordinateTransformation : public ::testing::Test {
protected:
    // A text that cannot be read is recorded as a failure, yet the null is still returned. Since
    // null stands for WGS 84 geocentric in these tests, later mismatches may only be a consequence
    // of that first failure.
    const CS_CoordinateSystem* Make(const std::wstring& wkt) {
        const CS_CoordinateSystem* system = m_factory.CreateFromWKT(wkt.c_str());
        EXPECT_NE(system, nullptr);
        return system;
    }
    CTULMCoordinateSystemFactory m_factory;
};

// Both sides of each case are computed from the same WGS 84 positions through PointOf, so the
// transformation is checked against single-point runtime calls and not against itself.
TEST_F(CoordinateTransformation, converts_point_arrays_both_ways_as_the_runtimes_convert_each_point) {
    struct Case {
        const char* label;
        const wchar_t* source; // null: WGS 84 geocentric
        const wchar_t* target;
        double height; // of the WGS 84 positions; 0 where a side has no height
    };
    // These strings need names because the cases keep only c_str() pointers; a temporary would be
    // gone before the loop reads it.
    const std::wstring dhdn3d = Compound(kGaussKrueger3), utm3d = Compound(kUtm32Feet, L"Ellipsoid", 2002, kUsFoot);
    const std::wstring wgs84Height = Compound(kWgs84);
    const Case cases[] = {
        {"geographic to projected", kWgs84.c_str(), kUtm32.c_str(), 0.0},
        {"metres to US feet", kUtm32.c_str(), kUtm32Feet.c_str(), 0.0},
        {"geocentric WGS 84 to geographic with height", nullptr, wgs84Height.c_str(), 250.0},
        {"projected with height to geocentric WGS 84", dhdn3d.c_str(), nullptr, 250.0},
        {"datum shift on both sides with heights in feet", dhdn3d.c_str(), utm3d.c_str(), 250.0},
        {"geocentric system to projected with height", kGeocentric.c_str(), dhdn3d.c_str(), 250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CS_CoordinateSystem* source = c.source ? Make(c.source) : nullptr;
        const CS_CoordinateSystem* target = c.target ? Make(c.target) : nullptr;
        // Two points show whether the arrays advance by the right number of values on each side.
        // They also lie on both sides of the central meridian at 9 degrees: 11.58 is 2.58 east of
        // it and 8.54 is 0.46 west.
        const std::vector<CKRAVGeoPos> positions = {
            {48.14 * krav::kDegToRad, 11.58 * krav::kDegToRad, c.height},
            {47.37 * krav::kDegToRad, 8.54 * krav::kDegToRad, c.height},
        };
        const Point in = Points(source, positions);
        const Point expected = Points(target, positions);

        CKRAVCoordinateTransformation transformation;
        ASSERT_EQ(transformation.Initialise(source, target), 1);
        // A null system counts as three-dimensional, being geocentric X, Y, Z.
        EXPECT_EQ(transformation.GetSourceDim(), source ? source->GetDimension() : 3);
        EXPECT_EQ(transformation.GetTargetDim(), target ? target->GetDimension() : 3);
        // The output starts at -1 so that a value left unwritten shows up in the comparison. The
        // count passed to Transform is in points, not in doubles.
        std::vector<double> out(expected.values.size(), -1.0);
        ASSERT_EQ(transformation.Transform(in.values.data(), out.data(), 2), 1);
        ExpectNear(out, expected);

        std::vector<double> back(in.values.size(), -1.0);
        // The way back starts from the expected target values, not from out, so an error of the
        // forward conversion cannot cancel or spread here.
        ASSERT_EQ(transformation.TransformInverse(expected.values.data(), back.data(), 2), 1);
        ExpectNear(back, in);
        // After an inverse conversion the object still reports its first source, so the call has
        // not left the direction turned round.
        EXPECT_EQ(transformation.GetSourceCS(), source);
        EXPECT_EQ(transformation.GetDatumGridMissed(), 0);
    }
}

// Covers the pairs where no conversion is needed, including those whose two sides differ in the
// number of values per point.
TEST_F(CoordinateTransformation, identities_copy_the_shared_values_and_fill_the_rest_with_zero) {
    // This head is built separately from the one inside the compound below, so the two are equal
    // in content without coming from the same Make call.
    const CS_CoordinateSystem* head = Make(kWgs84);
    const CS_CoordinateSystem* compound = Make(Compound(kWgs84));
    const CS_CoordinateSystem* utm = Make(kUtm32);
    struct Case {
        const char* label;
        const CS_CoordinateSystem* source;
        const CS_CoordinateSystem* target;
        bool inverse;
        std::vector<double> in;
        std::vector<double> out;
    };
    // The last row keeps the compound as source and the head as target but runs inversely, so two
    // values per point come in and three go out. Points such as 1, 2, 3 are not realistic
    // coordinates, which a plain copy does not mind.
    const Case cases[] = {
        {"two null systems", nullptr, nullptr, false, {4e6, 7e5, 4.7e6, 1, 2, 3}, {4e6, 7e5, 4.7e6, 1, 2, 3}},
        {"the same system", utm, utm, false, {512000.5, 5330000.25, 1, 2}, {512000.5, 5330000.25, 1, 2}},
        {"compound to its head drops the height",
         compound,
         head,
         false,
         {11.5, 48.1, 500, 9, 47, 1},
         {11.5, 48.1, 9, 47}},
        {"head to its compound writes a zero height",
         compound,
         head,
         true,
         {11.5, 48.1, 9, 47},
         {11.5, 48.1, 0.0, 9, 47, 0.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CKRAVCoordinateTransformation transformation;
        ASSERT_EQ(transformation.Initialise(c.source, c.target), 1);
        // With -1 in every place beforehand, the zero heights expected in the last case must have
        // been written by the call.
        std::vector<double> out(c.out.size(), -1.0);
        const long count = 2;
        ASSERT_EQ(c.inverse ? transformation.TransformInverse(c.in.data(), out.data(), count)
                            : transformation.Transform(c.in.data(), out.data(), count),
                  1);
        // Compared exactly, without a tolerance: a real conversion there and back could alter the
        // last bits, a copy cannot.
        EXPECT_EQ(out, c.out);
    }
}

TEST_F(CoordinateTransformation, inverse_conversions_follow_the_direction_and_leave_the_first_one) {
    const CS_CoordinateSystem* geographic = Make(kWgs84);
    const CS_CoordinateSystem* utm = Make(kUtm32);
    const std::vector<CKRAVGeoPos> positions = {{48.14 * krav::kDegToRad, 11.58 * krav::kDegToRad, 0.0}};
    const Point degrees = Points(geographic, positions);
    const Point metres = Points(utm, positions);

    CKRAVCoordinateTransformation transformation;
    ASSERT_EQ(transformation.Initialise(geographic, utm), 1);
    std::vector<double> out(2);

    // Inverting swaps the reported source and target, so Transform now takes metres and gives
    // degrees.
    transformation.Invert(1);
    EXPECT_EQ(transformation.GetSourceCS(), utm);
    EXPECT_EQ(transformation.GetTargetCS(), geographic);
    ASSERT_EQ(transformation.Transform(metres.values.data(), out.data(), 1), 1);
    ExpectNear(out, degrees);

    // Inverted or not, the inverse conversion runs from the first target to the first source.
    ASSERT_EQ(transformation.TransformInverse(metres.values.data(), out.data(), 1), 1);
    ExpectNear(out, degrees);
    // The inverse conversion has also ended the inversion set above, so the next Transform runs
    // from degrees to metres again without another Invert.
    EXPECT_EQ(transformation.GetSourceCS(), geographic);
    EXPECT_EQ(transformation.GetTargetCS(), utm);
    ASSERT_EQ(transformation.Transform(degrees.values.data(), out.data(), 1), 1);
    ExpectNear(out, metres);
}

TEST_F(CoordinateTransformation, reports_missed_datum_grids_corrections_and_geoid_grids_of_the_last_call) {
    // The geoid window lies in the geoid folder beside the data folder.
    krav_test::WriteDeviceFile("Program Files/Geoids Data/EGM96_window.geo",
                               krav_test::ReadHostFile(VELTRA_TEST_DATA "/egm96_window.geo"));
    const std::wstring rd = L"PROJCS[\"RD\",GEOGCS[\"Amersfoort\",DATUM[\"Amersfoort\",SPHEROID[\"Bessel 1841\","
                            L"6377397.155,299.1528128],TOWGS84[565,50,465,0,0,0,0]],PRIMEM[\"Greenwich\",0]," +
                            kDegree +
                            L"],PROJECTION[\"Oblique_Stereographic_RD2000\"],"
                            L"PARAMETER[\"latitude_of_origin\",52.1561605555556],"
                            L"PARAMETER[\"central_meridian\",5.38763888888889],PARAMETER[\"scale_factor\",0.9999079],"
                            L"PARAMETER[\"false_easting\",155000],PARAMETER[\"false_northing\",463000]," +
                            kMetre + L"]";
    // The vertical datum's name matches the stem of the grid file written above, EGM96_window.geo.
    const std::wstring geoid = Compound(kWgs84, L"EGM96_window", 2005);
    struct Case {
        const char* label;
        std::wstring target;
        double latitude, longitude; // degrees
        int datum, correction, geoidGrid;
    };
    // The first two rows use the same position, so only the datum can account for the differing
    // flag; likewise the last two share one system and differ only in position.
    const Case cases[] = {
        {"WGS 84 needs no grid", kWgs84, 40.0, -100.0, 0, 0, 0},
        {"NAD 27 without its grids", kNad27, 40.0, -100.0, 1, 0, 0},
        {"RD without its correction grids", rd, 52.1, 5.4, 0, 1, 0},
        {"inside the geoid grid", geoid, 47.3, 8.55, 0, 0, 0},
        {"outside the geoid grid", geoid, 10.0, 100.0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CS_CoordinateSystem* target = Make(c.target);
        CKRAVCoordinateTransformation transformation;
        // The source is null, that is WGS 84 geocentric, so a missed grid can only come from the
        // target.
        ASSERT_EQ(transformation.Initialise(nullptr, target), 1);
        const CKRAVGeoPos wgs84(c.latitude * krav::kDegToRad, c.longitude * krav::kDegToRad, 100.0);
        const Point in = PointOf(nullptr, wgs84);
        std::vector<double> out(target->GetDimension());
        // The point is still converted when a grid is missed.
        ASSERT_EQ(transformation.Transform(in.values.data(), out.data(), 1), 1);
        // The expected point comes from the runtime under the same conditions, with the same grids
        // absent. Agreement therefore shows that both convert alike, and the flags below tell
        // whether a grid was missed.
        ExpectNear(out, PointOf(target, wgs84));
        EXPECT_EQ(transformation.GetDatumGridMissed(), c.datum);
        EXPECT_EQ(transformation.GetProjectionCorrectionMissed(), c.correction);
        EXPECT_EQ(transformation.GetGeoidGridMissed(), c.geoidGrid);
    }
    // The grid is removed again so that it does not remain on the device for tests that run later.
    krav_test::RemoveDevicePath("Program Files/Geoids Data");
}

// Each unsupported system is tried on both sides against a projected system that works elsewhere
// in these tests, so a refusal is due to the unsupported one.
TEST_F(CoordinateTransformation, refuses_systems_the_runtimes_cannot_start) {
    const std::wstring vertical = L"VERT_CS[\"V\",VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"Meters\",1],AXIS[\"H\",Up]]";
    const std::wstring local = L"LOCAL_CS[\"L\",LOCAL_DATUM[\"Site\",10000],UNIT[\"m\",1],AXIS[\"X\",EAST],"
                               L"AXIS[\"Y\",NORTH]]";
    const CS_CoordinateSystem* utm = Make(kUtm32);
    const CS_CoordinateSystem* height = Make(vertical);
    // Compounds the reader does not build: a geocentric head, and a tail that is not vertical.
    const CS_CoordinateSystem* geocentricHead =
        m_factory.CreateCompoundCoordinateSystem(L"C", Make(kGeocentric), height);
    const CS_CoordinateSystem* horizontalTail = m_factory.CreateCompoundCoordinateSystem(L"C", utm, Make(kWgs84));
    const std::pair<const char*, const CS_CoordinateSystem*> cases[] = {{"vertical", height},
                                                                        {"local", Make(local)},
                                                                        {"geocentric head", geocentricHead},
                                                                        {"horizontal tail", horizontalTail}};
    for (const auto& [label, unsupported] : cases) {
        // Initialise accepts null as WGS 84 geocentric, so a system that failed to build would
        // make the checks below test something else.
        ASSERT_NE(unsupported, nullptr);
        for (const bool asSource : {true, false}) {
            SCOPED_TRACE(testing::Message() << label << (asSource ? " as source" : " as target"));
            CKRAVCoordinateTransformation transformation;
            EXPECT_EQ(asSource ? transformation.Initialise(unsupported, utm)
                               : transformation.Initialise(utm, unsupported),
                      0);
            EXPECT_EQ(transformation.IsValid(), 0);
            double in[3] = {1, 2, 3}, out[3] = {-1, -1, -1};
            // A refused Initialise leaves the object unusable: Transform returns 0, and the -1
            // must still be in the output.
            EXPECT_EQ(transformation.Transform(in, out, 1), 0);
            EXPECT_EQ(out[0], -1);
        }
    }
}

TEST_F(CoordinateTransformation, copies_convert_on_runtimes_of_their_own_in_the_same_direction) {
    const CS_CoordinateSystem* geographic = Make(kWgs84);
    const CS_CoordinateSystem* utm = Make(kUtm32);
    const std::vector<CKRAVGeoPos> positions = {{48.14 * krav::kDegToRad, 11.58 * krav::kDegToRad, 0.0}};
    const Point degrees = Points(geographic, positions);

    CKRAVCoordinateTransformation assigned;
    {
        // The inner scope destroys the original before either copy is used, so a copy that merely
        // shared the original's runtimes would fail below.
        CKRAVCoordinateTransformation first;
        ASSERT_EQ(first.Initialise(geographic, utm), 1);
        first.Invert(1);
        assigned = first;
    } // the first object's runtimes are gone; the copy's must still work
    // A copy of the assigned object rather than of the first, so both ways of copying are covered
    // and the inverted direction has to survive two of them.
    CKRAVCoordinateTransformation copied(assigned);
    for (CKRAVCoordinateTransformation* copy : {&assigned, &copied}) {
        EXPECT_EQ(copy->IsValid(), 1);
        // The same pointer as before: copies refer to the given coordinate systems instead of
        // duplicating them, so those must outlive every copy.
        EXPECT_EQ(copy->GetSourceCS(), utm);
        std::vector<double> out(2);
        // The temporary made by Points lives until the end of the full expression, so its data
        // stays valid during the call.
        ASSERT_EQ(copy->Transform(Points(utm, positions).values.data(), out.data(), 1), 1);
        ExpectNear(out, degrees);
    }
}

} // namespace

// The factory: ownership, sharing equal objects, unique names and the projection-file rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coordinates/objects/tulm.h"

namespace {

CS_AxisInfo Axis(const wchar_t* name, int orientation) {
    // The name is a fixed array inside the record and cannot be initialised from a pointer, so it
    // starts empty and is copied in.
    CS_AxisInfo axis{orientation, {}};
    TULMCopyText(axis.Name, name);
    return axis;
}

// Turns projection-file mode on for one scope. The destructor also runs when an ASSERT leaves the
// test early, so the mode does not leak into the next test. It switches the mode off instead of
// restoring the earlier state, so an inner guard would end the mode for an outer one.
class PrjMode {
public:
    PrjMode() { SetPrjLoading(true); }
    ~PrjMode() { SetPrjLoading(false); }
};

// All numbers are zero, which projection-file mode takes as a datum without a shift, to be looked
// up by name.
const CS_WGS84ConversionInfo kNoShift{0, 0, 0, 0, 0, 0, 0, {}};
const CS_3DIMInfo kNoFiles{{}, {}};

TEST(CTULMCoordinateSystemFactory, shares_equal_objects_and_makes_names_unique) {
    CTULMCoordinateSystemFactory factory;
    const CS_LinearUnit* metre = factory.CreateLinearUnit(L"metre", 1);
    // Comparing pointers checks that the object itself is shared; equal contents would not be
    // enough.
    EXPECT_EQ(factory.CreateLinearUnit(L"metre", 1), metre);
    EXPECT_EQ(factory.CreateLinearUnit(L"Meter", 1), metre) << "units are shared whatever their names";
    EXPECT_EQ(factory.GetProductLine(TULM_LINEAR_UNIT).GetSize(), 1);
    // The factor differs, so a second unit is needed, and its name is taken already: it gets the
    // first suffix.
    const CS_LinearUnit* foot = factory.CreateLinearUnit(L"metre", 0.3048);
    EXPECT_NE(foot, metre);
    EXPECT_STREQ(foot->GetName(), L"metre~1");
    // The requested suffix is dropped before a new one is chosen, so the result is "metre~2" and
    // not "metre~1~1".
    EXPECT_STREQ(factory.CreateLinearUnit(L"metre~1", 0.9)->GetName(), L"metre~2");
    EXPECT_STREQ(factory.CreateLinearUnit(L"metre", 2)->GetName(), L"metre~3");
    // The later request under the name "Meter" returned this unit without renaming it.
    EXPECT_STREQ(metre->GetName(), L"metre");
}

TEST(CTULMCoordinateSystemFactory, a_projected_system_found_again_takes_the_new_name) {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* geographic = factory.CreateFromWKT(
        L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],UNIT[\"Degrees\","
        L"0.0174532925199433]]");
    ASSERT_NE(geographic, nullptr);
    const CBASEParameterSequence none;
    const CS_Projection* projection = factory.CreateProjection(L"P", L"Transverse_Mercator", none);
    const CS_LinearUnit* metre = factory.CreateLinearUnit(L"m", 1);
    // Only the name varies between calls. Unit, geographic system and projection are the same
    // objects each time, which the equality of projected systems requires.
    auto create = [&](const wchar_t* name) {
        return factory.CreateProjectedCoordinateSystem(
            name, static_cast<const CS_GeographicCoordinateSystem*>(geographic), projection, metre,
            Axis(L"E", CS_AO_East), Axis(L"N", CS_AO_North));
    };
    const CS_ProjectedCoordinateSystem* a = create(L"A");
    EXPECT_EQ(create(L"B"), a);
    // Unlike a unit, which keeps its first name, the shared system now carries the latest one, and
    // the pointer returned earlier sees the change.
    EXPECT_STREQ(a->GetName(), L"B");
    CBASEParameterSequence one;
    one.Add(CS_ProjectionParameter{L"scale_factor", 0.9996});
    const CS_Projection* other = factory.CreateProjection(L"P", L"Transverse_Mercator", one);
    // One parameter against none makes the projections unequal, so a second object is made
    // although class and name agree.
    EXPECT_NE(other, projection);
    EXPECT_STREQ(other->GetName(), L"P") << "projection names are not made unique";
}

TEST(CTULMInfoArray, finds_names_without_case_and_proposes_free_ones) {
    CTULMCoordinateSystemFactory factory;
    double factor = 1;
    for (const wchar_t* name : {L"X", L"X~3", L"X~1"}) {
        // The factor grows with each name because units with equal factors would be shared,
        // leaving one entry instead of three.
        const CS_Info* made = factory.CreateLinearUnit(name, factor++);
        ASSERT_STREQ(made->GetName(), name);
    }
    const CTULMInfoArray& units = factory.GetProductLine(TULM_LINEAR_UNIT);
    // "X", "X~1" and "X~3" are taken, so the lowest free number is 2. A free name such as "Y~3" is
    // returned with its suffix untouched.
    EXPECT_STREQ(units.GetUniqueName(L"X~3"), L"X~2");
    EXPECT_STREQ(units.GetUniqueName(L"Y~3"), L"Y~3");
    // The lower-case "x" clashes with "X", yet the proposed name keeps the spelling that was asked
    // for.
    EXPECT_STREQ(factory.GetUniqueName(TULM_LINEAR_UNIT, L"x"), L"x~2");
    // "X~3" was added second, so it sits at index 1 although its number is the highest.
    EXPECT_EQ(units.Find(L"x~3"), units.GetAt(1));
    EXPECT_EQ(units.Find(L""), nullptr);
    EXPECT_EQ(units.Find(L"Z"), nullptr);
    // A type number without a list of its own yields an empty list, so the caller needs no null
    // check.
    EXPECT_EQ(factory.GetProductLine(99).GetSize(), 0);

    const CS_Ellipsoid* wgs = factory.CreateFlattenedSphere(L"WGS 84", 6378137, 298.257223563, nullptr);
    EXPECT_EQ(factory.GetProductLine(TULM_ELLIPSOID).Find(L"wgs 84"), wgs);
}

TEST(CTULMInfoArray, long_names_keep_their_suffix) {
    CTULMCoordinateSystemFactory factory;
    // 254 characters is the longest name that is kept here, which leaves no room to append a
    // suffix.
    const std::wstring name(254, L'v');
    factory.CreateVerticalDatum(name.c_str(), 2005);
    const CS_VerticalDatum* second = factory.CreateVerticalDatum(name.c_str(), 2006);
    const std::wstring secondName = second->GetName();
    EXPECT_EQ(secondName.size(), 254u);
    // The last two characters give way to the suffix: 252 letters followed by "~1" make 254 again.
    EXPECT_EQ(secondName.substr(252), L"~1");
    const std::wstring longer(300, L'v');
    const std::wstring third = factory.CreateVerticalDatum(longer.c_str(), 2007)->GetName();
    // The 300 letters are first cut to 254 and then equal the first name. If the check came before
    // the cut, the name would look free and end up a duplicate. As "~1" is taken, the suffix is
    // "~2".
    EXPECT_EQ(third.substr(252), L"~2") << "a longer name is cut before it is checked";
}

TEST(CTULMCoordinateSystemFactory, ellipsoids_from_axes_or_flattening_with_units) {
    CTULMCoordinateSystemFactory factory;
    const CS_Ellipsoid* grs = factory.CreateEllipsoid(L"A", 6378137, 6356752.314245, nullptr);
    // The inverse flattening is a / (a - b): 6378137 / 21384.685755 is about 298.2572.
    EXPECT_NEAR(grs->GetInverseFlattening(), 298.257223563, 1e-6);
    const CS_LinearUnit* foot = factory.CreateLinearUnit(L"foot", 0.3048);
    const CS_Ellipsoid* inFeet = factory.CreateEllipsoid(L"B", 20925646.3254593, 20855486.5951408, foot);
    // Axes are stored in metres: 20925646.3254593 * 0.3048 is about 6378137.
    EXPECT_NEAR(inFeet->GetSemiMajorAxis(), 6378137, 1e-6);
    // The expected value is itself cut to three decimals and lies about 0.0002 from the exact
    // ratio, so the tolerance has to be wider than above.
    EXPECT_NEAR(inFeet->GetInverseFlattening(), 298.257, 1e-3);
    const CS_Ellipsoid* sphere = factory.CreateEllipsoid(L"Sphere", 6371000, 6371000, nullptr);
    // With equal axes a - b is 0, so the inverse flattening of a sphere is infinite and not 0.
    EXPECT_TRUE(std::isinf(sphere->GetInverseFlattening()));
    // The unit applies to the axis alone: 1000 * 0.3048 = 304.8, while the inverse flattening is a
    // pure ratio and stays 300.
    EXPECT_EQ(factory.CreateFlattenedSphere(L"C", 1000, 300, foot)->GetSemiMajorAxis(), 304.8);
    EXPECT_EQ(factory.CreateFlattenedSphere(L"C", 1000, 300, foot)->GetInverseFlattening(), 300);

    const CS_AngularUnit* grad = factory.CreateAngularUnit(L"grad", 0.015707963267948967);
    // The longitude is given in the unit passed and stored in radians, here about 0.0407923. With
    // a null unit, as in the next check, the number is taken as radians already.
    EXPECT_DOUBLE_EQ(factory.CreatePrimeMeridian(L"Paris", grad, 2.5969213)->GetLongitude(),
                     2.5969213 * 0.015707963267948967);
    EXPECT_EQ(factory.CreatePrimeMeridian(L"Rad", nullptr, 0.5)->GetLongitude(), 0.5);
}

TEST(CTULMCoordinateSystemFactory, projection_file_mode_fills_datum_shifts_from_the_name) {
    struct Case {
        const wchar_t* name;
        double dx, ez, ppm; // zero dx: no row applies
    };
    // The near misses matter as much as the hits: "Cape Town" must not match "D_Cape", nor
    // "D_European_1950_ED77" match "D_European_1950", so a partial comparison would fail here. The
    // lower-case Hong Kong row shows that letter case is ignored.
    const Case cases[] = {
        {L"D_Belge_1972", -99.059, -1.885, -1.00000000002876},
        {L"D_North_American_1983_HARN", -0.9991, -0.011344, -0.00028},
        {L"D_Cape", -136, 0, 0},
        {L"Cape Town", 0, 0, 0},
        {L"D_European_1950", -87, 0, 0},
        {L"D_European_1950_ED77", 0, 0, 0},
        {L"D_RT_1990", 419.3836, 7.862238, -0.99496},
        {L"D_Amersfoort", 565.04, 1.868491, 4.07720000006329},
        {L"d_hong_kong_1980", -162.619, 1.158827, -1.094246},
        {L"D_WGS_1984", 0, 0, 0},
    };
    CTULMCoordinateSystemFactory factory;
    const CS_Ellipsoid* ellipsoid = factory.CreateFlattenedSphere(L"E", 6378388, 297, nullptr);
    for (const Case& c : cases) {
        // This datum must be made before the guard below exists. The guard lives for one pass of
        // the loop, so the mode is off again when the next case starts.
        const CS_HorizontalDatum* plain = factory.CreateHorizontalDatum(c.name, 1001, ellipsoid, kNoShift, kNoFiles);
        EXPECT_EQ(plain->GetWGS84Parameters()->Dx, 0.0) << "outside projection-file mode";
        PrjMode prj;
        const CS_HorizontalDatum* filled = factory.CreateHorizontalDatum(c.name, 1001, ellipsoid, kNoShift, kNoFiles);
        // The message prints the length of the name, which helps to tell which row failed.
        EXPECT_EQ(filled->GetWGS84Parameters()->Dx, c.dx) << std::wstring(c.name).size();
        EXPECT_EQ(filled->GetWGS84Parameters()->Ez, c.ez);
        EXPECT_EQ(filled->GetWGS84Parameters()->Ppm, c.ppm);
    }
    PrjMode prj;
    // Even this tiny seventh number counts as a given shift, so the values known for the name must
    // not replace it.
    const CS_WGS84ConversionInfo given{0, 0, 0, 0, 0, 0, 1e-6, {}};
    EXPECT_EQ(
        factory.CreateHorizontalDatum(L"D_Belge_1972", 1001, ellipsoid, given, kNoFiles)->GetWGS84Parameters()->Dx, 0.0)
        << "parameters that add up to 1e-6 stay";
}

TEST(CTULMCoordinateSystemFactory, projection_file_mode_renames_degree) {
    CTULMCoordinateSystemFactory factory;
    EXPECT_STREQ(factory.CreateAngularUnit(L"Degree", 1)->GetName(), L"Degree");
    PrjMode prj;
    // The factors 1, 2 and 3 keep the three units apart; with equal ones an existing unit would
    // come back and no name would be chosen.
    EXPECT_STREQ(factory.CreateAngularUnit(L"Degree", 2)->GetName(), L"Degrees");
    // The name is not turned into "Degrees", but it clashes without regard to case with the
    // "Degree" made before the mode was on, hence the suffix.
    EXPECT_STREQ(factory.CreateAngularUnit(L"degree", 3)->GetName(), L"degree~1") << "only Degree itself is renamed";
}

TEST(CTULMCoordinateSystemFactory, system_34_projections_get_a_negative_easting) {
    CTULMCoordinateSystemFactory factory;
    const CBASEParameterSequence none;
    // The class name is in lower case on purpose: the rule has to recognise it in any case.
    const CS_Projection* s34 = factory.CreateProjection(L"", L"transverse_mercator_34", none);
    ASSERT_EQ(s34->GetNumParameters(), 1);
    EXPECT_STREQ(s34->GetParameter(0)->Name, L"negative_easting");
    EXPECT_EQ(s34->GetParameter(0)->Value, 0.0);
    CBASEParameterSequence given;
    given.Add(CS_ProjectionParameter{L"Negative_Easting", 1});
    // A parameter of that name in other letter case counts as present, so none is added and the
    // count stays 1.
    EXPECT_EQ(factory.CreateProjection(L"", L"Transverse_Mercator_34", given)->GetNumParameters(), 1);
    CBASEParameterSequence full;
    // Eleven is the capacity of a projection. The extra parameter finds no slot, and the
    // projection is still made with the eleven it was given.
    for (int i = 0; i < 11; ++i)
        full.Add(CS_ProjectionParameter{L"p", static_cast<double>(i)});
    EXPECT_EQ(factory.CreateProjection(L"", L"Transverse_Mercator_34", full)->GetNumParameters(), 11);
}

TEST(CTULMCoordinateSystemFactory, fitted_and_local_systems) {
    CTULMCoordinateSystemFactory factory;
    const CS_LinearUnit* metre = factory.CreateLinearUnit(L"m", 1);
    CBASEAxisSequence axes;
    axes.Add(Axis(L"X", CS_AO_East));
    axes.Add(Axis(L"Y", CS_AO_North));
    axes.Add(Axis(L"Z", CS_AO_Up));
    // An axis sequence takes three entries and reports the fourth as refused, so the system below
    // has dimension 3.
    EXPECT_FALSE(axes.Add(Axis(L"W", CS_AO_Other)));
    const CS_LocalCoordinateSystem* local =
        factory.CreateLocalCoordinateSystem(L"L", factory.CreateLocalDatum(L"Site", 10000), metre, axes);
    EXPECT_EQ(local->GetDimension(), 3);
    EXPECT_EQ(local->GetAxis(2)->Orientation, CS_AO_Up);
    const CS_FittedCoordinateSystem* fitted = factory.CreateFittedCoordinateSystem(L"F", local, L"ignored", axes);
    // The general call gives a fitted system of the vertical kind, whatever the base is; the base
    // here is a local system.
    EXPECT_EQ(fitted->GetObjectType(), TULM_FITTED_VERTICAL_CS);
    EXPECT_EQ(fitted->GetBaseCoordinateSystem(), local);
    EXPECT_EQ(factory.CreateFromXML(L"<xml/>"), nullptr);
}

TEST(CTULMCoordinateSystemFactory, delete_item_frees_only_listed_objects) {
    CTULMCoordinateSystemFactory factory;
    const CS_LinearUnit* metre = factory.CreateLinearUnit(L"m", 1);
    const CS_AngularUnit* radian = factory.CreateAngularUnit(L"rad", 1);
    // This unit lives on the stack and was never filed, so DeleteItem must look it up in the lists
    // before freeing anything; freeing it would be undefined behaviour.
    CTULMLinearUnit outsider;
    factory.DeleteItem(&outsider);
    factory.DeleteItem(nullptr);
    EXPECT_EQ(factory.GetProductLine(TULM_LINEAR_UNIT).GetSize(), 1);
    factory.DeleteItem(metre);
    EXPECT_EQ(factory.GetProductLine(TULM_LINEAR_UNIT).GetSize(), 0);
    // The angular unit has the same factor as the deleted linear one and must survive, as its list
    // is separate.
    EXPECT_EQ(factory.GetProductLine(TULM_ANGULAR_UNIT).GetAt(0), radian);
    EXPECT_EQ(factory.AddItem(TULM_LINEAR_UNIT, nullptr), -1);
    auto* mine = new CTULMLinearUnit;
    mine->SetName(L"rad");
    // A refused item stays with the caller, which is why the same object can be filed correctly on
    // the next line. The test does not delete it after that.
    EXPECT_EQ(factory.AddItem(TULM_ANGULAR_UNIT, mine), -1) << "filed under another kind";
    EXPECT_EQ(factory.AddItem(TULM_LINEAR_UNIT, mine), 0);
    factory.RemoveAll();
    for (int type = 0; type < TULM_OBJECT_TYPE_COUNT; ++type)
        EXPECT_EQ(factory.GetProductLine(type).GetSize(), 0);
}

TEST(CTULMCoordinateSystemFactory, find_equal_projection_skips_the_argument) {
    CTULMCoordinateSystemFactory factory;
    CBASEParameterSequence k;
    k.Add(CS_ProjectionParameter{L"scale_factor", 1});
    const CS_Projection* first = factory.CreateProjection(L"", L"Stereographic", k);
    // The projection in the list has the argument's own address, so it is passed over; otherwise
    // each listed projection would be reported as its own duplicate.
    EXPECT_EQ(factory.FindEqualProjection(first), nullptr);
    // The copy has another address but equal contents, so the listed original is found. The cast
    // is needed because the copy constructor takes the concrete class.
    CTULMProjection twin(*static_cast<const CTULMProjection*>(first));
    EXPECT_EQ(factory.FindEqualProjection(&twin), first);
}

// A ".prj" read twice in one factory: the second read's projection is rescaled to the first's
// values and the two reads give one system.
TEST(CTULMCoordinateSystemFactory, projection_file_read_twice_gives_one_system) {
    const wchar_t* prj =
        L"PROJCS[\"NAD_1983_StatePlane_California_III_FIPS_0403_Feet\",GEOGCS[\"GCS_North_American_1983\",DATUM[\"D_"
        L"North_American_1983\",SPHEROID[\"GRS_1980\",6378137.0,298.257222101]],PRIMEM[\"Greenwich\",0.0],UNIT["
        L"\"Degree\",0.0174532925199433]],PROJECTION[\"Lambert_Conformal_Conic\"],PARAMETER[\"False_Easting\","
        L"6561666.667],PARAMETER[\"False_Northing\",1640416.667],PARAMETER[\"Central_Meridian\",-120.5],PARAMETER["
        L"\"Standard_Parallel_1\",38.4333333333333],PARAMETER[\"Standard_Parallel_2\",37.0666666666667],PARAMETER["
        L"\"Latitude_Of_Origin\",36.5],UNIT[\"Foot_US\",0.3048006096012192]]";
    CTULMCoordinateSystemFactory factory;
    // Declared after the factory, so the mode ends before the factory is destroyed.
    PrjMode mode;
    const auto* first = static_cast<const CS_ProjectedCoordinateSystem*>(factory.CreateFromWKT(prj));
    ASSERT_NE(first, nullptr);
    // The file says just "Lambert_Conformal_Conic"; the second parallel decides the kind, which
    // works only if the parameters are stored before the class name is set.
    EXPECT_STREQ(first->GetProjection()->GetClassNameW(), L"Lambert_Conformal_Conic_2SP");
    // 6561666.667 US survey feet * 0.3048006096012192 = 2000000.0001016 m.
    EXPECT_NEAR(first->GetProjection()->GetParameter(L"false_easting")->Value, 2000000.0001016, 1e-6);
    EXPECT_STREQ(first->GetGeographicCoordinateSystem()->GetAngularUnit()->GetName(), L"Degrees");
    // On the second read the false easting is still in feet, 6561666.667 against the held
    // 2000000.0001016, so the projections differ at first. They become equal only after the unit
    // is applied.
    EXPECT_EQ(factory.CreateFromWKT(prj), first);
    // Had the second read rescaled the projection already held, the value would now be about
    // 609601.2.
    EXPECT_NEAR(first->GetProjection()->GetParameter(L"false_easting")->Value, 2000000.0001016, 1e-6)
        << "the shared projection is rescaled once";
    EXPECT_EQ(factory.GetProductLine(TULM_PROJECTED_CS).GetSize(), 1);
}

// What a localisation relies on: a fit with the same numbers over the same base is the system
// already held, the numbers can be changed in place, and a compound may lack a part.
TEST(CTULMCoordinateSystemFactory, fitted_systems_are_shared_and_overwritten_in_place) {
    CTULMCoordinateSystemFactory factory;
    const CS_CoordinateSystem* base = factory.CreateFromWKT(
        L"PROJCS[\"P\",GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
        L"UNIT[\"Degree\",0.0174532925199433]],PROJECTION[\"Transverse_Mercator\"],UNIT[\"Meters\",1]]");
    const CS_CoordinateSystem* heights =
        factory.CreateFromWKT(L"VERT_CS[\"V\",VERT_DATUM[\"E\",2002],UNIT[\"Meters\",1],AXIS[\"H\",UP]]");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(heights, nullptr);
    const CS_FittedCoordinateSystem* grid =
        factory.CreateFittedHorizontalCoordinateSystem(L"Fitted Horizontal", base, 10, 20, 1.5, -3, -4, 0.25);
    // The name plays no part in the match; changing the last number from 0.25 to 0.5 is enough to
    // get another system.
    EXPECT_EQ(factory.CreateFittedHorizontalCoordinateSystem(L"Other", base, 10, 20, 1.5, -3, -4, 0.25), grid);
    EXPECT_NE(factory.CreateFittedHorizontalCoordinateSystem(L"Other", base, 10, 20, 1.5, -3, -4, 0.5), grid);
    auto* editable = const_cast<CTULMFittedHorizontalCoordinateSystem*>(
        static_cast<const CTULMFittedHorizontalCoordinateSystem*>(grid));
    // The six numbers differ from one another so that swapped arguments would show: the third is
    // K, the fourth DE and the last Beta.
    EXPECT_EQ(editable->GetK(), 1.5);
    EXPECT_EQ(editable->GetDE(), -3.0);
    EXPECT_EQ(editable->GetBeta(), 0.25);
    // The change goes into the held object itself, so the pointer obtained before sees it, and the
    // text is built anew from the current numbers.
    editable->SetE0(1234.5);
    EXPECT_NE(std::wstring(grid->GetWKT()).find(L"PARAMETER[\"E0\",1234.5]"), std::wstring::npos);

    const CS_FittedCoordinateSystem* plane =
        factory.CreateFittedVerticalCoordinateSystem(L"Fitted Vertical", heights, 45, 800, -500, 0.8, 0.25);
    EXPECT_EQ(plane->GetObjectType(), TULM_FITTED_VERTICAL_CS);
    EXPECT_EQ(factory.CreateFittedVerticalCoordinateSystem(L"Again", heights, 45, 800, -500, 0.8, 0.25), plane);
    const auto* correction = static_cast<const CTULMFittedVerticalCoordinateSystem*>(plane);
    // The third number is read back as Gg and the fourth as L0, which pins the argument order of
    // the vertical fit.
    EXPECT_EQ(correction->GetGg(), -500.0);
    EXPECT_EQ(correction->GetL0(), 0.8);

    const CS_CompoundCoordinateSystem* fitted = factory.CreateCompoundCoordinateSystem(L"Fitted", grid, plane);
    EXPECT_EQ(fitted->GetUnits(0), base->GetUnits(0)); // a fitted part answers with its base's unit
    // Indexes 0 and 1 belong to the two axes of the horizontal part, so index 2 asks the vertical
    // part.
    EXPECT_EQ(fitted->GetUnits(2), heights->GetUnits(0));
    const CS_CompoundCoordinateSystem* headless = factory.CreateCompoundCoordinateSystem(L"H", nullptr, plane);
    ASSERT_NE(headless, nullptr);
    EXPECT_EQ(headless->GetHeadCS(), nullptr);
    // With no head there is nothing to take a unit from, and the answer is null.
    EXPECT_EQ(headless->GetUnits(0), nullptr);
}

} // namespace

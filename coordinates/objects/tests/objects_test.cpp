// Object model: reference counts, names, equality of each kind, system types and azimuths.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coordinates/objects/tulm.h"

namespace {

// The record is a plain aggregate with the orientation first and the text array second, so the
// braces set the number and clear the text before TULMCopyText fills it.
CS_AxisInfo Axis(const wchar_t* name, int orientation) {
    CS_AxisInfo axis{orientation, {}};
    TULMCopyText(axis.Name, name);
    return axis;
}

// Here the text comes first and the number second, the reverse of CS_AxisInfo, so the order inside
// the braces matters.
CS_ProjectionParameter Param(const wchar_t* name, double value) {
    CS_ProjectionParameter p{{}, value};
    TULMCopyText(p.Name, name);
    return p;
}

// A projection holding the given parameters in order.
CTULMProjection Projection(const wchar_t* className, std::initializer_list<CS_ProjectionParameter> parameters) {
    CTULMProjection projection;
    int i = 0;
    for (const CS_ProjectionParameter& p : parameters)
        projection.SetParameter(i++, &p);
    // The slots and the count are set separately; the loop leaves i equal to the number of
    // parameters given, which is 0 for an empty list.
    projection.SetNumParameters(i);
    // The class name goes in last because, in projection-file mode, the name that is stored can
    // depend on the parameters already present. Set earlier, Lambert_Conformal_Conic would have no
    // standard_parallel_2 or scale_factor to be told apart by.
    projection.SetClassName(className);
    return projection;
}

// Scope guard for projection-file mode. The mode lives outside the object, so leaving it on would
// change how later tests store class names; the destructor also runs when a failed ASSERT returns
// early. It ends by switching the mode off, not by restoring the earlier state, so guards must not
// be nested.
class PrjMode {
public:
    PrjMode() { SetPrjLoading(true); }
    ~PrjMode() { SetPrjLoading(false); }
};

TEST(CS_Info, reference_count_never_frees) {
    CTULMLinearUnit unit;
    EXPECT_EQ(unit.GetRefCount(), 0);
    // AddRef returns the count from before the call: it answers 0 here while the next line already
    // reads 1. Release follows the same convention below.
    EXPECT_EQ(unit.AddRef(), 0);
    EXPECT_EQ(unit.GetRefCount(), 1);
    // Counting has to work through a const reference too, since the object model hands out const
    // pointers. The count therefore changes even though the object counts as const.
    const CS_Info& asConst = unit;
    EXPECT_EQ(asConst.AddRef(), 1);
    EXPECT_EQ(asConst.Release(), 2);
    EXPECT_EQ(unit.Release(), 1);
    EXPECT_EQ(unit.Release(), 0);
    // The third Release takes the count from 0 to -1 and the object can still be read. A Release
    // that deleted at zero would be destroying a stack variable here.
    EXPECT_EQ(unit.GetRefCount(), -1);
}

TEST(CS_Info, copy_keeps_the_count_and_assignment_keeps_its_own) {
    CTULMEllipsoid source;
    source.SetName(L"Bessel 1841");
    source.SetAuthority(L"EPSG");
    source.SetAuthorityCode(L"7004");
    source.SetSemiMajorAxis(6377397.155);
    source.AddRef();
    source.AddRef();
    const CTULMEllipsoid copy(source);
    // Copy construction takes over the source's count of 2, although nobody has called AddRef on
    // the copy.
    EXPECT_EQ(copy.GetRefCount(), 2);
    CTULMEllipsoid assigned;
    // One AddRef gives the target a count of 1, different from both the source's 2 and a fresh
    // object's 0, so the check after the assignment can tell which count survived.
    assigned.AddRef();
    assigned = source;
    EXPECT_EQ(assigned.GetRefCount(), 1);
    EXPECT_STREQ(assigned.GetName(), L"Bessel 1841");
    EXPECT_STREQ(assigned.GetAuthority(), L"EPSG");
    EXPECT_STREQ(assigned.GetAuthorityCode(), L"7004");
    EXPECT_EQ(assigned.GetSemiMajorAxis(), 6377397.155);
}

TEST(CS_Info, texts_keep_254_characters_and_optional_texts_are_null) {
    CTULMGeographicCoordinateSystem system;
    // 300 characters are cut to 254 without an error. The same limit is checked for an object
    // name, an axis name and a parameter name, since these are stored by different types.
    system.SetName(std::wstring(300, L'n').c_str());
    EXPECT_EQ(std::wstring(system.GetName()), std::wstring(254, L'n'));
    CTULMAxisInfo axis(std::wstring(300, L'a').c_str(), CS_AO_North);
    EXPECT_EQ(std::wstring(axis.GetName()).size(), 254u);
    CTULMProjectionParameter parameter;
    parameter.SetName(std::wstring(300, L'p').c_str());
    EXPECT_EQ(std::wstring(parameter.GetName()).size(), 254u);

    CTULMLinearUnit unit;
    CTULMProjection projection;
    CTULMCompoundCoordinateSystem compound;
    CTULMFittedVerticalCoordinateSystem fitted;
    // Reading through the base class covers five kinds in one loop. Callers must expect a null
    // pointer, not an empty string, for a text that was not set.
    const CS_Info* kinds[] = {&system, &unit, &projection, &compound, &fitted};
    for (const CS_Info* info : kinds) {
        EXPECT_EQ(info->GetAlias(), nullptr);
        EXPECT_EQ(info->GetAbbreviation(), nullptr);
        EXPECT_EQ(info->GetRemarks(), nullptr);
        EXPECT_EQ(info->GetXML(), nullptr);
    }
}

TEST(CTULMLinearUnit, equal_by_factor_within_1e12_whatever_the_name) {
    struct Case {
        const wchar_t* name;
        double factor;
        bool equal;
    };
    // The factors lie on both sides of the tolerance: 1.0000000000001 is off by 1e-13 and still
    // equal, 1.000000001 is off by 1e-9 and is not. The first row has another name but the same
    // factor, which shows that the name plays no part.
    const Case cases[] = {{L"metre", 1.0, true}, {L"Meter", 1.0000000000001, true}, {L"Meter", 1.000000001, false}};
    CTULMLinearUnit meter;
    meter.SetName(L"Meter");
    meter.SetMetersPerUnit(1.0);
    for (const Case& c : cases) {
        CTULMLinearUnit other;
        other.SetName(c.name);
        other.SetMetersPerUnit(c.factor);
        EXPECT_EQ(meter == other, c.equal) << c.factor;
        EXPECT_EQ(meter != other, !c.equal);
    }
    EXPECT_EQ(meter.GetIUnitsPerUnit(), 1.0);
}

TEST(CTULMEllipsoid, names_compare_up_to_the_tilde_and_with_case) {
    struct Case {
        const wchar_t* name;
        bool equal;
    };
    // Text from the tilde on is dropped before comparing, so "Bessel 1841~2" counts as "Bessel
    // 1841". What remains must match in full: "Bessel 184" is a mere prefix and fails, as does a
    // change of case.
    const Case cases[] = {
        {L"Bessel 1841~2", true}, {L"Bessel 1841", true}, {L"bessel 1841", false}, {L"Bessel 184", false}};
    CTULMEllipsoid bessel;
    bessel.SetName(L"Bessel 1841");
    bessel.SetSemiMajorAxis(6377397.155);
    bessel.SetInverseFlattening(299.1528128);
    for (const Case& c : cases) {
        // Starting from a copy leaves the name as the one difference, so the axis and flattening
        // cannot decide the result.
        CTULMEllipsoid other(bessel);
        other.SetName(c.name);
        EXPECT_EQ(bessel == other, c.equal) << std::wstring(c.name).size();
    }
    CTULMEllipsoid flatter(bessel);
    // The flattening differs by 1e-8, which is already too much for two ellipsoids of the same
    // name to be equal.
    flatter.SetInverseFlattening(299.15281281);
    EXPECT_FALSE(bessel == flatter);
}

TEST(CTULMPrimeMeridian, equal_by_name_and_longitude) {
    CTULMPrimeMeridian paris;
    paris.SetName(L"Paris");
    paris.SetLongitude(0.04079234439015428);
    CTULMPrimeMeridian paris2(paris);
    paris2.SetName(L"Paris~1");
    EXPECT_TRUE(paris == paris2);
    // This is about 1e-11 away from the first longitude. The names still match up to the tilde, so
    // the longitude alone makes the two differ.
    paris2.SetLongitude(0.0407923444);
    EXPECT_FALSE(paris == paris2);
}

TEST(CTULMHorizontalDatum, equal_needs_the_same_ellipsoid_object_and_ignores_3dim) {
    CTULMEllipsoid e1, e2;
    e1.SetName(L"Bessel 1841");
    // e2 now has the same contents as e1 but another address, which is what separates comparison
    // by value from comparison by pointer below.
    e2 = e1;
    CTULMHorizontalDatum a, b;
    a.SetName(L"DHDN");
    a.SetEllipsoid(&e1);
    const CTULMWGS84ConversionInfo shift(598.1, 73.7, 418.2, 0.202, 0.045, -2.455, 6.7);
    a.SetWGS84Parameters(&shift);
    b = a;
    EXPECT_TRUE(a == b);
    const CTULM3DIMInfo files(L"a.lbf", L"a.cop");
    b.Set3DIMParameters(&files);
    EXPECT_TRUE(a == b) << "3DIM files are not compared";
    b.SetEllipsoid(&e2);
    EXPECT_FALSE(a == b) << "an equal ellipsoid that is another object";
    // The shared ellipsoid is put back first; otherwise the datum type would not be the sole cause
    // of the inequality that follows.
    b.SetEllipsoid(&e1);
    b.SetDatumType(1002);
    EXPECT_FALSE(a == b);
}

TEST(CTULMHorizontalDatum, assignment_keeps_the_target_3dim_files) {
    CTULMHorizontalDatum source, target;
    source.SetName(L"DHDN 3DIM");
    const CTULM3DIMInfo sourceFiles(L"src.lbf", L"src.cop"), targetFiles(L"dst.lbf", L"dst.cop");
    source.Set3DIMParameters(&sourceFiles);
    // Both sides get their own files, so the result shows which pair survives: the name comes from
    // the source while the file names stay those of the target.
    target.Set3DIMParameters(&targetFiles);
    target = source;
    EXPECT_STREQ(target.GetName(), L"DHDN 3DIM");
    EXPECT_STREQ(target.Get3DIMParameters()->LBFFileName, L"dst.lbf");
    EXPECT_STREQ(target.Get3DIMParameters()->COPFileName, L"dst.cop");
}

TEST(CTULMVerticalDatum, ellipsoidal_datums_are_equal_whatever_their_names) {
    struct Case {
        int type;
        bool equal;
    };
    // The two datums have different names in both passes. With type 2002 the names are ignored and
    // they are equal; with 2005 the names count and they are not.
    for (const Case c : {Case{2002, true}, Case{2005, false}}) {
        CTULMVerticalDatum a, b;
        a.SetName(L"Ellipsoid");
        b.SetName(L"WGS 84");
        a.SetDatumType(c.type);
        b.SetDatumType(c.type);
        EXPECT_EQ(a == b, c.equal) << c.type;
    }
    CTULMLocalDatum l1, l2;
    l1.SetName(L"Site");
    l2.SetName(L"Site~3");
    // 10000 is the type a local datum has before anyone sets one. Both datums share it, so the
    // first comparison rests on the names, which agree up to the tilde.
    EXPECT_EQ(l1.GetDatumType(), 10000);
    EXPECT_TRUE(l1 == l2);
    l2.SetDatumType(10001);
    EXPECT_FALSE(l1 == l2);
}

TEST(CTULMWGS84ConversionInfo, records_compare_numbers_not_the_area_of_use) {
    CTULMWGS84ConversionInfo a(1, 2, 3, 4, 5, 6, 7), b(a);
    b.SetName(L"Germany");
    EXPECT_TRUE(a == b);
    EXPECT_STREQ(b.GetAreaOfUse(), L"Germany");
    // A gap of 2e-12 is already enough to make the records differ, which bounds the tolerance for
    // this number from above.
    b.SetPpm(7 + 2e-12);
    EXPECT_TRUE(a != b);
    // The free functions report failure by returning 0 for a null argument, whether it is the
    // destination of a copy or one side of a comparison.
    EXPECT_EQ(CopyWGS84ConversionInfo(nullptr, a), 0);
    EXPECT_EQ(EqualWGS84ConversionInfo(a, nullptr), 0);
    // The cast turns b into a pointer to its plain record and so selects the assignment from a
    // record. Unlike the comparison, this assignment carries the area of use along with the
    // numbers.
    a = static_cast<const CS_WGS84ConversionInfo*>(b);
    EXPECT_TRUE(a == b);
    EXPECT_STREQ(a.GetAreaOfUse(), L"Germany");
}

TEST(CTULM3DIMInfo, file_names_compare_without_case) {
    const CTULM3DIMInfo a(L"BW.LBF", L"bw.cop");
    // Both names differ in case here, one in each direction, so folding just one side would not be
    // enough.
    EXPECT_TRUE(a == CTULM3DIMInfo(L"bw.lbf", L"BW.COP"));
    EXPECT_FALSE(a == CTULM3DIMInfo(L"bw.lbf", L"other.cop"));
    EXPECT_EQ(Equal3DIMInfo(a, nullptr), 0);
    EXPECT_EQ(Copy3DIMInfo(nullptr, a), 0);
}

TEST(CTULMAxisInfo, axes_compare_by_orientation_only) {
    const CS_AxisInfo lat = Axis(L"Lat", CS_AO_North);
    // Its name differs from lat but its orientation is the same, while east below shares the name
    // and differs in orientation. Together they show that the orientation decides.
    const CS_AxisInfo northing = Axis(L"Northing", CS_AO_North);
    const CS_AxisInfo east = Axis(L"Lat", CS_AO_East);
    EXPECT_EQ(EqualAxisInfo(&lat, &northing), 1);
    EXPECT_EQ(EqualAxisInfo(&lat, &east), 0);
    EXPECT_EQ(EqualAxisInfo(&lat, nullptr), 0);
    CTULMAxisInfo axis(L"kept", CS_AO_Up);
    // The cast gives the null pointer the record type, which selects the assignment from a record.
    // Assigning null leaves the axis as it was instead of clearing it.
    axis = static_cast<const CS_AxisInfo*>(nullptr);
    EXPECT_STREQ(axis.GetName(), L"kept");
    EXPECT_EQ(axis.GetOrientation(), CS_AO_Up);
}

TEST(CTULMProjection, type_follows_the_class_name_without_case) {
    struct Case {
        const wchar_t* className;
        EProjectionType type;
    };
    // A name must match as a whole, apart from case. Transverse_Mercator_OSTN extends one known
    // name and is a prefix of another, yet stays unknown. Gauss_Kruger and Polar_Stereographic are
    // unknown too, because they are translated in projection-file mode and this test runs outside
    // it.
    const Case cases[] = {
        {L"KROVAK", EPT_KROVAK},
        {L"krovak", EPT_KROVAK},
        {L"Krovak_North", EPT_UNKNOWN},
        {L"transverse_mercator", EPT_TRANSVERSE_MERCATOR},
        {L"Transverse_Mercator_OSTN", EPT_UNKNOWN},
        {L"Transverse_Mercator_OSTN02", EPT_TRANSVERSE_MERCATOR_OSTN02},
        {L"Lambert_Conformal_Conic", EPT_UNKNOWN},
        {L"Lambert_Conformal_Conic_2SP_Belgium", EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM},
        {L"Oblique_Stereographic_SP1970", EPT_OBLIQUE_STEREOGRAPHIC_SP1970},
        {L"Gauss_Kruger", EPT_UNKNOWN},
        {L"Polar_Stereographic", EPT_UNKNOWN},
        {L"", EPT_UNKNOWN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Projection(c.className, {}).GetType(), c.type) << std::wstring(c.className).size();
}

TEST(CTULMProjection, projection_file_mode_normalises_class_names) {
    struct Case {
        const wchar_t* given;
        // The list refers to an array it does not own. Brace initialisation inside the local table
        // keeps those arrays alive as long as the table; assigning a new list to this member later
        // would leave it pointing at an array that is gone.
        std::initializer_list<CS_ProjectionParameter> parameters;
        const wchar_t* prjStored;
        const wchar_t* implied = nullptr; // a parameter the projection-file name implies, and its value
        double impliedValue = 0.0;
    };
    // The Lambert rows show the name being chosen from the parameters: a second standard parallel
    // gives 2SP, a scale factor gives 1SP, and with neither the name stays as given. Where both
    // Azimuth and XY_Plane_Rotation are present, the grid angle takes the rotation, for example
    // -36.8698976388889 and not -36.9742095; with Azimuth alone it takes the azimuth.
    const Case cases[] = {
        {L"Lambert_Conformal_Conic",
         {Param(L"standard_parallel_1", 49), Param(L"standard_parallel_2", 44)},
         L"Lambert_Conformal_Conic_2SP"},
        {L"lambert_conformal_conic",
         {Param(L"standard_parallel_1", 49), Param(L"scale_factor", 0.9999)},
         L"Lambert_Conformal_Conic_1SP"},
        {L"Lambert_Conformal_Conic", {Param(L"central_meridian", 3)}, L"Lambert_Conformal_Conic"},
        {L"GAUSS_KRUGER", {}, L"Transverse_Mercator"},
        {L"Mercator", {}, L"Mercator"},
        {L"Albers", {}, L"Albers"},
        {L"Double_Stereographic", {}, L"Oblique_Stereographic"},
        {L"Polar_Stereographic", {}, L"Stereographic"},
        {L"Stereographic_North_Pole", {}, L"Stereographic", L"latitude_of_origin", 90.0},
        {L"Stereographic_South_Pole", {}, L"Stereographic", L"latitude_of_origin", -90.0},
        {L"Hotine_Oblique_Mercator_Azimuth_Natural_Origin",
         {Param(L"Azimuth", -22.74444)},
         L"Hotine_Oblique_Mercator",
         L"rectified_grid_angle",
         -22.74444},
        {L"Rectified_Skew_Orthomorphic_Natural_Origin",
         {Param(L"Azimuth", -36.9742095), Param(L"XY_Plane_Rotation", -36.8698976388889)},
         L"Hotine_Oblique_Mercator",
         L"rectified_grid_angle",
         -36.8698976388889},
        {L"Hotine_Oblique_Mercator_Azimuth_Center",
         {Param(L"Azimuth", 90)},
         L"Oblique_Mercator",
         L"rectified_grid_angle",
         90.0},
        {L"Rectified_Skew_Orthomorphic_Center",
         {Param(L"Azimuth", 53.3158204722222), Param(L"XY_Plane_Rotation", 53.1301023611111)},
         L"Oblique_Mercator",
         L"rectified_grid_angle",
         53.1301023611111},
        {L"Cassini", {}, L"Cassini_Soldner"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Projection(c.given, c.parameters).GetClassNameW(), c.given) << "outside projection-file mode";
        // The guard starts after the check outside the mode and ends with this turn of the loop,
        // so the next row's first check runs with the mode off again.
        PrjMode prj;
        // The projection has to be built anew under the guard, since the name is translated when
        // it is set, not when it is read.
        const CTULMProjection projection = Projection(c.given, c.parameters);
        EXPECT_STREQ(projection.GetClassNameW(), c.prjStored);
        if (c.implied != nullptr) {
            // ASSERT rather than EXPECT, because the next line dereferences the pointer.
            ASSERT_NE(projection.GetParameter(c.implied), nullptr) << c.implied;
            EXPECT_EQ(projection.GetParameter(c.implied)->Value, c.impliedValue);
            // The rotation becomes the grid angle rather than a second one beside it.
            EXPECT_EQ(projection.GetParameter(L"XY_Plane_Rotation"), nullptr);
        }
    }
}

TEST(CTULMProjection, equal_in_any_parameter_order) {
    const CTULMProjection a =
        Projection(L"Transverse_Mercator",
                   {Param(L"latitude_of_origin", 0), Param(L"central_meridian", 9), Param(L"scale_factor", 0.9996),
                    Param(L"false_easting", 500000), Param(L"false_northing", 0)});
    // Both the order and the case of the names differ from a, so parameters have to be paired by
    // name, not by slot.
    const CTULMProjection reordered =
        Projection(L"transverse_mercator",
                   {Param(L"FALSE_NORTHING", 0), Param(L"false_easting", 500000), Param(L"scale_factor", 0.9996),
                    Param(L"central_meridian", 9), Param(L"latitude_of_origin", 0)});
    // The scale factor is off by 1e-9, beyond what the comparison accepts.
    const CTULMProjection off =
        Projection(L"Transverse_Mercator", {Param(L"latitude_of_origin", 0), Param(L"central_meridian", 9),
                                            Param(L"scale_factor", 0.9996 + 1e-9), Param(L"false_easting", 500000),
                                            Param(L"false_northing", 0)});
    // The parameter left out has the value 0 in a. A missing parameter is thus not treated as
    // zero, and the two projections differ.
    const CTULMProjection fewer =
        Projection(L"Transverse_Mercator", {Param(L"latitude_of_origin", 0), Param(L"central_meridian", 9),
                                            Param(L"scale_factor", 0.9996), Param(L"false_easting", 500000)});
    EXPECT_TRUE(a == reordered);
    EXPECT_FALSE(a == off);
    EXPECT_FALSE(a == fewer);
    ASSERT_NE(a.GetParameter(L"FALSE_EASTING"), nullptr);
    EXPECT_EQ(a.GetParameter(L"FALSE_EASTING")->Value, 500000);
    // Lookup ignores case but needs the whole name; one extra letter finds nothing.
    EXPECT_EQ(a.GetParameter(L"false_eastings"), nullptr);
    // Valid slots run from 0 to 10 whatever the count says. Five parameters are set here, yet slot
    // 10 still gives a pointer, so loops over the parameters must stop at GetNumParameters and not
    // at the first null.
    EXPECT_NE(a.GetParameter(10), nullptr) << "every slot is reachable";
    EXPECT_EQ(a.GetParameter(11), nullptr);
    EXPECT_EQ(a.GetParameter(-1), nullptr);

    const CS_ProjectionParameter k1 = Param(L"scale_factor", 0.9996), k2 = Param(L"Scale_Factor", 0.9996);
    EXPECT_EQ(EqualProjectionParameter(&k1, &k2), 1);
}

TEST(CTULMProjection, assignment_copies_every_slot) {
    const CTULMProjection source = Projection(L"Krovak", {Param(L"azimuth", 30.28813972222222)});
    CTULMProjection target;
    // The target is constructed first so that this line runs the assignment operator and not the
    // copy constructor.
    target = source;
    EXPECT_TRUE(target == source);
    EXPECT_STREQ(target.GetClassNameW(), L"Krovak");
    EXPECT_EQ(target.GetNumParameters(), 1);
}

// A small model of each kind, wired by hand.
struct Model {
    // Parts are declared before the systems that point to them. Members are destroyed in reverse
    // order, so a system goes away before the units, datums and axes' owners it refers to.
    CTULMAngularUnit degree;
    CTULMLinearUnit metre;
    CTULMEllipsoid wgs84;
    CTULMPrimeMeridian greenwich;
    CTULMHorizontalDatum datum;
    CTULMGeographicCoordinateSystem geographic;
    CTULMProjection projection;
    CTULMProjectedCoordinateSystem projected;
    CTULMVerticalDatum ellipsoidal;
    CTULMVerticalCoordinateSystem vertical;
    CTULMCompoundCoordinateSystem compound;

    // The systems are linked by the addresses of sibling members. A copied Model would still refer
    // to the parts of the first one, so the tests build their own and do not copy it.
    Model() {
        degree.SetRadiansPerUnit(0.017453292519943295);
        metre.SetMetersPerUnit(1);
        datum.SetEllipsoid(&wgs84);
        geographic.SetAngularUnit(&degree);
        geographic.SetPrimeMeridian(&greenwich);
        geographic.SetHorizontalDatum(&datum);
        // Longitude goes to axis 0 and latitude to axis 1. This order matters, because geographic
        // systems with the same two axes swapped are not equal.
        const CS_AxisInfo lon = Axis(L"Long", CS_AO_East), lat = Axis(L"Lat", CS_AO_North);
        geographic.SetAxis(0, &lon);
        geographic.SetAxis(1, &lat);
        projected.SetGeographicCoordinateSystem(&geographic);
        projected.SetProjection(&projection);
        projected.SetLinearUnit(&metre);
        // 2002 is the ellipsoidal datum type, which gives the vertical system height type 1; a
        // test below changes it to 2005 and gets 2.
        ellipsoidal.SetDatumType(2002);
        vertical.SetVerticalDatum(&ellipsoidal);
        vertical.SetVerticalUnit(&metre);
        const CTULMAxisInfo up(L"Height", CS_AO_Up);
        vertical.SetAxis(0, &up);
        compound.SetHeadCS(&geographic);
        compound.SetTailCS(&vertical);
    }
};

TEST(CTULMCompoundCoordinateSystem, answers_from_its_head_and_tail) {
    Model m;
    EXPECT_EQ(m.compound.GetDimension(), 3);
    EXPECT_EQ(m.compound.GetSystemType(), 3002);
    EXPECT_EQ(m.compound.GetSystemTypeEx(), 3003);
    // The compound numbers its axes straight through: 0 and 1 belong to the two-dimensional head,
    // and 2 becomes axis 0 of the tail. The unit index is split the same way, so 1 gives the
    // head's degree and 2 the tail's metre.
    EXPECT_EQ(m.compound.GetAxis(0), m.geographic.GetAxis(0));
    EXPECT_EQ(m.compound.GetAxis(2), m.vertical.GetAxis(0));
    EXPECT_EQ(m.compound.GetAxis(3), nullptr);
    EXPECT_EQ(m.compound.GetUnits(1), &m.degree);
    EXPECT_EQ(m.compound.GetUnits(2), &m.metre);
    EXPECT_EQ(m.compound.GetHeightType(), 1);
    EXPECT_EQ(m.compound.GetDefaultEnvelope(), m.geographic.GetDefaultEnvelope());
    // Swapping the head changes the answers at once: the extended type goes from 3003 for a
    // geographic head to 3004 for a projected one, and unit 0 becomes the metre.
    m.compound.SetHeadCS(&m.projected);
    EXPECT_EQ(m.compound.GetSystemTypeEx(), 3004);
    EXPECT_EQ(m.compound.GetUnits(0), &m.metre);
}

TEST(CS_CoordinateSystem, system_and_height_types_of_each_kind) {
    Model m;
    CTULMGeocentricCoordinateSystem geocentric;
    CTULMLocalCoordinateSystem local;
    CTULMFittedHorizontalCoordinateSystem fittedH;
    fittedH.SetBaseCoordinateSystem(&m.projected);
    CTULMFittedVerticalCoordinateSystem fittedV;
    fittedV.SetBaseCoordinateSystem(&m.vertical);
    struct Case {
        const CS_CoordinateSystem* system;
        int type, typeEx, height, dimension;
    };
    // The plain and extended types differ just for the compound, 3002 against 3003. The fitted
    // vertical system reports height type 3 although its base reports 1, so the height type is not
    // passed on from the base.
    const Case cases[] = {
        {&m.geographic, 2001, 2001, 0, 2}, {&m.projected, 2002, 2002, 0, 2}, {&geocentric, 3001, 3001, 0, 3},
        {&m.vertical, 1000, 1000, 1, 1},   {&local, 2000, 2000, 0, 2},       {&fittedH, 2003, 2003, 0, 2},
        {&fittedV, 1001, 1001, 3, 1},      {&m.compound, 3002, 3003, 1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.system->GetSystemType(), c.type);
        EXPECT_EQ(c.system->GetSystemTypeEx(), c.typeEx) << c.type;
        EXPECT_EQ(c.system->GetHeightType(), c.height) << c.type;
        EXPECT_EQ(c.system->GetDimension(), c.dimension) << c.type;
        EXPECT_EQ(CS_CoordinateSystem::GetSafeSystemType(c.system), c.type);
    }
    // The static forms accept a null system and answer 0, a value that no system in the table has
    // as its type.
    EXPECT_EQ(CS_CoordinateSystem::GetSafeSystemType(nullptr), 0);
    EXPECT_EQ(CS_CoordinateSystem::GetSafeHeightType(nullptr), 0);
    EXPECT_EQ(CS_CoordinateSystem::GetSafeSystemTypeEx(nullptr), 0);

    // Changing the datum in place is enough: the vertical system looks at its datum when asked, so
    // its height type moves from 1 to 2 without being set again.
    m.ellipsoidal.SetDatumType(2005);
    EXPECT_EQ(m.vertical.GetHeightType(), 2);
    // A local system's type depends on its dimension: 2000 with two axes and 3000 with three,
    // where it also gains height type 3.
    local.SetDimension(3);
    EXPECT_EQ(local.GetSystemType(), 3000);
    EXPECT_EQ(local.GetHeightType(), 3);
    // A dimension of 4 is refused silently and the previous value of 3 stays.
    local.SetDimension(4);
    EXPECT_EQ(local.GetDimension(), 3);
    EXPECT_EQ(fittedH.GetAxis(1), m.projected.GetAxis(1)) << "a fitted system answers with its base's axes";
    EXPECT_EQ(m.geographic.GetNumConversionToWGS84(), 1);
    // The index is ignored: 0 and 7 both lead to the one set of parameters held by the datum, in
    // line with the count of 1.
    EXPECT_EQ(m.geographic.GetWGS84ConversionInfo(0), m.geographic.GetWGS84ConversionInfo(7));
    EXPECT_EQ(m.geographic.GetWGS84ConversionInfo(0), m.datum.GetWGS84Parameters());
    EXPECT_EQ(m.projected.GetHorizontalDatum(), &m.datum);
}

TEST(CTULMGeographicCoordinateSystem, equal_by_components_and_axis_orientations) {
    Model m;
    CTULMGeographicCoordinateSystem other(m.geographic);
    other.SetName(L"another name");
    // The names differ from those in Model but the directions match, so the systems remain equal
    // until the two axes are swapped.
    const CS_AxisInfo e = Axis(L"E", CS_AO_East), n = Axis(L"N", CS_AO_North);
    other.SetAxis(0, &e);
    other.SetAxis(1, &n);
    EXPECT_TRUE(m.geographic == other);
    other.SetAxis(0, &n);
    other.SetAxis(1, &e);
    EXPECT_FALSE(m.geographic == other);
    other.SetAxis(2, &e); // outside the table: nothing changes
    EXPECT_EQ(other.GetAxis(2), nullptr);

    // Same contents, different address. The copied projected system still shares the original's
    // projection and is equal; pointing it at this object breaks the equality.
    CTULMProjection equalProjection(m.projection);
    CTULMProjectedCoordinateSystem projected(m.projected);
    EXPECT_TRUE(projected == m.projected);
    projected.SetProjection(&equalProjection);
    EXPECT_FALSE(projected == m.projected) << "equal projections that are two objects";
}

TEST(CTULMProjectedCoordinateSystem, projection_file_mode_rescales_false_easting_once) {
    CTULMLinearUnit usFoot;
    usFoot.SetMetersPerUnit(0.3048006096012192);
    CTULMLinearUnit metre;
    metre.SetMetersPerUnit(1);
    for (bool prj : {false, true}) {
        // A fresh projection is needed in each pass because rescaling changes the caller's object
        // in place; a reused one would carry scaled values along.
        CTULMProjection projection = Projection(
            L"Lambert_Conformal_Conic_2SP",
            {Param(L"False_Easting", 2000000), Param(L"false_northing", 500000), Param(L"central_meridian", -120.5)});
        CTULMProjectedCoordinateSystem system;
        system.SetProjection(&projection);
        // The mode is on just while the units are set, since that is the step that rescales. It is
        // switched off again before the checks so that it cannot affect later tests.
        SetPrjLoading(prj);
        system.SetLinearUnit(&usFoot);
        system.SetUnits(1, &metre);
        SetPrjLoading(false);
        // In projection-file mode the offsets turn from feet into metres: 2000000 *
        // 0.3048006096012192 gives about 609601.219. Outside it they keep their value. The central
        // meridian is an angle and must not be scaled in either mode.
        const double expectedEasting = prj ? 2000000 * 0.3048006096012192 : 2000000;
        EXPECT_DOUBLE_EQ(projection.GetParameter(L"false_easting")->Value, expectedEasting) << prj;
        EXPECT_DOUBLE_EQ(projection.GetParameter(L"false_northing")->Value, prj ? 500000 * 0.3048006096012192 : 500000);
        EXPECT_EQ(projection.GetParameter(L"central_meridian")->Value, -120.5);
        EXPECT_EQ(system.GetLinearUnit(), &metre);
    }
}

TEST(CTULMProjectedCoordinateSystem, ground_system_azimuth) {
    struct Case {
        const wchar_t* className;
        double latTarget, lonTarget;
        double azimuth;
    };
    // Angles are in radians, clockwise from north, from 0 up to 2 pi. In the first row the target
    // is 0.01 degrees north and east; the eastward part shrinks by cos 45 = 0.7071, and
    // atan2(0.7071, 1) gives 0.61548. South-west adds pi to that (3.75707), and north-west is 2 pi
    // minus it (5.66771).
    const Case cases[] = {
        {L"Ground_System", 45.01, 7.01, 0.6154797086703873}, {L"Ground_System", 44.99, 6.99, 3.757072362260218},
        {L"Ground_System", 45.01, 6.99, 5.667705598509161},  {L"Ground_System", 45.01, 7, 0},
        {L"Ground_System", 45, 7.01, 1.5707963267948966},    {L"Ground_System", 44.99, 7, 3.141592653589793},
        {L"Ground_System", 45, 6.99, 4.71238898038469},      {L"GROUND_SYSTEM", 45.01, 7.01, 0.6154797086703873},
    };
    CTULMProjectedCoordinateSystem system;
    for (const Case& c : cases) {
        const CTULMProjection projection = Projection(
            c.className, {Param(L"latitude_of_origin", 45), Param(L"longitude_of_origin", 7),
                          Param(L"latitude_of_target", c.latTarget), Param(L"longitude_of_target", c.lonTarget)});
        system.SetProjection(&projection);
        EXPECT_NEAR(system.GetAzimuth(), c.azimuth, 1e-15) << c.latTarget << " " << c.lonTarget;
    }
    // With the target or the other origin coordinate absent, the azimuth falls back to 0, the same
    // value as for a target due north.
    const CTULMProjection missing = Projection(L"Ground_System", {Param(L"latitude_of_origin", 45)});
    system.SetProjection(&missing);
    EXPECT_EQ(system.GetAzimuth(), 0.0);

    const CTULMProjection azimuth = Projection(L"Ground_System_Azimuth", {Param(L"azimuth_of_target", 30)});
    system.SetProjection(&azimuth);
    EXPECT_DOUBLE_EQ(system.GetAzimuth(), 0.5235987755982988);
    // For this class GetAzimuth needs the exact spelling, although GetType recognises the
    // lower-case name. The plain Ground_System accepts other case, as the last row of the table
    // shows.
    const CTULMProjection lowerCase = Projection(L"ground_system_azimuth", {Param(L"azimuth_of_target", 30)});
    system.SetProjection(&lowerCase);
    EXPECT_EQ(system.GetAzimuth(), 0.0);
    EXPECT_EQ(lowerCase.GetType(), EPT_GROUND_SYSTEM_AZIMUTH);
}

TEST(CTULMFittedHorizontalCoordinateSystem, azimuth_adds_beta_to_the_base) {
    CTULMProjectedCoordinateSystem base;
    const CTULMProjection azimuth = Projection(L"Ground_System_Azimuth", {Param(L"azimuth_of_target", 30)});
    base.SetProjection(&azimuth);
    CTULMFittedHorizontalCoordinateSystem fitted;
    fitted.SetBaseCoordinateSystem(&base);
    // Beta is added as it stands, in radians: pi / 6 from the base plus 0.01 gives about 0.5336.
    fitted.SetBeta(0.01);
    EXPECT_DOUBLE_EQ(fitted.GetAzimuth(), base.GetAzimuth() + 0.01);
    // A fitted vertical system on the same base answers 0 and does not pass on the base's azimuth.
    CTULMFittedVerticalCoordinateSystem vertical;
    vertical.SetBaseCoordinateSystem(&base);
    EXPECT_EQ(vertical.GetAzimuth(), 0.0);
    EXPECT_EQ(fitted.GetToBase(), nullptr);
}

TEST(CTULMLocalCoordinateSystem, equality_counts_only_the_axes_in_use) {
    CTULMLinearUnit metre;
    CTULMLocalDatum datum;
    CTULMLocalCoordinateSystem a, b;
    // Unit and datum are shared by address so that the axes are left as the one possible
    // difference.
    for (CTULMLocalCoordinateSystem* s : {&a, &b}) {
        s->SetLinearUnit(&metre);
        s->SetLocalDatum(&datum);
        s->SetDimension(2);
    }
    const CS_AxisInfo up = Axis(L"Z", CS_AO_Up);
    // Axis 2 can be set while the dimension is 2, and it then has no effect on equality. Raising
    // both systems to 3 brings it into the comparison, and b has no matching axis.
    a.SetAxis(2, &up);
    EXPECT_TRUE(a == b);
    a.SetDimension(3);
    b.SetDimension(3);
    EXPECT_FALSE(a == b);
}

} // namespace

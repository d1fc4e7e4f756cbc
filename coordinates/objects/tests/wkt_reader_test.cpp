// The WKT reader: the grammar it accepts, what it builds, how errors end a parse, and texts of
// other programs (PROJ's GDAL and ESRI dialects) and of our own dialect read, written and read again.
#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coordinates/objects/tulm.h"

namespace {

namespace fs = std::filesystem;

// Keeps projection-file mode on for as long as the object lives. The mode is set by a free
// function and not on a factory, so it has to be off again before another test reads ordinary
// text; the destructor sees to that even when a failed ASSERT returns from the test early. It sets
// the mode to off rather than back to its former value, so guards must not be nested: the inner
// one would end the mode for the outer one too.
class PrjMode {
public:
    PrjMode() { SetPrjLoading(true); }
    ~PrjMode() { SetPrjLoading(false); }
};

// Every fixture is ASCII, so each byte is one character.
std::wstring ReadFixture(const fs::path& path) {
    // Binary mode hands over the line ends as they stand in the file, which is why both kinds of
    // line end characters are stripped below. A file that cannot be opened gives an empty text,
    // which the reader refuses, so a misspelt fixture name shows up as a null system and not as an
    // error here.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return std::wstring(text.begin(), text.end());
}

// Lists whatever the folder holds, without a filter on the extension, so a file dropped into it
// becomes a test case of the round trips by itself. A folder that does not exist makes the
// iterator throw.
std::vector<fs::path> Fixtures(const char* folder) {
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(fs::path(VELTRA_TEST_DATA) / folder))
        paths.push_back(entry.path());
    // The order of a directory iterator is unspecified; sorting makes failures appear in the same
    // order on each run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Structural comparison of two systems of different factories: names up to a "~" suffix, numbers
// within 1e-12 or 15 significant digits (what the text keeps), components recursively.
class Same {
public:
    // Walks both systems in step and stops at the first difference. The kind is compared before
    // any cast, since the static_casts below rely on both sides being of the type that the switch
    // selects from a alone. Compound and fitted systems call back into this method for their
    // parts, so a difference deep inside a base system makes the whole comparison false.
    bool Systems(const CS_CoordinateSystem* a, const CS_CoordinateSystem* b) {
        // Two null systems count as equal and leave why empty; one null against a system is a
        // difference.
        if (a == nullptr || b == nullptr)
            return Fail("missing system", a == b);
        // When the names differ, Names has already recorded "name" and this wider reason is not
        // stored; "kind or name" therefore appears when the kinds differ.
        if (a->GetObjectType() != b->GetObjectType() || !Names(a, b))
            return Fail("kind or name", false);
        switch (a->GetObjectType()) {
        // No axes are compared at this level: the head and the tail each compare their own.
        case TULM_COMPOUND_CS: {
            auto* x = static_cast<const CS_CompoundCoordinateSystem*>(a);
            auto* y = static_cast<const CS_CompoundCoordinateSystem*>(b);
            return Systems(x->GetHeadCS(), y->GetHeadCS()) && Systems(x->GetTailCS(), y->GetTailCS());
        }
        case TULM_PROJECTED_CS: {
            auto* x = static_cast<const CS_ProjectedCoordinateSystem*>(a);
            auto* y = static_cast<const CS_ProjectedCoordinateSystem*>(b);
            return Systems(x->GetGeographicCoordinateSystem(), y->GetGeographicCoordinateSystem()) &&
                   Projections(x->GetProjection(), y->GetProjection()) &&
                   Units(x->GetLinearUnit(), y->GetLinearUnit()) && Axes(a, b, 2);
        }
        case TULM_GEOGRAPHIC_CS: {
            auto* x = static_cast<const CS_GeographicCoordinateSystem*>(a);
            auto* y = static_cast<const CS_GeographicCoordinateSystem*>(b);
            return Datums(x->GetHorizontalDatum(), y->GetHorizontalDatum()) &&
                   Meridians(x->GetPrimeMeridian(), y->GetPrimeMeridian()) &&
                   Units(x->GetAngularUnit(), y->GetAngularUnit()) && Axes(a, b, 2);
        }
        case TULM_GEOCENTRIC_CS: {
            auto* x = static_cast<const CS_GeocentricCoordinateSystem*>(a);
            auto* y = static_cast<const CS_GeocentricCoordinateSystem*>(b);
            return Datums(x->GetHorizontalDatum(), y->GetHorizontalDatum()) &&
                   Meridians(x->GetPrimeMeridian(), y->GetPrimeMeridian()) &&
                   Units(x->GetLinearUnit(), y->GetLinearUnit()) && Axes(a, b, 3);
        }
        case TULM_VERTICAL_CS: {
            auto* x = static_cast<const CS_VerticalCoordinateSystem*>(a);
            auto* y = static_cast<const CS_VerticalCoordinateSystem*>(b);
            return Names(x->GetVerticalDatum(), y->GetVerticalDatum()) &&
                   x->GetVerticalDatum()->GetDatumType() == y->GetVerticalDatum()->GetDatumType() &&
                   Units(x->GetVerticalUnit(), y->GetVerticalUnit()) && Axes(a, b, 1);
        }
        case TULM_LOCAL_CS: {
            auto* x = static_cast<const CS_LocalCoordinateSystem*>(a);
            auto* y = static_cast<const CS_LocalCoordinateSystem*>(b);
            // The dimension of a local system varies, so it has to be equal on both sides before
            // it can serve as the axis count; otherwise Axes would ask the shorter system for an
            // axis it does not have.
            return Names(x->GetLocalDatum(), y->GetLocalDatum()) && a->GetDimension() == b->GetDimension() &&
                   Units(static_cast<const CS_LinearUnit*>(a->GetUnits(0)),
                         static_cast<const CS_LinearUnit*>(b->GetUnits(0))) &&
                   Axes(a, b, a->GetDimension());
        }
        // Besides the base system, the six values of the transformation are compared as the
        // getters return them, after any conversion on reading. Beta, for instance, is held in
        // radians though the text gives degrees.
        case TULM_FITTED_HORIZONTAL_CS: {
            auto* x = static_cast<const CTULMFittedHorizontalCoordinateSystem*>(a);
            auto* y = static_cast<const CTULMFittedHorizontalCoordinateSystem*>(b);
            return Systems(x->GetBaseCoordinateSystem(), y->GetBaseCoordinateSystem()) &&
                   Near(x->GetE0(), y->GetE0()) && Near(x->GetN0(), y->GetN0()) && Near(x->GetK(), y->GetK()) &&
                   Near(x->GetDE(), y->GetDE()) && Near(x->GetDN(), y->GetDN()) && Near(x->GetBeta(), y->GetBeta());
        }
        case TULM_FITTED_VERTICAL_CS: {
            auto* x = static_cast<const CTULMFittedVerticalCoordinateSystem*>(a);
            auto* y = static_cast<const CTULMFittedVerticalCoordinateSystem*>(b);
            return Systems(x->GetBaseCoordinateSystem(), y->GetBaseCoordinateSystem()) &&
                   Near(x->GetdH(), y->GetdH()) && Near(x->GetGl(), y->GetGl()) && Near(x->GetGg(), y->GetGg()) &&
                   Near(x->GetL0(), y->GetL0()) && Near(x->GetG0(), y->GetG0());
        }
        default:
            // A kind without a case above fails instead of passing unseen, so a new kind of system
            // needs its own branch here.
            return Fail("unexpected kind", false);
        }
    }
    // The first reason recorded, for the failure message. It is not cleared between comparisons,
    // so a fresh object is needed for each pair of systems.
    std::string why;

private:
    // Passes ok through unchanged, so that a check and its label fit into one return expression.
    // The first failure wins: it comes from the innermost comparison, and the callers' more
    // general reasons do not replace it.
    bool Fail(const char* what, bool ok) {
        if (!ok && why.empty())
            why = what;
        return ok;
    }
    static bool Near(double x, double y) {
        // Two equal infinities subtract to NaN, which is not less than or equal to anything, so
        // the tolerance below would call them different.
        if (std::isinf(x) || std::isinf(y))
            return x == y;
        // The absolute part serves values around zero, the relative part large ones. For a
        // semi-major axis of 6378137 the allowance is about 6.4e-8; for a scale factor near 1 it
        // is about 1e-12. A NaN on either side never matches.
        return std::fabs(x - y) <= 1e-12 + 1e-14 * std::fmax(std::fabs(x), std::fabs(y));
    }
    // Also the null check for the parts: Units, Meridians and Datums call it before they read
    // anything else from their arguments, and && keeps them from going on when a part is missing.
    bool Names(const CS_Info* a, const CS_Info* b) {
        if (a == nullptr || b == nullptr)
            return Fail("missing part", false);
        const std::wstring x = a->GetName(), y = b->GetName();
        // Without a "~" find returns npos and substr keeps the whole name. "Metre~2" and "Metre"
        // thus compare equal, while "Metre" and "Meter" do not.
        return Fail("name", x.substr(0, x.find(L'~')) == y.substr(0, y.find(L'~')));
    }
    bool Units(const CS_Unit* a, const CS_Unit* b) {
        return Names(a, b) && Fail("unit", Near(a->GetIUnitsPerUnit(), b->GetIUnitsPerUnit()));
    }
    bool Meridians(const CS_PrimeMeridian* a, const CS_PrimeMeridian* b) {
        return Names(a, b) && Fail("prime meridian", Near(a->GetLongitude(), b->GetLongitude()));
    }
    bool Datums(const CS_HorizontalDatum* a, const CS_HorizontalDatum* b) {
        // The order matters: the first call proves both datums present before their ellipsoids are
        // fetched, and the second proves the ellipsoids present before their axes are read below.
        if (!Names(a, b) || !Names(a->GetEllipsoid(), b->GetEllipsoid()))
            return false;
        const CS_WGS84ConversionInfo& p = *a->GetWGS84Parameters();
        const CS_WGS84ConversionInfo& q = *b->GetWGS84Parameters();
        return Fail("datum",
                    a->GetDatumType() == b->GetDatumType() &&
                        Near(a->GetEllipsoid()->GetSemiMajorAxis(), b->GetEllipsoid()->GetSemiMajorAxis()) &&
                        Near(a->GetEllipsoid()->GetInverseFlattening(), b->GetEllipsoid()->GetInverseFlattening()) &&
                        Near(p.Dx, q.Dx) && Near(p.Dy, q.Dy) && Near(p.Dz, q.Dz) && Near(p.Ex, q.Ex) &&
                        Near(p.Ey, q.Ey) && Near(p.Ez, q.Ez) && Near(p.Ppm, q.Ppm));
    }
    // Compares the class name and then the parameters by position, so the same parameters in
    // another order count as a difference. The counts must agree first, because the loop asks b
    // for as many parameters as a has.
    bool Projections(const CS_Projection* a, const CS_Projection* b) {
        if (a == nullptr || b == nullptr || std::wcscmp(a->GetClassNameW(), b->GetClassNameW()) != 0 ||
            a->GetNumParameters() != b->GetNumParameters())
            return Fail("projection", false);
        for (int i = 0; i < a->GetNumParameters(); ++i) {
            const CS_ProjectionParameter* p = a->GetParameter(i);
            const CS_ProjectionParameter* q = b->GetParameter(i);
            if (std::wcscmp(p->Name, q->Name) != 0 || !Near(p->Value, q->Value))
                return Fail("projection parameter", false);
        }
        return true;
    }
    // The caller supplies the number of axes that its kind of system has: two for projected and
    // geographic, three for geocentric, one for vertical. Names are compared exactly here, without
    // the "~" rule.
    bool Axes(const CS_CoordinateSystem* a, const CS_CoordinateSystem* b, int count) {
        for (int i = 0; i < count; ++i)
            if (a->GetAxis(i)->Orientation != b->GetAxis(i)->Orientation ||
                std::wcscmp(a->GetAxis(i)->Name, b->GetAxis(i)->Name) != 0)
                return Fail("axis", false);
        return true;
    }
};

// Reads a fixture, writes it, reads the text in a fresh factory and compares; the written text read
// in the first factory also gives the first system back, since every part of it is equal.
void ExpectRoundTrip(const fs::path& path, bool prj) {
    // The failed ASSERTs below return from this function alone, so the calling loop goes on to the
    // next fixture.
    const std::wstring text = ReadFixture(path);
    CTULMCoordinateSystemFactory first;
    const CS_CoordinateSystem* read = nullptr;
    {
        SetPrjLoading(prj);
        read = first.CreateFromWKT(text.c_str());
        // The mode goes off before the written text is read: what the library writes is in its own
        // dialect, and the second factory must take it as ordinary text even if the source was a
        // projection file.
        SetPrjLoading(false);
    }
    ASSERT_NE(read, nullptr) << path;
    // Copied at once, because the text sits in a buffer of the class that the later call of GetWKT
    // may overwrite.
    const std::wstring written = read->GetWKT();
    ASSERT_FALSE(written.empty()) << path;
    CTULMCoordinateSystemFactory second;
    const CS_CoordinateSystem* again = second.CreateFromWKT(written.c_str());
    Same same;
    EXPECT_TRUE(same.Systems(read, again)) << path << ": " << same.why;
    // Getting the very same object back is asked of ordinary texts alone. A system read in
    // projection-file mode is judged by Same, with its tolerances and its rule for names.
    if (!prj) {
        EXPECT_EQ(first.CreateFromWKT(written.c_str()), read) << path;
    }
    // Written by us once, the text reads back to an equal object in the same factory, and is written
    // again to the same text.
    const std::wstring ours = again->GetWKT();
    // Comparing pointers shows that the factory recognised an equal system and returned the one it
    // held instead of building another.
    EXPECT_EQ(second.CreateFromWKT(ours.c_str()), again) << path;
    // Stricter than Same: the text must be a fixed point. A number that lost a digit on each pass
    // could stay within the tolerance and would still be caught here.
    EXPECT_EQ(ours, written) << path;
}

TEST(CTULMWktReader, peer_texts_in_the_gdal_dialect_survive_write_and_read) {
    const auto paths = Fixtures("proj/gdal");
    // Without a lower limit a missing set of fixtures would let the loop run over few files or
    // none, and the test would pass without having tested anything.
    ASSERT_GE(paths.size(), 40u);
    for (const fs::path& path : paths)
        ExpectRoundTrip(path, false);
}

TEST(CTULMWktReader, peer_texts_in_the_esri_dialect_survive_write_and_read) {
    const auto paths = Fixtures("proj/esri");
    ASSERT_GE(paths.size(), 35u);
    for (const fs::path& path : paths)
        ExpectRoundTrip(path, true);
}

TEST(CTULMWktReader, our_own_dialect_survives_write_and_read) {
    // Read in ordinary mode, since these texts use the library's own projection names, among them
    // ones that the peers' dialects do not have.
    for (const fs::path& path : Fixtures("hand"))
        ExpectRoundTrip(path, false);
}

TEST(CTULMWktReader, hand_written_systems_name_their_projection_kind) {
    struct Case {
        const char* file;
        EProjectionType type;
    };
    // The file name without its extension, and the kind that the projection name in that file must
    // lead to. A kind that the library's table gains needs a fixture in the "hand" folder and a
    // line here; the round trip picks the fixture up by itself.
    const Case cases[] = {
        {"transverse_mercator_27", EPT_TRANSVERSE_MERCATOR_27},
        {"lambert_conformal_conic_27", EPT_LAMBERT_CONFORMAL_CONIC_27},
        {"transverse_mercator_alaska_27", EPT_TRANSVERSE_MERCATOR_ALASKA_27},
        {"oblique_mercator_27", EPT_OBLIQUE_MERCATOR_27},
        {"ground_system", EPT_GROUND_SYSTEM},
        {"ground_system_azimuth", EPT_GROUND_SYSTEM_AZIMUTH},
        {"oblique_stereographic_rd2000", EPT_OBLIQUE_STEREOGRAPHIC_RD2000},
        {"oblique_stereographic_rd2004", EPT_OBLIQUE_STEREOGRAPHIC_RD2004},
        {"stereographic", EPT_STEREOGRAPHIC},
        {"oblique_stereographic_sp1930", EPT_OBLIQUE_STEREOGRAPHIC_SP1930},
        {"oblique_stereographic_sp1970", EPT_OBLIQUE_STEREOGRAPHIC_SP1970},
        {"oblique_mercator_hd72", EPT_OBLIQUE_MERCATOR_HD72},
        {"transverse_mercator_ggrs87", EPT_TRANSVERSE_MERCATOR_GGRS87},
        {"transverse_mercator_34", EPT_TRANSVERSE_MERCATOR_34},
        {"transverse_mercator_ostn02", EPT_TRANSVERSE_MERCATOR_OSTN02},
        {"oblique_mercator", EPT_OBLIQUE_MERCATOR},
        {"oblique_mercator_83", EPT_OBLIQUE_MERCATOR_83},
        {"lambert_conformal_conic_2sp_belgium", EPT_LAMBERT_CONFORMAL_CONIC_2SP_BELGIUM},
    };
    for (const Case& c : cases) {
        CTULMCoordinateSystemFactory factory;
        const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / "hand" / (std::string(c.file) + ".wkt"));
        const auto* system = static_cast<const CS_ProjectedCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
        ASSERT_NE(system, nullptr) << c.file;
        // The cast above is unchecked, so the system type is confirmed before the projection is
        // asked for. As an ASSERT it ends the test at the first bad file, and the cases after it
        // are not tried.
        ASSERT_EQ(system->GetSystemType(), TULM_ST_PROJECTED) << c.file;
        EXPECT_EQ(system->GetProjection()->GetType(), c.type) << c.file;
    }
}

TEST(CTULMWktReader, peer_projection_names_outside_the_table_stay_unknown) {
    struct Case {
        const char* file;
        EProjectionType type;
    };
    // An unknown projection name is no error: the system is still built, with its projection
    // marked EPT_UNKNOWN. The same grid can therefore be known in one dialect and unknown in the
    // other, as 28992 and 3068 show. The two .prj files are read in ordinary mode here, which is
    // enough to test the name.
    const Case cases[] = {
        {"proj/gdal/32631.wkt", EPT_TRANSVERSE_MERCATOR},
        {"proj/gdal/28992.wkt", EPT_OBLIQUE_STEREOGRAPHIC},
        {"proj/gdal/2154.wkt", EPT_LAMBERT_CONFORMAL_CONIC_2SP},
        {"proj/gdal/27572.wkt", EPT_LAMBERT_CONFORMAL_CONIC_1SP},
        {"proj/gdal/5514.wkt", EPT_KROVAK},
        {"proj/gdal/3068.wkt", EPT_CASSINI_SOLDNER},
        {"proj/gdal/3375.wkt", EPT_HOTINE_OBLIQUE_MERCATOR},
        {"proj/gdal/3031.wkt", EPT_UNKNOWN},  // Polar_Stereographic
        {"proj/gdal/21781.wkt", EPT_UNKNOWN}, // Hotine_Oblique_Mercator_Azimuth_Center
        {"proj/esri/28992.prj", EPT_UNKNOWN}, // Double_Stereographic
        {"proj/esri/3068.prj", EPT_UNKNOWN},  // Cassini
    };
    for (const Case& c : cases) {
        CTULMCoordinateSystemFactory factory;
        const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / c.file);
        const auto* system = static_cast<const CS_ProjectedCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
        ASSERT_NE(system, nullptr) << c.file;
        EXPECT_EQ(system->GetProjection()->GetType(), c.type) << c.file;
    }
}

TEST(CTULMWktReader, projection_files_get_metres_and_datum_shifts) {
    // Declared first, so the mode covers every read in this test and ends with it. The systems
    // come from one factory, which owns them, so the pointers stay good while further files are
    // read.
    PrjMode prj;
    CTULMCoordinateSystemFactory factory;
    const auto read = [&](const char* file) {
        const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / "proj/esri" / file);
        return static_cast<const CS_ProjectedCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
    };
    const CS_ProjectedCoordinateSystem* california = read("2227.prj");
    ASSERT_NE(california, nullptr);
    EXPECT_STREQ(california->GetProjection()->GetClassNameW(), L"Lambert_Conformal_Conic_2SP");
    // The expected value is in metres. Left in US survey feet, the unit of this zone, the false
    // easting would be about 6561666.667.
    EXPECT_NEAR(california->GetProjection()->GetParameter(L"false_easting")->Value, 2000000.0001, 1e-3);
    const CS_ProjectedCoordinateSystem* britain = read("27700.prj");
    ASSERT_NE(britain, nullptr);
    // The ESRI dialect has no TOWGS84 element, so these shifts are filled in by the library in
    // projection-file mode and not read from the text.
    const CS_WGS84ConversionInfo* osgb = britain->GetHorizontalDatum()->GetWGS84Parameters();
    EXPECT_EQ(osgb->Dx, 375);
    EXPECT_EQ(osgb->Dy, -111);
    EXPECT_EQ(osgb->Dz, 431);
    const CS_ProjectedCoordinateSystem* belgium = read("31370.prj");
    ASSERT_NE(belgium, nullptr);
    EXPECT_EQ(belgium->GetHorizontalDatum()->GetWGS84Parameters()->Ppm, -1.00000000002876);
    // The angular unit ends up under the library's name for it, whatever spelling a projection
    // file uses.
    EXPECT_STREQ(belgium->GetGeographicCoordinateSystem()->GetAngularUnit()->GetName(), L"Degrees");
    // NTF (Paris) gives its angles in grads, its geographic system's unit: 52 grads are 46.8 degrees.
    const CS_ProjectedCoordinateSystem* france = read("27572.prj");
    ASSERT_NE(france, nullptr);
    EXPECT_NEAR(france->GetProjection()->GetParameter(L"latitude_of_origin")->Value, 46.8, 1e-12);
    EXPECT_NEAR(france->GetProjection()->GetParameter(L"standard_parallel_1")->Value, 46.8, 1e-12);
    // A scale factor is a plain ratio, so neither the conversion to metres nor the one to degrees
    // may touch it; hence the exact comparison.
    EXPECT_EQ(france->GetProjection()->GetParameter(L"scale_factor")->Value, 0.99987742);
}

TEST(CTULMWktReader, esri_compound_systems_are_outside_the_grammar) {
    CTULMCoordinateSystemFactory factory;
    const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / "proj/esri_compound_7405.prj");
    // The refusal does not empty the factory. Objects are built while the text is read, so the
    // geographic system inside the projected one is there, while the projection and what follows
    // it are not.
    EXPECT_EQ(factory.CreateFromWKT(text.c_str()), nullptr);
    EXPECT_EQ(factory.GetProductLine(TULM_GEOGRAPHIC_CS).GetSize(), 1) << "built before the projection, kept";
    EXPECT_EQ(factory.GetProductLine(TULM_PROJECTION).GetSize(), 0);
}

// Many tests build their texts around this one. It is 131 characters long, and the refusal test
// counts them in the positions it expects, so a change of length here shifts those numbers.
const wchar_t* const kGeographic =
    L"GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],PRIMEM[\"Greenwich\",0],"
    L"UNIT[\"degree\",0.0174532925199433]]";

TEST(CTULMWktReader, builds_defaults_for_what_the_text_leaves_out) {
    // The second text is the first with its keywords in lower case: the reader takes keywords in
    // either case, and both must give the same defaults.
    for (const std::wstring& text :
         {std::wstring(kGeographic), std::wstring(L"geogcs[\"WGS 84\",datum[\"WGS_1984\",spheroid[\"WGS 84\",6378137,"
                                                  L"298.257223563]],primem[\"Greenwich\",0],unit[\"degree\","
                                                  L"0.0174532925199433]]")}) {
        CTULMCoordinateSystemFactory factory;
        const auto* g = static_cast<const CS_GeographicCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
        ASSERT_NE(g, nullptr);
        // With no AXIS in the text the system gets X to the east and Y to the north.
        EXPECT_STREQ(g->GetAxis(0)->Name, L"X");
        EXPECT_EQ(g->GetAxis(0)->Orientation, CS_AO_East);
        EXPECT_STREQ(g->GetAxis(1)->Name, L"Y");
        EXPECT_EQ(g->GetAxis(1)->Orientation, CS_AO_North);
        EXPECT_EQ(g->GetHorizontalDatum()->GetDatumType(), 1001);
        const CS_WGS84ConversionInfo* shift = g->GetWGS84ConversionInfo(0);
        EXPECT_EQ(shift->Dx + shift->Dy + shift->Dz + shift->Ex + shift->Ey + shift->Ez + shift->Ppm, 0.0);
        EXPECT_EQ(g->GetHorizontalDatum()->GetEllipsoid()->GetInverseFlattening(), 298.257223563);
        EXPECT_EQ(g->GetAngularUnit()->GetRadiansPerUnit(), 0.0174532925199433);
    }
}

TEST(CTULMWktReader, converts_what_it_reads) {
    CTULMCoordinateSystemFactory factory;
    // The text also tries some freedom in the spelling: a blank before a comma, blanks after
    // commas, a number that starts with a point and a direction in mixed case.
    const auto* g = static_cast<const CS_GeographicCoordinateSystem*>(factory.CreateFromWKT(
        L"GEOGCS[\"NTF (Paris)\",DATUM[\"NTF\",SPHEROID[\"GRS\",6378137,6356752.314245] ,TOWGS84[1, 2, 3, 4, 5, 6, "
        L"7]],PRIMEM[\"Paris\",2.33722917],UNIT[\"grad\",.015707963267949],AXIS[\"Lat\",Other],AXIS[\"Lon\",EAST]]"));
    ASSERT_NE(g, nullptr);
    // The meridian is taken as degrees even though the system's unit is the grad: 2.33722917 times
    // 0.0174532925199433 is 0.0407923443901543. In grads the result would have been about 0.0367.
    EXPECT_NEAR(g->GetPrimeMeridian()->GetLongitude(), 0.0407923443901543, 1e-16);
    // The second number of this SPHEROID is the semi-minor axis, not an inverse flattening, and is
    // converted: 6378137 / (6378137 - 6356752.314245) is about 298.2572236.
    EXPECT_NEAR(g->GetHorizontalDatum()->GetEllipsoid()->GetInverseFlattening(), 298.25722356049, 1e-9);
    const CS_WGS84ConversionInfo* s = g->GetWGS84ConversionInfo(0);
    EXPECT_EQ(s->Dx, 1);
    EXPECT_EQ(s->Dz, 3);
    // The three rotations change their sign on reading, 4 becoming -4, while the translations and
    // the scale keep theirs.
    EXPECT_EQ(s->Ex, -4);
    EXPECT_EQ(s->Ey, -5);
    EXPECT_EQ(s->Ez, -6);
    EXPECT_EQ(s->Ppm, 7);
    EXPECT_EQ(g->GetAngularUnit()->GetRadiansPerUnit(), 0.015707963267949);
    EXPECT_EQ(g->GetAxis(0)->Orientation, CS_AO_Other);
}

TEST(CTULMWktReader, reads_the_3dim_files_of_a_datum) {
    CTULMCoordinateSystemFactory factory;
    const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / "hand/threedim_datum.wkt");
    const auto* g = static_cast<const CS_GeographicCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->GetHorizontalDatum()->Get3DIMParameters()->LBFFileName, L"BWTA2017.lbf");
    EXPECT_STREQ(g->GetHorizontalDatum()->Get3DIMParameters()->COPFileName, L"BWTA2017.cop");
    // The second closing bracket in the pattern is that of the DATUM, so this also checks that
    // THREEDIM is written as its last element.
    EXPECT_NE(std::wstring(g->GetWKT()).find(L",THREEDIM[\"BWTA2017.lbf\",\"BWTA2017.cop\"]]"), std::wstring::npos);
}

TEST(CTULMWktReader, projection_with_and_without_parameters) {
    CTULMCoordinateSystemFactory factory;
    // Leaves the bracket of PROJECTION open, so that one variant can close it at once and the
    // other can put an AUTHORITY inside first.
    const std::wstring head = L"PROJCS[\"P\"," + std::wstring(kGeographic) + L",PROJECTION[\"Krovak\"";
    const auto* bare = static_cast<const CS_ProjectedCoordinateSystem*>(
        factory.CreateFromWKT((head + L"],UNIT[\"metre\",1]]").c_str()));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetProjection()->GetNumParameters(), 0);
    // The projection name from the text is the class name; the object's own name stays empty.
    EXPECT_STREQ(bare->GetProjection()->GetName(), L"");
    std::wstring many = head + L",AUTHORITY[\"EPSG\",\"9819\"]]";
    // Writes p0 to p11, twelve parameters, one more than a projection holds. The surplus one, p11,
    // is dropped and the text is still accepted.
    for (int i = 0; i < 12; ++i)
        many += L",PARAMETER[\"p" + std::to_wstring(i) + L"\"," + std::to_wstring(i) + L"]";
    many += L",UNIT[\"metre\",1],AXIS[\"E\",EAST],AXIS[\"N\",NORTH],AUTHORITY[\"EPSG\",\"5514\"]]";
    const auto* full = static_cast<const CS_ProjectedCoordinateSystem*>(factory.CreateFromWKT(many.c_str()));
    ASSERT_NE(full, nullptr);
    EXPECT_STREQ(full->GetProjection()->GetClassNameW(), L"Krovak");
    EXPECT_EQ(full->GetProjection()->GetNumParameters(), 11) << "parameters after the eleventh are dropped";
    // The two authorities must not be mixed up: 9819 stands inside PROJECTION and belongs to the
    // projection, 5514 stands at the end and belongs to the whole system.
    EXPECT_STREQ(full->GetProjection()->GetAuthorityCode(), L"9819");
    EXPECT_STREQ(full->GetAuthority(), L"EPSG");
    EXPECT_STREQ(full->GetAuthorityCode(), L"5514");
    EXPECT_STREQ(full->GetAxis(0)->Name, L"E");
}

TEST(CTULMWktReader, fitted_systems_take_their_values_by_exact_name) {
    CTULMCoordinateSystemFactory factory;
    // The transformation is found whatever the case of its name, as "local_grid" works here and
    // "Local_Grid" in the compound test. Parameter names must match exactly: "k" is passed over
    // without an error and K keeps its default of 1.
    const std::wstring text = L"FITTED_CS[\"F\",PARAM_MT[\"local_grid\",PARAMETER[\"Beta\",90],PARAMETER[\"k\",5]]," +
                              std::wstring(kGeographic) + L"]";
    const auto* fitted = static_cast<const CTULMFittedHorizontalCoordinateSystem*>(factory.CreateFromWKT(text.c_str()));
    ASSERT_NE(fitted, nullptr);
    ASSERT_EQ(fitted->GetObjectType(), TULM_FITTED_HORIZONTAL_CS);
    // Angles are given in degrees and held in radians: Beta of 90 becomes pi/2, and L0 of 180
    // further down becomes pi. The length dH is taken as it is.
    EXPECT_NEAR(fitted->GetBeta(), 1.5707963267949, 1e-13);
    EXPECT_EQ(fitted->GetK(), 1.0) << "k is not K";
    EXPECT_EQ(fitted->GetE0(), 0.0);
    const std::wstring other = L"FITTED_CS[\"F\",PARAM_MT[\"Affine\"]," + std::wstring(kGeographic) + L"]";
    // A transformation name that the library does not know makes the whole system null, unlike an
    // unknown projection name, which is kept.
    EXPECT_EQ(factory.CreateFromWKT(other.c_str()), nullptr);
    const std::wstring vertical =
        L"FITTED_CS[\"V\",PARAM_MT[\"Linear_Correction\",PARAMETER[\"dH\",1.5],PARAMETER[\"L0\",180]],VERT_CS[\"H\","
        L"VERT_DATUM[\"Ellipsoid\",2002],UNIT[\"m\",1]]]";
    const auto* v = static_cast<const CTULMFittedVerticalCoordinateSystem*>(factory.CreateFromWKT(vertical.c_str()));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetdH(), 1.5);
    EXPECT_NEAR(v->GetL0(), 3.141592653589793, 1e-15);
}

TEST(CTULMWktReader, compound_parts_must_fit_their_places) {
    const std::wstring vert = L"VERT_CS[\"H\",VERT_DATUM[\"NAP\",2005],UNIT[\"m\",1],AXIS[\"Up\",UP]]";
    const std::wstring fittedH = L"FITTED_CS[\"FH\",PARAM_MT[\"Local_Grid\"]," + std::wstring(kGeographic) + L"]";
    const std::wstring fittedV = L"FITTED_CS[\"FV\",PARAM_MT[\"Linear_Correction\"]," + vert + L"]";
    const std::wstring local = L"LOCAL_CS[\"L\",LOCAL_DATUM[\"Site\",10000],UNIT[\"m\",1],AXIS[\"X\",EAST],AXIS[\"Y\","
                               L"NORTH],AXIS[\"Z\",UP],AXIS[\"W\",WEST]]";
    struct Case {
        std::wstring head, tail;
        int typeEx; // 0: null
    };
    // The tail has to be vertical, plain or fitted, and the head must not be: a fitted vertical
    // system as head and a fitted horizontal one as tail are both refused. The local system has
    // four axes in its text and still serves as a head.
    const Case cases[] = {
        {kGeographic, vert, 3003}, {fittedH, fittedV, 3005},  {local, vert, 4002},
        {fittedV, vert, 0},        {kGeographic, fittedH, 0},
    };
    for (const Case& c : cases) {
        CTULMCoordinateSystemFactory factory;
        const std::wstring text = L"COMPD_CS[\"C\"," + c.head + L"," + c.tail + L",AUTHORITY[\"X\",\"1\"]]";
        const CS_CoordinateSystem* system = factory.CreateFromWKT(text.c_str());
        // Goes through the static helper because the system may be null, for which it returns 0; a
        // refused text and a wrong kind are so checked by one comparison.
        EXPECT_EQ(CS_CoordinateSystem::GetSafeSystemTypeEx(system), c.typeEx) << c.typeEx;
    }
    CTULMCoordinateSystemFactory factory;
    const auto* l = static_cast<const CS_LocalCoordinateSystem*>(factory.CreateFromWKT(local.c_str()));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetDimension(), 3) << "axes after the third are dropped";
}

TEST(CTULMWktReader, accepts_exactly_the_grammar) {
    const std::wstring g = kGeographic;
    // The DATUM is still open at the end of this piece, and tail begins with the bracket that
    // closes it. Whatever a case puts between the two is therefore an element of the datum, which
    // is how the allowed elements and their order are tested.
    const std::wstring datumHead = L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,298.257223563]";
    const std::wstring tail = L"],PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]";
    const std::wstring tow = L",TOWGS84[1,2,3,4,5,6,7]";
    const std::wstring auth = L",AUTHORITY[\"EPSG\",\"6326\"]";
    const std::wstring three = L",THREEDIM[\"a.lbf\",\"a.cop\"]";
    struct Case {
        std::wstring text;
        bool accepted;
        const char* label;
    };
    const Case cases[] = {
        {g, true, "plain geographic"},
        {L"  \t\r\n" + g + L"\r\n", true, "blanks around"},
        {L"", false, "empty"},
        {g.substr(0, g.size() - 1), false, "unclosed"},
        {L"GEOGCS(\"WGS 84\")", false, "parentheses"},
        {L"GEOGCS[\"WGS 84,DATUM[", false, "unterminated string"},
        {datumHead + tail, true, "datum alone"},
        {datumHead + tow + tail, true, "datum with TOWGS84"},
        {datumHead + tow + auth + tail, true, "TOWGS84 and authority"},
        {datumHead + auth + tail, true, "authority only"},
        {datumHead + tow + three + tail, true, "TOWGS84 and THREEDIM"},
        {datumHead + three + tail, false, "THREEDIM without TOWGS84"},
        {datumHead + auth + tow + tail, false, "authority before TOWGS84"},
        {datumHead + L",TOWGS84[1,2,3,4,5,6]" + tail, false, "six shift values"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",1]]", true, "vertical datum type"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005.0],UNIT[\"m\",1]]", false, "REAL datum type"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",REAL],UNIT[\"m\",1]]", false, "bare REAL as datum type"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",INTEGER],UNIT[\"m\",1]]", true, "bare INTEGER as datum type"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",1],AXIS[\"U\",Sideways]]", false, "unknown direction"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",1E999]]", false, "number beyond a double"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",1],AXIS[\"U\",Other]]", true, "OTHER in any case"},
        {L"VERT_CS[STRING,VERT_DATUM[string,2005],UNIT[\"m\",1]]", true, "bare STRING as a name"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",.5]]", true, "number starting with a point"},
        {L"VERT_CS[\"H\",VERT_DATUM[\"D\",2005],UNIT[\"m\",1],AXIS[\"U\",UP],AXIS[\"D\",DOWN]]", false, "two axes"},
        {L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"u\",1],AXIS[\"a\",EAST]]", false,
         "one of two axes"},
        {L"GEOCCS[\"C\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"m\",1],AXIS[\"X\",OTHER],AXIS[\"Y\","
         L"EAST],AXIS[\"Z\",NORTH]]",
         true, "geocentric"},
        {L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"u\",1],CONCAT_MT[\"x\"]]", false,
         "a keyword no production uses"},
        {L"GEOGCS[\"N[a,m]e\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"u\",1]]", true,
         "brackets inside a name"},
        {L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0]],UNIT[\"u\",1]]", false, "extra bracket"},
        {L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"u\",1],]", false, "extra comma"},
        {L"GEOGCS[\x0101\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2]],PRIMEM[\"P\",0],UNIT[\"u\",1]]", false,
         "a character past the keyword codes"},
        {L"PROJCS[\"P\"," + g + L",PROJECTION[\"Krovak\"],UNIT[\"m\",1]]", true, "projection without parameters"},
        {L"PROJCS[\"P\"," + g + L",PROJECTION[\"Krovak\"],PARAMETER[\"a\",1],UNIT[\"m\",1]]", true, "one parameter"},
        {L"PROJCS[\"P\"," + g + L",PROJECTION[\"Krovak\"],PARAMETER[\"a\",1]]", false, "parameters without unit"},
        {L"PROJCS[\"P\"," + g + L",PROJECTION[\"Krovak\"],PARAMETER[\"a\",1],PARAMETER[\"b\",\"2\"],UNIT[\"m\",1]]",
         false, "string value"},
        {L"PROJCS[\"P\"," + g + L",UNIT[\"m\",1]]", false, "no projection"},
    };
    for (const Case& c : cases) {
        // A new factory for each text, because a refused text can leave objects behind that the
        // next case would then find.
        CTULMCoordinateSystemFactory factory;
        EXPECT_EQ(factory.CreateFromWKT(c.text.c_str()) != nullptr, c.accepted) << c.label;
    }
    CTULMCoordinateSystemFactory factory;
    EXPECT_EQ(factory.CreateFromWKT(nullptr), nullptr);
    // The bare words STRING, INTEGER and REAL are accepted where a value of that type may stand.
    // As a name the word keeps the spelling of the text, which the two different spellings here
    // show.
    const auto* named = factory.CreateFromWKT(L"VERT_CS[STRING,VERT_DATUM[String,2005],UNIT[\"m\",1]]");
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->GetName(), L"STRING");
    EXPECT_STREQ(static_cast<const CS_VerticalCoordinateSystem*>(named)->GetVerticalDatum()->GetName(), L"String");
}

TEST(CTULMWktReader, errors_keep_what_was_complete) {
    CTULMCoordinateSystemFactory factory;
    // A complete system without a projection stays the result when text follows.
    const std::wstring g = kGeographic;
    // Here the result is not null in spite of the error, so a caller cannot tell from it that the
    // text went on.
    const CS_CoordinateSystem* kept = factory.CreateFromWKT((g + L" trailing").c_str());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetSystemType(), TULM_ST_GEOGRAPHIC);

    // With a projection nothing from the projection on is built, but the geographic part is.
    CTULMCoordinateSystemFactory second;
    const std::wstring projected = L"PROJCS[\"P\",GEOGCS[\"Other\",DATUM[\"D2\",SPHEROID[\"S2\",6378388,297]],"
                                   L"PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]],PROJECTION["
                                   L"\"Transverse_Mercator\"],PARAMETER[\"k\",1],UNIT[\"metre\",1]]";
    // The same trailing word now costs the whole system. The counts below show the border: the
    // degree, named before the projection, exists, and the metre, named after it, does not.
    EXPECT_EQ(second.CreateFromWKT((projected + L" trailing").c_str()), nullptr);
    EXPECT_EQ(second.GetProductLine(TULM_GEOGRAPHIC_CS).GetSize(), 1);
    EXPECT_EQ(second.GetProductLine(TULM_ANGULAR_UNIT).GetSize(), 1);
    EXPECT_EQ(second.GetProductLine(TULM_PROJECTION).GetSize(), 0);
    EXPECT_EQ(second.GetProductLine(TULM_LINEAR_UNIT).GetSize(), 0);
    EXPECT_EQ(second.GetProductLine(TULM_PROJECTED_CS).GetSize(), 0);
    // A refused text does not spoil the factory: the correct text is read by the same one, next to
    // what the failed attempt left.
    EXPECT_NE(second.CreateFromWKT(projected.c_str()), nullptr);

    // An error inside the datum leaves the ellipsoid built before it.
    CTULMCoordinateSystemFactory third;
    // One shift value instead of seven stops the reader inside the datum, after the SPHEROID was
    // closed and its object built.
    EXPECT_EQ(third.CreateFromWKT(L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",1,2],TOWGS84[1]]"), nullptr);
    EXPECT_EQ(third.GetProductLine(TULM_ELLIPSOID).GetSize(), 1);
    EXPECT_EQ(third.GetProductLine(TULM_HORIZONTAL_DATUM).GetSize(), 0);
}

// The message sink is a plain function without an argument for context, so what it collects has to
// lie outside the test. The strings are copies and outlive the call that delivers them.
std::vector<std::wstring> g_Refusals;
void CollectRefusal(const wchar_t* text) {
    g_Refusals.emplace_back(text);
}

TEST(CTULMWktReader, a_refused_text_leaves_one_line_naming_the_element_that_stopped_it) {
    SetTULMMessageSink(CollectRefusal);
    const std::wstring g = kGeographic;
    const std::wstring projected = L"PROJCS[\"P\"," + g + L",PROJECTION[\"Transverse_Mercator\"],";
    struct Case {
        std::wstring text;
        const wchar_t* line; // the whole line, or null when the text is read
    };
    // Positions count from 1 and name the start of the offending piece. In the first case 42
    // characters come before abc. In the second, 11 for the opening of PROJCS, 131 for
    // kGeographic, 35 for the projection and 25 up to the comma make 202, so the bracket is
    // character 203. The element named is the innermost one still open, with its name if that was
    // read. A text that just ends has no position.
    const Case cases[] = {
        {L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378137,abc]],PRIMEM[\"P\",0],UNIT[\"u\",1]]",
         L"Coordinate system text refused in SPHEROID[\"S\"] at character 43: unexpected abc"},
        {projected + L"PARAMETER[\"scale_factor\",],UNIT[\"m\",1]]",
         L"Coordinate system text refused in PARAMETER[\"scale_factor\"] at character 203: unexpected ]"},
        {projected + L"PARAMETER[\"k\",1]", L"Coordinate system text refused in PROJCS[\"P\"]: the text ends early"},
        {projected + L"UNIT[\"m\",1]] trailing",
         L"Coordinate system text refused at character 191: unexpected trailing"},
        {L"PROJCRS[\"P\"]", L"Coordinate system text refused at character 1: unexpected PROJCRS"},
        {L"GEOGCS[\"WGS 84,DATUM[", L"Coordinate system text refused in GEOGCS at character 8: a string without its "
                                    L"closing quote"},
        {L"", L"Coordinate system text refused: the text ends early"},
        {g + L" trailing", nullptr}, // the complete system is kept
        {g, nullptr},
    };
    for (const Case& c : cases) {
        g_Refusals.clear();
        CTULMCoordinateSystemFactory factory;
        const bool read = factory.CreateFromWKT(c.text.c_str()) != nullptr;
        EXPECT_EQ(read, c.line == nullptr) << std::string(c.text.begin(), c.text.end());
        if (c.line == nullptr) {
            EXPECT_TRUE(g_Refusals.empty());
        } else {
            // Exactly one line per refused text; the check also has to come before the first
            // element is read below.
            ASSERT_EQ(g_Refusals.size(), 1u);
            EXPECT_EQ(g_Refusals[0], c.line);
        }
    }
    // Takes the collector out again, so that later tests do not write into the list.
    SetTULMMessageSink(nullptr);
}

TEST(CTULMWktReader, a_whole_number_beyond_32_bits_keeps_its_value) {
    // Written back without its point, it must read as the same number, not as the integer limit.
    CTULMCoordinateSystemFactory factory;
    // 6378921873 is above 4294967296, so it fits no 32-bit integer, signed or not. The point after
    // it makes the first read a real number; the writer drops the point, so the second read meets
    // bare digits.
    const CS_CoordinateSystem* system = factory.CreateFromWKT(
        L"GEOGCS[\"G\",DATUM[\"D\",SPHEROID[\"S\",6378921873.,298.257223563]],PRIMEM[\"Greenwich\",0],"
        L"UNIT[\"degree\",0.0174532925199433]]");
    ASSERT_NE(system, nullptr);
    const std::wstring written = system->GetWKT();
    // The comma in the pattern shows that the number ends there, without a point or further
    // digits.
    EXPECT_NE(written.find(L"6378921873,"), std::wstring::npos) << std::string(written.begin(), written.end());
    CTULMCoordinateSystemFactory again;
    const CS_CoordinateSystem* reread = again.CreateFromWKT(written.c_str());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(std::wstring(reread->GetWKT()), written);
}

TEST(CTULMWktReader, reading_twice_shares_every_object) {
    CTULMCoordinateSystemFactory factory;
    const std::wstring text = ReadFixture(fs::path(VELTRA_TEST_DATA) / "proj/gdal/32633+5773.wkt");
    const CS_CoordinateSystem* first = factory.CreateFromWKT(text.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSystemTypeEx(), 3004);
    EXPECT_EQ(factory.CreateFromWKT(text.c_str()), first);
    // At most one object of each type, since a kind that the system does not use has none. The
    // projected and the vertical system both need a linear unit and share a single one, even
    // within the first read.
    for (int type = 0; type < TULM_OBJECT_TYPE_COUNT; ++type)
        EXPECT_LE(factory.GetProductLine(type).GetSize(), 1) << type;
}

} // namespace
